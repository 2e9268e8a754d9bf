#!/usr/bin/env bash
# scripts/check-layers.sh over small trees: a tree of allowed includes passes, and each tree
# holding one breach of one rule fails with that rule's message.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/gentou-layers-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failed=0

# A tree of allowed includes: each layer uses the ones below it, in every spelling.
allowed() {
  local root=$1
  mkdir -p "$root"/{platform/core,platform/backend/sdl,services/lib,engine,stages/common,stages/investigation,stages/trial,scenes,app,tools}
  printf '#include <vector>\n#include "platform/core/Log.h"\n' > "$root/services/A.cpp"
  printf '#include "services/lib/MyCSV.h"\n#include "Local.h"\n' > "$root/engine/A.cpp"
  printf '#include "engine/StgBase.h"\n#include "../common/StageCommon.h"\n' > "$root/stages/investigation/A.cpp"
  printf '#include "engine/StgBase.h"\n#include "stages/common/StageCommon.h"\n' > "$root/stages/trial/A.cpp"
  printf '#include "services/AppManager.h"\n' > "$root/scenes/A.cpp"
  printf '#include "engine/StgBase.h"\n#include "scenes/SceneFlow.h"\n#include "stages/trial/Stg2.h"\n' > "$root/app/A.cpp"
  printf '#include <SDL.h>\n' > "$root/platform/backend/sdl/A.cpp"
  printf 'double now = world.time();\n' > "$root/engine/Clock.cpp"
  printf '#include <chrono>\nauto t = std::chrono::steady_clock::now();\n' > "$root/app/Main.cpp"
}

run() {  # name, expected status, expected message, tree[, file the report must name]
  local name=$1 want=$2 message=$3 root=$4 file=${5:-} out got
  out=$(bash "$check" "$root" 2>&1)
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: exit $got, wanted $want"; echo "$out"; failed=1; return
  fi
  for expected in "$message" "$file"; do
    if [ -n "$expected" ] && ! grep -qF -- "$expected" <<< "$out"; then
      echo "FAIL $name: no \"$expected\" in"; echo "$out"; failed=1; return
    fi
  done
  echo "ok   $name"
}

allowed "$work/clean"
run "allowed includes" 0 "layer check: ok" "$work/clean"

# name | file | text | message
cases=(
  'services includes engine|services/B.cpp|#include "engine/StgBase.h"|services includes engine'
  'services includes stages|services/lib/B.h|#include "stages/common/StageCommon.h"|services includes engine'
  'services includes scenes|services/B.cpp|#include <scenes/SceneFlow.h>|services includes engine'
  'services includes app|services/B.cpp|#include "app/Game.h"|services includes engine'
  'engine includes stages|engine/B.cpp|#include "stages/investigation/Stg1.h"|engine includes stages'
  'engine includes scenes|engine/B.h|#include "scenes/SceneFlow.h"|engine includes stages'
  'engine includes app|engine/B.cpp|#  include "app/GameParts.h"|engine includes stages'
  'engine reaches stages by a relative path|engine/B.cpp|#include "../stages/trial/Stg2.h"|engine includes stages'
  'scenes includes engine|scenes/B.cpp|#include "engine/GameManager.h"|scenes includes engine'
  'scenes includes stages|scenes/B.cpp|#include "stages/trial/TrialStage.h"|scenes includes engine'
  'stages includes scenes|stages/common/B.cpp|#include "scenes/SceneFlow.h"|stages includes scenes'
  'stages includes app|stages/trial/B.cpp|#include "app/Game.h"|stages includes scenes'
  'investigation includes trial|stages/investigation/B.h|#include "stages/trial/TrialStage.h"|stages/investigation includes stages/trial'
  'investigation reaches trial by a relative path|stages/investigation/B.cpp|#include "../trial/Stg2.h"|stages/investigation includes stages/trial'
  'trial includes investigation|stages/trial/B.cpp|#include "stages/investigation/InvestigationStage.h"|stages/trial includes stages/investigation'
  'platform includes a game header|platform/core/B.cpp|#include "services/AppManager.h"|platform includes services'
  'SDL outside the back end|engine/B.cpp|#include <SDL2/SDL.h>|SDL headers outside platform/backend/sdl'
  'SDL in a test|tests/B.cpp|#include "SDL.h"|SDL headers outside platform/backend/sdl'
  'std::rand in game code|stages/common/B.cpp|int r = std::rand();|wall clock or std::rand'
  'wall clock in game code|scenes/B.cpp|auto t = std::chrono::system_clock::now();|wall clock or std::rand'
  'time() in game code|services/B.cpp|long t = time(nullptr);|wall clock or std::rand'
  'a place in the platform|platform/backend/sdl/B.cpp|{"Bg01", "classroom"},|game sprite names in platform'
  'a button in the platform|platform/ui/B.h|// the Button_Move sprite|game sprite names in platform'
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file text message <<< "$c"
  root="$work/case"
  rm -rf "$root"
  allowed "$root"
  mkdir -p "$root/$(dirname "$file")"
  printf '%s\n' "$text" > "$root/$file"
  run "$name" 1 "$message" "$root" "$file"
done

exit $failed

#!/usr/bin/env bash
# Keeps the layers apart: SDL only in the desktop back end, no wall clock or std::rand in game
# code, and no game header inside the engine layer.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
game_dirs=(services engine stages scenes)
existing=()
for d in "${game_dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done

report() { echo "layer check: $1"; echo "$2"; status=1; }

hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"]SDL' --include='*.h' --include='*.cpp' \
  platform services engine stages scenes app tools tests bench 2>/dev/null | grep -v '^platform/backend/sdl/')
[ -n "$hits" ] && report "SDL headers outside platform/backend/sdl" "$hits"

if [ ${#existing[@]} -gt 0 ]; then
  hits=$(grep -rnE 'std::rand\b|[^_a-zA-Z:.]s?rand\(|[^_a-zA-Z.]time\(|system_clock|steady_clock|high_resolution_clock|gettimeofday|clock_gettime|random_device' \
    --include='*.h' --include='*.cpp' "${existing[@]}")
  [ -n "$hits" ] && report "wall clock or std::rand in game code (use the world's clock and Random)" "$hits"
fi

hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*"(services|engine|stages|scenes|app)/' \
  --include='*.h' --include='*.cpp' platform)
[ -n "$hits" ] && report "game headers included from platform/" "$hits"

[ $status -eq 0 ] && echo "layer check: ok"
exit $status

#!/usr/bin/env bash
# Keeps the layers apart: each layer includes only the layers below it, the investigation and
# trial frames stay apart, SDL only in the desktop back end, no wall clock or std::rand in game
# code, and no game header inside the platform layer.
# Usage: scripts/check-layers.sh [ROOT] (default: this repository).
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0

report() { echo "layer check: $1"; echo "$2"; status=1; }
present() { for d in "$@"; do [ -d "$d" ] && echo "$d"; done; }
sources() { [ $# -gt 1 ] && grep -rnE "$1" --include='*.h' --include='*.cpp' "${@:2}"; }

# Every quoted or angled include of the given folders, one "file:line:target" a line, the target
# rooted at the repository: "engine/StgBase.h" as written, "../trial/TrialStage.h" resolved
# against the including file's folder.
includes() {
  local dirs
  mapfile -t dirs < <(present "$@")
  [ ${#dirs[@]} -eq 0 ] && return
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' \
    --include='*.h' --include='*.cpp' "${dirs[@]}" |
    awk '
      {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
        text = substr(rest, length(line) + 2)
        match(text, /[<"][^>"]+[>"]/)
        quote = substr(text, RSTART, 1); path = substr(text, RSTART + 1, RLENGTH - 2)
        if (path !~ /^(platform|services|engine|stages|scenes|app|tools|tests|bench|fuzz)\//) {
          if (quote != "\"") next
          dir = file; if (!sub(/\/[^\/]*$/, "", dir)) dir = "."
          path = dir "/" path
        }
        n = split(path, part, "/"); k = 0
        for (i = 1; i <= n; i++) {
          if (part[i] == "." || part[i] == "") continue
          if (part[i] == "..") { if (k > 0) k--; continue }
          out[++k] = part[i]
        }
        path = ""; for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
        print file ":" line ":" path
      }'
}

# Layer (folder) -> what it must not include. A target is matched by its leading folders.
rules=(
  "services|engine stages scenes app"
  "engine|stages scenes app"
  "scenes|engine stages app"
  "stages|scenes app"
  "stages/investigation|stages/trial"
  "stages/trial|stages/investigation"
  "platform|services engine stages scenes app"
)
for rule in "${rules[@]}"; do
  layer=${rule%%|*}
  banned=${rule#*|}
  pattern=$(echo "$banned" | sed 's/ /|/g')
  hits=$(includes "$layer" | grep -E ":($pattern)/[^:]*$")
  [ -n "$hits" ] && report "$layer includes ${banned// /, }" "$hits"
done

mapfile -t all < <(present platform services engine stages scenes app tools tests bench)
hits=$(sources '#[[:space:]]*include[[:space:]]*[<"]SDL' "${all[@]}" | grep -v '^platform/backend/sdl/')
[ -n "$hits" ] && report "SDL headers outside platform/backend/sdl" "$hits"

mapfile -t game < <(present services engine stages scenes)
hits=$(sources 'std::rand\b|[^_a-zA-Z:.]s?rand\(|[^_a-zA-Z.]time\(|system_clock|steady_clock|high_resolution_clock|gettimeofday|clock_gettime|random_device' \
  "${game[@]}")
[ -n "$hits" ] && report "wall clock or std::rand in game code (use the world's clock and Random)" "$hits"

# The platform draws and plays whatever the data names: it holds no sprite name of the game's
# (its places, characters, items and buttons live in assets/, the looks in assets/Looks).
mapfile -t plat < <(present platform)
hits=$(sources '\b(Bg|Chara|chara|item|Item)[0-9]+|\bButton_[A-Za-z]' "${plat[@]}")
[ -n "$hits" ] && report "game sprite names in platform (they belong in the data)" "$hits"

[ $status -eq 0 ] && echo "layer check: ok"
exit $status

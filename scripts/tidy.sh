#!/usr/bin/env bash
# clang-tidy's bugprone and performance checks (.clang-tidy) over the platform layer and the game
# code, one process per file, all cores at once. The build's flags are g++'s: clang is told to
# pass over the warning options it does not know (an error under -Werror).
# Usage: scripts/tidy.sh BUILD_DIR (a build configured with compile_commands.json).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if ! command -v clang-tidy > /dev/null; then echo "tidy: clang-tidy is not installed"; exit 1; fi
if [ ! -f "$build/compile_commands.json" ]; then echo "tidy: no $build/compile_commands.json"; exit 1; fi
out=$(find platform services engine stages scenes app tools -name '*.cpp' | sort |
      xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet \
        --extra-arg=-Wno-unknown-warning-option 2>/dev/null |
      grep -E 'warning:|error:' | sort -u)
if [ -n "$out" ]; then echo "$out"; exit 1; fi
echo "tidy: ok"

#!/usr/bin/env bash
# clang-tidy's bugprone and performance checks (.clang-tidy) over the engine layer.
# Usage: scripts/tidy.sh BUILD_DIR (a build configured with compile_commands.json).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if ! command -v clang-tidy > /dev/null; then echo "tidy: clang-tidy is not installed"; exit 1; fi
out=$(find platform -name '*.cpp' | sort | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null |
      grep -E 'warning:|error:' | sort -u)
if [ -n "$out" ]; then echo "$out"; exit 1; fi
echo "tidy: ok"

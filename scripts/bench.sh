#!/usr/bin/env bash
# Builds and runs every benchmark and prints one table: what was measured, the value, the target
# and whether it was met. Run on an idle machine; the numbers are this machine's.
set -uo pipefail
cd "$(dirname "$0")/.."
build="${BENCH_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DGENTOU_BENCH=ON > /dev/null
cmake --build "$build" --target bench_tables bench_startup bench_play bench_memory bench_typing bench_world > /dev/null || exit 1

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
# Each program ends with summary lines "what: value  [target T]  ok|MISSED" (or no target).
for program in bench_tables bench_play bench_startup bench_memory bench_typing bench_world; do
  "$build/bench/$program" > "$rows.out" 2>&1 || status=1
  sed -nE -e 's/^([a-z][a-z0-9 ]*): (.*)  \[target ([^]]+)\]  (ok|MISSED)$/\1|\2|\3|\4/p;t' \
    -e 's/^([a-z][a-z0-9 ]*): (.*)$/\1|\2|-|/p' "$rows.out" >> "$rows"
  rm -f "$rows.out"
done
awk -F'|' 'BEGIN { printf "%-16s %-90s %-10s %s\n", "measure", "value", "target", "" }
           { printf "%-16s %-90s %-10s %s\n", $1, $2, $3, $4 }' "$rows"
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60). New inputs go to a scratch corpus, so the committed seeds stay as they are.
# One input that takes over 10 s fails the run, as a crash does.
# A fuzz/<target>.dict, when there is one, gives the fuzzer the words of that file format.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGENTOU_FUZZ=ON -DGENTOU_TESTS=OFF -DGENTOU_BENCH=OFF > /dev/null
targets=(fuzz_tables fuzz_scenes fuzz_store fuzz_pictures)
cmake --build build-fuzz --target "${targets[@]}"
for target in "${targets[@]}"; do
  seeds=fuzz/corpus/${target#fuzz_}
  work=$(mktemp -d)
  cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  dict=()
  [[ -f fuzz/$target.dict ]] && dict=(-dict="fuzz/$target.dict")
  echo "fuzz: $target for ${seconds}s"
  build-fuzz/fuzz/"$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 "${dict[@]}" \
    "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done

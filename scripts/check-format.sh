#!/usr/bin/env bash
# Every C++ file as .clang-format writes it; lists the files that differ.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then echo "format: clang-format is not installed"; exit 1; fi
status=0
while IFS= read -r f; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then echo "format: $f differs (clang-format -i $f)"; status=1; fi
done < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
[ $status -eq 0 ] && echo "format: ok"
exit $status

#!/usr/bin/env bash
# Rewrites assets/Resources/CSV/<name>.csv from every data/tables/<name>.tbl.
# Run it after editing a table source, and commit the source and the CSV together.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TABLEC_BUILD_DIR:-$root/build/tablec}"

# The compiler alone, so a table can be regenerated while the rest of the tree does not build.
cmake -S "$root/tools/tablec" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --target tablec > /dev/null

shopt -s nullglob
sources=("$root"/data/tables/*.tbl)
if [ ${#sources[@]} -eq 0 ]; then
    echo "gen-tables: no sources in data/tables" >&2
    exit 1
fi
status=0
for source in "${sources[@]}"; do
    name="$(basename "$source" .tbl)"
    output="$root/assets/Resources/CSV/$name.csv"
    if "$build/tablec" "$source" "$output"; then
        echo "gen-tables: assets/Resources/CSV/$name.csv"
    else
        status=1
    fi
done
exit $status

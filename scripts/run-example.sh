#!/usr/bin/env bash
# The main job: exports the bundled grouped sales report (examples/sales.json)
# to CSV on standard output through the real sepfmt.so. On a fresh machine it
# first installs what is missing and builds what is needed (in build/example).
# Arguments are passed to sepfmt-export, e.g. --format tsv or --profile FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh >&2
mkdir -p build
log=build/example.log
{ cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEPFMT_BUILD_TESTS=OFF &&
  cmake --build build/example --target sepfmt-export; } > "$log" 2>&1 || { cat "$log" >&2; exit 1; }

exec build/example/plugin/sepfmt-export "$@" examples/sales.json

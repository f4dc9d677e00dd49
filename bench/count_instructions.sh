#!/usr/bin/env bash
# Instructions per field of each writer, from callgrind: one steady-state run
# of the writer over a smaller table (SEPFMT_BENCH_ROWS, default 100,000
# rows), counted alone. Counts repeat exactly from run to run.
#   bench/count_instructions.sh BUILD_DIR [WRITER...]
# Prints "WRITER instructions_per_field" lines.
set -euo pipefail

build_dir=${1:?usage: count_instructions.sh BUILD_DIR [WRITER...]}
shift
writers=("$@")
[ ${#writers[@]} -eq 0 ] && writers=(export/record/report export/record/value export/grid/cells
  standard/record/report standard/record/value standard/grid/cells
  export-pieces/record/report export-pieces/record/value export-pieces/grid/cells
  direct/record direct/grid steps/lines steps/pieces steps/pieces+heap steps/joined-floor
  libcsv/csv_write_memory libcsv/csv_fwrite_file)

tool="$build_dir/bench/sepfmt_bench_tool"
export SEPFMT_BENCH_ROWS=${SEPFMT_BENCH_ROWS:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SEPFMT_BENCH_OUT_DIR="$work"

for writer in "${writers[@]}"; do
  out="$work/callgrind.out"
  fields=$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
    "$tool" count "$writer" 2>"$work/valgrind.log") || {
    cat "$work/valgrind.log" >&2
    exit 1
  }
  instructions=$(awk '/^totals:/ { print $2; exit }' "$out")
  awk -v w="$writer" -v i="$instructions" -v f="$fields" \
    'BEGIN { printf "%s %.1f\n", w, i / f }'
done

#!/usr/bin/env bash
# sepfmt-export's peak memory on a report of 250 MB whose records are
# inline (its "data" array), against the file's size: the records are read
# one at a time from the report's text, so the peak is the text and little
# more. The report is made from the bench table (bench/inline_report.py).
#   bench/inline_memory.sh BUILD RESULTS [BYTES]
# RESULTS holds 1m/table.csv and 1m/table.json (sepfmt_bench_tool table).
# Writes RESULTS/inline_memory.txt, one line:
#   FILE_BYTES WALL_SECONDS CPU_SECONDS PEAK_KIB
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
results=$2
bytes=${3:-250000000}
python=${PYTHON:-python3}
dir="$results/inline"
mkdir -p "$dir"
"$python" bench/inline_report.py "$results/1m/table.json" "$results/1m/table.csv" \
  "$dir/report.json" "$bytes" >/dev/null
/usr/bin/time -f '%e %U %S %M' -o "$dir/time.txt" "$build/plugin/sepfmt-export" \
  --profile bench/data/intl.ini -o "$dir/export.csv" "$dir/report.json"
read -r wall user system kib <"$dir/time.txt"
size=$(stat -c %s "$dir/report.json")
awk -v b="$size" -v w="$wall" -v u="$user" -v s="$system" -v m="$kib" \
  'BEGIN {printf "%s %.2f %.2f %s\n", b, w, u + s, m}' | tee "$results/inline_memory.txt"
rm -rf "$dir"

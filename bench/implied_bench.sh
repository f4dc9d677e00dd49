#!/usr/bin/env bash
# An implied export of the bench table's CSV file (sepfmt-export table.csv)
# against report-file exports of the same table with the same options:
# standard quoting, a header row and the report path (--same-number-formats
# --same-date-formats), once by the bench's own report (table.json) and once
# by the report --print-report writes for the file. The commands run
# interleaved, a round of each in turn, each with its default jobs.
#   bench/implied_bench.sh BUILD DIR [RUNS]
# DIR holds table.csv and table.json (sepfmt_bench_tool table). Writes
# DIR/implied_runs.txt, one line a run:
#   NAME ROUND WALL_SECONDS CPU_SECONDS
# and prints each command's median wall time and the implied export's
# against each report file's, in percent.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
dir=$2
runs=${3:-5}
export_command="$build/plugin/sepfmt-export --no-defaults"
out="$dir/implied_runs.txt"
: >"$out"
$export_command --print-report -o "$dir/implied-report.json" "$dir/table.csv"
same="--standard --header-row --same-number-formats --same-date-formats"

# run NAME ROUND COMMAND...: one timed run, appended to the runs.
run() {
  local name=$1 round=$2
  shift 2
  /usr/bin/time -f '%e %U %S' -o "$dir/time.txt" "$@" >/dev/null
  read -r wall user system <"$dir/time.txt"
  awk -v n="$name" -v k="$round" -v w="$wall" -v u="$user" -v s="$system" \
    'BEGIN {printf "%s %s %.2f %.2f\n", n, k, w, u + s}' >>"$out"
}

for round in $(seq "$runs"); do
  run implied "$round" $export_command -o "$dir/implied.csv" "$dir/table.csv"
  run printed-report "$round" $export_command $same -o "$dir/printed.csv" "$dir/implied-report.json"
  run bench-report "$round" $export_command $same -o "$dir/report.csv" "$dir/table.json"
done
cmp -s "$dir/implied.csv" "$dir/printed.csv" || {
  echo "implied_bench.sh: the printed report's export differs from the implied export" >&2
  exit 1
}
rm -f "$dir/time.txt" "$dir/implied.csv" "$dir/printed.csv" "$dir/report.csv"
awk '
  { wall[$1] = wall[$1] " " $3 }
  END {
    for (name in wall) {
      n = split(substr(wall[name], 2), t, " ")
      for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      median[name] = n % 2 ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
      printf "%-15s median wall %.2f s over %d runs\n", name, median[name], n
    }
    printf "implied against printed-report: %+.1f %%\n", 100 * (median["implied"] / median["printed-report"] - 1)
    printf "implied against bench-report:   %+.1f %%\n", 100 * (median["implied"] / median["bench-report"] - 1)
  }' "$out"

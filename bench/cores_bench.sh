#!/usr/bin/env bash
# sepfmt-export's parallel export against its floor and DuckDB, on all
# cores and on two: the bench table's CSV data file to the same CSV bytes
# by sepfmt-export with its default jobs and with --jobs 1, by the floor
# program (bench/floor_export.cpp: parse, format, write, one pass per
# thread), and by DuckDB's COPY with its default threads (one per core;
# two on two cores). The commands run interleaved, a round of each in turn,
# so that the load of a shared machine falls on all of them alike; each
# round's load comes first (bench/machine_load.sh).
#   bench/cores_bench.sh BUILD RESULTS [ROUNDS]
# RESULTS holds 1m/ and 10m/, each with table.csv and table.json (made by
# sepfmt_bench_tool table). Writes RESULTS/cores_runs.txt, one line a run:
#   NAME ROWS CORES ROUND WALL_SECONDS CPU_SECONDS PEAK_KIB LOAD1 BUSY_CORES
# (CORES is "all" or "two", taskset -c 0,1), checks that every command
# wrote sepfmt-export's bytes, and prints the medians and ranges
# (bench/cores_summary.py).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
results=$2
rounds=${3:-9}
modules="$build/duckdb/node_modules"
bench/install_duckdb.sh "$build"
out="$results/cores_runs.txt"
: >"$out"

# run NAME ROWS CORES ROUND LOAD COMMAND...: one timed run, appended.
run() {
  local name=$1 rows=$2 cores=$3 round=$4 load=$5
  shift 5
  # The files written and removed before it go to the disk first (with
  # online discard a removed file's blocks are freed at the journal's
  # commit), so that no command pays for the one before it.
  sync
  /usr/bin/time -f '%e %U %S %M' -o "$results/time.txt" "$@" >/dev/null 2>"$results/$name.stderr" || {
    cat "$results/$name.stderr" >&2
    return 1
  }
  read -r wall user system kib <"$results/time.txt"
  awk -v n="$name" -v r="$rows" -v c="$cores" -v k="$round" -v w="$wall" -v u="$user" \
    -v s="$system" -v m="$kib" -v l="$load" \
    'BEGIN {printf "%s %s %s %s %.2f %.2f %s %s\n", n, r, c, k, w, u + s, m, l}' >>"$out"
}

for round in $(seq "$rounds"); do
  for size in 1m 10m; do
    [ -f "$results/$size/table.json" ] || continue
    rows=$([ "$size" = 1m ] && echo 1000000 || echo 10000000)
    dir="$results/$size"
    for cores in all two; do
      pin=()
      duckdb_threads=()
      if [ "$cores" = two ]; then
        pin=(taskset -c 0,1)
        duckdb_threads=(2)
      fi
      load=$(bench/machine_load.sh)
      # Every command writes a file that is not there yet, as the others'
      # outputs are removed after each round: replacing a file frees its blocks
      # in the rename (with online discard, 80 ms for 809 MB).
      rm -f "$dir/export.csv"
      run sepfmt-export "$rows" "$cores" "$round" "$load" "${pin[@]}" \
        "$build/plugin/sepfmt-export" --profile bench/data/intl.ini -o "$dir/export.csv" \
        "$dir/table.json"
      run sepfmt-export-jobs-1 "$rows" "$cores" "$round" "$load" "${pin[@]}" \
        "$build/plugin/sepfmt-export" --jobs 1 --profile bench/data/intl.ini \
        -o "$dir/export-1.csv" "$dir/table.json"
      run floor "$rows" "$cores" "$round" "$load" "${pin[@]}" \
        "$build/bench/sepfmt_floor_export" "$dir/table.csv" "$dir/floor.csv"
      run duckdb "$rows" "$cores" "$round" "$load" "${pin[@]}" \
        node bench/duckdb_copy.mjs "$modules" "$dir/table.csv" "$dir/duckdb.csv" \
        "${duckdb_threads[@]}"
      for peer in export-1 floor duckdb; do
        cmp -s "$dir/export.csv" "$dir/$peer.csv" || {
          echo "cores_bench.sh: $dir/$peer.csv differs from sepfmt-export's output" >&2
          exit 1
        }
        rm -f "$dir/$peer.csv"
      done
    done
  done
done
rm -f "$results/time.txt"
python3 bench/cores_summary.py "$out"

#!/usr/bin/env bash
# sepfmt-export end to end, the bench table's CSV data file to a CSV file,
# against its peers on the same file: Python's csv.reader -> csv.writer, and
# DuckDB's COPY with its default threads (one per core) and with one thread.
# sepfmt-export runs with its default jobs (one per core) and with --jobs 1.
# The commands run interleaved, a round of each in turn, so that the load of
# a shared machine falls on all of them alike. Each run's wall time, CPU time
# (user + system) and peak resident set come from /usr/bin/time.
#   bench/end_to_end.sh BUILD RESULTS [RUNS]
# RESULTS holds 100k/, 1m/ and 10m/, each with table.csv and table.json
# (made by sepfmt_bench_tool table); 10m/ is optional. At 10,000,000 rows
# only sepfmt-export and DuckDB with all its threads run, in at most three
# rounds. DuckDB's client is installed in BUILD/duckdb when it is not there.
# Writes RESULTS/end_to_end_runs.txt, one line a run:
#   NAME ROWS ROUND WALL_SECONDS CPU_SECONDS PEAK_KIB
# RESULTS/end_to_end_load.txt, one line a round, the machine's load before it
# (bench/machine_load.sh):
#   ROWS ROUND LOAD1 BUSY_CORES
# and RESULTS/NAME.stderr, what each command said on its last run (DuckDB
# its version and threads). Checks that DuckDB wrote the bytes
# sepfmt-export wrote. Then counts the instructions of sepfmt-export's
# threads at 100,000 rows, with --jobs 1 and with --jobs 4:
# RESULTS/end_to_end_instructions.txt, lines of
#   NAME ROWS INSTRUCTIONS
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
results=$2
runs=${3:-7}
python=${PYTHON:-python3}
modules="$build/duckdb/node_modules"
bench/install_duckdb.sh "$build"
out="$results/end_to_end_runs.txt"
loads="$results/end_to_end_load.txt"
: >"$out"
: >"$loads"

# run NAME ROWS ROUND COMMAND...: one timed run, appended to the runs.
run() {
  local name=$1 rows=$2 round=$3
  shift 3
  # The files written and removed before it go to the disk first (with
  # online discard a removed file's blocks are freed at the journal's
  # commit), so that no command pays for the one before it.
  sync
  /usr/bin/time -f '%e %U %S %M' -o "$results/time.txt" "$@" >/dev/null 2>"$results/$name.stderr" || {
    cat "$results/$name.stderr" >&2
    return 1
  }
  read -r wall user system kib <"$results/time.txt"
  awk -v n="$name" -v r="$rows" -v k="$round" -v w="$wall" -v u="$user" -v s="$system" -v m="$kib" \
    'BEGIN {printf "%s %s %s %.2f %.2f %s\n", n, r, k, w, u + s, m}' >>"$out"
}

rows_of() {
  case $1 in 100k) echo 100000 ;; 1m) echo 1000000 ;; 10m) echo 10000000 ;; esac
}
sizes="100k 1m"
[ -f "$results/10m/table.json" ] && sizes="$sizes 10m"

for round in $(seq "$runs"); do
  for size in $sizes; do
    rows=$(rows_of "$size")
    dir="$results/$size"
    [ "$size" = 10m ] && [ "$round" -gt 3 ] && continue
    echo "$rows $round $(bench/machine_load.sh)" >>"$loads"
    # Every command writes a file that is not there yet, as the others'
    # outputs are removed after each round: replacing a file frees its blocks
    # in the rename (with online discard, 80 ms for 809 MB).
    rm -f "$dir/export.csv"
    run sepfmt-export "$rows" "$round" "$build/plugin/sepfmt-export" --profile bench/data/intl.ini \
      -o "$dir/export.csv" "$dir/table.json"
    run sepfmt-export-jobs-1 "$rows" "$round" "$build/plugin/sepfmt-export" --jobs 1 \
      --profile bench/data/intl.ini -o "$dir/export-1.csv" "$dir/table.json"
    run duckdb-all-threads "$rows" "$round" node bench/duckdb_copy.mjs "$modules" "$dir/table.csv" \
      "$dir/duckdb.csv"
    [ "$size" = 10m ] && continue
    run python-csv "$rows" "$round" "$python" bench/python_csv_roundtrip.py "$dir/table.csv" \
      "$dir/python.csv"
    run duckdb-1-thread "$rows" "$round" node bench/duckdb_copy.mjs "$modules" "$dir/table.csv" \
      "$dir/duckdb-1.csv" 1
  done
done

for size in $sizes; do
  for peer in export-1 duckdb duckdb-1; do
    [ -f "$results/$size/$peer.csv" ] || continue
    cmp -s "$results/$size/export.csv" "$results/$size/$peer.csv" || {
      echo "end_to_end.sh: $results/$size/$peer.csv differs from sepfmt-export's output" >&2
      exit 1
    }
  done
  rm -f "$results/$size/export-1.csv" "$results/$size/duckdb.csv" "$results/$size/duckdb-1.csv" \
    "$results/$size/python.csv"
done
rm -f "$results/time.txt"
cat "$out"

# Instructions of sepfmt-export's own threads at 100,000 rows (callgrind,
# every instruction of the process from its start): the command's own
# thread (with --jobs 4 one of the workers), the other workers', the
# reader's (--jobs 1) and the writer's, which repeat exactly where the
# times move with the load. A thread is told by the function it runs.
callgrind="$results/callgrind-end-to-end"
for jobs in 1 4; do
  rm -f "$callgrind".*
  valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$callgrind.%p" \
    "$build/plugin/sepfmt-export" --jobs "$jobs" --profile bench/data/intl.ini \
    -o "$results/100k/export.csv" "$results/100k/table.json" 2>/dev/null
  for file in "$callgrind".*-[0-9][0-9]; do
    name=export
    grep -q 'ReadAheadSource::read()' "$file" && name=reader
    grep -q 'FdSink::writeBlocks()' "$file" && name=writer
    grep -q 'FusedExport::thread(' "$file" && name=worker
    echo "jobs-$jobs-$name-thread 100000 $(sed -n 's/^totals: //p' "$file")"
  done
done | tee "$results/end_to_end_instructions.txt"

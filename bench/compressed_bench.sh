#!/usr/bin/env bash
# sepfmt-export writing the bench table compressed, to a file (-o, synced
# and renamed into place) and to standard output redirected to a file (as
# the pipes write theirs, unsynced), against piping its plain output into
# gzip -1 and zstd -1 and against DuckDB's COPY with (COMPRESSION gzip) and
# (COMPRESSION zstd), default threads. Every command
# compresses at level 1 except DuckDB, which takes its own level. The
# commands run interleaved, a round of each in turn, so that the load of a
# shared machine falls on all of them alike; /usr/bin/time gives each run's
# wall time, CPU time (user + system, of the whole pipeline) and peak
# resident set (of its largest process).
#   bench/compressed_bench.sh BUILD RESULTS [RUNS]
# RESULTS/1m holds table.csv and table.json (sepfmt_bench_tool table).
# Writes RESULTS/compressed_runs.txt, one line a run:
#   NAME ROWS ROUND WALL_SECONDS CPU_SECONDS PEAK_KIB
# and RESULTS/compressed_sizes.txt, each command's output: NAME BYTES.
# Checks that every compressed file decompresses to the plain export.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
results=$2
runs=${3:-5}
rows=1000000
dir="$results/1m"
modules="$build/duckdb/node_modules"
bench/install_duckdb.sh "$build"
out="$results/compressed_runs.txt"
sizes="$results/compressed_sizes.txt"
: >"$out"
: >"$sizes"

export_command="$build/plugin/sepfmt-export --profile bench/data/intl.ini"
# NAME OUTPUT COMMAND: the commands of a round, each writing OUTPUT in $dir.
commands=(
  "sepfmt-export|plain.csv|$export_command -o $dir/plain.csv $dir/table.json"
  "sepfmt-export-gz|export.csv.gz|$export_command -o $dir/export.csv.gz $dir/table.json"
  "sepfmt-export-zst|export.csv.zst|$export_command -o $dir/export.csv.zst $dir/table.json"
  "sepfmt-export-gz-stdout|stdout.csv.gz|$export_command --compress gzip $dir/table.json > $dir/stdout.csv.gz"
  "sepfmt-export-zst-stdout|stdout.csv.zst|$export_command --compress zstd $dir/table.json > $dir/stdout.csv.zst"
  "pipe-gzip-1|pipe.csv.gz|$export_command $dir/table.json | gzip -1 > $dir/pipe.csv.gz"
  "pipe-zstd-1|pipe.csv.zst|$export_command $dir/table.json | zstd -1 -q > $dir/pipe.csv.zst"
  "duckdb-gzip|duckdb.csv.gz|node bench/duckdb_copy.mjs $modules $dir/table.csv $dir/duckdb.csv.gz"
  "duckdb-zstd|duckdb.csv.zst|node bench/duckdb_copy.mjs $modules $dir/table.csv $dir/duckdb.csv.zst"
)

for round in $(seq "$runs"); do
  for entry in "${commands[@]}"; do
    IFS='|' read -r name _ command <<<"$entry"
    /usr/bin/time -f '%e %U %S %M' -o "$results/time.txt" sh -c "$command" \
      2>"$results/$name.stderr" || {
      cat "$results/$name.stderr" >&2
      exit 1
    }
    read -r wall user system kib <"$results/time.txt"
    awk -v n="$name" -v r="$rows" -v k="$round" -v w="$wall" -v u="$user" -v s="$system" \
      -v m="$kib" 'BEGIN {printf "%s %s %s %.2f %.2f %s\n", n, r, k, w, u + s, m}' >>"$out"
  done
done

for entry in "${commands[@]}"; do
  IFS='|' read -r name output _ <<<"$entry"
  file="$dir/$output"
  case "$file" in
    *.gz) gzip -dc "$file" ;;
    *.zst) zstd -qdc "$file" ;;
    *) cat "$file" ;;
  esac | cmp -s - "$dir/plain.csv" || {
    echo "compressed_bench.sh: $file does not decompress to sepfmt-export's plain output" >&2
    exit 1
  }
  echo "$name $(stat -c %s "$file")" >>"$sizes"
done
for entry in "${commands[@]}"; do
  IFS='|' read -r _ output _ <<<"$entry"
  rm "$dir/$output"
done
rm -f "$results/time.txt"
cat "$out"

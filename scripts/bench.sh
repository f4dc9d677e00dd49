#!/usr/bin/env bash
# Builds the optimised benchmark build and runs every benchmark, then prints
# all figures side by side with the goals: the export through sepfmt.so, in
# joined writes and piece by piece, against a direct writer, the design steps
# between them, libcsv and Python's csv.writer (in one process, with paired
# interleaved ratios), instructions per field from callgrind, sepfmt-export end
# to end against a Python script and DuckDB's COPY (its Node.js client from
# the npm registry, installed in the build directory), with CPU time and peak
# memory, compressed to .gz and .zst against gzip -1, zstd -1 and DuckDB's
# compressed COPY, the peak memory of a report of 250 MB with inline records,
# and from database queries against sqlite3 -csv and psql's COPY. The
# machine's facts are read at the start and printed with the figures.
#   scripts/bench.sh            build in build/bench, results in build/bench/results
# SEPFMT_BENCH_BUILD names another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --bench

build=${SEPFMT_BENCH_BUILD:-build/bench}
python=${PYTHON:-python3}
cmake --preset release -B "$build" -DSEPFMT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target sepfmt sepfmtdeu sepfmt_bench sepfmt_bench_tool sepfmt-export

results="$build/results"
rm -rf "$results"
mkdir -p "$results/100k" "$results/1m" "$results/10m"
export SEPFMT_BENCH_OUT_DIR="$results"

# The machine as this run finds it.
{
  echo "cores: $(nproc)"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  lscpu | sed -n 's/^\(L[123][di]* cache\): *\(.*\)$/\1: \2/p'
  echo "kernel: $(uname -sr)"
  echo "compiler: $(c++ --version | head -n 1)"
  echo "C library: $(ldd --version | head -n 1)"
  echo "python: $("$python" --version 2>&1)"
  echo "node: $(node --version)"
} > "$results/machine.txt"

echo "== in process: export, direct writer, libcsv (Google Benchmark)"
"$build/bench/sepfmt_bench" --benchmark_out="$results/gbench.json" --benchmark_out_format=json

echo "== instructions per field (callgrind, 100,000 rows)"
SEPFMT_BENCH_ROWS=100000 bench/count_instructions.sh "$build" | tee "$results/instructions.txt"

echo "== data files"
"$build/bench/sepfmt_bench_tool" table 100000 "$results/100k"
"$build/bench/sepfmt_bench_tool" table 1000000 "$results/1m"
"$build/bench/sepfmt_bench_tool" table 10000000 "$results/10m"

echo "== Python csv.writer on the same table"
"$python" bench/python_csv_writer.py "$results/1m/table.csv" "$results/python-writer.csv" |
  tee "$results/python_writer.json"

echo "== end to end: sepfmt-export, Python's csv module and DuckDB's COPY, interleaved"
bench/end_to_end.sh "$build" "$results"

echo "== the implied report: sepfmt-export table.csv against report-file exports, 10M rows"
bench/implied_bench.sh "$build" "$results/10m"

echo "== compressed output: .gz and .zst against gzip -1, zstd -1 and DuckDB's COPY"
bench/compressed_bench.sh "$build" "$results"

echo "== inline data: peak memory of a 250 MB report whose records are inline"
bench/inline_memory.sh "$build" "$results"

echo "== from a database query: SQLite and PostgreSQL against their own CSV writers"
bench/database_bench.sh "$build" "$results"

echo "== through ODBC: MariaDB's driver against MariaDB's own client"
bench/odbc_bench.sh "$build" "$results"

echo
"$python" bench/summarize.py "$results" | tee "$results/summary.txt"

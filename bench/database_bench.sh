#!/usr/bin/env bash
# sepfmt-export exporting the rows of a query, 10,000,000 rows of 8 columns
# (SEPFMT_BENCH_ROWS to take fewer), against the databases' own CSV writers
# on the same query: `sqlite3 -csv` on an SQLite file and `COPY (query) TO
# STDOUT WITH CSV` through psql on a PostgreSQL server of the bench's own (a
# throwaway cluster on a Unix socket, run by an unprivileged user when the
# bench runs as root). The PostgreSQL query is exported as one reader, and
# ordered by its primary key with that "key" named, in ranges on the
# default jobs and on one job. Runs interleaved; prints the median wall time,
# CPU time and the peak resident set of each, sepfmt-export on the same rows
# from a CSV file, and sepfmt-export's peak at 100,000 rows.
#   bench/database_bench.sh BUILD RESULTS [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
results=$2
mkdir -p "$results"
runs=${3:-5}
rows=${SEPFMT_BENCH_ROWS:-10000000}
export_command="$build/plugin/sepfmt-export"
work=$(mktemp -d /tmp/sepfmt-dbbench-XXXXXX)
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
data="$work/cluster"

# Server programs run as an unprivileged user when this runs as root.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  id sepfmt-db >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin sepfmt-db
  chown sepfmt-db: "$work"
  as_server=(runuser -u sepfmt-db --)
fi
stop_server() {
  "${as_server[@]}" "$pg_bin/pg_ctl" stop -D "$data" -m fast -s >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop_server EXIT

"${as_server[@]}" "$pg_bin/initdb" -D "$data" -U sepfmt -A trust -E UTF8 --no-locale \
  --no-sync >"$work/initdb.log"
"${as_server[@]}" "$pg_bin/pg_ctl" start -D "$data" -l "$work/server.log" -w -s \
  -o "-c listen_addresses='' -k $work"
psql=(psql -X -q -h "$work" -U sepfmt -d postgres -v ON_ERROR_STOP=1)

# The table, made on the server with a fixed formula, then copied whole into
# an SQLite file with the same declared types.
"${psql[@]}" -v rows="$rows" <<'SQL'
CREATE TABLE orders AS
SELECT n AS id,
  (ARRAY['Ada','Alan','Grace','Edsger','Barbara','Donald','Frances','John'])[1 + n % 8] || ' ' ||
    (ARRAY['Lovelace','Turing','Hopper','Dijkstra','Liskov','Knuth'])[1 + n % 6] AS name,
  (ARRAY['Boston','New York','Denver','Chicago','Seattle','Austin','Atlanta'])[1 + (n / 7) % 7] AS city,
  (ARRAY['Widget','Gadget','Gizmo','Sprocket','Flange'])[1 + (n * 7) % 5] AS product,
  (n * 37) % 1000 AS quantity,
  ((n::bigint * 7919) % 100000 / 100.0)::numeric(10, 2) AS price,
  ((n::bigint * 104729) % 10000000 / 100.0 - 20000)::numeric(12, 2) AS amount,
  DATE '2020-01-01' + n % 1500 AS ordered
FROM generate_series(1, :rows) n;
ALTER TABLE orders ADD PRIMARY KEY (id);
VACUUM ANALYZE orders;
SQL
"${psql[@]}" -c "COPY orders TO STDOUT WITH CSV" >"$work/orders.csv"
sqlite3 "$work/orders.db" <<SQL
CREATE TABLE orders (id INTEGER, name TEXT, city TEXT, product TEXT, quantity INTEGER,
                     price NUMERIC(10, 2), amount NUMERIC(12, 2), ordered DATE);
.import --csv $work/orders.csv orders
SQL
# The same rows as a CSV data file, for sepfmt-export's time without a database.
{ echo "id,name,city,product,quantity,price,amount,ordered"; cat "$work/orders.csv"; } \
  >"$work/orders-file.csv"
rm "$work/orders.csv"

columns='[{"name": "id", "kind": "int32"}, {"name": "name"}, {"name": "city"}, {"name": "product"},
  {"name": "quantity", "kind": "int32"}, {"name": "price", "kind": "number"},
  {"name": "amount", "kind": "currency"}, {"name": "ordered", "kind": "date"}]'
fields='[{"column": "id"}, {"column": "name"}, {"column": "city"}, {"column": "product"},
  {"column": "quantity"}, {"column": "price"}, {"column": "amount"}, {"column": "ordered"}]'
# report NAME DATA: a report of the 8 columns on one line each, from DATA.
report() {
  cat >"$work/$1.json" <<JSON
{"columns": $columns,
 "sections": [{"kind": "header"}, {"kind": "detail", "fields": $fields}, {"kind": "footer"}],
 "data": $2}
JSON
}
query="SELECT * FROM orders"
report sqlite "{\"sqlite\": \"orders.db\", \"query\": \"$query\"}"
report sqlite-100k "{\"sqlite\": \"orders.db\", \"query\": \"$query LIMIT 100000\"}"
report postgres "{\"postgres\": \"host=$work user=sepfmt dbname=postgres\", \"query\": \"$query\"}"
keyed="SELECT * FROM orders ORDER BY id"
report postgres-key "{\"postgres\": \"host=$work user=sepfmt dbname=postgres\", \"query\": \"$keyed\", \"key\": \"id\"}"
report csv-file '{"csv": "orders-file.csv"}'
report postgres-100k "{\"postgres\": \"host=$work user=sepfmt dbname=postgres\", \"query\": \"$query LIMIT 100000\"}"

# run NAME COMMAND...: one timed run, its seconds, peak KiB and CPU seconds
# appended to NAME's list.
run() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M %U %S' -o "$work/time.txt" "$@" >"$work/out.csv"
  read -r seconds kib user system <"$work/time.txt"
  echo "$seconds $kib $(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')" >>"$work/$name.runs"
}
export_report=("$export_command" --profile bench/data/intl.ini -o "$work/export.csv")
for _ in $(seq "$runs"); do
  run sepfmt-sqlite "${export_report[@]}" "$work/sqlite.json"
  run sqlite3-csv sqlite3 -csv "$work/orders.db" "$query"
  run sepfmt-postgres "${export_report[@]}" "$work/postgres.json"
  run psql-copy "${psql[@]}" -c "COPY ($query) TO STDOUT WITH CSV"
  run sepfmt-postgres-key "${export_report[@]}" "$work/postgres-key.json"
  run sepfmt-postgres-key-1 "${export_report[@]}" --jobs 1 "$work/postgres-key.json"
  run psql-copy-ordered "${psql[@]}" -c "COPY ($keyed) TO STDOUT WITH CSV"
  run sepfmt-csv-file "${export_report[@]}" "$work/csv-file.json"
done
run sepfmt-sqlite-100k "${export_report[@]}" "$work/sqlite-100k.json"
run sepfmt-postgres-100k "${export_report[@]}" "$work/postgres-100k.json"

# Median seconds, median CPU seconds and the largest peak of each.
median() { cut -d' ' -f"${2:-1}" "$work/$1.runs" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
peak() { cut -d' ' -f2 "$work/$1.runs" | sort -n | tail -n 1; }
printf '%-24s %9s %10s %10s %10s\n' "writer" "rows" "seconds" "CPU s" "peak KiB" |
  tee "$results/database.txt"
for name in sepfmt-sqlite sqlite3-csv sepfmt-postgres psql-copy sepfmt-postgres-key \
  sepfmt-postgres-key-1 psql-copy-ordered sepfmt-csv-file sepfmt-sqlite-100k sepfmt-postgres-100k; do
  count=$rows
  case $name in *-100k) count=100000 ;; esac
  printf '%-24s %9s %10s %10s %10s\n' "$name" "$count" "$(median "$name")" "$(median "$name" 3)" \
    "$(peak "$name")"
done | tee -a "$results/database.txt"
ratio() { awk -v a="$(median "$1" "${3:-1}")" -v b="$(median "$2" "${3:-1}")" 'BEGIN {printf "%.2f", a / b}'; }
{
  echo "sepfmt-export / sqlite3 -csv: $(ratio sepfmt-sqlite sqlite3-csv) (goal <= 1.0)"
  echo "sepfmt-export / psql COPY: $(ratio sepfmt-postgres psql-copy) (goal <= 1.5)"
  echo "sepfmt-export in key ranges / psql COPY: $(ratio sepfmt-postgres-key psql-copy-ordered) (goal <= 0.5)"
  echo "key ranges, default jobs / --jobs 1: wall $(ratio sepfmt-postgres-key sepfmt-postgres-key-1)," \
    "CPU $(ratio sepfmt-postgres-key sepfmt-postgres-key-1 3) (goal: wall <= 1.05, CPU <= 1.1)"
} | tee -a "$results/database.txt"

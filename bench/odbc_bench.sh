#!/usr/bin/env bash
# sepfmt-export exporting 1,000,000 rows of 8 columns from MariaDB through
# unixODBC and Debian's MariaDB driver, against MariaDB's own client on the
# same query (`mariadb --batch --raw -e "SELECT ..."`), on a server of the
# bench's own (mariadb-install-db into a temporary folder, mariadbd on a Unix
# socket, no TCP port). Runs interleaved; prints the median wall time and
# the peak resident set of each, and sepfmt-export's peak at 100,000 rows.
#   bench/odbc_bench.sh BUILD RESULTS [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
results=$2
runs=${3:-5}
export_command="$build/plugin/sepfmt-export"
work=$(mktemp -d /tmp/sepfmt-odbcbench-XXXXXX)
user=$(id -un)
socket="$work/socket"

stop_server() {
  [ -f "$work/server.pid" ] && kill "$(cat "$work/server.pid")" 2>/dev/null &&
    while [ -e "$socket" ]; do sleep 0.1; done
  rm -rf "$work"
}
trap stop_server EXIT

mkdir "$work/tmp"
mariadb-install-db --no-defaults --datadir="$work/data" --user="$user" \
  --auth-root-authentication-method=socket --auth-root-socket-user="$user" --skip-test-db \
  --tmpdir="$work/tmp" >"$work/install.log"
mariadbd --no-defaults --datadir="$work/data" --socket="$socket" --skip-networking --user="$user" \
  --pid-file="$work/server.pid" --character-set-server=utf8mb4 --tmpdir="$work/tmp" \
  --innodb-flush-log-at-trx-commit=0 >"$work/server.log" 2>&1 &
mariadb=(mariadb --no-defaults --default-character-set=utf8mb4 --socket="$socket" --user=root)
for _ in $(seq 600); do "${mariadb[@]}" -e "SELECT 1" >/dev/null 2>&1 && break; sleep 0.1; done

# The bench table of bench/database_bench.sh, by the same formula.
"${mariadb[@]}" <<'SQL'
CREATE DATABASE shop CHARACTER SET utf8mb4;
USE shop;
CREATE TABLE orders (id INT, name VARCHAR(40), city VARCHAR(40), product VARCHAR(40),
                     quantity INT, price DECIMAL(10, 2), amount DECIMAL(12, 2), ordered DATE);
INSERT INTO orders
SELECT seq,
  CONCAT(ELT(1 + seq % 8, 'Ada','Alan','Grace','Edsger','Barbara','Donald','Frances','John'), ' ',
         ELT(1 + seq % 6, 'Lovelace','Turing','Hopper','Dijkstra','Liskov','Knuth')),
  ELT(1 + (seq DIV 7) % 7, 'Boston','New York','Denver','Chicago','Seattle','Austin','Atlanta'),
  ELT(1 + (seq * 7) % 5, 'Widget','Gadget','Gizmo','Sprocket','Flange'),
  (seq * 37) % 1000, (seq * 7919) % 100000 / 100.0, (seq * 104729) % 10000000 / 100.0 - 20000,
  DATE '2020-01-01' + INTERVAL (seq % 1500) DAY
FROM seq_1_to_1000000;
ANALYZE TABLE orders;
SQL

# Debian's MariaDB driver, registered in an odbcinst.ini of the bench's own.
printf '[MariaDB]\nDriver=libmaodbc.so\n' >"$work/odbcinst.ini"
export ODBCSYSINI="$work" ODBCINI="$work/odbc.ini"
touch "$work/odbc.ini"

columns='[{"name": "id", "kind": "int32"}, {"name": "name"}, {"name": "city"}, {"name": "product"},
  {"name": "quantity", "kind": "int32"}, {"name": "price", "kind": "number"},
  {"name": "amount", "kind": "currency"}, {"name": "ordered", "kind": "date"}]'
fields='[{"column": "id"}, {"column": "name"}, {"column": "city"}, {"column": "product"},
  {"column": "quantity"}, {"column": "price"}, {"column": "amount"}, {"column": "ordered"}]'
query="SELECT * FROM orders"
connection="Driver=MariaDB;Socket=$socket;Database=shop;User=root"
# report NAME QUERY: a report of the 8 columns on one line each.
report() {
  cat >"$work/$1.json" <<JSON
{"columns": $columns,
 "sections": [{"kind": "header"}, {"kind": "detail", "fields": $fields}, {"kind": "footer"}],
 "data": {"odbc": "$connection", "query": "$2"}}
JSON
}
report odbc "$query"
report odbc-100k "$query LIMIT 100000"

# run NAME COMMAND...: one timed run, its seconds and peak KiB appended to NAME's list.
run() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >"$work/out.csv"
  read -r seconds kib <"$work/time.txt"
  echo "$seconds $kib" >>"$work/$name.runs"
}
export_report=("$export_command" --profile bench/data/intl.ini -o "$work/export.csv")
for _ in $(seq "$runs"); do
  run sepfmt-odbc "${export_report[@]}" "$work/odbc.json"
  run mariadb-batch "${mariadb[@]}" --batch --raw -e "$query" shop
done
run sepfmt-odbc-100k "${export_report[@]}" "$work/odbc-100k.json"

median() { cut -d' ' -f1 "$work/$1.runs" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
peak() { cut -d' ' -f2 "$work/$1.runs" | sort -n | tail -n 1; }
printf '%-22s %8s %10s %10s\n' "writer" "rows" "seconds" "peak KiB" | tee "$results/odbc.txt"
for name in sepfmt-odbc mariadb-batch sepfmt-odbc-100k; do
  rows=1000000
  case $name in *-100k) rows=100000 ;; esac
  printf '%-22s %8s %10s %10s\n' "$name" "$rows" "$(median "$name")" "$(peak "$name")"
done | tee -a "$results/odbc.txt"
awk -v a="$(median sepfmt-odbc)" -v b="$(median mariadb-batch)" \
  'BEGIN {printf "sepfmt-export over ODBC / mariadb --batch --raw: %.2f (goal <= 1.2)\n", a / b}' |
  tee -a "$results/odbc.txt"

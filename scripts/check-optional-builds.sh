#!/usr/bin/env bash
# Builds the two reduced forms of the project and checks each:
#   build/no-databases  sepfmt-export without its database clients
#                       (SEPFMT_WITH_SQLITE=OFF, SEPFMT_WITH_POSTGRES=OFF,
#                       SEPFMT_WITH_ODBC=OFF): a report with data inline
#                       exports, a report whose data comes from SQLite,
#                       PostgreSQL or ODBC is refused with exit
#                       code 2 and the name of the build option;
#   build/plugin-alone  the plug-in and its tests without the host
#                       (SEPFMT_BUILD_HOST=OFF): configured, built, tested.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
failed=0

without=build/no-databases
cmake -S . -B "$without" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEPFMT_UNITY_BUILD=ON -DSEPFMT_BUILD_TESTS=OFF \
  -DSEPFMT_WITH_SQLITE=OFF -DSEPFMT_WITH_POSTGRES=OFF -DSEPFMT_WITH_ODBC=OFF >/dev/null
cmake --build "$without" --target sepfmt-export
command="$without/plugin/sepfmt-export"
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
for database in sqlite:SQLite:SEPFMT_WITH_SQLITE postgres:PostgreSQL:SEPFMT_WITH_POSTGRES \
  odbc:ODBC:SEPFMT_WITH_ODBC; do
  IFS=: read -r key name option <<< "$database"
  cat > "$reports/$key.json" <<REPORT
{"columns": [{"name": "name"}],
 "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"}]}, {"kind": "footer"}],
 "data": {"$key": "shop", "query": "SELECT name FROM t"}}
REPORT
  status=0
  message=$("$command" --regional iso "$reports/$key.json" 2>&1 >/dev/null) || status=$?
  # A refusal with exit 2, so the --help hint follows the message.
  expected="sepfmt-export: $reports/$key.json: the report's data comes from $name, and this sepfmt-export was built without its client (build it with -D$option=ON)
Run with --help for more information."
  if [ "$status" -ne 2 ] || [ "$message" != "$expected" ]; then
    echo "optional builds: a $name report without its client: exit $status, \"$message\""
    failed=1
  fi
done
if ! "$command" --regional iso examples/sales.json >/dev/null; then
  echo "optional builds: the inline example fails without the database clients"
  failed=1
fi

alone=build/plugin-alone
cmake -S . -B "$alone" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEPFMT_UNITY_BUILD=ON -DSEPFMT_BUILD_HOST=OFF >/dev/null
cmake --build "$alone"
ctest --test-dir "$alone" -j "$(nproc)" --output-on-failure || failed=1

[ "$failed" -eq 0 ] && echo "optional builds: without the database clients and without the host, as they should"
exit "$failed"

#!/usr/bin/env bash
# Installs DuckDB's Node.js client (@duckdb/node-api, from the npm registry)
# in BUILD/duckdb, unless that version is there: for bench/duckdb_copy.mjs
# and for the DuckDB command of docs/reading-the-output.md, which
# tests/docs/run_commands.py runs.
#   bench/install_duckdb.sh BUILD
set -euo pipefail

# The version the figures in docs/performance.md were measured with.
version=2.0.0-r.1
dir="$1/duckdb"
# Test runs side by side share the folder: one installs, the others wait.
mkdir -p "$1"
exec 9> "$1/duckdb.lock"
flock 9
installed=$(node -p 'require(require("path").resolve(process.argv[1])).version' \
  "$dir/node_modules/@duckdb/node-api/package.json" 2>/dev/null || true)
[ "$installed" = "$version" ] && exit 0
mkdir -p "$dir"
npm install --prefix "$dir" --no-audit --no-fund --no-save --loglevel=error \
  "@duckdb/node-api@$version"

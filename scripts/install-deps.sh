#!/usr/bin/env bash
# Installs the Debian packages that building and testing sepfmt need, when
# any is missing. Runs apt-get as root (or through sudo).
set -euo pipefail

packages=(cmake ninja-build ccache g++ clang libclang-rt-14-dev clang-format clang-tidy pkg-config
          googletest libgtest-dev libgmock-dev nlohmann-json3-dev libcli11-dev valgrind python3
          libsqlite3-dev sqlite3 libpq-dev postgresql
          unixodbc-dev odbc-mariadb odbc-postgresql libsqliteodbc mariadb-server mariadb-client
          zlib1g-dev libzstd-dev gzip zstd
          python3-pandas nodejs
          libreoffice-calc-nogui)
# LibreOffice Calc without its windows (82 MB to fetch, 266 MB installed,
# without recommends) is for the reading page's spreadsheet import, which
# the documented commands' test runs.
# DuckDB runs in Node.js, for the documented commands' test and as the
# bench's peer; its client comes from npm.
command -v npm >/dev/null || packages+=(npm)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev libcsv-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

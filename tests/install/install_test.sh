#!/usr/bin/env bash
# install_test.sh BUILD_DIR SOURCE_DIR: installs BUILD_DIR into a fresh
# prefix, runs the installed sepfmt-export there (it must find the installed
# plug-in relative to itself), builds examples/host.c against the installed
# package with pkg-config and runs it on the installed plug-in, and builds a
# tiny host with find_package(sepfmt). SEPFMT_HOST_FLAGS holds the build's
# own compiler flags (a sanitizer build's plug-in loads only into a host
# built with the same sanitizers).
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
prefix=$(mktemp -d /tmp/sepfmt-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null

command="$prefix/bin/sepfmt-export"
[ -x "$command" ] || fail "no $command"
plugin=$(find "$prefix" -name sepfmt.so -path '*/sepfmt/*')
[ -n "$plugin" ] || fail "no sepfmt.so under lib/sepfmt"
[ -f "$(dirname "$plugin")/sepfmtdeu.so" ] || fail "no German module beside the plug-in"
[ -f "$prefix/include/sepfmt/rpx.h" ] || fail "no include/sepfmt/rpx.h"

# The installed command, away from the build tree.
cd "$prefix"
"$command" --list-formats | grep -q "Comma-separated values (CSV)" || fail "--list-formats"
"$command" --profile "$source/tests/cli/data/plain.ini" "$source/examples/sales.json" > sales.csv
cmp sales.csv "$source/tests/cli/expected/sales.csv" || fail "the installed command's export differs"
"$command" --profile "$source/tests/cli/data/german.ini" "$source/examples/sales.json" > sales.deu.csv
cmp sales.deu.csv "$source/tests/cli/expected/sales.deu.csv" || fail "the installed German module is not used"

"$command" --regional iso "$source/examples/sales.json" | head -n 1 | grep -q '2024-01-05' ||
  fail "the installed regional presets are not found"
"$command" --version | grep -q '^sepfmt-export ' || fail "--version"

# pkg-config: relocated with the prefix.
pcdir=$(dirname "$(find "$prefix" -name sepfmt.pc)")
export PKG_CONFIG_PATH=$pcdir
[ "$(realpath "$(pkg-config --variable=plugindir sepfmt)")" = "$(realpath "$(dirname "$plugin")")" ] ||
  fail "pkg-config plugindir is $(pkg-config --variable=plugindir sepfmt)"
# The example host, as strict C99, on the installed plug-in.
# shellcheck disable=SC2086  # the flags are separate words
cc $(pkg-config --cflags sepfmt) -std=c99 -pedantic -Wall -Wextra -Wshadow -Werror \
  ${SEPFMT_HOST_FLAGS:-} "$source/examples/host.c" -o host $(pkg-config --libs sepfmt) ||
  fail "examples/host.c does not build against the installed header"
SEPFMT_PROFILE="$source/tests/cli/data/plain.ini" ./host "$(pkg-config --variable=plugin sepfmt)" \
  > host.csv 2> host.log || { cat host.log; fail "examples/host.c failed"; }
cmp host.csv "$source/tests/install/host.expected.csv" || fail "examples/host.c exported other bytes"

# The CMake package: the interface target and the plug-in's path.
cmake -S "$source/tests/install/consumer" -B consumer -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > consumer.log ||
  { cat consumer.log; fail "find_package(sepfmt)"; }
cmake --build consumer > /dev/null || fail "building against sepfmt::interface"
./consumer/consumer "$plugin" || fail "the CMake host did not get the plug-in path"
echo "install test: passed"

#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on every C and C++ source of
# src/ and host/ (and the headers they include from there), one process per
# core, on the compile commands of the Clang build; any finding fails.
#
#   scripts/check-tidy.sh                   configures build/clang when needed
#   scripts/check-tidy.sh --build-dir DIR   another build with compile_commands.json
# clang-tidy 14 (Debian 12's) is used when present; CLANG_TIDY names another.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/clang
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "check-tidy.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
clang_tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || echo clang-tidy)}
if ! command -v "$clang_tidy" >/dev/null; then
  echo "check-tidy.sh: $clang_tidy not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset clang >/dev/null
  build=build/clang
fi

mapfile -t files < <(find src host -type f \( -name '*.cpp' -o -name '*.c' \) | sort)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$(nproc)" "$clang_tidy" -p "$build" --quiet > "$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -v ' warnings\? generated\.$' "$log"
  echo "tidy: ${#files[@]} files checked, findings above"
  exit 1
fi
echo "tidy: ${#files[@]} files checked, no findings"

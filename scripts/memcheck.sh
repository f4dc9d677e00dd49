#!/usr/bin/env bash
# Runs the end-to-end tests under valgrind memcheck, on a Debug build, and
# fails on any memory error or definite leak.
#
# The end-to-end tests are the test binaries that load the built plug-in (or
# its fault-injection twin, or a language module) from the build's plugin/
# directory, each run whole under memcheck, side by side, and the tests of
# sepfmt-export, test case by test case through ctest -j, which run every
# sepfmt-export they start under memcheck instead (through
# SEPFMT_TEST_EXPORT_WRAPPER): a memory error or leak in the command makes it
# exit with a code of its own, which fails the test that ran it.
#
#   scripts/memcheck.sh                      build/default, built by scripts/test.sh
#   scripts/memcheck.sh --build-dir DIR      another Debug build directory
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) echo "memcheck.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi
cmake --build "$build"

build=$(cd "$build" && pwd)
modules="$build/plugin"
logs="$build/memcheck"
rm -rf "$logs"
mkdir -p "$logs"
# Exit code of a run in which memcheck found something.
memcheck_found=97
memcheck=(valgrind --error-exitcode=$memcheck_found --leak-check=full
          --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=30 -q)

# The wrapper the command's tests run sepfmt-export through; one log per run.
wrapper="$logs/memcheck-export"
{
  echo '#!/usr/bin/env bash'
  printf 'exec'
  printf ' %q' "${memcheck[@]}" "--log-file=$logs/export-%p.log"
  echo ' "$@"'
} > "$wrapper"
chmod +x "$wrapper"

failed=0
# check NAME COMMAND...: one run in the background, its output in
# $logs/NAME.out and its status in $logs/NAME.status.
check() {
  local name="$1"
  shift
  ( status=0; "$@" > "$logs/$name.out" 2>&1 || status=$?; echo "$status" > "$logs/$name.status" ) &
  checks+=("$name")
}
checks=()

# The test binaries that load from the build: those that start sepfmt-export
# run natively, every test case on its own through ctest, with each command
# they start under memcheck; the others run whole under memcheck, side by side.
wrapped=()
while IFS= read -r binary; do
  grep -qaF "$modules/" "$binary" || continue  # does not load from the build
  name=$(basename "$binary")
  if grep -qaF "$modules/sepfmt-export" "$binary"; then
    wrapped+=("$binary")
  else
    check "$name" "${memcheck[@]}" --log-file="$logs/$name.log" "$binary"
  fi
done < <(find "$build/tests" -type f -perm -u+x -name '*_test' | sort)
echo "-- ${#checks[@]} test binaries under memcheck, side by side"
# Both kinds are always there: none of one means the binaries were misread.
if [ ${#checks[@]} -eq 0 ] || [ ${#wrapped[@]} -eq 0 ]; then
  echo "memcheck: ${#checks[@]} binaries that load the plug-in and ${#wrapped[@]} that start" \
    "sepfmt-export found in $build/tests; there are always some of each"
  kill $(jobs -p) 2>/dev/null || true
  wait
  exit 1
fi

check standard_readers env SEPFMT_TEST_EXPORT_WRAPPER="$wrapper" /usr/bin/python3 \
  tests/readers/read_back.py --export "$modules/sepfmt-export" --data tests/cli/data \
  --duckdb build/docs
echo "-- the standard readers' test, its sepfmt-export runs under memcheck"

# ctest numbers its tests from 1 in the order it lists them.
numbers=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
wrapped = set(sys.argv[1:])
tests = json.load(sys.stdin)["tests"]
print(",".join(str(number) for number, test in enumerate(tests, 1)
               if test.get("command", [""])[0] in wrapped))' "${wrapped[@]}")
if [ -n "$numbers" ]; then
  echo "-- the test cases of ${#wrapped[@]} binaries that start sepfmt-export, through ctest -j$(nproc)"
  check export_tests env SEPFMT_TEST_EXPORT_WRAPPER="$wrapper" \
    ctest --test-dir "$build" -j "$(nproc)" --output-on-failure -I "0,0,0,$numbers"
fi

wait
passed=0
for name in "${checks[@]}"; do
  if [ "$(cat "$logs/$name.status")" -eq 0 ]; then
    passed=$((passed + 1))
  else
    echo "memcheck: $name failed"
    tail -n 60 "$logs/$name.out"
    failed=$((failed + 1))
  fi
done

# A command run that memcheck faulted shows in its own log as well.
for log in "$logs"/*.log; do
  [ -s "$log" ] || continue
  echo "memcheck: $(basename "$log" .log) reported:"
  cat "$log"
  failed=$((failed + 1))
done

echo "memcheck: $passed of ${#checks[@]} runs passed, $failed failures"
[ "$failed" -eq 0 ]

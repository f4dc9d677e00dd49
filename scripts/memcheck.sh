#!/usr/bin/env bash
# Runs the end-to-end tests under valgrind memcheck, on a Debug build, and
# fails on any memory error or definite leak.
#
# The end-to-end tests are the test binaries that load the built plug-in (or
# its fault-injection twin, or a language module) from the build's plugin/
# directory, each run whole under memcheck, and the tests of sepfmt-export,
# which run every sepfmt-export they start under memcheck instead (through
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
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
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

passed=0
failed=0
# check NAME COMMAND...: one test binary, its output in $logs/NAME.out.
check() {
  local name="$1"
  shift
  if "$@" > "$logs/$name.out" 2>&1; then
    passed=$((passed + 1))
  else
    echo "memcheck: $name failed"
    tail -n 60 "$logs/$name.out"
    failed=$((failed + 1))
  fi
}

while IFS= read -r binary; do
  grep -qaF "$modules/" "$binary" || continue  # does not load from the build
  name=$(basename "$binary")
  if grep -qaF "$modules/sepfmt-export" "$binary"; then
    echo "-- $name, its sepfmt-export runs under memcheck"
    check "$name" env SEPFMT_TEST_EXPORT_WRAPPER="$wrapper" "$binary"
  else
    echo "-- $name under memcheck"
    check "$name" "${memcheck[@]}" --log-file="$logs/$name.log" "$binary"
  fi
done < <(find "$build/tests" -type f -perm -u+x -name '*_test' | sort)

echo "-- the standard readers' test, its sepfmt-export runs under memcheck"
check standard_readers env SEPFMT_TEST_EXPORT_WRAPPER="$wrapper" /usr/bin/python3 \
  tests/readers/read_back.py --export "$modules/sepfmt-export" --data tests/cli/data

# A command run that memcheck faulted shows in its own log as well.
for log in "$logs"/*.log; do
  [ -s "$log" ] || continue
  echo "memcheck: $(basename "$log" .log) reported:"
  cat "$log"
  failed=$((failed + 1))
done

echo "memcheck: $passed test binaries passed, $failed failures"
[ "$failed" -eq 0 ]

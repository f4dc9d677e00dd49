#!/usr/bin/env bash
# Builds sepfmt and runs every test in five builds: the debug build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the ThreadSanitizer
# build, the optimised build (the release flags) and an optimised Clang
# build; runs every command of README.md and docs/ (tests/docs/run_commands.py);
# and checks the sources: formatting as .clang-format says
# (scripts/check-format.sh) and the clang-tidy checks of .clang-tidy
# (scripts/check-tidy.sh).
#
# The builds run one after another, each on every core; the tests of a build
# run while the next one builds, clang-tidy runs beside them and the commands
# of the documents beside the last tests. Each part writes its log to
# build/logs/ and prints its time when it ends; a part that fails shows its
# log. A build that fails stops the run; failing tests, failing documented
# commands, a formatting drift and clang-tidy findings fail it at its end.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(default sanitize tsan release-tests clang)
logs=build/logs

scripts/install-deps.sh
mkdir -p "$logs"

failed=()
# report NAME STATUS SECONDS: one part's outcome; a failure shows its log.
report() {
  if [ "$2" -eq 0 ]; then
    echo "== $1: passed in $3 s"
  else
    echo "== $1: FAILED after $3 s ($logs/$1.log):"
    tail -n 80 "$logs/$1.log"
    failed+=("$1")
  fi
}

# start_part NAME COMMAND...: runs the command in the background, its output
# in the part's log, its status and time in the part's .status file.
start_part() {
  local name="$1"
  shift
  (
    start=$SECONDS
    status=0
    "$@" > "$logs/$name.log" 2>&1 || status=$?
    echo "$status $((SECONDS - start))" > "$logs/$name.status"
  ) &
}
parts=()
finish_parts() {
  local name status seconds
  wait
  for name in "${parts[@]}"; do
    read -r status seconds < "$logs/$name.status"
    report "$name" "$status" "$seconds"
  done
}

echo "== formatting"
start=$SECONDS
format_status=0
scripts/check-format.sh > "$logs/format.log" 2>&1 || format_status=$?
report format "$format_status" $((SECONDS - start))

for preset in "${presets[@]}"; do
  cmake --preset "$preset" > "$logs/$preset-configure.log" 2>&1 ||
    { cat "$logs/$preset-configure.log"; exit 1; }
done
parts+=(tidy)
start_part tidy scripts/check-tidy.sh --build-dir build/clang

for preset in "${presets[@]}"; do
  echo "== $preset build"
  start=$SECONDS
  status=0
  cmake --build --preset "$preset" > "$logs/$preset-build.log" 2>&1 || status=$?
  report "$preset-build" "$status" $((SECONDS - start))
  if [ "$status" -ne 0 ]; then
    wait
    exit 1
  fi
  parts+=("$preset-tests")
  start_part "$preset-tests" ctest --preset "$preset"
done
parts+=(docs)
start_part docs python3 tests/docs/run_commands.py
finish_parts

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]}"
  exit 1
fi
echo "test.sh: every check passed"

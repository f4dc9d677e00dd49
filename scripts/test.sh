#!/usr/bin/env bash
# Builds sepfmt and runs every test in five builds: the debug build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, the ThreadSanitizer
# build, the optimised build (the release flags) and an optimised Clang
# build; runs every command of README.md and docs/ (tests/docs/run_commands.py);
# runs the signal tests over and over under load in the debug, sanitizer and
# ThreadSanitizer builds (scripts/stress-signals.sh); checks the sources:
# formatting as .clang-format says (scripts/check-format.sh) and the
# clang-tidy checks of .clang-tidy (scripts/check-tidy.sh); and checks that
# the CI run fails whenever one of its parts fails (tests/ci/ci_status_test.py).
#
# The builds run one after another, each on every core, clang-tidy beside
# them; then the builds' tests in two lanes side by side, the commands of the
# documents last in the second; then the signal stress check. Each part
# writes its log to build/logs/ and prints its wall and CPU time when it ends;
# a part that fails shows its log. A build that fails stops the run; failing
# tests, failing documented commands, a formatting drift and clang-tidy
# findings fail it at its end.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(default sanitize tsan release-tests clang)
logs=build/logs

source scripts/part-times.sh
scripts/install-deps.sh
mkdir -p "$logs"

failed=()
# run_part NAME COMMAND...: runs the command, its output in the part's log,
# its status, wall seconds and CPU seconds (its processes' user and system
# time) in the part's .status file.
run_part() {
  local name="$1"
  shift
  local start=$SECONDS status=0
  timed "$logs/$name.times" "$@" > "$logs/$name.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start)) $(cpu_seconds "$logs/$name.times")" > "$logs/$name.status"
}
# report NAME: the part's outcome and times; a failure shows its log.
report() {
  local status seconds cpu
  read -r status seconds cpu < "$logs/$1.status"
  if [ "$status" -eq 0 ]; then
    echo "== $1: passed in $seconds s ($cpu CPU s)"
  else
    echo "== $1: FAILED after $seconds s ($logs/$1.log):"
    tail -n 80 "$logs/$1.log"
    failed+=("$1")
  fi
  return "$status"
}
# start_part NAME COMMAND...: run_part in the background.
start_part() {
  run_part "$@" &
}
parts=()
finish_parts() {
  local name
  wait
  for name in "${parts[@]}"; do
    report "$name" || true
  done
}

echo "== formatting"
run_part format scripts/check-format.sh
report format || true
# That the CI run fails whenever one of its parts fails.
parts+=(ci-status)
start_part ci-status python3 tests/ci/ci_status_test.py

for preset in "${presets[@]}"; do
  cmake --preset "$preset" > "$logs/$preset-configure.log" 2>&1 ||
    { cat "$logs/$preset-configure.log"; exit 1; }
done
parts+=(tidy)
start_part tidy scripts/check-tidy.sh --build-dir build/clang

for preset in "${presets[@]}"; do
  echo "== $preset build"
  run_part "$preset-build" cmake --build --preset "$preset"
  if ! report "$preset-build"; then
    wait
    exit 1
  fi
done

# The builds' tests once every build is done, so that a build the compiler
# cache serves waits for no tests beside it: in two lanes side by side, the
# documented commands last in the second.
lanes=("default tsan clang" "sanitize release-tests docs")
# run_lane NAME...: each build's tests (or the documented commands), in turn.
run_lane() {
  local name
  for name in "$@"; do
    if [ "$name" = docs ]; then
      run_part docs python3 tests/docs/run_commands.py
    else
      run_part "$name-tests" ctest --preset "$name"
    fi
  done
}
for lane in "${lanes[@]}"; do
  read -r -a names <<< "$lane"
  for name in "${names[@]}"; do
    if [ "$name" = docs ]; then parts+=(docs); else parts+=("$name-tests"); fi
  done
  run_lane "${names[@]}" &
done
finish_parts

# The signal stress check (scripts/stress-signals.sh) of the debug, sanitizer
# and ThreadSanitizer builds, once every other part has ended: side by side on
# two cores each where there are six, else one after the other.
stress_presets=(default sanitize tsan)
read -r -a stress_options <<< "${SEPFMT_STRESS_OPTIONS:---seconds 100}"
mapfile -t cores < <(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)), sep="\n")')
echo "== signal stress"
for i in "${!stress_presets[@]}"; do
  preset=${stress_presets[i]}
  stress=(scripts/stress-signals.sh --build-dir "build/$preset" "${stress_options[@]}")
  if [ ${#cores[@]} -ge $((2 * ${#stress_presets[@]})) ]; then
    start_part "$preset-stress" taskset -c "${cores[2 * i]},${cores[2 * i + 1]}" "${stress[@]}"
  else
    run_part "$preset-stress" "${stress[@]}"
  fi
done
wait
for preset in "${stress_presets[@]}"; do
  report "$preset-stress" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed: ${failed[*]}"
  exit 1
fi
echo "test.sh: every check passed"

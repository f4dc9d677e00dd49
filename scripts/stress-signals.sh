#!/usr/bin/env bash
# Stress check of the signal cleanup: the tests that end an export by a
# signal (cli_output_test's interrupted-export tests, every ending signal
# sent as soon as the temporary file appears, while the export's threads
# start; and SignalOfAWrite, the signals of the writer's own writes) run
# over and over for a bounded time, while busy loops overload the cores
# the script may use, so that the signals land at every moment of the
# start-up. Any failing run fails the check; the failed rounds' logs are
# kept in the build directory.
#
#   scripts/stress-signals.sh --build-dir build/tsan    a built build directory
#       [--seconds N]    how long the tests run, 100 by default; the check ends
#                        within N s and one round (about 5 s; a round that
#                        hangs is cut after 60 s and fails)
#       [--load N]       busy loops, one more than the cores by default
#
# The cores are those the script may run on: under `taskset -c 0,1` two, as
# on CI. The tests get the environment of the build's test preset
# (CMakePresets.json: the sanitizers' options).
set -euo pipefail
cd "$(dirname "$0")/.."

build=
seconds=100
load=$(($(nproc) + 1))
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --load) load="$2"; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) echo "stress-signals.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$build" ]; then
  echo "stress-signals.sh: --build-dir is needed" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
tests="$build/tests/cli/cli_output_test"
if [ ! -x "$tests" ]; then
  echo "stress-signals.sh: $tests is not built" >&2
  exit 2
fi

# The environment of the test preset whose build directory this is.
while IFS= read -r setting; do
  [ -n "$setting" ] && export "${setting?}"
done < <(python3 - "$PWD" "$build" <<'EOF'
import json, os, sys
source, build = sys.argv[1], sys.argv[2]
with open(os.path.join(source, "CMakePresets.json")) as f:
    presets = json.load(f)
def expand(text):
    return text.replace("${sourceDir}", source)
configure = [p["name"] for p in presets["configurePresets"]
             if os.path.realpath(expand(p.get("binaryDir", ""))) == os.path.realpath(build)]
for preset in presets.get("testPresets", []):
    if preset.get("configurePreset") in configure:
        for name, value in preset.get("environment", {}).items():
            print(f"{name}={expand(value)}")
EOF
)

logs=$(mktemp -d "$build/stress-signals.XXXXXX")
mkdir "$logs/tmp"
# The tests' folders go here, and go with it.
export TMPDIR="$logs/tmp"

loops=()
stop_loops() {
  local pid
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_loops EXIT
trap 'exit 1' INT TERM HUP
for _ in $(seq "$load"); do
  # Bounded even if this script is killed before it stops them.
  timeout $((seconds + 120)) sh -c 'while :; do :; done' &
  loops+=($!)
done

# Rounds of a few repetitions each, until the time is up; a round that
# hangs is cut and counts as failed.
filter='*InterruptedExport.*:*InterruptedParallelExport.*:SignalOfAWrite.*'
repeat=5
round_limit=60
count=$("$tests" --gtest_filter="$filter" --gtest_list_tests | grep -c '^  ')
start=$SECONDS
rounds=0
failed_rounds=0
while [ $((SECONDS - start)) -lt "$seconds" ]; do
  rounds=$((rounds + 1))
  log="$logs/round-$rounds.log"
  if timeout "$round_limit" "$tests" --gtest_filter="$filter" --gtest_repeat=$repeat \
      > "$log" 2>&1; then
    rm -f "$log"
  else
    failed_rounds=$((failed_rounds + 1))
  fi
  rm -rf "${TMPDIR:?}"/*
done
stop_loops
trap - EXIT

# Each failed test, by name, once for every time it failed.
failures=$(cat "$logs"/round-*.log 2>/dev/null |
  sed -n 's/^\[  FAILED  \] \([^ ,]*\).* ([0-9]* ms)$/\1/p' | sort | uniq -c || true)
echo "stress-signals: $((rounds * repeat)) repetitions of the $count signal tests in" \
  "$((SECONDS - start)) s under $load busy loops; $failed_rounds of $rounds rounds failed"
if [ "$failed_rounds" -gt 0 ]; then
  echo "${failures:-  no test failed: a round crashed or hung}"
  echo "stress-signals: FAILED, the failed rounds' logs are in $logs"
  exit 1
fi
rm -rf "$logs"

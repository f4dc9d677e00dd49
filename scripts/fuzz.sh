#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs them side by side, each
# for a bounded time, starting from its seed corpus in fuzz/corpus/<name>. New
# inputs go to the build directory, not into the repository; a crash leaves
# its input there as fuzz-artifacts/<name>-crash-*, to be replayed with
# `<harness> <file>`.
#
#   scripts/fuzz.sh                      every harness, 60 seconds each
#   scripts/fuzz.sh --seconds 600 profile
#   scripts/fuzz.sh --build-dir DIR      another build directory
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
build=build/fuzz
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  for source in fuzz/*_fuzzer.cpp; do
    name=$(basename "$source" _fuzzer.cpp)
    names+=("$name")
  done
fi

scripts/install-deps.sh

instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
link="-fsanitize=address,undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
  -DCMAKE_MODULE_LINKER_FLAGS="$link" \
  -DSEPFMT_BUILD_FUZZERS=ON -DSEPFMT_BUILD_TESTS=OFF -DSEPFMT_BUILD_HOST=OFF >/dev/null
cmake --build "$build" --target fuzzers

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
# Every harness at once, each on a core of its own while there are enough.
for name in "${names[@]}"; do
  harness="$build/fuzz/${name}_fuzzer"
  seeds="fuzz/corpus/$name"
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  options=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -max_len=4096
           -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  echo "== fuzzing $name for ${seconds}s"
  ( status=0
    "$harness" "${options[@]}" "$work" "$seeds" > "$build/fuzz-$name.log" 2>&1 || status=$?
    echo "$status" > "$build/fuzz-$name.status" ) &
done
wait

passed=0
failed=0
for name in "${names[@]}"; do
  if [ "$(cat "$build/fuzz-$name.status")" -eq 0 ]; then
    echo "== $name:"
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/fuzz-$name.log" || true
    passed=$((passed + 1))
  else
    tail -n 60 "$build/fuzz-$name.log"
    echo "fuzz: $name found a fault; its input is in $artifacts"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

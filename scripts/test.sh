#!/usr/bin/env bash
# Builds sepfmt and runs every test in four builds: the debug build, the
# sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer), the
# optimised build (the release flags) and an optimised Clang build; runs every
# command of README.md and docs/ (tests/docs/run_commands.py); and checks that
# the sources are formatted as .clang-format says (scripts/check-format.sh).
# Stops at the first build or test that fails; a formatting drift fails the
# run at its end, after the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "== formatting"
format_status=0
scripts/check-format.sh || format_status=$?

for preset in default sanitize release-tests clang; do
  echo "== $preset build"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  echo "== $preset build: built and tested in $((SECONDS - start)) s"
done

echo "== the commands of README.md and docs/"
python3 tests/docs/run_commands.py

[ "$format_status" -eq 0 ] || echo "test.sh: the sources drift from .clang-format (see above)"
exit "$format_status"

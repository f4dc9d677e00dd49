#!/usr/bin/env python3
"""Checks that the CI run fails whenever one of its parts fails.

    tests/ci/ci_status_test.py [SOURCE_DIR]

Each case runs .ci/run in a scratch copy of .ci/ and scripts/, where the
programs the scripts call (cmake, ctest, python3, valgrind, clang-format,
clang-tidy, the built fuzzers, test binaries and sepfmt-export) are shims on
PATH: they log their call and succeed, making the files that the scripts look
for, unless their call matches the case's pattern, when they fail.

- With nothing failing, .ci/run exits 0 and says it passed.
- With each script that .ci/run calls replaced by a stub that fails, it exits
  non-zero.
- With each part inside the scripts failing (a configure, a build, a test
  run, the docs run, the formatting check, clang-tidy, the signal stress
  check, memcheck's runs, a fuzzer, the reduced builds' checks), it exits non-zero. A case whose
  pattern matches no call fails too: it would prove nothing.
"""
import concurrent.futures
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

SOURCE = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), "..", ".."))
PRESETS = ["default", "sanitize", "tsan", "release-tests", "clang"]
CI_SCRIPTS = ["install-deps.sh", "test.sh", "fuzz.sh", "memcheck.sh",
              "check-optional-builds.sh"]
SHIMMED = ["cmake", "ctest", "python3", "valgrind", "clang-format-14", "clang-tidy-14",
           "clang-format", "clang-tidy", "taskset", "env"]

# The one shim behind every shimmed program. A built program (a fuzzer, a
# test binary, sepfmt-export) is a copy of it in the build folder.
SHIM = r'''#!/usr/bin/env bash
name=$(basename "$0")
call="$name $*"
# A built program by its path from the build folders on.
case "$0" in build/* | */build/*) call="build/${0#*build/} $*" ;; esac
echo "$call" >> "$SHIM_LOG"
if [ -n "${SHIM_FAIL:-}" ] && [[ "$call" =~ $SHIM_FAIL ]]; then
  echo "shim: $call fails" >&2
  exit 1
fi
# make_products DIR: what a build of DIR leaves for the scripts to find.
make_products() {
  local dir="$1" absolute
  mkdir -p "$dir/plugin" "$dir/tests" "$dir/fuzz"
  absolute=$(cd "$dir" && pwd)
  for source in fuzz/*_fuzzer.cpp; do
    [ -e "$source" ] && cp "$0" "$dir/fuzz/$(basename "$source" .cpp)"
  done
  cp "$0" "$dir/plugin/sepfmt-export"
  mkdir -p "$dir/tests/cli" && cp "$0" "$dir/tests/cli/cli_output_test"
  # A test binary that loads the plug-in, and one that starts sepfmt-export.
  { cat "$0"; echo "# loads $absolute/plugin/sepfmt.so"; } > "$dir/tests/loading_test"
  { cat "$0"; echo "# starts $absolute/plugin/sepfmt-export"; } > "$dir/tests/starting_test"
  chmod +x "$dir/tests/"*_test "$dir/fuzz/"* 2>/dev/null || true
}
case "$name" in
  cmake)
    if [ "$1" = "--preset" ]; then
      mkdir -p "build/$2" && touch "build/$2/CMakeCache.txt" "build/$2/compile_commands.json"
    elif [ "$1" = "--build" ] && [ "$2" = "--preset" ]; then
      make_products "build/$3"
    elif [ "$1" = "--build" ]; then
      make_products "$2"
    else
      while [ $# -gt 0 ]; do
        [ "$1" = "-B" ] && mkdir -p "$2" && touch "$2/CMakeCache.txt"
        shift
      done
    fi ;;
  ctest)
    if [[ " $* " == *" --show-only=json-v1 "* ]]; then
      dir=$(pwd)
      while [ $# -gt 0 ]; do [ "$1" = "--test-dir" ] && dir="$2"; shift; done
      dir=$(cd "$dir" && pwd)
      printf '{"tests": [{"command": ["%s"]}]}\n' "$dir/tests/starting_test"
    fi ;;
  python3)
    # Inline programs are the scripts' own tools; the test programs are parts.
    { [ "$1" = "-c" ] || [ "$1" = "-" ]; } && exec "$REAL_PYTHON" "$@" ;;
  cli_output_test)
    [[ " $* " == *" --gtest_list_tests "* ]] &&
      printf 'Signals/InterruptedExport.\n  RemovesItsTemporaryFileAndEndsBySignal/SIGPIPE\n' ;;
  taskset)
    shift 2
    exec "$@" ;;
  env)
    exec /usr/bin/env "$@" ;;
  sepfmt-export)
    # Without the database clients: a report of one refused by name.
    report="${*: -1}"
    for client in sqlite:SQLite:SQLITE postgres:PostgreSQL:POSTGRES odbc:ODBC:ODBC; do
      IFS=: read -r key name option <<< "$client"
      if grep -q "\"$key\"" "$report" 2>/dev/null; then
        printf '%s\n' "sepfmt-export: $report: the report's data comes from $name, and this sepfmt-export was built without its client (build it with -DSEPFMT_WITH_$option=ON)" "Run with --help for more information." >&2
        exit 2
      fi
    done ;;
esac
exit 0
'''


def part_cases():
    """(name, pattern): a part of a script that fails when a call matches."""
    cases = [("formatting check", r"^clang-format-14 --dry-run"),
             ("clang-tidy", r"^clang-tidy-14 "),
             ("docs run", r"^python3 tests/docs/run_commands\.py"),
             ("CI self-check", r"^python3 tests/ci/ci_status_test\.py")]
    for preset in PRESETS:
        cases += [(f"{preset} configure", rf"^cmake --preset {preset}$"),
                  (f"{preset} build", rf"^cmake --build --preset {preset}$"),
                  (f"{preset} tests", rf"^ctest --preset {preset}$")]
    cases += [(f"{preset} signal stress",
               rf"^build/{preset}/tests/cli/cli_output_test .*--gtest_repeat")
              for preset in ("default", "sanitize", "tsan")]
    cases += [("fuzz build", r"^cmake --build build/fuzz "),
              ("a fuzzer", r"^build/fuzz/fuzz/options_fuzzer "),
              ("memcheck build", r"^cmake --build build/default$"),
              ("memcheck of a test binary", r"^valgrind .*loading_test$"),
              ("memcheck of the command's tests", r"^ctest --test-dir \S+/build/default -j"),
              ("memcheck of the standard readers", r"^env .*python3 tests/readers/read_back\.py"),
              ("reduced build without databases", r"^cmake --build build/no-databases "),
              ("refusal without a client",
               r"^build/no-databases/plugin/sepfmt-export --regional iso \S+/sqlite\.json$"),
              ("inline export without clients",
               r"^build/no-databases/plugin/sepfmt-export --regional iso examples/sales\.json$"),
              ("plug-in alone build", r"^cmake --build build/plugin-alone$"),
              ("plug-in alone tests", r"^ctest --test-dir build/plugin-alone ")]
    return cases


def scratch_copy(top):
    """A scratch tree with the CI scripts, the shims and the few files they list."""
    tree = os.path.join(top, "main")
    for folder in (".ci", "scripts"):
        shutil.copytree(os.path.join(SOURCE, folder), os.path.join(tree, folder))
    for folder, names in (("fuzz", [n for n in os.listdir(os.path.join(SOURCE, "fuzz"))
                                    if n.endswith("_fuzzer.cpp")]),
                          ("src", ["a.cpp"]), ("host", ["b.cpp"]), ("examples", ["sales.json"]),
                          ("tests/docs", ["run_commands.py"]), ("tests/ci", ["ci_status_test.py"]),
                          ("tests/readers", ["read_back.py"])):
        os.makedirs(os.path.join(tree, folder), exist_ok=True)
        for name in names:
            open(os.path.join(tree, folder, name), "w").close()
    write_script(os.path.join(tree, "scripts", "install-deps.sh"), "exit 0\n")
    shims = os.path.join(top, "shims")
    os.makedirs(shims)
    for name in SHIMMED:
        write_script(os.path.join(shims, name), SHIM, raw=True)
    return tree, shims


def write_script(path, body, raw=False):
    with open(path, "w") as script:
        script.write(body if raw else "#!/usr/bin/env bash\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def run_ci(stub_failing=None, shim_failing=None):
    """Runs .ci/run in a fresh scratch copy; answers (exit code, output, calls)."""
    with tempfile.TemporaryDirectory(prefix="ci-status-") as top:
        tree, shims = scratch_copy(top)
        if stub_failing:
            for name in CI_SCRIPTS:
                write_script(os.path.join(tree, "scripts", name),
                             "exit 1\n" if name == stub_failing else "exit 0\n")
        log = os.path.join(top, "calls.log")
        open(log, "w").close()
        # The stress check briefly and without busy loops: the shims take no signal.
        env = dict(os.environ, PATH=shims + ":/usr/bin:/bin", SHIM_LOG=log,
                   REAL_PYTHON=sys.executable, CI="true",
                   SEPFMT_STRESS_OPTIONS="--seconds 1 --load 0")
        env.pop("SHIM_FAIL", None)
        if shim_failing:
            env["SHIM_FAIL"] = shim_failing
        done = subprocess.run(["bash", ".ci/run"], cwd=tree, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=600)
        with open(log) as calls:
            return done.returncode, done.stdout, calls.read().splitlines()


def check_case(name, stub=None, pattern=None):
    """An error text for a case that does not fail CI, else None."""
    status, output, calls = run_ci(stub, pattern)
    if pattern and not any(re.search(pattern, call) for call in calls):
        return f"{name}: no call matched {pattern!r}; calls were:\n  " + "\n  ".join(calls)
    if status == 0:
        return f"{name}: .ci/run exited 0 with it failing:\n{output[-3000:]}"
    return None


def main():
    status, output, calls = run_ci()
    if status != 0 or "== ci: passed" not in output:
        print(f"ci status: with every part passing, .ci/run exited {status}:\n{output[-5000:]}")
        return 1
    cases = [(f"failing scripts/{name}", name, None) for name in CI_SCRIPTS]
    cases += [(f"failing {name}", None, pattern) for name, pattern in part_cases()]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        errors = [error for error in pool.map(lambda case: check_case(*case), cases) if error]
    for error in errors:
        print(f"ci status: {error}")
    print(f"ci status: {len(cases) - len(errors)} passed, {len(errors)} failed")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs every shell block of README.md and docs/*.md as a user would paste it.

    tests/docs/run_commands.py [SOURCE_DIR]

Each page's ```sh blocks run in order, each twice (as a user repeats a
command), in a throwaway folder that holds the repository's files (as links)
and a throwaway HOME, so that `~/.local` and `~/.config` are fresh. A page
starts with the PATH of a fresh login shell (LOGIN_PATH), and each block
gets the PATH the blocks before it on the page left (a documented
`export PATH=...`): a command that is not there must be named by its path,
as the pages do (`X=build/example/plugin/sepfmt-export` once README.md's
set-up built it, which runs first). Variables that change where programs,
libraries and packages are found (PYTHONPATH, CMAKE_PREFIX_PATH, ...) are not
passed on. A block that asks in the terminal (--dialogs) runs on a
pseudo-terminal that answers Enter.

Every command of a block must succeed: the block runs as one bash script
with errexit, pipefail and inherit_errexit, and before each command a check
that the one before it succeeded, which also stops a failure that errexit
lets pass (`a && b` where `a` fails); the status of a test (`[`, `[[`,
`test`) is left to the `if` or `&&` that reads it. Before the pages, the
runner checks on a few probe blocks that it catches such failures.

A block preceded by the line `<!-- not run: REASON -->` is left out; its
reason is printed. It is for blocks that run the test command itself, the
benchmarks or the fuzzers, or need a program the project does not install.

docs/reading-the-output.md's blocks read back examples/sales.json and the
grid report examples/hours.json: here these are tables of awkward values, and
every value that a block exporting them prints (a Python literal or JSON, one
per line or value) must be the value exported; a short line of the grid may
come back padded with empty cells, and LibreOffice (soffice) keeps a line
break in a cell as LF. DuckDB's Node.js client is installed into
build/docs/duckdb for them, and a throwaway PostgreSQL server is started for
its psql commands. The blocks of its section "NULL against empty" read their
own small export, of NULLs and empty texts, back instead.
"""
import ast
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "readers"))
from postgres_server import PostgresServer  # noqa: E402

SOURCE = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), "..", ".."))
NOT_RUN = re.compile(r"^<!-- not run: (.+) -->$")
READER_PAGE = "docs/reading-the-output.md"

# The awkward table the reading page's readers must give back: quotes,
# separators of every dialect, line breaks (one in the first record, which
# DuckDB's sniffer takes for the line end), formula starts, UTF-8, empties.
COLUMNS = ["region", "city", "day", "product", "units", "amount", "city_total", "region_total",
           "total"]
TEXTS = [
    ["line\nbreak", "cr\ronly", "crlf\r\nend", "+1", "-1", "@x", "Z\u00fcrich \u00ab\u00bb \u20ac", "  spaced  "],
    ["say \"hi\"", "ends in a quote\"", "\"", "a,b", "a;b", "tab\there", "=1+2", ""],
    ["", "'apostrophe'", "\"\"", "1.234,50", "007", "NULL", "NA", "a\"\"b"],
]
UNITS = ["7", "0", "999"]

# The awkward grid (examples/hours.json there): a grid per team, its
# heading row as wide as the team's quarters, and the team's line before it
# and the sum after it, so that its lines have 1, 3 and 4 fields.
GRID_RECORDS = [
    ("line\nbreak \"A\"", "say \"hi\"", "Q1\r\nfirst", 1),
    ("line\nbreak \"A\"", "=1+2", "Q1\r\nfirst", 2),
    ("line\nbreak \"A\"", "say \"hi\"", "tab\there", 3),
    ("a,b;c", "007", "tab\there", 4),
]
EMPTY = object()  # a cell with no value, or a short line's padding: "" or null
GRID_ROWS = [
    ["line\nbreak \"A\""],
    ["Person", "Q1\r\nfirst", "tab\there", "Total"],
    ["say \"hi\"", "1", "3", "4"],
    ["=1+2", "2", EMPTY, "2"],
    ["Total", "3", "3", "6"],
    ["6"],
    ["a,b;c"],
    ["Person", "tab\there", "Total"],
    ["007", "4", "4"],
    ["Total", "4", "4"],
    ["4"],
]

# What the readers of the section on NULLs give back, by the section's title.
NULL_SECTION = "NULL against empty"
NULL_ROWS = [[None, "a"], ["", "b"], ["x", None]]


def nasty_report():
    columns = [{"name": name} for name in COLUMNS[:4] + COLUMNS[5:]]
    columns.insert(4, {"name": "units", "kind": "int32"})
    data = []
    for texts, units in zip(TEXTS, UNITS):
        row = dict(zip([c for c in COLUMNS if c != "units"], texts))
        row["units"] = int(units)
        data.append(row)
    return {"columns": columns,
            "sections": [{"kind": "header"},
                         {"kind": "detail", "fields": [{"column": c} for c in COLUMNS]},
                         {"kind": "footer"}],
            "data": data}


def nasty_grid():
    with open(os.path.join(SOURCE, "examples", "hours.json"), encoding="utf-8") as example:
        report = json.load(example)
    report["data"] = [dict(zip(["team", "person", "quarter", "hours"], r)) for r in GRID_RECORDS]
    return report


def expected_rows(line_breaks_as_lf=False):
    rows = [texts[:4] + [units] + texts[4:] for texts, units in zip(TEXTS, UNITS)]
    if line_breaks_as_lf:
        rows = [[v.replace("\r\n", "\n").replace("\r", "\n") for v in row] for row in rows]
    return rows


def matches(rows, expected):
    """A reader's rows are the expected ones; a short line may be padded
    with empty cells, and an EMPTY cell may be "" or null."""
    if len(rows) != len(expected):
        return False
    for row, want in zip(rows, expected):
        if len(row) < len(want):
            return False
        want = want + [EMPTY] * (len(row) - len(want))
        if any(v not in ("", None) if w is EMPTY else v != w for v, w in zip(row, want)):
            return False
    return True


def expected_tables(text, section):
    """The tables a block's readers must give back, by the examples it
    exports. Calc keeps every line break in a cell as LF."""
    if section == NULL_SECTION:
        return [NULL_ROWS]
    tables = []
    if "examples/sales.json" in text:
        tables.append(expected_rows(line_breaks_as_lf="soffice" in text))
    if "examples/hours.json" in text:
        tables.append(GRID_ROWS)
    return tables


def blocks(page):
    """The page's ```sh blocks: (line, text, reason not to run or None, section title)."""
    found, lines = [], open(os.path.join(SOURCE, page), encoding="utf-8").read().split("\n")
    i, section = 0, ""
    while i < len(lines):
        if lines[i].startswith("## "):
            section = lines[i][3:].strip()
        if lines[i].strip() == "```sh":
            before = next((l.strip() for l in reversed(lines[:i]) if l.strip()), "")
            skip = NOT_RUN.match(before)
            end = next(j for j in range(i + 1, len(lines)) if lines[j].strip().startswith("```"))
            found.append((i + 1, "\n".join(lines[i + 1:end]), skip.group(1) if skip else None,
                          section))
            i = end
        i += 1
    return found


def printed_values(text):
    """What a reader printed: JSON values and Python literals, in order."""
    values, decoder, pos = [], json.JSONDecoder(), 0
    while True:
        while pos < len(text) and text[pos].isspace():
            pos += 1
        if pos == len(text):
            return values
        try:
            value, pos = decoder.raw_decode(text, pos)
        except json.JSONDecodeError:
            end = text.find("\n", pos)
            end = len(text) if end < 0 else end
            try:
                value, pos = ast.literal_eval(text[pos:end]), end
            except (SyntaxError, ValueError):
                raise ValueError(f"a line that is no value: {text[pos:end][:200]!r}") from None
        values.append(value)


def as_rows(value):
    return [list(row.values()) if isinstance(row, dict) else list(row) for row in value]


def repository_of_links():
    """A throwaway copy of the repository, of links, with a build folder of its own."""
    work = tempfile.mkdtemp(prefix="sepfmt-docs-")
    for name in os.listdir(SOURCE):
        if name not in ("build", ".git"):
            os.symlink(os.path.join(SOURCE, name), os.path.join(work, name))
    return work


def use_examples(work, nasty):
    """examples/ as it is, or with sales.json and hours.json the awkward tables."""
    examples = os.path.join(work, "examples")
    if os.path.islink(examples):
        os.unlink(examples)
    else:
        shutil.rmtree(examples)
    if not nasty:
        os.symlink(os.path.join(SOURCE, "examples"), examples)
        return
    os.mkdir(examples)
    replaced = {"sales.json": nasty_report(), "hours.json": nasty_grid()}
    for name in os.listdir(os.path.join(SOURCE, "examples")):
        if name not in replaced:
            os.symlink(os.path.join(SOURCE, "examples", name), os.path.join(examples, name))
    for name, report in replaced.items():
        with open(os.path.join(examples, name), "w", encoding="utf-8") as out:
            json.dump(report, out)


# What a fresh login shell on Debian starts with.
LOGIN_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
# Variables that change where programs, libraries or packages are found, or
# which settings sepfmt reads: a user who pastes the pages has none of them.
NOT_PASSED = re.compile(r"^(SEPFMT_.*|XDG_.*|PYTHONPATH|PYTHONHOME|PYTHONSTARTUP|LD_LIBRARY_PATH|"
                        r"LD_PRELOAD|LIBRARY_PATH|CPATH|C_INCLUDE_PATH|CPLUS_INCLUDE_PATH|"
                        r"PKG_CONFIG_PATH|CMAKE_PREFIX_PATH|NODE_PATH|NODE_OPTIONS|PYENV_.*|"
                        r"PG[A-Z]+)$")
# Stops the block when a command failed, also where errexit does not (a
# command before && or ||); a test's status is for the command that reads it.
CHECK_EACH_COMMAND = """set -eo pipefail
shopt -s inherit_errexit
trap '__docs_status=$?
case "${__docs_previous:-}" in "["*|"test "*) ;; *) [ "$__docs_status" -eq 0 ] || exit "$__docs_status" ;; esac
__docs_previous=$BASH_COMMAND' DEBUG
"""


def run_block(text, work, home, path, path_after, server=None):
    """Runs a block with PATH as the blocks before it left it; path_after
    gets the PATH at the block's end."""
    environment = {k: v for k, v in os.environ.items() if not NOT_PASSED.match(k)}
    environment.update(HOME=home, PATH=path,
                       # The reading page's DuckDB client, installed once (the
                       # page says to install it with npm).
                       NODE_PATH=os.path.join(SOURCE, "build", "docs", "duckdb", "node_modules"))
    if server is not None:
        environment = server.environment(environment)
    script = (CHECK_EACH_COMMAND + text + "\n"
              + f"printf '%s' \"$PATH\" > {shlex.quote(path_after)}\n")
    command = ["bash", "-c", script]
    if "--dialogs" in text:
        command = ["script", "-qec", "bash -c " + shlex.quote(script), "/dev/null"]
    return subprocess.run(command, cwd=work, env=environment, input="\n" * 20, text=True,
                          capture_output=True, timeout=1200)


# Blocks the runner must see fail, with the status it must report: a
# command that is not on the login PATH writing a profile, a failure before
# &&, in a pipe, in a command substitution. A test that is false must not
# fail its block.
PROBES = [
    ("mkdir -p ~/.config/sepfmt && sepfmt-export intl > ~/.config/sepfmt/win.ini\necho reached", 127),
    ("rm -f p.db && sqlite3 p.db < no-such.sql && echo more\necho reached", 1),
    ("false | cat\necho reached", 1),
    ("v=$(false; echo v)\necho reached", 1),
    ("if [ -e no-such ]; then false; fi\n[ -e no-such ] && false\necho reached", 0),
]


def check_probes(work, home, path_after):
    """The runner's own check: each probe ends as PROBES says."""
    failures = 0
    for text, status in PROBES:
        result = run_block(text, work, home, LOGIN_PATH, path_after)
        reached = "reached" in result.stdout
        if result.returncode != status or reached != (status == 0):
            failures += 1
            print(f"the runner missed a failure: the probe\n{text}\nended with "
                  f"{result.returncode}{' after its last line' if reached else ''}, not {status}")
    return failures


def main():
    sys.stdout.reconfigure(line_buffering=True)
    subprocess.run(["bash", os.path.join(SOURCE, "bench", "install_duckdb.sh"),
                    os.path.join(SOURCE, "build", "docs")], check=True, stdout=subprocess.DEVNULL)
    pages = ["README.md"] + sorted("docs/" + n for n in os.listdir(os.path.join(SOURCE, "docs"))
                                   if n.endswith(".md"))
    work = repository_of_links()
    path_after = os.path.join(tempfile.mkdtemp(prefix="sepfmt-docs-path-"), "PATH")
    failures = check_probes(work, tempfile.mkdtemp(prefix="home-", dir=work), path_after)
    ran, compared = 0, 0
    # The server for the psql commands, started when a page has one.
    server = None
    for page in pages:
        use_examples(work, page == READER_PAGE)
        home = tempfile.mkdtemp(prefix="home-", dir=work)  # a fresh HOME for each page
        path = LOGIN_PATH  # and a fresh login
        for line, text, reason, section in blocks(page):
            if reason is not None:
                print(f"{page}:{line}: not run: {reason}")
                continue
            if server is None and re.search(r"^\s*psql ", text, re.M):
                server = PostgresServer().__enter__()
            # Twice, as a user repeats a command: the second run must work as well.
            results = [run_block(text, work, home, path, path_after, server) for _ in range(2)]
            ran += 1
            failed = next((r for r in results if r.returncode != 0), None)
            if failed is not None:
                failures += 1
                print(f"{page}:{line}: failed with {failed.returncode}"
                      f"{' the second time' if failed is results[1] else ''}\n{text}\n"
                      f"--- stdout\n{failed.stdout[-3000:]}\n--- stderr\n{failed.stderr[-3000:]}")
                continue
            with open(path_after, encoding="utf-8") as after:
                path = after.read()
            tables = expected_tables(text, section) if page == READER_PAGE else []
            if not tables:
                continue
            try:
                values = printed_values(results[0].stdout) + printed_values(results[1].stdout)
            except ValueError as error:
                failures += 1
                print(f"{page}:{line}: the block printed {error}")
                continue
            if not values:
                failures += 1
                print(f"{page}:{line}: no reader printed what it read")
            for value in values:
                compared += 1
                if not any(matches(as_rows(value), table) for table in tables):
                    failures += 1
                    print(f"{page}:{line}: a reader gave back other values:\n{as_rows(value)!r}\n"
                          f"expected one of\n" + "\n".join(repr(t) for t in tables))
    if server is not None:
        server.__exit__(None, None, None)
    print(f"documented commands: {ran} blocks run, {compared} read-backs compared, "
          f"{failures} failed")
    shutil.rmtree(os.path.dirname(path_after), ignore_errors=True)
    if failures == 0:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"the folder is kept: {work}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

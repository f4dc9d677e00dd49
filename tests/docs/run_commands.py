#!/usr/bin/env python3
"""Runs every shell block of README.md and docs/*.md as a user would paste it.

    tests/docs/run_commands.py [SOURCE_DIR]

Each page's ```sh blocks run in order, each twice (as a user repeats a
command) as one bash script (set -e, pipefail), in a throwaway folder that holds the repository's files (as links)
and a throwaway HOME, so that `~/.local` and `~/.config` are fresh; the
installed command is on PATH as `sepfmt-export`. A block that asks in the
terminal (--dialogs) runs on a pseudo-terminal that answers Enter.

A block preceded by the line `<!-- not run: REASON -->` is left out; its
reason is printed. It is for blocks that run the test command itself, the
benchmarks or the fuzzers, or need a program the project does not install.

docs/reading-the-output.md's blocks read back examples/sales.json: here that
report is a table of awkward values, and every value a reader prints (a
Python literal or JSON, one per line or value) must be the value exported.
DuckDB's Node.js client is installed into build/docs/duckdb for them, and
a throwaway PostgreSQL server is started for its psql commands. The blocks
of its section "NULL against empty" read their own small export, of NULLs
and empty texts, back instead.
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
# separators of every dialect, line breaks, formula starts, UTF-8, empties.
COLUMNS = ["region", "city", "day", "product", "units", "amount", "city_total", "region_total",
           "total"]
TEXTS = [
    ["say \"hi\"", "ends in a quote\"", "\"", "a,b", "a;b", "tab\there", "=1+2", ""],
    ["line\nbreak", "cr\ronly", "crlf\r\nend", "+1", "-1", "@x", "Z\u00fcrich \u00ab\u00bb \u20ac", "  spaced  "],
    ["", "'apostrophe'", "\"\"", "1.234,50", "007", "NULL", "NA", "a\"\"b"],
]
UNITS = ["7", "0", "999"]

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


def expected_rows():
    return [texts[:4] + [units] + texts[4:] for texts, units in zip(TEXTS, UNITS)]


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
            value, pos = ast.literal_eval(text[pos:end]), end
        values.append(value)


def as_rows(value):
    return [list(row.values()) if isinstance(row, dict) else list(row) for row in value]


def repository_of_links():
    """A throwaway copy of the repository, of links, with a build folder of its own."""
    work = tempfile.mkdtemp(prefix="sepfmt-docs-")
    for name in os.listdir(SOURCE):
        if name not in ("build", ".git"):
            os.symlink(os.path.join(SOURCE, name), os.path.join(work, name))
    os.mkdir(os.path.join(work, "bin"))
    # The command scripts/run-example.sh builds, by the name the pages use.
    os.symlink(os.path.join(work, "build", "example", "plugin", "sepfmt-export"),
               os.path.join(work, "bin", "sepfmt-export"))
    return work


def use_examples(work, nasty):
    """examples/ as it is, or with sales.json the awkward table."""
    examples = os.path.join(work, "examples")
    if os.path.islink(examples):
        os.unlink(examples)
    else:
        shutil.rmtree(examples)
    if not nasty:
        os.symlink(os.path.join(SOURCE, "examples"), examples)
        return
    os.mkdir(examples)
    for name in os.listdir(os.path.join(SOURCE, "examples")):
        if name != "sales.json":
            os.symlink(os.path.join(SOURCE, "examples", name), os.path.join(examples, name))
    with open(os.path.join(examples, "sales.json"), "w", encoding="utf-8") as out:
        json.dump(nasty_report(), out)


def run_block(text, work, home, server=None):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("SEPFMT_PROFILE", "XDG_CONFIG_HOME", "SEPFMT_PLUGIN")}
    environment.update(HOME=home,
                       # Debian's programs (python3 with pandas) before any of the user's own.
                       PATH=os.pathsep.join([os.path.join(work, "bin"), "/usr/bin", os.environ["PATH"]]),
                       NODE_PATH=os.path.join(SOURCE, "build", "docs", "duckdb", "node_modules"))
    if server is not None:
        environment = server.environment(environment)
    script = "set -eo pipefail\n" + text + "\n"
    command = ["bash", "-c", script]
    if "--dialogs" in text:
        command = ["script", "-qec", "bash -c " + shlex.quote(script), "/dev/null"]
    return subprocess.run(command, cwd=work, env=environment, input="\n" * 20, text=True,
                          capture_output=True, timeout=1200)


def main():
    sys.stdout.reconfigure(line_buffering=True)
    subprocess.run(["bash", os.path.join(SOURCE, "bench", "install_duckdb.sh"),
                    os.path.join(SOURCE, "build", "docs")], check=True, stdout=subprocess.DEVNULL)
    pages = ["README.md"] + sorted("docs/" + n for n in os.listdir(os.path.join(SOURCE, "docs"))
                                   if n.endswith(".md"))
    work = repository_of_links()
    failures, ran, compared = 0, 0, 0
    # The server for the psql commands, started when a page has one.
    server = None
    for page in pages:
        use_examples(work, page == READER_PAGE)
        home = tempfile.mkdtemp(prefix="home-", dir=work)  # a fresh HOME for each page
        for line, text, reason, section in blocks(page):
            if reason is not None:
                print(f"{page}:{line}: not run: {reason}")
                continue
            if server is None and re.search(r"^\s*psql ", text, re.M):
                server = PostgresServer().__enter__()
            # Twice, as a user repeats a command: the second run must work as well.
            results = [run_block(text, work, home, server) for _ in range(2)]
            ran += 1
            failed = next((r for r in results if r.returncode != 0), None)
            if failed is not None:
                failures += 1
                print(f"{page}:{line}: failed with {failed.returncode}"
                      f"{' the second time' if failed is results[1] else ''}\n{text}\n"
                      f"--- stdout\n{failed.stdout[-3000:]}\n--- stderr\n{failed.stderr[-3000:]}")
                continue
            if page != READER_PAGE:
                continue
            values = printed_values(results[0].stdout) + printed_values(results[1].stdout)
            if not values:
                failures += 1
                print(f"{page}:{line}: no reader printed what it read")
            expected = NULL_ROWS if section == NULL_SECTION else expected_rows()
            for value in values:
                compared += 1
                if as_rows(value) != expected:
                    failures += 1
                    print(f"{page}:{line}: a reader gave back other values:\n{as_rows(value)!r}\n"
                          f"expected\n{expected!r}")
    if server is not None:
        server.__exit__(None, None, None)
    print(f"documented commands: {ran} blocks run, {compared} read-backs compared, "
          f"{failures} failed")
    if failures == 0:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"the folder is kept: {work}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

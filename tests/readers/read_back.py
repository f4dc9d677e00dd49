#!/usr/bin/python3
"""Exports a table of awkward values through sepfmt-export with standard quoting and reads each
export back with readers that other people wrote: Python's csv module, with the dialect the
options give, and the sqlite3 command's CSV import. NULL texts against empty ones are read back by
DuckDB (its Node.js client), by PostgreSQL's COPY (a throwaway server) and by pandas. Every value must come back exactly, on the
report path, the value path (numbers and dates formatted by German regional settings) and in a
grid. A separator or quote of several characters is a dialect neither reader accepts; those
exports are read by the small RFC 4180 reader below, generalised to texts.

Usage: read_back.py --export PATH/sepfmt-export --data tests/cli/data --duckdb BUILD/docs
"""

import argparse
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

from postgres_server import PostgresServer

ARGS = None
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Texts that break a reader when they are not quoted and escaped the standard way.
TEXTS = [
    'say "hi"', '"', '""', 'ends in a quote"', '"starts with one', "a,b", "a;b", "a|b",
    "a\tb", "cr\rinside", "lf\ninside", "crlf\r\ninside", "ends in cr\r", "\nstarts with lf",
    '=HYPERLINK("http://example.com","x")', "+1", "-1", "@SUM(A1)", "\tleading tab",
    "Z\u00fcrich \u00abstra\u00dfe\u00bb \u65e5\u672c", "", "it's", "''", "x''y", " | ", "<>",
    "plain", " spaces ",
]

# A number, as the report formats it ("thousands" ",", "decimal" ".") and as German
# regional settings format it (sDecimal ",", sThousand ".").
AMOUNTS = [
    (1234.5, "1,234.50", "1.234,50"), (-20, "-20.00", "-20,00"), (0.75, "0.75", "0,75"),
    (-1234567.891, "-1,234,567.89", "-1.234.567,89"), (0, "0.00", "0,00"),
]
UNITS = [(12345, "12,345", "12.345"), (-7, "-7", "-7"), (1000000, "1,000,000", "1.000.000")]
DATES = [("2024-01-31", "31 Jan, 2024", "31.01.2024"), ("1999-12-05", "5 Dec, 1999", "05.12.1999")]
FLAGS = {True: "=yes, \"sure\"", False: "no;\nnever"}  # the boolean kind's texts

# A spreadsheet runs a text beginning with one of these as a formula.
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")


def guarded(text):
    return "'" + text if text.startswith(FORMULA_STARTS) else text


def record_report():
    """A record report of texts (kinds 10, 11 and 14), a boolean, numbers and a date, one record
    per awkward text, with the values each column should read back as, on both paths."""
    columns = [
        {"name": "label", "kind": "string"},
        {"name": "note", "kind": "memo"},
        {"name": "code", "kind": 14},
        {"name": "flag", "kind": "boolean", "format": {"true": FLAGS[True], "false": FLAGS[False]}},
        {"name": "amount", "kind": "currency",
         "format": {"thousands": ",", "decimal": ".", "symbol": ""}},
        {"name": "units", "kind": "int32"},
        {"name": "when", "kind": "date", "format": {"pattern": "d MMM, yyyy"}},
    ]
    data, report_rows, value_rows = [], [], []
    for i, text in enumerate(TEXTS):
        note, code, flag = TEXTS[(i + 7) % len(TEXTS)], TEXTS[(i + 13) % len(TEXTS)], i % 2 == 0
        amount, units, when = AMOUNTS[i % len(AMOUNTS)], UNITS[i % len(UNITS)], DATES[i % len(DATES)]
        data.append({"label": text, "note": note, "code": code, "flag": flag, "amount": amount[0],
                     "units": units[0], "when": when[0]})
        texts = [text, note, code, FLAGS[flag]]
        report_rows.append(texts + [amount[1], units[1], when[1]])
        value_rows.append(texts + [amount[2], units[2], when[2]])
    fields = [{"column": column["name"]} for column in columns]
    report = {"columns": columns,
              "sections": [{"kind": "header"}, {"kind": "detail", "fields": fields},
                           {"kind": "footer"}],
              "data": data}
    return report, report_rows, value_rows


def grid_report():
    """A grid of awkward row and column titles whose cells hold numbers with a thousands comma,
    and the rows it reads back as."""
    row_titles = TEXTS[:12] + ["it's", "x''y", " | "]
    column_titles = ['Q1 "early"', "Q2,late", "=Q3"]
    data, rows = [], [["Region, \"all\""] + column_titles]
    for i, title in enumerate(row_titles):
        cells = [""] * len(column_titles)
        amount = AMOUNTS[i % len(AMOUNTS)]
        column = i % len(column_titles)
        data.append({"region": title, "quarter": column_titles[column], "amount": amount[0]})
        cells[column] = amount[1]
        rows.append([title] + cells)
    # Every column title appears in the data in its order, so the grid keeps it.
    report = {"mode": "grid",
              "columns": [{"name": "region"}, {"name": "quarter"},
                          {"name": "amount", "kind": "currency",
                           "format": {"thousands": ",", "decimal": ".", "symbol": ""}}],
              "sections": [{"kind": "header"}, {"kind": "detail"}, {"kind": "footer"}],
              "grid": {"rows": "region", "columns": "quarter",
                       "cell": {"summary": "sum", "column": "amount"},
                       "corner": "Region, \"all\""},
              "data": data}
    return report, rows


def null_report():
    """Two text columns holding NULLs (JSON null, a missing key) and empty texts, each first and
    last on a line, and the rows they read back as (None for a NULL)."""
    rows = [[None, "a"], ["", "b"], ["x", None], [None, None], ["", ""], [None, ""]]
    data = [{k: v for k, v in zip(["note", "code"], row) if v is not None or k == "note"}
            for row in rows]
    report = {"columns": [{"name": "note", "kind": "string"}, {"name": "code", "kind": "memo"}],
              "sections": [{"kind": "header"},
                           {"kind": "detail", "fields": [{"column": "note"}, {"column": "code"}]},
                           {"kind": "footer"}],
              "data": data}
    return report, rows


def read_duckdb(path):
    """DuckDB's read_csv as docs/reading-the-output.md gives it, NULLs as null."""
    subprocess.run(["bash", os.path.join(SOURCE, "bench", "install_duckdb.sh"), ARGS.duckdb],
                   check=True, stdout=subprocess.DEVNULL)
    script = """
const { DuckDBInstance } = require('@duckdb/node-api');
DuckDBInstance.create().then(async (db) => {
  const result = await (await db.connect()).runAndReadAll(
    "SELECT * FROM read_csv('" + process.argv[1] + "', header = false, all_varchar = true, " +
    "allow_quoted_nulls = false)");
  console.log(JSON.stringify(result.getRows()));
});"""
    environment = dict(os.environ, NODE_PATH=os.path.join(ARGS.duckdb, "duckdb", "node_modules"))
    result = subprocess.run(["node", "-e", script, path], capture_output=True, text=True,
                            env=environment, check=True)
    return json.loads(result.stdout)


def read_postgres(server, path, width):
    """psql's \\copy into a table of `width` text columns, its rows as JSON in file order."""
    names = ", ".join("c%d text" % i for i in range(width))
    columns = ", ".join("c%d" % i for i in range(width))
    result = subprocess.run(
        ["psql", "-v", "ON_ERROR_STOP=1", "-qAt",
         "-c", "CREATE TABLE t(line serial, %s)" % names,
         "-c", "\\copy t(%s) FROM '%s' (FORMAT csv)" % (columns, path),
         "-c", "SELECT json_agg(json_build_array(%s) ORDER BY line) FROM t" % columns,
         "-c", "DROP TABLE t"],
        capture_output=True, text=True, env=server.environment(os.environ), check=True)
    return json.loads(result.stdout.splitlines()[0])


def read_general(text, separator, quote):
    """RFC 4180 with a separator and a quote of any length: a field is bare up to the separator
    or a line end, or enclosed in the quote with every quote inside doubled."""
    rows, row, i, n = [], [], 0, len(text)
    while i < n:
        if not row and text.startswith(("\r\n", "\n"), i):  # a blank line
            rows.append([])
            i += 2 if text.startswith("\r\n", i) else 1
            continue
        if quote and text.startswith(quote, i):
            i += len(quote)
            parts = []
            while True:
                end = text.find(quote, i)
                if end < 0:
                    raise ValueError("a quote without its end at %d" % i)
                parts.append(text[i:end])
                i = end + len(quote)
                if not text.startswith(quote, i):
                    break
                parts.append(quote)
                i += len(quote)
            row.append("".join(parts))
        else:
            end = i
            while end < n and not text.startswith(separator, end) and text[end] not in "\r\n":
                end += 1
            row.append(text[i:end])
            i = end
        if text.startswith(separator, i):
            i += len(separator)
            continue
        if text.startswith("\r\n", i):
            i += 2
        elif text.startswith("\n", i):
            i += 1
        elif i < n:
            raise ValueError("text after a closing quote at %d" % i)
        rows.append(row)
        row = []
    return rows


def read_python_csv(path, separator, quote):
    with open(path, newline="", encoding="utf-8") as f:
        return [row for row in csv.reader(f, delimiter=separator, quotechar=quote,
                                          doublequote=True, strict=True)]


def read_sqlite(path, separator, width):
    """The sqlite3 command's .import into a table of `width` text columns; its quote is '"'.
    Any warning (a short line, a blank one) fails the reading."""
    names = ", ".join("c%d" % i for i in range(width))
    mode = [".mode tabs"] if separator == "\t" else [".mode csv", ".separator '%s'" % separator]
    script = ["CREATE TABLE t(%s);" % names] + mode + [
        ".import '%s' t" % path, ".mode json", "SELECT * FROM t ORDER BY rowid;"]
    result = subprocess.run(["sqlite3", ":memory:"], input="\n".join(script) + "\n",
                            capture_output=True, text=True, encoding="utf-8", check=True)
    warning = result.stderr
    if warning:
        raise AssertionError("sqlite3: " + warning)
    rows = json.loads(result.stdout) if result.stdout.strip() else []
    return [[row["c%d" % i] for i in range(width)] for row in rows]


class StandardReaders(unittest.TestCase):
    """Each export is read back by every reader its dialect fits."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def export(self, report, options, profile="plain.ini"):
        path = os.path.join(self.dir.name, "report.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(report, f)
        out = os.path.join(self.dir.name, "out")
        # SEPFMT_TEST_EXPORT_WRAPPER runs the command under a checker (scripts/memcheck.sh).
        wrapper = [os.environ["SEPFMT_TEST_EXPORT_WRAPPER"]] if os.environ.get(
            "SEPFMT_TEST_EXPORT_WRAPPER") else []
        subprocess.run(wrapper + [ARGS.export, "--profile", os.path.join(ARGS.data, profile),
                                  "-o", out] + options + [path], check=True)
        return out

    def read_back(self, path, separator, quote, expected):
        """Reads `path` with each reader that takes the dialect and compares it with `expected`."""
        with open(path, "rb") as f:
            raw = f.read()
        readers = {}
        if len(separator) == 1 and len(quote) == 1:
            readers["python csv"] = lambda: read_python_csv(path, separator, quote)
            if quote == '"':
                readers["sqlite3"] = lambda: read_sqlite(path, separator, max(map(len, expected)))
        else:
            readers["general reader"] = lambda: read_general(
                raw.decode("utf-8"), separator, quote)
        for name, read in readers.items():
            with self.subTest(reader=name):
                rows = read()
                for number, (got, want) in enumerate(zip(rows, expected)):
                    self.assertEqual(got, want, "line %d by %s" % (number + 1, name))
                self.assertEqual(len(rows), len(expected), name)

    # Format name, options and the dialect: the separator and quote a reader is given.
    DIALECTS = [
        ("csv", ["-f", "csv"], ",", '"'),
        ("tsv", ["-f", "tsv"], "\t", '"'),
        ("chr semicolons", ["-f", "chr", "--separator", ";", "--quote", '"'], ";", '"'),
        ("chr apostrophes", ["-f", "chr", "--separator", "|", "--quote", "'"], "|", "'"),
        ("chr long separator", ["-f", "chr", "--separator", " | ", "--quote", "'"], " | ", "'"),
    ]

    def test_report_path(self):
        report, rows, _ = record_report()
        for name, options, separator, quote in self.DIALECTS:
            with self.subTest(dialect=name):
                out = self.export(report, options + [
                    "--standard", "--same-number-formats", "--same-date-formats"])
                self.read_back(out, separator, quote, rows)

    def test_value_path_with_a_decimal_comma(self):
        report, _, rows = record_report()
        for name, options, separator, quote in self.DIALECTS:
            with self.subTest(dialect=name):
                out = self.export(report, options + ["--standard"], profile="german.ini")
                self.read_back(out, separator, quote, rows)

    def test_grid(self):
        report, rows = grid_report()
        for name, options, separator, quote in self.DIALECTS:
            with self.subTest(dialect=name):
                out = self.export(report, options + ["--standard"])
                self.read_back(out, separator, quote, rows)

    def test_lf_line_ends(self):
        report, rows, _ = record_report()
        out = self.export(report, ["--standard", "--lf", "--same-number-formats",
                                   "--same-date-formats"])
        with open(out, "rb") as f:
            raw = f.read()
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n") + len(rows) + sum(
            value.count("\n") - value.count("\r\n") for row in rows for value in row))
        self.read_back(out, ",", '"', rows)

    def test_formula_guard(self):
        report, rows, _ = record_report()
        # Texts, the boolean (kind 8) and kind 14 are guarded; numbers and dates never.
        guarded_rows = [[guarded(value) for value in row[:4]] + row[4:] for row in rows]
        out = self.export(report, ["--standard", "--formula-guard", "--same-number-formats",
                                   "--same-date-formats"])
        self.read_back(out, ",", '"', guarded_rows)
        self.assertIn("'-1", [row[0] for row in guarded_rows])
        self.assertIn("-20.00", [row[4] for row in guarded_rows])


class NullAgainstEmpty(unittest.TestCase):
    """Under standard quoting a NULL text is written bare and an empty text "": readers that
    tell them apart read each back as it was; pandas reads both alike."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        report, self.rows = null_report()
        self.report = os.path.join(self.dir.name, "report.json")
        with open(self.report, "w", encoding="utf-8") as f:
            json.dump(report, f)

    def tearDown(self):
        self.dir.cleanup()

    def export(self, options):
        out = os.path.join(self.dir.name, "out.csv")
        wrapper = [os.environ["SEPFMT_TEST_EXPORT_WRAPPER"]] if os.environ.get(
            "SEPFMT_TEST_EXPORT_WRAPPER") else []
        subprocess.run(wrapper + [ARGS.export, "--profile", os.path.join(ARGS.data, "plain.ini"),
                                  "-o", out] + options + [self.report], check=True)
        with open(out, "rb") as f:
            return out, f.read()

    def test_the_bytes(self):
        _, standard = self.export(["--standard"])
        self.assertEqual(standard, b',"a"\r\n"","b"\r\n"x",\r\n,\r\n"",""\r\n,""\r\n')
        # The usual form writes both as the empty text between quotes.
        _, usual = self.export([])
        self.assertEqual(usual, b'"","a"\r\n"","b"\r\n"x",""\r\n"",""\r\n"",""\r\n"",""\r\n')

    def test_duckdb_and_postgresql_read_nulls_back(self):
        out, _ = self.export(["--standard"])
        with self.subTest(reader="duckdb"):
            self.assertEqual(read_duckdb(out), self.rows)
        with self.subTest(reader="postgresql"), PostgresServer() as server:
            self.assertEqual(read_postgres(server, out, 2), self.rows)

    def test_pandas_reads_both_alike(self):
        import pandas
        out, _ = self.export(["--standard"])
        kept = pandas.read_csv(out, header=None, dtype=str, keep_default_na=False)
        self.assertEqual(kept.values.tolist(),
                         [["" if v is None else v for v in row] for row in self.rows])
        missing = pandas.read_csv(out, header=None, dtype=str)
        self.assertEqual(missing.isna().values.tolist(),
                         [[v is None or v == "" for v in row] for row in self.rows])


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--duckdb", required=True,
                        help="the folder bench/install_duckdb.sh installs DuckDB's client in")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

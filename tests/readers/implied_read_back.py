#!/usr/bin/python3
"""Runs the three first exports a new user tries, each by the report the data implies, and reads
every one back with Python's csv module, pandas and DuckDB: the whole table comes back, every value
exactly as the source has it (digits, leading zeros, ISO dates, truth values, quotes, line breaks).

Usage: implied_read_back.py --export PATH/sepfmt-export --duckdb BUILD/docs
"""

import argparse
import csv
import json
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))

HEADER = ["id", "item", "price", "day", "paid", "zip", "note"]
# The table, as the source writes each value; None is a NULL (an empty field).
ROWS = [
    ["1", "Pen, blue", "3.14159", "2024-01-05", "true", "007", 'say "hi"'],
    ["2", "line\nbreak", "1.50", "1999-12-31", "false", "01234", None],
    ["-3", "=SUM(A1)", "-0.000000001", None, "true", "12345", "123456789012345678901234567890"],
    ["1234567890123456789", " spaces ", "100", "2000-02-29", None, "00000", "Zürich"],
]


def csv_text():
    lines = [",".join(HEADER)]
    for row in ROWS:
        fields = []
        for value in row:
            if value is None:
                fields.append("")
            elif any(c in value for c in ',"\n') or value.startswith(" "):
                fields.append('"' + value.replace('"', '""') + '"')
            else:
                fields.append(value)
        lines.append(",".join(fields))
    return "\n".join(lines) + "\n"


def json_value(name, value):
    """The JSON a JSON Lines file holds for the value: numbers as numbers, truth values as true
    and false, texts (dates among them) as texts."""
    if value is None:
        return "null"
    if name in ("id", "price"):
        return value
    if name == "paid":
        return value
    return json.dumps(value, ensure_ascii=False)


def jsonl_text():
    return "".join("{" + ", ".join('"%s": %s' % (n, json_value(n, v)) for n, v in zip(HEADER, row))
                   + "}\n" for row in ROWS)


def read_duckdb(path):
    subprocess.run(["bash", os.path.join(SOURCE, "bench", "install_duckdb.sh"), ARGS.duckdb],
                   check=True, stdout=subprocess.DEVNULL)
    script = """
const { DuckDBInstance } = require('@duckdb/node-api');
DuckDBInstance.create().then(async (db) => {
  const result = await (await db.connect()).runAndReadAll(
    "SELECT * FROM read_csv('" + process.argv[1] + "', header = true, all_varchar = true, " +
    "allow_quoted_nulls = false)");
  console.log(JSON.stringify({names: result.columnNames(), rows: result.getRows()}));
});"""
    environment = dict(os.environ, NODE_PATH=os.path.join(ARGS.duckdb, "duckdb", "node_modules"))
    result = subprocess.run(["node", "-e", script, path], capture_output=True, text=True,
                            env=environment, check=True)
    read = json.loads(result.stdout)
    return read["names"], read["rows"]


class FirstExports(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.home = os.path.join(self.dir.name, "home")
        os.mkdir(self.home)
        with open(os.path.join(self.dir.name, "data.csv"), "w", encoding="utf-8") as f:
            f.write(csv_text())
        with open(os.path.join(self.dir.name, "data.jsonl"), "w", encoding="utf-8") as f:
            f.write(jsonl_text())
        sql = ["CREATE TABLE orders (id INTEGER, item TEXT, price NUMERIC, day DATE, paid TEXT, "
               "zip TEXT, note TEXT);"]
        for row in ROWS:
            values = []
            for name, value in zip(HEADER, row):
                if value is None:
                    values.append("NULL")
                elif name in ("id", "price"):
                    values.append(value)
                else:
                    values.append("'" + value.replace("'", "''") + "'")
            sql.append("INSERT INTO orders VALUES (%s);" % ", ".join(values))
        subprocess.run(["sqlite3", os.path.join(self.dir.name, "shop.db")], input="\n".join(sql),
                       text=True, check=True)

    def tearDown(self):
        self.dir.cleanup()

    def run_export(self, command, stdin=None):
        """A command line as a new user types it, in the data's folder, with no defaults file."""
        environment = dict(os.environ, HOME=self.home, PATH=os.path.dirname(ARGS.export) + ":" +
                           os.environ["PATH"])
        environment.pop("XDG_CONFIG_HOME", None)
        environment.pop("SEPFMT_PROFILE", None)
        result = subprocess.run(["bash", "-c", command], cwd=self.dir.name, env=environment,
                                capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertEqual(result.stderr, b"")
        return result.stdout

    def check(self, path, rows):
        """`rows` (None where the source has nothing) read back by the three readers."""
        with open(path, newline="", encoding="utf-8") as f:
            read = list(csv.reader(f))
        self.assertEqual(read[0], HEADER)
        self.assertEqual(read[1:], [["" if v is None else v for v in row] for row in rows])

        import pandas
        frame = pandas.read_csv(path, dtype=str, keep_default_na=False)
        self.assertEqual(list(frame.columns), HEADER)
        self.assertEqual(frame.values.tolist(), [["" if v is None else v for v in row]
                                                 for row in rows])

        names, values = read_duckdb(path)
        self.assertEqual(names, HEADER)
        self.assertEqual(values, rows)

    def test_a_csv_file(self):
        self.run_export("sepfmt-export data.csv -o out.csv")
        # A CSV field has no NULL apart from the empty text: a text column's empty value comes
        # back as the empty text it was written as.
        rows = [[("" if v is None and n in ("note",) else v) for n, v in zip(HEADER, row)]
                for row in ROWS]
        self.check(os.path.join(self.dir.name, "out.csv"), rows)

    def test_a_query(self):
        out = self.run_export('sepfmt-export --query "SELECT * FROM orders" '
                              '--data-connection shop.db')
        path = os.path.join(self.dir.name, "query.csv")
        with open(path, "wb") as f:
            f.write(out)
        # A NUMERIC column of SQLite holds 1.50 as the number 1.5.
        rows = [list(row) for row in ROWS]
        rows[1][2] = "1.5"
        self.check(path, rows)

    def test_json_lines_on_standard_input(self):
        out = self.run_export("cat data.jsonl | sepfmt-export - --data-format jsonl")
        path = os.path.join(self.dir.name, "lines.csv")
        with open(path, "wb") as f:
            f.write(out)
        self.check(path, ROWS)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--export", required=True)
    parser.add_argument("--duckdb", required=True,
                        help="the folder bench/install_duckdb.sh installs DuckDB's client in")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

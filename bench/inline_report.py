"""Writes a report whose records are inline, from a report over a CSV file
(sepfmt_bench_tool table): the same columns and sections, "data" an array
of one JSON object per CSV row, the rows repeated until the file holds at
least BYTES bytes. Values stay the CSV's texts, which sepfmt-export reads as
it reads a CSV field.
    python3 bench/inline_report.py TABLE_JSON TABLE_CSV OUT BYTES
"""
import csv
import json
import sys


def main():
    table_json, table_csv, out_path, target = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    with open(table_json) as source:
        report = json.load(source)
    with open(table_csv, newline="") as source:
        reader = csv.reader(source)
        header = next(reader)
        rows = [json.dumps(dict(zip(header, row)), ensure_ascii=False) for row in reader]
    del report["data"]
    head = json.dumps(report, ensure_ascii=False)[:-1] + ', "data": [\n'
    written = 0
    with open(out_path, "w", encoding="utf-8") as out:
        written += out.write(head)
        first = True
        while written < target:
            for row in rows:
                written += out.write(("" if first else ",\n") + row)
                first = False
                if written >= target:
                    break
        written += out.write("\n]}\n")
    print(written)


if __name__ == "__main__":
    main()

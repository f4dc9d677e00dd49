#!/usr/bin/env python3
"""The end-to-end peer of sepfmt-export: reads a CSV data file with
csv.reader and writes every record after its header with csv.writer.

    python_csv_roundtrip.py DATA_FILE OUT_FILE"""
import csv
import sys


def main():
    with open(sys.argv[1], newline="") as source, open(sys.argv[2], "w", newline="") as target:
        rows = csv.reader(source)
        next(rows, None)
        csv.writer(target, lineterminator="\r\n").writerows(rows)


if __name__ == "__main__":
    main()

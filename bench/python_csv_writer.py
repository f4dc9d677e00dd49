#!/usr/bin/env python3
"""Python's csv.writer as a peer: the table's rows, read once from the data
file (not timed), written with writerows into memory and into a file.

    python_csv_writer.py DATA_FILE OUT_FILE [RUNS]

Prints one JSON object: the median seconds of each, the rows and fields."""
import csv
import io
import json
import statistics
import sys
import time


def timed(write):
    start = time.perf_counter()
    write()
    return time.perf_counter() - start


def main():
    data_file, out_file = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with open(data_file, newline="") as source:
        rows = list(csv.reader(source))[1:]

    def into_memory():
        csv.writer(io.StringIO(newline=""), lineterminator="\r\n").writerows(rows)

    def into_file():
        with open(out_file, "w", newline="") as target:
            csv.writer(target, lineterminator="\r\n").writerows(rows)

    memory = [timed(into_memory) for _ in range(runs)]
    file = [timed(into_file) for _ in range(runs)]
    print(json.dumps({"rows": len(rows), "fields": sum(len(row) for row in rows),
                      "memory_s": statistics.median(memory), "file_s": statistics.median(file)}))


if __name__ == "__main__":
    main()

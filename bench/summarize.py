#!/usr/bin/env python3
"""Prints every benchmark figure side by side, with the goals and whether
each holds, from the files the bench script collected in RESULTS_DIR:

    machine.txt        the machine as the run read it: "KEY: VALUE" lines
    gbench.json        Google Benchmark's JSON output of sepfmt_bench
    instructions.txt   "WRITER instructions_per_field" lines (callgrind)
    python_writer.json python_csv_writer.py's output
    end_to_end_runs.txt "NAME ROWS ROUND WALL_S CPU_S PEAK_KIB" lines (bench/end_to_end.sh)
    end_to_end_load.txt "ROWS ROUND LOAD1 BUSY_CORES" lines, the machine before each round
    end_to_end_instructions.txt "THREAD ROWS INSTRUCTIONS" lines
    duckdb-all-threads.stderr   DuckDB's version and thread count
    inline_memory.txt  "FILE_BYTES WALL_S CPU_S PEAK_KIB" (bench/inline_memory.sh)
    database.txt       bench/database_bench.sh's table: "NAME ROWS SECONDS PEAK_KIB" lines
    compressed_runs.txt, compressed_sizes.txt   bench/compressed_bench.sh's runs (as
                       end_to_end_runs.txt) and "NAME BYTES" lines

    summarize.py RESULTS_DIR"""
import json
import os
import statistics
import sys

import end_to_end_summary


def load_gbench(path):
    """The results by name; a repeated benchmark gives its median, with the
    lowest and highest ratio of its repetitions as ratio_low and ratio_high."""
    with open(path) as source:
        report = json.load(source)
    results = {}
    ratios = {}
    for bench in report["benchmarks"]:
        name = bench["run_name"].split("/iterations:")[0].replace("/manual_time", "")
        if bench.get("run_type") == "aggregate":
            if bench.get("aggregate_name") == "median":
                results[name] = bench
            continue
        if "ratio" in bench:
            ratios.setdefault(name, []).append(bench["ratio"])
        results.setdefault(name, bench)
    for name, values in ratios.items():
        results[name] = dict(results[name], ratio_low=min(values), ratio_high=max(values))
    return report["context"], results


def load_lines(path):
    with open(path) as source:
        return [line.split() for line in source if line.strip()]


def spread(entry):
    if "ratio_low" not in entry:
        return ""
    return f"{entry['ratio_low']:.2f}-{entry['ratio_high']:.2f}"


def main():
    results_dir = sys.argv[1]
    context, bench = load_gbench(os.path.join(results_dir, "gbench.json"))
    instructions = {w: float(n) for w, n in load_lines(os.path.join(results_dir, "instructions.txt"))}
    with open(os.path.join(results_dir, "python_writer.json")) as source:
        python = json.load(source)
    rows = int(context["rows"])
    fields = rows * 8
    csv_mb = int(context["csv_bytes"]) / 1e6
    goals = []

    machine_path = os.path.join(results_dir, "machine.txt")
    if os.path.exists(machine_path):
        print("Machine, as this run read it")
        with open(machine_path) as source:
            for line in source:
                if line.strip():
                    print(f"  {line.rstrip()}")
        print()

    def goal(text, value, limit, holds):
        verdict = "busy" if holds is None else "holds" if holds else "MISSED"
        goals.append((text, value, limit, verdict))

    print(f"In process: {rows:,} rows x 8 fields, {csv_mb:.1f} MB of CSV, output into a reused buffer")
    print(f"{'writer':34} {'ms':>8} {'ns/field':>9} {'MB/s':>8} {'instr/field':>12}")
    lines = [
        ("direct/record", "direct writer, record lines"),
        ("steps/lines", "direct + a host call per line"),
        ("steps/pieces", "direct + a host call per piece"),
        ("steps/pieces+heap", "  + a malloc'd block per value"),
        ("steps/joined-floor", "joined floor (no host spared)"),
        ("export/record/report", "sepfmt.so joined, report path"),
        ("export/record/value", "sepfmt.so joined, value path"),
        ("export-pieces/record/report", "sepfmt.so pieces, report path"),
        ("export-pieces/record/value", "sepfmt.so pieces, value path"),
        ("direct/grid", "direct writer, grid lines"),
        ("export/grid/cells", "sepfmt.so joined, grid"),
        ("export-pieces/grid/cells", "sepfmt.so pieces, grid"),
        ("libcsv/csv_write_memory", "libcsv csv_write into memory"),
        ("libcsv/csv_fwrite_file", "libcsv csv_fwrite into a file"),
    ]
    for name, label in lines:
        entry = bench[name]
        # The median run, as ns/field and MB/s give it.
        milliseconds = entry["ns_per_field"] * fields / 1e6
        print(f"{label:34} {milliseconds:8.1f} {entry['ns_per_field']:9.2f} "
              f"{entry['MB_per_s']:8.1f} {instructions.get(name, float('nan')):12.1f}")
    for key, label in (("memory_s", "Python csv.writer into memory"),
                       ("file_s", "Python csv.writer into a file")):
        seconds = python[key]
        print(f"{label:34} {seconds * 1e3:8.1f} {seconds * 1e9 / python['fields']:9.2f} "
              f"{csv_mb / seconds:8.1f} {'':>12}")

    print()
    print("Paired, interleaved runs (median of the per-pair ratios of time; of the repetitions,")
    print("the median and the lowest and highest)")
    print(f"{'pair':52} {'ratio':>7} {'range':>11} {'instr ratio':>12}")
    for name, label, measured in (
            ("paired/lines_vs_direct/record", "lines / direct (a design step)", "steps/lines"),
            ("paired/pieces_vs_direct/record", "pieces / direct (a design step)", "steps/pieces"),
            ("paired/pieces+heap_vs_direct/record", "pieces+heap / direct (a design step)",
             "steps/pieces+heap")):
        print(f"{label:52} {bench[name]['ratio']:7.2f} {spread(bench[name]):>11} "
              f"{instructions[measured] / instructions['direct/record']:12.2f}")
    # (pair, label, measured, reference, time goal, instructions goal); None: no goal
    pairs = [
        ("paired/export_vs_joined-floor/record/report", "joined record/report / joined floor",
         "export/record/report", "steps/joined-floor", 1.3, None),
        ("paired/export_vs_direct/record/report", "joined record/report / direct",
         "export/record/report", "direct/record", 2.5, 3.0),
        ("paired/export_vs_direct/record/value", "joined record/value / direct",
         "export/record/value", "direct/record", 2.8, 3.4),
        ("paired/export_vs_direct/grid/cells", "joined grid / direct grid",
         "export/grid/cells", "direct/grid", 2.5, 3.0),
        ("paired/export-pieces_vs_direct/record/report", "pieces record/report / direct",
         "export-pieces/record/report", "direct/record", None, None),
        ("paired/export-pieces_vs_direct/record/value", "pieces record/value / direct",
         "export-pieces/record/value", "direct/record", None, None),
        ("paired/export-pieces_vs_direct/grid/cells", "pieces grid / direct grid",
         "export-pieces/grid/cells", "direct/grid", None, None),
        ("paired/export-pieces_vs_pieces+heap/record/report",
         "pieces record/report / pieces+heap step", "export-pieces/record/report",
         "steps/pieces+heap", 1.4, 1.5),
        ("paired/export_vs_csv_write_memory/record/report", "joined record/report / csv_write",
         "export/record/report", "libcsv/csv_write_memory", 1.5, None),
        ("paired/export_vs_csv_fwrite_file/record/report", "joined record/report / csv_fwrite",
         "export/record/report", "libcsv/csv_fwrite_file", 1.0, None),
        ("paired/standard_vs_export/record/report", "standard quoting record/report / usual",
         "standard/record/report", "export/record/report", 1.15, None),
        ("paired/standard_vs_export/record/value", "standard quoting record/value / usual",
         "standard/record/value", "export/record/value", 1.15, None),
        ("paired/standard_vs_export/grid/cells", "standard quoting grid / usual",
         "standard/grid/cells", "export/grid/cells", 1.15, None),
    ]
    for name, label, measured, reference, time_limit, instr_limit in pairs:
        ratio = bench[name]["ratio"]
        instr = instructions[measured] / instructions[reference]
        print(f"{label:52} {ratio:7.2f} {spread(bench[name]):>11} {instr:12.2f}")
        if time_limit is not None:
            below = "below" if time_limit == 1.0 else "at most"
            goal(f"{label}: time, {below} {time_limit}", ratio, time_limit,
                 ratio < time_limit if time_limit == 1.0 else ratio <= time_limit)
        if instr_limit is not None:
            goal(f"{label}: instructions, at most {instr_limit}", instr, instr_limit,
                 instr <= instr_limit)
    export_seconds = bench["export/record/report"]["ns_per_field"] * fields / 1e9
    python_ratio = python["memory_s"] / export_seconds * fields / python["fields"]
    print(f"{'Python csv.writer (memory) / export record/report':52} {python_ratio:7.2f}")
    goal("export record/report ahead of Python's csv.writer (python/export above 1)",
         python_ratio, 1.0, python_ratio > 1.0)

    print()
    end_to_end_summary.summarize(results_dir, goal)

    inline_path = os.path.join(results_dir, "inline_memory.txt")
    if os.path.exists(inline_path):
        file_bytes, wall, cpu, peak_kib = load_lines(inline_path)[0]
        ratio = int(peak_kib) * 1024 / int(file_bytes)
        print(f"inline records, a report of {int(file_bytes) / 1e6:.1f} MB: {float(wall):.2f} s, "
              f"{float(cpu):.2f} s of CPU, peak RSS {int(peak_kib) / 1024:.1f} MB")
        goal("inline records: peak memory at most twice the report file's size", ratio, 2.0,
             ratio <= 2.0)

    database_path = os.path.join(results_dir, "database.txt")
    if os.path.exists(database_path):
        # name -> (seconds, peak KiB), the table's lines of four fields
        database = {line[0]: (float(line[2]), int(line[3])) for line in load_lines(database_path)
                    if len(line) == 4 and line[1].isdigit()}
        print()
        print("sepfmt-export from a database query, 1,000,000 rows x 8 columns (median of runs)")
        for name, (seconds, peak) in database.items():
            print(f"{name:34} {seconds:8.2f} s {peak / 1024:8.1f} MB")
        for name, peer, limit in (("sepfmt-sqlite", "sqlite3-csv", 1.0),
                                  ("sepfmt-postgres", "psql-copy", 1.5)):
            ratio = database[name][0] / database[peer][0]
            print(f"{name} / {peer}: {ratio:.2f}")
            goal(f"{name} at most {limit}x the wall time of {peer}", ratio, limit, ratio <= limit)
        for name in ("sepfmt-sqlite", "sepfmt-postgres"):
            growth = database[name][1] / database[name + "-100k"][1]
            goal(f"{name} peak memory flat (1M within 10% of 100k)", growth, 1.1, growth <= 1.1)

    compressed_path = os.path.join(results_dir, "compressed_runs.txt")
    if os.path.exists(compressed_path):
        summarize_compressed(results_dir, compressed_path, goal)

    print()
    print("Goals")
    for text, value, limit, verdict in goals:
        print(f"  {verdict:7} {text}: {value:.2f}")


def summarize_compressed(results_dir, runs_path, goal):
    """The compressed exports against the plain one, the pipes and DuckDB."""
    # name -> {round: (wall, cpu, peak KiB)}
    runs = {}
    for name, _, run, wall, cpu, peak in load_lines(runs_path):
        runs.setdefault(name, {})[run] = (float(wall), float(cpu), int(peak))
    sizes = {name: int(size) for name, size in
             load_lines(os.path.join(results_dir, "compressed_sizes.txt"))}
    labels = {
        "sepfmt-export": "sepfmt-export, plain",
        "sepfmt-export-gz": "sepfmt-export -o .csv.gz",
        "sepfmt-export-gz-stdout": "sepfmt-export --compress gzip >",
        "pipe-gzip-1": "sepfmt-export | gzip -1 >",
        "duckdb-gzip": "DuckDB COPY (COMPRESSION gzip)",
        "sepfmt-export-zst": "sepfmt-export -o .csv.zst",
        "sepfmt-export-zst-stdout": "sepfmt-export --compress zstd >",
        "pipe-zstd-1": "sepfmt-export | zstd -1 >",
        "duckdb-zstd": "DuckDB COPY (COMPRESSION zstd)",
    }

    def ratio(name, reference):
        """The median of the per-round ratios of wall time, name / reference."""
        return statistics.median(wall / runs[reference][run][0]
                                 for run, (wall, _, _) in runs[name].items())

    print()
    print(f"Compressed output, 1,000,000 rows, {len(runs['sepfmt-export'])} interleaved rounds")
    print(f"{'command':34} {'wall s':>8} {'CPU s':>8} {'peak RSS MB':>12} {'MB':>8} "
          f"{'wall / plain':>13}")
    for name, label in labels.items():
        entry = runs[name].values()
        wall = statistics.median(run[0] for run in entry)
        cpu = statistics.median(run[1] for run in entry)
        peak = max(run[2] for run in entry)
        print(f"{label:34} {wall:8.2f} {cpu:8.2f} {peak / 1024:12.1f} {sizes[name] / 1e6:8.1f} "
              f"{ratio(name, 'sepfmt-export'):13.2f}")
    zst = ratio("sepfmt-export-zst", "sepfmt-export")
    goal("sepfmt-export -o .csv.zst at most 1.2x the plain export's wall time", zst, 1.2,
         zst <= 1.2)
    # Against the pipes like for like: the compressed bytes redirected to a
    # file by the shell, not synced.
    zst_pipe = ratio("sepfmt-export-zst-stdout", "pipe-zstd-1")
    goal("sepfmt-export --compress zstd faster than | zstd -1 (wall ratio below 1)", zst_pipe, 1.0,
         zst_pipe < 1.0)
    gz_pipe = ratio("sepfmt-export-gz-stdout", "pipe-gzip-1")
    goal("sepfmt-export --compress gzip no slower than | gzip -1 (wall ratio at most 1)", gz_pipe,
         1.0, gz_pipe <= 1.0)


if __name__ == "__main__":
    main()

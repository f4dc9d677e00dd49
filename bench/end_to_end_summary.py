"""The end-to-end table of the bench summary: sepfmt-export against its peers
on the same CSV data file, each round with the machine's load before it
(end_to_end_load.txt). A round in which other work kept more than
BUSY_CORES cores busy is marked busy: a command that uses more cores loses
more to that work, so the goals are judged on the idle rounds alone, and
not at all when there is none."""
import os
import statistics

BUSY_CORES = 1.0

LABELS = {
    "sepfmt-export": "sepfmt-export (one job per core)",
    "sepfmt-export-jobs-1": "sepfmt-export --jobs 1",
    "python-csv": "Python csv.reader -> csv.writer",
    "duckdb-all-threads": "DuckDB COPY, default threads",
    "duckdb-1-thread": "DuckDB COPY, threads=1",
}


def load_lines(path):
    with open(path) as source:
        return [line.split() for line in source if line.strip()]


def summarize(results_dir, goal):
    # (name, rows) -> {round: (wall, cpu, peak KiB)}
    runs = {}
    for name, count, run, wall, cpu, peak in load_lines(
            os.path.join(results_dir, "end_to_end_runs.txt")):
        runs.setdefault((name, int(count)), {})[run] = (float(wall), float(cpu), int(peak))
    # (rows, round) -> (load average, busy cores)
    loads = {}
    load_path = os.path.join(results_dir, "end_to_end_load.txt")
    if os.path.exists(load_path):
        for count, run, load1, busy in load_lines(load_path):
            loads[(int(count), run)] = (float(load1), float(busy))
    instructions = {}
    for name, _, count in load_lines(os.path.join(results_dir, "end_to_end_instructions.txt")):
        instructions[name] = instructions.get(name, 0) + int(count)

    def busy(count, run):
        return loads.get((count, run), (0.0, float("inf")))[1] > BUSY_CORES

    duckdb_path = os.path.join(results_dir, "duckdb-all-threads.stderr")
    duckdb = open(duckdb_path).read().strip() if os.path.exists(duckdb_path) else "DuckDB"
    print(f"sepfmt-export end to end: CSV data file -> CSV file, interleaved rounds ({duckdb})")
    counts = sorted({count for _, count in runs})
    for count in counts:
        rounds = sorted({run for (_, c), entry in runs.items() if c == count for run in entry},
                        key=int)
        marks = ", ".join(
            f"{run}: load {loads[(count, run)][0]:.1f}, {loads[(count, run)][1]:.1f} cores busy"
            f"{' (busy)' if busy(count, run) else ''}" for run in rounds if (count, run) in loads)
        print(f"  rounds at {count:,} rows, the machine before each: {marks or 'not recorded'}")
    print(f"{'command':34} {'rows':>10} {'rounds':>7} {'wall s':>8} {'CPU s':>8} "
          f"{'peak RSS MB':>12} {'wall / sepfmt-export':>21}")

    def idle_rounds(name, count):
        return {run: value for run, value in runs[(name, count)].items() if not busy(count, run)}

    def chosen(name, count):
        """The idle rounds when there are any, else every round (marked busy)."""
        idle = idle_rounds(name, count)
        return (idle, "idle") if idle else (runs[(name, count)], "busy")

    def wall_ratio(name, count, rounds):
        own = runs[("sepfmt-export", count)]
        return statistics.median(
            rounds[run][0] / own[run][0] for run in rounds if run in own)

    for count in counts:
        for name, label in LABELS.items():
            if (name, count) not in runs:
                continue
            rounds, kind = chosen(name, count)
            entry = rounds.values()
            wall = statistics.median(run[0] for run in entry)
            cpu = statistics.median(run[1] for run in entry)
            peak = max(run[2] for run in entry)
            print(f"{label:34} {count:10,} {len(rounds):>3} {kind:4} {wall:8.2f} {cpu:8.2f} "
                  f"{peak / 1024:12.1f} {wall_ratio(name, count, rounds):21.2f}")
    small = min(counts)
    for name, count in sorted(instructions.items()):
        print(f"instructions of sepfmt-export's {name}s at {small:,} rows: "
              f"{count / small:,.0f} a row")

    def judged(text, name, count, value_of, limit, holds):
        if (name, count) not in runs or ("sepfmt-export", count) not in runs:
            return
        idle = idle_rounds(name, count)
        if not idle:
            rounds = runs[(name, count)]
            goal(text + " [no idle round: not judged]", value_of(rounds), limit, None)
            return
        value = value_of(idle)
        goal(text, value, limit, holds(value))

    def own_over(name, count, column):
        def value(rounds):
            own = runs[("sepfmt-export", count)]
            return statistics.median(own[run][column] / rounds[run][column]
                                     for run in rounds if run in own)
        return value

    big = 1000000
    judged("sepfmt-export at least 3x as fast as the Python csv round trip", "python-csv", big,
           lambda rounds: wall_ratio("python-csv", big, rounds), 3.0, lambda v: v >= 3.0)
    judged("sepfmt-export ahead of DuckDB with one thread (its wall / ours above 1)",
           "duckdb-1-thread", big, lambda rounds: wall_ratio("duckdb-1-thread", big, rounds), 1.0,
           lambda v: v > 1.0)
    for count, limit in ((1000000, 1.0), (10000000, 0.8)):
        judged(f"sepfmt-export at most {limit}x DuckDB's wall time with all its threads, "
               f"{count:,} rows", "duckdb-all-threads", count,
               own_over("duckdb-all-threads", count, 0), limit, lambda v, l=limit: v <= l)
        judged(f"sepfmt-export's CPU time at most DuckDB's with all its threads, {count:,} rows",
               "duckdb-all-threads", count, own_over("duckdb-all-threads", count, 1), 1.0,
               lambda v: v <= 1.0)
    if ("duckdb-all-threads", big) in runs:
        memory = (max(run[2] for run in runs[("sepfmt-export", big)].values()) /
                  max(run[2] for run in runs[("duckdb-all-threads", big)].values()))
        goal("sepfmt-export's peak memory a fraction of DuckDB's (below a tenth)", memory, 0.1,
             memory < 0.1)
    if ("sepfmt-export", 10000000) in runs:
        peak = max(run[2] for run in runs[("sepfmt-export", 10000000)].values()) / 1024
        goal("sepfmt-export's peak memory at 10,000,000 rows at most 64 MB", peak, 64.0,
             peak <= 64.0)
    for count in (1000000, 10000000):
        if ("sepfmt-export", count) in runs and ("sepfmt-export", small) in runs:
            growth = (max(run[2] for run in runs[("sepfmt-export", count)].values()) /
                      max(run[2] for run in runs[("sepfmt-export", small)].values()))
            goal(f"sepfmt-export peak memory flat ({count:,} within 10% of {small:,})", growth,
                 1.1, growth <= 1.1)

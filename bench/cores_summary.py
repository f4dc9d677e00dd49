#!/usr/bin/env python3
"""Medians and ranges of bench/cores_bench.sh's runs, and sepfmt-export's
ratios against the others, paired by round.

  python3 bench/cores_summary.py RESULTS/cores_runs.txt
"""
import statistics
import sys
from collections import defaultdict

runs = defaultdict(dict)  # (rows, cores) -> name -> round -> (wall, cpu, kib)
loads = defaultdict(list)
for line in open(sys.argv[1]):
    name, rows, cores, rnd, wall, cpu, kib, load1, busy = line.split()
    runs[(int(rows), cores)].setdefault(name, {})[int(rnd)] = (float(wall), float(cpu), int(kib))
    if name == 'sepfmt-export':
        loads[(int(rows), cores)].append(float(load1))


def spread(values):
    return f'{statistics.median(values):.3f} ({min(values):.3f}-{max(values):.3f})'


print('| rows | cores | command | rounds | wall s | CPU s | peak MB | sepfmt-export wall / this | CPU / this |')
print('|---:|---|---|---:|---|---|---:|---|---|')
for (rows, cores), names in sorted(runs.items()):
    ours = names['sepfmt-export']
    # sepfmt-export first, whichever command a round began with.
    for name, rounds in sorted(names.items(), key=lambda item: item[0] != 'sepfmt-export'):
        walls = [w for w, _, _ in rounds.values()]
        cpus = [c for _, c, _ in rounds.values()]
        peak = statistics.median(k for _, _, k in rounds.values()) / 1024
        paired = [r for r in rounds if r in ours]
        wall_ratio = [ours[r][0] / rounds[r][0] for r in paired if rounds[r][0] > 0]
        cpu_ratio = [ours[r][1] / rounds[r][1] for r in paired if rounds[r][1] > 0]
        print(f'| {rows:,} | {cores} | {name} | {len(rounds)} | {spread(walls)} | {spread(cpus)} '
              f'| {peak:.1f} | {spread(wall_ratio)} | {spread(cpu_ratio)} |')
    print(f'| {rows:,} | {cores} | load average (1 min) before the rounds | | '
          f'{spread(loads[(rows, cores)])} | | | | |')

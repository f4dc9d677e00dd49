#!/usr/bin/env bash
# The machine's load as a bench round finds it, before the round starts:
#   LOAD1 BUSY_CORES
# LOAD1 is the one-minute load average of /proc/loadavg; BUSY_CORES is how
# many cores other work kept busy over the last half second (from the
# counters of /proc/stat), which the bench's own earlier rounds, still in
# the load average for a minute, do not raise.
set -euo pipefail

# busy and total jiffies of all cores together
jiffies() {
  awk '/^cpu / {busy = $2 + $3 + $4 + $7 + $8 + $9; total = busy + $5 + $6; print busy, total}' /proc/stat
}

read -r busy0 total0 < <(jiffies)
sleep 0.5
read -r busy1 total1 < <(jiffies)
read -r load1 _ </proc/loadavg
awk -v l="$load1" -v b="$((busy1 - busy0))" -v t="$((total1 - total0))" -v n="$(nproc)" \
  'BEGIN {printf "%s %.2f\n", l, (t > 0 ? b / t * n : 0)}'

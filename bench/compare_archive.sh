#!/usr/bin/env bash
# Saves 10,000 records into a new archive and commits, and opens the
# archive with full verification, with two builds of bench_archive run in
# turn (A, B, B, A, ...) so that both see the same machine, beside SQLite
# doing the same work (bench_archive_sqlite.cpp, measured in both runs).
# Prints for each benchmark the median time (and CPU time) of each build, the read and
# write system calls and the peak memory per run, the ratios against
# SQLite, and the machine's load before and after.
#
# usage: bench/compare_archive.sh BEFORE_BINARY AFTER_BINARY [rounds] [core]
set -euo pipefail

before=${1:?the bench_archive binary of the build before}
after=${2:?the bench_archive binary of the build after}
rounds=${3:-7}
core=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then order=(before after); else order=(after before); fi
  for side in "${order[@]}"; do
    binary=$before
    [ "$side" = after ] && binary=$after
    taskset -c "$core" "$binary" --benchmark_filter='/10000$' --benchmark_min_time=0 \
      --benchmark_format=json >"$work/$side.$round.json" 2>/dev/null
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$rounds" <<'PY'
import glob
import json
import statistics
import sys

work, rounds = sys.argv[1], int(sys.argv[2])
runs = {"before": {}, "after": {}}
for side in runs:
    for path in glob.glob(f"{work}/{side}.*.json"):
        for b in json.load(open(path))["benchmarks"]:
            runs[side].setdefault(b["name"], []).append(b)

def median(side, name, field):
    values = [b[field] for b in runs[side].get(name, []) if field in b]
    return statistics.median(values) if values else float("nan")

pairs = [("BM_SaveAndCommit/10000", "BM_SqliteSaveAndCommit/10000"),
         ("BM_OpenWithFullVerification/10000", "BM_SqliteOpenAndReadAll/10000")]
print(f"medians of {rounds} runs each, one iteration a run")
print(f"{'work':36} {'side':7} {'ms':>8} {'cpu ms':>8} {'xSQLite':>8} {'writes':>7} {'reads':>7} {'peak MB':>8} {'growth MB':>9}")
for ours, theirs in pairs:
    sqlite_ms = statistics.median([median(s, theirs, "real_time") for s in runs])
    for side in ("before", "after"):
        ms = median(side, ours, "real_time")
        print(f"{ours:36} {side:7} {ms:8.1f} {median(side, ours, 'cpu_time'):8.1f} {ms / sqlite_ms:8.2f} "
              f"{median(side, ours, 'write calls'):7.0f} "
              f"{median(side, ours, 'read calls'):7.0f} {median(side, ours, 'peak RSS') / 1e6:8.1f} "
              f"{median(side, ours, 'peak RSS growth') / 1e6:9.1f}")
    print(f"{theirs:36} {'SQLite':7} {sqlite_ms:8.1f} {median('after', theirs, 'cpu_time'):8.1f} {1.0:8.2f} "
          f"{median('after', theirs, 'write calls'):7.0f} "
          f"{median('after', theirs, 'read calls'):7.0f} {median('after', theirs, 'peak RSS') / 1e6:8.1f} "
          f"{median('after', theirs, 'peak RSS growth') / 1e6:9.1f}")
PY

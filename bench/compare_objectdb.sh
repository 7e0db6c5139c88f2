#!/usr/bin/env bash
# Runs the object database's workloads (bench_objectdb_classes.cpp: add and
# commit, reopen and find each by ID, walk the class; 100,000 and 1,000,000
# objects) with two builds of bench_objectdb, beside SQLite doing the same
# work (bench_objectdb_sqlite.cpp, from the second build). Every run is a
# process of its own with one benchmark in it, the two builds and SQLite
# taking turns (before, after, SQLite; then the other way round), so that
# all three see the same machine. Prints for each workload the median time
# (and CPU time) of each side, the ratio against SQLite, the peak resident
# memory of the benchmark's runs and its growth over a run, the write and
# read calls, the file's size and the records' stored bytes, and the
# machine's load before and after.
#
# usage: bench/compare_objectdb.sh BEFORE_BINARY AFTER_BINARY [rounds] [core]
# (with a core, every run is pinned to it)
set -euo pipefail

before=${1:?the bench_objectdb binary of the build before}
after=${2:?the bench_objectdb binary of the build after}
rounds=${3:-5}
core=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pin=()
[ -n "$core" ] && pin=(taskset -c "$core")
workloads=(AddCommit ReopenFindAll IterateAll)
declare -A sqlite=([AddCommit]=SqliteAddCommit [ReopenFindAll]=SqliteReopenFindAll [IterateAll]=SqliteScan)

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2)); then order=(before after sqlite); else order=(sqlite after before); fi
  for n in 100000 1000000; do
    for workload in "${workloads[@]}"; do
      for side in "${order[@]}"; do
        binary=$after name=BM_$workload
        [ "$side" = before ] && binary=$before
        [ "$side" = sqlite ] && name=BM_${sqlite[$workload]}
        "${pin[@]}" "$binary" --benchmark_filter="^$name/$n\$" --benchmark_min_time=0 \
          --benchmark_format=json >"$work/$side.$workload.$n.$round.json" 2>/dev/null
      done
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$rounds" <<'PY'
import glob
import json
import math
import statistics
import sys

work, rounds = sys.argv[1], int(sys.argv[2])
runs = {}
for path in glob.glob(f"{work}/*.json"):
    side, workload, n = path.rsplit("/", 1)[1].split(".")[:3]
    for b in json.load(open(path))["benchmarks"]:
        runs.setdefault((side, workload, n), []).append(b)

def median(key, field):
    values = [b[field] for b in runs.get(key, []) if field in b]
    return statistics.median(values) if values else math.nan

print(f"medians of {rounds} runs each, one benchmark a process; MB = 10^6 bytes")
print(f"{'work':24} {'side':7} {'ms':>8} {'cpu ms':>8} {'xSQLite':>8} {'peak MB':>8} {'growth MB':>9} "
      f"{'writes':>7} {'reads':>7} {'file MB':>8} {'records MB':>10}")
for n in ("100000", "1000000"):
    for workload in ("AddCommit", "ReopenFindAll", "IterateAll"):
        sqlite_ms = median(("sqlite", workload, n), "real_time")
        for side in ("before", "after", "sqlite"):
            key = (side, workload, n)
            ms = median(key, "real_time")
            print(f"{workload + '/' + n:24} {side:7} {ms:8.1f} {median(key, 'cpu_time'):8.1f} {ms / sqlite_ms:8.2f} "
                  f"{median(key, 'peak RSS') / 1e6:8.1f} {median(key, 'peak RSS growth') / 1e6:9.1f} "
                  f"{median(key, 'write calls'):7.0f} {median(key, 'read calls'):7.0f} "
                  f"{median(key, 'file bytes') / 1e6:8.1f} {median(key, 'record bytes') / 1e6:10.1f}")
PY

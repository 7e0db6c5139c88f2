#!/usr/bin/env bash
# Times the sequence import against Biopython's SeqIO (Debian's
# python3-biopython, run as an outside reader for timing only) on files
# generated here from a fixed seed, in two parts.
#
# Large entries, each side timed inside its process, best of three, page
# cache warm:
#   - a GenBank file of about 10 MB: one record of about 7.5 million bases
#     with 2,000 CDS, exon and intron lines;
#   - a FASTA file of about 100 MB: 100 entries of about 1 million bases,
#     60-character lines.
# Ours is bench_seqimport (the import road: pre-reading and reading),
# Biopython's is SeqIO.parse over every record with each sequence turned
# into bytes. Prints both times, the ratio Biopython / ours, the peak-RSS
# growth of our import against the bases read.
#
# Many entries, each side as a whole process under /usr/bin/time -v (wall
# time and peak resident set), best of three:
#   - a FASTA file of 200,000 entries of 4 bases (about 2.7 MB);
#   - an IG file of 20,000 entries of 100 bases (about 2.5 MB).
# Ours is seqimport-json (start-up, pre-reading, the read into the list of
# further entries, and every entry written out as JSON to /dev/null),
# Biopython's is the same SeqIO loop. Prints a table of both with the
# ratios ours / Biopython.
#
# The machine's load is printed before and after each part.
#
# usage: bench/compare_seqimport.sh [build dir] [work dir]
set -euo pipefail

build=${1:-build/release}
work=${2:-$(mktemp -d)}
bench="$build/bench/bench_seqimport"
tool="$build/converter/import/seqimport-json"
python=/usr/bin/python3
[ -x "$bench" ] || { echo "no $bench: build the Release configuration first"; exit 1; }
[ -x "$tool" ] || { echo "no $tool: build the Release configuration first"; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time (apt-get install time)"; exit 1; }
"$python" -c "import Bio" 2>/dev/null || { echo "Biopython is not installed (apt-get install python3-biopython)"; exit 1; }
mkdir -p "$work"

"$python" - "$work" <<'PY'
import os
import random
import sys

work = sys.argv[1]
rng = random.Random(33)

def bases(n):
    return "".join(rng.choices("ACGT", k=n))

gb = os.path.join(work, "large.gb")
if not os.path.exists(gb):
    n = 7_500_000
    seq = bases(n).lower()
    lines = ["LOCUS       large              %d bp    DNA     linear   SYN 13-DEC-2026" % n,
             "DEFINITION  generated record.",
             "FEATURES             Location/Qualifiers",
             "     source          1..%d" % n]
    for i in range(2000):
        kind = ("CDS", "exon", "intron")[i % 3]
        start = rng.randint(1, n - 1000)
        lines.append("     %-16s%d..%d" % (kind, start, start + rng.randint(10, 999)))
    lines.append("ORIGIN")
    for at in range(0, n, 60):
        chunk = seq[at:at + 60]
        lines.append("%9d %s" % (at + 1, " ".join(chunk[j:j + 10] for j in range(0, len(chunk), 10))))
    lines.append("//")
    with open(gb, "w") as fh:
        fh.write("\n".join(lines) + "\n")

fa = os.path.join(work, "large.fa")
if not os.path.exists(fa):
    with open(fa, "w") as fh:
        for e in range(100):
            seq = bases(1_000_000 + rng.randint(-1000, 1000))
            fh.write(">entry%d, generated\n" % e)
            fh.write("\n".join(seq[j:j + 60] for j in range(0, len(seq), 60)) + "\n")

many_fa = os.path.join(work, "many.fa")
if not os.path.exists(many_fa):
    with open(many_fa, "w") as fh:
        for e in range(200_000):
            fh.write(">e%d\n%s\n" % (e, bases(4)))

many_ig = os.path.join(work, "many.ig")
if not os.path.exists(many_ig):
    with open(many_ig, "w") as fh:
        for e in range(20_000):
            seq = bases(100)
            fh.write("; entry %d\nig%d\n%s\n%s1\n" % (e, e, seq[:60], seq[60:]))
PY

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for pair in "large.gb genbank" "large.fa fasta"; do
  set -- $pair
  file="$work/$1" format=$2
  cat "$file" > /dev/null  # page cache warm
  ours_out=$("$bench" "$file" --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null)
  read -r ours rss bases < <(printf '%s' "$ours_out" | "$python" -c '
import json, sys
text = sys.stdin.read()
first, rest = text.split("\n", 1)
_, rss, _, bases = first.split()
runs = [b for b in json.loads(rest)["benchmarks"] if b.get("run_type") == "iteration"]
print(min(b["real_time"] for b in runs) / 1000.0, rss, bases)')
  theirs=$("$python" - "$file" "$format" <<'PY'
import sys, time
from Bio import SeqIO
path, fmt = sys.argv[1], sys.argv[2]
best = None
for _ in range(3):
    start = time.perf_counter()
    for record in SeqIO.parse(path, fmt):
        bytes(record.seq)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
print(best)
PY
)
  "$python" - "$1" "$ours" "$theirs" "$rss" "$bases" "$(stat -c %s "$file")" <<'PY'
import sys
name, ours, theirs, rss, bases, size = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
print(f"{name}: {size / 1e6:.1f} MB, {bases} bases: ours {ours:.3f} s, Biopython {theirs:.3f} s, "
      f"Biopython/ours {theirs / ours:.1f}x; peak RSS growth {rss / 1e6:.1f} MB = {rss / bases:.2f} bytes/base")
PY
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Many entries: whole processes under /usr/bin/time -v.
cat > "$work/seqio.py" <<'PY'
import sys
from Bio import SeqIO
for record in SeqIO.parse(sys.argv[1], sys.argv[2]):
    bytes(record.seq)
PY
# "seconds kilobytes": the least wall time of three runs and the largest
# peak resident set among them.
best_of_three() {
  local best="" peak=0 line t k
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$work/time.txt" "$@" > /dev/null 2> /dev/null
    line=$(awk -F': ' '
      /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + p[i] }
      /Maximum resident set size/ { k = $2 }
      END { print s, k }' "$work/time.txt")
    read -r t k <<< "$line"
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    [ "$k" -gt "$peak" ] && peak=$k
  done
  echo "$best $peak"
}
echo
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-10s %10s %10s %12s %12s %9s %9s\n' file "ours s" "ours MB" "Biopython s" "Biopython MB" "time x" "memory x"
for pair in "many.fa fasta" "many.ig ig"; do
  set -- $pair
  file="$work/$1"
  cat "$file" > /dev/null
  read -r ot ok < <(best_of_three "$tool" "$file")
  read -r bt bk < <(best_of_three "$python" "$work/seqio.py" "$file" "$2")
  awk -v f="$1" -v ot="$ot" -v ok="$ok" -v bt="$bt" -v bk="$bk" 'BEGIN {
    printf "%-10s %10.2f %10.1f %12.2f %12.1f %9.2f %9.2f\n", f, ot, ok / 1024, bt, bk / 1024, ot / bt, ok / bk }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

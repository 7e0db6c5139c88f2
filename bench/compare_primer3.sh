#!/usr/bin/env bash
# Times the FullWork DNA PCR and TaqMan searches against primer3_core
# (Debian's primer3 package, run as an outside program for timing only) on
# the same uniform random templates, made by bench_primer_search itself.
# Whole processes are timed side by side, interleaved, several rounds; the
# median of each is reported with the ratio ours / primer3.
#
# Limits matched on both sides: Tm 58/59/60 (primer3's Breslauer formula
# without salt correction, 50 mM monovalent salt, 50 nM DNA), primers of 9
# to 36 bases (optimum 20), products of 50 to 150, 200 pairs returned, GC
# 20 to 80, pair Tm difference 2, product Tm at most 85, no thermodynamic
# alignments, self and pair complementarity 8 any / 4 end, runs of at most
# 4 equal bases. The TaqMan pick adds an internal oligo of Tm 68 to 70, 9
# to 36 bases, GC 30 to 80, not starting with G.
#
# usage: bench/compare_primer3.sh [build dir] [rounds] [threads]
#   threads: comparison threads of our engine (default 1, one core)
set -euo pipefail

build=${1:-build/release}
rounds=${2:-5}
threads=${3:-1}
bench="$build/bench/bench_primer_search"
command -v primer3_core >/dev/null || { echo "primer3_core is not installed (apt-get install primer3)"; exit 1; }
[ -x "$bench" ] || { echo "no $bench: build the Release configuration first"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# primer3 input for a template; $2 = 1 adds the internal oligo.
primer3_input() {
  local template=$1 internal=$2
  cat <<EOF
SEQUENCE_ID=template
SEQUENCE_TEMPLATE=$template
PRIMER_TASK=generic
PRIMER_PICK_LEFT_PRIMER=1
PRIMER_PICK_RIGHT_PRIMER=1
PRIMER_PICK_INTERNAL_OLIGO=$internal
PRIMER_TM_FORMULA=0
PRIMER_SALT_CORRECTIONS=0
PRIMER_SALT_MONOVALENT=50
PRIMER_SALT_DIVALENT=0
PRIMER_DNTP_CONC=0
PRIMER_DNA_CONC=50
PRIMER_MIN_TM=58
PRIMER_OPT_TM=59
PRIMER_MAX_TM=60
PRIMER_MIN_SIZE=9
PRIMER_OPT_SIZE=20
PRIMER_MAX_SIZE=36
PRIMER_PRODUCT_SIZE_RANGE=50-150
PRIMER_NUM_RETURN=200
PRIMER_MIN_GC=20
PRIMER_MAX_GC=80
PRIMER_THERMODYNAMIC_OLIGO_ALIGNMENT=0
PRIMER_THERMODYNAMIC_TEMPLATE_ALIGNMENT=0
PRIMER_PAIR_MAX_DIFF_TM=2
PRIMER_PRODUCT_MAX_TM=85
PRIMER_MAX_POLY_X=4
PRIMER_MAX_SELF_ANY=8
PRIMER_MAX_SELF_END=4
PRIMER_PAIR_MAX_COMPL_ANY=8
PRIMER_PAIR_MAX_COMPL_END=4
PRIMER_INTERNAL_MIN_TM=68
PRIMER_INTERNAL_OPT_TM=69
PRIMER_INTERNAL_MAX_TM=70
PRIMER_INTERNAL_MIN_SIZE=9
PRIMER_INTERNAL_OPT_SIZE=20
PRIMER_INTERNAL_MAX_SIZE=36
PRIMER_INTERNAL_MIN_GC=30
PRIMER_INTERNAL_MAX_GC=80
PRIMER_INTERNAL_MUST_MATCH_FIVE_PRIME=hnnnn
PRIMER_INTERNAL_SALT_MONOVALENT=50
PRIMER_INTERNAL_SALT_DIVALENT=0
PRIMER_INTERNAL_DNTP_CONC=0
PRIMER_INTERNAL_DNA_CONC=50
=
EOF
}

# Wall seconds of one command (its output to the file $1).
seconds() {
  local out=$1
  shift
  local t0 t1
  t0=$(date +%s.%N)
  "$@" >"$out"
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

printf '%-8s %7s %10s %10s %7s %14s\n' kind size ours_s primer3_s ratio "kept/returned"
for spec in dnapcr:2500 dnapcr:5000 dnapcr:10000 dnapcr:20000 dnapcr:40000 taqman:5000 taqman:10000 taqman:20000; do
  kind=${spec%%:*}
  size=${spec#*:}
  internal=0
  [ "$kind" = taqman ] && internal=1
  "$bench" --template="$size" >"$work/template"
  primer3_input "$(cat "$work/template")" "$internal" >"$work/p3.in"
  : >"$work/ours.t"
  : >"$work/p3.t"
  for _ in $(seq "$rounds"); do
    seconds "$work/ours.out" "$bench" --threads="$threads" --search="$kind:$size" >>"$work/ours.t"
    seconds "$work/p3.out" primer3_core "$work/p3.in" >>"$work/p3.t"
  done
  ours=$(median <"$work/ours.t")
  theirs=$(median <"$work/p3.t")
  kept=$(sed -E 's/.*: ([0-9]+) kept.*/\1/' "$work/ours.out")
  returned=$(sed -n 's/^PRIMER_PAIR_NUM_RETURNED=//p' "$work/p3.out")
  printf '%-8s %7s %10.3f %10.3f %7.2f %14s\n' "$kind" "$size" "$ours" "$theirs" "$(echo "$ours / $theirs" | bc -l)" \
    "$kept/$returned"
done

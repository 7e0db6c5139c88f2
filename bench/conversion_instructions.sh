#!/usr/bin/env bash
# Instructions (valgrind's callgrind) of the conversion's fixed and per-node
# costs; counts do not depend on how busy the machine is, as times do.
#   process:  one whole `OVXToXML --convert` of a small sample, beside
#             `xmllint --noout` of its output and `cp` of it;
#   per pair: building and writing the tree of the 20 kb document with 200
#             pairs in-process (BM_ConvertLargeDocument/20000/200), divided
#             by the conversions made and the pairs.
# Figures come from the Release build.
# Usage: bench/conversion_instructions.sh BUILD_DIR [IN.ovx]
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR [IN.ovx]}")
input=$(realpath "${2:-$build/samples/1-dna-pcr.ovx}")
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/.config

# Total instructions of a command.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$@" >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    exit 1
  }
  sed -n 's/^summary: //p' "$work/cg"
}

"$build/converter/export/OVXToXML" --convert "$input" "$work/out.xml"
process=$(count "$build/converter/export/OVXToXML" --convert "$input" "$work/out2.xml")
xmllint=$(count xmllint --noout "$work/out.xml")
copy=$(count cp "$work/out.xml" "$work/copy.xml")
echo "process: OVXToXML=$process xmllint=$xmllint cp=$copy" \
     "ratio_to_xmllint=$(awk -v a="$process" -v b="$xmllint" 'BEGIN {printf "%.2f", a / b}')"

# The tree's building and writing only, with the number of conversions.
valgrind --tool=callgrind --callgrind-out-file="$work/cg" \
  --toggle-collect='BuildConverterDocument*' --toggle-collect='WriteDocumentFile*' \
  "$build/bench/bench_converter" --benchmark_filter='BM_ConvertLargeDocument/20000/200' \
  --benchmark_min_time=0.0001 >/dev/null 2>"$work/err"
python3 - "$work/cg" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
total = int(re.search(r"^summary: (\d+)", text, re.M).group(1))
# Calls of the builder: the lines after a call record naming it.
names = dict(re.findall(r"^c?fn=\((\d+)\) (.*)$", text, re.M))
builder = {i for i, n in names.items() if n.startswith("BuildConverterDocument")}
conversions = 0
for callee, calls in re.findall(r"^cfn=\((\d+)\).*\ncalls=(\d+)", text, re.M):
    if callee in builder:
        conversions += int(calls)
pairs = 200
print(f"per pair: instructions={total} conversions={conversions} "
      f"per_pair={total / max(conversions, 1) / pairs:.0f}")
PY

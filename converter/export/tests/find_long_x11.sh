#!/usr/bin/env bash
# Sequence > Find Sequence (Control+F) in long designs on a real X server (a
# private Xvfb with the window manager openbox), driven by xdotool as a
# person drives it; ImageMagick's import photographs the frame after each
# step, polling for its drawn state:
#  1 a sequence of 150,000 bases (a linear congruential generator's top two
#    bits, seed 12345, so that 25 of its bases lie only where they were
#    taken from)
#    imported into a new DNA PCR document: its Sequence page shows the
#    first lines, nothing selected;
#  2 Control+F, the 25 bases at 10,001 typed and Return: the selection
#    fields change (to 10001 and 10025), and the editor shows the found
#    bases selected (their highlight in the editor's view);
#  3 the same for the 25 bases at 100,001 (found after the selection);
#  4 a second design of 1,000,000 bases, the 25 bases at 500,001: shown
#    selected as well.
# The pictures were looked at: the first lines before each find; after
# each, the editor scrolled so that the line of the found bases stands at
# its bottom, the bases highlighted and underlined as a search hit, the
# selection fields reading the found range.
# Usage (under dbus-run-session):
#   find_long_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots find-long-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import, openbox or convert is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" find-long-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/find-long-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# Writes a FASTA file FILE of N bases of the generator and prints the 25
# bases at each of the places AT... (1-based).
write_bases() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
path, n, places = sys.argv[1], int(sys.argv[2]), [int(a) for a in sys.argv[3:]]
seed, out = 12345, []
for _ in range(n):
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    out.append("ACGT"[seed >> 30])
text = "".join(out)
with open(path, "w") as f:
    f.write(">long\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
for at in places:
    word = text[at - 1:at + 24]
    if text.find(word) != at - 1:
        sys.exit("the bases at %d lie elsewhere too" % at)
    print(word)
PY
}
mapfile -t short < <(write_bases "$work/150k.fa" 150000 10001 100001)
mapfile -t long < <(write_bases "$work/1m.fa" 1000000 500001)
[ "${#short[@]}" = 2 ] && [ "${#long[@]}" = 1 ] || fail "the sequence files were not written"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# The first design's page (the frame fills the screen; each new window
# stands OFFSET pixels right of and below the one before): the editor's
# view along h 57-767, v 144-564; the selection fields at 547, 74 and 647,
# 74 of the first. The selected bases are drawn on the highlight colour
# (CCCCFF), which nothing else on the page has: the found bases are shown
# when the editor's view holds at least 1,000 of its pixels (25 bases of
# 7 x 14 pixels, less their letters).
offset=0
found_shown() { [ "$(count_in "$1" 660 420 $((67 + offset)) $((144 + offset)) CCCCFF)" -ge 1000 ]; }

# Finds BASES (Control+F, the bases typed into the dialog's sequence field,
# Return), photographs the result into STEP's picture and checks that the
# selection fields changed and the found bases show in the editor.
find_bases() {
  local step=$1 bases=$2 before
  photograph "$work/before-$step.png" || fail "no picture before find $step"
  before=$(signature "$work/before-$step.png" "74x16+$((547 + offset))+$((74 + offset))")
  xdotool key --window "$id" ctrl+f
  sleep 1
  xdotool type --window "$id" --delay 20 "$bases"
  xdotool key --window "$id" Return
  xdotool mousemove --window "$id" 1000 700
  shoot_until_changed "$shots/find-long-$step.png" "find $step changed no selection field" \
    "74x16+$((547 + offset))+$((74 + offset))" "$before"
  shoot_until_check "$shots/find-long-$step.png" "find $step: the found bases were not shown in the editor" \
    found_shown
}

new_dna_document_importing "$scripts" "$work/150k.fa" 60
tools_palette_aside
shoot_until "$shots/find-long-1-start.png" "the design's first lines were not drawn" "300,30=000080"
found_shown "$shots/find-long-1-start.png" && fail "the editor shows a selection before any find"
find_bases 2-at-10001 "${short[0]}"
find_bases 3-at-100001 "${short[1]}"

new_dna_document_importing "$scripts" "$work/1m.fa" 120
offset=16
shoot_until "$shots/find-long-4-start.png" "the second design was not drawn" "300,39=000080"
found_shown "$shots/find-long-4-start.png" && fail "the second design shows a selection before any find"
find_bases 5-at-500001 "${long[0]}"
echo "find long x11: the bases found at 10,001 and 100,001 of 150,000 and at 500,001 of 1,000,000 were shown selected"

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
#  3b the 25 bases at 140,001, some 39,000 pixels down the editor, then
#    six clicks on the editor's down arrow (find-long-3b-*-scrolled.png):
#    the highlight moves up with the text, over the same bases;
#  4 a second design of 1,000,000 bases, the 25 bases at 500,001: shown
#    selected as well; 6 the 25 bases at 504,951 and six clicks on the down
#    arrow, the highlight moving with them;
#  7 the program started again with its frame kept 35 pixels shorter
#    (client area 1016 x 676): a 600-base design, then the 150,000 bases in
#    a second design, whose window, staggered 16 pixels lower, reaches down
#    behind the Primer Data window (over the bottom of the editor's view);
#  8, 9 the 25 bases at 140,001 and at 149,951 (the last line): shown above
#    the Primer Data window.
# The pictures were looked at: the first lines before each find; after
# each, the editor scrolled so that the line of the found bases stands at
# its bottom, the bases highlighted and underlined as a search hit, the
# selection fields reading the found range; after the six clicks, the
# found line (with its highlight and underline) 96 pixels higher and seven
# lines more below it; in the shorter frame, the found line just above
# the Primer Data window's title bar, and for the last line the editor's
# white below it, under that window. With the highlight's region kept
# while the editor scrolled, 3b showed the highlight still on the view's
# bottom row over bases 140,351-140,375 and the run failed there; with the
# reveal blind to the floating windows, 8 showed the found line under the
# Primer Data window and the run failed there.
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
mapfile -t short < <(write_bases "$work/150k.fa" 150000 10001 100001 140001 149951)
mapfile -t long < <(write_bases "$work/1m.fa" 1000000 500001 504951)
[ "${#short[@]}" = 4 ] && [ "${#long[@]}" = 2 ] || fail "the sequence files were not written"
write_design_sequence "$work/design.fa"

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
found_check=found_shown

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
    "$found_check"
}

# The box of the highlight colour's pixels within the editor's view in
# FILE, as W H LEFT TOP in the picture; nothing when it shows none.
highlight_box() {
  local left=$((57 + offset)) top=$((144 + offset)) box
  [ "$(count_in "$1" 710 $((420 - offset)) $left $top CCCCFF)" -gt 0 ] || return 0
  box=$(convert "$1" -crop "710x$((420 - offset))+$left+$top" +repage -fill black +opaque "#CCCCFF" \
    -format "%@" info:)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} $((left + BASH_REMATCH[3])) $((top + BASH_REMATCH[4]))"
}

# After find STEP, once the editor's picture is still: clicks the editor's
# down arrow six times (the bar beside the view, its arrow at h 775, v 556
# of the first window) and checks that the highlight moved up with the
# text: its box at least 96 pixels (six steps of 16) higher than before,
# over the same pixels, bases and all.
scroll_past_found() {
  local step=$1 found=$work/found-$1.png w h left top
  until_settled "$found" "find $step" "710x$((420 - offset))+$((57 + offset))+$((144 + offset))" photograph "$found"
  read -r w h left top < <(highlight_box "$found") || fail "find $step shows no highlight"
  moved_with_text() {
    local now nw nh nleft ntop
    now=$(highlight_box "$1")
    [ -n "$now" ] || return 1
    read -r nw nh nleft ntop <<<"$now"
    [ "$nw x $nh" = "$w x $h" ] && [ "$nleft" = "$left" ] && [ "$ntop" -le $((top - 96)) ] &&
      same_crop "${w}x${h}+$nleft+$ntop" "$1" "$found" "${w}x${h}+$left+$top"
  }
  xdotool mousemove --window "$id" $((775 + offset)) 556 click --repeat 6 --delay 200 1
  xdotool mousemove --window "$id" 1000 700
  shoot_until_check "$shots/find-long-$step-scrolled.png" \
    "find $step: the highlight did not move up with the selected bases after six clicks on the down arrow" \
    moved_with_text
}

new_dna_document_importing "$scripts" "$work/150k.fa" 60
tools_palette_aside
shoot_until "$shots/find-long-1-start.png" "the design's first lines were not drawn" "300,30=000080"
found_shown "$shots/find-long-1-start.png" && fail "the editor shows a selection before any find"
find_bases 2-at-10001 "${short[0]}"
find_bases 3-at-100001 "${short[1]}"
find_bases 3b-at-140001 "${short[2]}"
scroll_past_found 3b-at-140001

new_dna_document_importing "$scripts" "$work/1m.fa" 120
offset=16
shoot_until "$shots/find-long-4-start.png" "the second design was not drawn" "300,39=000080"
found_shown "$shots/find-long-4-start.png" && fail "the second design shows a selection before any find"
find_bases 5-at-500001 "${long[0]}"
find_bases 6-at-504951 "${long[1]}"
scroll_past_found 6-at-504951

# A frame kept 35 pixels shorter (client area 1016 x 676) at the next
# start: the second design's window, staggered 16 pixels below the first
# (a 600-base design), reaches down behind the Primer Data window (from v
# 567, along h 16-574), which covers the bottom of the editor's view (v
# 160-634): the found bases are shown when the view holds at least 1,000
# pixels of the highlight colour above that window.
kill_program_unasked
mkdir -p "$XDG_CONFIG_HOME/Ampliscribe"
printf '[FRAME]\nMaximized=0\nleft=0\ntop=0\nright=1024\nbottom=703\n' >"$XDG_CONFIG_HOME/Ampliscribe/OVXToXML.INI"
start_program_shown "$program" "$xframe" "$scripts"
read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000)
expect "$width x $height" "1016 x 676" "the frame's kept size"
new_dna_document_importing "$scripts" "$work/design.fa"
new_dna_document_importing "$scripts" "$work/150k.fa" 60
offset=16
found_clear() { [ "$(count_in "$1" 660 $((567 - 160)) 83 160 CCCCFF)" -ge 1000 ]; }
found_check=found_clear
shoot_until "$shots/find-long-7-start-covered.png" "the second design was not drawn behind the Primer Data window" \
  "300,39=000080" "300,575=000080" "700,620=FFFFFF"
find_bases 8-covered-at-140001 "${short[2]}"
find_bases 9-covered-at-149951 "${short[3]}"

echo "find long x11: the bases found at 10,001, 100,001 and 140,001 of 150,000 and at 500,001 and 504,951 of" \
  "1,000,000 were shown selected, the highlight moving with them as the editor scrolled, and clear of the" \
  "Primer Data window over a staggered window's editor"

#!/usr/bin/env bash
# A multiplex design's Sequence page shows the sequence its pop-up names, on
# a real X server (a private Xvfb with the window manager openbox), in one
# start of the program, with the test kit's own drag source (xdragsource) as
# a file manager. The files are the test's own FASTA texts: three.fasta,
# entries "first, a" of 60 bases, "second, b" of 100 and "third, c" of 140,
# each drawn from letters of its own (A and C, G and T, all four); and
# search.fasta, entries "first, search", "second, search" and "third,
# search" of 700, 800 and 900 bases drawn from A and T but for 460 bases
# from all four around bases 201..260 of the second and around a target in
# brackets of the first (bases 301..360) and the third (401..460), so that
# primers match near those places alone.
#  01 New > Multiplex PCR; three.fasta dropped on its editor: taken, and the
#     page shows the last entry: the pop-up reads "third", Length 140, the
#     editor three lines of bases (multiplex-current-01-third.png);
#  02 the pop-up's "second" chosen with the mouse: at once Length reads 100
#     and the editor holds two lines, the second entry's bases
#     (multiplex-current-02-second.png);
#  03 the Tools palette's target tool and a drag over bases 21..40: a green
#     target there, the Selection fields 21 to 40
#     (multiplex-current-03-target.png);
#  04 "first" chosen: Length 60, its bases, no green, the Selection 1 to 1;
#     "third" chosen: the page as in 01 (multiplex-current-04-third-again.png);
#     "second" again: the target as drawn in 03; closed unsaved;
#  05 a second new design, search.fasta set as its sequence file by a script
#     ('seqf' over the bus): answered 0; "second" chosen, the target tool
#     dragged over bases 201..260 (line 5 to line 6): green there
#     (multiplex-current-05-target.png);
#  06 Control+R: the search ends with sets of three amplicons, listed in the
#     Multiplex Set Data window (multiplex-current-06-searched.png);
#  07 File > Export writes the design; the program's own --convert of it
#     gives the three sequences, and every set's pair on the second
#     sequence spans bases 201..260, the pairs on the first and third their
#     own targets.
# The pictures are probed; a person looked at each once to read the pop-up's
# name, the Length and Selection fields, the bases and the green targets.
# Closing the frame asks about the second design; Don't Save ends the
# program with 0.
# Usage (under dbus-run-session):
#   multiplex_current_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" multiplex-current-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/multiplex-current-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX

three=$work/files/three.fasta search=$work/files/search.fasta
/usr/bin/python3 - "$three" "$search" <<'PY'
import random, sys
rng = random.Random(110)
def lines(text):
    return "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60))
with open(sys.argv[1], "w") as f:
    for name, note, n, letters in (("first", "a", 60, "AC"), ("second", "b", 100, "GT"), ("third", "c", 140, "ACGT")):
        f.write(">%s, %s\n%s" % (name, note, lines("".join(rng.choice(letters) for _ in range(n)))))
with open(sys.argv[2], "w") as f:
    for name, n, at, bracket in (("first", 700, 300, True), ("second", 800, 200, False), ("third", 900, 400, True)):
        bases = [rng.choice("AT") for _ in range(n)]
        for i in range(at - 200, at + 260):
            bases[i] = rng.choice("ACGT")
        text = "".join(bases)
        if bracket:
            text = text[:at] + "[" + text[at:at + 60] + "]" + text[at + 60:]
        f.write(">%s, search\n%s" % (name, lines(text)))
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

# Where things are (measured once on the pictures, which a person looked
# at; the design's window `at` pixels right of and below the first place;
# the page's pop-up, Length, editor and target tool are the kit's):
# New > Multiplex PCR, the fifth item of the menu at 115; the window's title
# bar along v 30; the Selection's first and last base at 547 and 647, 74;
# the Multiplex Set Data window's rows of amplicons from v 597, 16 pixels
# apart, in 340 x 8 from h 40; the alert's grey body (316, 240 on its left
# edge) and its dark shadow on the right (701, 240).
teal=008080 grey=C0C0C0 shadow=404040 green=00BB00
alert_shown=("316,240=$grey" "701,240=$shadow")
selection_end() { echo "74x16+$((647 + at))+$((74 + at))"; }
# Ink (black) in the text of line K.
ink_on_line() { black_in "$1" "440x12+$((59 + at))+$((145 + at + 14 * ($2 - 1)))"; }
# Whether the editor holds exactly N lines of bases.
lines_are() { [ "$(ink_on_line "$1" "$2")" -gt 100 ] && [ "$(ink_on_line "$1" $(($2 + 1)))" = 0 ]; }
no_alert() { [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]; }

# 01: three.fasta dropped on a new design: the third entry shown.
new_multiplex_design 1
expect "$at" 0 "the first design's offset from its place"
"$xdrag" "$id" --files "$three" -- 300,300 >"$work/drop.out" 2>&1 || fail "the drop failed: $(cat "$work/drop.out")"
grep -q '^finished accept' "$work/drop.out" || fail "the drop was refused: $(cat "$work/drop.out")"
wait_for_document_property "Multiplex #1" seql 60 "the dropped file's first sequence (a script reads the first)"
third_shown() { lines_are "$1" 3 && no_alert "$1"; }
shoot_until_check "$shots/multiplex-current-01-third.png" \
  "the page does not show the third entry's three lines after the drop" third_shown
third=$shots/multiplex-current-01-third.png

# 02: "second" chosen: Length and bases follow at once.
choose_multiplex_sequence 2 3 "$shots/multiplex-current-02-second.png"
second=$shots/multiplex-current-02-second.png
lines_are "$second" 2 || fail "the editor does not hold the second entry's two lines"
! same_crop "$(multiplex_popup_crop)" "$second" "$third" || fail "the pop-up still reads as before"
! same_crop "$(multiplex_editor_crop)" "$second" "$third" || fail "the editor's bases did not change"

# 03: a target drawn with the editor's tool over bases 21..40 of the second.
draw_multiplex_target 21 1 40 1
target_21() {
  [ "$(multiplex_green_at "$1" 21 1)" -gt 0 ] && [ "$(multiplex_green_at "$1" 40 1)" -gt 0 ] &&
    [ "$(multiplex_green_at "$1" 20 1)" = 0 ] && [ "$(multiplex_green_at "$1" 41 1)" = 0 ]
}
shoot_until_check "$shots/multiplex-current-03-target.png" "the target over bases 21..40 was not drawn" target_21
targeted=$shots/multiplex-current-03-target.png
! same_crop "$(selection_end)" "$targeted" "$third" || fail "the Selection's last base still reads 1"

# 04: "first": its own length, bases and selection, no green; "third": as
# after the drop; "second": the target as drawn.
choose_multiplex_sequence 1 2 "$work/first.png"
lines_are "$work/first.png" 2 || fail "the editor does not hold the first entry's two lines"
! same_crop "$(multiplex_length_field)" "$work/first.png" "$second" ||
  fail "the first entry's Length reads as the second's"
! same_crop "$(multiplex_editor_crop)" "$work/first.png" "$second" ||
  fail "the first entry's bases read as the second's"
same_crop "$(selection_end)" "$work/first.png" "$third" || fail "the first entry's Selection is not its own"
[ "$(count_in "$work/first.png" 700 370 57 144 $green)" = 0 ] || fail "green shows on the first entry"
choose_multiplex_sequence 3 1 "$shots/multiplex-current-04-third-again.png"
for crop in "$(multiplex_popup_crop)" "$(multiplex_length_field)" "$(multiplex_editor_crop)"; do
  same_crop "$crop" "$shots/multiplex-current-04-third-again.png" "$third" ||
    fail "the third entry chosen again does not read as after the drop ($crop)"
done
choose_multiplex_sequence 2 3 "$work/second-again.png"
same_crop "$(multiplex_editor_crop)" "$work/second-again.png" "$targeted" ||
  fail "the second entry's target is not as drawn"
xdotool key --window "$id" ctrl+w
shoot_until "$work/question.png" "closing the first design did not ask" "${alert_shown[@]}"
xdotool mousemove --window "$id" 388 276 click 1
shoot_until "$work/first-closed.png" "the first design did not close" "300,30=$teal"

# 05: search.fasta as a second design's sequence file, set by a script;
# "second" chosen and a target drawn over bases 201..260.
new_multiplex_design 2
read -r error length < <(set_sequence_file "Multiplex #2" "$search")
expect "$error $length" "0 700" "the script's 'seqf' of search.fasta (error, bases of the first)"
shoot_until_check "$work/search-third.png" "the third search entry was not shown" no_alert
choose_multiplex_sequence 2 3 "$work/search-second.png"
draw_multiplex_target 1 5 10 6
target_201() {
  [ "$(multiplex_green_at "$1" 1 5)" -gt 0 ] && [ "$(multiplex_green_at "$1" 50 5)" -gt 0 ] &&
    [ "$(multiplex_green_at "$1" 10 6)" -gt 0 ] && [ "$(multiplex_green_at "$1" 11 6)" = 0 ] &&
    [ "$(multiplex_green_at "$1" 50 4)" = 0 ]
}
shoot_until_check "$shots/multiplex-current-05-target.png" "the target over bases 201..260 was not drawn" target_201

# 06: Control+R searches the three sequences: sets of three amplicons.
status=744x14+$((40 + at))+$((539 + at))
before_search=$(signature "$shots/multiplex-current-05-target.png" "$status")
xdotool key --window "$id" ctrl+r
amplicon_rows() {
  local k
  for k in 0 1 2; do [ "$(black_in "$1" 340x8+40+$((597 + 16 * k)))" -gt 40 ] || return 1; done
  [ "$(black_in "$1" 340x8+40+645)" = 0 ] && [ "$(signature "$1" "$status")" != "$before_search" ]
}
until_settled "$shots/multiplex-current-06-searched.png" "the search of the three sequences" \
  "$status" shoot_until_check "$shots/multiplex-current-06-searched.png" \
  "the search did not list a set of three amplicons" amplicon_rows

# 07: exported and converted: each set's pair on the second sequence spans
# the target drawn there.
exported="$folder/first Primers.ovx"
choose_menu_item 30 50 155 150 "File > Export…"
wait_until 60 '[ -s "$exported" ]' || true
[ -s "$exported" ] || fail "File > Export did not write $exported"
"$program" --convert "$exported" "$work/converted.xml" >/dev/null 2>&1 || fail "--convert refused $exported"
got=$(/usr/bin/python3 - "$work/converted.xml" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
names = [s.findtext("FILENAME") for s in root.find("DNA_LIST").findall("SEQUENCE")]
print("sequences %s" % ",".join(names))
targets = {0: (301, 360), 1: (201, 260), 2: (401, 460)}
sets = [r for r in root.find("RESULTS").findall("RESULT") if r.find("MULTIPLEX_PRIMER_PAIR") is not None]
def covers(pair):
    start, stop = targets[int(pair.findtext("SEQUENCE"))]
    return int(pair.findtext("FORWARD/START")) <= start and int(pair.findtext("REVERSE/START")) >= stop
good = all(sorted(int(p.findtext("SEQUENCE")) for p in r.findall("MULTIPLEX_PRIMER_PAIR")) == [0, 1, 2] and
           all(covers(p) for p in r.findall("MULTIPLEX_PRIMER_PAIR")) for r in sets)
print("and sets over the three targets" if sets and good else "and %d sets, not each over the three targets" % len(sets))
PY
)
expect "$(echo $got)" "sequences first,second,third and sets over the three targets" "the XML --convert gives of the export"

# The window manager's close asks about the second design; Don't Save ends
# the program with 0.
"$xframe" close "$id"
shoot_until "$work/quit-question.png" "the quit did not ask about the second design" "${alert_shown[@]}"
xdotool mousemove --window "$id" 388 276 click 1
wait_for_end "$server" 20 "the program still runs 20 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "multiplex current x11: the page, its Length, Selection and editor follow the pop-up;" \
  "a target drawn on the second sequence is searched there"

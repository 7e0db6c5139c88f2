#!/usr/bin/env bash
# An import of more coding regions than a design holds, on a real X server
# (a private Xvfb with the window manager openbox), in one start of the
# program, with the test kit's own drag source (xdragsource) as a file
# manager. The GenBank file is the test's own: 33,000 coding regions, the
# k-th over bases 3k-2 to 3k of its 99,000.
#  01 Control+N, a new design; the file dropped on its sequence editor:
#     the drag's source hears that the drop was taken, and one alert says
#     that the design holds the first 32,767 of the file's 33,000
#     features, as many as a design can hold, and that the other 233 were
#     left out, the design drawn behind it with the file's bases and its
#     length (features-01-alert.png); nothing goes to standard error;
#  02 Return answers it: the design holds the file's 99,000 bases and
#     32,767 features, the last of them the file's 32,767th (read by
#     script), its bases drawn (features-02-answered.png);
#  03 the same file imported into a second design by a script ('seqf' set
#     over the bus): its usual answer, which an alert would hold back, and
#     the alert's words once on the program's standard error.
# The pictures are probed; a person looked at each once to read the
# alert's words and see the bases after it (features-03-scripted.png: the
# script's design in front, no alert). Closing the frame asks about the
# two changed designs, and Don't Save ends the program with 0.
# Usage (under dbus-run-session):
#   features_left_out_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" features-left-out-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/features-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

regions=33000 held=32767 bases=99000
file=$work/files/regions.gb
/usr/bin/python3 - "$file" "$regions" <<'PY'
import sys
path, regions = sys.argv[1], int(sys.argv[2])
bases = 3 * regions
lines = [f"LOCUS       regions  {bases} bp    DNA     linear   SYN 01-JAN-2000",
         "FEATURES             Location/Qualifiers"]
lines += [f"     CDS             {3 * k - 2}..{3 * k}" for k in range(1, regions + 1)]
lines.append("ORIGIN")
unit = "atggctagct tcgacgtagc taggcatcga tcggatccta gcatgcatcg tacgatcgta"
lines += [f"{at + 1:>9} {unit}" for at in range(0, bases, 60)]
lines.append("//")
open(path, "w").write("\n".join(lines) + "\n")
PY
words="The design holds the first 32,767 of the 33,000 features of “regions.gb”, as many as a design can hold;"
words="$words the other 233 were left out."

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

# Where things are (measured once on the pictures, which a person looked
# at): a new design's window at 40, 40 with its editor from 57, 144 (the
# first line's A at 61, 146, the first reading frame's red "Met" below it
# at 59, 158) and its length's number right of "Length:" in 60 x 16 at
# 388, 74 (0: 34 black pixels there, 99000: 168); the alert's layout, 380
# x 120 at 318, 180 (alert_crop): its grey body (at 316, 240 on its left
# edge), its dark shadow on the right (701, 240), the default button's
# heavy outline (605, 276) and its words' three lines in 338 .. 668 x
# 195 .. 240, none of which the editor ever draws in those colours.
black=000000 white=FFFFFF navy=000080 grey=C0C0C0 shadow=404040 red=FF0000
alert_shown=("316,240=$grey" "701,240=$shadow" "605,276=$black")
alert_gone() {
  [ "$(convert "$1" -format "%[hex:p{316,240}] %[hex:p{701,240}]" info:)" != "$grey $shadow" ]
}

# 01: a new design, the file dropped on its editor: the alert, over the
# design that took the file.
xdotool key --window "$id" ctrl+n
shoot_until "$work/design.png" "the new design was not drawn" "300,30=$navy" "320,182=$white" "696,182=$white" \
  "320,298=$white" "696,298=$white" "400,520=$white"
read -r _ empty _ < <(design_counts "$scripts")
[ -n "$empty" ] || fail "the new design's features could not be counted"
"$xdrag" "$id" --files "$file" -- 300,300 >"$work/drop.out" 2>&1 &
source_pid=$!
# Its words are written (their three lines hold many black pixels), and
# the design's length behind it has five digits.
words_written() { [ "$(black_in "$1" 330x46+338+195)" -gt 600 ]; }
length_written() { [ "$(black_in "$1" 60x16+388+74)" -gt 120 ]; }
both_written() { words_written "$1" && length_written "$1"; }
shoot_until_drawn "$shots/features-01-alert.png" "the alert of the features left out did not show" both_written \
  "${alert_shown[@]}"
words_black=$(black_in "$shots/features-01-alert.png" 330x46+338+195)
[ "$words_black" -gt 600 ] || fail "the alert's words were not written ($words_black black pixels)"
length_black=$(black_in "$shots/features-01-alert.png" 60x16+388+74)
[ "$length_black" -gt 120 ] ||
  fail "the design behind the alert was not drawn with the file's length ($length_black black pixels)"
expect "$(pixel_at "$shots/features-01-alert.png" 61 146)$(pixel_at "$shots/features-01-alert.png" 59 158)" \
  "$black$red" "the colours of the design's first base and its reading frame behind the alert"
wait "$source_pid" || true
grep -q '^status accept' "$work/drop.out" || fail "the file was refused while held: $(cat "$work/drop.out")"
grep -q '^finished accept' "$work/drop.out" || fail "the drop taken was answered: $(grep '^finished' "$work/drop.out")"
grep -qF "$words" "$work/stderr.txt" && fail "the drop's words went to standard error too"

# 02: Return answers the alert; the design holds the bases and the first
# 32,767 features.
xdotool key --window "$id" Return
shoot_until_check "$work/gone.png" "the alert did not go" alert_gone
wait_for_design_length "$scripts" "$bases"
expect "$(design_counts "$scripts" | cut -d" " -f2-)" "$((empty + held)) $((3 * held - 2))" \
  "the design's features and its last one's start after the drop"
# The first line: the top of its A at 61, 146 and the red of the first
# reading frame's "Met" below it at 59, 158.
shoot_until "$shots/features-02-answered.png" "the design's bases were not drawn" "61,146=$black" "59,158=$red"

# 03: the same file imported by a script into a second design: answered
# at once, no alert; the words on standard error, once.
new_dna_document_importing "$scripts" "$file" 60
wait_until 30 'grep -qF "$words" "$work/stderr.txt"' || true
expect "$(grep -cF "OVXToXML: $words" "$work/stderr.txt")" 1 "the script's import's lines on standard error"
shoot_until_check "$shots/features-03-scripted.png" "an alert showed for the script's import" alert_gone

# The window manager's close: the quit asks about each changed design
# ("Don't Save" at 388, 276 of its alert); the program ends with 0.
"$xframe" close "$id"
for design in 1 2; do
  shoot_until "$work/question-$design.png" "the quit did not ask about design $design" "${alert_shown[@]}"
  asked=$(signature "$work/question-$design.png" $alert_crop)
  xdotool mousemove --window "$id" 388 276 click 1
  # Until the question goes (the next one differs in its title) or the
  # program ends.
  end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    kill -0 "$server" 2>/dev/null || break
    if photograph "$work/after.png" && [ -s "$work/after.png" ] &&
      [ "$(signature "$work/after.png" $alert_crop)" != "$asked" ]; then break; fi
    sleep 0.1
  done
done
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "features left out x11: a drop's alert and a script's standard error say what the design left out"

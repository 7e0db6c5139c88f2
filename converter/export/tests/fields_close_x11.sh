#!/usr/bin/env bash
# Closing and quitting while a design's field is typed in, and refused
# values, on a real X server (a private Xvfb with the window manager
# openbox), driven by xdotool as a person drives it, in one start of the
# program with the archive of the shipped samples (written by
# make_sample_exports) in its preference folder:
# 1. Control+N makes a design, "DNA PCR #1", and 20 bases are typed into it
#    (unsaved work). Control+O opens the DNA PCR sample design from the
#    archive in front of it.
# 2. On "Results" a click in Comment and "kept comment" typed; Control+W
#    asks whether to save (fields-1-question.png); Return answers Save: the
#    design closes, and the program goes on with DNA PCR #1 and the
#    archive's documents, the design's new date listed, DNA PCR #1's 20
#    bases read back by script (fields-2-closed.png).
# 3. The sample design opened again: on "Params" 99 typed into Minimum Tm
#    and Tab: the page refuses it, as above Maximum Tm, with the validation
#    alert (fields-3-refused.png); Return answers it and the field shows
#    its value again. Control+W then closes the design without a question:
#    nothing changed (fields-4-closed-unasked.png).
#    New > Primer Test, a primer typed into it (its length follows):
#    Control+W closes it without a question (fields-4b-calculator.png);
#    a primer test and an MGB primer test are opened again, typed into,
#    and left open.
# 4. The sample design opened again: on "Recipe" 40000 typed into Tubes
#    and Tab: refused with the validation alert naming 32767, the most the
#    record holds (fields-5-tubes-refused.png); Return answers it and 2 is
#    typed over. Control+Q, while the field is still typed in, asks about
#    the sample design, then about DNA PCR #1, never about the primer
#    tests, which are never stored; Don't Save for both, and the program
#    ends with 0.
# Each step polls the photographed frame for its drawn state.
# Usage (under dbus-run-session):
#   fields_close_x11.sh OVXToXML xframe scripts-folder SAMPLE-ARCHIVE-FOLDER TMPDIR [SCREENSHOT-FOLDER]
# The screenshots fields-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 archive=$4
start_work "$5" fields-close-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home/.config/XMLToOVX" "$work/tmp"
rm -f "$shots"/fields-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
ls "$archive"/* >/dev/null 2>&1 || fail "no sample archive in $archive"
cp "$archive"/* "$work/home/.config/XMLToOVX/"
start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

white=FFFFFF navy=000080
first="DNA PCR #1"

# Where things are (measured on the pictures, which a person looked at):
# the new design's window at 40, 20 of the frame, its title bar along v 30.
# The sample design opens 16 pixels lower and to the right than the window
# opened before it (`off`: 16, 32, 48 for its first, second and third
# opening; the steps go on past a closed window): its title bar
# along v 30 + off, its tab i centred at h 84 + off + 75 i, v 54 + off,
# the page's top line along v 62 + off open under the tab shown, the page's
# origin at 49 + off, 64 + off; on the page Comment at 335, 340, Minimum Tm
# at 226, 22, Tubes at 317, 18. The question's alert (318..698 x 180..300:
# Don't Save at 388, 276, Cancel, the default Save) and the validation
# alert (crop below) cover the middle of the page.
question=380x120+318+180 validation=320x100+100+80 dont_save=388,276 off=0
tab() { echo $((84 + off + 75 * $1)); }
# The frame's point of the sample design's page point H, V.
on_page() { echo "$((49 + off + $1)) $((64 + off + $2))"; }

# Shows tab I of the sample design, photographed into FILE until drawn.
show_tab() {
  local line=$((62 + off))
  xdotool mousemove --window "$id" "$(tab "$1")" $((54 + off)) click 1
  shoot_until "$2" "tab $1 was not drawn" "$(tab "$1"),$line!000000" "$(tab $(($1 == 0 ? 3 : 0))),$line=000000"
}
# Opens the sample design (row 3 of the archive) in front, photographed
# into FILE.
open_sample() {
  off=$((off + 16))
  xdotool key --window "$id" ctrl+o
  shoot_until "$work/archive.png" "the archive's documents did not show" "300,50=$navy"
  xdotool mousemove --window "$id" 100 123 click 1
  shoot_until "$work/row.png" "the sample design's row was not selected" "300,126!$white"
  xdotool mousemove --window "$id" 78 388 click 1
  shoot_until "$1" "the sample design did not open on its sequence" "300,$((30 + off))=$navy" \
    "$(tab 3),$((62 + off))=000000"
}
# Waits until the sample design's window is gone, photographed into FILE:
# the archive's documents come in front (they stayed open behind it) and
# DNA PCR #1's sequence shows at 700, 300, where the sample design's page
# was.
wait_for_sample_closed() {
  shoot_until "$1" "$2" "700,300=$white"
}

# Types TEXT over the field at PLACE ("H V") of the page photographed in
# PAGE and presses Tab; photographs the validation alert that refuses it
# into FILE, then answers it with Return.
refuse_typed() {
  type_over ${2% *} ${2#* } "$3"
  xdotool key --window "$id" Tab
  shoot_until_changed "$4" "$3 was not refused" $validation "$(signature "$1" $validation)"
  xdotool key --window "$id" Return
}
# Whether the validation alert's place shows the Params page again.
refusal_answered() { same_crop $validation "$1" "$work/params.png"; }

# 1. A new design with unsaved bases; the sample design in front of it.
xdotool key --window "$id" ctrl+n
shoot_until "$work/new.png" "the new design did not show" "300,30=$navy" "500,240=$white"
xdotool type --window "$id" --delay 20 "ACGTACGTACGTACGTACGT"
wait_for_document_property "$first" seql 20 "the bases typed into the new design"
open_sample "$work/opened.png"

# 2. Comment typed, Control+W: the question; Save; the program goes on.
show_tab 6 "$work/results.png"
before=$(signature "$work/results.png" $question)
xdotool mousemove --window "$id" $(on_page 335 340) click 1
xdotool type --window "$id" --delay 30 "kept comment"
xdotool key --window "$id" ctrl+w
shoot_until_changed "$shots/fields-1-question.png" "Control+W did not ask about the typed comment" $question "$before"
xdotool key --window "$id" Return
wait_for_sample_closed "$shots/fields-2-closed.png" "the sample design did not close after Save"
kill -0 "$server" 2>/dev/null || fail "the program ended with the close"
wait_for_document_property "$first" seql 20 "the other design after the close"

# 3. A value the Params page refuses, answered and put back: no question.
open_sample "$work/opened-2.png"
show_tab 1 "$work/params.png"
refuse_typed "$work/params.png" "$(on_page 226 22)" 99 "$shots/fields-3-refused.png"
shoot_until_check "$work/refusal-answered.png" "the refusal's alert did not go" refusal_answered
xdotool key --window "$id" ctrl+w
wait_for_sample_closed "$shots/fields-4-closed-unasked.png" "the sample design did not close without a question"
same_crop $question "$shots/fields-4-closed-unasked.png" "$shots/fields-2-closed.png" || fail "the close asked a question"

# 3b. The primer tests (New's rows 13 and 14) open at 80, 40 of the frame,
# their title bar along v 50 (the close box at 531, 50), the first primer
# field at 300, 95 and its length figure at 355, 117; where the question's
# alert has its grey body (330, 190) the archive's list behind is white.
calculator=470x590+76+36 length=40x14+340+110
open_calculator() {
  choose_menu_item 115 130 "$1" 250 "New > $2"
  shoot_until_settled "$3" "$2 did not show" $length "531,50!$navy" "300,300=$white"
  xdotool mousemove --window "$id" 300 95 click 1
  xdotool type --window "$id" --delay 30 "acgtacgtac"
  shoot_until_changed "$4" "the length of the primer typed into $2 did not show" $length "$(signature "$3" $length)"
}
shoot_until_settled "$work/before-calculator.png" "the archive's documents did not settle" $calculator
open_calculator 219 "Primer Test" "$work/calculator.png" "$work/calculator-typed.png"
xdotool key --window "$id" ctrl+w
# Gone (what it covered shows again), or a question in its place.
asked() { [ "$(pixel_at "$1" 330 190)" = C0C0C0 ]; }
gone_or_asked() { same_crop $calculator "$1" "$work/before-calculator.png" || asked "$1"; }
shoot_until_check "$shots/fields-4b-calculator.png" "the primer test did not close" gone_or_asked
! asked "$shots/fields-4b-calculator.png" || fail "closing the primer test asked to save it"
open_calculator 219 "Primer Test" "$work/calculator-2.png" "$work/calculator-2-typed.png"
open_calculator 235 "MGB Primer Test" "$work/calculator-3.png" "$work/calculator-3-typed.png"

# 4. Tubes refused beyond 32767; Control+Q while it is typed in.
open_sample "$work/opened-3.png"
show_tab 5 "$work/recipe.png"
refuse_typed "$work/recipe.png" "$(on_page 317 18)" 40000 "$shots/fields-5-tubes-refused.png"
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" "2"
before=$(signature "$work/recipe.png" $question)
xdotool key --window "$id" ctrl+q
shoot_until_changed "$work/quit-question.png" "Control+Q did not ask about the sample design" $question "$before"
xdotool mousemove --window "$id" "${dont_save%,*}" "${dont_save#*,}" click 1
shoot_until_changed "$work/quit-question-2.png" "Control+Q did not ask about $first" $question \
  "$(signature "$work/quit-question.png" $question)"
xdotool mousemove --window "$id" "${dont_save%,*}" "${dont_save#*,}" click 1 2>/dev/null || true
wait_for_end "$server" 20 "the program did not end after Don't Save for both designs (it asked about more)"
expect "$code" 0 "the exit status after the quit"
server=""
echo "fields close x11: Control+W while Comment was typed in asked and saved, and the other design went on;" \
  "a refused Minimum Tm put back closed without a question; a primer test closed without a question; 40000" \
  "refused in Tubes; Control+Q while it was typed in asked about both designs, not the primer tests, and ended" \
  "with 0"

#!/usr/bin/env bash
# The notebook's pages of a designed DNA PCR document on a real X server (a
# private Xvfb, no window manager). The program starts with the archive of
# the shipped samples (written by make_sample_exports, whose designs the
# program's own search found) in its preference folder; xdotool opens the
# archive's documents (Control+O), selects the DNA PCR design and presses
# Open: the notebook opens on its sequence with the stored pairs, the first
# selected. Each of the seven tabs is clicked in turn and photographed, and
# the Sequence page shown again draws its editor as it did at the opening. On
# "Params" a maximum Tm below the minimum is typed and Tab pressed: the
# validation alert shows, naming the value the maximum has to keep to
# (the larger of the minimum and the optimum), Return answers it and the
# field shows its old value again. On "Rxn Cond" a template
# concentration is typed (the molar amount follows) and template kind 2
# chosen (3.2 x 10^7). On "Recipe"
# Make Protocol opens a text window with the hot-start protocol, and File >
# Print One Copy prints it as PNG pages into the program's print folder
# (under TMPDIR), which an alert names.
# On "Primers" another pair is selected; on "Results" Save Results shows
# alert 1006 naming the stored amplicon, and Picture… opens the
# attach-picture window ("Paste a PICT here."). Each step polls the
# photographed frame for its drawn state. The program is ended at exit.
# Usage (under dbus-run-session):
#   pages_x11.sh OVXToXML xframe scripts-folder SAMPLE-ARCHIVE-FOLDER TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (pages-*.png, the protocol's first printed page as
# pages-14b-printed.png) stay in SCREENSHOT-FOLDER (the scratch folder when
# none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 archive=$4
start_work "$5" pages-x11
shots=${6:-$work}
mkdir -p "$shots"
rm -f "$shots"/pages-*.png
start_program_with_sample_archive "$program" "$xframe" "$scripts" "$archive"

black=000000 white=FFFFFF grey=C0C0C0 navy=000080

open_sample_design "$shots/pages-0-archive.png" "$shots/pages-1-sequence.png"

# The window is forced to 558 x 760 and its page grows with it: the
# page's body lies from 49, 64 to 791, 572; where no view draws it is the
# kit's grey.
shoot_tab() {
  local i=$1 name=$2
  shift 2
  show_notebook_tab "$i" "$shots/pages-$name.png" "$@"
}
shoot_tab 1 2-params "the Params page was not drawn" "300,420=$grey" "270,111=$white"
shoot_tab 2 3-rxn-cond "the Rxn Cond page was not drawn" "300,420=$grey" "212,181=$white"
# The stored pairs, the first selected (its row black at the list's end,
# v 480-494).
shoot_tab 3 4-primers "the Primers page did not list the stored pairs" "62,487=$black"
shoot_tab 4 5-map "the Map page was not drawn"
shoot_tab 5 6-recipe "the Recipe page was not drawn" "600,600=$grey" "600,420=$grey"
shoot_tab 6 7-results "the Results page was not drawn" "600,600=$grey" "100,461!$grey"
# The Sequence page shown again draws its editor (710 x 420 at 57, 144;
# its top left 670 x 382 compared) as it drew when the design opened: the
# pair's arrows over their own bases and the lines at the editor font's
# height from the start.
xdotool mousemove --window "$id" "$(notebook_tab 0)" 54 click 1
shoot_until "$shots/pages-7b-sequence-again.png" "the Sequence page was not drawn again" \
  "$(notebook_tab 0),$notebook_line!$black" "$(notebook_tab 1),$notebook_line=$black"
same_crop 670x382+57+144 "$shots/pages-7b-sequence-again.png" "$shots/pages-1-sequence.png" ||
  fail "the Sequence page shown again is drawn otherwise than when the design opened"

# Params: the maximum Tm (at 270, 111) typed below the minimum (58), then
# Tab, which leaves the field for the next: the validation alert covers the
# fields (its body at 280, 111, where the maximum's field is white).
shoot_tab 1 8-params-again "the Params page was not drawn again"
xdotool mousemove --window "$id" 270 111 click 1
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 40 "50"
xdotool key --window "$id" Tab
shoot_until "$shots/pages-9-validation-alert.png" "the validation alert did not show" "280,111!$white" "380,160!$white"
xdotool key --window "$id" Return
shoot_until "$shots/pages-9b-answered.png" "the validation alert did not go" "280,111=$white"
# The field shows its old value again: the next tab is shown at once (a
# refused value would keep the page with the alert again).

# Rxn Cond: the template concentration (at 212, 181) typed: the molar
# amount (465-545, 172-192) follows; the template pop-up (322, 121), its
# item 2 ("Lambda DNA") at v 135: the weight's fields (175-317, 142-162)
# show 3.2 and 7.
shoot_tab 2 10-rxn-cond-again "the Rxn Cond page was not drawn again (the maximum Tm still refused?)"
amount=80x20+465+172 weight=142x20+175+142
before=$(signature "$shots/pages-10-rxn-cond-again.png" "$amount")
xdotool mousemove --window "$id" 212 181 click 1
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 60 "20"
shoot_until_changed "$shots/pages-11-template-conc.png" "the molar amount did not follow" "$amount" "$before"
before=$(signature "$shots/pages-11-template-conc.png" "$weight")
xdotool mousemove --window "$id" 322 121 mousedown 1
shoot_until "$work/popup.png" "the template pop-up did not open" "300,119=$navy"
xdotool mousemove --window "$id" 260 135
shoot_until "$work/popup.png" "Lambda DNA was not highlighted" "300,135=$navy"
xdotool mouseup 1
shoot_until_changed "$shots/pages-12-template-kind.png" "the template kind's weight did not show" "$weight" "$before" \
  "300,135!$navy"

# Recipe: Make Protocol (479, 109) opens a text window in front (its title
# bar along v 40 at 50-610). File > Print One Copy (the File menu's title
# at h 28 on the menu bar, the item at v 219) prints it: the pages are
# written into the program's print folder, the text below the page
# header, and an alert names that folder. Then a click on the notebook
# brings it back.
shoot_tab 5 13-recipe-again "the Recipe page was not drawn again"
xdotool mousemove --window "$id" 479 109 click 1
shoot_until "$shots/pages-14-protocol.png" "no protocol window" "300,40=$navy" "300,400=$white"
xdotool mousemove --window "$id" 28 9 mousedown 1
shoot_until "$work/menu.png" "the File menu did not open" "13,3=$navy"
xdotool mousemove --window "$id" 75 219
shoot_until "$work/menu.png" "Print One Copy was not offered" "200,219=$navy"
xdotool mouseup 1
# Once the pages are written, the alert names the folder they went into
# (pages-14a-print-folder.png); Return answers it.
answer_alert "$shots/pages-14-protocol.png" "$shots/pages-14a-print-folder.png" "the print folder's alert"
printed=()
for _ in $(seq 300); do
  mapfile -t printed < <(ls "$TMPDIR"/ampliscribe-print-*/*.png 2>/dev/null | sort -V)
  [ ${#printed[@]} -ge 1 ] && break
  sleep 0.1
done
[ ${#printed[@]} -ge 1 ] || fail "the protocol was not printed"
# The job runs in the program's event loop: once the program answers on
# the bus every page is written.
timeout 60 /usr/bin/python3 "$scripts/ovx_client.py" get Visible >/dev/null || fail "the program did not answer after printing"
mapfile -t printed < <(ls "$TMPDIR"/ampliscribe-print-*/*.png 2>/dev/null | sort -V)
cp "${printed[0]}" "$shots/pages-14b-printed.png"
# The page (612 x 792) carries the header and the protocol's lines: dark
# pixels above the interior's top (v 36) and in the text below it.
[ "$(convert "${printed[0]}" -crop 540x20+36+14 -threshold 50% -format %[fx:mean] info:)" != 1 ] ||
  fail "the printed page has no header"
[ "$(convert "${printed[0]}" -crop 540x300+36+36 -threshold 50% -format %[fx:mean] info:)" != 1 ] ||
  fail "the printed page shows no protocol text"
xdotool mousemove --window "$id" 700 300 click 1
shoot_until "$work/back.png" "the notebook did not come back in front" "300,40!$navy" "700,30=$navy"

# Primers: the new template amount set the pairs aside; Options > Find
# Primers Now (Control+R) searches again and lists the pairs, the first
# selected at the top (v 111); the second row (v 125) is selected.
shoot_tab 3 15-primers-again "the Primers page was not drawn again"
xdotool key --window "$id" ctrl+r
shoot_until "$shots/pages-16-searched.png" "the search listed no pairs" "62,111=$black"
xdotool mousemove --window "$id" 300 125 click 1
shoot_until "$shots/pages-17-pair.png" "the second pair was not selected" "62,125=$black" "62,111!$black"

# Results: the selected pair's fields; Save Results (128, 461) shows alert
# 1006 over the page (314-701, 177-302); Return answers it. Picture…
# (278, 461) opens the attach-picture window (its title bar along v 70).
shoot_tab 6 18-results-pair "the Results page was not drawn again"
alert=380x120+318+180
before=$(signature "$shots/pages-18-results-pair.png" "$alert")
xdotool mousemove --window "$id" 128 461 click 1
shoot_until_changed "$shots/pages-19-saved.png" "alert 1006 did not show" "$alert" "$before"
xdotool key --window "$id" Return
shoot_until "$work/saved-answered.png" "alert 1006 did not go" "600,240=$grey"
xdotool mousemove --window "$id" 278 461 click 1
shoot_until "$shots/pages-20-picture.png" "the picture window did not open" "200,70=$navy" "200,200=$white"

echo "pages x11: seven tabs drawn, the validation alert at Tab, the template's amount and kind, the protocol window" \
  "printed on ${#printed[@]} page(s)," \
  "a pair saved with alert 1006 and the picture window"

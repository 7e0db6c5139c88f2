#!/usr/bin/env bash
# A template amount beyond what the reaction record holds, on the
# notebook's pages of a designed DNA PCR document on a real X server (a
# private Xvfb, no window manager). The program starts with the archive
# of the shipped samples (written by make_sample_exports) in its
# preference folder; xdotool opens the archive's documents (Control+O),
# selects the DNA PCR design and presses Open, as export.pages_x11 does.
# On "Rxn Cond" 70000 is typed into the template concentration, key by
# key: the last key is refused with the validation alert naming the most
# the record's 16 bits hold (32767), photographed, and the field keeps
# 7000. Then the "Recipe" tab: leaving the page stored the template
# amount, which a script reads back (7000, where 70000 used to be stored
# wrapped as 4464), and the Recipe page shows the template's volume from
# it (photographed, with the template's row enlarged). There a template
# final of 500 ng/ul against its stock of 250 takes 200 ul of the 100 ul
# reaction: the water shows -122.7 and, under it, the words that the
# reagents exceed the reaction volume by 122.7 ul; Make Protocol refuses
# with the alert naming that excess, and no protocol window opens. On
# "Results" 70000 typed into the template amount is refused as the field
# is left, with the validation alert naming 32767. Each step polls the
# photographed frame for its drawn state. (The Tm alert naming the other
# field's value is export.pages_x11's pages-9-validation-alert.png.)
# Usage (under dbus-run-session):
#   rxn_pages_x11.sh OVXToXML xframe scripts-folder SAMPLE-ARCHIVE-FOLDER TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (rxn-*.png) stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 archive=$4
start_work "$5" rxn-pages-x11
shots=${6:-$work}
mkdir -p "$shots"
rm -f "$shots"/rxn-*.png
start_program_with_sample_archive "$program" "$xframe" "$scripts" "$archive"

white=FFFFFF grey=C0C0C0 navy=000080

open_sample_design "$work/archive.png" "$work/opened.png"

# Rxn Cond: the template concentration (212, 181) typed over, key by key;
# the fifth key is refused with the alert over the page.
show_notebook_tab 2 "$work/rxn-cond.png" "the Rxn Cond page was not drawn" "300,420=$grey" "212,181=$white"
xdotool mousemove --window "$id" 212 181 click 1
xdotool key --window "$id" ctrl+a
xdotool type --window "$id" --delay 60 "70000"
shoot_until "$shots/rxn-1-template-alert.png" "70000 was not refused" "280,111!$white" "380,160!$white"
xdotool key --window "$id" Return
shoot_until "$work/template-answered.png" "the template alert did not go" "300,420=$grey" "212,181=$white"

# Recipe: leaving Rxn Cond stored the amount. The script reads the
# design's template amount, the template's stock and the reaction volume
# (the document answering for its template amount is the design); the
# page's template row (frame v 371-391) shows the volume.
show_notebook_tab 5 "$shots/rxn-2-recipe.png" "the Recipe page was not drawn" "600,600=$grey" "600,420=$grey"
convert "$shots/rxn-2-recipe.png" -crop 560x24+55+369 -scale 200% "$shots/rxn-2b-template-row.png"
amounts=$(/usr/bin/python3 - "$scripts" "p$server" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
for i in range(1, reply.get("----").value() + 1):
    doc = ae.document(i)
    values = [ae.get(bus, copy, ae.property_of(doc, p)) for p in ("Temp", "temp", "RVol")]
    if all(error == 0 for error, _ in values):
        print(*(value for _, value in values))
        sys.exit(0)
sys.exit(1)
PY
) || fail "the script did not read the amounts"
read -r amount stock volume <<<"$amounts"
expect "$amount" 7000 "the stored template amount"

# Recipe: a template final of 500 ng/ul against its stock of 250 takes 200
# ul of the 100 ul reaction: typed into 'temp' (374, 382), then Tab; the
# water (489-559 x 446-462) shows its negative volume and the words under
# it (201-741 x 470-486) say by how much the reagents exceed the reaction
# volume (rxn-3-water.png, the rows enlarged in rxn-3b-water-rows.png).
has_words() { [ "$(count_in "$1" 540 16 201 470 000000)" -gt 0 ]; }
type_over 374 382 500
xdotool key --window "$id" Tab
shoot_until_check "$shots/rxn-3-water.png" "the words of the reagents' excess did not show" has_words
convert "$shots/rxn-3-water.png" -crop 700x48+49+440 -scale 200% "$shots/rxn-3b-water-rows.png"
# Make Protocol (480, 110): the alert names the excess and, answered, leaves
# no protocol window (its title bar would lie along v 40 at 50-610).
xdotool mousemove --window "$id" 480 110 click 1
answer_alert "$shots/rxn-3-water.png" "$shots/rxn-4-protocol-refused.png" "the reagents' alert"
shoot_until "$work/no-protocol.png" "a protocol window opened" "300,40!$navy"

# Results: 70000 typed into the template amount 'DNAC' (189, 114), then
# Tab: the validation alert names the most the record holds
# (rxn-5-results-alert.png); answered, 20 typed there leaves the field.
show_notebook_tab 6 "$work/results.png" "the Results page was not drawn" "600,600=$grey" "189,114=$white"
type_over 189 114 70000
xdotool key --window "$id" Tab
shoot_until "$shots/rxn-5-results-alert.png" "70000 was not refused on the Results page" "280,111!$white" "380,160!$white"
xdotool key --window "$id" Return
xdotool type --window "$id" --delay 60 "20"
xdotool key --window "$id" Tab
shoot_until "$shots/rxn-6-results-answered.png" "the Results page's alert did not go" "189,114=$white" "380,160=$grey"
echo "rxn pages x11: 70000 refused at its last key, 7000 stored;" \
  "the Recipe page's template volume $amount x $volume / $stock =" \
  "$(/usr/bin/python3 -c "print(round($amount * $volume / $stock, 1))") ul;" \
  "500 ng/ul of template named beyond the reaction volume and refused by Make Protocol;" \
  "70000 refused on the Results page"

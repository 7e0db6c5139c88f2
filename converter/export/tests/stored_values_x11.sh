#!/usr/bin/env bash
# Values a stored design or stored results cannot hold, refused in words on
# a real X server (a private Xvfb with the window manager openbox), driven
# by xdotool as a person drives it, in one start of the program with the
# archive of the shipped samples (written by make_sample_exports) in its
# preference folder:
# 1. Control+O opens the DNA PCR sample design; on "Results" the User field
#    is emptied (a click into it, Control+A, BackSpace) and Save Results
#    clicked: the error alert says that the results were not stored, their
#    User field being empty (stored-values-1-user-refused.png); Return
#    answers it, and the archive's file is as it was.
# 2. New > Multiplex PCR; a FASTA file of two sequences, the test's own,
#    set as its sequence file by a script ('seqf').
# 3. On "Params" 0 typed over "Min. amplicon spacing" and Tab: the
#    validation alert says "Please enter a number no smaller than 1."
#    (stored-values-2-spacing-refused.png); Return answers it.
# 4. 1 typed over it and Tab: no alert (stored-values-3-spacing-taken.png).
#    Control+S and Return in the names dialog store the design: the
#    archive grows and no alert shows (stored-values-4-saved.png).
# Each step polls the photographed frame for its drawn state; a person
# looked at each picture once to read the alerts' words and the fields.
# Usage (under dbus-run-session):
#   stored_values_x11.sh OVXToXML xframe scripts-folder SAMPLE-ARCHIVE-FOLDER TMPDIR [SCREENSHOT-FOLDER]
# The screenshots stored-values-*.png stay in SCREENSHOT-FOLDER (the
# scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3 archive=$4
start_work "$5" stored-values-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home/.config/XMLToOVX" "$work/tmp" "$work/files"
rm -f "$shots"/stored-values-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
folder=$XDG_CONFIG_HOME/XMLToOVX
ls "$archive"/* >/dev/null 2>&1 || fail "no sample archive in $archive"
cp "$archive"/* "$folder/"
start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

two=$work/files/two.fasta
/usr/bin/python3 - "$two" <<'PY'
import random, sys
rng = random.Random(7)
with open(sys.argv[1], "w") as f:
    for name in ("first", "second"):
        bases = "".join(rng.choice("ACGT") for _ in range(600))
        f.write(">%s\n%s" % (name, "".join(bases[i:i + 60] + "\n" for i in range(0, len(bases), 60))))
PY

white=FFFFFF navy=000080 grey=C0C0C0 shadow=404040
# Where things are (measured on the pictures, which a person looked at): a
# design's window `off` pixels right of and below the first place (its
# title bar along v 30 + off), its tab i centred at h 84 + off + 75 i, v
# 54 + off, its page's origin at 49 + off, 64 + off; on the Results page
# User at 460, 18 and Save Results at 80, 398; on the multiplex Params page
# "Min. amplicon spacing" at 585, 308. The validation alert covers the
# crop below; the error alert and the question's lie in the program's
# shared layout (alert_crop: 380 x 120 at 318, 180, its grey body at 320,
# 240, its shadow at 701, 240).
validation=320x100+100+80 off=0
on_page() { echo "$((49 + off + $1)) $((64 + off + $2))"; }
shown_alert() { [ "$(convert "$1" -format "%[hex:p{320,240}] %[hex:p{701,240}]" info:)" = "$grey $shadow" ]; }
no_alert() { ! shown_alert "$1"; }
archive_sum() { cat "$folder"/*.pcr | md5sum; }
archive_size() { cat "$folder"/*.pcr | wc -c; }

# 1. The sample design's results, its User field emptied: refused in words.
open_sample_design "$work/archive.png" "$work/opened.png"
show_notebook_tab 6 "$work/results.png" "the Results page was not drawn"
stored=$(archive_sum)
xdotool mousemove --window "$id" $(on_page 460 18) click 1
xdotool key --window "$id" ctrl+a BackSpace
xdotool mousemove --window "$id" 1000 700
before=$work/user-emptied.png
shoot_until_settled "$before" "the page with its User field emptied" $alert_crop
xdotool mousemove --window "$id" $(on_page 80 398) click 1
xdotool mousemove --window "$id" 1000 700
answer_alert "$before" "$shots/stored-values-1-user-refused.png" "the refusal of an empty User"
shown_alert "$shots/stored-values-1-user-refused.png" || fail "the refusal is not the program's error alert"
# Its words take four lines (the fourth, "The archive is as before.", at v
# 241 .. 253), where the archive's own failure said in three that the
# archive could not be written.
[ "$(black_in "$shots/stored-values-1-user-refused.png" 340x12+335+241)" -gt 100 ] ||
  fail "the refusal's words are not those of an empty User (no fourth line)"
expect "$(archive_sum)" "$stored" "the archive's file after the refused results"

# 2. A new multiplex design of two sequences, set by a script.
new_multiplex_design 2
off=$at
expect "$(set_sequence_file "Multiplex #1" "$two")" "0 600" "the script's 'seqf' (error, first sequence's length)"

# 3. The spacing 0 refused in words.
xdotool mousemove --window "$id" $((84 + off + 75)) $((54 + off)) click 1
shoot_until "$work/params.png" "the Params page was not drawn" "$((84 + off + 75)),$((62 + off))!000000" \
  "$((84 + off)),$((62 + off))=000000"
# The page as it is before Tab (the first field no longer edited), where
# the validation alert comes.
type_over $(on_page 585 308) 0
xdotool mousemove --window "$id" 1000 700
shoot_until_settled "$work/zero-typed.png" "0 typed over the spacing" $validation
xdotool key --window "$id" Tab
shoot_until_changed "$shots/stored-values-2-spacing-refused.png" "0 was not refused" $validation \
  "$(signature "$work/zero-typed.png" $validation)"
xdotool key --window "$id" Return
answered() { same_crop $validation "$1" "$work/zero-typed.png"; }
shoot_until_check "$work/refusal-answered.png" "the refusal's alert did not go" answered

# 4. The spacing 1 taken; Control+S stores the design.
type_over $(on_page 585 308) 1
xdotool key --window "$id" Tab
xdotool mousemove --window "$id" 1000 700
shoot_until_settled "$shots/stored-values-3-spacing-taken.png" "the spacing field left" \
  70x22+$((49 + off + 527))+$((64 + off + 297))
answered "$shots/stored-values-3-spacing-taken.png" || fail "an alert showed after 1 was typed"
size=$(archive_size)
xdotool key --window "$id" ctrl+s
shoot_until "$work/names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" Return
for _ in $(seq 300); do [ "$(archive_size)" -gt "$size" ] && break; sleep 0.1; done
[ "$(archive_size)" -gt "$size" ] || fail "Control+S did not store the multiplex design"
shoot_until_check "$shots/stored-values-4-saved.png" "an alert showed after the save" no_alert
kill_program_unasked
echo "stored values x11: the empty User and the spacing 0 refused in words, the spacing 1 stored"

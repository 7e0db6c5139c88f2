#!/usr/bin/env bash
# Editing in the sequence editor of the shipped program on a real X server
# (a private Xvfb, no window manager), driven by xdotool as a person drives
# it: Control+N makes a DNA PCR document; on its Sequence page 120 bases
# are typed; a mouse drag from base 11 to base 30 selects 20 bases, whose
# highlight is probed; Control+X cuts them (100 bases), and the clipboard
# window (Edit > Show Clipboard) shows the 20 letters; a click before
# base 1 and Control+V paste them there (120 bases); Control+Z undoes the
# paste (100 bases); "acgu" typed at the insertion point adds ACGT (104
# bases); "x", no base, rings the display's bell once (xframe counts the
# bells, as another client of the X server hears them) and adds nothing,
# the right arrow rings none; Control+F opens Find, "GTAC" and a name
# typed and Return mark every hit, which the editor shows. After each step
# the sequence's length (or the count of features) is read by script (the
# document is the one of that length: the program lists unnamed documents
# of its own first) and ImageMagick's import photographs the frame. Each
# step polls for its state.
# Usage (under dbus-run-session):
#   editor_edit_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots edit-1-typed.png, edit-2-selected.png, edit-3-cut.png,
# edit-3-clipboard.png, edit-4-pasted.png, edit-5-undone.png, edit-6-acgu.png,
# edit-6-refused.png, edit-7-find.png and edit-8-hits.png stay in
# SCREENSHOT-FOLDER (the scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" editor-edit-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

# Waits at most 30 s until one document's sequence is N bases long, as a
# script reads it (property 'seql'); fails with MESSAGE otherwise.
length_becomes() {
  /usr/bin/python3 - "$scripts" "p$server" "$1" <<'PY' || fail "$2"
import sys, time
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, want = dbus.SessionBus(), sys.argv[2], int(sys.argv[3])
def count():
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
    return reply.get("----").value()
end = time.time() + 30
while time.time() < end:
    lengths = [ae.get(bus, copy, ae.property_of(ae.document(i), "seql")) for i in range(1, count() + 1)]
    if (0, want) in lengths:
        sys.exit(0)
    time.sleep(0.1)
print("lengths:", lengths, file=sys.stderr)
sys.exit(1)
PY
}

# Control+N: a new DNA PCR document, its Sequence page shown; the Tools
# palette over its left is dragged aside.
xdotool key --window "$id" ctrl+n
tools_palette_aside

# 120 bases (ACGT 30 times) typed into the editor, the target of the page.
bases=$(printf 'ACGT%.0s' $(seq 30))
xdotool type --window "$id" --delay 20 "$bases"
xdotool mousemove --window "$id" 1000 700
length_becomes 120 "the typed bases did not make 120"
import -window "$id" "$shots/edit-1-typed.png"

# Where the editor draws (measured on edit-1-typed.png, which a person
# looked at): character cells 7 pixels wide, the cell of column c (from 0,
# blanks counted) from h 59 + 7c; the first line's row from v 144, 14
# pixels high, its letters from v 146. In blocks of 10 the d-th base of a
# line (from 0) stands in column d + d / 10. A probe at v 145 (above the
# letters) is white on plain bases and of the highlight's colour on
# selected ones.
cell_h() { local d=$(($1 - 1)); echo $((59 + 7 * (d + d / 10))); }
top=145 mid=150 white=FFFFFF

# A drag from the left half of base 11 (the gap before it) to the right
# half of base 30 (the gap after it): 20 bases selected and highlighted,
# the bases beside them not.
xdotool mousemove --window "$id" $(($(cell_h 11) + 1)) $mid mousedown 1 sleep 0.2 \
  mousemove --window "$id" $(($(cell_h 20) + 3)) $mid sleep 0.2 \
  mousemove --window "$id" $(($(cell_h 30) + 5)) $mid sleep 0.2 mouseup 1
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/edit-2-selected.png" "bases 11 to 30 were not highlighted" \
  "$(($(cell_h 11) + 3)),$top!$white" "$(($(cell_h 30) + 3)),$top!$white" \
  "$(($(cell_h 10) + 3)),$top=$white" "$(($(cell_h 31) + 3)),$top=$white"

# Control+X: the 20 bases go (100 left), nothing highlighted.
xdotool key --window "$id" ctrl+x
length_becomes 100 "Cut did not leave 100 bases"
shoot_until "$shots/edit-3-cut.png" "the cut was not drawn" "$(($(cell_h 11) + 3)),$top=$white"

# Edit > Show Clipboard (the menu's last item, at 120, 203 of the frame):
# the clipboard window (title bar at 200, 50) shows the 20 letters cut,
# GTAC five times, one line of black text 178 pixels wide from h 25 (as
# measured on the picture a person looked at; 19 letters are 9 pixels
# narrower). Its close box (410, 50) closes it.
xdotool mousemove --window "$id" 70 9 mousedown 1 sleep 0.3 mousemove --window "$id" 120 180 sleep 0.2 \
  mousemove --window "$id" 120 203 sleep 0.3 mouseup 1
shoot_until "$shots/edit-3-clipboard.png" "the clipboard window did not open" "200,50=000080"
text=$(convert "$shots/edit-3-clipboard.png" -crop 390x16+20+64 +repage -fill white +opaque "#000000" -trim \
  -format "%w+%X" info:)
expect "$text" "178++5" "the clipboard's text (width+left)"
xdotool mousemove --window "$id" 410 50 click 1
shoot_until "$work/clipboard-closed.png" "the clipboard window did not close" "200,50!000080"

# A click before base 1 (the left half of its cell) and Control+V: the 20
# bases come back there (120), selected.
xdotool mousemove --window "$id" $(($(cell_h 1) + 1)) $mid click 1
xdotool key --window "$id" ctrl+v
xdotool mousemove --window "$id" 1000 700
length_becomes 120 "Paste did not bring back 120 bases"
shoot_until "$shots/edit-4-pasted.png" "the pasted bases were not highlighted" \
  "$(($(cell_h 1) + 3)),$top!$white" "$(($(cell_h 20) + 3)),$top!$white" "$(($(cell_h 21) + 3)),$top=$white"

# Control+Z undoes the paste (100 bases).
xdotool key --window "$id" ctrl+z
length_becomes 100 "Undo did not take the paste back"
shoot_until "$shots/edit-5-undone.png" "the undone paste was not drawn" "$(($(cell_h 1) + 3)),$top=$white"

# "acgu" typed at the insertion point: ACGT (104 bases).
xdotool type --window "$id" --delay 50 "acgu"
length_becomes 104 "typing acgu did not add four bases"
import -window "$id" "$shots/edit-6-acgu.png"

# "x", a letter that is no base, is refused with one bell and changes
# nothing; the right arrow moves the caret one base on without a bell. The
# picture (edit-6-refused.png) shows the same 104 bases as before, without
# an x, the caret after base 5 and the selection's fields one further.
# The bells are counted until the caret's move is drawn: the program has
# handled the keys before it by then. x and the right arrow ring one bell,
# the right arrow alone none.
bells_listen "$xframe"
xdotool key --window "$id" x Right
shoot_until_changed "$shots/edit-6-refused.png" "the right arrow did not move the caret" "$seq_selection_start" \
  "$(signature "$shots/edit-6-acgu.png" "$seq_selection_start")"
bells_counted
expect "$bells" 1 "the bells rung for x and the right arrow"
bells_listen "$xframe"
xdotool key --window "$id" Right
shoot_until_changed "$work/right.png" "the second right arrow did not move the caret" "$seq_selection_start" \
  "$(signature "$shots/edit-6-refused.png" "$seq_selection_start")"
bells_counted
expect "$bells" 0 "the bells rung for the right arrow"
length_becomes 104 "x or the right arrow changed the bases"

# The number of features of the document of 104 bases, as a script counts
# them (elements 'feat'); -1 without that one document.
features_now() {
  /usr/bin/python3 - "$scripts" "p$server" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
def count(kind, container):
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", container), ("kocl", ae.type_(kind))]))
    return reply.get("----").value() if ae.error_of(reply) == 0 else -1
docs = [ae.document(i) for i in range(1, count("docu", ae.null()) + 1)]
docs = [d for d in docs if ae.get(bus, copy, ae.property_of(d, "seql")) == (0, 104)]
print(count("feat", docs[0]) if len(docs) == 1 else -1)
PY
}

# Control+F: the Find dialog (edit-7-find.png); "GTAC" and a name typed,
# "Mark every match" checked (its box at 98, 160) and "From the first base"
# chosen (its button at 290, 180), Return marks the hits,
# which the editor shows with their names (edit-8-hits.png): 25 more
# features, as each ACGT joins the next in GTAC.
before=$(features_now)
[ "$before" -ge 0 ] || fail "no document of 104 bases to count the features of"
xdotool key --window "$id" ctrl+f
shoot_until "$work/find.png" "the Find dialog did not open" "84,70=000080"
xdotool type --window "$id" --delay 30 "GTAC"
xdotool key --window "$id" Tab
xdotool type --window "$id" --delay 30 "hit"
xdotool mousemove --window "$id" 98 160 click 1 mousemove --window "$id" 290 180 click 1 \
  mousemove --window "$id" 1000 700
import -window "$id" "$shots/edit-7-find.png"
xdotool key --window "$id" Return
wait_until 60 '[ "$(features_now)" = $((before + 25)) ]' || true
expect "$(features_now)" $((before + 25)) "the features after Find marked every GTAC"
shoot_until "$shots/edit-8-hits.png" "the Find dialog did not close" "84,70!000080"
echo "editor edit x11: 120 typed, 20 selected and cut (100), pasted (120), undone (100), acgu typed (104), x refused with a bell, 25 GTAC found"

#!/usr/bin/env bash
# Features made, moved and renamed in the sequence editor of a DNA PCR
# document on a real X server (a private Xvfb, no window manager), as a
# person does it with the keyboard and the mouse (xdotool); ImageMagick's
# import photographs the frame, each step polling for its drawn state, and
# the features' ends and names are read through the program's scripting:
#  01 Ctrl-N, 150 bases typed (3 lines of 50), a drag over bases 47-50:
#     the selection fields read 47 and 50 (kept as the reference);
#  02 a click at base 20, a Shift-click at base 30, then the target tool
#     dragged over bases 105-115: the target reads 105-115 (not 20-115),
#     green on exactly those bases;
#  03 the target's end handle (base 115) Shift-dragged left of base 1: the
#     whole target moves to 1-11, no further;
#  04 its begin handle (base 1) Shift-dragged right of the last base: the
#     target moves to 140-150;
#  05 a click after the last base, then Ctrl-F: "CCCA" (bases 47-50 only)
#     from the first base, Return: a site at 47, and the selection fields
#     read as after the drag of step 01;
#  06 a click on the site's name, "EcoRI-BamHI" typed and Return: the name
#     reads EcoRI-BamHI, the field closed;
#  07 a click on the name again and "X" typed: the field narrows and
#     nothing of the old name shows beside it; Return: the name reads X.
# Usage (under dbus-run-session):
#   editor_features_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots features-NN-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import, convert or compare is
# missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" editor-features-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

# The bases: CCCA once, at 47-50; the filler holds no CCC.
filler=ATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAATCCGGAGGACTAAT
bases="${filler:0:46}CCCA${filler:0:100}"
[ ${#bases} = 150 ] && [ "$(grep -o CCCA <<<"$bases" | wc -l)" = 1 ] || fail "the typed bases are not as planned"

# features: the design document's features as "kind:start-stop:name",
# in list order, those without a kind (the pairs' primers) left out; the
# target's kind reads "Required".
cat >"$work/features.py" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
for i in range(1, reply.get("----").value() + 1):
    doc = ae.document(i)
    if ae.get(bus, copy, ae.property_of(doc, "seql"))[0] != 0:
        continue
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", doc), ("kocl", ae.type_("feat"))]))
    shown = []
    for k in range(1, reply.get("----").value() + 1):
        feature = ae.object_specifier("feat", doc, "indx", ae.long_(k))
        kind, start, stop, name = (ae.get(bus, copy, ae.property_of(feature, p))[1] for p in ("kind", "ftst", "ften", "ftnm"))
        text = lambda v: v.decode("latin-1") if isinstance(v, bytes) else str(v)
        if text(kind):
            shown.append("%s:%s-%s:%s" % (text(kind), start, stop, text(name)))
    print(" ".join(shown))
    break
PY
features() { /usr/bin/python3 "$work/features.py" "$scripts" "p$server" 2>/dev/null || true; }
# Waits at most 30 s until the features hold the word WANT.
features_hold() {
  local got="" end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    got=$(features)
    [[ " $got " == *" $1 "* ]] && return 0
    sleep 0.2
  done
  fail "the features are [$got], expected [$1] among them"
}

# Where things are (the frame fills the screen; measured once on the
# pictures, which a person looked at). The page's selection fields where
# the kit says; the editor from 57, 144: base columns 7
# pixels wide from h 59 (blanks counted), rows 14 pixels high from v 144
# until a site's name and icon push the lines down two rows. The Tools
# palette, once aside: the target tool at 876, 429.
sels=$seq_selection_start sele=$seq_selection_end green=00BB00 blue=0000FF
column() { echo $((($1 - 1) + ($1 - 1) / 10)); }
# The h of base D (from 1) of its line, OFFSET pixels into its cell; the
# middle v of line K (from 1).
cell_h() { echo $((59 + 7 * $(column "$1") + $2)); }
row_v() { echo $((144 + 14 * ($1 - 1) + 7)); }
# Green in the cell of base D on line K.
green_at() { count_in "$1" 7 14 $((59 + 7 * $(column "$2"))) $((144 + 14 * ($3 - 1))) $green; }
# A drag of the mouse from H1, V1 over H2, V2 to H3, V3, with the key MOD
# (xdotool's name; "" for none) held throughout.
drag() {
  local mod=$1
  shift
  if [ -n "$mod" ]; then xdotool keydown "$mod"; fi
  xdotool mousemove --window "$id" "$1" "$2" mousedown 1 sleep 0.2 mousemove --window "$id" "$3" "$4" sleep 0.2 \
    mousemove --window "$id" "$5" "$6" sleep 0.2 mouseup 1
  if [ -n "$mod" ]; then xdotool keyup "$mod"; fi
  xdotool mousemove --window "$id" 1000 700
}

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

# 01: a new document, the palette aside, the bases typed; a drag from the
# left of base 47 to the right of base 50 (line 1): the two fields differ.
xdotool key --window "$id" ctrl+n
tools_palette_aside
xdotool type --window "$id" --delay 10 "$bases" 2>/dev/null
drag "" "$(cell_h 47 1)" "$(row_v 1)" "$(cell_h 48 3)" "$(row_v 1)" "$(cell_h 50 5)" "$(row_v 1)"
two_fields() { ! same_crop $sels "$1" "$1" $sele && [ "$(black_in "$1" $sele)" -gt 0 ]; }
reference=$shots/features-01-selected.png
shoot_until_check "$reference" "the selection 47-50 of the 150 bases was not shown" two_fields

# 02: a click at base 20 and a Shift-click at base 30 (select tool), then
# the target tool and a drag from the left of base 105 to the right of base
# 115 (line 3, its 5th to 15th bases).
xdotool mousemove --window "$id" "$(cell_h 20 1)" "$(row_v 1)" click 1
xdotool keydown shift mousemove --window "$id" "$(cell_h 30 6)" "$(row_v 1)" click 1 keyup shift
xdotool mousemove --window "$id" 876 429 click 1
drag "" "$(cell_h 5 1)" "$(row_v 3)" "$(cell_h 10 3)" "$(row_v 3)" "$(cell_h 15 6)" "$(row_v 3)"
features_hold "Required:105-115:Site"
target_105() {
  [ "$(green_at "$1" 5 3)" -gt 0 ] && [ "$(green_at "$1" 15 3)" -gt 0 ] && [ "$(green_at "$1" 4 3)" = 0 ] &&
    [ "$(green_at "$1" 16 3)" = 0 ] && [ "$(green_at "$1" 30 1)" = 0 ]
}
shoot_until_check "$shots/features-02-target.png" "the target over bases 105-115 was not drawn" target_105

# 03: its end handle (the cell of base 115) Shift-dragged to the left of
# base 1: the whole target moves, as far as the sequence reaches.
drag shift "$(cell_h 15 3)" "$(row_v 3)" "$(cell_h 5 3)" "$(row_v 2)" 58 "$(row_v 1)"
features_hold "Required:1-11:Site"
target_1() {
  [ "$(green_at "$1" 1 1)" -gt 0 ] && [ "$(green_at "$1" 11 1)" -gt 0 ] && [ "$(green_at "$1" 12 1)" = 0 ] &&
    [ "$(green_at "$1" 5 3)" = 0 ]
}
shoot_until_check "$shots/features-03-past-base-1.png" "the target moved to bases 1-11 was not drawn" target_1

# 04: its begin handle (the cell of base 1) Shift-dragged to the right of
# the last base.
drag shift "$(cell_h 1 3)" "$(row_v 1)" "$(cell_h 25 3)" "$(row_v 2)" $(($(cell_h 50 0) + 12)) "$(row_v 3)"
features_hold "Required:140-150:Site"
target_140() {
  [ "$(green_at "$1" 40 3)" -gt 0 ] && [ "$(green_at "$1" 50 3)" -gt 0 ] && [ "$(green_at "$1" 39 3)" = 0 ] &&
    [ "$(green_at "$1" 1 1)" = 0 ]
}
shoot_until_check "$shots/features-04-past-the-end.png" "the target moved to bases 140-150 was not drawn" target_140

# 05: a click after the last base (the fields read 151), Ctrl-F; the find
# dialog (its window at 80, 62): the pattern field at 257, 100, the name
# field at 257, 128, "From the first base" at 290, 180; Return finds.
xdotool mousemove --window "$id" $(($(cell_h 50 0) + 12)) "$(row_v 3)" click 1
xdotool key --window "$id" ctrl+f
shoot_until "$work/find.png" "the find dialog did not open" "100,70=000080"
xdotool mousemove --window "$id" 257 100 click 1
xdotool type --window "$id" --delay 30 "CCCA" 2>/dev/null
xdotool mousemove --window "$id" 257 128 click 1
xdotool type --window "$id" --delay 30 "Ab" 2>/dev/null
xdotool mousemove --window "$id" 290 180 click 1
xdotool key --window "$id" Return
xdotool mousemove --window "$id" 1000 700
features_hold "Site:47-48:Ab"
found() { same_crop $sels "$1" "$reference" && same_crop $sele "$1" "$reference"; }
shoot_until_check "$shots/features-05-found.png" "the selection fields do not read 47 and 50 after Find" found

# 06, 07: the site's name now stands in a row above line 1, centred on
# h 409 (v 147..165). A click on it opens the field; "EcoRI-BamHI" and
# Return rename the site and close the field (the name blue, no black of
# the field's text). A click again and "X": the field narrows to one
# letter and nothing blue of the old name is left beside it (h 366..400,
# 418..452), the X itself drawn; Return names the site X.
name_v=158
xdotool mousemove --window "$id" 409 $name_v click 1
xdotool type --window "$id" --delay 30 "EcoRI-BamHI" 2>/dev/null
xdotool key --window "$id" Return
xdotool mousemove --window "$id" 1000 700
features_hold "Site:47-48:EcoRI-BamHI"
renamed() { [ "$(count_in "$1" 100 19 360 147 $blue)" -gt 0 ] && [ "$(count_in "$1" 100 19 360 147 000000)" = 0 ]; }
shoot_until_check "$shots/features-06-renamed.png" "the renamed site with its field closed was not drawn" renamed
xdotool mousemove --window "$id" 409 $name_v click 1
xdotool type --window "$id" --delay 30 "X" 2>/dev/null
xdotool mousemove --window "$id" 1000 700
narrowed() {
  [ "$(count_in "$1" 35 19 366 147 $blue)" = 0 ] && [ "$(count_in "$1" 35 19 418 147 $blue)" = 0 ] &&
    [ "$(count_in "$1" 17 19 401 147 000000)" -gt 0 ]
}
shoot_until_check "$shots/features-07-narrowed.png" "the old name stays drawn beside the narrowed field" narrowed
xdotool key --window "$id" Return
features_hold "Site:47-48:X"

echo "editor features x11: a target made after a Shift-click, moved whole past base 1 and past the last base; Find's selection in the fields; a site renamed with Return, its narrowed field clean"

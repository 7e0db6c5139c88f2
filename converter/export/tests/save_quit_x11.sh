#!/usr/bin/env bash
# A design's fields, its picture window, its save and the quit on a real X
# server (a private Xvfb, no window manager), driven by xdotool as a person
# drives it, in one start of the program:
# - Control+N makes a DNA PCR document; 40 bases are typed on its Sequence
#   page.
# - On "Params" the Maximum Tm field is photographed as the page shows it,
#   then clicked at its right end (its editor open, the caret after the
#   text): its text keeps the pixels it had (polled until the caret is
#   off), and again once Tab has left it for the next field.
# - On "Results" Picture… opens the attach-picture window: its Paste button
#   is dimmed (the clipboard holds no picture); its close box closes it.
# - Control+S saves the design into the archive (Return in the names
#   dialog); on "Sequence" Control+A and Control+C select and copy every
#   base.
# - Control+N makes a second design, changed by typed bases. Control+Q asks
#   whether to save that one only; SIGTERM twice while its alert waits
#   changes nothing, and the program waits at rest (its CPU time over a
#   second, read from /proc), again while a client's call on the bus waits
#   for the answer. Don't Save: the saved design closes without a question
#   and the program ends with 0.
# Each step polls the photographed frame for its drawn state.
# Usage (under dbus-run-session):
#   save_quit_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots save-quit-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3
start_work "$4" save-quit-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/save-quit-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

start_private_xvfb "$work"
start_program_shown "$program" "$xframe" "$scripts"

black=000000 white=FFFFFF grey=C0C0C0 navy=000080

# Control+N: a new DNA PCR document on its Sequence page; 40 bases typed
# into its editor, the page's target.
xdotool key --window "$id" ctrl+n
tools_palette_aside
xdotool type --window "$id" --delay 20 "$(printf 'ACGT%.0s' $(seq 10))"

# The document window's notebook: tab i centred at h 84 + 75 i, v 54; the
# page's top line along v 62 is open under the tab shown.
tab() { echo $((84 + 75 * $1)); }
line=62
show_tab() {
  local i=$1 file=$2 message=$3
  shift 3
  xdotool mousemove --window "$id" "$(tab "$i")" 54 click 1
  xdotool mousemove --window "$id" 1000 700
  shoot_until "$file" "$message" "$(tab "$i"),$line!$black" "$(tab $((i == 0 ? 3 : 0))),$line=$black" "$@"
}

# Params: the page shows with its first field, Minimum Tm, edited (its
# text selected); the Maximum Tm field below it, from 240, 101 to 300, 121,
# is drawn with the page: its text from 243, 103, 54 x 16 pixels.
show_tab 1 "$shots/save-quit-1-params.png" "the Params page was not drawn" "300,420=$grey" "270,111=$white"
text=54x16+243+103
shown=$(signature "$shots/save-quit-1-params.png" "$text")
# Polls the frame into FILE until the Maximum Tm's text has the pixels it
# had as the page was drawn (the editor's caret blinks beside it), for at
# most 10 s.
same_text() {
  local file=$1 message=$2 end=$((SECONDS + 10))
  while [ $SECONDS -lt $end ]; do
    import -window "$id" "$file" 2>/dev/null || true
    [ -s "$file" ] && [ "$(signature "$file" "$text")" = "$shown" ] && return 0
    sleep 0.1
  done
  fail "$message"
}
# A click at the field's right end edits it, the caret after its text;
# Tab leaves it for the next field.
xdotool mousemove --window "$id" 297 111 click 1
xdotool mousemove --window "$id" 1000 700
same_text "$shots/save-quit-2-tm-edited.png" "the Maximum Tm field's text changed face while edited"
xdotool key --window "$id" Tab
same_text "$shots/save-quit-3-tm-left.png" "the Maximum Tm field's text changed face once left"

# Results: Picture… (278, 461) opens the attach-picture window (its title
# bar along v 70, its content from 80, 80); the Paste button lies from
# 390, 88 to 470, 108: dimmed, it has no black pixel. Its close box
# (at 470, 70) closes it.
show_tab 6 "$work/results.png" "the Results page was not drawn" "600,600=$grey"
xdotool mousemove --window "$id" 278 461 click 1
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/save-quit-4-picture.png" "the picture window did not open" "200,70=$navy" "200,200=$white"
blacks=$(convert "$shots/save-quit-4-picture.png" -crop 80x20+390+88 +repage -fill white +opaque "#000000" \
  -format "%[fx:round(w*h*(1-mean))]" info:)
expect "$blacks" "0" "black pixels of the picture window's Paste button (dimmed: none)"
xdotool mousemove --window "$id" 470 70 click 1
shoot_until "$work/picture-closed.png" "the picture window did not close" "200,70!$navy"

# Control+S: the names dialog over the page (its Cancel button at 420,
# 240); Return saves the design into the archive.
before=$(signature "$work/picture-closed.png" 400x200+312+250)
xdotool key --window "$id" ctrl+s
shoot_until_changed "$shots/save-quit-5-names.png" "the names dialog did not show" 400x200+312+250 "$before"
xdotool key --window "$id" Return
shoot_until "$work/saved.png" "the names dialog did not go" "420,240=$grey"

# Sequence: a click below the bases in the editor, which takes the keys
# once the page shows again; Control+A selects every base
# (the blank between the first two blocks, at 132, 145, highlighted) and
# Control+C copies them. Neither changes the saved design.
show_tab 0 "$work/sequence.png" "the Sequence page was not drawn again"
xdotool mousemove --window "$id" 400 300 click 1
xdotool key --window "$id" ctrl+a
xdotool key --window "$id" ctrl+c
xdotool mousemove --window "$id" 1000 700
shoot_until "$shots/save-quit-6-selected.png" "the bases were not selected" "132,145!$white"

# A second design, changed (bases typed), in front of the first.
title=120x14+40+22
before=$(signature "$shots/save-quit-6-selected.png" "$title")
xdotool key --window "$id" ctrl+n
shoot_until_changed "$work/second.png" "the second design did not open" "$title" "$before"
xdotool type --window "$id" --delay 20 "GGCC"
# Control+Q: the quit asks whether to save the changed second design only
# (its alert over the notebook, "Don't Save" at 388, 275). SIGTERM twice
# (a desktop ending its session) while it waits changes nothing: the alert
# stays, and the program waits (less than 0.2 s of CPU time in a second; a
# wait that wakes at once over and over takes the whole second).
before=$(signature "$work/second.png" 400x120+312+175)
xdotool key --window "$id" ctrl+q
shoot_until_changed "$shots/save-quit-7-quit-alert.png" "the quit did not ask about the changed design" \
  400x120+312+175 "$before"
kill -TERM "$server"
kill -TERM "$server"
hz=$(getconf CLK_TCK)
# Sets `used` to the program's CPU ticks (from /proc) over a second of the
# alert's wait; fails, saying after WHAT, unless below a fifth of it.
at_rest() {
  local start
  start=$(awk '{print $14 + $15}' "/proc/$server/stat")
  sleep 1
  used=$(($(awk '{print $14 + $15}' "/proc/$server/stat") - start))
  [ $((used * 5)) -lt "$hz" ] || fail "the program used $used of $hz CPU ticks in a second its quit alert waited, after $1"
}
at_rest "two SIGTERMs"
term_used=$used
import -window "$id" "$shots/save-quit-8-after-sigterms.png"
expect "$(signature "$shots/save-quit-8-after-sigterms.png" 400x120+312+175)" \
  "$(signature "$shots/save-quit-7-quit-alert.png" 400x120+312+175)" "the quit alert after two SIGTERMs"
# A client's call on the bus (the converter's Name) while the alert waits:
# it waits for the program's loop, and the program stays at rest.
timeout 20 /usr/bin/python3 "$scripts/ovx_client.py" get Name >"$work/name.out" 2>&1 &
caller=$!
sleep 0.5
at_rest "a call on the bus"
# Don't Save: the second design closes, the saved one closes without a
# question, and the program ends with 0.
xdotool mousemove --window "$id" 388 275 click 1
wait_for_end "$server" 20 "the program did not end (did it ask to save the saved design?)"
expect "$code" "0" "the exit status after the quit"
server=""
wait "$caller" || true

echo "save and quit x11: the Maximum Tm field in one face edited and left, the picture window's Paste dimmed," \
  "Control+Q after Save, Select All and Copy asking only about the changed design," \
  "its alert at rest under two SIGTERMs and a call on the bus ($term_used and $used of $hz CPU ticks in a second)," \
  "the end with 0"

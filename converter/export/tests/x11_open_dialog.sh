#!/usr/bin/env bash
# Opening a file through the drawn Open dialog of the desktop program on a
# real X server (a private Xvfb, no window manager): File > Open Export
# File poses the dialog in the program's frame, xdotool clicks its name
# field, types the path of a sample export (relative to the folder the
# dialog starts in, the program's current folder) and clicks Open; the
# export opens as a design document, which a script over the session bus
# counts and reads (its sequence length comes from the file). ImageMagick's
# import photographs the File menu pulled down from the menu bar, the
# dialog with the typed text and the frame after the open; closing the
# frame quits the program with 0.
# Usage (under dbus-run-session):
#   x11_open_dialog.sh OVXToXML xframe SCRIPTS SAMPLES TMPDIR [DIALOG.png [OPENED.png [MENU.png]]]
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import
# Whole paths: the program runs in the scratch folder.
program=$(realpath "$1") xframe=$(realpath "$2") scripts=$(realpath "$3") samples=$(realpath "$4")
start_work "$5" x11-open
shot=$(realpath -m "${6:-$work/dialog.png}") opened=$(realpath -m "${7:-$work/opened.png}")
menu=$(realpath -m "${8:-$work/menu.png}")

mkdir -p "$work/home" "$work/in"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
cp "$samples/1-dna-pcr.ovx" "$work/in/"
start_private_xvfb "$work"

# Apple events to the program over the bus: the number of documents, and
# the sequence length of the last one.
documents() {
  /usr/bin/python3 - "$scripts" "$1" "$2" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), "p" + sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
count = reply.get("----").value()
if sys.argv[3] == "count":
    print(count)
else:
    error, length = ae.get(bus, copy, ae.property_of(ae.document(count), "seql"))
    print(error, length)
EOF
}

cd "$work"
"$program" &
server=$!
/usr/bin/python3 "$scripts/ovx_client.py" wait 10 || fail "the program did not start"
# The application hid its frame; a second start brings it forward and ends.
timeout 5 "$program" || fail "the second start did not end with 0"
read -r id width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"
before=$(documents "$server" count)

# File > Open Export File: the menu opens under its title on the menu bar
# (20 pixels high) and the item is the third of 16-pixel rows.
xdotool mousemove --window "$id" 30 10 mousedown 1
sleep 0.3
xdotool mousemove --window "$id" 60 60
sleep 0.3
import -window "$id" "$menu" || fail "no screenshot of the File menu"
xdotool mouseup 1
sleep 1

# The dialog (440 x 262) is centred on the screen, which fills the frame:
# its name field spans 64..420 x 224..244 and its Open button 330..420 x
# 56..76 of the dialog.
left=$(((width - 440) / 2)) top=$(((height - 262) / 2))
xdotool mousemove --window "$id" $((left + 200)) $((top + 234)) click 1
xdotool type --delay 20 "in/1-dna-pcr.ovx"
sleep 0.5
import -window "$id" "$shot" || fail "no screenshot of the dialog"
xdotool mousemove --window "$id" $((left + 375)) $((top + 66)) click 1

after=$before
for _ in $(seq 100); do
  after=$(documents "$server" count)
  [ "$after" -gt "$before" ] && break
  sleep 0.1
done
[ "$after" -gt "$before" ] || fail "no document opened: $before documents before, $after after"
read -r error length < <(documents "$server" length)
expect "$error" "0" "the sequence length's error"
[ "$length" -gt 0 ] || fail "the opened document has no sequence: $length"
sleep 0.5
import -window "$id" "$opened" || fail "no screenshot after the open"

# The window manager's close: the program quits with 0.
"$xframe" close "$id"
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "x11 open dialog: typed path opened as document $after (sequence of $length bases), closed with 0"

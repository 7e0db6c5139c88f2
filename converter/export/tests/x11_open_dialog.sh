#!/usr/bin/env bash
# Opening files through the drawn Open dialogs of the desktop program on a
# real X server (a private Xvfb, no window manager), in a folder deep down
# (its path wider than the dialog's folder line) holding seq1m.fasta,
# seq600.txt, notes.txt, a sub-folder and a sample export.
# File > Open Export File poses the dialog in the program's frame, xdotool
# clicks its name field, types the path of the sample export (relative to
# the folder the dialog starts in, the program's current folder) and clicks
# Open; the export opens as a design document, which a script over the
# session bus counts and reads (its sequence length comes from the file).
# The dialog then starts in the export's folder, whose line shows an
# ellipsis and the end of its path: Open Export File lists the sub-folder
# and the export only, and a double click on the export opens it again; a new design's Import DNA File lists the sub-folder and the three
# text files (none of them carries a stored type: each counts as its
# extension's type, else as text), and a double click on seq600.txt imports
# its 600 bases. ImageMagick's import photographs the File menu pulled down
# from the menu bar, the dialog with the typed text, the frame after the
# open, the two lists and the imported sequence; closing the frame (the
# imported design's changes not saved) quits the program with 0.
# Usage (under dbus-run-session):
#   x11_open_dialog.sh OVXToXML xframe SCRIPTS SAMPLES TMPDIR [DIALOG.png [OPENED.png [MENU.png [LISTS]]]]
# (LISTS: a folder for the pictures of the lists and the import.)
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import
# Whole paths: the program runs in the scratch folder.
program=$(realpath "$1") xframe=$(realpath "$2") scripts=$(realpath "$3") samples=$(realpath "$4")
start_work "$5" x11-open
shot=$(realpath -m "${6:-$work/dialog.png}") opened=$(realpath -m "${7:-$work/opened.png}")
menu=$(realpath -m "${8:-$work/menu.png}") lists=$(realpath -m "${9:-$work/lists}")
mkdir -p "$lists"

# The files' folder, relative to the scratch folder: 123 characters, more
# than the folder's line of 408 pixels holds whatever the scratch folder.
files="in/$(printf 'a-long-folder-name-%02d/' 1 2 3 4 5)export-folder"
mkdir -p "$work/home" "$work/$files/sub"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
cp "$samples/1-dna-pcr.ovx" "$work/$files/"
write_design_sequence "$work/$files/seq600.txt"
/usr/bin/python3 -c 'import sys; open(sys.argv[1], "w").write(">long\n" + ("ACGTTGCA" * 8 + "\n") * 15625)' \
  "$work/$files/seq1m.fasta"
echo "A note, not a sequence." >"$work/$files/notes.txt"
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
start_program_with_frame "$program" "$xframe" "$scripts/ovx_client.py" "$work"
before=$(documents "$server" count)

# File > Open Export File: the menu opens under its title on the menu bar
# (20 pixels high) and the item is the third of 16-pixel rows.
open_export_file() {
  xdotool mousemove --window "$id" 30 10 mousedown 1
  sleep 0.3
  xdotool mousemove --window "$id" 60 60
  sleep 0.3
  import -window "$id" "$1" || fail "no screenshot of the File menu"
  xdotool mouseup 1
  sleep 1
}
open_export_file "$menu"

# The dialog (440 x 262) is centred on the screen, which fills the frame:
# its name field spans 64..420 x 224..244, its Open button 330..420 x
# 56..76 and its list 12..312 x 56..216 of the dialog, in rows of 16
# pixels; its title bar, 8 pixels above it, is navy while it is up.
left=$(((width - 440) / 2)) top=$(((height - 262) / 2))
dialog_up="$((left + 200)),$((top - 8))=000080"
# Double-clicks row N (from 1) of the list, once the list is drawn.
double_click_row() {
  local v=$((top + 56 + 16 * ($1 - 1) + 8))
  xdotool mousemove --window "$id" $((left + 60)) "$v" click --repeat 2 --delay 120 1
}
# Waits at most 30 s until the program counts more documents than BEFORE.
wait_for_documents() {
  local before=$1 now=$1 end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    now=$(documents "$server" count)
    [ "$now" -gt "$before" ] && { echo "$now"; return; }
    sleep 0.1
  done
  fail "$2: $before documents before, $now after"
}
xdotool mousemove --window "$id" $((left + 200)) $((top + 234)) click 1
xdotool type --delay 20 "$files/1-dna-pcr.ovx"
sleep 0.5
import -window "$id" "$shot" || fail "no screenshot of the dialog"
xdotool mousemove --window "$id" $((left + 375)) $((top + 66)) click 1

after=$(wait_for_documents "$before" "no document opened")
read -r error length < <(documents "$server" length)
expect "$error" "0" "the sequence length's error"
[ "$length" -gt 0 ] || fail "the opened document has no sequence: $length"
sleep 0.5
import -window "$id" "$opened" || fail "no screenshot after the open"

# The dialog starts in the export's folder: its list holds the sub-folder
# and the export (rows 1 and 2), not the text files; a double click on the
# export opens it. The folder's line (12..420 x 32..50 of the dialog) starts
# with an ellipsis, three dots on the line's baseline: its first 8 columns
# hold ink in their lower half only. The whole path drawn from its first
# "/" (a stroke from top to bottom there) ran past the line and was cut at
# its end, the export's folder out of view.
open_export_file "$work/menu-again.png"
shoot_until "$lists/export-list.png" "the Open Export File dialog did not show" "$dialog_up"
line_top=$(black_in "$lists/export-list.png" "8x9+$((left + 12))+$((top + 32))")
line_bottom=$(black_in "$lists/export-list.png" "8x9+$((left + 12))+$((top + 41))")
[ "$line_top" = 0 ] && [ "$line_bottom" -gt 0 ] ||
  fail "the folder's line does not start with an ellipsis: $line_top black pixels in the upper half of its first 8 columns, $line_bottom in the lower"
double_click_row 2
reopened=$(wait_for_documents "$after" "a double click on the listed export opened nothing")

# A new design: its window, the third, stands 32 pixels right of and below
# the first (at 40, 20), so that its Import DNA File button is at 155, 139
# of the frame; the button poses the import's dialog in the same folder,
# which lists the sub-folder, then notes.txt, seq1m.fasta and seq600.txt
# (rows 1 to 4); a double click on row 4 imports seq600.txt into the new
# design.
xdotool key --window "$id" ctrl+n
made=$(wait_for_documents "$reopened" "Control+N made no design")
read -r error imported < <(documents "$server" length)
expect "$error $imported" "0 0" "the new design's sequence length"
sleep 1
xdotool mousemove --window "$id" 155 139 click 1
shoot_until "$lists/import-list.png" "the import's dialog did not show" "$dialog_up"
double_click_row 4
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  read -r error imported < <(documents "$server" length)
  [ "$imported" = 600 ] && break
  sleep 0.1
done
expect "$error $imported" "0 600" "the error and length of the design after the double click on seq600.txt"
sleep 0.5
import -window "$id" "$lists/imported.png" || fail "no screenshot after the import"

# The window manager's close: the imported design asks whether to save its
# changes (Don't Save at 388, 275 of the frame), then the program quits
# with 0.
"$xframe" close "$id"
shoot_until "$lists/save-changes.png" "the close did not ask about the imported design" "600,240!FFFFFF"
xdotool mousemove --window "$id" 388 275 click 1
wait_for_end "$server" 10 "the program still runs 10 s after its frame was closed"
server=""
expect "$code" "0" "the exit status after the frame was closed"
echo "x11 open dialog: typed path opened as document $after (sequence of $length bases), the listed export as" \
  "document $reopened by a double click, seq600.txt imported into document $made by a double click; closed with 0"

#!/usr/bin/env bash
# A picture file dropped from another program on the attach-picture window,
# on a real X server (a private Xvfb with the window manager openbox), with
# the test kit's own drag source (xdragsource) as the other program, driven
# with xdotool and photographed with ImageMagick's import (each picture
# polled until its probes hold; a person looked at every one when the run
# was written):
#  - picture-1-window.png: a new DNA PCR design's Results page (Control+N,
#    the Results tab), Picture… pressed: the attach-picture window ("Paste
#    a PICT here.", its content 400 x 300 at 80, 80 of the frame) over the
#    page, its picture area white;
#  - picture-2-held.png: red.pct, a version 2 picture of 60 x 40 painted
#    red behind a header of 512 zero bytes (written below, with no type
#    stored with it), held over the picture area: the drag is answered
#    "accept" at every place and the area framed (along h 91..92);
#  - picture-3-dropped.png: dropped: the picture is drawn red at the
#    picture area's top left (h 90..149, v 116..155), white beside it;
#  - picture-4-held-bin.png, picture-5-refused.png: the same bytes named
#    red.bin are refused at every place, the area not framed, and once let
#    go the picture stays;
#  - picture-6-shapes.png: shapes.pct dropped: a version 2 picture of
#    90 x 90 holding a red and a blue painted rectangle on its top edge and
#    a green painted oval below them, drawn at the picture area's top
#    left: the rectangles red and blue, the oval green inside (its middle,
#    near its top and near its left and right ends) and the corners of its
#    bounds white outside it (a frame of its bounds, as pictures' ovals
#    were drawn before, puts green there and none inside); where red.pct
#    was drawn and shapes.pct paints nothing (between its rectangles, and
#    below the red one) the area is white again.
# The file counts as a picture by its extension, as the program's
# file-type table says; its first block of zeros is neither text nor a
# trace file's header, so that under another name it counts as no type.
# Usage (under dbus-run-session):
#   picture_drop_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (picture-*.png) stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" picture-drop-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home" "$work/files"
rm -f "$shots"/picture-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
black=000000 white=FFFFFF navy=000080 red=FF0000

# The picture: 512 bytes of header, then the picture's size and frame (0,
# 0, 40, 60), the version opcode and the version 2 header, the foreground
# colour red (RGBFgCol), the frame painted (PaintRect) and the end.
/usr/bin/python3 - "$work/files/red.pct" <<'PY'
import struct, sys
frame = struct.pack(">4h", 0, 0, 40, 60)
body = frame + struct.pack(">HH", 0x0011, 0x02FF)
body += struct.pack(">HIII", 0x0C00, 0xFFFE0000, 0x00480000, 0x00480000) + frame + struct.pack(">I", 0)
body += struct.pack(">H3H", 0x001A, 0xFFFF, 0, 0) + struct.pack(">H", 0x0031) + frame + struct.pack(">H", 0x00FF)
picture = struct.pack(">H", (len(body) + 2) & 0xFFFF) + body
with open(sys.argv[1], "wb") as f:
    f.write(bytes(512) + picture)
PY
cp "$work/files/red.pct" "$work/files/red.bin"

# The shapes: frame (0, 0, 90, 90); red (0x001A RGBFgCol) painted
# (PaintRect, 0x0031) over (0, 0, 20, 30), blue over (0, 60, 20, 90),
# green painted as an oval (PaintOval, 0x0051) in (44, 10, 84, 80).
/usr/bin/python3 - "$work/files/shapes.pct" <<'PY'
import struct, sys
frame = struct.pack(">4h", 0, 0, 90, 90)
body = frame + struct.pack(">HH", 0x0011, 0x02FF)
body += struct.pack(">HIII", 0x0C00, 0xFFFE0000, 0x00480000, 0x00480000) + frame + struct.pack(">I", 0)
for colour, op, rect in (((0xFFFF, 0, 0), 0x0031, (0, 0, 20, 30)), ((0, 0, 0xFFFF), 0x0031, (0, 60, 20, 90)),
                         ((0, 0xFFFF, 0), 0x0051, (44, 10, 84, 80))):
    body += struct.pack(">H3H", 0x001A, *colour) + struct.pack(">H4h", op, *rect)
body += struct.pack(">H", 0x00FF)
picture = struct.pack(">H", (len(body) + 2) & 0xFFFF) + body
with open(sys.argv[1], "wb") as f:
    f.write(bytes(512) + picture)
PY

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"

# The design's Results tab (tab 6), its Picture… button at 278, 461.
xdotool key --window "$id" ctrl+n
shoot_until "$work/design.png" "the design did not open" "400,29=$navy"
xdotool mousemove --window "$id" "$(notebook_tab 6)" 54 click 1
shoot_until "$work/results.png" "the Results page did not show" \
  "$(notebook_tab 6),$notebook_line!000000" "$(notebook_tab 0),$notebook_line=000000"
xdotool mousemove --window "$id" 278 461 click 1
shoot_until "$shots/picture-1-window.png" "the attach-picture window did not open" \
  "300,70=$navy" "100,130=$white" "300,300=$white"

# The picture area: 90..469 x 116..369 of the frame.
drag_onto "$xdrag" accept "$shots/picture-2-held.png" --files "$work/files/red.pct" -- 200,150 250,200 -- \
  "300,70=$navy" "92,200=$black"
expect "$finished" accept "the drop of red.pct"
shoot_until "$shots/picture-3-dropped.png" "the dropped picture was not drawn" \
  "91,117=$red" "148,154=$red" "152,130=$white" "100,158=$white"

drag_onto "$xdrag" refuse "$shots/picture-4-held-bin.png" --files "$work/files/red.bin" -- 200,150 250,200 -- \
  "91,117=$red" "92,200=$white"
expect "$finished" refuse "the drop of red.bin"
shoot_until "$shots/picture-5-refused.png" "the picture did not stay after the refused drop" \
  "91,117=$red" "148,154=$red" "152,130=$white"

# The shapes, drawn at 90, 116: red over h 90..119, blue over h 150..179
# (v 116..135); the oval's bounds h 100..169, v 160..199.
drag_onto "$xdrag" accept "" --files "$work/files/shapes.pct" -- 200,150 250,200
expect "$finished" accept "the drop of shapes.pct"
shoot_until "$shots/picture-6-shapes.png" "the dropped shapes were not drawn as they are" \
  "95,120=$red" "175,130=0000FF" "135,180=00FF00" "102,180=00FF00" "167,180=00FF00" "135,161=00FF00" \
  "100,160=$white" "169,160=$white" "100,199=$white" "169,199=$white" "135,125=$white" "110,150=$white"
echo "picture drop x11: red.pct dropped from another program taken and drawn, the same bytes named red.bin refused, shapes.pct drawn with its oval filled"

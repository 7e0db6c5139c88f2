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
#    below the red one) the area is white again;
#  - picture-7-repeated.png: repeated.pct dropped: a version 2 picture of
#    380 x 250 whose polygon of 16,381 points (a triangle: its top left,
#    top right and bottom right corners, the last repeated) is painted red,
#    then painted again by 200,000 same-polygon opcodes (466 KB): the
#    triangle drawn red above its diagonal, white below, within 25 s of
#    the drop's answer (the polygon was built anew for each opcode past the
#    drawing budget: half a minute at every drawing);
#  - picture-8-damaged-alert.png: damaged.pct, a version 2 picture whose
#    polygon's size runs 2,000 bytes past the picture's end, held over the
#    area (taken there, as a picture file) and dropped: refused, which the
#    source hears, and the error alert says why ("Could not take the
#    dropped file “damaged.pct” (-11000). The picture is damaged: ...");
#    Return: the alert is gone and the window shows the triangle as it
#    was;
#  - picture-9-inversions.png: inversions.pct dropped: a version 2
#    picture of 380 x 250 whose top 40 rows are painted green, then the
#    rectangle below them inverted by 100,000 same-rectangle opcodes
#    (200 KB): the green band drawn within 25 s of the drop's answer, as
#    far as the drawing budget reaches (every inversion was drawn: most of
#    a minute at every drawing).
# A picture drawn to the drawing budget takes about a second in an
# optimised build; the 25 s leave room for a sanitizer's build on a
# loaded machine.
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

# The repeated polygon: frame (0, 0, 250, 380); red (RGBFgCol); the
# polygon (PaintPoly, 0x0071) of (0, 0), (0, 380), (250, 380) and that
# last point again to 16,381 points; then 200,000 times the same polygon
# painted (0x0079). The damaged picture: its polygon's size says 2,000
# bytes more than the picture holds after it.
/usr/bin/python3 - "$work/files/repeated.pct" "$work/files/damaged.pct" <<'PY'
import struct, sys
def picture(frame, ops):
    body = struct.pack(">4h", *frame) + struct.pack(">HH", 0x0011, 0x02FF)
    body += struct.pack(">HIII", 0x0C00, 0xFFFE0000, 0x00480000, 0x00480000) + struct.pack(">4h", *frame)
    body += struct.pack(">I", 0) + struct.pack(">H3H", 0x001A, 0xFFFF, 0, 0) + ops + struct.pack(">H", 0x00FF)
    return bytes(512) + struct.pack(">H", (len(body) + 2) & 0xFFFF) + body
points = [(0, 0), (0, 380), (250, 380)] + [(250, 380)] * (16381 - 3)
poly = struct.pack(">H4h", 10 + 4 * len(points), 0, 0, 250, 380) + b"".join(struct.pack(">2h", *p) for p in points)
with open(sys.argv[1], "wb") as f:
    f.write(picture((0, 0, 250, 380), struct.pack(">H", 0x0071) + poly + struct.pack(">H", 0x0079) * 200000))
damaged = struct.pack(">H4h", 10 + 12 + 2000, 0, 0, 40, 60) + struct.pack(">6h", 0, 0, 0, 60, 40, 60)
with open(sys.argv[2], "wb") as f:
    f.write(picture((0, 0, 40, 60), struct.pack(">H", 0x0071) + damaged))
PY

# The inversions: frame (0, 0, 250, 380); green (RGBFgCol) painted
# (PaintRect) over (0, 0, 40, 380); (40, 0, 250, 380) inverted
# (InvertRect, 0x0033), then inverted again by 99,999 same-rectangle
# opcodes (0x003B).
/usr/bin/python3 - "$work/files/inversions.pct" <<'PY'
import struct, sys
frame = struct.pack(">4h", 0, 0, 250, 380)
body = frame + struct.pack(">HH", 0x0011, 0x02FF)
body += struct.pack(">HIII", 0x0C00, 0xFFFE0000, 0x00480000, 0x00480000) + frame + struct.pack(">I", 0)
body += struct.pack(">H3H", 0x001A, 0, 0xFFFF, 0) + struct.pack(">H4h", 0x0031, 0, 0, 40, 380)
body += struct.pack(">H4h", 0x0033, 40, 0, 250, 380) + struct.pack(">H", 0x003B) * 99999 + struct.pack(">H", 0x00FF)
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

# The repeated polygon, drawn at 90, 116: the triangle's diagonal from
# (90, 116) to (469, 365); red above it (400, 200 and 460, 130), white
# below it (120, 300 and 300, 360); drawn within 25 s of the drop's answer.
drag_onto "$xdrag" accept "" --files "$work/files/repeated.pct" -- 200,150 250,200
expect "$finished" accept "the drop of repeated.pct"
answered=${EPOCHREALTIME/./}
shoot_until "$shots/picture-7-repeated.png" "the repeated polygon was not drawn" \
  "400,200=$red" "460,130=$red" "120,300=$white" "300,360=$white"
drawn_ms=$(((${EPOCHREALTIME/./} - answered) / 1000))
[ "$drawn_ms" -le 25000 ] || fail "the repeated polygon took $drawn_ms ms to draw (at most 25,000)"

# The damaged picture: taken while held (a picture file), refused once
# dropped, which the source hears before the error alert shows (380 x 120
# at 318, 180, over the triangle); its words written in its text (330 x 46
# at 338, 195). Return: the alert is gone, the triangle under it as
# picture-7-repeated.png shows it.
drag_onto "$xdrag" accept "" --files "$work/files/damaged.pct" -- 200,150 250,200
expect "$finished" refuse "the drop of damaged.pct"
words_written() { [ "$(black_in "$1" 330x46+338+195)" -gt 600 ]; }
shoot_until_changed "$shots/picture-8-damaged-alert.png" "the alert of the damaged picture did not show" $alert_crop \
  "$(signature "$shots/picture-7-repeated.png" $alert_crop)"
shoot_until_check "$shots/picture-8-damaged-alert.png" "the alert's words were not written" words_written
xdotool key --window "$id" Return
answered_before=$shots/picture-7-repeated.png
shoot_until_check "$work/answered.png" "the alert of the damaged picture did not go" alert_answered

# The inversions, drawn at 90, 116: the green band over v 116..155, within
# 25 s of the drop's answer.
drag_onto "$xdrag" accept "" --files "$work/files/inversions.pct" -- 200,150 250,200
expect "$finished" accept "the drop of inversions.pct"
answered=${EPOCHREALTIME/./}
shoot_until "$shots/picture-9-inversions.png" "the inverted picture was not drawn" "100,120=00FF00" "460,150=00FF00"
inverted_ms=$(((${EPOCHREALTIME/./} - answered) / 1000))
[ "$inverted_ms" -le 25000 ] || fail "the inverted picture took $inverted_ms ms to draw (at most 25,000)"
echo "picture drop x11: red.pct dropped from another program taken and drawn, the same bytes named red.bin refused, shapes.pct drawn with its oval filled, repeated.pct drawn in $drawn_ms ms, damaged.pct refused and said, inversions.pct drawn in $inverted_ms ms"

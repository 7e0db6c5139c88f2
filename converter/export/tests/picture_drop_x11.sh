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
#  - picture-7-strips.png: strips.pct dropped: a version 2 picture of
#    364 x 250 of 26 red polygons of 4,000 points painted, each filling
#    its strip of 14 columns (its corners, then its top left corner and a
#    point of its bottom row in turn: every edge but two crosses all 250
#    rows; 400 KB): every strip drawn red, the first and the last, white
#    beside the last, within 60 s of the drop's answer (16 of the 26
#    strips were drawn and the rest left white, without a word: the
#    drawing budget charged each edge's rows about four times what they
#    cost; with 10,000 points, 6 of them);
#  - picture-8-repeated-alert.png: large-1.pct (the repeated polygon of
#    the earlier runs; the two pictures too large to draw have names of
#    one width, so that their alerts' words wrap alike), a version 2
#    picture of
#    380 x 250 whose polygon of 16,381 points (a triangle: its top left,
#    top right and bottom right corners, the last repeated) is painted red,
#    then painted again by 200,000 same-polygon opcodes (466 KB), dropped:
#    refused, which the source hears, and the error alert says why
#    ("Could not take the dropped file “large-1.pct” (-11001). The
#    picture is too large to draw: ..."); Return: the alert is gone and the
#    window shows the strips as they were (the triangle was taken and shown
#    as far as the drawing budget reached, without a word);
#  - picture-9-damaged-alert.png: damaged.pct, a version 2 picture whose
#    polygon's size runs 2,000 bytes past the picture's end, held over the
#    area (taken there, as a picture file) and dropped: refused, which the
#    source hears, and the error alert says why ("Could not take the
#    dropped file “damaged.pct” (-11000). The picture is damaged: ...");
#    Return: the alert is gone and the window shows the strips as they
#    were;
#  - picture-10-inversions-alert.png: large-2.pct dropped: a version 2
#    picture of 380 x 250 whose top 40 rows are painted green, then the
#    rectangle below them inverted by 100,000 same-rectangle opcodes
#    (200 KB): refused as too large to draw, as large-1.pct was, the
#    strips kept (it was taken and its green band shown, as far as the
#    drawing budget reached).
# The alerts of the refused drops show within 25 s of the drop's answer
# (their work is counted, not drawn: a picture at the drawing budget takes
# about a second to draw in an optimised build; the 25 s leave room for a
# sanitizer's build on a loaded machine).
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

# The repeated polygon (large-1.pct): frame (0, 0, 250, 380); red
# (RGBFgCol); the
# polygon (PaintPoly, 0x0071) of (0, 0), (0, 380), (250, 380) and that
# last point again to 16,381 points; then 200,000 times the same polygon
# painted (0x0079). The damaged picture: its polygon's size says 2,000
# bytes more than the picture holds after it.
/usr/bin/python3 - "$work/files/large-1.pct" "$work/files/damaged.pct" <<'PY'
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

# The strips: frame (0, 0, 250, 364); red (RGBFgCol); 26 polygons
# painted (PaintPoly), polygon k filling columns 14k to 14k + 14: its
# corners (0, L), (0, R), (250, R), (250, L), then (0, L) and (250, L + j
# mod 14) in turn to 4,000 points: each edge to the bottom row is undone
# by the edge back up, so that the strip is filled by the even-odd rule.
/usr/bin/python3 - "$work/files/strips.pct" <<'PY'
import struct, sys
frame = (0, 0, 250, 364)
body = struct.pack(">4h", *frame) + struct.pack(">HH", 0x0011, 0x02FF)
body += struct.pack(">HIII", 0x0C00, 0xFFFE0000, 0x00480000, 0x00480000) + struct.pack(">4h", *frame)
body += struct.pack(">I", 0) + struct.pack(">H3H", 0x001A, 0xFFFF, 0, 0)
for k in range(26):
    left, right = 14 * k, 14 * k + 14
    points = [(0, left), (0, right), (250, right), (250, left)]
    i = 0
    while len(points) < 4000:
        points.append((250, left + i // 2 % 14) if i % 2 else (0, left))
        i += 1
    body += struct.pack(">HH4h", 0x0071, 10 + 4 * len(points), 0, left, 250, right)
    body += b"".join(struct.pack(">2h", *p) for p in points)
body += struct.pack(">H", 0x00FF)
with open(sys.argv[1], "wb") as f:
    f.write(bytes(512) + struct.pack(">H", (len(body) + 2) & 0xFFFF) + body)
PY

# The inversions (large-2.pct): frame (0, 0, 250, 380); green (RGBFgCol)
# painted
# (PaintRect) over (0, 0, 40, 380); (40, 0, 250, 380) inverted
# (InvertRect, 0x0033), then inverted again by 99,999 same-rectangle
# opcodes (0x003B).
/usr/bin/python3 - "$work/files/large-2.pct" <<'PY'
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

# The strips, drawn at 90, 116: strip k over h 90 + 14k .. 103 + 14k,
# v 116..365; white right of the last (h 454 on); drawn within 60 s of the
# drop's answer (about a second in an optimised build; a sanitizer's build
# on a loaded machine draws polygons some thirty times slower).
drag_onto "$xdrag" accept "" --files "$work/files/strips.pct" -- 200,150 250,200
expect "$finished" accept "the drop of strips.pct"
answered=${EPOCHREALTIME/./}
shoot_seconds=60 shoot_until "$shots/picture-7-strips.png" "the 26 strips were not all drawn" \
  "96,240=$red" "96,360=$red" "250,240=$red" "446,240=$red" "446,130=$red" "460,240=$white"
drawn_ms=$(((${EPOCHREALTIME/./} - answered) / 1000))
[ "$drawn_ms" -le 60000 ] || fail "the strips took $drawn_ms ms to draw (at most 60,000)"

# A refused drop of FILE: taken while held (a picture file), refused once
# dropped, which the source hears before the error alert shows (380 x 120
# at 318, 180, over the strips), within 25 s of the drop's answer; its
# words written in its text (330 x 46 at 338, 195), photographed into
# PICTURE. Return: the alert is gone, the strips under it as
# picture-7-strips.png shows them.
words_written() { [ "$(black_in "$1" 330x46+338+195)" -gt 600 ]; }
drop_refused() {
  local file=$1 picture=$2
  drag_onto "$xdrag" accept "" --files "$work/files/$file" -- 200,150 250,200
  expect "$finished" refuse "the drop of $file"
  local answered=${EPOCHREALTIME/./}
  shoot_until_changed "$picture" "the alert of $file did not show" $alert_crop \
    "$(signature "$shots/picture-7-strips.png" $alert_crop)"
  shoot_until_check "$picture" "the alert's words for $file were not written" words_written
  local shown_ms=$(((${EPOCHREALTIME/./} - answered) / 1000))
  [ "$shown_ms" -le 25000 ] || fail "the alert of $file took $shown_ms ms to show (at most 25,000)"
  xdotool key --window "$id" Return
  answered_before=$shots/picture-7-strips.png
  shoot_until_check "$work/answered.png" "the alert of $file did not go" alert_answered
}
drop_refused large-1.pct "$shots/picture-8-repeated-alert.png"
drop_refused damaged.pct "$shots/picture-9-damaged-alert.png"
drop_refused large-2.pct "$shots/picture-10-inversions-alert.png"
# The two pictures too large to draw are said in the same words, other
# than the damaged picture's (below the alerts' first line, which names
# the file).
words=350x46+336+208
same_crop "$words" "$shots/picture-8-repeated-alert.png" "$shots/picture-10-inversions-alert.png" ||
  fail "the alerts of large-1.pct and large-2.pct do not say the same"
same_crop "$words" "$shots/picture-8-repeated-alert.png" "$shots/picture-9-damaged-alert.png" &&
  fail "the alert of large-1.pct says what that of damaged.pct says"
shoot_until "$work/kept.png" "the strips did not stay after the refused drops" "96,240=$red" "446,240=$red"
echo "picture drop x11: red.pct dropped from another program taken and drawn, the same bytes named red.bin refused, shapes.pct drawn with its oval filled, strips.pct drawn whole in $drawn_ms ms, large-1.pct and large-2.pct refused as too large to draw and damaged.pct as damaged, each said"

#!/usr/bin/env bash
# What a person meets on screen, on a real X server (a private Xvfb, no
# window manager), driven with xdotool and photographed with ImageMagick's
# import into OUTDIR:
#  - screen-status-bar.png: an allele-specific document on the frame of the
#    desktop program's default size (1016 x 711): its window is cut to the
#    frame, so the notebook's status bar shows the alignment page's text
#    and the grow box lies in reach at the bottom right;
#  - screen-text-*.png: a generated text of 200 lines, moved with End,
#    Home and the mouse wheel (the picture after Home is the one before
#    End; two notches down and two up come back to it as well);
#  - screen-primer.png: the primer test window with a folding primer typed
#    in twice, the brackets of its fold above and below the letters, and
#    the dimer's bond marks between the two lines.
# Usage: screen_x11.sh document_windows_x11 xframe TMPDIR OUTDIR
# Exit 77 (skipped) when Xvfb, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
driver=$1 xframe=$2
start_work "$3" screen-x11
out=$4
mkdir -p "$out" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
start_private_xvfb "$work"

start_scene() { start_driver_scene "$driver" "$xframe" "$work" "$@"; }
stop_scene() { stop_driver_scene; }
shoot() { import -window "$id" "$out/$1.png" || fail "$1: no screenshot"; }
pixel_at() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }
# The darkest of a rectangle W x H at X, Y: 0 when some text is drawn there.
darkest() { convert "$1" -crop "$2x$3+$4+$5" +repage -colorspace gray -format "%[fx:round(255*minima)]" info:; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }

# The document window (description 2004, content at 40, 40; forced onto the
# screen 760 wide) fills the frame's height but for the strip of its Primer
# Data window (86 rows, its caption and frame: 109) and its own border:
# content bottom at 711 - 109 - 4. The status bar is its last 16 rows, left
# of the 16-pixel grow box.
start_scene status
expect "$width x $height" "1016 x 711" "the frame's size"
shoot screen-status-bar
bottom=$((711 - 109 - 4))
expect "$(darkest "$out/screen-status-bar.png" 400 14 44 $((bottom - 15)))" "0" "text in the status bar"
expect "$(pixel_at "$out/screen-status-bar.png" $((40 + 760 - 9)) $((bottom - 9)))" "C0C0C0" "the grow box's face"
stop_scene

# The generated text's window (description 1004): content at 50, 50, the
# text in its scroller from 0, 4. Keys go to the window under the pointer.
start_scene longtext
xdotool mousemove --window "$id" 200 200
sleep 0.3
shoot screen-text-start
xdotool key --delay 100 End
sleep 0.5
shoot screen-text-end
xdotool key --delay 100 Home
sleep 0.5
shoot screen-text-home
xdotool click --delay 100 5 click --delay 100 5
sleep 0.5
shoot screen-text-wheel-down
xdotool click --delay 100 4 click --delay 100 4
sleep 0.5
shoot screen-text-wheel-up
stop_scene
same "$out/screen-text-start.png" "$out/screen-text-end.png" && fail "End did not move the text"
same "$out/screen-text-start.png" "$out/screen-text-home.png" || fail "Home did not bring the text's start back"
same "$out/screen-text-home.png" "$out/screen-text-wheel-down.png" && fail "the wheel did not move the text"
same "$out/screen-text-home.png" "$out/screen-text-wheel-up.png" || fail "the wheel up did not bring the start back"

# The primer test window: a primer that folds completely at its middle,
# and as the reverse primer its own reverse complement, so that the dimer
# bonds along its whole length.
start_scene primer
xdotool mousemove --window "$id" 200 95 click 1
xdotool type --delay 40 "aaaagctttt"
xdotool mousemove --window "$id" 200 163 click 1
xdotool type --delay 40 "aaaagctttt"
sleep 1
shoot screen-primer
stop_scene
echo "screen: status bar, a text moved with End, Home and the wheel, and the primer structures photographed in $out"

#!/usr/bin/env bash
# Windows resized by their grow boxes on a real X server (a private Xvfb of
# 1280 x 1024 managed by openbox), in a frame kept at 1250 x 980 (client
# area 1242 x 953), driven with xdotool as a person drives it and
# photographed with ImageMagick's import (each picture polled until its
# probes hold; a person looked at every one when the run was written):
#  - sizes-1-two-designs.png: two new DNA PCR designs (Control+N), the
#    second over the first at the same place and 16 pixels shorter: the
#    first's status bar and grow box show below the second's frame (its
#    dark last row along v 827);
#  - sizes-2-held.png: the first design's grow box pressed (at 792, 835)
#    and the mouse moved on, still held: the first design is in front at
#    its own size, its status bar where the second's frame was;
#  - sizes-3-resized.png: let go at 900, 900: the first design in front,
#    108 pixels wider and 65 taller (its content to h 908), where it was
#    resized behind the second, unseen;
#  - sizes-4-copy.png: View > Copy Page To Window: the copy of the first
#    design's Sequence page opens in front (its content 762 x 873 at 92,
#    76) and its page fills it: the editor down to v 930 and the bar beside
#    it along h 830..845 at the page's right, the grey below the page along
#    v 931..948, where the page kept its description's 470 x 702 above and
#    beside white bands;
#  - sizes-5-copy-grown.png: the copy's grow box dragged 100 pixels right
#    and 40 up: the bar follows the right edge (along h 945), the editor
#    and the grey below it the bottom (the window's content ends at v 909);
#  - sizes-6-copy-small.png: dragged to 462 x 433, smaller than its
#    description: the page keeps its size, cut by the window's right edge
#    (along h 554) through "Selection:", the bar out of sight;
#  - sizes-7-copy-again.png: dragged back to the size it opened at: the
#    copy drawn as in sizes-4-copy.png, pixel for pixel.
# Usage (under dbus-run-session):
#   window_sizes_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots (sizes-*.png) stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given).
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare
program=$1 xframe=$2 scripts=$3
start_work "$4" window-sizes-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/sizes-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
black=000000 white=FFFFFF navy=000080 teal=008080 grey=C0C0C0 dark=404040 frame=808080

mkdir -p "$XDG_CONFIG_HOME/Ampliscribe"
printf '[FRAME]\nMaximized=0\nleft=0\ntop=0\nright=1250\nbottom=980\n' >"$XDG_CONFIG_HOME/Ampliscribe/OVXToXML.INI"
start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
read -r _ width height _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000)
expect "$width x $height" "1242 x 953" "the frame's kept size"

# Both designs' content at 40, 40 (their title bars along v 22..36): the
# first's status bar along v 824..839 and its grow box at 786..800 x
# 825..839; the second's status bar along v 808..823, its frame's rows
# along v 824..827 (the last dark).
xdotool key --window "$id" ctrl+n
shoot_until "$work/first.png" "the first design did not open" "400,29=$navy" "700,827=$white" "700,812=$grey"
xdotool key --window "$id" ctrl+n
shoot_until "$shots/sizes-1-two-designs.png" "the second design did not open over the first" \
  "400,29=$navy" "700,827=$dark" "700,812=$white"

# The first design's grow box pressed and held while the mouse moves on:
# the first design comes forward before any resize.
xdotool mousemove --window "$id" 792 835 mousedown 1 mousemove --window "$id" 850 860 mousemove --window "$id" 900 900
shoot_until "$shots/sizes-2-held.png" "a press on the grow box of the design behind did not bring it forward" \
  "400,29=$navy" "700,827=$white" "700,812=$grey" "850,400=$teal"
xdotool mouseup 1
shoot_until "$shots/sizes-3-resized.png" "the first design was not resized in front" \
  "400,29=$navy" "850,400=$white" "920,400=$teal" "905,896=$grey"

# View (its title at h 250) > Copy Page To Window (v 155).
choose_menu_item 250 300 155 480 "Copy Page To Window"
copy_probes=("400,66=$navy" "400,29!$navy" "845,500=$black" "850,500=$grey" "700,928=$white" "700,940=$grey")
shoot_until "$shots/sizes-4-copy.png" "the copied page does not fill its window" "${copy_probes[@]}"

# The copy's grow box (838..853 x 933..948) dragged to 946, 901.
xdotool mousemove --window "$id" 846 941 mousedown 1 mousemove --window "$id" 900 920 mousemove --window "$id" 946 901 mouseup 1
shoot_until "$shots/sizes-5-copy-grown.png" "the copied page did not grow with its window" \
  "845,500=$white" "945,500=$black" "950,500=$grey" "700,889=$white" "700,903=$grey" "700,915=$teal"

# Then (its grow box now at 938..953 x 893..908) to 546, 501.
xdotool mousemove --window "$id" 946 901 mousedown 1 mousemove --window "$id" 700 700 mousemove --window "$id" 546 501 mouseup 1
selection_cut() { [ "$(black_in "$1" 42x12+512+88)" -gt 0 ]; }
shoot_until_drawn "$shots/sizes-6-copy-small.png" "the copy made smaller than its description did not keep its page's size" \
  selection_cut "554,300=$frame" "540,500=$grey" "545,300=$white" "945,500!$black"
selection_cut "$shots/sizes-6-copy-small.png" || fail "no \"Selection:\" cut by the copy's edge"

# And back (its grow box at 538..553 x 493..508) to 846, 941.
xdotool mousemove --window "$id" 546 501 mousedown 1 mousemove --window "$id" 700 700 mousemove --window "$id" 846 941 mouseup 1
as_opened() { same_crop 765x895+90+56 "$1" "$shots/sizes-4-copy.png"; }
shoot_until_check "$shots/sizes-7-copy-again.png" "the copy grown back is not drawn as it opened" as_opened
echo "window sizes x11: a design brought forward by its grow box and resized in front; a copied page filling its" \
  "window, grown, cut when smaller than its description and as before once grown back"

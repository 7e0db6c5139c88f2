#!/usr/bin/env bash
# The Recipe page and Make Protocol of a new Cycle Sequencing Primer design
# on a real X server (a private Xvfb with the window manager openbox),
# driven by xdotool in one start of the program. The design's forward
# primer is asked for (160 nM) without a stock (the kind's stock is 0):
#  1 New > Cycle Sequencing Primer, the Recipe tab: the primer's volume is
#    blank, the water 17.0, and the words under the water say that Forward
#    primer has no stock, so the water is too high (protocol-1-recipe.png,
#    the rows enlarged in protocol-1b-rows.png).
#  2 Make Protocol: the alert names "Forward primer" and asks for its stock
#    (protocol-2-refused.png); Return answers it and no protocol window
#    opens.
#  3 10 typed as the primer's stock, then Tab: the primer's volume 0.3, the
#    water 16.7, the words gone (protocol-3-stock.png, enlarged in
#    protocol-3b-rows.png).
#  4 Make Protocol: the text window shows the protocol
#    (protocol-4-protocol.png); Select All and Copy hand its text to the X
#    clipboard, read with xclip: the sequencing primer's line, 0.3 ul, and
#    the water's, 16.7 ul.
# The pictures were made by this script with ImageMagick's import and
# looked at: 1 shows the blank volume and the words whole under the water;
# 2 the alert's words whole over the page; 3 the volumes and no words; 4
# the protocol's lines, the primer's among them. Each step polls the
# photographed frame for its drawn state; the program is ended at exit.
# Usage (under dbus-run-session):
#   protocol_stock_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, xclip, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool xclip import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" protocol-stock-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home/.config/XMLToOVX" "$work/tmp"
rm -f "$shots"/protocol-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp

start_private_xvfb "$work"
start_window_manager
cd "$work"
start_program_shown "$program" "$xframe" "$scripts"
read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"

navy=000080 grey=C0C0C0 white=FFFFFF
# Where things are (measured on the pictures): the page of a new design at
# 49, 64 of the frame; on the Recipe page Make Protocol at 480, 110, the
# forward primer's stock field at 236, 286 (its row along v 276-296), the
# water's volume at 489-559 x 446-462 and the words under it at 201-741 x
# 470-486; the protocol window's title bar along v 40 at 50-610.
words_crop=540x16+201+470
has_words() { [ "$(black_in "$1" $words_crop)" -gt 0 ]; }
no_words() { [ "$(black_in "$1" $words_crop)" = 0 ]; }

# 1: the new design's Recipe page.
choose_menu_item 115 130 155 250 "New > Cycle Sequencing Primer"
shoot_until "$work/new.png" "the new design was not drawn" "300,30=$navy"
show_notebook_tab 5 "$work/recipe.png" "the Recipe page was not drawn" "600,600=$grey"
shoot_until_check "$shots/protocol-1-recipe.png" "the words of the missing stock did not show" has_words
convert "$shots/protocol-1-recipe.png" -crop 700x220+49+270 -scale 200% "$shots/protocol-1b-rows.png"

# 2: Make Protocol is refused in words naming the primer; no window opens.
xdotool mousemove --window "$id" 480 110 click 1
answer_alert "$shots/protocol-1-recipe.png" "$shots/protocol-2-refused.png" "the missing stock's alert"
shoot_until "$work/no-protocol.png" "a protocol window opened" "300,40!$navy"

# 3: the primer's stock typed: its volume counts and the words go.
type_over 236 286 10
xdotool key --window "$id" Tab
shoot_until_check "$shots/protocol-3-stock.png" "the words of the missing stock did not go" no_words
convert "$shots/protocol-3-stock.png" -crop 700x220+49+270 -scale 200% "$shots/protocol-3b-rows.png"

# 4: the protocol, its text read back through the clipboard.
xdotool mousemove --window "$id" 480 110 click 1
shoot_until "$shots/protocol-4-protocol.png" "no protocol window" "300,40=$navy" "300,400=$white"
text=""
for _ in $(seq 100); do
  xdotool key --window "$id" ctrl+a ctrl+c
  text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null | tr '\r' '\n' || true)
  grep -q "Sequencing Primer Stock Solution" <<<"$text" && break
  sleep 0.3
done
grep -qx "        0.3 ul of Sequencing Primer Stock Solution" <<<"$text" ||
  fail "the protocol does not pipette the primer: $text"
grep -qx "       16.7 ul of Sterile H2O" <<<"$text" || fail "the protocol's water is not 16.7 ul: $text"
echo "protocol stock x11: the primer without stock named on the page and by the refused Make Protocol;" \
  "with its stock of 10 the protocol pipettes 0.3 ul of it and 16.7 ul of water"

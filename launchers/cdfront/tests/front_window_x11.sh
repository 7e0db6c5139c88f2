#!/usr/bin/env bash
# The CD front window on a real X server (a private Xvfb, no window
# manager), run from a scratch CD root with a stub text opener: the window
# shows with the form's caption, size, colours and icon, is photographed, a
# click on "Installation Readme" starts the opener with the read-me's path,
# and a click on Exit ends the program with 0.
# Usage: front_window_x11.sh AmpliScribe xframe read_icon TMPDIR [SCREENSHOT.png]
# (the icon is written beside the screenshot, as NAME-icon.png)
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
program=$(realpath "$1") xframe=$2 read_icon=$3
start_work "$4" cdfront-x11
shot=${5:-$work/front.png}

mkdir -p "$work/cd"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/opened.txt"\n' "$work" >"$work/opener"
chmod +x "$work/opener"
export AMPLISCRIBE_TEXT_OPENER=$work/opener

start_private_xvfb "$work"
(cd "$work/cd" && exec "$program") &
server=$!
read -r id width height x y title < <("$xframe" find AmpliScribe viewable 5000) || fail "the front window did not show"
expect "$title" "Ampliscribe" "the window's title"
expect "$width x $height" "665 x 398" "the window's size"

# The form's colours on the screen: Exit's face cyan, the read-me's the
# button-shadow grey (inside the buttons' edges, clear of their captions).
# The window is viewable before the program has painted it, so on a busy
# machine the photograph is taken again until the form is drawn (5 s).
pixel() { convert "$shot" -format "%[pixel:p{$1,$2}]" info:; }
for _ in $(seq 50); do
  import -window "$id" "$shot" || fail "no screenshot"
  [ -s "$shot" ] || fail "empty screenshot"
  [ "$(pixel 387 292)" = "srgb(0,255,255)" ] && break
  sleep 0.1
done
expect "$(pixel 387 292)" "srgb(0,255,255)" "Exit's face"
expect "$(pixel 387 196)" "srgb(128,128,128)" "the read-me button's face"
# The frame carries the form's icon, 32 x 32, with the ladder's white on
# its teal disc.
icon_size=$("$read_icon" "$id" "$work/icon.pam") || fail "no icon on the frame: $icon_size"
expect "$icon_size" "32 32" "the icon's size"
convert "$work/icon.pam" "${shot%.png}-icon.png" || fail "the icon cannot be read"
expect "$(convert "$work/icon.pam" -format "%[pixel:p{16,3}]" info:)" "srgba(16,104,120,1)" "the icon's disc"

# The buttons' centres, from the form's places.
xdotool mousemove --window "$id" 460 204 click 1
for _ in $(seq 100); do [ -s "$work/opened.txt" ] && break; sleep 0.1; done
expect "$(cat "$work/opened.txt" 2>/dev/null)" "./InstallationReadme.txt" "the opener's argument"

xdotool mousemove --window "$id" 460 300 click 1
wait_for_end "$server" 10 "the program still runs 10 s after Exit"
server=""
expect "$code" "0" "the exit status after Exit"
echo "CD front window: shown, read-me opened, ended with 0"

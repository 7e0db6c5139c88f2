#!/usr/bin/env bash
# The memory window (View 1100, the application's command 1999) on a real
# X server (a private Xvfb with the window manager openbox), made by the
# window driver after the program's start-up with the test hook of the
# memory figures: the largest figure of 32 bits measured as the window
# opens, nothing free at the next measure. Photographed with ImageMagick's
# import until its probes hold; a person looked at both pictures when the
# run was written:
#  - memory-1-opened.png: "Largest block" and "Free memory" (rows along v
#    93..101 and 115..123 of the frame) show 2147483647 now (its last digit
#    along h 247..254, where the columns of 70 pixels cut it), 0 before and
#    2147483647 as the change (its last digit along h 437..444);
#  - memory-2-measured.png: Measure clicked (at 397, 158): 0 now, with
#    nothing of the last figure beside it, 2147483647 before (its last
#    digit along h 342..349) and -2147483647 as the change, its sign along
#    h 366..369 and its last digit along h 442..449.
# Usage: memory_window_x11.sh document_windows_x11 xframe TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, openbox, xdotool or import is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert
driver=$1 xframe=$2
start_work "$3" memory-window-x11
shots=${4:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/memory-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
navy=000080

start_private_xvfb "$work"
start_window_manager
# The driver started as start_driver_scene starts it, with longer waits: on
# a loaded machine the window manager was seen to take more than 5 s to
# show the driver's frame.
"$driver" memory >"$work/memory.out" 2>"$work/memory.err" &
server=$!
wait_until 60 'grep -q ready "$work/memory.out" 2>/dev/null' || true
grep -q ready "$work/memory.out" || fail "the memory window did not open: $(cat "$work/memory.err")"
read -r id _ < <("$xframe" find AmpliscribeWindows viewable 30000) || fail "the driver's frame did not show"

# Whether every glyph cell named (WxH+H+V, in the rows' band of h 170..469,
# v 93..123) holds black in FILE, and none of the cells after "--": the
# band is read once, by one run of convert.
inked() {
  convert "$1" -crop 300x31+170+93 +repage txt:- | awk -v cells="${*:2}" '
    BEGIN { n = split(cells, c, " ") }
    /#000000/ {
      split($1, p, /[,:]/)
      x = p[1] + 170; y = p[2] + 93
      for (i = 1; i <= n; i++) {
        if (c[i] == "--") continue
        split(c[i], g, /[x+]/)
        if (x >= g[3] && x < g[3] + g[1] && y >= g[4] && y < g[4] + g[2]) hits[i]++
      }
    }
    END {
      after = 0
      for (i = 1; i <= n; i++) {
        if (c[i] == "--") { after = 1; continue }
        if (!after && !hits[i]) exit 1
        if (after && hits[i]) exit 1
      }
    }'
}
opened() { inked "$1" 8x9+247+93 8x9+247+115 4x9+271+93 4x9+271+115 8x9+437+93 8x9+437+115; }
measured() {
  inked "$1" 8x9+342+93 8x9+342+115 4x9+366+93 4x9+366+115 8x9+442+93 8x9+442+115 -- 80x9+184+93 80x9+184+115
}
shoot_until "$work/window.png" "the memory window did not open" "200,50=$navy"
shoot_until_check "$shots/memory-1-opened.png" "the memory window does not show 2147483647 whole" opened
xdotool mousemove --window "$id" 397 158 click 1
shoot_until_check "$shots/memory-2-measured.png" "the measure does not show 2147483647 and -2147483647 whole" measured
stop_driver_scene
echo "memory window x11: 2147483647 and -2147483647 shown whole, each figure in place of the last"

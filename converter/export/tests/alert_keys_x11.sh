#!/usr/bin/env bash
# While an alert is up every key goes to it, on a real X server (a private
# Xvfb with the window manager openbox), driven by xdotool as a person
# drives it: three new DNA PCR designs, the third in front on its Params
# page. Thirty rounds, each:
# 1. Minimum Tm clicked and selected, "x" typed and Tab pressed, and "zq"
#    typed at once, while the validation alert ("Please enter a whole
#    number.") comes up over the field;
# 2. once the alert shows, "k" typed and Return pressed: the alert must be
#    gone from the screen within 10 s of the Return, where an alert that
#    took no Return would stay up for good (the slowest seen on a loaded
#    machine, the pictures' own time included, was under 6 s);
# 3. a whole number typed over the refused "x" and Tab pressed: the page
#    must take it, Maximum Tm selected next, where a letter typed while the
#    alert was up that reached the field instead would stand before the
#    number and the page would refuse it with the alert again.
# A round that fails is said on standard error, its picture kept as
# alert-keys-failed-N.png, the design put right (the alert answered, the
# number typed again), and the rounds go on; the run fails with the count
# of failed rounds. At the end the Rxn Cond tab lets the page go, and the
# design's Minimum Tm, read over the session bus ('minT'), is the last
# round's number.
# Usage (under dbus-run-session):
#   alert_keys_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots alert-keys-*.png stay in SCREENSHOT-FOLDER (the scratch
# folder when none is given): the first round's alert over the field
# (alert-keys-1-alert.png), the refused "x" selected again once it is
# answered (alert-keys-2-answered.png) and the number the design took
# (alert-keys-3-taken.png).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" alert-keys-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/alert-keys-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

white=FFFFFF navy=000080
design="DNA PCR #3" rounds=30 answer_limit=10

# Where things are (measured on the pictures, which a person looked at):
# the third design's window in front, staggered 32 pixels from the first,
# its title bar along v 61 (probed at h 400), its Params tab at 191, 86;
# on the page Minimum Tm's field at 269..337 x 107..127, clicked at 307,
# 118. The validation alert (95..423 x 75..183) covers Maximum Tm's field,
# white at 300, 143 whenever the alert is not up; selected, that field's
# number stands on the selection's colour at 272, 137. The Rxn Cond tab
# at 266, 86.
min_tm="307 118" alert_probe="300 143" max_tm_selected="272,137=CCCCFF"

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
for _ in 1 2 3; do new_dna_document "$scripts"; done
shoot_until "$work/three.png" "the third design did not come in front" "400,61=$navy"
xdotool mousemove --window "$id" 191 86 click 1
shoot_until "$work/params.png" "the third design's Params page was not drawn" "300,117=$white" "191,95!000000"

# The keys of the digits of NUMBER, one a word (xdotool's `type` takes
# every word after it as text, so one run of xdotool presses keys alone).
digits() { sed 's/./& /g' <<<"$1"; }
# The colour of the alert's probe in a new picture FILE.
probe_colour() { photograph "$1" && pixel_at "$1" $alert_probe; }
# Photographs into FILE until the alert's probe is white (SHOWN 0) or not
# (SHOWN 1), for at most SECONDS; false when it never is.
await_alert() {
  local file=$1 shown=$2 end=$((${EPOCHREALTIME/./} + $3 * 1000000)) colour
  while [ "${EPOCHREALTIME/./}" -lt $end ]; do
    colour=$(probe_colour "$file" || true)
    if [ -n "$colour" ]; then
      if [ "$shown" = 1 ]; then [ "$colour" != $white ] && return 0; else [ "$colour" = $white ] && return 0; fi
    fi
    sleep 0.05
  done
  return 1
}
# Photographs into FILE until the page took the number typed (Maximum Tm
# selected: true) or refused it (the alert up: false), for at most 20 s.
number_taken() {
  local end=$((SECONDS + 20)) colours
  while [ $SECONDS -lt $end ]; do
    if photograph "$1"; then
      colours=$(convert "$1" -format "%[hex:p{${alert_probe/ /,}}] %[hex:p{${max_tm_selected%=*}}]" info:)
      [ "${colours% *}" != $white ] && return 1
      [ "${colours#* }" = "${max_tm_selected#*=}" ] && return 0
    fi
    sleep 0.05
  done
  return 1
}
# One round (the numbered steps above); says on standard error what failed
# and answers false when it did.
round() {
  local i=$1 value=$2
  xdotool mousemove --window "$id" $min_tm click 1 key --window "$id" ctrl+a x Tab key --window "$id" --delay 0 z q
  if ! await_alert "$work/up.png" 1 30; then
    echo "round $i: the validation alert did not show" >&2
    return 1
  fi
  [ "$i" = 1 ] && cp "$work/up.png" "$shots/alert-keys-1-alert.png"
  local sent gone_ms
  xdotool key --window "$id" --delay 0 k Return
  sent=${EPOCHREALTIME/./}
  if ! await_alert "$work/gone.png" 0 $answer_limit; then
    echo "round $i: the alert was still up $answer_limit s after Return" >&2
    return 1
  fi
  gone_ms=$(((${EPOCHREALTIME/./} - sent) / 1000))
  [ $gone_ms -gt $slowest ] && slowest=$gone_ms
  [ "$i" = 1 ] && cp "$work/gone.png" "$shots/alert-keys-2-answered.png"
  xdotool key --window "$id" $(digits "$value") Tab
  if ! number_taken "$work/taken.png"; then
    echo "round $i: the page did not take $value typed after the alert: a key typed while the alert was up" \
      "reached the field" >&2
    return 1
  fi
  [ "$i" = 1 ] && cp "$work/taken.png" "$shots/alert-keys-3-taken.png"
  return 0
}

# The longest time from a Return until a picture without its alert, in ms
# (the pictures' own time included).
failed=0 slowest=0
for i in $(seq $rounds); do
  # A number other than the round before's, from 50 to 57, under the
  # Maximum and Optimal Tm.
  value=$((50 + i % 8))
  round "$i" "$value" && continue
  failed=$((failed + 1))
  photograph "$shots/alert-keys-failed-$i.png" || true
  # Put right: whatever alert is up answered, the number typed again.
  for _ in 1 2 3; do
    [ "$(probe_colour "$work/fix.png" || true)" = $white ] && break
    xdotool key --window "$id" Return
    await_alert "$work/fix.png" 0 $answer_limit || true
  done
  xdotool mousemove --window "$id" $min_tm click 1 key --window "$id" ctrl+a $(digits "$value") Tab
  number_taken "$work/fix.png" || fail "round $i: the design could not be put right after the failed round"
done
[ "$failed" = 0 ] || fail "$failed of $rounds rounds failed"
xdotool mousemove --window "$id" 266 86 click 1
wait_for_document_property "$design" minT "$value" "the last number typed, once the page was let go"
echo "alert keys x11: $rounds rounds of a refused Minimum Tm, keys typed while the alert came up and while it was" \
  "up: each alert went at its Return (seen gone $slowest ms after it at the latest) and the design took the" \
  "number typed after it"

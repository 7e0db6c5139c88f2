#!/usr/bin/env bash
# Each search finds what its own design asks for, whatever other designs
# searched before it in the same start of the program, on a real X server
# (a private Xvfb with the window manager openbox), driven by xdotool as a
# person drives it, the sequence files set by a script over the bus ('seqf')
# where a step says so. Every design takes the test's own 3,000 bases
# (drawn from ACGT with a fixed seed); a TaqMan design limits G and C at its
# primers' 3' ends (its own flag, on in a new design), a DNA PCR design
# does not. After each search the design is exported (File > Export) and
# the export converted by the same program over the bus (Convert), then
# closed with Don't Save:
#  01 DNA PCR #1, Control+R: its pairs and counters (the XML's RESULTS and
#     STATISTICS), its Primers page and the interim results a client shows
#     (searches-apart-01-dna.png);
#  02 a TaqMan design, Options > Turn AutoFind ON, its sequence file set by
#     the script: the search starts by itself, asked by the script;
#  03 a second TaqMan design, Control+R: the same sets and counters as 02
#     (searches-apart-03-taqman.png);
#  04 DNA PCR #2, Control+R: the pairs and counters of 01, its Primers page
#     and interim results drawn as in 01 (searches-apart-04-dna-again.png);
#  05 DNA PCR #3, AutoFind ON, its sequence file set by the script: the
#     pairs and counters of 01;
#  06 DNA PCR #4, AutoFind ON, the file dropped on its editor by the person
#     (from the test kit's drag source, as from a file manager): the search
#     starts by itself, with the pairs and counters of 01
#     (searches-apart-06-dna-by-itself.png).
# Every conversion writes "Max Primer 3' GC's" as a freshly started program
# writes it, -1, also those after the TaqMan searches.
# The pictures (ImageMagick's import of the frame, each taken once its
# step was drawn and stood still) are compared part by part and probed; a
# person looked at each once: searches-apart-NN-*.png the Primers page
# with the best pair selected at the top of its list (1110 and 1160 in 01,
# 04 and 06, the interim results window of an earlier step standing over
# its right part in 04 and 06), the -interim.png beside each the interim
# results a client shows over it with the design's counters (189,440
# primers and 156,310 pairs tested in 01, 04 and 06); the TaqMan sets with
# their probes in 03. Where a TaqMan search's limit was left behind for
# the searches after it, 04 to 06 found other pairs (the best at 2622 and
# 2672, 39,786 pairs tested) and the conversions after 03 wrote 2; where
# the search that starts by itself took no limit of its design, 02 found
# other sets than 03.
# Usage (under dbus-run-session):
#   searches_apart_x11.sh OVXToXML xframe scripts-folder xdragsource TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert compare openbox
program=$1 xframe=$2 scripts=$3 xdrag=$4
start_work "$5" searches-apart-x11
shots=${6:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/searches-apart-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
folder=$XDG_CONFIG_HOME/XMLToOVX
write_random_design "$work/design.fasta" 3000 114

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"

navy=000080 grey=C0C0C0
# Where things are (measured on the pictures, which a person looked at): a
# new design's window at 40 + at, 20 + at of the frame (`at` 16 pixels
# more for each design made before it, up to a point), its title bar along
# v 30 + at, its status line 744 x 14 at 40 + at, 582 + at, its editor
# around 300 + at, 300 + at; the interim results window at 410..1014 x
# 43..222 of the frame; the question on closing a changed design: its grey
# body at 330, 190, Don't Save at 388, 276.
interim=604x180+410+43

# Makes a new design, by Control+N (dna) or by the New menu's item at v
# ITEM (its NAME in failures), and sets `at` once its window shows in
# front (its title bar lit).
new_design() {
  local end=$((SECONDS + 30)) k active
  active=$(lit_window_places "$work/new-before.png" 9)
  if [ "$1" = dna ]; then xdotool key --window "$id" ctrl+n; else choose_menu_item 115 130 "$1" 250 "New > $2"; fi
  while :; do
    photograph "$work/new.png" || true
    for k in 0 1 2 3 4 5 6 7 8; do
      case " $active " in *" $k "*) continue ;; esac
      [ "$(pixel_at "$work/new.png" 300 $((30 + 16 * k)))" = $navy ] && { at=$((16 * k)); return 0; }
    done
    [ $SECONDS -lt $end ] || fail "the new design ${2:-DNA PCR} did not show"
    sleep 0.2
  done
}
status() { echo "744x14+$((40 + at))+$((582 + at))"; }

# The new design (the one design open, which answers for its sequence's
# length with 0 bases) given FILE as its sequence file by the script, as
# a client sets 'seqf'; prints the error and the design's bases after it.
set_file_by_script() {
  /usr/bin/python3 - "$scripts" "p$server" "$1" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, path = dbus.SessionBus(), sys.argv[2], sys.argv[3].encode()
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
doc = [ae.document(i) for i in range(1, reply.get("----").value() + 1)
       if tuple(ae.get(bus, copy, ae.property_of(ae.document(i), "seql"))) == (0, 0)][0]
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
reply = ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)]),
                timeout=60)
print(ae.error_of(reply), ae.get(bus, copy, ae.property_of(doc, "seql"))[1])
PY
}

# Photographs into FILE until the design's status line holds words other
# than those of the signature BEFORE, reaching past 480 pixels from its
# left (what the search found; a search's progress, "Finding Forward
# Primers (45% Completed)", is shorter), and stays so for half a second.
status_before=""
status_told() {
  [ "$(signature "$1" "$(status)")" != "$status_before" ] &&
    [ "$(black_in "$1" "260x14+$((40 + at + 480))+$((582 + at))")" -gt 20 ]
}
wait_for_search_end() {
  status_before=$2
  until_settled "$1" "the search of step $3 did not end" "$(status)" \
    shoot_until_check "$1" "the search of step $3 did not end" status_told
}

# Turns AutoFind on for the design in front (Options, its first item).
autofind_on() { choose_menu_item 310 330 27 420 "Options > Turn AutoFind ON"; }

# The design in front exported with File > Export (the file NAME beside
# the preference file, a pattern of the shell), then converted over the
# bus by the same program into XML; prints what the XML says of the
# search: the best pair (or set) by its penalty as "forward start/reverse
# start", the count of results, the counters and "Max Primer 3' GC's";
# the whole RESULTS and STATISTICS are kept in `work`/STEP.found for
# comparison.
export_and_convert() {
  local pattern=$1 step=$2 exported=""
  rm -f "$folder"/$pattern
  choose_menu_item 30 50 155 150 "File > Export…"
  for _ in $(seq 300); do
    exported=$(compgen -G "$folder/$pattern" | head -n 1 || true)
    [ -n "$exported" ] && [ -s "$exported" ] && break
    sleep 0.1
  done
  [ -n "$exported" ] && [ -s "$exported" ] || fail "File > Export did not write $folder/$pattern"
  /usr/bin/python3 "$scripts/ovx_client.py" convert "$exported" "$work/$step.xml" >/dev/null ||
    fail "the program did not convert $exported"
  # A conversion hides the frame, as the converter works unseen; the frame
  # is shown again for the person.
  /usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown again"
  xdotool search --sync --onlyvisible --class XMLToOVXMainWndClass >/dev/null
  /usr/bin/python3 - "$work/$step.xml" "$work/$step.found" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
found = [ET.tostring(root.find(part)) for part in ("RESULTS", "STATISTICS")]
open(sys.argv[2], "wb").write(b"".join(found))
results = root.find("RESULTS").findall("RESULT")
best = min(results, key=lambda r: float(r.findtext("PENALTY")))
counters = [s.findtext("VALUE") for s in root.iter("STATISTIC")]
gc = [p.findtext("BASE") for p in root.iter("PARAMETER") if p.findtext("NAME") == "Max Primer 3' GC's"]
print("best %s/%s of %d, counters %s, 3' GC's %s" % (best.findtext("FORWARD/START"), best.findtext("REVERSE/START"),
                                                     len(results), ",".join(counters), ",".join(gc)))
PY
}

# Closes the design in front with Control+W, Don't Save answering the
# question, and waits until its window is gone.
close_unsaved() {
  xdotool key --window "$id" ctrl+w
  shoot_until "$work/question.png" "closing the design did not ask" "330,190=$grey"
  xdotool mousemove --window "$id" 388 276 click 1
  shoot_until "$work/closed.png" "the design did not close" "300,$((30 + at))!$navy" "330,190!$grey"
}

# The Primers page of the design in front photographed into PAGE once
# drawn, then the interim results a client shows into INTERIM.
show_primers_and_interim() {
  xdotool key --window "$id" ctrl+4
  shoot_until_settled "$1" "the Primers page of step $3 was not drawn" "$(page)" "300,$((30 + at))=$navy"
  show_interim_by_script
  until_settled "$2" "the interim results of step $3 were not drawn" "$interim" \
    shoot_until "$2" "the interim results of step $3 did not show" "700,51=$navy"
}
page() { echo "744x540+$((40 + at))+$((44 + at))"; }

# Searches a new design (new_design's ITEM and NAME after STEP) as HOW
# says, waits for the search's end and converts its export (the XML's
# findings in `found`, kept for STEP):
#   key     the file set by the script, then Control+R;
#   script  AutoFind on, then the file set by the script: the search starts
#           by itself, asked by the script;
#   drop    AutoFind on, then the file dropped on the editor by the person.
search_design() {
  local how=$1 step=$2 error length
  shift 2
  new_design "$@"
  if [ "$how" = key ]; then
    read -r error length < <(set_file_by_script "$work/design.fasta")
    expect "$error $length" "0 3000" "step $step's 'seqf' set by script (error, bases)"
  else
    autofind_on
  fi
  shoot_until_settled "$work/$step-ready.png" "the design of step $step was not drawn" "$(status)" \
    "300,$((30 + at))=$navy"
  case $how in
    key) xdotool key --window "$id" ctrl+r ;;
    script)
      read -r error length < <(set_file_by_script "$work/design.fasta")
      expect "$error $length" "0 3000" "step $step's 'seqf' set by script (error, bases)"
      ;;
    drop)
      drag_onto "$xdrag" accept "" --files "$work/design.fasta" -- $((300 + at)),$((300 + at))
      expect "$finished" accept "the drop of design.fasta in step $step"
      ;;
  esac
  wait_for_search_end "$work/$step-searched.png" "$(signature "$work/$step-ready.png" "$(status)")" "$step"
  if [ -n "${picture:-}" ]; then
    show_primers_and_interim "$shots/searches-apart-$picture.png" "$shots/searches-apart-$picture-interim.png" "$step"
  fi
  found=$(export_and_convert "design.fasta Primers.ovx" "$step")
  echo "$step $how: $found"
  case $found in *", 3' GC's -1") ;; *) fail "the conversion of step $step wrote \"Max Primer 3' GC's\" other than -1" ;; esac
}

# 01: DNA PCR #1 searched with Control+R.
picture=01-dna search_design key 01 dna
first_at=$at dna=$found
close_unsaved

# 02: a TaqMan design whose search a script's 'seqf' starts by itself.
search_design script 02 107 "TaqMan Probe"
taqman_by_itself=$found
close_unsaved

# 03: a second TaqMan design searched with Control+R: the same sets.
picture=03-taqman search_design key 03 107 "TaqMan Probe"
expect "$taqman_by_itself" "$found" "the TaqMan search that started by itself, against Control+R's"
cmp -s "$work/02.found" "$work/03.found" || fail "the TaqMan search that started by itself found other sets than Control+R's"
[ "${found%%, 3*}" != "${dna%%, 3*}" ] || fail "the TaqMan search found what the DNA PCR search found"
close_unsaved

# The step's XML against 01's: the same pairs and counters. Its Primers
# page and interim results drawn as in 01 (PICTURE): the page compared
# where no interim results window may lie over it (once shown, it stays at
# the frame's right over the designs after): left of it, and below it.
same_as_first() {
  expect "$found" "$dna" "step $1 against DNA PCR #1"
  cmp -s "$work/01.found" "$work/$1.found" || fail "step $1 found other pairs or counters than DNA PCR #1"
  [ -n "${2:-}" ] || return 0
  [ "$at" = "$first_at" ] || fail "the design of step $1 opened $at pixels from its place, DNA PCR #1 $first_at"
  same_crop "$((366 - at))x540+$((40 + at))+$((44 + at))" "$shots/searches-apart-$2.png" \
    "$shots/searches-apart-01-dna.png" &&
    same_crop "744x$((360 - at))+$((40 + at))+$((224 + at))" "$shots/searches-apart-$2.png" \
      "$shots/searches-apart-01-dna.png" ||
    fail "the Primers page of step $1 is not drawn as DNA PCR #1's"
  same_crop 604x160+410+63 "$shots/searches-apart-$2-interim.png" "$shots/searches-apart-01-dna-interim.png" ||
    fail "the interim results of step $1 are not those of DNA PCR #1"
}

# 04: DNA PCR #2 searched with Control+R, after the TaqMan searches.
picture=04-dna-again search_design key 04 dna
same_as_first 04 04-dna-again
close_unsaved

# 05: DNA PCR #3, its search started by itself on the script's 'seqf'.
search_design script 05 dna
same_as_first 05
close_unsaved

# 06: DNA PCR #4, its search started by itself on the person's drop.
picture=06-dna-by-itself search_design drop 06 dna
same_as_first 06 06-dna-by-itself
close_unsaved

echo "searches apart x11: DNA PCR designs searched after TaqMan searches (Control+R, on a script's file, on a drop)" \
  "found the pairs and counters of the first; the TaqMan search that started by itself found Control+R's sets;" \
  "every conversion wrote -1"

#!/usr/bin/env bash
# Reading frames edited, saved and opened again on a real X server (a
# private Xvfb) under the window manager openbox, driven by xdotool as a
# person drives it. A script makes a DNA PCR document and imports a
# GenBank file made here: 1,200 bases and four coding regions, which the
# import makes reading frames; three of them (16..102, 21..158, 39..320)
# hold base 45 of the editor's first line, the fourth (601..900) lies after
# it. A click on the lock opens the sequence, a click on base 45 puts the
# insertion point there, and "ACGT" is typed: the frames read by script
# grow by whole codons, 16..105, 21..161, 39..323, and the fourth moves
# to 605..904. Control+S and Return in the names dialog save the design
# into the archive, Control+W closes it, Control+O and Open open it again:
# its frames read the same by script, and its first line is drawn with
# the same frames under its bases as before the save.
# ImageMagick's import photographs the frame at each step, polling for its
# drawn state.
# Usage (under dbus-run-session):
#   reading_frames_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# The screenshots reading-frames-*.png stay in SCREENSHOT-FOLDER (the
# scratch folder when none is given).
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" reading-frames-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/reading-frames-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config

bases=1200
/usr/bin/python3 - "$work/frames.gb" $bases <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
lines = [f"LOCUS       FRAMES             {n} bp    DNA     linear", "FEATURES             Location/Qualifiers"]
for start, stop in ((16, 102), (21, 158), (39, 320), (601, 900)):
    lines.append(f"     CDS             {start}..{stop}")
lines.append("ORIGIN")
bases = "".join("acgt"[(i * 7 + i // 5) % 4] for i in range(n))
for k in range(0, n, 60):
    lines.append(f"{k + 1:>9} " + " ".join(bases[k + j:k + j + 10] for j in range(0, 60, 10)))
lines.append("//")
open(path, "w").write("\n".join(lines) + "\n")
PY

# frames: the ranges of the design's reading frames, "start..stop" in list
# order, as a script reads them (nothing when no design answers).
cat >"$work/frames.py" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
for i in range(1, reply.get("----").value() + 1):
    doc = ae.document(i)
    if ae.get(bus, copy, ae.property_of(doc, "seql"))[0] != 0:
        continue
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", doc), ("kocl", ae.type_("feat"))]))
    frames = []
    for k in range(1, reply.get("----").value() + 1):
        feature = ae.object_specifier("feat", doc, "indx", ae.long_(k))
        kind, start, stop = (ae.get(bus, copy, ae.property_of(feature, p))[1] for p in ("kind", "ftst", "ften"))
        if (kind.decode("latin-1") if isinstance(kind, bytes) else str(kind)) == "Orf":
            frames.append("%s..%s" % (start, stop))
    print(" ".join(frames))
    break
PY
frames() { /usr/bin/python3 "$work/frames.py" "$scripts" "p$server" 2>/dev/null || true; }
# Waits at most 30 s until the design's frames read WANT; WHEN says after
# what.
frames_read() {
  local got=""
  poll_until_prints 30 "$1" frames || fail "the frames $2 read [$got], expected [$1]"
}

# Where things are (the document window's page at 49, 64 of the frame;
# measured once on the pictures, which a person looked at): the lock where
# the kit says; the editor's first line from v 144, its bases in the row
# v 144..157, base columns 7 pixels wide from h 59 (a blank after every
# ten), the reading frames' rows of translated codons under them in red
# (three rows, to v 199); the names dialog's title bar ("Save into the
# Archive") along v 110 at h 300.
column() { echo $((($1 - 1) + ($1 - 1) / 10)); }
first_line_frames=440x42+57+158 navy=000080 red=FF0000
frames_drawn() { [ "$(count_in "$1" 440 42 57 158 $red)" -gt 0 ]; }

start_private_xvfb "$work"
start_window_manager
start_program_shown "$program" "$xframe" "$scripts"
new_dna_document_importing "$scripts" "$work/frames.gb"
tools_palette_aside
frames_read "16..102 21..158 39..320 601..900" "after the import"
shoot_until_check "$shots/reading-frames-1-imported.png" "the imported frames were not drawn" frames_drawn

# The lock opened; a click on base 45 of the first line; ACGT typed.
xdotool mousemove --window "$id" "${seq_lock%,*}" "${seq_lock#*,}" click 1
xdotool mousemove --window "$id" $((59 + 7 * $(column 45) + 3)) 151 click 1 mousemove --window "$id" 1000 700
xdotool type --window "$id" --delay 50 "ACGT"
wait_for_design_length "$scripts" $((bases + 4))
typed="16..105 21..161 39..323 605..904"
frames_read "$typed" "after ACGT was typed"
shoot_until_changed "$shots/reading-frames-2-typed.png" "the frames under the typed bases were not drawn anew" \
  $first_line_frames "$(signature "$shots/reading-frames-1-imported.png" $first_line_frames)"
drawn=$(signature "$shots/reading-frames-2-typed.png" $first_line_frames)

# Control+S: the names dialog; Return saves the design into the archive.
xdotool key --window "$id" ctrl+s
shoot_until "$shots/reading-frames-3-names.png" "Save did not ask for the names" "300,110=$navy"
xdotool key --window "$id" Return
shoot_until "$work/saved.png" "the names dialog did not go" "300,110!$navy"

# Control+W closes the saved design without a question; Control+O and
# Open open it again, locked as the archive opens a design.
xdotool key --window "$id" ctrl+w
poll_until_prints 30 "" frames || fail "the saved design did not close: its frames read [$got]"
open_archive_design 1 "$shots/reading-frames-4-listed.png" "$work/reopened.png"
frames_read "$typed" "once the design was saved and opened again"
same_frames() { [ "$(signature "$1" $first_line_frames)" = "$drawn" ]; }
shoot_until_check "$shots/reading-frames-5-reopened.png" "the reopened design's first line shows other frames" \
  same_frames
echo "reading-frames-x11: ACGT typed into three reading frames reads $typed by script, saved and opened again alike"

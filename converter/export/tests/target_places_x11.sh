#!/usr/bin/env bash
# A target a script places on a design, on a real X server (a private Xvfb
# with the window manager openbox), in one start of the program: the
# script's events over the bus (Apple events in their transfer form), the
# searches by Control+R as a person asks for them. The design is a new DNA
# PCR design of the test's own 12,000 bases (drawn from ACGT with a fixed
# seed), set as its sequence file by the script.
#  01 a target made at 4,200..4,001 in one event: refused with -50 and
#     words that say the place is turned round, the design's features as
#     they were;
#  02 a target made without a place: taken, one feature more; Control+R
#     searches nothing and the alert names the target and says it has no
#     place yet (places-02-no-place.png);
#  03 its start set to 4,200, then its stop to 4,001, each on its own:
#     both taken; Control+R searches nothing and the alert says the target
#     at 4,200..4,001 is turned round (places-03-turned-round.png);
#  04 its start set to 4,001 and its stop to 4,200: Control+R searches,
#     no alert, the status line telling what the search found.
# The pictures are probed; a person looked at each once to read the
# alert's words. The program is ended at exit.
# Usage (under dbus-run-session):
#   target_places_x11.sh OVXToXML xframe scripts-folder TMPDIR [SCREENSHOT-FOLDER]
# Exit 77 (skipped) when Xvfb, xdotool, import or openbox is missing.
set -euo pipefail
. "$(dirname "$0")/../../../scripts/e2e_kit.sh"
need_tools Xvfb xdotool import convert openbox
program=$1 xframe=$2 scripts=$3
start_work "$4" target-places-x11
shots=${5:-$work}
mkdir -p "$shots" "$work/home"
rm -f "$shots"/places-*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
write_random_design "$work/design.fasta" 12000 4001

start_private_xvfb "$work"
start_window_manager
start_program_shown_under_wm "$program" "$scripts"
name="DNA PCR #1"

# The script's events on the design: seqf PATH, make KIND [START STOP]
# (create element 'feat', the place given in one event), set PROP VALUE
# (on the target made without a place), count. Prints the answer's error
# and words ("-" without words), or the count.
script() {
  /usr/bin/python3 - "$scripts" "p$server" "$name" "$@" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, doc, what, args = dbus.SessionBus(), sys.argv[2], ae.document(sys.argv[3]), sys.argv[4], sys.argv[5:]
def count():
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", doc), ("kocl", ae.type_("feat"))]))
    return reply.get("----").value()
def feature(i):
    return ae.object_specifier("feat", doc, "indx", ae.long_(i))
if what == "count":
    print(count())
    sys.exit(0)
if what == "seqf":
    path = args[0].encode()
    alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
    event = ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)])
elif what == "make":
    params = [("kocl", ae.type_("feat")), ("insh", doc), ("data", ae.text(args[0]))]
    if len(args) > 1:
        params.append(("prdt", ae.record([("ftst", ae.long_(int(args[1]))), ("ften", ae.long_(int(args[2])))])))
    event = ae.event("core", "crel", params)
else:  # set PROP VALUE of the script's target: the one feature of kind "Required"
    target = [i for i in range(1, count() + 1) if ae.get(bus, copy, ae.property_of(feature(i), "kind"))[1] == "Required"]
    event = ae.event("core", "setd", [("----", ae.property_of(feature(target[0]), args[0])),
                                      ("data", ae.long_(int(args[1])))])
reply = ae.send(bus, copy, event, timeout=60)
words = reply.get("errs")
print(ae.error_of(reply), words.data.decode("mac_roman") if words is not None else "-")
PY
}

# Where things are (measured once on the pictures, which a person looked
# at): the design's window at 40, 20 of the frame, its title bar along v
# 30; its status line in 744 x 14 at 40, 582; the search's alert, 460 x
# 170 at 80, 80 (grown down for its words): its grey body (78, 165 on its
# left edge) and its dark shadow on the right (543, 165), its words from
# 100, 92.
navy=000080 grey=C0C0C0 shadow=404040
alert_shown=("78,165=$grey" "543,165=$shadow")
no_alert() { [ "$(convert "$1" -format "%[hex:p{78,165}] %[hex:p{543,165}]" info:)" != "$grey $shadow" ]; }
words_written() { [ "$(black_in "$1" 420x60+100+92)" -gt 800 ]; }
status=744x14+40+582
# Control+R: the alert of a refused search photographed into FILE, then
# answered with Return.
refused_search() {
  xdotool key --window "$id" ctrl+r
  shoot_until_drawn "$1" "Control+R put up no alert" words_written "${alert_shown[@]}"
  words_written "$1" || fail "the alert's words were not written"
  xdotool key --window "$id" Return
  shoot_until_check "$work/answered.png" "the alert did not go" no_alert
}

xdotool key --window "$id" ctrl+n
wait_for_document_property "$name" seql 0 "the new DNA PCR design"
read -r error words < <(script seqf "$work/design.fasta")
expect "$error" 0 "the design's sequence file set by script"
wait_for_document_property "$name" seql 12000 "the design's 12,000 bases"
features=$(script count)

# 01: a target turned round, given in one event.
read -r error words < <(script make required 4200 4001)
expect "$error $words" "-50 The place 4,200..4,001 is turned round: its start lies after its stop." \
  "the answer to a target made at 4,200..4,001"
expect "$(script count)" "$features" "the features after the refused target"

# 02: a target made without a place, then Control+R.
read -r error words < <(script make required)
expect "$error $words" "0 -" "the answer to a target made without a place"
expect "$(script count)" "$((features + 1))" "the features after the target made without a place"
shoot_until "$work/design.png" "the design was not drawn" "300,30=$navy"
before=$(signature "$work/design.png" $status)
refused_search "$shots/places-02-no-place.png"

# 03: its ends set one at a time, turned round for a while.
read -r error words < <(script set ftst 4200)
expect "$error $words" "0 -" "the target's start set to 4,200 alone"
read -r error words < <(script set ften 4001)
expect "$error $words" "0 -" "the target's stop set to 4,001 alone"
refused_search "$shots/places-03-turned-round.png"
photograph "$work/after-refusals.png"
expect "$(signature "$work/after-refusals.png" $status)" "$before" "the status line after the refused searches"

# 04: put right, the target is searched.
read -r error words < <(script set ftst 4001)
expect "$error $words" "0 -" "the target's start set to 4,001"
read -r error words < <(script set ften 4200)
expect "$error $words" "0 -" "the target's stop set to 4,200"
xdotool key --window "$id" ctrl+r
searched() { no_alert "$1" && [ "$(signature "$1" $status)" != "$before" ]; }
until_settled "$work/searched.png" "the search of the target put right" $status \
  shoot_until_check "$work/searched.png" "Control+R did not search the design" searched
echo "target places x11: a target turned round in one event refused; one without a place and one turned round" \
  "by its ends taken, their searches refused in words; put right, searched"

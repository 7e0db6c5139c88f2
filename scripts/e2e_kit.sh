# Helpers of the end-to-end test scripts (sourced).

fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { [ "$1" = "$2" ] || fail "$3: got [$1], expected [$2]"; }

# Waits until COND (a shell condition, evaluated anew at each try) holds,
# trying every 0.1 s, for at most SECONDS; answers whether it held. The
# bound is of time, not of tries: on a loaded machine each try takes
# longer, and the wait is bounded all the same.
wait_until() {
  local wait_end=$((SECONDS + $1))
  while :; do
    eval "$2" && return 0
    [ $SECONDS -lt $wait_end ] || return 1
    sleep 0.1
  done
}

# Waits at most SECONDS for the child PID to end and sets `code` to its exit
# status; fails with MESSAGE when it still runs.
wait_for_end() {
  local pid=$1 seconds=$2 message=$3
  wait_until "$seconds" "! kill -0 $pid 2>/dev/null" || fail "$message"
  set +e
  wait "$pid"
  code=$?
  set -e
}

# Waits at most SECONDS for the converter `server` to end after its X
# display DISPLAY was lost, failing with MESSAGE while it still runs; fails
# unless it ended by itself with status 1 (not 141: killed by SIGPIPE) and
# the line that names the display on its standard error, `work`/stderr.txt,
# without a crash.
expect_display_lost_end() {
  wait_for_end "$server" "$2" "$3"
  server=""
  cat "$work/stderr.txt" >&2
  expect "$code" 1 "the exit status (141: killed by SIGPIPE)"
  grep -qF "OVXToXML: the connection to the X display $1 was lost; the program ends" "$work/stderr.txt" ||
    fail "no line on standard error says the display was lost"
  ! grep -qE "AddressSanitizer|runtime error|Segmentation|Aborted" "$work/stderr.txt" || fail "the end was a crash"
}

# Ends the script with 77 (skipped) when one of the tools is not installed.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/deps.sh installs it)"; exit 77; }
  done
}

# Starts a private X server (no reset between clients) with its files in
# WORKDIR and a screen of SIZE (WIDTHxHEIGHT, 1280x1024 when not given),
# sets `xserver` to its process id and exports DISPLAY once it answers. Its
# keyboard repeats no key (-r): on a loaded machine xdotool was seen to hold
# a key past the repeat delay, and the key came twice. The server takes the
# first free display number, or AMPLI_XVFB_DISPLAY's when that is set (runs
# that share a machine keep to numbers of their own).
start_private_xvfb() {
  local workdir=$1 size=${2:-1280x1024} number
  mkfifo "$workdir/display"
  Xvfb ${AMPLI_XVFB_DISPLAY:+":$AMPLI_XVFB_DISPLAY"} -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -r \
    3>"$workdir/display" 2>"$workdir/xvfb.log" &
  xserver=$!
  read -r -t 10 number <"$workdir/display" || fail "Xvfb did not start: $(cat "$workdir/xvfb.log")"
  export DISPLAY=:$number
  # The number is told before the server answers: wait until it does.
  wait_until 30 'xdotool getmouselocation >/dev/null 2>&1' || fail "Xvfb :$number does not answer"
}

# Starts the window manager openbox on the display of start_private_xvfb,
# as a person's desktop has one (title bars, the stacking order and the
# active window are its own), sets `wm` to its process id and waits until it
# manages the screen. openbox names itself on the root window early in its
# start, before it takes the windows that come: a frame mapped then, on a
# loaded machine, was seen never to show. Its start is over when it runs
# the command given to --startup.
start_window_manager() {
  need_tools openbox xprop
  rm -f "$work/openbox.started"
  openbox --sm-disable --startup "touch $work/openbox.started" >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 600); do
    [ -e "$work/openbox.started" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
      return 0
    sleep 0.05
  done
  fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Ends the child processes PIDS: each is asked to end, given 5 s to do so
# (the program writes its settings as it ends), then killed; each is
# waited for, so that none still writes into a folder about to be removed.
end_children() {
  local pid state
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for pid in "$@"; do
    for _ in $(seq 50); do
      state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || break
      [ "$state" = Z ] && break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Starts XFRAME counting the bells rung on the display (files in `work`)
# and waits until it hears them. The keys that may ring are pressed after
# it, and bells_counted is called once the screen shows that the program
# handled them: a bell rung for a key is sent before what the program draws
# for the keys after it, so every bell is counted however slow the machine.
bells_listen() {
  local end=$((SECONDS + 30))
  rm -f "$work/bells.fifo"
  mkfifo "$work/bells.fifo"
  "$1" bells 120000 <"$work/bells.fifo" >"$work/bells.out" &
  bell_counter=$!
  exec 8>"$work/bells.fifo"
  until grep -q listening "$work/bells.out"; do
    [ $SECONDS -lt $end ] || fail "xframe does not hear the bells"
    sleep 0.05
  done
}
# Ends the count of bells_listen and sets `bells` to it.
bells_counted() {
  exec 8>&-
  wait "$bell_counter" || fail "xframe did not count the bells"
  bells=$(awk '$1 == "bells" {print $2}' "$work/bells.out")
}

# Kills the converter `server` at once and waits for its end: nothing of
# its designs is kept, and it ends without its questions.
kill_program_unasked() {
  kill -KILL "$server"
  wait "$server" 2>/dev/null || true
  server=""
}

# Makes the script's scratch folder `work` under PARENT, named after NAME,
# and at exit ends the processes still named by `server`, `wm`, `xserver`
# and `daemon`, then removes the folder (end_work).
start_work() {
  mkdir -p "$1"
  work=$(mktemp -d "$1/$2.XXXXXX")
  server="" xserver="" daemon="" wm=""
  trap 'end_work $?' EXIT
}
# Whether a run of `program` started with LD_DEBUG=files and
# LD_DEBUG_OUTPUT=$work/loader got as far as its own initialisation: the
# system's libraries' initialisers run first, and one that does not check
# its allocations may crash when memory is short (the loader's log tells
# those runs; with a shell that set a limit first, the log is the shell's,
# then the program's that replaced it).
program_initialised() { grep -qF "initialize program: $program" "$work"/loader.* 2>/dev/null; }
# Ends the processes of start_work and removes the folder `work` when the
# script ends with STATUS 0 or 77 (skipped). A failed run's folder stays,
# named on standard error: its pictures and the program's files and logs
# are what tells why it failed, once, on a loaded machine.
end_work() {
  # A failed run's program, still running, leaves its threads' stacks
  # beside its pictures: they tell a program that stopped answering from
  # input that never reached it.
  if [ "$1" != 0 ] && [ "$1" != 77 ] && [ -n "$server" ] && kill -0 "$server" 2>/dev/null &&
    command -v gdb >/dev/null; then
    timeout 60 gdb -p "$server" -batch -ex 'thread apply all bt' >"$work/program-stacks.txt" 2>&1 || true
  fi
  end_children $server
  end_children $wm
  end_children $xserver $daemon
  if [ "$1" = 0 ] || [ "$1" = 77 ]; then
    rm -rf "$work"
  else
    echo "the failed run's files stay in $work" >&2
  fi
}

# Starts the converter PROGRAM with HOME set to WORKDIR/home (its files
# under WORKDIR/home/.config) and `server` its process id; once it answers
# on the bus (CLIENT), a second start brings its hidden frame forward; sets
# `id`, `width`, `height`, `x`, `y` and `title` from XFRAME's report of the
# frame shown.
start_program_with_frame() {
  local program=$1 xframe=$2 client=$3 workdir=$4
  export HOME=$workdir/home XDG_CONFIG_HOME=$workdir/home/.config
  mkdir -p "$HOME"
  "$program" &
  server=$!
  /usr/bin/python3 "$client" wait 10 || fail "the program did not start"
  # The application hid its frame; a second start brings it forward and ends.
  # The limit only keeps a hang from stalling the suite: a sanitized second
  # start takes 0.5 s alone, several times that on a loaded machine, and
  # waits up to 2 s for the first copy's answer.
  second_start=0
  timeout 30 "$program" || second_start=$?
  expect "$second_start" 0 "the second start's exit status (124: it did not end within 30 s)"
  read -r id width height x y title < <("$xframe" find XMLToOVXMainWndClass viewable 5000) ||
    fail "the frame did not show"
}

# Starts scene SCENE of the window driver DRIVER (ARGS after it) with its
# output in WORKDIR, waits until it says "ready" and its frame (class
# AmpliscribeWindows) shows, then lets its loop draw and present; sets
# `server` to its process id and `id`, `width` and `height` from XFRAME.
start_driver_scene() {
  local driver=$1 xframe=$2 workdir=$3 scene=$4
  shift 4
  "$driver" "$scene" "$@" >"$workdir/$scene.out" 2>"$workdir/$scene.err" &
  server=$!
  wait_until 40 'grep -q ready "$workdir/$scene.out" 2>/dev/null' || true
  grep -q ready "$workdir/$scene.out" || fail "$scene: the window did not show: $(cat "$workdir/$scene.err")"
  read -r id width height _ < <("$xframe" find AmpliscribeWindows viewable 5000) || fail "$scene: the frame did not show"
  sleep 1
}

# Ends the driver started by start_driver_scene.
stop_driver_scene() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}

# Starts the converter PROGRAM (its files under HOME, which the caller
# sets), waits until it answers on the bus (SCRIPTS/ovx_client.py), shows
# its frame through the automation property Visible, and sets `server` to
# its process id and `id` to the frame's X window (found with XFRAME).
start_program_shown() {
  local program=$1 xframe=$2 scripts=$3
  "$program" &
  server=$!
  /usr/bin/python3 "$scripts/ovx_client.py" wait 10 || fail "the program did not start"
  /usr/bin/python3 "$scripts/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
  read -r id _ < <("$xframe" find XMLToOVXMainWndClass viewable 5000) || fail "the frame did not show"
}

# Starts PROGRAM shown as start_program_shown does, under the window
# manager of start_window_manager, its standard error kept in
# `work`/stderr.txt: the window manager puts the frame inside a window of
# its own, so the frame is looked for below the screen's top-level windows
# too (SCRIPTS is the folder of ovx_client.py).
start_program_shown_under_wm() {
  "$1" 2>"$work/stderr.txt" &
  server=$!
  /usr/bin/python3 "$2/ovx_client.py" wait 10 || fail "the program did not start"
  /usr/bin/python3 "$2/ovx_client.py" set Visible 1 || fail "the frame could not be shown"
  id=$(xdotool search --sync --onlyvisible --class XMLToOVXMainWndClass | head -n 1)
  [ -n "$id" ] || fail "the frame did not show"
}

# Makes a new DNA PCR document in the program started by
# start_program_shown, as a script does it (event PCRS/NDNA); SCRIPTS is
# the folder of ae_client.py.
new_dna_document() {
  /usr/bin/python3 - "$1" "p$server" <<'PY' || fail "no DNA PCR document was made"
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
reply = ae.send(dbus.SessionBus(), sys.argv[2], ae.event("PCRS", "NDNA", []))
sys.exit(ae.error_of(reply) != 0)
PY
}

# Makes a new DNA PCR document in the program started by
# start_program_shown and imports the sequence FILE into it as a script
# does it ('seqf' set to the file's alias); fails unless the document then
# has bases. SCRIPTS is the folder of ae_client.py; the import may take
# SECONDS (20 when not given).
new_dna_document_importing() {
  /usr/bin/python3 - "$1" "p$server" "$2" "${3:-20}" <<'PY' || fail "no DNA PCR document with the sequence of $2"
import struct, sys, time
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, path, seconds = dbus.SessionBus(), sys.argv[2], sys.argv[3].encode(), int(sys.argv[4])
def count():
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
    return reply.get("----").value()
# The new design document among the program's documents: one that
# answers for its sequence's length ('seql') with 0 bases, so that a
# design made before keeps its sequence; the program makes it after
# answering the event.
def design():
    for i in range(1, count() + 1):
        if tuple(ae.get(bus, copy, ae.property_of(ae.document(i), "seql"))) == (0, 0):
            return ae.document(i)
    return None
if ae.error_of(ae.send(bus, copy, ae.event("PCRS", "NDNA", []))) != 0:
    sys.exit(1)
end = time.monotonic() + 30
doc = design()
while doc is None and time.monotonic() < end:
    time.sleep(0.05)
    doc = design()
if doc is None:
    sys.exit(1)
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
reply = ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(doc, "seqf")), ("data", alias)]),
                timeout=seconds)
if ae.error_of(reply) != 0:
    sys.exit(1)
error, length = ae.get(bus, copy, ae.property_of(doc, "seql"))
sys.exit(0 if error == 0 and length > 0 else 1)
PY
}

# Sets the 'seqf' of the open design titled NAME to FILE as a client does
# (an alias of the file's path), in the program started by
# start_program_shown (the client modules in the folder `scripts`), and
# prints the error and the design's length after it.
set_sequence_file() {
  /usr/bin/python3 - "$scripts" "p$server" "$1" "$2" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, name, path = dbus.SessionBus(), sys.argv[2], sys.argv[3], sys.argv[4].encode()
alias = ae.Desc("alis", b"APth" + struct.pack(">H", len(path)) + path)
reply = ae.send(bus, copy, ae.event("core", "setd", [("----", ae.property_of(ae.document(name), "seqf")),
                                                      ("data", alias)]), timeout=30)
print(ae.error_of(reply), ae.get(bus, copy, ae.property_of(ae.document(name), "seql"))[1])
PY
}

# Writes FILE: a FASTA text of 4 KiB (so that its first block, by which a
# file of no type is taken, is text), then a hole up to 2 GiB, more than
# the import can take.
write_huge_fasta() {
  { echo ">huge"; for _ in $(seq 68); do echo "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT"; done; } >"$1"
  truncate -s 2G "$1"
}

# Writes the design sequence to FILE (FASTA, its entry named NAME, by
# default "design"): 600 bases drawn from a 72-base unit by a linear
# congruential generator (seed 12345), on which the engine finds pairs
# under the DNA PCR defaults.
write_design_sequence() {
  /usr/bin/python3 - "$1" "${2:-design}" <<'PY'
import sys
unit = "ATGGCTAGCTTCGACGTAGCTAGGCATCGATCGGATCCTAGCATGCATCGTACGATCGTAGCTTGACCTAGG"
seed, bases = 12345, []
while len(bases) < 600:
    seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
    bases.append(unit[(seed >> 16) % len(unit)])
text = "".join(bases)
with open(sys.argv[1], "w") as f:
    f.write(">" + sys.argv[2] + "\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY
}

# Writes into FILE a FASTA alignment of four alleles of the design sequence
# in DESIGN (written by write_design_sequence), each title line holding a
# comma: allele1 the sequence itself, allele2, other1 and other2 each one
# base other at 121, 301 and 451.
write_design_alleles() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
bases = "".join(line.strip() for line in open(sys.argv[1]) if not line.startswith(">"))
def changed(at, letter):
    return bases[:at] + (letter if bases[at] != letter else "C") + bases[at + 1:]
alleles = [("allele1", bases), ("allele2", changed(120, "G")), ("other1", changed(300, "T")),
           ("other2", changed(450, "A"))]
with open(sys.argv[2], "w") as f:
    for name, text in alleles:
        f.write(">" + name + ",x\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY
}

# Presses KEY in the window `id` where the program may end on the key's
# press: xdotool then stops at the release, which finds no window, and the
# key stays held down on the X server, repeated (after 660 ms) into the
# next window to take the focus, such as the next program's alert. The
# release is then sent to the server itself.
press_last_key() {
  xdotool key --window "$id" "$1" 2>/dev/null || true
  xdotool keyup "$1"
}

# The colour of the pixel at H, V of the picture FILE, as six hexadecimal
# digits.
pixel_at() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }

# Photographs the X window `id` into FILE once. A window that goes away
# while import reads it was seen to keep import waiting for good: a shot
# has 10 s. Silent: import rings the display's bell as it reads, which a
# run that counts the program's bells would hear.
photograph() { timeout -k 2 10 import -silent -window "$id" "$1" 2>/dev/null; }

# Photographs the X window `id` into FILE until every PROBE (h,v=colour, or
# h,v!colour for any other colour) holds, for at most 30 s (or
# `shoot_seconds`); fails with MESSAGE and the probes' colours otherwise.
shoot_until() {
  local file=$1 message=$2 probe ok seen format="" got end=$((SECONDS + ${shoot_seconds:-30}))
  shift 2
  # Every probe's colour is read by one run of convert.
  for probe in "$@"; do
    probe=${probe%[=!]*}
    format="$format%[hex:p{$probe}] "
  done
  while [ $SECONDS -lt $end ]; do
    photograph "$file" || true
    ok=1 seen=""
    if [ -s "$file" ]; then
      got=()
      if [ $# -gt 0 ]; then read -r -a got < <(convert "$file" -format "$format" info:) || true; fi
      local i=0
      for probe in "$@"; do
        local at want not=0
        if [[ $probe == *!* ]]; then at=${probe%!*} want=${probe#*!} not=1; else at=${probe%=*} want=${probe#*=}; fi
        seen="$seen $at=${got[$i]:-}"
        if [ $not = 1 ]; then [ "${got[$i]:-}" != "$want" ] || ok=0; else [ "${got[$i]:-}" = "$want" ] || ok=0; fi
        i=$((i + 1))
      done
    else
      ok=0
    fi
    [ $ok = 1 ] && return 0
    sleep 0.1
  done
  fail "$message:$seen (wanted $*)"
}

# How many pixels of COLOUR (six hexadecimal digits) the rectangle W x H
# at H0, V0 of FILE holds.
count_in() {
  convert "$1" -crop "$2x$3+$4+$5" +repage -fill "#123456" +opaque "#$6" -fill white -opaque "#$6" \
    -fill black -opaque "#123456" -format "%[fx:int(mean*w*h+0.5)]" info:
}
# How many black pixels the crop CROP (WxH+H+V) of FILE holds.
black_in() {
  local crop=$2 size=${2%%+*}
  count_in "$1" "${size%x*}" "${size#*x}" "$(cut -d+ -f2 <<<"$crop")" "$(cut -d+ -f3 <<<"$crop")" 000000
}
# Whether the rectangle GEOMETRY (WxH+H+V) of FILE1 holds the pixels of the
# rectangle GEOMETRY2 (the same when not given) of FILE2 (the crops are
# made in the scratch folder `work`).
same_crop() {
  local a b
  a=$(mktemp "$work/crop.XXXXXX.png") b=$(mktemp "$work/crop.XXXXXX.png")
  convert "$2" -crop "$1" +repage "$a"
  convert "$3" -crop "${4:-$1}" +repage "$b"
  [ "$(compare -metric AE "$a" "$b" null: 2>&1 || true)" = "0" ]
}
# Photographs the X window `id` into FILE until CHECK (a function given
# the file) holds, for at most 30 s; fails with MESSAGE otherwise.
shoot_until_check() {
  local file=$1 message=$2 check=$3 end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    if photograph "$file" && [ -s "$file" ] && "$check" "$file"; then return 0; fi
    sleep 0.2
  done
  fail "$message"
}

# The signature of the crop CROP (WxH+H+V) of a picture: whether that part
# of the picture changed.
signature() { convert "$1" -crop "$2" -format %# info:; }

# Runs SHOOT (a command with its arguments that photographs into FILE until
# its step shows) until the crop CROP of FILE reads the same in two of its
# pictures half a second apart: what was being drawn there is done. For at
# most 30 s.
until_settled() {
  local file=$1 message=$2 crop=$3 last="" now end=$((SECONDS + 30))
  shift 3
  while [ $SECONDS -lt $end ]; do
    "$@"
    now=$(signature "$file" "$crop")
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.5
  done
  fail "$message: the picture did not settle"
}
# Photographs into FILE until every PROBE holds (as shoot_until) and the
# crop CROP reads the same in two pictures half a second apart.
shoot_until_settled() { until_settled "$1" "$2" "$3" shoot_until "$1" "$2" "${@:4}"; }

# Photographs into FILE until every PROBE holds (as shoot_until) and CHECK
# (a function given the file) holds as well, for at most 30 s: the probes
# say the step was drawn, CHECK judges parts that may be drawn a moment
# after them (the later rows of a list, a status line, a label). When CHECK
# never holds, the last picture stays in FILE for the caller's own judgement
# to fail on in its own words.
shoot_until_drawn() {
  local file=$1 message=$2 check=$3 end=$((SECONDS + 30))
  shift 3
  while :; do
    shoot_until "$file" "$message" "$@"
    "$check" "$file" && return 0
    [ $SECONDS -lt $end ] || return 0
    sleep 0.2
  done
}

# Photographs into FILE until the crop CROP differs from the signature OLD and every
# PROBE holds (as shoot_until), for at most 30 s.
shoot_until_changed() {
  local file=$1 message=$2 crop=$3 old=$4 end=$((SECONDS + 30))
  shift 4
  while [ $SECONDS -lt $end ]; do
    shoot_until "$file" "$message" "$@"
    [ "$(signature "$file" "$crop")" != "$old" ] && return 0
    sleep 0.1
  done
  fail "$message: the picture did not change"
}

# The Tools palette stands right of a new document's window (its title bar
# at 990, 51 of the frame `id`), clear of the page: the helper waits until
# the page and the palette are drawn, then drags the palette by its title
# bar lower (its content to 860, 309, where the runs find its buttons: the
# select tool at 864..888 x 313..337, the target tool at 864..888 x
# 417..441), the button held while the mouse moves, and leaves the mouse
# off the page (no cursor over the text); each step waits until it is drawn
# (files in `work`).
tools_palette_aside() {
  shoot_until "$work/opened.png" "the document's page and its Tools palette were not drawn" "990,51=000080"
  xdotool mousemove --window "$id" 990 51 mousedown 1 sleep 0.3 mousemove --window "$id" 950 150 sleep 0.3 \
    mousemove --window "$id" 896 300 sleep 0.5 mouseup 1
  xdotool mousemove --window "$id" 1000 700
  shoot_until "$work/moved.png" "the Tools palette was not dragged aside" "990,51=008080" "880,300=000080"
}

# Chooses the item at H, V of the menu whose title is at TITLE_H on the
# menu bar of the frame `id`: the title pressed until it is lit, the mouse
# moved onto the item until the item is lit at PROBE_H (inside the item,
# right of its text), then released. NAME names the item in failures; the
# lit menu's picture is kept as PICTURE (by default menu.png in `work`).
choose_menu_item() {
  local title_h=$1 h=$2 v=$3 probe_h=$4 name=$5 picture=${6:-$work/menu.png}
  xdotool mousemove --window "$id" "$title_h" 9 mousedown 1
  shoot_until "$work/menu.png" "the menu of $name did not open" "$((title_h - 15)),3=000080"
  xdotool mousemove --window "$id" "$h" "$v"
  shoot_until "$picture" "$name was not lit" "$probe_h,$v=000080"
  xdotool mouseup 1
}

# Photographs the frame `id` into FILE and prints the places (0 .. COUNT-1)
# of the design windows' title bars lit there (navy along v 30 + 16 place):
# a window made next is looked for at another place, since the window
# active before it keeps its lit title bar until the new one is drawn.
lit_window_places() {
  local file=$1 k places=""
  wait_until 30 'photograph "$file"' || fail "no picture of the frame before a new design"
  for k in $(seq 0 $(($2 - 1))); do
    [ "$(pixel_at "$file" 300 $((30 + 16 * k)))" = 000080 ] && places="$places $k"
  done
  echo "$places"
}

# Makes a new multiplex design (the K-th) with New > Multiplex PCR in the
# frame `id` under the window manager, and sets `at` to its window's offset
# from the first place (its title bar along v 30), 0, 16 or 32 pixels: the
# place a new window takes depends on those closed before it; the place of
# the window active before it is not taken for its own (lit_window_places).
new_multiplex_design() {
  local end=$((SECONDS + 30)) k active
  active=$(lit_window_places "$work/new-$1-before.png" 3)
  choose_menu_item 115 130 99 250 "New > Multiplex PCR"
  while :; do
    photograph "$work/new-$1.png" || true
    for k in 0 1 2; do
      case " $active " in *" $k "*) continue ;; esac
      [ "$(pixel_at "$work/new-$1.png" 300 $((30 + 16 * k)))" = 000080 ] && { at=$((16 * k)); return 0; }
    done
    [ $SECONDS -lt $end ] || fail "the new design $1 was not drawn"
    sleep 0.2
  done
}

# A multiplex design's Sequence page in the frame `id`, its window `at`
# pixels right of and below the first place (new_multiplex_design), as
# measured once on pictures a person looked at: the pop-up at 230, 81, whose
# menu puts the current name at the pop-up and the others 16 pixels a row
# above and below it (navy where the mouse lights a row, at h 150 left of
# the names); the Length field in 74 x 16 at 389, 74; the editor's rows 14
# pixels high from v 144, the bases in columns 7 pixels wide from h 59, a
# blank after every tenth; the Tools palette's target tool at 969, 180.
multiplex_length_field() { echo "74x16+$((389 + at))+$((74 + at))"; }
multiplex_popup_crop() { echo "170x16+$((144 + at))+$((73 + at))"; }
# The editor's bases, right of the insertion point's blinking caret (h 58)
# that a selection of no bases before base 1 shows.
multiplex_editor_crop() { echo "698x370+$((59 + at))+$((144 + at))"; }
multiplex_column() { echo $((($1 - 1) + ($1 - 1) / 10)); }
# The h of base D (from 1) of its line, OFFSET pixels into its cell; the
# middle v of line K (from 1).
multiplex_cell_h() { echo $((59 + at + 7 * $(multiplex_column "$1") + $2)); }
multiplex_row_v() { echo $((144 + at + 14 * ($1 - 1) + 7)); }
# Green (a target) in the cell of base D on line K of FILE.
multiplex_green_at() {
  count_in "$1" 7 14 $((59 + at + 7 * $(multiplex_column "$2"))) $((144 + at + 14 * ($3 - 1))) 00BB00
}
# Chooses entry K (from 1) of the pop-up while entry NOW is current:
# pressed on the pop-up, the mouse moved onto the entry's row of the menu
# until the row is lit, then let go there; then photographs into FILE until
# the pop-up reads otherwise than before and the editor is drawn.
choose_multiplex_sequence() {
  local k=$1 now=$2 file=$3 before v
  photograph "$work/before-choice.png"
  before=$(signature "$work/before-choice.png" "$(multiplex_popup_crop)")
  v=$((81 + at + 16 * (k - now)))
  xdotool mousemove --window "$id" $((230 + at)) $((81 + at)) mousedown 1 sleep 0.3 \
    mousemove --window "$id" $((180 + at)) "$v"
  shoot_until "$work/popup-lit.png" "entry $k of the pop-up was not lit" "$((150 + at)),$v=000080"
  xdotool mouseup 1
  xdotool mousemove --window "$id" 900 650
  shoot_until_changed "$file" "choosing entry $k did not change the pop-up" "$(multiplex_popup_crop)" "$before" \
    "$((150 + at)),$v!000080"
  until_settled "$file" "the page after choosing entry $k" "$(multiplex_editor_crop)" photograph "$file"
}
# The target tool of the Tools palette, then a drag from the left of base
# D1 on line K1 over the middle of the way to the right of base D2 on line
# K2.
draw_multiplex_target() {
  xdotool mousemove --window "$id" 969 180 click 1
  sleep 0.3
  local h1 v1 h2 v2
  h1=$(multiplex_cell_h "$1" 1) v1=$(multiplex_row_v "$2") h2=$(multiplex_cell_h "$3" 6) v2=$(multiplex_row_v "$4")
  xdotool mousemove --window "$id" "$h1" "$v1" mousedown 1 sleep 0.2 \
    mousemove --window "$id" $(((h1 + h2) / 2)) $(((v1 + v2) / 2)) sleep 0.2 \
    mousemove --window "$id" "$h2" "$v2" sleep 0.2 mouseup 1
  xdotool mousemove --window "$id" 900 650
}

# Clicks the entry field at H, V of the frame `id`, selects its text and
# types TEXT over it key by key.
type_over() {
  xdotool mousemove --window "$id" "$1" "$2" click 1
  xdotool key --window "$id" ctrl+a
  xdotool type --window "$id" --delay 60 "$3"
}

# An alert of the program's shared layout (380 x 120 at 318, 180 of the
# frame: the print folder's, the reagents' excess):
# waits until it covers that part of the picture BEFORE (taken before the
# alert), photographs it into FILE, answers it with Return and waits until
# that part shows again as in BEFORE; WHAT names the alert in failures,
# and the last picture taken is kept beside FILE as FILE-not-gone.png.
alert_crop=380x120+318+180
answer_alert() {
  answered_before=$1
  shoot_until_changed "$2" "$3 did not show" $alert_crop "$(signature "$1" $alert_crop)"
  xdotool key --window "$id" Return
  local end=$((SECONDS + 30))
  until photograph "$work/answered.png" && [ -s "$work/answered.png" ] && alert_answered "$work/answered.png"; do
    if [ $SECONDS -ge $end ]; then
      cp "$work/answered.png" "${2%.png}-not-gone.png" 2>/dev/null || true
      fail "$3 did not go (the last picture: ${2%.png}-not-gone.png)"
    fi
    sleep 0.2
  done
}
alert_answered() { same_crop $alert_crop "$1" "$answered_before"; }

# Starts the converter PROGRAM shown on a private X server (as
# start_program_shown) with its files under `work`/home and TMPDIR
# `work`/tmp, the sample archive of ARCHIVE-FOLDER (written by
# make_sample_exports) lying where the program looks for the archive of an
# earlier run: beside its preference file.
start_program_with_sample_archive() {
  local program=$1 xframe=$2 scripts=$3 archive=$4
  mkdir -p "$work/home/.config/XMLToOVX" "$work/tmp"
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config TMPDIR=$work/tmp
  ls "$archive"/* >/dev/null 2>&1 || fail "no sample archive in $archive"
  cp "$archive"/* "$work/home/.config/XMLToOVX/"
  start_private_xvfb "$work"
  start_program_shown "$program" "$xframe" "$scripts"
}

# The Sequence page of the first document window (its page at 49, 64 of
# the frame): the length field, the selection's first and last base (crops
# WxH+H+V, each 9 digits wide) and the lock's centre (h,v).
seq_length_field=74x16+389+74 seq_selection_start=74x16+547+74 seq_selection_end=74x16+647+74 seq_lock=733,82

# The notebook of a document window that fills the frame: tab I is centred
# at h 84 + 75 I, v 54; the page's top line along v 62 is open under the
# tab shown.
notebook_line=62
notebook_tab() { echo $((84 + 75 * $1)); }

# Opens the design of row ROW of the archive in the program of the frame
# `id`: Control+O shows the archive's documents (view description 2003 at
# 30, 60 of the frame, the rows sorted by name from v 91, 16 pixels each,
# the Open button at 78, 388), photographed into ARCHIVE-PICTURE; the row
# is selected and opened, and the notebook on its sequence photographed
# into OPENED-PICTURE; with OFFSET, its window lies OFFSET pixels right of
# and below where a design's first window opens (16 for each design open
# before it).
open_archive_design() {
  local row_v=$((91 + 16 * ($1 - 1))) off=${4:-0}
  xdotool key --window "$id" ctrl+o
  shoot_until "$2" "the archive's documents did not show" "300,50=000080"
  xdotool mousemove --window "$id" 100 "$row_v" click 1
  shoot_until "$work/row.png" "row $1 of the archive was not selected" "300,$((row_v + 3))!FFFFFF"
  xdotool mousemove --window "$id" 78 388 click 1
  shoot_until "$3" "the design did not open on its sequence" \
    "$(($(notebook_tab 0) + off)),$((notebook_line + off))!000000" "$(($(notebook_tab 3) + off)),$((notebook_line + off))=000000"
}

# Writes the archive of the tool MAKER (a program that writes one archive
# into the folder it is given) into `work`/archive and lays it beside the
# preference file of the home `work`/home, where the program started there
# opens it; fails with WHAT when the tool fails.
place_made_archive() {
  "$1" "$work/archive" >/dev/null || fail "$2 could not be made"
  mkdir -p "$work/home/.config/XMLToOVX"
  cp "$work/archive"/* "$work/home/.config/XMLToOVX/"
}

# Shows the interim results of the front design of the program started by
# start_program_shown as another program does ('PCRS'/'ShIR', through
# ae_client.py of the folder `scripts`).
show_interim_by_script() {
  /usr/bin/python3 - "$scripts" "p$server" <<'PY' || fail "'ShIR' was not answered"
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
sys.exit(ae.error_of(ae.send(dbus.SessionBus(), sys.argv[2], ae.event("PCRS", "ShIR", []))) != 0)
PY
}

# Opens the DNA PCR design of the sample archive (written by
# make_sample_exports, copied beside the preference file before the
# program started), the third row, "dna-pcr template Primers", as
# open_archive_design does.
open_sample_design() { open_archive_design 3 "$1" "$2"; }

# The properties PROP... of the open document titled NAME in the program
# started by start_program_shown, read through its scripting with
# ae_client.py of the folder `scripts`: the values on one line, blank
# between them (nothing when the program does not answer, or answers one
# with an error).
document_property() {
  /usr/bin/python3 - "$scripts" "p$server" "$@" <<'PY' 2>/dev/null || true
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy, name = dbus.SessionBus(), sys.argv[2], sys.argv[3]
values = []
for prop in sys.argv[4:]:
    error, value = ae.get(bus, copy, ae.property_of(ae.document(name), prop))
    if error != 0:
        sys.exit(1)
    values.append(str(value))
print(*values)
PY
}

# Runs COMMAND... every 0.1 s, for at most SECONDS, until it prints VALUE;
# false when it never does. What it printed last is left in `got` (a local
# of the caller).
poll_until_prints() {
  local end=$((SECONDS + $1)) value=$2
  shift 2
  while [ $SECONDS -lt $end ]; do
    got=$("$@")
    [ "$got" = "$value" ] && return 0
    sleep 0.1
  done
  return 1
}

# The open design's bases, its feature count and its last feature's start
# ('ftst'; 0 without features), read through the program's scripting
# (the client modules in SCRIPTS) from the program `server`: the design is
# the first document that answers for its sequence's length ('seql');
# nothing when none does.
design_counts() {
  /usr/bin/python3 - "$1" "p$server" <<'PY' 2>/dev/null || true
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
def count(container, kind):
    reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", container), ("kocl", ae.type_(kind))]))
    return reply.get("----").value()
for i in range(1, count(ae.null(), "docu") + 1):
    doc = ae.document(i)
    error, length = ae.get(bus, copy, ae.property_of(doc, "seql"))
    if error != 0:
        continue
    n = count(doc, "feat")
    last = ae.object_specifier("feat", doc, "indx", ae.long_(n))
    print(length, n, ae.get(bus, copy, ae.property_of(last, "ftst"))[1] if n > 0 else 0)
    break
PY
}
# Waits at most 20 s until the property PROP of the document titled NAME
# reads VALUE (document_property); fails with MESSAGE otherwise.
wait_for_document_property() {
  local got=""
  poll_until_prints 20 "$3" document_property "$1" "$2" || fail "$4: $2 of \"$1\" is [$got], expected [$3]"
}

# Clicks tab I of the notebook and photographs the frame into FILE until
# the tab's page is shown and every PROBE holds (as shoot_until); MESSAGE
# says what failed.
show_notebook_tab() {
  local i=$1 file=$2 message=$3
  shift 3
  xdotool mousemove --window "$id" "$(notebook_tab "$i")" 54 click 1
  shoot_until "$file" "$message" "$(notebook_tab "$i"),$notebook_line!000000" \
    "$(notebook_tab $((i == 0 ? 3 : 0))),$notebook_line=000000" "$@"
}

# Prints the sequence length of the design document of the program started
# by start_program_shown (the first document that answers for 'seql';
# empty when none does yet); SCRIPTS is the folder of ae_client.py.
design_length() {
  /usr/bin/python3 - "$1" "p$server" <<'PY' 2>/dev/null || true
import sys
sys.path.insert(0, sys.argv[1])
import dbus
import ae_client as ae
bus, copy = dbus.SessionBus(), sys.argv[2]
reply = ae.send(bus, copy, ae.event("core", "cnte", [("----", ae.null()), ("kocl", ae.type_("docu"))]))
for i in range(1, reply.get("----").value() + 1):
    error, length = ae.get(bus, copy, ae.property_of(ae.document(i), "seql"))
    if error == 0:
        print(length)
        break
PY
}

# Waits at most 30 s until design_length (SCRIPTS) prints LENGTH.
wait_for_design_length() {
  local got=""
  poll_until_prints 30 "$2" design_length "$1" || fail "the design's sequence has [$got] bases, expected $2"
}

# Drags onto the frame `id` as another program does, with the test kit's
# drag source XDRAG (xdragsource): the items ITEMS... (its --files or --text
# arguments) go through the places H,V (frame coordinates, after "--"),
# where every answer must be ANSWER ("accept" or "refuse"); held at the last
# place, the frame is photographed into PICTURE until every PROBE (as
# shoot_until, given after the places and "--") holds, then the items are
# dropped; `finished` is set to the drop's answer ("accept" or "refuse").
# The source's report is kept in `work`/drag.out.
drag_onto() {
  local xdrag=$1 answer=$2 picture=$3 fifo=$work/drag.fifo out=$work/drag.out args=() probes=() pid line
  shift 3
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  args+=("--")
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  probes=("$@")
  rm -f "$fifo"
  mkfifo "$fifo"
  "$xdrag" "$id" --hold "${args[@]}" <"$fifo" >"$out" 2>&1 &
  pid=$!
  exec 7>"$fifo"
  for _ in $(seq 200); do grep -q '^holding' "$out" && break; sleep 0.05; done
  grep -q '^holding' "$out" || fail "the drag did not reach its last place: $(cat "$out")"
  while read -r line; do
    [[ $line == "status $answer "* ]] || fail "a place of the drag was answered [$line], expected $answer"
  done < <(grep '^status' "$out")
  if [ -n "$picture" ]; then shoot_until "$picture" "the drag held over the frame was not drawn" "${probes[@]}"; fi
  echo drop >&7
  exec 7>&-
  wait "$pid" || true
  finished=$(sed -n 's/^finished \([a-z]*\) .*/\1/p' "$out")
}

# Writes FILE: a FASTA text of one entry, "design", of BASES bases drawn
# from ACGT with Python's random generator of the fixed SEED, 60 a line.
write_random_design() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import random, sys
rng = random.Random(int(sys.argv[3]))
text = "".join(rng.choice("ACGT") for _ in range(int(sys.argv[2])))
open(sys.argv[1], "w").write(">design\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))
PY
}

# The batch's runs under openbox: the batch's window at 60, 60 of the frame
# (its title bar along v 50), its rows from v 87, 16 pixels high, Go at
# 338..400 x 368..388; the error alert in the shared layout (alert_crop),
# its OK button's heavy outline at 605, 276 (batch_error_shown); the
# save-changes question in its place, its Don't Save button's left edge
# along h 338, v 266..285 (batch_question_shown), where the error alert is
# blank.
batch_error_shown="605,276=000000" batch_question_shown="338,275=000000"

# Photographs the frame `id` into FILE until the alert PROBE says is up,
# answers it with KEY and waits until the alert's place shows something
# else: the alert gone, or the next one (naming another member) in its
# place; WHAT names it in failures.
answered() {
  local file=$1 what=$2 probe=$3 key=$4
  shoot_until "$file" "$what did not show" "$probe"
  xdotool key --window "$id" "$key"
  shoot_until_changed "$work/answered.png" "$what did not go" "$alert_crop" "$(signature "$file" "$alert_crop")"
}

# Leaves members of a new batch not stored in the program `server` (its
# frame `id`): New > Batch, the FASTA files FILE... dropped on it with the
# drag source XDRAG, the rows photographed into MEMBERS until the last is
# drawn; the program's file-size limit lowered to the size of its archive
# ARCHIVE (prlimit, as a quota does) and Go: each member is searched and its
# store fails, said in the error alert naming it, photographed into
# PREFIX-NAME-not-stored.png and answered with Return; each design stays
# open, its bases read by script. The limit stays lowered.
batch_members_not_stored() {
  local xdrag=$1 archive=$2 members=$3 prefix=$4 file size
  shift 4
  choose_menu_item 115 130 187 250 "New Batch"
  shoot_until "$work/empty-batch.png" "the batch window did not open" "300,50=000080" "300,200=FFFFFF"
  drag_onto "$xdrag" accept "" --files "$@" -- 300,200
  expect "$finished" accept "the drop of $*"
  shoot_until "$members" "the members were not drawn" "300,$((87 + 16 * ($# - 1) + 7))=000000"
  size=$(stat -c %s "$archive")
  prlimit --pid "$server" --fsize="$size": || fail "the program's file-size limit could not be lowered"
  xdotool mousemove --window "$id" 369 378 click 1
  for file in "$@"; do
    answered "$prefix-$(basename "$file" .fasta)-not-stored.png" "the failed store of $(basename "$file")" \
      "$batch_error_shown" Return
  done
  for file in "$@"; do
    wait_for_document_property "$(basename "$file")" seql 600 "$(basename "$file")'s design after its failed store"
  done
}

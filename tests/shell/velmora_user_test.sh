#!/usr/bin/env bash
# The program as a user meets it: velmora on an X server of the test's own (Xvfb), playing a
# song to a JACK port (a JACK server of the test's own, dummy driver) that jack_midi_dump
# records. Real pointer clicks with xdotool: play, wait, the song position counter has advanced;
# stop, the counter stands still and every note that was switched on was switched off again.
# Then the first start of a new user: no settings file, and where the built-in synthesizer is
# there, play sounds through it without any set-up (its audio, recorded from its JACK ports, is
# not silent) and no MIDI setup message is shown. At the end the JACK server stops through its
# shutdown: JACK's registry of servers holds no more entries than before. A screenshot of each
# step lands in the folder given as the last argument.
#
# Arguments: velmora, vlmtool, the font probe (tests/shell/font_units_probe), the folder.
set -euo pipefail
velmora=$1
vlmtool=$2
probe=$3
shots=$4
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d /tmp/vlm_user_XXXXXX)
# One server name per build folder: a run that was killed leaves its name in JACK's registry of
# servers, and only a server of the same name reclaims the entry.
server="vlm_user_$(printf '%s' "$shots" | cksum | cut -d' ' -f1)"
export JACK_DEFAULT_SERVER=$server
pids=()
jack_pid=""
dump_pid=""
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if [ "${pids[i]}" = "$jack_pid" ]; then
      # A client that was killed (velmora closes its clients on TERM, but one that hangs or is
      # killed does not) stays in the server's graph until the server notices. A shutdown before that writes to the dead
      # client, dies of SIGPIPE and keeps the server's entry in the registry of servers: the
      # server is interrupted (its shutdown) once only its own ports are left.
      for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -qv '^system:' || break; sleep 0.1; done
      kill -INT "${pids[i]}" 2>/dev/null || true
    elif [ "${pids[i]}" = "$dump_pid" ]; then
      kill -INT "${pids[i]}" 2>/dev/null || true  # jack_midi_dump closes its client on an interrupt, not on TERM
    else kill "${pids[i]}" 2>/dev/null || true; fi
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT
mkdir -p "$shots"
fail() { echo "FAIL: $*"; [ -f "$work/velmora.log" ] && cat "$work/velmora.log"; exit 1; }

# JACK's registry of servers (jack-shm-registry in /dev/shm) has eight slots, and a server that
# ends without its shutdown keeps its slot for good. Its entries: the slots that hold a process.
registry_entries() {
  python3 - <<'PY'
import os, struct, sys
path = "/dev/shm/jack-shm-registry"
if not os.path.exists(path):
    print(0)
    sys.exit(0)
with open(path, "rb") as f:
    data = f.read()
if len(data) < 24 or struct.unpack_from("<I", data, 0)[0] != 0x4A41434B:  # "JACK"
    sys.exit("the registry of JACK servers is not laid out as this test reads it")
slot = (struct.unpack_from("<I", data, 16)[0] - 24) // 8  # after the header: eight server slots
print(sum(1 for i in range(8) if struct.unpack_from("<i", data, 24 + i * slot)[0] != 0))
PY
}
# Everything stopped, the JACK server through its shutdown: the registry holds no more entries
# than before the run.
finish() {
  trap - EXIT
  cd /  # the work folder goes
  stop_all
  local after
  after=$(registry_entries) || exit 1
  [ "$after" -le "$registry_before" ] ||
    { echo "FAIL: the JACK server left its entry in the registry of servers ($registry_before before, $after after)"; exit 1; }
  echo "$1"
  exit 0
}
registry_before=$(registry_entries) || exit 1

# An X server of our own: Xvfb picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
display=$(head -1 "$work/display")
[ -n "$display" ] || fail "Xvfb did not start"
export DISPLAY=":$display"

jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
jack_pid=$!
pids+=($!)
jack_wait -w -t 30 >/dev/null 2>&1 || fail "no JACK server"
jack_midi_dump >"$work/dump.txt" 2>/dev/null &
dump_pid=$!
pids+=($!)
for _ in $(seq 300); do jack_lsp 2>/dev/null | grep -qx 'midi-monitor:input' && break; sleep 0.1; done

# Port A: the monitor's port, by its index in the program's device list.
index=$("$vlmtool" devices | awk '/^Input devices:/ { exit } $2 == "JACK:" && $3 == "midi-monitor:input" { sub(":", "", $1); print $1 }')
[ -n "$index" ] || fail "no JACK output port for the monitor: $("$vlmtool" devices)"

cd "$work"
python3 "$here/user_test_files.py" "$index" "$work"
"$vlmtool" import tune.mid DEFAULT.SNG >/dev/null || fail "import"

# The program holds one lock per user (in XDG_RUNTIME_DIR): a folder of its own keeps other
# programs of this user from counting as a second instance.
XDG_RUNTIME_DIR="$work" "$velmora" >"$work/velmora.log" 2>&1 &
velmora_pid=$!
pids+=($!)
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name "Velmora - DEFAULT.SNG" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no main window"
shot() { import -window root "$shots/$1.png"; }
sleep 1
shot user_1_started
sleep 5.5  # the About box closes itself after five seconds
# No input device is chosen: the program asks for the MIDI setup; Enter answers OK.
shot user_2_midi_setup_message
# A message box is a visible window of the program's title alone.
message_shown() { xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; }
message_shown || fail "the MIDI setup message is not shown"
xdotool key Return
sleep 0.5
shot user_2_main_window

# Where the fields are: the layout units as the program computes them (zoom program 2 adds 5
# and 10 pixels), from the client area's top-left corner, found below the menu bar as the first
# row of the window's light grey background.
read -r char_width text_height leading < <("$probe")
W=$((char_width + 1 + 5))
H=$((text_height + leading + 10))
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$(convert "$shots/user_2_main_window.png" -crop "1x200+$((X + 4))+$Y" txt:- |
  awk -F'[:,]' '!found && /#C0C0C0/ { print $2 + '"$Y"'; found = 1 }')
[ -n "$top" ] || fail "no client area below the menu bar"

click_at() {  # client x, y: a press held as long as a hand holds it
  xdotool mousemove $((left + $1)) $((top + $2))
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}
counter() {  # the song position counter (field 3) of a screenshot
  convert "$shots/$1.png" -crop "$((13 * W))x$((H))+$((left + 51 * W))+$((top + 21 * H + H / 4))" "$work/$2.png"
}
differs() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != "0" ]; }

counter user_2_main_window before
click_at $((43 * W)) $((24 * H - H / 4))  # play (field 44)
sleep 2
shot user_3_playing
counter user_3_playing playing
differs before playing || fail "the song position counter did not advance"

click_at $((39 * W)) $((24 * H - H / 4))  # stop (field 45)
sleep 0.5
shot user_4_stopped
sleep 1
shot user_5_still_stopped
counter user_4_stopped stopped
counter user_5_still_stopped later
differs playing stopped || fail "the counter did not move after the play shot"
differs stopped later && fail "the counter moves after stop"

# Every note-on the port received has its note-off (a note-on of velocity 0 counts as one).
sleep 0.5
awk '
  { key = substr($2, 2) "/" $3 }  # channel and key
  $2 ~ /^9/ && $4 != "00" { on[key]++; ons++ }
  ($2 ~ /^8/) || ($2 ~ /^9/ && $4 == "00") { off[key]++ }
  END {
    if (ons == 0) { print "no note was played"; exit 1 }
    for (k in on) if (on[k] != off[k]) { print "note " k ": " on[k] " on, " off[k] + 0 " off"; bad = 1 }
    if (bad) exit 1
    print ons " notes played, all released"
  }' "$work/dump.txt" || fail "notes left sounding"

if ! "$vlmtool" devices | grep -q "Built-in GM Synth"; then
  finish "user-level test ok (no built-in synth here: the first start with it is not tried)"
fi
kill "$velmora_pid"
wait "$velmora_pid" 2>/dev/null || true
rm -f "$work/VELMORA.SET"
XDG_RUNTIME_DIR="$work" "$velmora" >"$work/velmora.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name "Velmora - DEFAULT.SNG" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no main window at the first start"
sleep 6.5  # the About box closes itself after five seconds
shot user_6_first_start
message_shown && fail "a message was shown at the first start"
synth=$(jack_lsp 2>/dev/null | grep '^Velmora GM Synth:' || true)
[ -n "$synth" ] || fail "the built-in synth has no JACK audio ports: $(jack_lsp 2>/dev/null | tr '\n' ' ')"
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X
top=$(convert "$shots/user_6_first_start.png" -crop "1x200+$((X + 4))+$Y" txt:- |
  awk -F'[:,]' '!found && /#C0C0C0/ { print $2 + '"$Y"'; found = 1 }')
[ -n "$top" ] || fail "no client area below the menu bar at the first start"
mapfile -t synth_ports <<<"$synth"
jack_rec -f "$work/synth.wav" -d 3 "${synth_ports[@]}" >/dev/null 2>&1 &
rec_pid=$!
pids+=($rec_pid)
sleep 0.3
click_at $((43 * W)) $((24 * H - H / 4))  # play
sleep 1.5
shot user_7_first_start_playing
wait "$rec_pid" 2>/dev/null || true
click_at $((39 * W)) $((24 * H - H / 4))  # stop
python3 - "$work/synth.wav" <<'PY' || fail "the synth's audio is silent"
import struct, sys, wave
w = wave.open(sys.argv[1])
width = w.getsampwidth()
frames = w.readframes(w.getnframes())
if width == 2:
    samples = struct.unpack('<%dh' % (len(frames) // 2), frames)
    full = 32768.0
elif width == 4:
    samples = struct.unpack('<%di' % (len(frames) // 4), frames)
    full = 2147483648.0
else:
    samples = [b - 128 for b in frames]
    full = 128.0
peak = max((abs(x) for x in samples), default=0) / full
print(f"synth audio: {w.getnframes()} frames, peak {peak:.3f}")
sys.exit(0 if peak > 0.01 else 1)
PY
finish "user-level test ok"

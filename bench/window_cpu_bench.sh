#!/usr/bin/env bash
# The main window's share of the processor while a dense song plays (24 tracks of sixteenths at
# 140 beats per minute, bench/dense_song.py), against the engine alone playing the same song in
# the same run: `vlmtool play` to the same JACK port, measured the same way. Each program's CPU
# time (user + system, from /proc) is taken over SECONDS (default 15) of playing; the difference
# is what the window adds, as a share of one core. Goal: below 3 %.
#
#   bench/window_cpu_bench.sh BUILD_DIR [SECONDS]     e.g. bench/window_cpu_bench.sh build/release
#
# velmora runs on an X server of its own (Xvfb) with the main view shown; Play is clicked with
# xdotool. Needs Xvfb, xdotool, ImageMagick and a JACK server of its own (dummy driver).
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
velmora=$build/shell/velmora
vlmtool=$build/tools/vlmtool/vlmtool
probe=$build/tests/shell/font_units_probe

work=$(mktemp -d /tmp/vlm_cpu_XXXXXX)
server="vlm_cpu_bench"
export JACK_DEFAULT_SERVER=$server
pids=()
jack_pid=""
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if [ "${pids[i]}" = "$jack_pid" ]; then kill -INT "${pids[i]}" 2>/dev/null || true
    else kill "${pids[i]}" 2>/dev/null || true; fi
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT

# CPU seconds (user + system) a process has used so far.
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$1/stat"; }

display=""
for n in $(seq 191 290); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
jack_pid=$!
pids+=($!)
jack_wait -w -t 30 >/dev/null 2>&1
jack_midi_dump >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do jack_lsp 2>/dev/null | grep -qx 'midi-monitor:input' && break; sleep 0.1; done
index=$("$vlmtool" devices | awk '/^Input devices:/ { exit } $2 == "JACK:" && $3 == "midi-monitor:input" { sub(":", "", $1); print $1 }')

cd "$work"
python3 "$here/dense_song.py" dense.mid
python3 "$here/../tests/shell/user_test_files.py" "$index" "$work"
"$vlmtool" import dense.mid DEFAULT.SNG >/dev/null

# The engine alone: vlmtool plays the song to the port.
"$vlmtool" play DEFAULT.SNG --device "$index" --seconds $((seconds + 4)) >play.log 2>&1 &
tool=$!
sleep 2
before=$(cpu "$tool")
sleep "$seconds"
after=$(cpu "$tool")
engine=$(echo "$after - $before" | bc -l)
[ -s play.log ] && cat play.log
wait "$tool" || true

# The program with its window: started, its boxes answered, Play clicked.
XDG_RUNTIME_DIR="$work" "$velmora" >velmora.log 2>&1 &
program=$!
pids+=($program)
for _ in $(seq 300); do xdotool search --name "Velmora - DEFAULT.SNG" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 6.5  # the About box closes itself
xdotool key Return  # "Choose MIDI Setup ..." (no input device)
sleep 0.5
read -r char_width text_height leading < <("$probe" 2>/dev/null)
W=$((char_width + 1 + 5))
H=$((text_height + leading + 10))
import -window root shot.png
top=$(convert shot.png -crop "1x200+4+0" txt:- | awk -F'[:,]' '!found && /#C0C0C0/ { print $2; found = 1 }')
xdotool mousemove $((43 * W)) $((top + 24 * H - H / 4)) mousedown 1
sleep 0.15
xdotool mouseup 1
sleep 2
before=$(cpu "$program")
sleep "$seconds"
after=$(cpu "$program")
window=$(echo "$after - $before" | bc -l)

printf 'engine alone (vlmtool play): %.3f s CPU in %d s = %.2f %% of one core\n' "$engine" "$seconds" \
  "$(echo "100 * $engine / $seconds" | bc -l)"
printf 'velmora, main view shown:    %.3f s CPU in %d s = %.2f %% of one core\n' "$window" "$seconds" \
  "$(echo "100 * $window / $seconds" | bc -l)"
printf 'the window adds:             %.2f %% of one core (goal: below 3 %%)\n' \
  "$(echo "100 * ($window - $engine) / $seconds" | bc -l)"

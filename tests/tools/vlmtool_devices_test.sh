#!/usr/bin/env bash
# vlmtool devices: the two lists in the setup dialog's form ("Output devices:", then "index: name"
# lines numbered from 0, entry 0 "No device"; the same under "Input devices:"), and the ports of a
# running JACK server among them. The test starts its own JACK server with the dummy driver, a
# client with a MIDI input port and one with a MIDI output port, and stops them at the end.
set -euo pipefail
vlmtool=$1

# Checks the form of a listing; prints the entries as "out|in NAME" lines.
entries() {
  awk '
    NR == 1 { if ($0 != "Output devices:") exit 1; list = "out"; next }
    $0 == "Input devices:" { if (list != "out" || n == 0) exit 1; list = "in"; n = 0; next }
    /^Default output of play: / { if (list != "out") exit 1; print "default " substr($0, 25); next }
    {
      if (!match($0, /^[0-9]+: /)) exit 1
      if (substr($0, 1, RLENGTH - 2) + 0 != n) exit 1
      name = substr($0, RLENGTH + 1)
      if (n == 0 && name != "No device") exit 1
      print list " " name; n++
    }
    END { if (list != "in" || n == 0) exit 1 }
  '
}

server="vlm_devices_$$"
export JACK_DEFAULT_SERVER=$server
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; wait "${pids[i]}" 2>/dev/null || true; done
}
trap stop_all EXIT

# Without a server: no JACK port, the form holds.
listing=$("$vlmtool" devices)
if ! names=$(entries <<<"$listing"); then echo "bad listing:"; echo "$listing"; exit 1; fi
if grep -q 'JACK: ' <<<"$names"; then echo "JACK ports without a server:"; echo "$listing"; exit 1; fi

jackd -n "$server" --no-realtime -d dummy -r 48000 -p 64 >/dev/null 2>&1 &
pids+=($!)
jack_wait -w -t 30 >/dev/null 2>&1
jack_midi_dump >/dev/null 2>&1 &
pids+=($!)
jack_midiseq seq 24000 0 60 8000 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  ports=$(jack_lsp 2>/dev/null || true)
  if grep -qx 'midi-monitor:input' <<<"$ports" && grep -qx 'seq:out' <<<"$ports"; then break; fi
  sleep 0.1
done

listing=$("$vlmtool" devices)
if ! names=$(entries <<<"$listing"); then echo "bad listing:"; echo "$listing"; exit 1; fi
grep -qx 'out JACK: midi-monitor:input' <<<"$names" || { echo "no JACK output port:"; echo "$listing"; exit 1; }
grep -qx 'in JACK: seq:out' <<<"$names" || { echo "no JACK input port:"; echo "$listing"; exit 1; }
# play's default is the synth, whatever JACK ports come before it.
synth=$(grep -n '^out Built-in GM Synth$' <<<"$names" | head -1 || true)
if [ -n "$synth" ]; then
  number=$(grep -E '^[0-9]+: Built-in GM Synth$' <<<"$listing" | head -1 | cut -d: -f1)
  grep -qx "default $number (Built-in GM Synth)" <<<"$names" || { echo "the synth is not the default:"; echo "$listing"; exit 1; }
fi
echo "devices ok"

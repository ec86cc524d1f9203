#!/usr/bin/env bash
# The soak run (not part of the tests): for MINUTES minutes (default 60) one process plays a dense
# song in a cycle to a JACK server this script starts (dummy driver, 48 kHz, 256 frames,
# synchronous), records a client that floods its input at the wire's rate, and saves, imports
# and loads songs between takes. Prints memory growth, notes left sounding, the song clock's drift
# against JACK's frame clock and every message shown; exits 1 when any of them is out of bounds.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target vlm_soak_run
scratch=$(mktemp -d /tmp/vlmsoak-XXXXXX)
server="vlmsoak-$$"
# Synchronous mode, as the tests run it: each cycle waits for every client. In the default mode a
# server without real-time rights drops the output of a client its cycle did not wait for, and
# on a loaded machine the flood's note-offs went missing before they reached the program's input.
jackd -n "$server" --no-realtime --sync --timeout 10000 -d dummy -r 48000 -p 256 >"$scratch/jackd.log" 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null; wait $jack 2>/dev/null; rm -rf "$scratch"' EXIT
export JACK_DEFAULT_SERVER=$server
for _ in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
build/release/bench/vlm_soak_run "$minutes" "$scratch"

#!/usr/bin/env bash
# vlmtool render in song mode: the arrangement's end is found and a second of the song is
# written. The sanitizer build runs this too, where the arrangement's packed records once met a
# misaligned reference.
set -u
vlmtool=$1
song=$2
[ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$vlmtool" render "$song" "$dir/out.wav" --song --seconds 1 || { echo "FAIL: status $?"; exit 1; }
size=$(stat -c %s "$dir/out.wav")
# One second of 44.1 kHz 16-bit stereo and the 44-byte header.
[ "$size" -ge $((44 + 44100 * 4)) ] || { echo "FAIL: $size bytes"; exit 1; }
echo "rendered $size bytes"

#!/usr/bin/env bash
# Fails when a program loads, at its start, a library that only its devices need: the machine's
# MIDI libraries (RtMidi, libasound, libjack) come with the first device list (libvlm_devices),
# FluidSynth with the built-in synth's first use.
set -euo pipefail
status=0
for program in "$@"; do
  libraries=$(ldd "$program")
  [ -n "$libraries" ] || { echo "ldd read nothing from $program"; exit 1; }
  loaded=$(printf '%s\n' "$libraries" | grep -Eo '(libvlm_devices|librtmidi|libasound|libjack|libfluidsynth)\.so[^ ]*' || true)
  if [ -n "$loaded" ]; then
    echo "$program loads at its start:"; printf '  %s\n' $loaded; status=1
  else
    echo "$program: $(printf '%s\n' "$libraries" | wc -l) libraries at start, none of the device libraries"
  fi
done
exit $status

#!/usr/bin/env bash
# velmora started where no display can be opened: one line on stderr, nothing on stdout, status 1.
set -u
velmora="$1"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for display in unset ":97"; do
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$velmora" >"$out" 2>"$err"
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$velmora" >"$out" 2>"$err"
  fi
  status=$?
  if [ "$status" -ne 1 ]; then echo "DISPLAY=$display: status $status, expected 1"; exit 1; fi
  if [ -s "$out" ]; then echo "DISPLAY=$display: printed on stdout:"; cat "$out"; exit 1; fi
  if [ "$(wc -l <"$err")" -ne 1 ] || ! grep -q '^velmora: cannot open a display' "$err"; then
    echo "DISPLAY=$display: stderr is not the one line:"; cat "$err"; exit 1
  fi
done
echo "velmora without a display: 1 passed, 0 failed"

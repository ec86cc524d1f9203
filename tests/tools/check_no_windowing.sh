#!/usr/bin/env bash
# Fails when the engine library holds code of the windowing layer: no function or object that
# the windowing library defines may appear among the engine library's symbols, local ones included.
set -euo pipefail
engine=$1
windowing=$2
defined() { nm -C --defined-only "$1" 2>/dev/null | awk '$2 ~ /^[TtDdBbRrVvWw]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u; }
# What the compiler and the sanitizers add to every object (the personality reference, the
# constructors of a sanitized object, reserved names) is no windowing code.
ours=$(defined "$windowing" | grep -Ev '^(DW\.ref\.|_sub_[ID]_|__|\.)' || true)
[ -n "$ours" ] || { echo "no symbols read from $windowing"; exit 1; }
shared=$(comm -12 <(printf '%s\n' "$ours") <(defined "$engine"))
if [ -n "$shared" ]; then
  echo "windowing code inside $engine:"; printf '%s\n' "$shared" | head -40; exit 1
fi
echo "no windowing symbol in the engine library ($(printf '%s\n' "$ours" | wc -l) checked)"

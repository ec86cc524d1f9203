#!/usr/bin/env bash
# Fails when the engine library defines a dynamic symbol outside the seven entry points.
set -euo pipefail
allowed='^(INIT_FUNC_IN_DLL|GET_POINTER_TO_DLL_DATA|CLEANUP_FUNC_IN_DLL|TIMEFUNC|MIDIINFUNC|MIDIOUTFUNC|WEP)$'
names=$(nm -D --defined-only "$1" | awk '{print $3}')
extra=$(printf '%s\n' "$names" | grep -Ev "$allowed" || true)
if [ -n "$extra" ]; then
  echo "unexpected exports:"; printf '%s\n' "$extra"; exit 1
fi
count=$(printf '%s\n' "$names" | grep -cE "$allowed")
[ "$count" -eq 7 ] || { echo "expected 7 exports, found $count"; exit 1; }
echo "exports ok"

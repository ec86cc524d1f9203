#!/usr/bin/env bash
# Includes run one way: nothing under model/ or engine/ includes a header of a folder above them,
# nor the windowing layer (the model asks the user nothing itself), and model/ does not include
# engine/, the layer that stands on it.
set -euo pipefail
root=$1
higher='files|processing|shell|views|editors|tools|resources|platform/windowing'
found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($higher)/" "$root/model" "$root/engine" || true)
found+=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]engine/" "$root/model" || true)
if [ -n "$found" ]; then
  echo "includes against the layering:"; printf '%s\n' "$found"; exit 1
fi
count=$(find "$root/model" "$root/engine" -name '*.h' -o -name '*.cpp' | wc -l)
[ "$count" -gt 20 ] || { echo "found only $count sources under $root/model and $root/engine"; exit 1; }
echo "layering ok ($count files)"

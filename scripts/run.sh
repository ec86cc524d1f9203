#!/usr/bin/env bash
# Builds the Release configuration and starts velmora with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target velmora -j "$(nproc)"
exec build/release/velmora "$@"

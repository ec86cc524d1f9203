#!/usr/bin/env bash
# Builds the Release, the sanitizer (ASan+UBSan) and the ThreadSanitizer configurations and runs
# their tests through CTest: every test in the first two; in the third the tests where threads
# meet (engine, processing, platform, vlmtool), built alone. Installs missing system packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A JACK server killed without its shutdown leaves its entry in the registry all servers share,
# which holds one of JACK's eight server slots for good; with no server running it can go.
if ! pgrep -x jackd >/dev/null; then
  rm -rf /dev/shm/jack-* /dev/shm/jack_sem.* /dev/shm/jack_db-* 2>/dev/null || true
fi
jobs=$(nproc)
# The sanitizer builds compile in half the time at -O1 with line tables only, which is all their
# reports need; they leave the benchmarks out.
sanitized=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVLM_BENCH=OFF)
for config in release asan tsan; do
  target=all
  skip=()
  case $config in
    release) extra=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan) extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_SANITIZE=ON "${sanitized[@]}") ;;
    tsan) extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_TSAN=ON "${sanitized[@]}"); target=thread_tests
      # The ten-minute renders at more tempos check sample arithmetic, which has no threads; one
      # tempo keeps the render's threads under the check (each takes 40 s here).
      skip=(-E 'RenderClicks.*/Bpm(4000|9730|12000|20000)') ;;
  esac
  cmake -S . -B "build/$config" -G Ninja "${extra[@]}" >/dev/null
  cmake --build "build/$config" -j "$jobs" --target "$target"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1" \
    ctest --test-dir "build/$config" --output-on-failure -j "$jobs" "${skip[@]}"
done

#!/usr/bin/env bash
# Fuzzes every reader of outside files (song, Standard MIDI File, settings) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, all harnesses side by side, each for MINUTES
# minutes (default 10). Builds the clang configuration in build/fuzz first. The working corpus
# grows in build/fuzz/corpus/NAME from the seeds in fuzz/corpus/NAME; an input that finds a fault
# is kept in build/fuzz/findings/NAME: add it to fuzz/corpus/NAME once mended, and every test run
# replays it. Prints executions and coverage per harness; exits 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_FUZZ=ON >/dev/null
harnesses=(song_file:song midi_file:midi settings_file:settings)
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_${h%%:*}"); done
cmake --build build/fuzz -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/platform/jack_lsan.supp
pids=()
for h in "${harnesses[@]}"; do
  name=${h%%:*} seeds=${h##*:}
  mkdir -p "build/fuzz/corpus/$seeds" "build/fuzz/findings/$seeds"
  # Our own messages (stderr) are closed: libFuzzer keeps its reports on a stream of its own.
  (cd "build/fuzz/findings/$seeds" &&
     "../../fuzz/fuzz_$name" -max_total_time=$((minutes * 60)) -close_fd_mask=2 -print_final_stats=1 \
       "../../corpus/$seeds" "../../../../fuzz/corpus/$seeds" >"../$seeds.log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for h in "${harnesses[@]}"; do
  seeds=${h##*:}
  runs=$(grep -oE '^stat::number_of_executed_units: [0-9]+' "build/fuzz/findings/$seeds.log" | awk '{print $2}')
  cov=$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "build/fuzz/findings/$seeds.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  found=$(find "build/fuzz/findings/$seeds" -type f | wc -l)
  echo "$seeds: ${runs:-?} executions, ${cov:-no coverage line}, $found finding(s)  (build/fuzz/findings/$seeds.log)"
  [ "$found" -eq 0 ] || status=1
done
exit $status

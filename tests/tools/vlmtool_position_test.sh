#!/usr/bin/env bash
# vlmtool position: tick, position and time, tab-separated, for the new song (4/4, 120.00), with
# the note length and the simple bar display as options; bad arguments give usage and status 2.
set -u
vlmtool=$1
failures=0

expect_output() {  # expected-text args...
  local expected=$1
  shift
  local got
  got=$("$vlmtool" position "$@")
  local status=$?
  if [ "$status" -ne 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL: vlmtool position $* (status $status)"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got")
    failures=$((failures + 1))
  fi
}

expect_status() {  # status args...
  local want=$1
  shift
  "$vlmtool" position "$@" >/dev/null 2>&1
  local status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL: vlmtool position $* gave status $status, expected $want"
    failures=$((failures + 1))
  fi
}

tab=$'\t'
expect_output "3072${tab}   1  1  1  1${tab}  0:00
4085${tab}   2  2  2  6${tab}  0:02
0${tab}  -3  1  1  1${tab}  0:00
26112${tab}  31  1  1  1${tab}  1:00
1044480${tab}1357  1  1  1${tab} 45:12" 3072 4085 0 26112 0xFF000
expect_output "4085${tab}   2  2  4  6${tab}  0:02" --note-length 16 4085
expect_output "4085${tab}   2  2    53${tab}  0:02" --simple 4085
expect_status 2
expect_status 2 --simple
expect_status 2 1044481
expect_status 2 -1
expect_status 2 12x
expect_status 2 --note-length 50 3072
expect_status 2 --note-length

exit $((failures > 0))

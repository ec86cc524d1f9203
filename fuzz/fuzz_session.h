// What the fuzz harnesses share: song memory set up once per process as vlmtool sets it up (the
// engine started without devices, the console's safe answers; a small pool), each input
// written to a scratch file so that it is read through the same entry points a user's file is,
// and the checks run after each input. A check that fails prints what broke and aborts, which
// the fuzzer reports as a finding and the replay test as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Called first for each input: starts the engine the first time, and drops what an earlier input
// left queued for the console's dialogs.
void beginInput();
// A path of this process's scratch directory, `name` in it.
std::string scratchPath(const std::string& name);
void writeScratch(const std::string& path, const std::uint8_t* data, std::size_t size);
Bytes readScratch(const std::string& path);
// Every chain and the free chain keep their invariants and no chunk is lost.
void requireSoundPool(const char* after);
// Moves the transport to positions a user reaches at once (the start, each entry's start and end,
// the locators) in pattern and in song mode, as play and wind would, and leaves it stopped.
void visitSongPositions();
// Plays from the start position for `steps` 2-ms steps of the engine's manual clock, then stops.
void playAWhile(int steps);
[[noreturn]] void finding(const std::string& what);

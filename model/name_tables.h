// The fixed name tables the editors and the mixer show: General MIDI programs, controllers (with
// the five non-controller sources at -5..-1), system exclusive manufacturers, and note names. Entries without
// a name are empty strings; their users supply their own text. Indexes outside a table give "".
#pragma once

#include <string>

constexpr int CONTROLLER_NAME_FIRST = -5;  // "Velocity"

const char* programName(int program);          // 0..127
const char* controllerName(int index);         // -5..127
const char* manufacturerName(int manufacturer);  // the first data byte after F0, 0..127
// The note name in 4 characters: "  C4" for 60, "C#-1" for 1 (the editors' lists, the track
// names the remix by note number gives).
std::string noteName(int note);

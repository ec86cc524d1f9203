// The fixed name tables the editors and the mixer show: General MIDI programs, controllers (with
// the five non-controller sources at -5..-1) and system exclusive manufacturers. Entries without
// a name are empty strings; their users supply their own text. Indexes outside a table give "".
#pragma once

constexpr int CONTROLLER_NAME_FIRST = -5;  // "Velocity"

const char* programName(int program);          // 0..127
const char* controllerName(int index);         // -5..127
const char* manufacturerName(int manufacturer);  // the first data byte after F0, 0..127

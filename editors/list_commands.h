// The event list's buttons: "Insert Note", "Insert Other" ("Insert Tempo", "Insert Sign"),
// "Change Event" and "Delete", with the templates the insertions take their events from.
#pragma once

#include <cstdint>

// Kind and two data bytes of a new event; kept for the program run.
struct EventTemplate {
  std::uint8_t kind;
  std::uint8_t data1;
  std::uint8_t data2;
};
EventTemplate& noteTemplate();   // 0x90, 64, 64
EventTemplate& otherTemplate();  // 0xA0, 64, 64

// Each acts on the current event of the list; nothing below 4 free chunks for the insertions.
void insertNote();
void insertOther();
void changeEvent();
void deleteListEvent();
// "Qua" and "Deq" in the list: the current note alone, with 768 / editNoteLength.
void quantizeCurrentNote(bool quantize);

// Back to the values of a fresh start (tests).
void resetListCommands();

// "Note Pad" (NOTE_PAD_BOX): the song's free text, notePadText, which the song file keeps. The
// edit field holds at most 200 characters; OK stores the first 199 bytes (never half a
// character) and the terminating zero, CANCEL changes nothing.
#pragma once

#include <string_view>

#include "views/window_host.h"

inline constexpr int NOTE_PAD_CHARS = 200;

class NotePadDialog : public DialogProcedure {
 public:
  explicit NotePadDialog(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;

 private:
  WindowHost& host_;
};

// Stores `text` as the note pad: cut to what its 200 bytes hold with their zero.
void storeNotePad(std::string_view text);

void runNotePad(WindowHost& host);

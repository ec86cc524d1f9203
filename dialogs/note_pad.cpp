/*
 * Moves the song's note text between notePadText and an edit field. onInit loads the text and OK
 * passes the field's text to storeNotePad, the one place here that writes the pad.
 */
#include "dialogs/note_pad.h"

#include <algorithm>
#include <cstring>

#include "model/song_settings.h"
#include "views/dialog_support.h"

void storeNotePad(std::string_view text) {
  char (&pad)[sizeof SongSettings::notePadText] = songSettings().notePadText;
  // One byte is kept for the zero. If a three-byte character starts at byte 198 of a longer text,
  // n goes from 199 to 198 and the character is dropped whole.
  std::size_t n = std::min(text.size(), sizeof pad - 1);
  // A cut inside a character (UTF-8) would leave half of it in the song.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  // Clearing the whole array supplies the terminating zero and removes the tail of a longer
  // earlier text.
  std::memset(pad, 0, sizeof pad);
  std::memcpy(pad, text.data(), n);
}

void NotePadDialog::onInit(DialogWindow& dialog) {
  const SongSettings& ss = songSettings();
  dialog.setItemText(NOTE_PAD_TEXT_ITEM, std::string_view(ss.notePadText, strnlen(ss.notePadText, sizeof ss.notePadText)));
  dialog.editItem(NOTE_PAD_TEXT_ITEM, NOTE_PAD_CHARS);
  centreDialog(dialog, host_);
}

void NotePadDialog::onCommand(DialogWindow& dialog, int id) {
  if (id == DIALOG_OK) {
    storeNotePad(dialog.itemText(NOTE_PAD_TEXT_ITEM));
    dialog.end(DIALOG_OK);
  } else if (id == DIALOG_CANCEL) {
    dialog.end(DIALOG_CANCEL);
  }
}

void runNotePad(WindowHost& host) {
  const auto dialogTemplate = patchDialogFont("NOTE_PAD_BOX");
  if (!dialogTemplate) return;
  NotePadDialog dialog(host);
  host.runDialog(*dialogTemplate, dialog);
}

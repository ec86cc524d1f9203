/*
 * Composes the caption, cuts it to the byte limit, stores it and passes the stored text to the
 * active backend.
 */
#include "platform/windowing/window_title.h"

#include "platform/windowing/reset_state.h"
#include "platform/windowing/windowing_backend.h"

namespace {
std::string title(PROGRAM_TITLE);

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

void setWindowTitle(std::string_view name) {
  std::string composed(PROGRAM_TITLE);
  composed += " - ";
  composed += name;
  if (composed.size() > WINDOW_TITLE_MAX) {
    // composed[cut] is the first byte dropped. If a two-byte character fills bytes 48 and 49, cut
    // moves from 49 to 48 and the whole character goes.
    std::size_t cut = WINDOW_TITLE_MAX;
    // Half a character would show as garbage in the caption.
    while (cut > 0 && isContinuationByte(composed[cut])) --cut;
    composed.resize(cut);
  }
  title = std::move(composed);
  windowingBackend().showWindowTitle(title);
}

const std::string& windowTitle() { return title; }

void resetWindowTitleState() { title = std::string(PROGRAM_TITLE); }

/*
 * Draws a one-line bar by returning to the start of the line and overwriting it. Calls that come
 * too soon after a drawing are dropped, and finish erases only what was drawn.
 */
#include "tools/vlmtool/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int BAR_WIDTH = 30;
constexpr auto REDRAW = std::chrono::milliseconds(100);
}  // namespace

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), terminal_(isatty(STDERR_FILENO) != 0) {}

void ProgressBar::show(double fraction, const std::string& detail) {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (drawn_ && now < next_) return;
  next_ = now + REDRAW;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Rounds to the nearest cell, while the percentage is cut: 0.42 gives 12.6 + 0.5, so 13 of 30.
  const int filled = static_cast<int>(fraction * BAR_WIDTH + 0.5);
  std::fprintf(stderr, "\r%s [%s%s] %3d%%%s%s\033[K", label_.c_str(), std::string(filled, '#').c_str(),
               std::string(BAR_WIDTH - filled, ' ').c_str(), static_cast<int>(fraction * 100), detail.empty() ? "" : "  ",
               detail.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void ProgressBar::finish() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

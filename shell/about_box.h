// The About box ("ABOUTBOX"): the program title, the version and the number of free events.
// Shown once at start-up, when it closes itself 5 seconds after it opened, and by "A&bout...".
#pragma once

#include <cstdint>

#include "views/window_host.h"

class AboutBox : public DialogProcedure {
 public:
  explicit AboutBox(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;
  void onTimer(DialogWindow& dialog, int id) override;

  // Timer ticks seen since it opened (tests wait on it).
  int ticks() const { return ticks_; }

 private:
  WindowHost& host_;
  std::int32_t openedAt_ = 0;
  bool timerRunning_ = false;
  bool okPosted_ = false;
  int ticks_ = 0;
};

// Runs the box from its zoom-patched template; nothing when the template cannot be had.
void showAboutBox(WindowHost& host);
// The box running now, or null (tests watch it).
const AboutBox* runningAboutBox();

inline constexpr std::int32_t ABOUT_AUTO_CLOSE_MS = 5000;

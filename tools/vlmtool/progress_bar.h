// A progress bar on standard error, for commands that take a while: "rendering [#####     ]  45%
// 1:23 of 3:05" on one line that each showing overwrites. Only on a terminal: when standard error
// is a file or a pipe, nothing is shown.
#pragma once

#include <chrono>
#include <string>

class ProgressBar {
 public:
  explicit ProgressBar(std::string label);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { finish(); }

  // `fraction` from 0 to 1, `detail` after the percentage. Drawn at most ten times a second.
  void show(double fraction, const std::string& detail = "");
  // Clears the line, so that what is printed next starts on a line of its own.
  void finish();

 private:
  std::string label_;
  bool terminal_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point next_{};
};

/*
 * Keeps a map from the caller's timer ids to the ids Qt gave the timers started on the owner.
 */
#include "platform/windowing/qt/qt_timers.h"

int& qtTimerRefusals() {
  static int refusals = 0;
  return refusals;
}

bool QtTimers::set(int id, int milliseconds) {
  if (qtTimerRefusals() > 0) {
    --qtTimerRefusals();
    return false;
  }
  // The old timer goes first, so a refusal by Qt leaves the id without one.
  kill(id);
  const int timer = owner_.startTimer(milliseconds, Qt::PreciseTimer);
  // startTimer reports failure as 0.
  if (timer == 0) return false;
  timers_[id] = timer;
  return true;
}

void QtTimers::kill(int id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  owner_.killTimer(it->second);
  timers_.erase(it);
}

void QtTimers::killAll() {
  for (auto& [id, timer] : timers_) owner_.killTimer(timer);
  timers_.clear();
}

std::optional<int> QtTimers::idOf(int qtTimerId) const {
  for (auto& [id, timer] : timers_)
    if (timer == qtTimerId) return id;
  return std::nullopt;
}

// Timers by id on one Qt object, as the main window and the dialogs keep them: setting an id
// again replaces its timer, killing an id without a timer does nothing, and the owner's timer
// events are matched back to the id they were set for.
#pragma once

#include <QObject>

#include <map>
#include <optional>

// Timers the backend refuses on purpose: tests count down how many requests fail.
int& qtTimerRefusals();

class QtTimers {
 public:
  explicit QtTimers(QObject& owner) : owner_(owner) {}
  QtTimers(const QtTimers&) = delete;
  QtTimers& operator=(const QtTimers&) = delete;
  ~QtTimers() { killAll(); }

  // A precise timer every `milliseconds` for `id`; false when Qt (or a test) refuses one.
  bool set(int id, int milliseconds);
  void kill(int id);
  void killAll();
  bool has(int id) const { return timers_.count(id) != 0; }
  // The id a Qt timer event of the owner belongs to; nothing when it is not one of these timers.
  std::optional<int> idOf(int qtTimerId) const;

 private:
  QObject& owner_;
  std::map<int, int> timers_;  // id -> Qt timer
};

// "Process Tempo Track" (DIALOG_PROCESS_TEMPO_TRK), opened by the tempo track editor's
// "Process..." button: every tempo event scaled by a percentage (its own "OK"), or the tempo
// events between the part locators replaced by a ramp from a start to an end tempo (the ramp
// group's "OK"). CANCEL, the default button, changes nothing but the part locators, which its
// position fields edit as they are stored.
#pragma once

#include "dialogs/locator_fields.h"
#include "views/dialog_support.h"
#include "views/window_host.h"

inline constexpr int TEMPO_PERCENT_ITEM = 77;
inline constexpr int TEMPO_PERCENT_OK = 25;
inline constexpr int RAMP_START_ITEM = 80;
inline constexpr int RAMP_LEFT_ITEM = 81;
inline constexpr int RAMP_END_ITEM = 83;
inline constexpr int RAMP_RIGHT_ITEM = 84;
inline constexpr int RAMP_OK = 78;

// The ramp's tempos, kept for the program run (100 and 120 at start).
extern int rampStartTempo;
extern int rampEndTempo;

class ProcessTempoTrackDialog : public DialogProcedure {
 public:
  // `beforeChange` (if any) runs just before an OK changes the tempo events (the editor's undo
  // snapshot).
  explicit ProcessTempoTrackDialog(WindowHost& host, void (*beforeChange)() = nullptr)
      : host_(host), beforeChange_(beforeChange) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;
  void onTimer(DialogWindow& dialog, int id) override;
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override;
  void onPaint(DialogWindow& dialog, DrawContext& dc) override;

  // The percentage and its limits as the dialog holds them (tests read them).
  int tempoPercent() const { return percent_; }
  int percentMin() const { return min_; }
  int percentMax() const { return max_; }

 private:
  WindowHost& host_;
  void (*beforeChange_)();
  DialogValueFields values_;
  PositionFields positions_{0};
  int percent_ = 0;
  int min_ = 0;
  int max_ = 0;
};

// Runs the dialog; true when the tempo events were changed (the tempo editor then redraws).
bool runProcessTempoTrack(WindowHost& host, void (*beforeChange)() = nullptr);

// "Define Mixer Control" ("DEFINE_MIXER_CTRL"): which controller the mixer's faders send. One
// click-and-hold field (control 695, "Fader Control") steps ccVolume through 0..127, shown by
// the controller's name or as " Control -- " with its number; a change applies at once.
#pragma once

#include <string>

#include "views/dialog_support.h"
#include "views/window_host.h"

inline constexpr int FADER_CONTROL_ITEM = 695;

class DefineMixerControl : public DialogProcedure {
 public:
  explicit DefineMixerControl(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;
  void onTimer(DialogWindow& dialog, int id) override;
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override;
  void onPaint(DialogWindow& dialog, DrawContext& dc) override;

 private:
  WindowHost& host_;
  DialogValueFields values_;
};

// How the field shows a controller number: its name, or " Control -- " with the number in place
// of the dashes when the table has none.
std::string faderControlText(int controller);

// Runs the dialog from its zoom-patched template; "&OK" closes it and repaints the main window.
void runDefineMixerControl(WindowHost& host);

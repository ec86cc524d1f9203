// "Overall Settings" (DIALOG_OVERALL_SETTINGS): what the song keeps of the input filter, the
// controller remapping, MIDI thru's off channel, the MIDI click, the mouse buttons' direction and
// the channels that song-mode transpose leaves alone.
//
// Check boxes, radio buttons and value fields take effect at once (a change of the click's
// channel, note or velocity plays the click once); the two transpose lists only on OK. CANCEL
// discards the lists and keeps everything else.
#pragma once

#include <string>

#include "views/dialog_support.h"
#include "views/window_host.h"

inline constexpr int OVERALL_NOTES_ITEM = 620;         // .. 625: the six filter check boxes
inline constexpr int OVERALL_FILTER_CTRL1_ITEM = 630;
inline constexpr int OVERALL_FILTER_CTRL2_ITEM = 631;
inline constexpr int OVERALL_CLICK_PORT_ITEM = 670;
inline constexpr int OVERALL_CLICK_CHANNEL_ITEM = 671;
inline constexpr int OVERALL_CLICK_NOTE_ITEM = 672;
inline constexpr int OVERALL_CLICK_VELOCITY_ITEM = 673;
inline constexpr int OVERALL_THRU_OFF_ITEM = 680;
inline constexpr int OVERALL_LEFT_INCREASES_ITEM = 690;
inline constexpr int OVERALL_RIGHT_INCREASES_ITEM = 691;
inline constexpr int OVERALL_REMAP_ON_ITEM = 694;
inline constexpr int OVERALL_REMAP_FROM_ITEM = 695;
inline constexpr int OVERALL_REMAP_TO_ITEM = 696;
inline constexpr int OVERALL_NO_TRANSPOSE_A_ITEM = 698;
inline constexpr int OVERALL_NO_TRANSPOSE_B_ITEM = 699;

class OverallSettingsDialog : public DialogProcedure {
 public:
  explicit OverallSettingsDialog(WindowHost& host) : host_(host) {}
  void onInit(DialogWindow& dialog) override;
  void onCommand(DialogWindow& dialog, int id) override;
  void onTimer(DialogWindow& dialog, int id) override;
  void onMouse(DialogWindow& dialog, MouseMessage message, int x, int y) override;
  void onPaint(DialogWindow& dialog, DrawContext& dc) override;

 private:
  WindowHost& host_;
  DialogValueFields values_;
};

// A controller as the fields show it: " Control -- " for none (-1), its name from the
// controller table, or " Control " and its number.
std::string controllerFieldText(int controller);

// The click note once, on the click's port and channel at its velocity.
void sendClickPreview();

void runOverallSettings(WindowHost& host);

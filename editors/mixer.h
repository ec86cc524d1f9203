// The mixer: the third view of the main window's upper area. It shows the 16 channels of one
// output port side by side (pan knob, reverb, chorus, fader, solo, mute, group, bank, program),
// sends every change through the engine's mixer flush at its next housekeeping pass, and follows
// the controller, program and bank messages the engine sends while it plays.
//
// Program thread only. Controls draw into the current drawing context (views/field_drawing.h),
// which the calling handler has set; the drag of a pan knob or fader polls the window host until
// the button is released. The main window owns the view switch: it puts mixerFields() under its
// upper area, routes clicks, double clicks, the timer tick and the mixer's commands here.
#pragma once

#include <cstdint>

#include "views/panel_field.h"
#include "views/window_host.h"

// Field ids of the mixer's tree (16 each, channel 1 first).
constexpr int MIXER_ROOT_ID = 1001;
constexpr int MIXER_PORT_ID = 1002;
constexpr int MIXER_SNAPSHOT_ID = 1003;
constexpr int MIXER_PROGRAM_IDS = 1004;
constexpr int MIXER_REVERB_IDS = 1020;
constexpr int MIXER_CHORUS_IDS = 1036;
constexpr int MIXER_GROUP_IDS = 1052;
constexpr int MIXER_FADER_IDS = 1068;
constexpr int MIXER_PAN_IDS = 1085;
constexpr int MIXER_SOLO_IDS = 1101;
constexpr int MIXER_MUTE_IDS = 1117;
constexpr int MIXER_BANK_IDS = 1133;

// The mixer's commands: its four buttons, and the General MIDI pop-up's programs.
constexpr int MIXER_CMD_OK = 5677;
constexpr int MIXER_CMD_STORE = 5678;
constexpr int MIXER_CMD_RECALL = 5679;
constexpr int MIXER_CMD_DEFINE = 5680;
constexpr int MIXER_BUTTON_COUNT = 4;

// The port shown (0 A, 1 B) and the snapshot chosen (0..3, shown 1..4).
extern std::int16_t mixerPort;
extern std::int16_t snapshotIndex;

// Builds the field list for the current layout units (at window creation and after a zoom
// change); its head lies over the upper area of the main window.
void buildMixerFields();
PanelField* mixerFields();

// One of the mixer's four buttons: its command, caption and rectangle in client pixels.
struct MixerButton {
  int command;
  const char* caption;
  Rect rect;
};
const MixerButton& mixerButton(int index);  // 0..MIXER_BUTTON_COUNT-1

// The mixer's part of opening and closing its view: opening forgets the drawn fader knobs so
// that the next paint draws them all.
void mixerOpened();

// Whether a double click at the point opens the entry box (a number field, the port or the
// snapshot; a General MIDI program opens its menu instead).
bool isMixerDoubleClickField(int x, int y);

// A press on a mixer control with the button code (1 left, 2 right, 3 both); doubleClick opens
// the entry box over a number field instead of stepping it.
void mixerMouse(int x, int y, int button, bool doubleClick);

// The 10 ms duty while the mixer is shown, with the button state of the poll: sends one waiting
// program, reverb, chorus or bank change while no button is down, lights the fader caps of
// channels that play notes, and follows the values the engine sent.
void mixerTimer(int code);

// The mixer's commands (its buttons); returns 1 when the command was the mixer's. OK closes the
// view, which is the main window's business: it returns 0 for it.
int mixerCommand(int command);

// A program chosen from the General MIDI pop-up, for the channel whose cell opened it.
void mixerSetProgram(int program);

// The General MIDI flags changed (MIDI / Memory Setup): the program row is drawn again.
void mixerGeneralMidiChanged();

// The program-side state back to the start: port A, snapshot 1, nothing waiting to be sent.
void resetMixerView();

// The nine standard push buttons of the main window ("Undo", "Mixer", "Event", "Grid", "Cycle",
// "Punch", "Solo", "Sign T", "Tempo T"), laid out in units in the transport panel area, and the
// commands 5201..5209 they send.
#pragma once

inline constexpr int CMD_GRID = 5201;
inline constexpr int CMD_EVENT = 5202;
inline constexpr int CMD_SOLO = 5203;
inline constexpr int CMD_TEMPO_TRACK = 5204;
inline constexpr int CMD_SIGNATURE_TRACK = 5205;
inline constexpr int CMD_CYCLE = 5206;
inline constexpr int CMD_PUNCH = 5207;
inline constexpr int CMD_UNDO = 5208;
inline constexpr int CMD_MIXER = 5209;

struct PushButtonPlace {
  int command;
  const char* caption;
  int left, top, width, height;  // client pixels
};
// Where button `index` (0..8, in the order of the table) lies for the current units and clock
// option.
PushButtonPlace pushButtonPlace(int index);

// Creates the nine buttons, showing the modes; a command without a handler is grayed.
void createPushButtons();
// Destroys them; a button that cannot be destroyed shows "ERROR! Could not destroy child
// window" (exclamation icon), once per button, and the others are still destroyed.
void destroyPushButtons();
// The pushed look of every button from the modes (Cycle, Punch, Solo, Tempo T, Sign T, and Grid
// or Event while the editor shows that mode), and which are enabled.
void updatePushButtonStates();

// Whether a push-button command has its handler (the editor's and the mixer's come with them).
bool pushButtonCommandBuilt(int command);
// Handles 5201..5209; false for another command or one without a handler.
bool pushButtonCommand(int command);

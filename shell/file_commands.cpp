#include "shell/file_commands.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/pattern_file.h"
#include "files/song_file.h"
#include "model/engine_state.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/recent_files.h"
#include "platform/windowing/window_title.h"
#include "shell/shell_window.h"
#include "views/push_buttons.h"
#include "views/transport_panel.h"

namespace {

constexpr int CMD_LOAD_SONG = 1101;
constexpr int CMD_SAVE_SONG = 1102;
constexpr int CMD_LOAD_MIDI = 1105;
constexpr int CMD_SAVE_MIDI = 1106;
constexpr int CMD_LOAD_PATTERN = 1107;
constexpr int CMD_SAVE_PATTERN = 1108;
constexpr int CMD_LOAD_TRACK = 1109;
constexpr int CMD_SAVE_TRACK = 1110;
constexpr int CMD_CLEAR_SONG = 1201;

inline constexpr const char* MSG_LOADING_ERASES = "Loading will erase old song!";
inline constexpr const char* MSG_FILE_NOT_FOUND = "File not found!";
inline constexpr const char* MSG_ERASE_ALL = "Erase all data in VELMORA?";

void stopIfRunning() {
  if (sharedLoad(&engineState().stopped) == 0) stopButton();
}

// The song, the buttons that show its switches and the lists all changed.
void repaint(WindowHost& host) {
  updatePushButtonStates();
  host.invalidateAll();
}

int currentPattern() { return engineState().currentPattern; }
int currentTrack() { return engineState().currentTrack; }

// A path whose extension (its last three characters, in any case) is not SNG is a MIDI file.
bool isMidiPath(const std::string& path) {
  if (path.size() <= 2) return false;
  const std::string ending = path.substr(path.size() - 3);
  for (std::size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(ending[i])) != "SNG"[i]) return true;
  return false;
}

// The MIDI questions of a file loaded without the open dialog; the import follows.
int importAskedMidiFile() {
  int keepOld = 0;
  int loadTempoSig = 1;
  if (messageBox("Erase old song before loading MIDI file?", BoxIcon::Question, BoxButtons::YesNo) ==
      BoxAnswer::Yes) {
    clearSong();
  } else if (messageBox("Do you want to load new tempo and signature data?", BoxIcon::Question,
                        BoxButtons::YesNo) == BoxAnswer::No) {
    loadTempoSig = 0;
  } else if (messageBox("Do you want to keep old tempo and signature info?", BoxIcon::Question,
                        BoxButtons::YesNo) == BoxAnswer::Yes) {
    keepOld = 1;
  }
  return importMidiFile(1, keepOld, loadTempoSig);
}

// The song or MIDI file of a recent-file entry.
void loadRecentFile(CommandTarget& target, int command) {
  const int index = recentFiles().indexOfCommand(command);
  if (index < 0) return;
  WindowHost& host = target.host();
  const std::string path = recentFiles().path(index);
  setFilePath(path);
  stopIfRunning();
  // A file that is no longer there is the one failure the loaders leave unsaid.
  const int probe = fileOpen(path.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  if (probe == FILE_ERROR) {
    messageBox(MSG_FILE_NOT_FOUND, BoxIcon::Stop, BoxButtons::Ok);
    return;
  }
  fileClose(probe);
  int loaded = 0;
  if (isMidiPath(path)) {
    loaded = importAskedMidiFile();
  } else {
    if (messageBox(MSG_LOADING_ERASES, BoxIcon::Question, BoxButtons::OkCancel) != BoxAnswer::Ok) return;
    loaded = loadSong(1);
  }
  moveSongPositionToStart();
  if (loaded == 1) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    setWindowTitle(name);
    std::string offered = name;
    if (offered.size() > 2) offered.replace(offered.size() - 3, 3, "SNG");
    setSongFileName(offered);
    // The file's directory becomes the current one, where the pattern and track dialogs open.
    if (slash != std::string::npos && chdir(slash == 0 ? "/" : path.substr(0, slash).c_str()) != 0) {
      // The directory is gone since the file was read: the program stays where it was.
    }
  }
  repaint(host);
}

void loadSongCommand(CommandTarget& target, int) {
  stopButton();
  loadSong(0);
  // Also after a failure: a song too big for the pool has been cleared.
  moveSongPositionToStart();
  repaint(target.host());
}

void saveSongCommand(CommandTarget&, int) { saveSong(); }

void loadMidiCommand(CommandTarget& target, int) {
  stopIfRunning();
  importMidiFile(0, 0, 1);
  moveSongPositionToStart();
  repaint(target.host());
}

void saveMidiCommand(CommandTarget&, int) { exportMidiFile(currentPattern()); }

void loadPatternCommand(CommandTarget& target, int) {
  if (loadPattern(currentPattern()) == 1) repaint(target.host());
}

void savePatternCommand(CommandTarget&, int) { savePattern(currentPattern()); }

void loadTrackCommand(CommandTarget& target, int) {
  if (loadTrack(currentPattern(), currentTrack()) == 1) repaint(target.host());
}

void saveTrackCommand(CommandTarget&, int) { saveTrack(currentPattern(), currentTrack()); }

// Cancel is the default: a hurried Return keeps the song.
void clearSongCommand(CommandTarget& target, int) {
  if (messageBox(MSG_ERASE_ALL, BoxIcon::Question, BoxButtons::OkCancelDefaultCancel) != BoxAnswer::Ok) return;
  stopButton();
  clearSong();
  // The cleared song's cursors are found again from the start.
  moveSongPositionToStart();
  setWindowTitle(UNTITLED_SONG);
  setSongFileName(UNTITLED_SONG);
  repaint(target.host());
}

constexpr CommandHandlerEntry ENTRIES[] = {
    {CMD_LOAD_SONG, CMD_LOAD_SONG, loadSongCommand},
    {CMD_SAVE_SONG, CMD_SAVE_SONG, saveSongCommand},
    {CMD_LOAD_MIDI, CMD_LOAD_MIDI, loadMidiCommand},
    {CMD_SAVE_MIDI, CMD_SAVE_MIDI, saveMidiCommand},
    {CMD_LOAD_PATTERN, CMD_LOAD_PATTERN, loadPatternCommand},
    {CMD_SAVE_PATTERN, CMD_SAVE_PATTERN, savePatternCommand},
    {CMD_LOAD_TRACK, CMD_LOAD_TRACK, loadTrackCommand},
    {CMD_SAVE_TRACK, CMD_SAVE_TRACK, saveTrackCommand},
    {CMD_CLEAR_SONG, CMD_CLEAR_SONG, clearSongCommand},
    {RECENT_FILE_FIRST_COMMAND, RECENT_FILE_FIRST_COMMAND + RECENT_FILES_MAX - 1, loadRecentFile},
};

}  // namespace

std::span<const CommandHandlerEntry> fileCommands() { return ENTRIES; }

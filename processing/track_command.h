// The steps the track commands share: the refusals, the question, the undo copy (the editor's
// own snapshot while the editor view is shown), putting a changed track back into playback, and
// what the views do afterwards.
//
// Program thread only.
#pragma once

#include <string_view>

inline constexpr const char* NOT_ENOUGH_MEMORY =
    "Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.";

// "Can't do this while recording!" (stop icon) while recording; true when refused.
bool refusedDuringRecording();
// "No data on this track!" with `icon` when the track holds no data; true when refused.
enum class EmptyTrackIcon { Warning, Error };
bool refusedWithoutData(int pattern, int track, EmptyTrackIcon icon = EmptyTrackIcon::Warning);
// Both refusals for the current track of the current pattern (warning icon for the empty
// track), as the track commands make them before their dialogs open; true when none applies.
bool currentTrackMayChange();
// A question with OK and Cancel; true for OK.
bool confirmed(std::string_view question);
// The undo copy before a change: the editor's snapshot while the editor view is shown,
// otherwise saveTrackUndo. The editor also keeps its place then.
void keepUndoCopy(int pattern, int track);
// Puts an edited track back: with the engine paused, hasData set, its sounding notes released
// and the track re-located where the engine plays it; the engine resumes if this paused it.
void returnTrackToPlayback(int pattern, int track);

// What the views do after a track command (installed by them; empty entries do nothing).
struct TrackCommandHooks {
  // The editor view, when shown, remembers the time of its current event before a change.
  void (*keepEditorPlace)() = nullptr;
  // The editor view, when shown, takes the track again keeping the time of its current event.
  void (*syncEditor)(int pattern, int track) = nullptr;
  // The track list selects the track (scrolled into view) and is redrawn, when shown.
  void (*showTrack)(int pattern, int track) = nullptr;
  // The track list is redrawn when shown, otherwise the editor view is refreshed.
  void (*redrawTrackView)() = nullptr;
};
void setTrackCommandHooks(const TrackCommandHooks& hooks);
const TrackCommandHooks& trackCommandHooks();
void keepEditorPlaceBeforeEdit();
void syncEditorAfterEdit(int pattern, int track);
void showTrackAfterEdit(int pattern, int track);

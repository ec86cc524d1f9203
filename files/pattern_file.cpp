#include "files/pattern_file.h"

#include <cstring>
#include <string>

#include "files/file_buffer.h"
#include "files/proposed_file_name.h"
#include "files/song_file.h"
#include "files/track_block.h"
#include "model/engine_requests.h"
#include "model/engine_state.h"
#include "model/song_records.h"
#include "model/song_structure.h"
#include "platform/windowing/cursor.h"
#include "platform/windowing/file_access.h"
#include "platform/windowing/file_dialogs.h"
#include "platform/windowing/message_box.h"
#include "processing/track_playback.h"

namespace {

constexpr int PATTERN_DIALOG = 3;
constexpr int TRACK_DIALOG = 4;
constexpr std::uint32_t NAME_CHARS = 10;
constexpr std::int64_t AT_PATTERN_NAME = 6;
constexpr std::int64_t AT_TRACK_BLOCK = 6;

void put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

void warn(const char* text) { messageBox(text, BoxIcon::Exclamation, BoxButtons::Ok); }

// The save dialog of `type` with `name` proposed, then the file created; FILE_ERROR on cancel
// and when it cannot be created (said).
int chooseAndCreate(int type, const char* extension, std::string_view name) {
  setFileDialogExtension(type, extension);
  filePath = proposedFileName(name);
  // No remembered directory: these dialogs open where the program stands.
  if (!chooseSaveFile("", filePath, fileTitle)) return FILE_ERROR;
  const int handle = fileCreate(filePath.c_str());
  if (handle == FILE_ERROR) messageBox(MSG_CANNOT_CREATE, BoxIcon::Stop, BoxButtons::Ok);
  return handle;
}

int finishWriting() {
  const int written = flushFile();
  setArrowCursor();
  if (!written) messageBox(MSG_WRITE_FAILED, BoxIcon::Stop, BoxButtons::Ok);
  return written;
}

// The open dialog of `type`, then the file opened for reading and checked for `tag`; FILE_ERROR
// on cancel, when it cannot be opened (silently) and for a foreign file (said).
int chooseAndOpen(int type, const char* extension, std::uint32_t tag) {
  setFileDialogExtension(type, extension);
  filePath.clear();
  if (!chooseOpenFile("", filePath, fileTitle)) return FILE_ERROR;
  const int handle = fileOpen(filePath.c_str(), FILE_READ | FILE_SHARE_DENY_WRITE);
  if (handle == FILE_ERROR) return FILE_ERROR;
  startReading(handle);
  std::uint8_t b[4];
  if (!readBytes(b, 4) || loadFar(b) != tag) {
    fileClose(handle);
    warn(MSG_NO_SONG_FILE);
    return FILE_ERROR;
  }
  return handle;
}

// The stored chunk figure of the file, judged as the user's pool is judged: the figure and two
// chunks to spare.
bool storedFigureFits(bool& readOk) {
  std::uint8_t b[2];
  readOk = readBytes(b, 2) == 1;
  const std::int16_t stored = static_cast<std::int16_t>(get16(b));
  return engineState().freeChunks >= stored + 2;
}

enum class Check { Sound, Damaged, TooBig };

// Walks `blocks` flagged blocks (a pattern's 24, or one unflagged) from the current place and
// judges them against the pool before anything is built.
Check checkBlocks(bool flagged, int blocks) {
  std::int64_t chunks = 0;
  for (int t = 0; t < blocks; ++t) {
    if (flagged) {
      std::uint8_t hasData;
      if (!readBytes(&hasData, 1)) return Check::Damaged;
      if (hasData == 0) continue;
    }
    std::int32_t stored = 0;
    if (!checkTrackBlock(stored)) return Check::Damaged;
    chunks += stored;
  }
  // Every chain is built from the free chain, whose last chunk is never given away.
  return chunks < engineState().freeChunks ? Check::Sound : Check::TooBig;
}

bool refusedByCheck(Check check, int handle) {
  if (check == Check::Sound) return false;
  fileClose(handle);
  warn(check == Check::Damaged ? MSG_FILE_DAMAGED : MSG_FILE_TOO_BIG);
  return true;
}

// Back to the place where loading starts, after the check walked the file.
bool rewind(int handle, std::int64_t at) {
  if (fileSeek(handle, at, FILE_BEGIN) != at) return false;
  startReading(handle);
  return true;
}

// A loaded track plays from the song position where the engine plays its pattern.
void installLoadedTrack(int pattern, int track) {
  sharedStore(&trackRecord(pattern, track).hasData, std::uint8_t{1});
  relocateEditedTrack(pattern, track);
}

}  // namespace

int savePattern(int pattern) {
  PatternRecord& p = patternRecord(pattern);
  const int handle = chooseAndCreate(PATTERN_DIALOG, "PAT", std::string_view(p.name, strnlen(p.name, NAME_CHARS)));
  if (handle == FILE_ERROR) return 0;
  std::int32_t sum = 0;
  for (const TrackRecord& t : p.tracks)
    if (t.hasData) sum += t.chunkCount;
  setWaitCursor();
  startWriting(handle);
  std::uint8_t head[4 + 2 + NAME_CHARS];
  storeFar(head, PATTERN_FILE_TAG);
  put16(head + 4, static_cast<std::uint16_t>(sum));
  std::memcpy(head + 6, p.name, NAME_CHARS);
  writeBytes(head, sizeof head);
  for (int t = 0; t < TRACKS_PER_PATTERN; ++t) {
    const std::uint8_t hasData = p.tracks[t].hasData;
    writeBytes(&hasData, 1);
    if (hasData != 0) writeTrackBlock(pattern, t);
  }
  return finishWriting();
}

int loadPattern(int pattern) {
  PatternRecord& p = patternRecord(pattern);
  for (const TrackRecord& t : p.tracks)
    if (t.hasData) {
      warn(MSG_PATTERN_NOT_EMPTY);
      return 0;
    }
  const int handle = chooseAndOpen(PATTERN_DIALOG, "PAT", PATTERN_FILE_TAG);
  if (handle == FILE_ERROR) return 0;
  bool whole = false;
  const bool fits = storedFigureFits(whole);
  if (whole && !fits) {
    fileClose(handle);
    warn(MSG_FILE_TOO_BIG);
    return 0;
  }
  Check check = !whole || !skipBytes(NAME_CHARS) ? Check::Damaged : checkBlocks(true, TRACKS_PER_PATTERN);
  if (check == Check::Sound && !rewind(handle, AT_PATTERN_NAME)) check = Check::Damaged;
  if (refusedByCheck(check, handle)) return 0;

  setWaitCursor();
  char name[NAME_CHARS];
  bool ok = readBytes(name, NAME_CHARS) == 1;
  {
    EnginePauseScope pause;
    for (int t = 0; ok && t < TRACKS_PER_PATTERN; ++t) {
      std::uint8_t hasData = 0;
      ok = readBytes(&hasData, 1) == 1;
      if (!ok || hasData == 0) continue;
      ok = readTrackBlock(pattern, t) == 1;
      if (ok) installLoadedTrack(pattern, t);
    }
    // Only a file changed on disk since the check gets here: leave the pattern as it was.
    if (!ok)
      for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
        if (p.tracks[t].hasData) {
          takeTrackOutOfPlayback(pattern, t);
          releaseTrack(pattern, t);
        }
  }
  fileClose(handle);
  setArrowCursor();
  if (!ok) {
    warn(MSG_FILE_DAMAGED);
    return 0;
  }
  std::memcpy(p.name, name, NAME_CHARS);
  p.name[NAME_CHARS] = '\0';
  return 1;
}

int saveTrack(int pattern, int track) {
  TrackRecord& t = trackRecord(pattern, track);
  if (t.hasData != 1) {
    warn(MSG_NO_TRACK_DATA);
    return 0;
  }
  const int handle = chooseAndCreate(TRACK_DIALOG, "TRK", std::string_view(t.name, strnlen(t.name, NAME_CHARS)));
  if (handle == FILE_ERROR) return 0;
  setWaitCursor();
  startWriting(handle);
  std::uint8_t head[6];
  storeFar(head, TRACK_FILE_TAG);
  put16(head + 4, static_cast<std::uint16_t>(t.chunkCount));
  writeBytes(head, sizeof head);
  writeTrackBlock(pattern, track);
  return finishWriting();
}

int loadTrack(int pattern, int track) {
  // Any hasData but 0 means the track owns a chain that loading would lose.
  if (trackRecord(pattern, track).hasData != 0) {
    warn(MSG_TRACK_NOT_EMPTY);
    return 0;
  }
  const int handle = chooseAndOpen(TRACK_DIALOG, "TRK", TRACK_FILE_TAG);
  if (handle == FILE_ERROR) return 0;
  bool whole = false;
  const bool fits = storedFigureFits(whole);
  if (whole && !fits) {
    fileClose(handle);
    warn(MSG_FILE_TOO_BIG);
    return 0;
  }
  Check check = whole ? checkBlocks(false, 1) : Check::Damaged;
  if (check == Check::Sound && !rewind(handle, AT_TRACK_BLOCK)) check = Check::Damaged;
  if (refusedByCheck(check, handle)) return 0;

  setWaitCursor();
  int ok = 0;
  {
    EnginePauseScope pause;
    ok = readTrackBlock(pattern, track);
    if (ok) installLoadedTrack(pattern, track);
  }
  fileClose(handle);
  setArrowCursor();
  if (!ok) warn(MSG_FILE_DAMAGED);
  return ok;
}

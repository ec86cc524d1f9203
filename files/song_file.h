// Song files (SNG): one binary file holds a whole song: the events and parameters of the tracks
// of patterns 1 to 17, the pattern names, the arrangement, the tempo and signature tracks, the
// locators, the song's MIDI settings, the function-key positions, the mixer snapshots, the note
// pad and a few grid editor settings. Little-endian throughout.
//
// A 577-byte fixed header (file tag 0x200AB232 first) is followed by the variable part; the
// format grew by appending sections, each introduced by a 32-bit tag, and a reader stops at the
// first tag it does not find, so older files still load and a missing section's values keep
// their new-song state.
//
// Program thread only; the caller has stopped the transport. Clearing, and loading once it has
// cleared, leave the engine stopped (pauseForEdit): every cursor of the old song is gone, and the
// caller moves the song position to the start before playing again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::uint32_t SONG_FILE_TAG = 0x200AB232;
constexpr std::uint32_t SECTION_LEGACY = 0x300CDE97;   // 996 zero bytes
constexpr std::uint32_t SECTION_TRACKS_17_24 = 0x300CDE98;
constexpr std::uint32_t SECTION_MIXER = 0x400CD264;
constexpr std::uint32_t SECTION_GRID = 0x500CD266;     // also the closing tag
constexpr std::uint32_t SONG_HEADER_BYTES = 577;

// Names shared by every file command. Each takes any length the system allows: a display of
// fixed width (the title, a menu entry) shortens what it shows, never the name kept here.
extern std::string filePath;      // the file being opened or saved
extern std::string fileTitle;     // its file-name part, from the dialog
extern std::string songFileName;  // the name the song is offered under; UNTITLED_SONG for a new song
extern std::string songLoadDir;   // empty: the current directory
extern std::string songSaveDir;
// The whole path of the file the song was last loaded from or saved to; empty for a new song,
// after Clear Song and after a MIDI import that erased the old song.
extern std::string songFilePath;
// The title and offered name of a song that has none: at start without a song, after Clear Song.
inline constexpr const char* UNTITLED_SONG = "UNTITLED.SNG";
// Set filePath or songFileName whole.
void setFilePath(std::string_view path);
void setSongFileName(std::string_view name);

// Messages of loading and saving.
inline constexpr const char* MSG_NO_SONG_FILE = "No VELMORA file!";
inline constexpr const char* MSG_FILE_TOO_BIG = "Can't load!\nFile to big!";
inline constexpr const char* MSG_FILE_DAMAGED = "Can't load!\nFile is damaged!";
inline constexpr const char* MSG_CANNOT_CREATE = "Invalid file handle!!";
inline constexpr const char* MSG_WRITE_FAILED = "Can't save!\nFile write error!";

// Sum of chunkCount over every track with hasData in patterns 1 to 17 (indexes 0..16), all 24
// tracks each; the tempo and signature tracks are not included.
std::int32_t songChunkTotal();

// Brings every value a song file holds back to its new-song state (tracks of patterns 1 to 17
// released, tempo and signature tracks new, song structure reset, song settings and switches at
// their defaults). The take pattern keeps its takes.
void clearSong();
// What clearSong resets on the views' side (the track list's first visible track and the scroll
// bar, the buttons showing the modes); installed by the window, nothing without it.
void setClearSongViewReset(void (*reset)());
// Switches the "Solo" button off through its command when it is on; installed by the window.
void setClearSongSoloOff(void (*soloOff)());

// Loads a song file: chosen in the open dialog when `named` is 0, from filePath when 1. Returns 1
// when a song was loaded. A file that cannot be opened returns 0 silently; a foreign file ("No
// VELMORA file!") and a damaged one ("Can't load!\nFile is damaged!": truncated, counts that do
// not fit the file, slots that cannot stand in a chain, indexes outside the song) change nothing;
// a song whose chains cannot fit the pool is refused with "Can't load!\nFile to big!", after
// clearing the song when its stored chunk total already says so, otherwise before anything
// changes.
int loadSong(int named);

// Saves the song under a name chosen in the save dialog (songFileName proposed). Returns 1 when
// the file was written, 0 on cancel, when it cannot be created ("Invalid file handle!!") or when
// writing it failed ("Can't save!\nFile write error!").
int saveSong();

// Writes the song to `path` as saveSong writes it, without a dialog, a message, the title or the
// recent files. Returns true when every byte reached the file (fileCreate: a file that was there
// stays as it was otherwise).
bool writeSongFile(const std::string& path);

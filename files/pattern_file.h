// Pattern files (PAT) and track files (TRK): one pattern or one track saved on its own, to move
// material between songs. Both store tracks as the song file's track block, so parameters, name
// and events travel unchanged. Little-endian.
//
//   pattern file: tag 0x59ABC251 (4); sum of chunkCount over the tracks with hasData (2);
//                 name (10); for tracks 1 to 24: hasData (1) and, when not 0, a track block
//   track file:   tag 0x22FEDCBA (4); chunkCount (2); one track block
//
// Loading never merges: the destination must be empty ("Destination pattern must be empty!",
// "Track not empty!"). A foreign file ("No VELMORA file!"), a damaged one ("Can't load!\nFile is
// damaged!") and one that does not fit the pool ("Can't load!\nFile to big!") are refused before
// anything changes. Every track loaded has hasData 1 and, where the engine plays its pattern, its
// play cursor at the song position. The dialogs (types 3 and 4) open in the current directory and
// change neither the window title nor the recent-file list.
//
// Program thread only; the caller refuses while recording. Saving only reads the chains, so the
// engine may play; loading pauses it for the new chains.
#pragma once

#include <cstdint>

constexpr std::uint32_t PATTERN_FILE_TAG = 0x59ABC251;
constexpr std::uint32_t TRACK_FILE_TAG = 0x22FEDCBA;

inline constexpr const char* MSG_PATTERN_NOT_EMPTY = "Destination pattern must be empty!";
inline constexpr const char* MSG_TRACK_NOT_EMPTY = "Track not empty!";
inline constexpr const char* MSG_NO_TRACK_DATA = "No data on this track!";

// Each returns 1 when the file was written or loaded, 0 when it was refused, cancelled or failed
// (which has shown its message; a file that cannot be opened for loading ends silently). Saving
// a file that cannot be created says "Invalid file handle!!", a failed write "Can't save!\nFile
// write error!" (the file that was there stays as it was).
int savePattern(int pattern);
int loadPattern(int pattern);
int saveTrack(int pattern, int track);
int loadTrack(int pattern, int track);

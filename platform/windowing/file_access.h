// Unbuffered file access on POSIX files, in the manner of the system's _lopen family: int
// handles, FILE_ERROR on failure, no buffering (the program's 8192-byte file buffer sits above).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int FILE_ERROR = -1;

// Access modes of fileOpen (low bits) and share modes (accepted for callers that name them;
// POSIX has no mandatory sharing, so they lock nothing).
inline constexpr int FILE_READ = 0x00;
inline constexpr int FILE_WRITE = 0x01;
inline constexpr int FILE_READ_WRITE = 0x02;
inline constexpr int FILE_SHARE_EXCLUSIVE = 0x10;
inline constexpr int FILE_SHARE_DENY_WRITE = 0x20;
inline constexpr int FILE_SHARE_DENY_READ = 0x30;
inline constexpr int FILE_SHARE_DENY_NONE = 0x40;

// Origins of fileSeek.
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;

// Opens an existing file; returns its handle or FILE_ERROR. A directory is no file: it is refused.
int fileOpen(const char* path, int mode);
// Creates the file for reading and writing, safely: the bytes go to a new file beside `path`,
// which fileClose puts in its place only once every byte has been written and has reached the
// disk. Until then, and whenever a write, a seek or the closing fails, the file that was there
// stays as it was; the new file is then removed, and nothing else ever is. A path that names a
// device or a pipe is written in place (there is no file to keep). Refused (FILE_ERROR): a
// directory, and an existing file that may not be written (as opening it would have refused).
// A symbolic link is followed: the file it names is the one replaced.
int fileCreate(const char* path);
// Ends a created file without putting it in place: the new file is removed, the old one stays.
// For any other handle the same as fileClose.
int fileDiscard(int handle);
// Reads up to n bytes; returns the number read (less than n only at the end of the file, 0 there)
// or FILE_ERROR. Never stores more than the system delivered.
std::int64_t fileRead(int handle, void* buffer, std::size_t n);
// Writes n bytes; returns the number written (less than n when the disk refused the rest) or
// FILE_ERROR when nothing could be written.
std::int64_t fileWrite(int handle, const void* buffer, std::size_t n);
// Moves the file position; returns the new position from the start or FILE_ERROR.
std::int64_t fileSeek(int handle, std::int64_t offset, int origin);
// Returns 0, or FILE_ERROR for a handle that was not open. For a created file: also FILE_ERROR
// when it could not be put in place (a write had failed, or the disk refused the rest).
int fileClose(int handle);

// The system's error number of the last call above that failed (0 after clearFileError), so that
// a caller can give the reason with the failure (std::strerror).
int fileErrorCode();
void clearFileError();

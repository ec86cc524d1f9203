// The program's one file buffer: every file (song, pattern, track, settings, Standard MIDI File)
// is read and written through it, 8192 bytes at a time. One file at a time, program thread only.
//
// Reading never goes past the end of the file: bytes asked for beyond it are delivered as 0 and
// the read counts as short (readBytes returns 0, fileReadShort() stays true for that file), so a
// caller can read a whole record and check once. A reader that loops on a count taken from the
// file bounds that count itself (fileBytesLeft) before it loops.
#pragma once

#include <cstdint>

constexpr std::uint32_t FILE_BUFFER_BYTES = 8202;  // allocated size; only the block is used
constexpr std::uint32_t FILE_BLOCK = 8192;         // the transfer block

extern std::uint8_t fileBuffer[FILE_BUFFER_BYTES];
extern int fileHandle;         // the open file
extern std::uint32_t filePos;  // position in the block, 0..8192
// Increased by one for every byte that passes through writeBytes; the MIDI file writer resets and
// reads them to fill in chunk lengths.
extern std::uint32_t byteCountTotal;
extern std::uint32_t byteCountChunk;

// Called after each block read from a file, with the bytes read so far and the file's size, for
// a progress display; nullptr (the default) for none.
using FileReadProgress = void (*)(std::int64_t done, std::int64_t total);
void setFileReadProgress(FileReadProgress progress);

// Makes `handle` the file and sets filePos to 8192, so that the first readBytes fills the block.
// The file is read from its present position on.
void startReading(int handle);
// Copies n bytes of the file to dst (dst may be null to skip them). Returns 1 when all n came from
// the file, 0 when the file ended or a read failed first; the missing bytes are 0.
int readBytes(void* dst, std::uint32_t n);
int skipBytes(std::uint32_t n);
// True once a read of this file came up short.
bool fileReadShort();
// Bytes still to be delivered: what is left in the block plus what follows in the file. Asks the
// system for the file's size, so a loop checks it once per record, not per byte.
std::int64_t fileBytesLeft();

// Makes `handle` the file and sets filePos to 0.
void startWriting(int handle);
// Copies n bytes into the block, writing the block out whenever it is full. Returns n.
std::uint32_t writeBytes(const void* src, std::uint32_t n);
// Writes the first filePos bytes of the block and closes the file. Returns 1 when every byte
// since startWriting reached the file, 0 when a write failed (disk full, I/O error); a file made
// by fileCreate then stays as it was before.
int flushFile();

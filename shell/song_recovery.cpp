/*
 * Writes the song to a temporary file, compares that byte for byte with the unchanged state, and
 * renames it into place only when the two differ. A song without a file is compared with a new
 * one, so its bytes must be on disk before clearSong runs.
 */
#include "shell/song_recovery.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "files/song_file.h"
#include "shell/program_state.h"

namespace {

std::string fileBytes(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that cannot be opened counts as different, so the song is kept when its own file has
// gone.
bool sameBytes(const std::string& a, const std::string& b) {
  bool okA = false, okB = false;
  const std::string bytesA = fileBytes(a, okA);
  const std::string bytesB = fileBytes(b, okB);
  return okA && okB && bytesA == bytesB;
}

}  // namespace

std::string recoveryFilePath() {
  std::string folder;
  std::string name;
  if (!songFilePath.empty()) {
    // Without a slash, npos + 1 wraps to 0: the folder is empty and the whole path is the name.
    const std::size_t slash = songFilePath.rfind('/');
    folder = songFilePath.substr(0, slash + 1);
    name = songFilePath.substr(slash + 1);
  } else {
    const std::size_t slash = settingsPath.rfind('/');
    folder = slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1);
    name = songFileName.empty() ? std::string(UNTITLED_SONG) : songFileName;
  }
  // Only a dot after the first character starts an extension: "a.b.sng" gives "a.b-recovered.sng",
  // ".tune" gives ".tune-recovered.SNG".
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos || dot == 0 ? std::string(".SNG") : name.substr(dot);
  return folder + name.substr(0, dot == 0 ? std::string::npos : dot) + "-recovered" + extension;
}

void saveRecoveryFile() {
  const std::string path = recoveryFilePath();
  // Written beside its place first, so that an earlier recovery file stays when nothing changed.
  const std::string now = path + ".part";
  if (!writeSongFile(now)) {
    std::remove(now.c_str());
    std::fprintf(stderr, "velmora: the song's unsaved changes could not be saved to %s\n", path.c_str());
    return;
  }
  bool changed = true;
  if (!songFilePath.empty()) {
    changed = !sameBytes(now, songFilePath);
  } else {
    const std::string fresh = path + ".new";
    clearSong();
    // If the new song cannot be written, the song counts as changed and is kept.
    changed = !(writeSongFile(fresh) && sameBytes(now, fresh));
    std::remove(fresh.c_str());
  }
  if (!changed) {
    std::remove(now.c_str());
    return;
  }
  // The rename replaces an earlier recovery file in one step.
  if (std::rename(now.c_str(), path.c_str()) != 0) {
    std::remove(now.c_str());
    std::fprintf(stderr, "velmora: the song's unsaved changes could not be saved to %s\n", path.c_str());
    return;
  }
  std::fprintf(stderr, "velmora: the song's unsaved changes were saved to %s\n", path.c_str());
}

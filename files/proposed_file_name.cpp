#include "files/proposed_file_name.h"

namespace {
constexpr std::size_t PROPOSED_CHARS = 8;

// Letters and digits of the plain alphabet only: anything else may mean something to a shell
// or a file system.
bool keeps(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

std::string proposedFileName(std::string_view name) {
  std::string proposed;
  for (char c : name) {
    if (c == '\0' || proposed.size() == PROPOSED_CHARS) break;
    proposed += keeps(c) ? c : '_';
  }
  return proposed;
}

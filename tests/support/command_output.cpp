/*
 * Runs a shell command for its standard output and looks up device numbers in a printed listing.
 * Both lookups share one line-by-line scan and differ only in the heading they search under.
 */
#include "tests/support/command_output.h"

#include <cstdio>

std::string runAndRead(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

namespace {

// The listing's lines "N: name" under `heading`, up to the next heading.
int deviceIndex(const std::string& listing, const std::string& heading, const std::string& name) {
  std::size_t at = 0;
  bool under = false;
  while (at < listing.size()) {
    const std::size_t end = listing.find('\n', at);
    const std::string line = listing.substr(at, end - at);
    // A last line without a newline gives npos: substr clamps the oversized length, and at moves
    // to the size, which ends the loop.
    at = end == std::string::npos ? listing.size() : end + 1;
    if (line == "Output devices:" || line == "Input devices:") under = line == heading;
    else if (under) {
      // The first ": " splits the line, so "2: JACK: x:in" gives 2 and "JACK: x:in".
      const std::size_t colon = line.find(": ");
      if (colon != std::string::npos && line.substr(colon + 2) == name) return std::stoi(line.substr(0, colon));
    }
  }
  return -1;
}

}  // namespace

int outputIndex(const std::string& listing, const std::string& name) {
  return deviceIndex(listing, "Output devices:", name);
}

int inputIndex(const std::string& listing, const std::string& name) {
  return deviceIndex(listing, "Input devices:", name);
}

/*
 * Turns the text of a device option into an index of the device list, and picks a default output.
 * A text that is wholly a number is settled by range alone; other text is compared with the names
 * without regard to case, where a whole match ends the search and partial matches are gathered
 * until the list is done.
 */
#include "tools/vlmtool/device_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

std::string lower(std::string text) {
  // The unsigned char matters: tolower is undefined for the negative values a plain char can give
  // for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

bool chooseDevice(const char* option, const std::string& text, const std::vector<std::string>& names, int& entry) {
  const int count = static_cast<int>(names.size());
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  // The text must be used up to count as a number: "2" is entry 2, but "2i2" stops at "i" and is
  // searched as a name.
  if (!text.empty() && *end == '\0') {
    if (number >= 0 && number < count) {
      entry = static_cast<int>(number);
      return true;
    }
    std::fprintf(stderr, "vlmtool: %s %s: there is no such device (see vlmtool devices: 0 to %d)\n", option,
                 text.c_str(), count - 1);
    return false;
  }
  const std::string wanted = lower(text);
  std::vector<int> fits;
  // Starts at 1, so entry 0 can be chosen only by its number.
  for (int e = 1; e < count; ++e) {
    const std::string name = lower(names[static_cast<std::size_t>(e)]);
    // "JACK: " and "ALSA: " are the list's own; the name after them counts as whole too.
    const std::size_t colon = name.find(": ");
    if (name == wanted || (colon != std::string::npos && name.substr(colon + 2) == wanted)) {
      entry = e;
      return true;
    }
    if (name.find(wanted) != std::string::npos) fits.push_back(e);
  }
  if (fits.size() == 1) {
    entry = fits.front();
    return true;
  }
  if (fits.empty()) {
    std::fprintf(stderr, "vlmtool: %s %s: no device has that name (see vlmtool devices)\n", option, text.c_str());
  } else {
    std::fprintf(stderr, "vlmtool: %s %s fits more than one device; give more of the name or its number:\n", option,
                 text.c_str());
    for (int e : fits) std::fprintf(stderr, "  %d: %s\n", e, names[static_cast<std::size_t>(e)].c_str());
  }
  return false;
}

int defaultOutputEntry(const std::vector<std::string>& names) {
  const int synth = synthEntry(names);
  return synth > 0 ? synth : 1;
}

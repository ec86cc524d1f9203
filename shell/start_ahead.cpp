/*
 * Begins slow start-up work early: StartAhead prepares the device lists and, where needed, the
 * synth, and FontsAhead lists the fonts on its own thread. Their destructors drop what is left or
 * wait for the thread.
 */
#include "shell/start_ahead.h"

#include <QFontDatabase>
#include <QStringList>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "files/settings_file.h"
#include "platform/multimedia/gm_synth.h"
#include "platform/multimedia/multimedia.h"

namespace {

bool namesSynth(const SettingsImage& image, std::int16_t choice, int device) {
  // The length is bounded by the field's size, as a full field may have no terminating zero.
  const char* name = image.deviceNames[device];
  return choice != 0 && std::string(name, strnlen(name, sizeof image.deviceNames[device])) == GM_SYNTH_DEVICE_NAME;
}

}  // namespace

StartAhead::StartAhead() {
  prepareDeviceLists();
  char* cwd = getcwd(nullptr, 0);
  const std::string directory = cwd != nullptr ? cwd : ".";
  std::free(cwd);
  SettingsImage image;
  const bool fromFile = readSettingsFile(composeSettingsPath(directory), image);
  if (!fromFile || namesSynth(image, image.deviceA, SETTINGS_DEVICE_A) ||
      namesSynth(image, image.deviceB, SETTINGS_DEVICE_B))
    prepareSynthDevice();
}

StartAhead::~StartAhead() {
  dropPreparedSynth();
  dropPreparedDeviceLists();
}

FontsAhead::FontsAhead() {
  try {
    filler_ = std::thread([] { QFontDatabase::families(); });
  } catch (const std::system_error&) {
    // Then the first font fills it.
  }
}

FontsAhead::~FontsAhead() {
  // Destroying a std::thread that is still joinable would terminate the program; where the thread
  // never started, there is nothing to join.
  if (filler_.joinable()) filler_.join();
}

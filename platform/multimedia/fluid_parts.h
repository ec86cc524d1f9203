// Inside the layer: what the synthesizer device needs of GmSynth's FluidSynth objects.
#pragma once

#include <fluidsynth.h>

#include <vector>

#include "platform/multimedia/gm_synth.h"

struct GmSynth::Fluid {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  std::vector<std::uint8_t> sysex;  // the message being assembled, capacity fixed at creation
  bool sysexOverflow = false;
  std::vector<float> scratch;       // rendering
};

// Keeps FluidSynth's own messages quiet: a failure shows in the result, not on stderr.
void silenceFluidSynth();
// The audio drivers to try and the file for the "file" driver, as set for tests (empty = default).
std::vector<std::string> gmSynthAudioDrivers();
std::string gmSynthAudioFile();

// FluidSynth, loaded when the built-in synthesizer is first used rather than at start-up: the
// library pulls in the desktop's whole audio stack (PulseAudio, SDL2, libsndfile and more), which
// the commands that only read and write files must not wait for. The FluidSynth functions this
// layer calls are defined here and forward to the library, opened with dlopen on the first call;
// they stay inside libvlm_system (its link hides this archive's symbols). Without the library
// they do nothing and return null or 0, so the synthesizer is simply not there.
#include <dlfcn.h>
#include <fluidsynth.h>

#include "platform/multimedia/backend.h"

namespace {

// Puts a dlopen-loaded library behind functions of the same names, so that callers use the
// ordinary FluidSynth header and need not know about the loading. This one list of names drives
// both the table of function pointers and the symbol lookups that fill it, while the forwarding
// functions further down are written by hand: a new function needs an entry here and a forwarder
// there. Control goes from a forwarder through fluid(), which loads the library on the first call,
// to the pointer found. The table is either full or all null, so one non-null pointer proves the
// rest.
#define VLM_FLUID_FUNCTIONS(X)                                                                   \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setstr) \
  X(fluid_settings_setint) X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload)         \
  X(fluid_is_soundfont)                                                                            \
  X(fluid_synth_noteon) X(fluid_synth_noteoff) X(fluid_synth_key_pressure) X(fluid_synth_cc)      \
  X(fluid_synth_program_change) X(fluid_synth_channel_pressure) X(fluid_synth_pitch_bend)         \
  X(fluid_synth_system_reset) X(fluid_synth_sysex) X(fluid_synth_write_float)                     \
  X(fluid_set_log_function) X(new_fluid_audio_driver) X(delete_fluid_audio_driver)                \
  X(new_fluid_audio_driver2) X(fluid_synth_process) X(fluid_settings_getnum) X(fluid_settings_getint)

// A default-made Library, with all its pointers null, stands for an absent library. The pointer
// types are taken from the header's declarations, so the table cannot drift from the signatures
// the callers compile against.
struct Library {
#define VLM_FLUID_POINTER(name) decltype(&::name) name = nullptr;
  // For new_fluid_synth this gives: decltype(&::new_fluid_synth) new_fluid_synth = nullptr. The
  // leading :: is needed because the member has the same name as the global function it describes.
  VLM_FLUID_FUNCTIONS(VLM_FLUID_POINTER)
#undef VLM_FLUID_POINTER
};

// All of the library's functions, or none when it (or one of them) is missing.
const Library& fluid() {
  // A local static is initialized once, and other threads that call meanwhile wait for it. A
  // failure is kept as well: the library is not tried again in this process.
  static const Library library = [] {
    Library found;
    openDeviceLibrary();  // first: the libraries both need are loaded there
    // RTLD_NOW resolves the library's undefined functions here, so one that cannot be resolved
    // gives a null handle now instead of ending the process at a later call. RTLD_LOCAL keeps its
    // symbols out of the lookup of libraries loaded afterwards. The handle is not closed, since
    // the pointers must stay valid as long as the process runs.
    void* handle = dlopen(VLM_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return found;
    bool complete = true;
// Looking up through the handle finds the library's own function, not the forwarder of the same
// name in this program. Once a name is missing, complete stays false whatever the later lookups
// find.
#define VLM_FLUID_RESOLVE(name)                                            \
  found.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && found.name != nullptr;
    VLM_FLUID_FUNCTIONS(VLM_FLUID_RESOLVE)
#undef VLM_FLUID_RESOLVE
    return complete ? found : Library{};
  }();
  return library;
}

}  // namespace

extern "C" {

fluid_settings_t* new_fluid_settings(void) { return fluid().new_fluid_settings ? fluid().new_fluid_settings() : nullptr; }
void delete_fluid_settings(fluid_settings_t* settings) {
  if (fluid().delete_fluid_settings) fluid().delete_fluid_settings(settings);
}
// The fallback is FLUID_FAILED and not 0, because 0 is FLUID_OK and would read as a setting
// accepted.
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double value) {
  return fluid().fluid_settings_setnum ? fluid().fluid_settings_setnum(settings, name, value) : FLUID_FAILED;
}
int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* value) {
  return fluid().fluid_settings_setstr ? fluid().fluid_settings_setstr(settings, name, value) : FLUID_FAILED;
}
int fluid_settings_setint(fluid_settings_t* settings, const char* name, int value) {
  return fluid().fluid_settings_setint ? fluid().fluid_settings_setint(settings, name, value) : FLUID_FAILED;
}
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings) {
  return fluid().new_fluid_synth ? fluid().new_fluid_synth(settings) : nullptr;
}
// Does nothing without the library, so clean-up after a failed creation may call it.
void delete_fluid_synth(fluid_synth_t* synth) {
  if (fluid().delete_fluid_synth) fluid().delete_fluid_synth(synth);
}
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int resetPresets) {
  return fluid().fluid_synth_sfload ? fluid().fluid_synth_sfload(synth, filename, resetPresets) : FLUID_FAILED;
}
// Without the library the answer is no for any file, even a real soundfont.
int fluid_is_soundfont(const char* filename) {
  return fluid().fluid_is_soundfont ? fluid().fluid_is_soundfont(filename) : 0;
}
// No check for a null pointer here, nor in the other forwarders that play or render on a synth:
// they need one made by new_fluid_synth, which gives a non-null synth only when the whole table
// was filled. Calling them without such a synth breaks that rule.
int fluid_synth_noteon(fluid_synth_t* synth, int channel, int key, int velocity) {
  return fluid().fluid_synth_noteon(synth, channel, key, velocity);
}
int fluid_synth_noteoff(fluid_synth_t* synth, int channel, int key) { return fluid().fluid_synth_noteoff(synth, channel, key); }
int fluid_synth_key_pressure(fluid_synth_t* synth, int channel, int key, int value) {
  return fluid().fluid_synth_key_pressure(synth, channel, key, value);
}
int fluid_synth_cc(fluid_synth_t* synth, int channel, int control, int value) {
  return fluid().fluid_synth_cc(synth, channel, control, value);
}
int fluid_synth_program_change(fluid_synth_t* synth, int channel, int program) {
  return fluid().fluid_synth_program_change(synth, channel, program);
}
int fluid_synth_channel_pressure(fluid_synth_t* synth, int channel, int value) {
  return fluid().fluid_synth_channel_pressure(synth, channel, value);
}
int fluid_synth_pitch_bend(fluid_synth_t* synth, int channel, int value) {
  return fluid().fluid_synth_pitch_bend(synth, channel, value);
}
int fluid_synth_system_reset(fluid_synth_t* synth) { return fluid().fluid_synth_system_reset(synth); }
int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int length, char* response, int* responseLength,
                      int* handled, int dryRun) {
  return fluid().fluid_synth_sysex(synth, data, length, response, responseLength, handled, dryRun);
}
int fluid_synth_write_float(fluid_synth_t* synth, int length, void* left, int leftOffset, int leftStep, void* right,
                            int rightOffset, int rightStep) {
  return fluid().fluid_synth_write_float(synth, length, left, leftOffset, leftStep, right, rightOffset, rightStep);
}
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t function, void* data) {
  return fluid().fluid_set_log_function ? fluid().fluid_set_log_function(level, function, data) : nullptr;
}
fluid_audio_driver_t* new_fluid_audio_driver(fluid_settings_t* settings, fluid_synth_t* synth) {
  return fluid().new_fluid_audio_driver ? fluid().new_fluid_audio_driver(settings, synth) : nullptr;
}
void delete_fluid_audio_driver(fluid_audio_driver_t* driver) {
  if (fluid().delete_fluid_audio_driver) fluid().delete_fluid_audio_driver(driver);
}
fluid_audio_driver_t* new_fluid_audio_driver2(fluid_settings_t* settings, fluid_audio_func_t func, void* data) {
  return fluid().new_fluid_audio_driver2 ? fluid().new_fluid_audio_driver2(settings, func, data) : nullptr;
}
// Needs an existing synth, as the note functions do.
int fluid_synth_process(fluid_synth_t* synth, int len, int nfx, float* fx[], int nout, float* out[]) {
  return fluid().fluid_synth_process(synth, len, nfx, fx, nout, out);
}
// On the fallback path value is not written, so the caller must check the result or set a default
// beforehand.
int fluid_settings_getnum(fluid_settings_t* settings, const char* name, double* value) {
  return fluid().fluid_settings_getnum ? fluid().fluid_settings_getnum(settings, name, value) : FLUID_FAILED;
}
int fluid_settings_getint(fluid_settings_t* settings, const char* name, int* value) {
  return fluid().fluid_settings_getint ? fluid().fluid_settings_getint(settings, name, value) : FLUID_FAILED;
}
}

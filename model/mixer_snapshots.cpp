/*
 * Moves mixer settings between the engine's port records and the song's snapshot records. The port
 * fields are read and written one by one through sharedLoad and sharedStore because the engine may
 * be using them meanwhile, while the snapshots are accessed as ordinary arrays. Storing copies the
 * fields unchanged; recalling limits them to their ranges on the way back.
 */
#include "model/mixer_snapshots.h"

#include "model/engine_state.h"
#include "model/song_settings.h"

namespace {

// The cast narrows without a check, so callers pass values that fit 16 bits.
void put(std::int16_t* field, int value) { sharedStore(field, static_cast<std::int16_t>(value)); }

// A snapshot comes from a song file: values outside their ranges are limited to them, so that a
// damaged file cannot make the engine send a wrong message or take a value for "none pending".
int limited(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
int flag(int v) { return v != 0 ? 1 : 0; }

}  // namespace

std::int16_t mixerResetValue(int param) {
  if (param == MIX_VOLUME) return 100;
  if (param == MIX_PAN) return 64;
  return 0;
}

void resetMixer() {
  EngineState& s = engineState();
  for (MixerPort& port : s.mixer) {
    for (int param = MIX_VOLUME; param <= MIX_BANK; ++param) {
      MixerParam& p = port.param[param];
      for (int ch = 0; ch < MIXER_CHANNELS; ++ch) {
        put(&p.mixSecond[ch], mixerResetValue(param));
        put(&p.mixCurrent[ch], mixerResetValue(param));
        put(&p.mixPending[ch], -1);
      }
    }
    for (int ch = 0; ch < MIXER_CHANNELS; ++ch) {
      put(&port.chanSolo[ch], 0);
      put(&port.chanMute[ch], 0);
      put(&port.group[ch], 0);
      put(&port.groupOverflow[ch], 0);
    }
    put(&port.anySolo, 0);
    put(&port.volumeSeen, 0);
  }
  // A default-constructed SongSettings supplies the reset contents of the snapshots, so they
  // follow its initial values.
  const SongSettings defaults;
  SongSettings& song = songSettings();
  for (int i = 0; i < MIXER_SNAPSHOTS; ++i)
    for (int v = 0; v < 161; ++v) song.mixerSnapshots[i][v] = defaults.mixerSnapshots[i][v];
  // Written last and with release order: a thread that acquires this -1 also sees the fields reset
  // above.
  sharedStore(&s.mixerFlushPort, std::int16_t{-1}, std::memory_order_release);
}

void storeSnapshot(int port, int index) {
  const MixerPort& m = engineState().mixer[port];
  std::int16_t* snap = songSettings().mixerSnapshots[index];
  // Each parameter takes a block of 16 values, so pan, the second block, puts channel index 9 at
  // 16 + 9 = 25.
  for (int param = MIX_VOLUME; param <= MIX_BANK; ++param)
    for (int ch = 0; ch < MIXER_CHANNELS; ++ch)
      snap[SNAP_PARAMS + 16 * param + ch] = sharedLoad(&m.param[param].mixSecond[ch]);
  for (int ch = 0; ch < MIXER_CHANNELS; ++ch) {
    snap[SNAP_GROUP + ch] = sharedLoad(&m.group[ch]);
    snap[SNAP_OVERFLOW + ch] = sharedLoad(&m.groupOverflow[ch]);
    snap[SNAP_SOLO + ch] = sharedLoad(&m.chanSolo[ch]);
    snap[SNAP_MUTE + ch] = sharedLoad(&m.chanMute[ch]);
  }
  snap[SNAP_ANY_SOLO] = sharedLoad(&m.anySolo);
}

void recallSnapshot(int port, int index) {
  MixerPort& m = engineState().mixer[port];
  const std::int16_t* snap = songSettings().mixerSnapshots[index];
  for (int param = MIX_VOLUME; param <= MIX_BANK; ++param) {
    MixerParam& p = m.param[param];
    for (int ch = 0; ch < MIXER_CHANNELS; ++ch) {
      // The bank is one 14-bit number, hence 16383 = 127 * 128 + 127. A stored volume of 200 comes
      // back as 127, and -5 as 0.
      const int v = limited(snap[SNAP_PARAMS + 16 * param + ch], 0, param == MIX_BANK ? 16383 : 127);
      put(&p.mixSecond[ch], v);
      put(&p.mixCurrent[ch], v);
      if (param != MIX_PROGRAM) put(&p.mixPending[ch], v);
    }
  }
  for (int ch = 0; ch < MIXER_CHANNELS; ++ch) {
    put(&m.group[ch], flag(snap[SNAP_GROUP + ch]));
    // The overflow is signed, so unlike the parameters it keeps negative values down to -127.
    put(&m.groupOverflow[ch], limited(snap[SNAP_OVERFLOW + ch], -127, 127));
    put(&m.chanSolo[ch], flag(snap[SNAP_SOLO + ch]));
    put(&m.chanMute[ch], flag(snap[SNAP_MUTE + ch]));
  }
  put(&m.anySolo, flag(snap[SNAP_ANY_SOLO]));
}

// EngineState: the one record both deliverables share, at fixed byte offsets.
//
// It lives at the start of the engine library's arena (frame 0). The program reaches it through
// GET_POINTER_TO_DLL_DATA and then reads and writes it directly, without calls or locks. Each field
// has one writer per direction; fields that two threads share go through sharedLoad / sharedStore
// below, which read and write them whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/event_slot.h"
#include "model/far_pointer.h"
#include "model/song_records.h"

#pragma pack(push, 1)

// One mixer parameter of the 16 channels of a port.
struct MixerParam {
  std::int16_t mixCurrent[16];  // as last sent (kept by the output path)
  std::int16_t mixSecond[16];   // the mixer's own second value
  // Filling this with zero bytes does not empty it: 0 is a value to send, so all 16 channels would
  // then have one waiting.
  std::int16_t mixPending[16];  // waiting to be sent, -1 = none
};

// Indices into MixerPort::param. The order is part of the shared layout, and no assertion guards
// it: after a swap here, one parameter's values would be read as another's. MIX_PROGRAM, for
// example, selects the block at 4 * 96 = 384 bytes into a port.
enum MixerParamIndex { MIX_VOLUME = 0, MIX_PAN, MIX_REVERB, MIX_CHORUS, MIX_PROGRAM, MIX_BANK };

// Holds 6 * 96 = 576 bytes of parameters and 132 bytes of further 16-bit fields, 708 in all. Both
// ports start at an even offset in EngineState (6 and 714), so each field here has the alignment
// sharedLoad and sharedStore need.
struct MixerPort {
  // Bank MSB 2 with LSB 5 is kept as 2 * 128 + 5 = 261. Two 7-bit halves give at most 127 * 128 +
  // 127 = 16383, which fits the signed 16 bits and leaves -1 free as the mark for none.
  MixerParam param[6];  // volume, pan, reverb, chorus, program, bank (bank = MSB*128 + LSB)
  std::int16_t anySolo;
  std::int16_t chanSolo[16];
  std::int16_t chanMute[16];
  std::int16_t group[16];
  std::int16_t groupOverflow[16];
  std::int16_t volumeSeen;
};

// One controller-chasing record: position -1 = nothing to send.
struct ChaseRecord {
  // A zero-filled record counts as something to send, so an unused one has to be set to -1
  // explicitly. At 6 bytes a record, every second position lies off a 4-byte boundary; the table
  // is therefore published as a whole through chaseRequest, not field by field.
  std::int32_t position;
  std::uint8_t status;
  std::uint8_t value;
};

// Bank select takes two records here, one for each half, where the mixer keeps a single combined
// value. CHASE_RECORDS is the count, 9, and sizes the table: one more kind would add 6 bytes to
// each channel and move every field behind the table.
enum ChaseRecordIndex {
  CHASE_PROGRAM = 0, CHASE_BANK_MSB, CHASE_BANK_LSB, CHASE_VOLUME, CHASE_REVERB, CHASE_CHORUS,
  CHASE_PAN, CHASE_EXPRESSION, CHASE_PITCH_WHEEL, CHASE_RECORDS
};

// dropIn: set by the drop-in; the engine counts the cycle jumps back that happen while it lasts.
constexpr std::int16_t DROP_IN_STARTED = 1;
constexpr std::int16_t DROP_IN_JUMPED_TWICE = 3;

// Because of the packing, members follow one another with no gaps but the declared pads, and a
// pad's number is its own offset. A field's place is the sum of the sizes before it, so widening
// one moves everything behind it. Fields used through sharedLoad and sharedStore need an even
// offset if they have 16 bits and a multiple of 4 if they have 32, counted from an arena base that
// is aligned as well.
struct EngineState {
  // Mixer controller numbers.
  std::uint8_t ccBankMsb;
  std::uint8_t ccBankLsb;
  std::uint8_t ccPan;
  std::uint8_t ccReverb;
  std::uint8_t ccChorus;
  std::uint8_t ccVolume;
  MixerPort mixer[2];
  // Serves as request and operand in one: a single store both names the port and asks for the
  // flush, so the two cannot be seen apart.
  std::int16_t mixerFlushPort;
  std::int16_t mixerChangedPorts;
  // Rows stay 64 wide, 128 bytes a port, although 16 are used; cutting them down would shift every
  // later field.
  std::int16_t chanNoteSeen[2][64];  // [port][channel]; channels 16..63 unused

  // Selection and song pointers.
  std::int16_t currentTrack;
  std::int16_t recordPattern;
  std::int16_t currentPattern;
  std::int16_t recordByLocator;
  // The seven far pointers from here to parallelEntryRestart start at 1690, two bytes past a
  // multiple of 4. They lack the natural alignment that sharedLoad and sharedStore require.
  FarPtr trackTable;
  FarPtr arrangement;
  FarPtr curEntry;
  FarPtr parallelEntry;
  FarPtr takeEntry;
  FarPtr cycleEntry;
  FarPtr parallelEntryRestart;

  // Transport clock.
  std::int16_t stopped;
  // The two bytes of stopped bring this to 1720, so the four 32-bit clock fields lie on multiples
  // of 4 and can be shared whole.
  std::int32_t tickPos;
  std::int32_t tickTarget;
  std::uint32_t subTickPos;
  // In 1/4096 ticks: 4096 is one tick a step, 6144 one and a half. The remainder is in
  // tickStepFraction, where 3125 means 3125 / 15625, a fifth of a unit, so five steps add up to
  // one more unit.
  std::uint32_t tickStep;

  // Step input.
  std::int32_t stepPos;
  std::int16_t stepInputOn;
  std::int16_t stepHeld;
  std::int16_t stepChordReady;
  std::int16_t stepPedal;
  std::int16_t stepCount;
  std::int16_t stepChordSize;
  std::int32_t stepChordPos;
  // 50 slots of 6 bytes, 300 in all. The chase table begins directly behind, so a write at index
  // 50 would land in its first record.
  EventSlot stepNotes[50];

  // Indexed by port, channel and record kind. For example, chase[1][2][CHASE_VOLUME] lies at 2056
  // + 864 + 2 * 54 + 3 * 6 = 3046. Fill the records before setting chaseRequest, whose release
  // store makes them visible to the engine.
  ChaseRecord chase[2][16][CHASE_RECORDS];

  // Record and punch state.
  std::uint8_t chaseRequest;
  std::uint8_t punch;
  std::uint8_t recTrackMuteSaved;
  // Keeps punchState and the 16-bit fields after it on even offsets.
  std::uint8_t pad3787;
  std::int16_t punchState;
  std::int16_t recTrack;
  std::int16_t recArmed;
  std::int16_t dropIn;  // 0, DROP_IN_STARTED, + 1 for each cycle jump since (up to 2)
  std::int32_t dropInPos;

  // Devices and timer.
  std::int16_t timerId;
  std::int16_t timerPeriod;
  std::int16_t timerInterval;
  std::int16_t timerCaps[2];
  std::int16_t hMidiOutA;
  std::int16_t hMidiOutB;
  FarPtr longHdrA;
  FarPtr longHdrB;
  std::int16_t hMidiIn;
  FarPtr inHdr[16];
  std::int16_t inHdrReturned;
  std::uint8_t pad3890[2];
  std::int16_t deviceA;
  std::int16_t deviceB;
  std::int16_t deviceIn;
  FarPtr inNames;
  std::int16_t inNameCount;
  FarPtr outNames;
  std::int16_t outNameCount;
  std::int16_t outMapper;
  std::int16_t inMapper;
  std::int16_t deviceMissing;
  std::int16_t memBlocksFree;
  std::int16_t memBlocksWanted;
  // The engine's two busy words (private to its callbacks in meaning, visible here so that the
  // program can wait until the timer callback is outside its pass before touching chains).
  std::int16_t timerBusy;
  // freeChunksNow waits for this word only after trying to take timerBusy. The input callback
  // parses only while the timer is outside its pass, so with timerBusy held no new parse starts
  // behind the wait.
  std::int16_t inputBusy;
  std::uint8_t pad3924[14];
  std::int16_t hwndMain;
  std::uint8_t pad3940[2];

  // Event pool.
  std::int32_t freeChunks;
  FarPtr writeChunk;
  FarPtr freeFirst;
  // insertSlot takes chunks from this end and removeSlot returns them here, so the free chain has
  // to be linked in both directions. insertSlot refuses a chunk that has no predecessor, which
  // keeps this pointer from running empty. Neither function updates freeChunks; their callers do.
  FarPtr freeLast;
  FarPtr recStart;

  // Tempo and signature headers.
  SpecialTrack fixedSignature;
  // A SpecialTrack takes 24 bytes, so the four headers cover 3962 to 4057. Changing that type's
  // size moves everything from this field on.
  SpecialTrack signatureTrack;
  SpecialTrack signatureInForce;
  SpecialTrack tempoTrack;

  // Play enables and tables.
  std::uint8_t playEnableMain[24];
  // The three arrays run main, parallel, take, the order of layers 0, 1 and 2 in
  // requestTrackNotesOff.
  std::uint8_t playEnableParallel[24];
  std::uint8_t playEnableTake[24];
  std::uint8_t noTransposeA[16];
  std::uint8_t noTransposeB[16];
  std::int16_t bit16[16];
  std::int32_t bit32[32];
  FarPtr thruNotesWrite;
  FarPtr thruNotesStart;
  // Together with the two 16-bit fields behind it, this pad puts recordOffset and both locators on
  // multiples of 4 (4336, 4340 and 4344), as whole 32-bit shared access needs.
  std::uint8_t pad4330[2];
  std::int16_t posChangedExternally;
  std::int16_t thruPort;
  std::int32_t recordOffset;
  std::int32_t leftLocator;
  std::int32_t rightLocator;
  std::uint8_t cycleJumped;
  std::uint8_t tempoTrackOn;
  std::int16_t trackTempo;
  std::int16_t extTempo;
  std::int8_t extTickBudget;
  std::uint8_t pad4355;
  std::int16_t entryPattern;
  std::uint8_t curPatternShown;
  std::uint8_t songPosition;
  std::uint8_t recordEntry;
  std::uint8_t songStopReached;
  std::uint8_t takeRecording;
  std::uint8_t internalRecPort;
  std::int16_t recording;
  // This field and lastSentPosition sit at 4366 and 4370, off a 4-byte boundary, so the shared
  // helpers do not fit them.
  std::int32_t clockDelay;
  std::int32_t lastSentPosition;
  std::uint8_t clockOut;
  std::uint8_t extSync;
  std::int16_t cycle;
  std::int16_t signatureTrackOn;
  std::int16_t editParallel;

  // Per-track playback state.
  FarPtr notesWriteMain[24];
  // The 13 arrays of this block each hold 24 entries of 4 bytes, 96 bytes an array:
  // trackPosMain[5] is at 4958 + 5 * 4 = 4978. The block starts at 4382, so none of its entries is
  // aligned for 32-bit shared access.
  FarPtr notesStartMain[24];
  FarPtr notesWriteParallel[24];
  FarPtr notesStartParallel[24];
  FarPtr notesWriteTake[24];
  FarPtr notesStartTake[24];
  std::int32_t trackPosMain[24];
  std::int32_t trackPosParallel[24];
  std::int32_t trackPosTake[24];
  // Restart positions and events exist for the main and parallel layers; the take layer has none.
  std::int32_t restartPosMain[24];
  FarPtr restartEventMain[24];
  std::int32_t restartPosParallel[24];
  FarPtr restartEventParallel[24];

  // Recording and input.
  std::int32_t sysexBytesIn;
  std::int16_t sysexStarted;
  std::int16_t sysexOpen;
  FarPtr sysexRing;
  FarPtr inRing;
  std::int16_t takeMask;
  std::uint8_t pad5648;
  std::uint8_t takeStopped;
  std::uint8_t songMode;
  std::uint8_t maxLengthReached;
  std::uint8_t pad5652[3];
  std::uint8_t takeIndex;
  std::uint8_t trackActivity[24];
  std::uint8_t trackLevel[24];
  // Requests are single bytes, which need no alignment, so sharedStore can set them at odd offsets
  // such as 5705.
  std::uint8_t reqAllNotesOff;
  std::uint8_t reqTrackNotesOff;
  // Layer and track are operands of reqTrackNotesOff, not requests: they are never waited on
  // themselves, and must be stored before that flag is set.
  std::uint8_t reqLayer;
  std::uint8_t reqTrack;
  std::uint8_t reqThruNotesOff;
  std::uint8_t reqAllNotesOffCc;
  std::uint8_t reqResetControllers;
  // A flag, not a counter: two calls before the engine serves it leave one request.
  std::uint8_t reqVolumeMax;
  FarPtr recWrite;
  std::uint8_t recordingActive;
  std::uint8_t recordPending;
  std::uint8_t somethingRecorded;
  std::uint8_t takeHasData;
  std::uint8_t recordSpace;
  std::uint8_t thruChannel;
  // Signed, as is thruVelocity: -12 read as an unsigned byte would come out as 244.
  std::int8_t thruTranspose;
  std::int8_t thruVelocity;
  std::uint8_t thruCompress;
  std::uint8_t midiThru;
  std::uint8_t remapOn;
  std::uint8_t remapFrom;
  std::uint8_t remapTo;
  std::uint8_t pad5729;
  std::uint8_t extStarted;
  std::uint8_t extStoppedFlag;
  std::uint8_t extContinued;
  std::uint8_t filterSysex;
  std::uint8_t thruOffChannel;
  std::uint8_t filterProgram;
  std::uint8_t filterNotes;
  std::uint8_t filterCtrl1;
  std::uint8_t filterCtrl2;
  std::uint8_t filterChanPress;
  std::uint8_t filterPolyPress;
  std::uint8_t filterPitchWheel;
  // Stored after the four message fields below, whatever their order in memory; setting it earlier
  // could let the engine send a mix of two messages.
  std::uint8_t reqSendOne;
  std::uint8_t oneStatus;
  std::uint8_t oneData1;
  std::uint8_t oneData2;
  std::uint8_t onePort;
  std::uint8_t pad5747;
  // The part of the exact clock step that tickStep (whole 1/4096 ticks) leaves out, in 1/15625 of
  // a 1/4096 tick; the scheduler carries it from step to step so that the song clock keeps time.
  std::uint16_t tickStepFraction;
  // A new field can take its bytes from a pad if the pad shrinks by as much: a 16-bit field at
  // 5750 leaves 12 bytes of padding from 5752, and beatsPerBar stays at 5764.
  std::uint8_t pad5750[14];

  // Metronome and sequencing temporaries.
  std::int16_t beatsPerBar;
  std::int16_t beatIndex;
  std::int16_t beatTicks;
  std::int16_t tickInBeat;
  std::uint8_t clickRecording;
  std::uint8_t clickPlaying;
  std::uint8_t clickOn;
  std::uint8_t clickChannel;
  std::uint8_t clickNote;
  std::uint8_t clickVelocity;
  std::uint8_t clickPort;
  std::uint8_t thruLevel;
  std::uint8_t thruActivity;
  std::uint8_t pad5781;
  std::uint8_t curCompress;
  std::int8_t curVelocity;
  std::uint8_t curChannel;
  std::int8_t curTranspose;
  std::uint8_t curPort;
  std::int8_t entryTranspose;
  std::uint8_t meterLayer;
  std::uint8_t curTrackIndex;
  std::uint8_t curNote;
  std::uint8_t thruByteState;
  std::uint8_t thruStatus;
  std::uint8_t lastStatusB;
  std::uint8_t lastStatusA;
  std::uint8_t pad5795;
  std::uint8_t longMsgDone;
  // Puts sysexInProgress on 5798 and so engineClockMs on 5800, a multiple of 4.
  std::uint8_t pad5797;
  std::int16_t sysexInProgress;
  std::int32_t engineClockMs;
};

#pragma pack(pop)

// The record as this deliverable sees it: at the start of the arena.
inline EngineState& engineState() { return *reinterpret_cast<EngineState*>(arenaBase); }

// Whole reads and writes of fields that two threads share. Relaxed is enough for flags and
// counters; a field that publishes others (mixerFlushPort after the pending values) uses release
// on store and acquire on load. The field must sit at its natural alignment in the record.
template <class T>
inline T sharedLoad(const T* field, std::memory_order order = std::memory_order_relaxed) {
  // The const_cast is there because atomic_ref is built on a non-const object; a load does not
  // change the field. The order passed in must be one a load may have, so neither release nor
  // acq_rel.
  return std::atomic_ref<T>(*const_cast<T*>(field)).load(order);
}
// T is deduced from both the field and the value, so the two types must match exactly. A plain 1
// is an int and does not compile for a byte field, hence std::uint8_t{1} at the callers.
template <class T>
inline void sharedStore(T* field, T value, std::memory_order order = std::memory_order_relaxed) {
  std::atomic_ref<T>(*field).store(value, order);
}

static_assert(sizeof(MixerParam) == 96);
static_assert(sizeof(MixerPort) == 708);
static_assert(offsetof(MixerPort, anySolo) == 576);
static_assert(offsetof(MixerPort, chanSolo) == 578);
static_assert(offsetof(MixerPort, chanMute) == 610);
static_assert(offsetof(MixerPort, group) == 642);
static_assert(offsetof(MixerPort, groupOverflow) == 674);
static_assert(offsetof(MixerPort, volumeSeen) == 706);
// Holds only under the packing: with natural alignment the record would take 8 bytes, and the 288
// records of the chase table 2304 instead of 1728.
static_assert(sizeof(ChaseRecord) == 6);

// The message is the field's name, so after a size change the first assertion to fail points just
// behind the cause: widening takeIndex by a byte is reported at trackActivity. Pads have no
// assertion of their own and are held in place by their neighbours.
#define VLM_STATE_AT(field, offset) static_assert(offsetof(EngineState, field) == (offset), #field)
VLM_STATE_AT(ccBankMsb, 0);
VLM_STATE_AT(ccBankLsb, 1);
VLM_STATE_AT(ccPan, 2);
VLM_STATE_AT(ccReverb, 3);
VLM_STATE_AT(ccChorus, 4);
VLM_STATE_AT(ccVolume, 5);
VLM_STATE_AT(mixer, 6);
// Subscripted entries such as this one check the stride of an array as well as its start: 6 + 708
// = 714.
VLM_STATE_AT(mixer[1], 714);
VLM_STATE_AT(mixerFlushPort, 1422);
VLM_STATE_AT(mixerChangedPorts, 1424);
VLM_STATE_AT(chanNoteSeen, 1426);
VLM_STATE_AT(chanNoteSeen[1], 1426 + 128);
VLM_STATE_AT(currentTrack, 1682);
VLM_STATE_AT(recordPattern, 1684);
VLM_STATE_AT(currentPattern, 1686);
VLM_STATE_AT(recordByLocator, 1688);
VLM_STATE_AT(trackTable, 1690);
VLM_STATE_AT(arrangement, 1694);
VLM_STATE_AT(curEntry, 1698);
VLM_STATE_AT(parallelEntry, 1702);
VLM_STATE_AT(takeEntry, 1706);
VLM_STATE_AT(cycleEntry, 1710);
VLM_STATE_AT(parallelEntryRestart, 1714);
VLM_STATE_AT(stopped, 1718);
VLM_STATE_AT(tickPos, 1720);
VLM_STATE_AT(tickTarget, 1724);
VLM_STATE_AT(subTickPos, 1728);
VLM_STATE_AT(tickStep, 1732);
VLM_STATE_AT(stepPos, 1736);
VLM_STATE_AT(stepInputOn, 1740);
VLM_STATE_AT(stepHeld, 1742);
VLM_STATE_AT(stepChordReady, 1744);
VLM_STATE_AT(stepPedal, 1746);
VLM_STATE_AT(stepCount, 1748);
VLM_STATE_AT(stepChordSize, 1750);
VLM_STATE_AT(stepChordPos, 1752);
VLM_STATE_AT(stepNotes, 1756);
VLM_STATE_AT(chase, 2056);
VLM_STATE_AT(chase[1], 2056 + 864);
// One channel's share of the table, 9 records of 6 bytes.
VLM_STATE_AT(chase[0][1], 2056 + 54);
VLM_STATE_AT(chaseRequest, 3784);
VLM_STATE_AT(punch, 3785);
VLM_STATE_AT(recTrackMuteSaved, 3786);
VLM_STATE_AT(punchState, 3788);
VLM_STATE_AT(recTrack, 3790);
VLM_STATE_AT(recArmed, 3792);
VLM_STATE_AT(dropIn, 3794);
VLM_STATE_AT(dropInPos, 3796);
VLM_STATE_AT(timerId, 3800);
VLM_STATE_AT(timerPeriod, 3802);
VLM_STATE_AT(timerInterval, 3804);
VLM_STATE_AT(timerCaps, 3806);
VLM_STATE_AT(hMidiOutA, 3810);
VLM_STATE_AT(hMidiOutB, 3812);
VLM_STATE_AT(longHdrA, 3814);
VLM_STATE_AT(longHdrB, 3818);
VLM_STATE_AT(hMidiIn, 3822);
VLM_STATE_AT(inHdr, 3824);
VLM_STATE_AT(inHdrReturned, 3888);
VLM_STATE_AT(deviceA, 3892);
VLM_STATE_AT(deviceB, 3894);
VLM_STATE_AT(deviceIn, 3896);
VLM_STATE_AT(inNames, 3898);
VLM_STATE_AT(inNameCount, 3902);
VLM_STATE_AT(outNames, 3904);
VLM_STATE_AT(outNameCount, 3908);
VLM_STATE_AT(outMapper, 3910);
VLM_STATE_AT(inMapper, 3912);
VLM_STATE_AT(deviceMissing, 3914);
VLM_STATE_AT(memBlocksFree, 3916);
VLM_STATE_AT(memBlocksWanted, 3918);
// Must stay even: freeChunksNow does an atomic exchange on this 16-bit word.
VLM_STATE_AT(timerBusy, 3920);
VLM_STATE_AT(inputBusy, 3922);
VLM_STATE_AT(hwndMain, 3938);
VLM_STATE_AT(freeChunks, 3942);
VLM_STATE_AT(writeChunk, 3946);
VLM_STATE_AT(freeFirst, 3950);
VLM_STATE_AT(freeLast, 3954);
VLM_STATE_AT(recStart, 3958);
VLM_STATE_AT(fixedSignature, 3962);
VLM_STATE_AT(signatureTrack, 3986);
VLM_STATE_AT(signatureInForce, 4010);
VLM_STATE_AT(tempoTrack, 4034);
VLM_STATE_AT(playEnableMain, 4058);
VLM_STATE_AT(playEnableParallel, 4082);
VLM_STATE_AT(playEnableTake, 4106);
VLM_STATE_AT(noTransposeA, 4130);
VLM_STATE_AT(noTransposeB, 4146);
VLM_STATE_AT(bit16, 4162);
VLM_STATE_AT(bit32, 4194);
VLM_STATE_AT(thruNotesWrite, 4322);
VLM_STATE_AT(thruNotesStart, 4326);
VLM_STATE_AT(posChangedExternally, 4332);
VLM_STATE_AT(thruPort, 4334);
VLM_STATE_AT(recordOffset, 4336);
VLM_STATE_AT(leftLocator, 4340);
VLM_STATE_AT(rightLocator, 4344);
VLM_STATE_AT(cycleJumped, 4348);
VLM_STATE_AT(tempoTrackOn, 4349);
VLM_STATE_AT(trackTempo, 4350);
VLM_STATE_AT(extTempo, 4352);
VLM_STATE_AT(extTickBudget, 4354);
VLM_STATE_AT(entryPattern, 4356);
VLM_STATE_AT(curPatternShown, 4358);
VLM_STATE_AT(songPosition, 4359);
VLM_STATE_AT(recordEntry, 4360);
VLM_STATE_AT(songStopReached, 4361);
VLM_STATE_AT(takeRecording, 4362);
VLM_STATE_AT(internalRecPort, 4363);
VLM_STATE_AT(recording, 4364);
VLM_STATE_AT(clockDelay, 4366);
VLM_STATE_AT(lastSentPosition, 4370);
VLM_STATE_AT(clockOut, 4374);
VLM_STATE_AT(extSync, 4375);
VLM_STATE_AT(cycle, 4376);
VLM_STATE_AT(signatureTrackOn, 4378);
VLM_STATE_AT(editParallel, 4380);
VLM_STATE_AT(notesWriteMain, 4382);
VLM_STATE_AT(notesStartMain, 4478);
VLM_STATE_AT(notesWriteParallel, 4574);
VLM_STATE_AT(notesStartParallel, 4670);
VLM_STATE_AT(notesWriteTake, 4766);
VLM_STATE_AT(notesStartTake, 4862);
VLM_STATE_AT(trackPosMain, 4958);
VLM_STATE_AT(trackPosParallel, 5054);
VLM_STATE_AT(trackPosTake, 5150);
VLM_STATE_AT(restartPosMain, 5246);
VLM_STATE_AT(restartEventMain, 5342);
VLM_STATE_AT(restartPosParallel, 5438);
VLM_STATE_AT(restartEventParallel, 5534);
VLM_STATE_AT(sysexBytesIn, 5630);
VLM_STATE_AT(sysexStarted, 5634);
VLM_STATE_AT(sysexOpen, 5636);
VLM_STATE_AT(sysexRing, 5638);
VLM_STATE_AT(inRing, 5642);
VLM_STATE_AT(takeMask, 5646);
VLM_STATE_AT(takeStopped, 5649);
VLM_STATE_AT(songMode, 5650);
VLM_STATE_AT(maxLengthReached, 5651);
VLM_STATE_AT(takeIndex, 5655);
VLM_STATE_AT(trackActivity, 5656);
VLM_STATE_AT(trackLevel, 5680);
VLM_STATE_AT(reqAllNotesOff, 5704);
VLM_STATE_AT(reqTrackNotesOff, 5705);
VLM_STATE_AT(reqLayer, 5706);
VLM_STATE_AT(reqTrack, 5707);
VLM_STATE_AT(reqThruNotesOff, 5708);
VLM_STATE_AT(reqAllNotesOffCc, 5709);
VLM_STATE_AT(reqResetControllers, 5710);
VLM_STATE_AT(reqVolumeMax, 5711);
VLM_STATE_AT(recWrite, 5712);
VLM_STATE_AT(recordingActive, 5716);
VLM_STATE_AT(recordPending, 5717);
VLM_STATE_AT(somethingRecorded, 5718);
VLM_STATE_AT(takeHasData, 5719);
VLM_STATE_AT(recordSpace, 5720);
VLM_STATE_AT(thruChannel, 5721);
VLM_STATE_AT(thruTranspose, 5722);
VLM_STATE_AT(thruVelocity, 5723);
VLM_STATE_AT(thruCompress, 5724);
VLM_STATE_AT(midiThru, 5725);
VLM_STATE_AT(remapOn, 5726);
VLM_STATE_AT(remapFrom, 5727);
VLM_STATE_AT(remapTo, 5728);
VLM_STATE_AT(extStarted, 5730);
VLM_STATE_AT(extStoppedFlag, 5731);
VLM_STATE_AT(extContinued, 5732);
VLM_STATE_AT(filterSysex, 5733);
VLM_STATE_AT(thruOffChannel, 5734);
VLM_STATE_AT(filterProgram, 5735);
VLM_STATE_AT(filterNotes, 5736);
VLM_STATE_AT(filterCtrl1, 5737);
VLM_STATE_AT(filterCtrl2, 5738);
VLM_STATE_AT(filterChanPress, 5739);
VLM_STATE_AT(filterPolyPress, 5740);
VLM_STATE_AT(filterPitchWheel, 5741);
VLM_STATE_AT(reqSendOne, 5742);
VLM_STATE_AT(oneStatus, 5743);
VLM_STATE_AT(oneData1, 5744);
VLM_STATE_AT(oneData2, 5745);
VLM_STATE_AT(onePort, 5746);
VLM_STATE_AT(tickStepFraction, 5748);
VLM_STATE_AT(beatsPerBar, 5764);
VLM_STATE_AT(beatIndex, 5766);
VLM_STATE_AT(beatTicks, 5768);
VLM_STATE_AT(tickInBeat, 5770);
VLM_STATE_AT(clickRecording, 5772);
VLM_STATE_AT(clickPlaying, 5773);
VLM_STATE_AT(clickOn, 5774);
VLM_STATE_AT(clickChannel, 5775);
VLM_STATE_AT(clickNote, 5776);
VLM_STATE_AT(clickVelocity, 5777);
VLM_STATE_AT(clickPort, 5778);
VLM_STATE_AT(thruLevel, 5779);
VLM_STATE_AT(thruActivity, 5780);
VLM_STATE_AT(curCompress, 5782);
VLM_STATE_AT(curVelocity, 5783);
VLM_STATE_AT(curChannel, 5784);
VLM_STATE_AT(curTranspose, 5785);
VLM_STATE_AT(curPort, 5786);
VLM_STATE_AT(entryTranspose, 5787);
VLM_STATE_AT(meterLayer, 5788);
VLM_STATE_AT(curTrackIndex, 5789);
VLM_STATE_AT(curNote, 5790);
VLM_STATE_AT(thruByteState, 5791);
VLM_STATE_AT(thruStatus, 5792);
VLM_STATE_AT(lastStatusB, 5793);
VLM_STATE_AT(lastStatusA, 5794);
VLM_STATE_AT(longMsgDone, 5796);
VLM_STATE_AT(sysexInProgress, 5798);
VLM_STATE_AT(engineClockMs, 5800);
#undef VLM_STATE_AT
// Catches growth behind the last field. The record must also end below END_SENTINEL_SLOT, at
// 0x2000 (8192) in the same frame, or its fields would overlap the sentinel slot.
static_assert(sizeof(EngineState) == 5804);

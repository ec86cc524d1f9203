// The output primitives and the services the program asks for through request fields.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "engine/byte_ring.h"
#include "model/chain_walk.h"
#include "tests/engine/playback_fixture.h"

namespace {

using OutputTest = PlaybackFixture;

std::vector<std::uint8_t> drainInputRing() {
  std::vector<std::uint8_t> out;
  std::uint8_t b = 0;
  while (shortInputRing().take(b)) out.push_back(b);
  return out;
}

TEST_F(OutputTest, MixerCurrentValuesFollowWhatWasSent) {
  EngineState& s = engineState();
  struct Case {
    const char* what;
    std::uint8_t status, data1, data2;
    int param;     // MixerParamIndex, -1: nothing kept
    int expected;  // the current value afterwards
  };
  // The rows run in order and the bank rows build on each other, so they cannot be shuffled. The
  // bank is kept as MSB * 128 + LSB, and each half replaces only its own seven bits: MSB 2 gives
  // 256, LSB 5 then 261, LSB 9 then 265, and LSB 0 again 256.
  const Case cases[] = {
      {"volume", 0xB3, 7, 100, MIX_VOLUME, 100},
      {"pan", 0xB3, 10, 20, MIX_PAN, 20},
      {"reverb", 0xB3, 91, 30, MIX_REVERB, 30},
      {"chorus", 0xB3, 93, 40, MIX_CHORUS, 40},
      {"program", 0xC3, 17, 0, MIX_PROGRAM, 17},
      {"bank MSB sets the upper seven bits", 0xB3, 0, 2, MIX_BANK, 256},
      {"bank LSB sets the low seven bits", 0xB3, 32, 5, MIX_BANK, 261},
      {"a second bank LSB replaces them", 0xB3, 32, 9, MIX_BANK, 265},
      {"bank LSB 0", 0xB3, 32, 0, MIX_BANK, 256},
      {"bank MSB 127", 0xB3, 0, 127, MIX_BANK, 127 << 7},
      {"bank LSB 127 gives 0x3FFF", 0xB3, 32, 127, MIX_BANK, 0x3FFF},
      {"bank LSB 1 after it", 0xB3, 32, 1, MIX_BANK, (127 << 7) | 1},
      {"expression is not a mixer value", 0xB3, 11, 99, -1, 0},
  };
  for (const Case& c : cases) {
    // Cleared before each send, so that the bit checked below comes from this row alone.
    s.mixerChangedPorts = 0;
    sendPlain(PORT_B, c.status, c.data1, c.data2);
    if (c.param < 0) {
      EXPECT_EQ(+s.mixerChangedPorts, 0) << c.what;
      continue;
    }
    EXPECT_EQ(+s.mixer[PORT_B].param[c.param].mixCurrent[3], c.expected) << c.what;
    EXPECT_EQ(+s.mixerChangedPorts, 2) << c.what << ": only port B's bit";
  }
  // sendRaw keeps nothing; sendEcho keeps like sendPlain.
  sendRaw(PORT_A, 0xB0, 7, 55);
  EXPECT_EQ(+s.mixer[PORT_A].param[MIX_VOLUME].mixCurrent[0], 0);
  sendEcho(PORT_A, 0xB0, 7, 55);
  EXPECT_EQ(+s.mixer[PORT_A].param[MIX_VOLUME].mixCurrent[0], 55);
}

// volumeSeen at 0 means that the mixer awaits a volume. The next controller 7 sets the port's
// groupOverflow entries to 0 and volumeSeen to 1; a pan does not, and neither does a second
// volume.
TEST_F(OutputTest, AVolumeSentWhileTheMixerAwaitsOneClearsTheGroupOverflow) {
  EngineState& s = engineState();
  MixerPort& port = s.mixer[PORT_A];
  for (std::int16_t& o : port.groupOverflow) o = 9;
  port.volumeSeen = 0;
  sendPlain(PORT_A, 0xB0, 10, 64);  // pan: no effect on the group
  EXPECT_EQ(+port.groupOverflow[5], 9);
  sendPlain(PORT_A, 0xB0, 7, 90);
  for (std::int16_t o : port.groupOverflow) EXPECT_EQ(o, 0);
  EXPECT_EQ(+port.volumeSeen, 1);
  for (std::int16_t& o : port.groupOverflow) o = 9;
  sendPlain(PORT_A, 0xB0, 7, 91);  // volumeSeen already 1: left alone
  EXPECT_EQ(+port.groupOverflow[0], 9);
}

TEST_F(OutputTest, InternalRecordingCopiesEchoedMessagesIntoTheInputRing) {
  EngineState& s = engineState();
  // internalRecPort counts the ports from 1, and 0 turns internal recording off.
  s.internalRecPort = 2;  // port B
  sendEcho(PORT_A, 0x90, 60, 100);  // other port: not copied
  sendEcho(PORT_B, 0x91, 61, 101);
  sendEcho(PORT_B, 0xC1, 5, 0);  // program change: two bytes
  sendPlain(PORT_B, 0x92, 62, 102);  // plain: never copied
  // A program change must enter the ring as two bytes. A trailing 0 would be read under running
  // status as a second program change, to program 0.
  EXPECT_EQ(drainInputRing(), (std::vector<std::uint8_t>{0x91, 61, 101, 0xC1, 5}));
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0x91, 61, 101}, {0xC1, 5, 0}, {0x92, 62, 102}}));
}

TEST_F(OutputTest, AClosedPortSendsNothingButKeepsNoteListsAndMixerValues) {
  EngineState& s = engineState();
  const std::int16_t handleB = s.hMidiOutB;
  s.hMidiOutB = 0;
  const NoteList list = trackNoteList(0, 4);
  sendEcho(PORT_B, 0x94, 60, 100);
  addSoundingNote(list, PORT_B, 0x94, 60, 100);
  sendEcho(PORT_B, 0xB4, 7, 33);
  EXPECT_TRUE(sent(PORT_B).empty());
  EXPECT_EQ(soundingNoteCount(list), 1);
  EXPECT_EQ(+s.mixer[PORT_B].param[MIX_VOLUME].mixCurrent[4], 33);
  // The handle is put back before the flush, so the note listed while the port was closed still
  // gets its release: status 0x94 turns into 0x84, with release velocity 64.
  s.hMidiOutB = handleB;
  flushNotes(list);
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0x84, 60, 64}}));
}

// Entries are kept per strike: two of note 60 and one of 64 make three, 0x85 takes away one 60 and
// velocity 0 takes away 64, leaving one 60. Only the flush sends anything.
TEST_F(OutputTest, NoteListsPairNoteOnsWithNoteOffsAndFlushWhatIsLeft) {
  const NoteList list = trackNoteList(1, 7);
  addSoundingNote(list, PORT_B, 0x95, 60, 100);
  addSoundingNote(list, PORT_B, 0x95, 60, 90);  // the same note again
  addSoundingNote(list, PORT_B, 0x95, 64, 80);
  addSoundingNote(list, PORT_B, 0x85, 60, 0);   // one note-off
  addSoundingNote(list, PORT_B, 0x95, 64, 0);   // velocity 0 is a note-off
  EXPECT_EQ(soundingNoteCount(list), 1);
  flushNotes(list);
  EXPECT_EQ(soundingNoteCount(list), 0);
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0x85, 60, 64}}));
  EXPECT_TRUE(sent(PORT_A).empty());
}

// When the list is full the newest note takes the last place; the note that held it ends at once
// (a repeat of that same note needs no note-off), so nothing is left sounding after the flush.
TEST_F(OutputTest, AFullNoteListEndsTheNoteWhosePlaceItGivesAway) {
  const NoteList list = trackNoteList(2, 0);
  // The list has 45 places. Notes 0 to 44 fill them; 45 then takes the last place from 44, and 46
  // takes it from 45.
  for (int note = 0; note < NOTE_LIST_MAX_ENTRIES + 2; ++note) addSoundingNote(list, PORT_A, 0x90, note, 100);
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0x80, 44, 64}, {0x80, 45, 64}})) << "notes 44 and 45 gave their place";
  addSoundingNote(list, PORT_A, 0x90, 46, 90);  // note 46 again, in its own place
  EXPECT_EQ(bytes(PORT_A).size(), 2u);
  EXPECT_EQ(soundingNoteCount(list), NOTE_LIST_MAX_ENTRIES);
  // An entry takes two cells, so 45 entries end at index 90, where the 0 that closes the list must
  // survive even when the list is full.
  EXPECT_EQ(farToHost(list.start)[2 * NOTE_LIST_MAX_ENTRIES], 0) << "the list stays ended within its 100 bytes";
  flushNotes(list);
  const std::vector<Bytes> offs = bytes(PORT_A);
  // Two releases sent when places were given away and 45 from the flush make 47, one for each note
  // from 0 to 46. The flush goes in list order, so index 2 + 44 is the last place.
  ASSERT_EQ(offs.size(), static_cast<std::size_t>(NOTE_LIST_MAX_ENTRIES + 2));
  EXPECT_EQ(offs[2 + 43], (Bytes{0x80, 43, 64}));
  EXPECT_EQ(offs[2 + 44], (Bytes{0x80, 46, 64})) << "the last note took the 45th place";
  // Every note-on sent had its note-off.
  for (int note = 0; note < NOTE_LIST_MAX_ENTRIES + 2; ++note)
    EXPECT_NE(std::find(offs.begin(), offs.end(), Bytes{0x80, static_cast<std::uint8_t>(note), 64}), offs.end()) << note;
}

TEST_F(OutputTest, SustainIsReleasedOnlyWhereAPedalIsHeld) {
  EngineState& s = engineState();
  noteSustain(PORT_A, 3, 127);
  noteSustain(PORT_B, 3, 64);
  noteSustain(PORT_B, 4, 63);  // below 64: up
  s.lastStatusA = 0x93;
  s.lastStatusB = 0x93;
  releaseSustain(PORT_A, 16);  // channel OFF: nothing
  EXPECT_TRUE(sustainHeld(PORT_A, 3));
  releaseSustain(PORT_A, 3);
  EXPECT_FALSE(sustainHeld(PORT_A, 3));
  // Both ports lose their kept status, although only port A had a pedal released.
  EXPECT_EQ(+s.lastStatusA, 0);
  EXPECT_EQ(+s.lastStatusB, 0);
  // Only channel 3 of port B is still down. Port A's single message is the one from releaseSustain
  // above, so a pedal already released is not released again.
  releaseAllSustain();
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB3, 64, 0}}));
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0xB3, 64, 0}}));
}

TEST_F(OutputTest, ResetControllersSendsExactlyFiveMessagesAChannelOnEachPort) {
  sharedStore(&engineState().reqResetControllers, std::uint8_t{1});
  advance(30);
  EXPECT_EQ(+engineState().reqResetControllers, 0);
  for (int port = PORT_A; port <= PORT_B; ++port) {
    std::vector<Bytes> expected;
    // Five messages on 16 channels make 80 a port: the pitch wheel to its centre (0, 64), then
    // modulation, channel pressure and sustain to 0, then all notes off, controller 123.
    for (int ch = 0; ch < 16; ++ch) {
      expected.push_back({0xE0 | ch, 0, 64});
      expected.push_back({0xB0 | ch, 1, 0});
      expected.push_back({0xD0 | ch, 0, 0});
      expected.push_back({0xB0 | ch, 64, 0});
      expected.push_back({0xB0 | ch, 123, 0});
    }
    EXPECT_EQ(bytes(port), expected) << "port " << port;
  }
}

// All notes off goes through the lists by layer and then track, not in the order the notes were
// added: 50 from (0, 1), 52 from (1, 5), 51 from (2, 23), then the held pedal. The track request
// after it finds its list empty, so 52 is not released twice.
TEST_F(OutputTest, HousekeepingServesItsRequestsInOrder) {
  EngineState& s = engineState();
  addSoundingNote(trackNoteList(0, 1), PORT_A, 0x91, 50, 100);
  addSoundingNote(trackNoteList(2, 23), PORT_A, 0x97, 51, 100);
  addSoundingNote(trackNoteList(1, 5), PORT_A, 0x95, 52, 100);
  noteSustain(PORT_A, 9, 127);
  addSoundingNote(thruNoteList(), PORT_B, 0x9A, 53, 100);  // the thru list keeps its port too
  s.reqAllNotesOff = 1;
  s.reqTrackNotesOff = 1;  // already flushed by the first
  s.reqLayer = 1;
  s.reqTrack = 5;
  s.reqThruNotesOff = 1;
  s.reqVolumeMax = 1;
  advance(30);
  EXPECT_EQ(s.reqAllNotesOff + s.reqTrackNotesOff + s.reqThruNotesOff + s.reqVolumeMax, 0);
  std::vector<Bytes> expectedA = {{0x81, 50, 64}, {0x85, 52, 64}, {0x87, 51, 64}, {0xB9, 64, 0}};
  std::vector<Bytes> expectedB = {{0x8A, 53, 64}};
  for (int ch = 0; ch < 16; ++ch) expectedA.push_back({0xB0 | ch, 7, 127});
  for (int ch = 0; ch < 16; ++ch) expectedB.push_back({0xB0 | ch, 7, 127});
  EXPECT_EQ(bytes(PORT_A), expectedA);
  EXPECT_EQ(bytes(PORT_B), expectedB);
  EXPECT_EQ(soundingNoteCount(thruNoteList()), 0);

  clearSent();
  s.reqAllNotesOffCc = 1;
  advance(30);
  std::vector<Bytes> cc;
  for (int ch = 0; ch < 16; ++ch) cc.push_back({0xB0 | ch, 123, 0});
  EXPECT_EQ(bytes(PORT_A), cc);
  EXPECT_EQ(bytes(PORT_B), cc);
}

// A device whose queue is full refuses the releases too: each notes-off request stays set, with
// its notes still listed (and its pedal still down), until the device takes messages again; then
// it ends every note.
TEST_F(OutputTest, NotesOffRequestsWaitForADeviceThatRefusesAndThenEndEveryNote) {
  EngineState& s = engineState();
  s.reqLayer = 1;
  s.reqTrack = 5;
  struct Case {
    const char* name;
    NoteList list;
    int port;
    std::uint8_t* request;
    bool pedal;
  };
  // reqLayer and reqTrack above select the list (1, 5) of the second row. The pedal is tested only
  // with all notes off, the request that also releases sustain.
  const Case cases[] = {
      {"all notes off", trackNoteList(2, 23), PORT_A, &s.reqAllNotesOff, true},
      {"one track's notes off", trackNoteList(1, 5), PORT_B, &s.reqTrackNotesOff, false},
      {"thru notes off", thruNoteList(), PORT_B, &s.reqThruNotesOff, false},
  };
  for (const Case& c : cases) {
    clearSent();
    addSoundingNote(c.list, c.port, 0x93, 60, 100);
    addSoundingNote(c.list, c.port, 0x93, 64, 100);
    if (c.pedal) noteSustain(c.port, 9, 127);
    setLoopbackQueueFull(true);
    // A refused release must stay in the list: the entry and the request that is still set are
    // what make a later pass try again.
    sharedStore(c.request, std::uint8_t{1});
    advance(30);
    EXPECT_EQ(+sharedLoad(c.request), 1) << c.name << ": not done while the device refuses";
    EXPECT_EQ(soundingNoteCount(c.list), 2) << c.name;
    EXPECT_EQ(sustainHeld(c.port, 9), c.pedal) << c.name;
    EXPECT_TRUE(bytes(c.port).empty()) << c.name;

    setLoopbackQueueFull(false);
    advance(30);
    EXPECT_EQ(+sharedLoad(c.request), 0) << c.name;
    EXPECT_EQ(soundingNoteCount(c.list), 0) << c.name;
    std::vector<Bytes> expected = {{0x83, 60, 64}, {0x83, 64, 64}};
    if (c.pedal) expected.push_back({0xB9, 64, 0});
    EXPECT_EQ(bytes(c.port), expected) << c.name << ": each release once";
  }
}

TEST_F(OutputTest, TheMixerFlushSendsPendingValuesAndForgetsThem) {
  EngineState& s = engineState();
  MixerPort& mixer = s.mixer[PORT_B];
  // Bank 3 * 128 + 5 = 389 goes out as MSB 3 and LSB 5, ahead of the program, since a bank select
  // takes effect with the program change that follows it. The channels are worked through in turn,
  // so channel 7's program comes last.
  mixer.param[MIX_BANK].mixPending[2] = 3 * 128 + 5;
  // Program 40 waits in mixSecond and goes out although the test puts no program into mixPending
  // for channel 2.
  mixer.param[MIX_PROGRAM].mixSecond[2] = 40;
  mixer.param[MIX_VOLUME].mixPending[2] = 100;
  mixer.param[MIX_PAN].mixPending[2] = 10;
  mixer.param[MIX_REVERB].mixPending[2] = 20;
  mixer.param[MIX_CHORUS].mixPending[2] = 30;
  mixer.param[MIX_PROGRAM].mixPending[7] = 12;
  requestMixerFlush(PORT_B);
  advance(30);
  EXPECT_EQ(+s.mixerFlushPort, -1);
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0xB2, 0, 3}, {0xB2, 32, 5}, {0xC2, 40, 0}, {0xB2, 7, 100},
                                               {0xB2, 10, 10}, {0xB2, 91, 20}, {0xB2, 93, 30}, {0xC7, 12, 0}}));
  // The value -1 marks nothing pending, so another flush has nothing to repeat.
  for (const MixerParam& p : mixer.param) EXPECT_EQ(p.mixPending[2], -1);
  EXPECT_EQ(+mixer.param[MIX_VOLUME].mixCurrent[2], 0) << "a raw send keeps no current value";

  // While recording the values go into the input ring, to be recorded and heard through thru.
  clearSent();
  // With recording on, the flush fills the ring in the same order, program before volume, and
  // sends nothing itself. The program change again takes two bytes.
  s.recording = 1;
  mixer.param[MIX_VOLUME].mixPending[0] = 64;
  mixer.param[MIX_PROGRAM].mixPending[0] = 3;
  requestMixerFlush(PORT_B);
  advance(30);
  EXPECT_TRUE(sent(PORT_B).empty());
  EXPECT_EQ(drainInputRing(), (std::vector<std::uint8_t>{0xC0, 3, 0xB0, 7, 64}));
}

TEST_F(OutputTest, AnAuditionNoteEndsAfter250MsOrJustBeforeTheNextAudition) {
  EngineState& s = engineState();
  program([] { requestSingleMessage(0x93, 60, 100, 0); });
  // The last argument is the port, 0 for A and 1 for B. The second request comes 30 ms after the
  // first, well within 250 ms, so the first note is ended early; its note-off is a note-on with
  // velocity 0.
  advance(30);
  program([] { requestSingleMessage(0x93, 62, 90, 0); });
  advance(30);
  const std::vector<Sent> first = sent(PORT_A);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ((Bytes{first[0].status, first[0].data1, first[0].data2}), (Bytes{0x93, 60, 100}));
  EXPECT_EQ((Bytes{first[1].status, first[1].data1, first[1].data2}), (Bytes{0x93, 60, 0}));
  EXPECT_EQ((Bytes{first[2].status, first[2].data1, first[2].data2}), (Bytes{0x93, 62, 90}));
  EXPECT_EQ(first[1].timeMs, first[2].timeMs) << "the first note-off goes just before the second note";
  const std::uint32_t secondAt = first[2].timeMs;

  advance(300);
  const std::vector<Sent> all = sent(PORT_A);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ((Bytes{all[3].status, all[3].data1, all[3].data2}), (Bytes{0x93, 62, 0}));
  EXPECT_GE(all[3].timeMs - secondAt, AUDITION_NOTE_MS);
  EXPECT_LT(all[3].timeMs - secondAt, AUDITION_NOTE_MS + 30) << "within a housekeeping pass";

  // A message that is no note has no note-off.
  clearSent();
  program([] { requestSingleMessage(0xB1, 7, 80, 1); });
  // 400 ms are longer than the 250 ms of a note and a housekeeping pass together, so a note-off
  // armed by mistake would show up.
  advance(400);
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0xB1, 7, 80}}));
  EXPECT_EQ(+s.reqSendOne, 0);
}

TEST_F(OutputTest, TheChaseSendsEachChannelsRecordsInItsOrder) {
  EngineState& s = engineState();
  // A position of -1 marks a record as empty. With every record emptied first, only the ten set
  // below may be sent.
  for (auto& port : s.chase)
    for (auto& channel : port)
      for (ChaseRecord& r : channel) r.position = -1;
  auto set = [&](int port, int ch, int record, int status, int value) {
    s.chase[port][ch][record] = {3072, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(value)};
  };
  set(PORT_A, 1, CHASE_PITCH_WHEEL, 0xE1, 70);
  set(PORT_A, 1, CHASE_PROGRAM, 0xC1, 5);
  set(PORT_A, 1, CHASE_CHORUS, 0xB1, 1);
  set(PORT_A, 1, CHASE_EXPRESSION, 0xB1, 2);
  set(PORT_A, 1, CHASE_PAN, 0xB1, 3);
  set(PORT_A, 1, CHASE_REVERB, 0xB1, 4);
  set(PORT_A, 1, CHASE_VOLUME, 0xB1, 6);
  set(PORT_A, 1, CHASE_BANK_LSB, 0xB1, 7);
  set(PORT_A, 1, CHASE_BANK_MSB, 0xB1, 8);
  set(PORT_B, 0, CHASE_VOLUME, 0xB0, 9);
  requestChase();
  advance(6);
  EXPECT_EQ(+s.chaseRequest, 0);
  // The records were set nearly backwards to show that the order is the chase's own, with the bank
  // before the program it applies to. A record keeps one value: for the pitch wheel that is the
  // upper byte, 70, sent with 64 as the lower.
  EXPECT_EQ(bytes(PORT_A), (std::vector<Bytes>{{0xB1, 0, 8}, {0xB1, 32, 7}, {0xC1, 5, 0}, {0xB1, 7, 6}, {0xB1, 91, 4},
                                               {0xB1, 10, 3}, {0xB1, 11, 2}, {0xB1, 93, 1}, {0xE1, 64, 70}}));
  EXPECT_EQ(bytes(PORT_B), (std::vector<Bytes>{{0xB0, 7, 9}}));
}

TEST_F(OutputTest, SystemExclusiveLeavesInPiecesOfAThousandBytes) {
  struct Case {
    std::size_t total;  // F0 .. F7
    std::vector<std::size_t> pieces;
  };
  // The total includes F0 and F7. With 1001 bytes the first piece is full and F7 leaves alone in a
  // second piece of one byte.
  const Case cases[] = {{2500, {1000, 1000, 500}}, {1000, {1000}}, {1001, {1000, 1}}, {3, {3}}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i + 2 < c.total; ++i) data.push_back(static_cast<std::uint8_t>(i % 128));
    data.push_back(0xF7);
    // The note-on gives the cursor check something to find right behind the last slot of the
    // message.
    installTrack(0, 0, {sysex(3072, data), noteOn(3072, 0, 60, 100)});
    clearSent();
    const FarPtr head = track(0, 0).firstEvent;
    const FarPtr last = sendSysex(head, PORT_A, 0);
    std::vector<std::uint8_t> joined;
    EXPECT_EQ(longLengths(PORT_A, &joined), c.pieces) << c.total;
    std::vector<std::uint8_t> expected = {0xF0};
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(joined, expected) << c.total;
    EXPECT_EQ(getKind(nextEvent(last)), 0x90) << "the cursor is left on the message's last slot";
    EXPECT_EQ(+engineState().trackLevel[0], 128);
  }
}

TEST_F(OutputTest, SystemExclusiveForAClosedPortIsPassedOver) {
  EngineState& s = engineState();
  const std::int16_t handleA = s.hMidiOutA;
  s.hMidiOutA = 0;
  // 1500 bytes take the event slot (2 bytes) and 250 continuation slots (1498 / 6, rounded up),
  // more than a chunk's 32 slots. The cursor must pass them all although nothing is sent, or
  // playback would go on in the middle of the message.
  std::vector<std::uint8_t> data(1500, 0x11);
  data.back() = 0xF7;
  installTrack(0, 0, {sysex(3072, data), noteOn(3072, 0, 60, 100)});
  const FarPtr last = sendSysex(track(0, 0).firstEvent, PORT_A, -1);
  s.hMidiOutA = handleA;
  EXPECT_TRUE(longLengths(PORT_A).empty());
  EXPECT_EQ(getKind(nextEvent(last)), 0x90);
  EXPECT_EQ(+s.longMsgDone, 1);
}

}  // namespace

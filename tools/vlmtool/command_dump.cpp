// vlmtool dump FILE: loads a song file and prints what it holds as one JSON object on stdout.
#include <cstdio>
#include <string>
#include <vector>

#include "model/engine_state.h"
#include "model/chain_walk.h"
#include "model/song_records.h"
#include "model/song_settings.h"
#include "tools/vlmtool/commands.h"
#include "tools/vlmtool/song_session.h"

namespace {

constexpr std::uint8_t SYSEX = 0xF0;
// A text event spreads its bytes over continuation slots as system exclusive does, but it ends at
// a 0 byte and not at F7.
constexpr std::uint8_t TEXT = 0xF3;
constexpr std::uint8_t SYSEX_END = 0xF7;
// The arrangement is written up to this fixed count, whether or not the entries play a pattern
// with data.
constexpr int DUMPED_ENTRIES = 32;

// A minimal JSON writer: keys and values in order, commas placed by nesting level.
class Json {
 public:
  // The stream is only borrowed; the writer never closes it.
  explicit Json(std::FILE* to) : out_(to) {}
  // Pass a key for a member of an object; leave it out for an array element or the outermost
  // value.
  void beginObject(const char* key = nullptr) { open(key, '{'); }
  void endObject() { close('}'); }
  void beginArray(const char* key = nullptr) { open(key, '['); }
  void endArray() { close(']'); }
  void number(const char* key, long long v) {
    item(key);
    std::fprintf(out_, "%lld", v);
  }
  void number(long long v) { number(nullptr, v); }
  // Bytes as Latin-1 characters, so that any name a file holds prints as valid UTF-8.
  void string(const char* key, const char* text, std::size_t max) {
    item(key);
    std::fputc('"', out_);
    // The limit is tested before the byte, so a name that fills its whole field without a 0 is not
    // read past its end.
    for (std::size_t i = 0; i < max && text[i]; ++i) {
      auto c = static_cast<unsigned char>(text[i]);
      if (c == '"' || c == '\\') std::fprintf(out_, "\\%c", c);
      else if (c < 0x20 || c >= 0x7F) std::fprintf(out_, "\\u%04x", c);
      else std::fputc(c, out_);
    }
    std::fputc('"', out_);
  }
  void finish() { std::fputc('\n', out_); }

 private:
  // Runs before every value and bracket. In {"a":1,"b":2} the flag is true at "a", so no comma is
  // written and the flag is cleared; at "b" it is false and the comma comes first. Keys are
  // written without escaping, so they must be plain text.
  void item(const char* key) {
    if (!first_.empty()) {
      if (!first_.back()) std::fputc(',', out_);
      first_.back() = false;
    }
    if (key) std::fprintf(out_, "\"%s\":", key);
  }
  // The comma and key belong to the enclosing level, so item() has to run before the new level is
  // pushed.
  void open(const char* key, char bracket) {
    item(key);
    std::fputc(bracket, out_);
    first_.push_back(true);
  }
  // Drops the innermost level, so each end call must match an earlier begin of the same sort; the
  // bracket type is not checked.
  void close(char bracket) {
    first_.pop_back();
    std::fputc(bracket, out_);
  }

  std::FILE* out_;
  // One flag for each open bracket, true until that level has its first item. It is empty only
  // outside the outermost object.
  std::vector<bool> first_;
};

// The data bytes of a system exclusive or text event: two in the head slot, six in each
// continuation slot behind it. System exclusive ends after its F7, text at its 0 byte.
std::vector<std::uint8_t> eventData(FarPtr head, bool sysex) {
  std::vector<std::uint8_t> data;
  // Stores one byte and returns false when the event is complete. The F7 is kept in the result,
  // while the 0 that ends a text is not.
  auto take = [&](std::uint8_t b) {
    if (!sysex && b == 0) return false;
    data.push_back(b);
    return !(sysex && b == SYSEX_END);
  };
  const std::uint8_t* bytes = farToHost(head);
  // Either head byte may already end the event, in which case the slots behind it must not be
  // read.
  if (!take(bytes[0]) || !take(bytes[1])) return data;
  // Also stops at the first slot that is not a continuation, so data without its end byte does not
  // run into the next event.
  for (FarPtr p = nextSlot(head); isContinuationKind(getKind(p)); p = nextSlot(p)) {
    bytes = farToHost(p);
    for (int i = 0; i < SLOT_SIZE; ++i)
      if (!take(bytes[i])) return data;
  }
  return data;
}

// An event's kind and data, after its time.
void dumpEventData(Json& json, FarPtr e) {
  std::uint8_t kind = getKind(e);
  json.number("kind", kind);
  if (kind == SYSEX) {
    json.beginArray("bytes");
    for (std::uint8_t b : eventData(e, true)) json.number(b);
    json.endArray();
  } else if (kind == TEXT) {
    // The collected text holds no 0 byte, so the string writer prints all of it.
    std::vector<std::uint8_t> text = eventData(e, false);
    std::string s(text.begin(), text.end());
    json.string("text", s.c_str(), s.size());
  } else {
    json.number("data1", getData1(e));
    json.number("data2", getData2(e));
  }
}

// The events of the chain from `first`, in chain order, as an array of objects: each event's
// time, then what `fields` writes of it.
template <class Fields>
void dumpEvents(Json& json, const char* key, FarPtr first, Fields fields) {
  json.beginArray(key);
  FarPtr p = first;
  // The chain may begin with a slot that is not an event; step over it so the loop only sees
  // events. An empty chain is left alone and gives an empty array.
  if (!isEventKind(getKind(p)) && !isChainEnd(p)) p = nextEvent(p);
  for (; !isChainEnd(p); p = nextEvent(p)) {
    json.beginObject();
    json.number("time", getTime(p));
    // Called with the event's object open, so it must write keyed members only.
    fields(p);
    json.endObject();
  }
  json.endArray();
}

void dumpTrack(Json& json, int pattern, int index) {
  const TrackRecord& t = trackRecord(pattern, index);
  json.beginObject();
  // Counts from 0, unlike the info command: index 2 here is track 3 there.
  json.number("index", index);
  json.string("name", t.name, 10);
  json.number("channel", t.channel);
  json.number("port", t.port);
  json.number("mute", t.mute);
  json.number("transpose", t.transpose);
  json.number("velocity", t.velocity);
  json.number("compress", t.compress);
  json.number("delay", t.delay);
  json.number("quantize", t.quantize);
  json.number("loopEnd", t.loopEnd);
  json.number("chunkCount", t.chunkCount);
  dumpEvents(json, "events", t.firstEvent, [&](FarPtr e) { dumpEventData(json, e); });
  json.endObject();
}

// In these chains the two data bytes of an event are the numerator and the denominator, so 3 and 4
// mean 3/4.
void dumpSignatures(Json& json, const char* key, const SpecialTrack& track) {
  dumpEvents(json, key, track.firstEvent, [&](FarPtr e) {
    json.number("numerator", getData1(e));
    json.number("denominator", getData2(e));
  });
}

void dumpSong(Json& json) {
  const EngineState& s = engineState();
  const SongSettings& ss = songSettings();
  json.beginObject();
  json.string("kind", "song", 4);
  json.number("currentPattern", s.currentPattern);
  json.number("songPosition", s.songPosition);
  json.number("songMode", s.songMode);
  json.number("leftLocator", s.leftLocator);
  json.number("rightLocator", s.rightLocator);
  // Only the low byte of the field is written.
  json.number("cycle", s.cycle & 0xFF);
  json.number("tempoTrackOn", s.tempoTrackOn);
  json.number("signatureTrackOn", s.signatureTrackOn);
  // Written as stored, in hundredths of a beat per minute: 12050 is 120.50. The tempo track's bpm
  // values below are whole beats.
  json.number("songTempo", ss.songTempo);
  json.number("editNoteLength", ss.editNoteLength);
  json.number("quantizeStrength", ss.quantizeStrength);
  json.number("swingFactor", ss.swingFactor);
  json.string("notePad", ss.notePadText, sizeof ss.notePadText);

  json.beginArray("patterns");
  // Every pattern gets an object even when it is empty, so its place in the array matches its
  // index. Empty tracks are left out, so a track has to be found by its "index" member.
  for (int p = 0; p < PATTERN_COUNT; ++p) {
    json.beginObject();
    json.number("index", p);
    json.string("name", patternRecord(p).name, 10);
    json.beginArray("tracks");
    for (int t = 0; t < TRACKS_PER_PATTERN; ++t)
      if (trackRecord(p, t).hasData) dumpTrack(json, p, t);
    json.endArray();
    json.endObject();
  }
  json.endArray();

  json.beginArray("arrangement");
  for (int i = 0; i < DUMPED_ENTRIES; ++i) {
    const ArrangementEntry& e = entryRecord(i);
    json.beginObject();
    json.number("index", i);
    json.number("pattern", e.patternNo);
    json.number("endTick", e.endTick);
    json.number("stop", e.stop);
    json.number("transpose", e.transpose);
    json.number("preStart", e.preStart);
    json.number("dropMask", e.dropMask);
    json.string("name", e.name, 10);
    json.endObject();
  }
  json.endArray();

  // A tempo event keeps its beats per minute in the slot's first byte.
  dumpEvents(json, "tempoTrack", s.tempoTrack.firstEvent, [&](FarPtr e) { json.number("bpm", getByte0(e)); });
  dumpSignatures(json, "signatureTrack", s.signatureTrack);
  dumpSignatures(json, "fixedSignature", s.fixedSignature);
  json.endObject();
  json.finish();
}

}  // namespace

const CommandHelp dumpHelp = {
    "dump", "print a song file as JSON, for scripts",
    "FILE.sng", 1, 1,
    "Prints what the song file holds as one JSON object on standard output, for scripts: the song's\n"
    "settings, every pattern with its tracks and their events, the arrangement, the tempo and\n"
    "signature tracks. 'vlmtool info' gives the same in a form to read.",
    {},
    false,
    "vlmtool dump song.sng | python3 -m json.tool",
};

// Takes the first operand without checking, so one must have been given.
int dumpRun(const CommandLine& line) {
  SongSession session;
  // The session has to be open before the song is loaded, and it stays in scope until the dump has
  // read the engine state. Both failures return before any JSON is begun.
  if (!session.open() || !loadSongFile(line.operands()[0])) return 1;
  Json json(stdout);
  dumpSong(json);
  return 0;
}

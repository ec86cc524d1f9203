/*
 * Turns MIDI numbers into display text. Programs come from a dense array indexed directly;
 * controllers and manufacturers are written as sparse lists that Table spreads into pointer arrays
 * at compile time. These lookups return pointers to string literals, which stay valid for the
 * whole run and must not be freed, whereas noteName builds a new string on each call. The tables
 * are constant, so the lookups need no set-up and no locking.
 */
#include "model/name_tables.h"

namespace {

// The position in the list is the program number, counted from 0, so inserting or removing a name
// shifts all that follow. A list with fewer than 128 names would still compile and leave null
// pointers at its end, which programName would then return.
const char* const PROGRAM_NAMES[128] = {
    "Ac Gr Piano",     "Br Ac Piano",     "El Gr Piano",      "Honky Piano",
    "El Piano 1",      "El Piano 2",      "Harpsichord",      "Clavinet",
    "Celesta",         "Glockenspiel",    "Music Box",        "Vibraphone",
    "Marimba",         "Xylophone",       "Tubular Bells",    "Dulcimer",
    "Draw Organ",      "Perc Organ",      "Rock Organ",       "Church Organ",
    "Reed Organ",      "Accordion",       "Harmonica",        "Tango Acordion",
    "Ac Guit Nyl",     "Ac Guit Steel",   "El Guit Jazz",     "El Guit Clean",
    "El Guit Mute",    "Overdr Guit",     "Dist Guit",        "Guit Harmonics",
    "Ac Bass",         "El Bass Fing",    "El Bass Pick",     "Fretless Bass",
    "Slap Bass 1",     "Slap Bass 2",     "Synth Bass 1",     "Synth Bass 2",
    "Violin",          "Viola",           "Cello",            "Contrabass",
    "Trem Strings",    "Pizz Strings",    "Orch Harp",        "Timpani",
    "String Ens 1",    "String Ens 2",    "Syn String 1",     "Syn String 2",
    "Choir Aahs",      "Voice Oohs",      "Synth Voice",      "Orch Hit",
    "Trumpet",         "Trombone",        "Tuba",             "Muted Trpt",
    "French Horn",     "Brass Section",   "SynthBrass 1",     "SynthBrass 2",
    "Soprano Sax",     "Alto Sax",        "Tenor Sax",        "Baritone Sax",
    "Oboe",            "English Horn",    "Bassoon",          "Clarinet",
    "Piccolo",         "Flute",           "Recorder",         "Pan Flute",
    "Blown Bottle",    "Shakuhachi",      "Whistle",          "Ocarina",
    "Lead 1 square",   "Lead 2 sawtooth", "Lead 3 calliope",  "Lead 4 chiff",
    "Lead 5 charang",  "Lead 6 voice",    "Lead 7 fifths",    "Lead 8 bass+lead",
    "Pad 1 new age",   "Pad 2 warm",      "Pad 3 polysynth",  "Pad 4 choir",
    "Pad 5 bowed",     "Pad 6 metallic",  "Pad 7 halo",       "Pad 8 sweep",
    "FX 1 rain",       "FX 2 soundtrack", "FX 3 crystal",     "FX 4 atmosphere",
    "FX 5 brightness", "FX 6 golblins",   "FX 7 echoes",      "FX 8 sci-fi",
    "Sitar",           "Banjo",           "Shamisen",         "Koto",
    "Kalimba",         "Bag pipe",        "Fiddle",           "Shanai",
    "Tinkle Bell",     "Agogo",           "Steel Drums",      "Woodblock",
    "Taiko Drum",      "Melodic Tom",     "Synth Drum",       "Reverse Cymbal",
    "Guit Fret Noise", "Breath Noise",    "Seashore",         "Bird Tweet",
    "Telephone Ring",  "Helicopter",      "Applause",         "Gunshot",
};

// One entry of a sparse list. The index may be negative, as for the sources placed before
// controller 0.
struct Named {
  int index;
  const char* name;
};

// The sources offered next to controllers, then the controllers that have a name.
constexpr Named CONTROLLERS[] = {
    {-5, "Velocity"},      {-4, "P-Press"},       {-3, "Program"},       {-2, "C-Press"},
    {-1, "PitchWh"},       {0, "Bank Sel MSB"},   {1, " Modulation "},   {2, " Breath Ctrl"},
    {4, " Foot Ctrl  "},   {5, " Porta. Time"},   {6, "Data Ent MSB"},   {7, "  Volume    "},
    {8, "  Balance   "},   {10, "   Panning  "},  {11, " Expression "},  {16, " Gen.Purp.1 "},
    {17, " Gen.Purp.2 "},  {18, " Gen.Purp.3 "},  {19, " Gen.Purp.4 "},  {32, "Bank Sel LSB"},
    {33, " Modul. LSB "},  {34, " Breath LSB "},  {36, " FootCt LSB "},  {37, " Port T LSB "},
    {38, "Data Ent LSB"},  {39, "Main Vol LSB"},  {40, " Balance LSB"},  {42, "   Pan LSB  "},
    {43, " Expres. LSB"},  {48, " Gen.P.1 LSB"},  {49, " Gen.P.2 LSB"},  {50, " Gen.P.3 LSB"},
    {51, " Gen.P.4 LSB"},  {64, " Sustain Ped"},  {65, " Porta Ped  "},  {66, " Sostenuto  "},
    {67, " Soft Pedal "},  {68, " Legato Foot"},  {69, "    Hold 2  "},  {70, "Sound Ctlr 1"},
    {71, "Sound Ctlr 2"},  {72, "Sound Ctlr 3"},  {73, "Sound Ctlr 4"},  {74, "Sound Ctlr 5"},
    {75, "Sound Ctlr 6"},  {76, "Sound Ctlr 7"},  {77, "Sound Ctlr 8"},  {78, "Sound Ctlr 9"},
    {79, "Sound Ctlr10"},  {80, " Gen.Purp.5 "},  {81, " Gen.Purp.6 "},  {82, " Gen.Purp.7 "},
    {83, " Gen.Purp.8 "},  {84, " Portam Ctlr"},  {91, "  Effect 1  "},  {92, "  Effect 2  "},
    {93, "  Effect 3  "},  {94, "  Effect 4  "},  {95, "  Effect 5  "},  {96, " Data Incr  "},
    {97, " Data Decr  "},  {98, " Non-Reg LSB"},  {99, " Non-Reg MSB"},  {100, "   Reg LSB  "},
    {101, "   Reg MSB  "}, {121, " Reset Ctrl "}, {122, " Local Ctrl "}, {123, " AllNotesOff"},
    {124, " OmniModeOff"}, {125, " OmniModeOn "}, {126, " MonoModeOn "}, {127, " PolyModeOn "},
};

// Only one byte is looked up. In MIDI a first byte of 00 introduces a three-byte number, so all
// makers with such a number share the first text; 7E and 7F are the universal message classes, not
// makers.
constexpr Named MANUFACTURERS[] = {
    {0x00, "   Unknown  "}, {0x01, " Sequential "}, {0x06, "  Lexicon   "}, {0x07, "  Kurzweil  "},
    {0x0F, "   Ensoniq  "}, {0x10, "  Oberheim  "}, {0x18, " Emu Systems"}, {0x2F, "  Elka/GEM  "},
    {0x40, "   Kawai    "}, {0x41, "   Roland   "}, {0x42, "    Korg    "}, {0x43, "   Yamaha   "},
    {0x44, "   Casio    "}, {0x47, "    Akai    "}, {0x7E, " NonRealTime"}, {0x7F, "  RealTime  "},
};

// The sparse lists spread into full tables once, so that a lookup is one index.
template <int First, int Count, int N>
struct Table {
  // Slot i holds the name for index First + i: with First = -5, slot 0 is index -5 and slot 132 is
  // index 127.
  const char* names[Count];
  // Taking the list as a reference to an array lets its length N be part of the type, so the loop
  // below needs no end marker.
  constexpr explicit Table(const Named (&list)[N]) : names{} {
    // Numbers missing from the list must read as empty text; without this fill they would be null
    // pointers.
    for (const char*& n : names) n = "";
    // Index 1 goes to slot 1 - (-5) = 6. If an index is listed twice, the later entry wins. One
    // outside the table would write past the array, which the compiler rejects because the tables
    // are constexpr.
    for (const Named& e : list) names[e.index - First] = e.name;
  }
  const char* at(int index) const {
    // The range is tested before subtracting, so 128 never reaches the array. Controller 3 is in
    // range but unnamed and gives the same empty text.
    return index < First || index >= First + Count ? "" : names[index - First];
  }
};

// 133 slots are the 5 sources plus the 128 controllers. Being constexpr, the table is complete
// before any code runs, so even static initialisers elsewhere may use it.
constexpr Table<CONTROLLER_NAME_FIRST, 133, sizeof(CONTROLLERS) / sizeof(Named)> controllerTable(CONTROLLERS);
// MIDI data bytes have 7 bits, so 128 slots cover each possible value.
constexpr Table<0, 128, sizeof(MANUFACTURERS) / sizeof(Named)> manufacturerTable(MANUFACTURERS);

}  // namespace

const char* programName(int program) {
  return program < 0 || program > 127 ? "" : PROGRAM_NAMES[program];
}

const char* controllerName(int index) { return controllerTable.at(index); }

const char* manufacturerName(int manufacturer) { return manufacturerTable.at(manufacturer); }

std::string noteName(int note) {
  // Naturals carry a leading blank so that each pitch name is two characters wide and the octave
  // stays in its column.
  static const char* const PITCH_NAMES[12] = {" C", "C#", " D", "D#", " E", " F", "F#", " G", "G#", " A", "A#", " B"};
  // The mask keeps the pitch index and the octave digit in range for any input: 128 is named like
  // 0, and -1 like 127.
  note &= 0x7F;
  // Notes 0 to 11 lie in octave -1, whose two characters take the place of the blank put in front
  // of the others.
  if (note < 12) return std::string(PITCH_NAMES[note]) + "-1";
  // From 12 to 127 the octave is 0 to 9, a single digit: 127 gives 127 / 12 - 1 = 9 and pitch 7,
  // so "  G9".
  return std::string(" ") + PITCH_NAMES[note % 12] + static_cast<char>('0' + note / 12 - 1);
}

// The value-field rule (a click steps within the limits, a double click takes the parsed entry)
// and the track list's scroll requests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "model/song_settings.h"
#include "views/mouse_input.h"
#include "views/track_list_scroll.h"
#include "views/value_fields.h"

namespace {

// Each test sets this before a double click, and fakeEntryBox reads it when the box is opened.
const char* typed = nullptr;  // what the entry box returns; null: cancelled
// Keeps the text the box was opened with, so a test can check the value offered for editing.
std::string shownInBox;

// Stands in for the real box. The offered text is copied first because the same buffer then
// receives the typed entry; on a cancel the buffer stays as it was.
bool fakeEntryBox(const Rect&, char* text, std::size_t capacity) {
  shownInBox = text;
  if (typed == nullptr) return false;
  // strncpy fills the space after a short entry with zeros, so the typed text ends properly.
  std::strncpy(text, typed, capacity - 1);
  return true;
}

// Fails only when strtol consumes nothing, as with "x", and then leaves value untouched.
bool parseNumber(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return false;
  value = static_cast<int>(v);
  return true;
}

TEST(ValueFields, AClickStepsWithinTheLimits) {
  resetMouseState();
  // The codes in the cases rest on these two settings: 1 steps up, 2 steps down, and 3 is both at
  // once.
  songSettings().mouseIncButton = 1;
  songSettings().mouseDecButton = 2;
  struct Case {
    int old, code, out;
  };
  // In order: both buttons after the right one step by -10.
  const Case cases[] = {{5, 1, 6}, {10, 1, 10}, {0, 2, 0}, {5, 2, 4}, {4, 3, 0}, {-3, 0, 0}};
  // The limits are 0 to 10. Code 3 takes 4 to -6, which is raised to 0, and code 0 makes no step
  // but still brings -3 up to 0.
  for (const Case& c : cases) {
    // A value outside the limits, so a result that was never written shows up.
    int out = -99;
    ASSERT_TRUE(valueFieldInput(c.old, c.code, false, {}, nullptr, 0, 10, parseNumber, out));
    EXPECT_EQ(out, c.out) << c.old << " code " << c.code;
  }
}

TEST(ValueFields, AnEntryTakesTheParsedTextClampedAndNothingElse) {
  int out = -99;
  setEntryBoxRunner(nullptr);
  EXPECT_FALSE(valueFieldInput(5, 0, true, {}, " 5", 0, 10, parseNumber, out)) << "no entry box yet";
  setEntryBoxRunner(fakeEntryBox);
  typed = "7";
  ASSERT_TRUE(valueFieldInput(5, 0, true, {}, " 5", 0, 10, parseNumber, out));
  EXPECT_EQ(out, 7);
  EXPECT_EQ(shownInBox, " 5");
  typed = "250";
  ASSERT_TRUE(valueFieldInput(5, 0, true, {}, " 5", 0, 10, parseNumber, out));
  EXPECT_EQ(out, 10);
  // Set again so that the check after the two refused entries proves neither of them wrote a
  // result.
  out = -99;
  typed = "x";
  EXPECT_FALSE(valueFieldInput(5, 0, true, {}, " 5", 0, 10, parseNumber, out)) << "a failed parse";
  typed = nullptr;
  EXPECT_FALSE(valueFieldInput(5, 0, true, {}, " 5", 0, 10, parseNumber, out)) << "cancelled";
  EXPECT_EQ(out, -99);
  // The runner outlives the test, so the fake is removed for whatever runs next.
  setEntryBoxRunner(nullptr);
}

TEST(TrackListScroll, RequestsMoveTheFirstVisibleTrackWithin0To8) {
  struct Case {
    int first;
    ScrollRequest request;
    int next;
  };
  const Case cases[] = {
      {0, ScrollRequest::LineUp, 0},   {3, ScrollRequest::LineUp, 2},   {8, ScrollRequest::LineDown, 8},
      {3, ScrollRequest::LineDown, 4}, {3, ScrollRequest::PageUp, 0},   {1, ScrollRequest::PageDown, 8},
      {5, ScrollRequest::Top, 0},      {2, ScrollRequest::Bottom, 8},   {4, ScrollRequest::Thumb, 4},
  };
  // With no third argument, a Thumb request leaves the first track where it is, as in the case
  // from 4 to 4.
  for (const Case& c : cases) EXPECT_EQ(scrolledFirstTrack(c.first, c.request), c.next) << c.first;
  EXPECT_EQ(scrolledFirstTrack(2, ScrollRequest::Thumb, 6), 6) << "the thumb dragged to 6";
  // A drag beyond the range is held at 8, the last allowed first track.
  EXPECT_EQ(scrolledFirstTrack(2, ScrollRequest::Thumb, 12), 8);
}

}  // namespace

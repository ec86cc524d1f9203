// The main window's views without a toolkit: song memory and a stand-in for the engine's timer
// (tests/model/song_fixture.h), the fake window host installed, units of zoom program 0 with the
// default system font (unitW 8, unitH 16), the field tree built and the push buttons created.
#pragma once

#include "tests/model/song_fixture.h"
#include "tests/views/fake_window.h"

class MainWindowFixture : public SongFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The centre of a main window field.
  DrawPoint centre(int id) const;
  FakeHost host;
};

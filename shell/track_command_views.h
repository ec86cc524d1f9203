// How the main window's views follow the track commands: the editor view keeps its place and
// takes the changed track again, the track list selects and redraws; and the transform of events
// is followed by the track check.
#pragma once

void installTrackCommandViews();

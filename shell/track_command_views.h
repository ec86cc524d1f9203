// How the main window's views follow the track commands: the editor view keeps its place and
// takes the changed track again, the track list selects and redraws.
#pragma once

void installTrackCommandViews();

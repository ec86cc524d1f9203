// Where the views plug their seams into the main window at its creation: the two lists
// (views/list_panels.h), the editor and the mixer (views/upper_area.h), and the hooks that the
// recording and the track undo call on the views.
#pragma once

// Installs every view's seam; called once in the main window's creation, before the field tree
// is built. A view not yet built leaves its seam empty.
void installViewSeams();

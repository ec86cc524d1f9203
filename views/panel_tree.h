// The main window's field tree as the panels see it: they find their rectangles by id through
// the root, which the window sets once its tree is built (and again after a zoom change).
#pragma once

#include "views/panel_field.h"

PanelField* panelTreeRoot();
void setPanelTreeRoot(PanelField* root);

// The rectangle of field `id` of the main tree; an empty rectangle when the tree lacks it.
Rect panelFieldRect(int id);
// Field `id` of the main tree, null when the tree lacks it.
PanelField* panelField(int id);

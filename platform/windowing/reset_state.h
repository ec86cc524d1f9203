// Inside the layer: each piece of shared state resets itself for resetWindowingState.
#pragma once

void resetCursorState();
void resetWindowTitleState();
void resetRecentFileState();
void resetFileDialogState();

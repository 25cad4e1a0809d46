// placeDialog.h - the one placement rule of the secondary dialogs: beside
// the window that owns them (the main window), on the primary screen.
#pragma once

#include <windows.h>

// Moves the dialog beside its parent and to the top of the z-order, keeping
// its size. The arithmetic is dialogPlacement (workstation/dialogMath.h).
void placeDialog(HWND dialog);

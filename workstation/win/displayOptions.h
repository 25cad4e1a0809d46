// The display-option check boxes and radio buttons of the main window, and the
// save-folder text with its tooltip.
#pragma once

#include <windows.h>

// Stores the setting of option control `controlId` and asks for a redraw.
void dlgDisplayOptions(HWND hWnd, int controlId);

// Shows lastSavePath, without its final separator, in edit 1137 and its tooltip.
void displaySaveFolder(HWND hWnd);

// Display options of the main window and the save-folder display.
#pragma once

#include <windows.h>

void dlgDisplayOptions(HWND hWnd, int controlId);
void displaySaveFolder(HWND hWnd);

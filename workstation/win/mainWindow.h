// The main window's dialog procedure (template 129).
#pragma once

#include <windows.h>

INT_PTR CALLBACK dlgMain(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Set by WM_INITDIALOG when the shared objects could not be made.
extern bool mainWindowStartupFailed;

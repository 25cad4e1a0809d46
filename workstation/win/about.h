// about.h - the About dialog (template 137): title and logo pictures, the
// camera's part and serial numbers, the software version.
#pragma once

#include <windows.h>

// The two pictures of the last opening; released when the dialog ends.
extern HBITMAP hBitmapLogo;
extern HBITMAP hBitmapTitle;

// Dialog procedure; opened modally by the main window with parameter 0.
INT_PTR CALLBACK dlgAbout(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

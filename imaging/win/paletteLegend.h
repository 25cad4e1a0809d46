// The palette legend: paints the active palette into legendDib and hands the
// bitmap to the legend control of the main window.
#pragma once

#include <windows.h>

void displayPaletteLegend(HWND hWnd);

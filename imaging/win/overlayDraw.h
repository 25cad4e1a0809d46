// Small drawing helpers shared by the overlay routines: display points of
// sensor pixels, picture coordinates kept in a range GDI accepts, and the
// tabbed overlay text (tab length 3, margins 1) of the target values, the
// timestamp and the palette caption.
#pragma once

#include <windows.h>

#include <cstdint>

// A picture coordinate from a 64-bit value: settings and points are plain
// numbers that a store or a file may set to anything, so what reaches GDI is
// kept within +/- 1,000,000 (far outside the 490 x 650 picture either way).
int pictureCoordinate(int64_t value);

// Display x and y of the top-left corner of sensor column x / row y.
int displayX(int64_t sensorX);
int displayY(int64_t sensorY);

// DrawTextExW with the overlay text parameters (cbSize 20, tab length 3,
// margins 1) and DT_EXPANDTABS | DT_TABSTOP plus `extraFlags`. Returns the
// result of DrawTextExW (the text's height, 0 on failure).
int drawOverlayText(HDC picture, const wchar_t* text, RECT rect, UINT extraFlags);

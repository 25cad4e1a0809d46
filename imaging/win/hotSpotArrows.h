// The hot-zone indicators of a still: for each spine segment an arrow at the
// picture's edge on the warmer side, filled with a palette colour that grows
// with the left/right difference, and the difference as "+n%". The numbers
// (zone temperatures, percentage, colour index, length, points) come from the
// portable hot-zone code; this file only draws them.
#pragma once

#include <windows.h>

// Measures the three segments and draws their indicators.
void drawHotSpotArrows(HDC picture);

// One indicator for the pair of zone temperatures, its arrow axis on picture
// row y.
void drawHotZoneIndicator(HDC picture, double leftAvg, double rightAvg, int y);

// The temperature target overlay: the target rectangle with its cross, the
// comparison rectangle (dark red with a black border) and the column of value
// lines at the picture's top left. The statistics and the texts come from the
// portable target code; this file only draws them.
#pragma once

#include <windows.h>

void drawTemperatureTarget(HDC picture);

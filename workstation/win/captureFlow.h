// The capture flow: countdown, still, new exam, leaving an imported still.
#pragma once

#include <windows.h>

void dlgCapture(HWND hWnd);

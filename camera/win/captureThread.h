// The capture thread and the camera start-up. thread_PTDevice owns the camera
// for the whole run of the program: it opens it through trv_Init on each
// arrival, copies every new frame into appFrameBuffer unless a still is held,
// freezes captured and imported stills, closes the camera on a removal and
// performs every redraw. The user-interface thread only sets flags and
// signals events; this thread answers them.
#pragma once

#include <windows.h>

#include <cstdint>

class PTDevice;

// The one camera object; null while no camera is open. Capture thread only.
extern PTDevice* pt;
// 1 while trv_Init's stream runs, until the capture thread stops it.
extern volatile uint32_t streaming;

// Opens the camera and starts its stream: 0 = open and streaming, 1 = failure
// (the object is closed again).
uint32_t trv_Init();

DWORD WINAPI thread_PTDevice(LPVOID parameter);

// How long a pass without a camera waits for the arrival, redraw or stop
// event before it begins the next pass.
const DWORD NO_CAMERA_PASS_MS = 100;

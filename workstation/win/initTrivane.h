// Start-up and shut-down of the shared objects, run by the main window on
// WM_INITDIALOG and WM_DESTROY.
#pragma once

#include <windows.h>

// Makes everything the running system shares and starts the capture thread.
// Returns 0; 1 when an object the picture or the capture thread needs could
// not be made (the thread is then not started).
int initTrivane(HWND hWnd);

// Steps of initTrivane that tests also use to build the drawing objects
// without a whole main window: the overlay pens and font (sized by the
// window's display), and the picture bitmaps with the display geometry (made
// for hWndImage's display).
void createOverlayPensAndFont(HWND window);
bool createImageBitmaps();

// Stops the capture thread, releases what initTrivane made, saves the settings
// (not after a failed start: the window never stood at the stored place, and
// the stored settings are kept as they are).
void uninitTrivane();

// Starts the capture thread; null (the default) creates it with CreateThread.
// A seam for tests of a start-up whose capture thread cannot be started.
using CaptureThreadStarter = HANDLE (*)();
extern CaptureThreadStarter captureThreadStartHook;

// The longest the shut-down waits for the capture thread to confirm its stop.
const DWORD CAPTURE_THREAD_STOP_TIMEOUT_MS = 5000;

// Set when the capture thread did not confirm its stop in time; its objects
// are then left to the end of the process.
extern bool captureThreadStopTimedOut;

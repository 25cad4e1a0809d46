// Helpers for tests that drive the real main window by messages while playing
// the capture thread's part themselves: the thread is stopped right after
// start-up, so the display state and the flags change only when the test
// changes them.
#pragma once

#include <windows.h>

#include <string>

// Starts the main window with a settings key of the test's own, then stops the
// capture thread. Returns the main window, or null.
HWND startMainWindowWithoutCaptureThread();

// Closes the main window started above (its shut-down finds the capture thread
// already stopped). Returns the loop's exit code.
int closeMainWindowWithoutCaptureThread();

// Clicks a control of the main window as the mouse would (BM_CLICK).
void clickControl(int id);

// True when the auto-reset event was signalled (the signal is consumed).
bool takeEvent(HANDLE event);

std::wstring controlText(int id);
bool controlEnabled(int id);
bool controlChecked(int id);

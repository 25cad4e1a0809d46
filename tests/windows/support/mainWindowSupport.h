// Helpers for tests that drive the real main window by messages while playing
// the capture thread's part themselves: the thread is stopped right after
// start-up, so the display state and the flags change only when the test
// changes them.
#pragma once

#include <windows.h>

#include <functional>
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

// Presses a main-window button that opens a modal dialog and drives the
// dialog from inside its modal loop: each tick of a thread timer hands the
// open dialog to `step`, which returns true once it has ended it. A dialog
// still open after 15 seconds is cancelled and the test fails.
void openFromMainWindow(int buttonId, std::function<bool(HWND)> step);

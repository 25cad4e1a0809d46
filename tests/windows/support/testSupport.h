// Helpers for Windows tests that run the real program code under Wine: a
// registry key of the test's own, starting and closing the real main window,
// pumping messages, answering message boxes and capturing debug lines.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Points the settings at a key of this test process's own (so tests running in
// parallel never share one) and deletes that key when the process ends.
const wchar_t* useTestSettingsKey();

// Deletes the test's settings key and everything under it.
void deleteTestSettingsKey();

// Runs the program's start (settings, main window at its position) as
// wWinMain does. Returns the main window, or null.
HWND startMainWindow();

// Closes the main window as the close box does and runs the loop until the
// quit message; the shared capture state is then as a new process has it.
// Returns the loop's exit code.
int closeMainWindow();

// Puts the shared capture state (display state and hand-over flags) at the
// values a new process starts with. Only while no capture thread runs.
void resetCaptureState();

// Dispatches messages (as the program's loop does) for the given time.
void pumpMessagesFor(DWORD ms);

// Dispatches messages until the condition holds or the time is up.
bool pumpMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMs);

// Records every message box and answers it with `answer`.
struct RecordedBox {
    std::wstring text;
    std::wstring caption;
    UINT type;
};
void recordMessageBoxes(int answer);
const std::vector<RecordedBox>& recordedMessageBoxes();

// Collects every debug line (in addition to printing it on stderr).
void captureDebugLines();
std::vector<std::wstring> capturedDebugLines();
bool debugLineSeen(const std::wstring& line);

// Sends the main window the device-interface notification the system sends
// for the camera (DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE).
void notifyCameraDevice(WPARAM event);

// Clicks button `id` of `dialog` as a mouse click does: the button takes the
// focus, an automatic check box toggles, an automatic radio button becomes the
// one checked in its group, then the dialog gets BN_CLICKED. Unlike BM_CLICK it does not go
// through mouse capture, which other test programs on the same desktop can
// take away when tests run in parallel.
void clickButton(HWND dialog, int id);

// Registry access for checks.
bool readRegistryDword(const wchar_t* keyPath, const wchar_t* name, DWORD* value);
bool readRegistryText(const wchar_t* keyPath, const wchar_t* name, std::wstring* text);
void writeRegistryDword(const wchar_t* keyPath, const wchar_t* name, DWORD value);
void writeRegistryText(const wchar_t* keyPath, const wchar_t* name, const std::wstring& text);
int countRegistryValues(const wchar_t* keyPath);

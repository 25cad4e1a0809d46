// The program's start and its message loop, with the remote keys: Page Down
// takes or saves a still, Page Up discards a still. wWinMain (winMain.cpp) is
// only these calls, so tests can start the real main window the same way.
#pragma once

#include <windows.h>

// Steps before the message loop: common controls, version text, settings, the
// main window at its stored position. Returns true with ghWnd set; false when
// the program must end, with the exit code in *exitCode.
bool startProgram(HINSTANCE instance, int* exitCode);

// Runs until the quit message; returns its parameter, or -1 when the loop fails.
int runMessageLoop();

// Reads "%d.%d.%d" of the file version of the program file into appVersion
// (left empty when the version cannot be read).
void readAppVersion(const wchar_t* fileName);

// The remote-key handling for one key-down message.
void onKeyboardMsg(const MSG& msg);

// Sends debug lines to the debugger output.
void debugSinkWindows(const wchar_t* line);

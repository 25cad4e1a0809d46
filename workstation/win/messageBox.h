// Every message box of the program goes through appMessageBox, so that tests
// can answer boxes and read their texts instead of waiting on a modal window.
#pragma once

#include <windows.h>

using MessageBoxHook = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
extern MessageBoxHook appMessageBoxHook;

int appMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

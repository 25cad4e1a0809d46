// The main window's dialog procedure (template 129) and the state it keeps.
#pragma once

#include <windows.h>

#include <dbt.h>

INT_PTR CALLBACK dlgMain(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Set by WM_INITDIALOG when the shared objects could not be made.
extern bool mainWindowStartupFailed;

// The activation value of the last WM_ACTIVATE (0 inactive); colours the
// focus indicator 1139.
extern DWORD windowActive;

// True when a WM_DEVICECHANGE record is a device-interface record of the
// capture class whose name contains `pattern` (case-sensitive).
bool deviceRecordIsTrivaneCamera(const DEV_BROADCAST_HDR* record, const wchar_t* pattern);

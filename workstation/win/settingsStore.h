// The settings in the registry (HKEY_CURRENT_USER\settingsKeyPath) and in the
// main window's controls. The tables and defaults are in workstation/settings.
#pragma once

#include <windows.h>

// Loads the settings once at start-up; a missing key or another program version
// gives the defaults (keeping only the save folder).
void loadSettings();

// Saves every setting at shut-down: palette texts with two decimals, the
// capture delay from edit 1026, the window position, then the key.
void saveSettings(HWND mainWindow);

// Derived values, the palette, and every control of the main window from the
// settings.
void applySettingsToDialog(HWND hWnd);

// The user's documents folder followed by a path separator.
void defaultSavePath(HWND hWnd, wchar_t* path, size_t capacity);

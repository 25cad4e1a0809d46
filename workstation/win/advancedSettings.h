// advancedSettings.h - the Advanced Settings dialog (template 135): palette
// range, body temperature minimum, test view, white cold pixel, hot zones,
// arrow colours and the timestamp overlay.
#pragma once

#include <windows.h>

#include <cstdint>

// The open dialog, set once it has been filled; the main window sets it
// back to null when the dialog has closed, and refreshes the range texts
// through it while the automatic range is on.
extern HWND hDlgAdvancedSettings;

// The settings as they were when the dialog opened; Cancel puts them back.
// The fixed palette range is part of it only when Auto Range was off.
struct AdvancedSettingsSnapshot {
    uint32_t paletteAutoRange;
    double paletteBaseC;
    double paletteMaxC;
    uint32_t testBackground;
    double bodyTemperatureMinimumC;
    wchar_t bodyTemperatureMinimumStr[16];
    uint32_t hotZoneOffset;
    uint32_t hotZoneWidth;
    uint32_t arrowPaletteBase;
    uint32_t arrowPaletteMultiplier;
    uint32_t whiteColdPixel;
    uint32_t hotZoneMultiplier;
    uint32_t hotZoneAlgorithm;
    uint32_t timestamp;
};
extern AdvancedSettingsSnapshot advancedSettingsSnapshot;

// Windows can end the session inside the dialog's modal loop, and Cancel
// never runs after that. While the dialog is open, the first puts the values
// Cancel would leave in place of the live ones, for the session-end save; the
// second gives the dialog its live values back (the program goes on until
// Windows ends it). Both do nothing while the dialog is closed.
void putAdvancedSettingsCancelValuesInPlace();
void putAdvancedSettingsLiveValuesBack();

// Results with which the dialog ends.
const INT_PTR ADVANCED_SETTINGS_CLOSED = 16;

// Dialog procedure; opened modally by the main window with parameter 0.
INT_PTR CALLBACK dlgAdvancedSettings(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the dialog from the settings and takes the snapshot.
void initAdvancedSettingsDlg(HWND dialog);

// Apply and OK: stores the palette range (when fixed) and the number edits.
// False when the palette range failed a check; a message box then said why
// and nothing was stored.
bool applyAdvancedSettings(HWND dialog);

// The Auto Range check box: sets the setting, the edits' read-only state
// and the range texts.
void updateAutoRange(HWND dialog);

// Writes the range texts: the fixed range, or the last automatic range.
void displayPaletteRange(HWND dialog);

// temperatureTarget.h - the Temperature Target dialog (template 136): six
// trackbars for the temperature target's position and size and the
// comparison target's position. Accepted changes are live at once.
#pragma once

#include <windows.h>

#include <cstdint>

#include "workstation/settings.h"

// What the dialog found when it opened; Cancel puts it back, OK and the
// close box put back only the comparison target's display flag.
struct TargetDialogSnapshot {
    TargetRect temperatureTargetRect;
    SensorPoint comparisonTarget;
    uint32_t displayComparisonTarget;
};
extern TargetDialogSnapshot targetDialogSnapshot;

// Sets every range, thumb, label and value edit from the committed targets.
void updateTemperatureTargetControls(HWND dialog);

// Windows can end the session inside the dialog's modal loop, and Cancel
// never runs after that. While the dialog is open, the first puts what Cancel
// would leave (the snapshot) in place of the live targets and display flag,
// for the session-end save; the second gives the dialog its live values back
// (the program goes on until Windows ends it). Both do nothing while the
// dialog is closed.
void putTemperatureTargetCancelValuesInPlace();
void putTemperatureTargetLiveValuesBack();

// Dialog procedure; opened modally by the main window with parameter 0.
INT_PTR CALLBACK dlgTemperatureTarget(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

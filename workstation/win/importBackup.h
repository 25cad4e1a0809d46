// The practitioner's own review settings and patient fields while an exam
// opened from a file is on screen. The import sets them aside before it puts
// the exam's values in place; leaving the imported still puts them back, and
// the settings written meanwhile are these, not the exam's.
#pragma once

#include <windows.h>

#include <cstdint>

struct ImportBackup {
    uint32_t paletteIndex;
    uint32_t paletteAutoRange;
    wchar_t paletteBaseStr[16];
    wchar_t paletteMaxStr[16];
    wchar_t bodyTemperatureMinimumStr[16];
    uint32_t displaySpine;
    uint32_t displayDifferenceArrows;
    uint32_t displayHotZoneRegions;
    uint32_t displayDifferencePercentage;
    uint32_t displayTemperatureTarget;
    uint32_t hotZoneOffset;
    uint32_t hotZoneWidth;
    uint32_t hotZoneMultiplier;
    uint32_t hotZoneAlgorithm;
    uint32_t arrowPaletteBase;
    uint32_t arrowPaletteMultiplier;
    uint32_t displayTargetHigh;
    uint32_t displayTargetLow;
    uint32_t displayTargetAvg;
    uint32_t displayComparisonTarget;
    uint32_t displayDeltaValues;
    uint32_t temperatureScale;
    uint32_t examType;
    uint32_t testBackground;
    uint32_t whiteColdPixel;
    uint32_t hidePatientInfo;
    int32_t targetLeft;
    int32_t targetTop;
    int32_t targetRight;
    int32_t targetBottom;
    wchar_t patientLastName[32];
    wchar_t patientFirstName[32];
    wchar_t patientId[16];
    wchar_t patientRegion[32];
};
extern ImportBackup importBackup;

// Copies the live variables into importBackup, which from then on holds the
// settings that leaving the imported still puts back.
void takeImportBackup();
// Copies importBackup back into the live variables. The caller then runs
// applySettingsToDialog so that the controls and derived values follow.
void restoreImportBackup();
// True from takeImportBackup until restoreImportBackup.
bool importBackupHeld();

// Writes the settings to the registry as the practitioner keeps them: while an
// imported still is on screen, the live values that the import set aside
// rather than the exam file's. While the program runs on, the caller asks for
// a redraw afterwards: one made meanwhile may have used the values set aside.
void saveLiveSettings(HWND mainWindow);

// Exam save and import: the .kelvo exam file (frame and trailer), the raw .y16
// frame, the .bmp picture beside every saved exam, and the copy of the live
// review settings and patient fields that an import sets aside.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

// The live review settings and patient fields as they stood when an import
// took them. dlgImport writes it on every import; dlgCapture puts it back with
// restoreImportBackup when the practitioner leaves an imported still.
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

// Copies the live variables into importBackup (the import does this).
void takeImportBackup();
// Copies importBackup back into the live variables. The caller then runs
// applySettingsToDialog so that the controls and derived values follow.
void restoreImportBackup();

// Writes the settings to the registry as the practitioner keeps them: while an
// imported still is on screen, the live values that the import set aside
// rather than the exam file's. While the program runs on, the caller asks for
// a redraw afterwards: one made meanwhile may have used the values set aside.
void saveLiveSettings(HWND mainWindow);

// The save and open dialogs, behind a seam for tests: null (the default) shows
// the platform's dialogs; a test installs a function that fills the file name
// and the filter index and answers TRUE, or answers FALSE for a cancel.
using ExamFileDialog = BOOL (*)(OPENFILENAMEW* ofn, bool saving);
extern ExamFileDialog examFileDialogHook;

// Every write of an exam or picture file, behind a seam so that tests can make
// one fail: null (the default) is WriteFile.
using ExamFileWrite = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
extern ExamFileWrite examFileWriteHook;

// Every read of a file to import, behind a seam so that tests can make one
// fail: null (the default) is ReadFile.
using ExamFileRead = BOOL (*)(HANDLE file, void* data, DWORD size, DWORD* got);
extern ExamFileRead examFileReadHook;

// "Save to File" (useSaveDlg 1) and the quick save of Page Down (0).
void dlgSave(HWND hDlg, int useSaveDlg);
// "Import from File".
void dlgImport(HWND hDlg);

// The trailer through an open file, positioned right after the frame: the
// version-5 trailer in one write (0 on success, 1 on failure), and a trailer of
// `tsSize` bytes, of which no more than the longest layout is read (result 0).
int32_t kelvoWriteFile(HANDLE file);
int32_t kelvoReadFile(HANDLE file, uint32_t tsSize);

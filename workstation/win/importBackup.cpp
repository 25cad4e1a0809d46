// See importBackup.h.
#include "workstation/win/importBackup.h"

#include <cwchar>

#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/settingsStore.h"

// The one set-aside copy for the whole program. Its contents count only while backupHeld is true;
// otherwise it keeps whatever was last taken or restored.
ImportBackup importBackup;

namespace {

// Set by takeImportBackup and cleared by restoreImportBackup. saveLiveSettings reads it to choose
// whether the registry gets the live values or the ones set aside.
bool backupHeld = false;

// A bounded copy of a text into a buffer of N characters.
template <size_t N>
void copyText(wchar_t (&dest)[N], const wchar_t* src)
{
    // wcsncpy leaves the buffer unterminated when the source fills all N - 1 characters, so the
    // next line always writes the terminator. A longer source is cut short: with N = 16, a
    // 20-character text keeps its first 15.
    wcsncpy(dest, src, N - 1);
    dest[N - 1] = 0;
}

// The live values that an import sets aside, copied into `b`.
void copyLiveSettings(ImportBackup& b)
{
    // These assignments must stay in step with setLiveSettings and with the fields of
    // ImportBackup. A value copied here but not set back there would be set aside and never
    // restored. Texts are cut to the struct's buffer sizes by copyText.
    b.paletteIndex = paletteIndex;
    b.paletteAutoRange = paletteAutoRange;
    copyText(b.paletteBaseStr, paletteBaseStr);
    copyText(b.paletteMaxStr, paletteMaxStr);
    copyText(b.bodyTemperatureMinimumStr, bodyTemperatureMinimumStr);
    b.displaySpine = displaySpine;
    b.displayDifferenceArrows = displayDifferenceArrows;
    b.displayHotZoneRegions = displayHotZoneRegions;
    b.displayDifferencePercentage = displayDifferencePercentage;
    b.displayTemperatureTarget = displayTemperatureTarget;
    b.hotZoneOffset = hotZoneOffset;
    b.hotZoneWidth = hotZoneWidth;
    b.hotZoneMultiplier = hotZoneMultiplier;
    b.hotZoneAlgorithm = hotZoneAlgorithm;
    b.arrowPaletteBase = arrowPaletteBase;
    b.arrowPaletteMultiplier = arrowPaletteMultiplier;
    b.displayTargetHigh = displayTargetHigh;
    b.displayTargetLow = displayTargetLow;
    b.displayTargetAvg = displayTargetAvg;
    b.displayComparisonTarget = displayComparisonTarget;
    b.displayDeltaValues = displayDeltaValues;
    b.temperatureScale = temperatureScale;
    b.examType = examType;
    b.testBackground = testBackground;
    b.whiteColdPixel = whiteColdPixel;
    b.hidePatientInfo = hidePatientInfo;
    // The target rectangle is kept as four separate integers, one per edge.
    b.targetLeft = temperatureTargetRect.left;
    b.targetTop = temperatureTargetRect.top;
    b.targetRight = temperatureTargetRect.right;
    b.targetBottom = temperatureTargetRect.bottom;
    copyText(b.patientLastName, patientLastName);
    copyText(b.patientFirstName, patientFirstName);
    copyText(b.patientId, patientId);
    copyText(b.patientRegion, patientRegion);
}

// The live values set from `b`.
void setLiveSettings(const ImportBackup& b)
{
    // Only the stored values and texts are set back. The numbers derived from the palette texts
    // (paletteBaseC and the like) are not recomputed here, so each caller must recompute them or
    // put them back itself.
    paletteIndex = b.paletteIndex;
    paletteAutoRange = b.paletteAutoRange;
    copyText(paletteBaseStr, b.paletteBaseStr);
    copyText(paletteMaxStr, b.paletteMaxStr);
    copyText(bodyTemperatureMinimumStr, b.bodyTemperatureMinimumStr);
    displaySpine = b.displaySpine;
    displayDifferenceArrows = b.displayDifferenceArrows;
    displayHotZoneRegions = b.displayHotZoneRegions;
    displayDifferencePercentage = b.displayDifferencePercentage;
    displayTemperatureTarget = b.displayTemperatureTarget;
    hotZoneOffset = b.hotZoneOffset;
    hotZoneWidth = b.hotZoneWidth;
    hotZoneMultiplier = b.hotZoneMultiplier;
    hotZoneAlgorithm = b.hotZoneAlgorithm;
    arrowPaletteBase = b.arrowPaletteBase;
    arrowPaletteMultiplier = b.arrowPaletteMultiplier;
    displayTargetHigh = b.displayTargetHigh;
    displayTargetLow = b.displayTargetLow;
    displayTargetAvg = b.displayTargetAvg;
    displayComparisonTarget = b.displayComparisonTarget;
    displayDeltaValues = b.displayDeltaValues;
    temperatureScale = b.temperatureScale;
    examType = b.examType;
    testBackground = b.testBackground;
    whiteColdPixel = b.whiteColdPixel;
    hidePatientInfo = b.hidePatientInfo;
    temperatureTargetRect.left = b.targetLeft;
    temperatureTargetRect.top = b.targetTop;
    temperatureTargetRect.right = b.targetRight;
    temperatureTargetRect.bottom = b.targetBottom;
    copyText(patientLastName, b.patientLastName);
    copyText(patientFirstName, b.patientFirstName);
    copyText(patientId, b.patientId);
    copyText(patientRegion, b.patientRegion);
}

} // namespace

// This overwrites importBackup whether or not a backup is already held. It must therefore run
// before the exam's values replace the live ones, or the exam's values would be what gets put back
// later.
void takeImportBackup()
{
    copyLiveSettings(importBackup);
    backupHeld = true;
}

// Clearing the flag here means a later saveLiveSettings writes the live values directly again.
void restoreImportBackup()
{
    setLiveSettings(importBackup);
    backupHeld = false;
}

bool importBackupHeld()
{
    return backupHeld;
}

void saveLiveSettings(HWND mainWindow)
{
    // When no imported still is showing, or nothing was set aside, the live values are the
    // practitioner's own and are written as they stand.
    if (displayState != DISPLAY_IMPORTED_STILL || !backupHeld) {
        saveSettings(mainWindow);
        return;
    }
    // The exam file's settings are on show: the practitioner's own are those
    // set aside, which leaving the still would put back. They are put in
    // place for the write and taken out again, values derived from the
    // palette texts included.
    ImportBackup shown;
    // The exam's values are saved so they can be put back after the write. The five derived
    // numbers are kept in locals because copyLiveSettings does not cover them and
    // computeDerivedSettings below overwrites them.
    copyLiveSettings(shown);
    const double baseC = paletteBaseC;
    const double maxC = paletteMaxC;
    const double stepC = paletteStepC;
    const double bodyMinimumC = bodyTemperatureMinimumC;
    const uint16_t bodyMinimumRaw = bodyTemperatureMinimumRaw;
    setLiveSettings(importBackup);
    // The derived values are recomputed from the set-aside palette texts, so they match those
    // texts while saveSettings runs.
    computeDerivedSettings();
    saveSettings(mainWindow);
    // The exam's values return exactly as they were shown: the derived numbers come from the
    // locals rather than being recomputed. importBackup and backupHeld are left untouched, so
    // leaving the still can still restore them.
    setLiveSettings(shown);
    paletteBaseC = baseC;
    paletteMaxC = maxC;
    paletteStepC = stepC;
    bodyTemperatureMinimumC = bodyMinimumC;
    bodyTemperatureMinimumRaw = bodyMinimumRaw;
}

// advancedSettings.cpp - the Advanced Settings dialog. Check boxes, radio
// buttons, Auto Range and the body-minimum trackbar take effect at once; the
// palette range and the number edits only on Apply or OK. Every change asks
// the capture thread for a redraw (with a fresh conversion of a still where
// the colouring changes). Numbers and texts come from workstation/dialogMath.
#include "workstation/win/advancedSettings.h"

#include <commctrl.h>

#include <cwchar>

#include "imaging/palette.h"
#include "imaging/win/paletteLegend.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/dialogMath.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/placeDialog.h"

HWND hDlgAdvancedSettings = nullptr;
// Taken by initAdvancedSettingsDlg and read by cancelDialog and
// putAdvancedSettingsCancelValuesInPlace. When Auto Range was on at opening, its base and max
// still hold an earlier opening's values. restoreSnapshot never reads them then, because the
// restored paletteAutoRange is 1.
AdvancedSettingsSnapshot advancedSettingsSnapshot;

// Capacity, in characters, of every text buffer filled by the formatting helpers here; it is
// passed along with each buffer.
const size_t TEXT_CHARS = 64;

// In the preview the next camera frame redraws anyway. A still is converted
// again from its frame when the change alters the colouring.
static void requestRedraw(bool withConversion)
{
    if (displayState == DISPLAY_PREVIEW)
        return;
    if (withConversion)
        newFrame = 1;
    // hEvent_UpdateDisplay is auto-reset, so several changes made before the capture thread wakes
    // can end in a single redraw.
    SetEvent(hEvent_UpdateDisplay);
}

// A three-state box in its indeterminate state counts as unchecked here.
static bool isChecked(HWND dialog, int id)
{
    return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

static void setChecked(HWND dialog, int id, bool checked)
{
    SendMessageW(GetDlgItem(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

static void enableApply(HWND dialog, bool enable)
{
    EnableWindow(GetDlgItem(dialog, IDC_ADV_APPLY), enable ? TRUE : FALSE);
}

// Called at opening and after each trackbar move, once bodyTemperatureMinimumC holds the new
// value; the text follows the current temperature scale.
static void showBodyMinimum(HWND dialog)
{
    wchar_t text[TEXT_CHARS];
    formatTemperatureText(text, TEXT_CHARS, bodyTemperatureMinimumC, temperatureScale);
    SetDlgItemTextW(dialog, IDC_ADV_BODY_MINIMUM_VALUE, text);
}

// Called by updateAutoRange and after Apply has stored a fixed range. The stored values themselves
// are never changed here.
void displayPaletteRange(HWND dialog)
{
    wchar_t text[TEXT_CHARS];
    if (paletteAutoRange == 0) {
        TsDbg(1, L"displayPaletteRange: %f %f %f\n", paletteBaseC, paletteMaxC, paletteStepC);
        formatTemperatureText(text, TEXT_CHARS, paletteBaseC, temperatureScale);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, text);
        formatTemperatureText(text, TEXT_CHARS, paletteMaxC, temperatureScale);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, text);
        formatStepText(text, TEXT_CHARS, paletteStepC, temperatureScale);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_STEP, text);
        TsDbg(1, L"paletteStepC Str: %ls\n", text);
    } else {
        // Written by the capture thread at its last range computation.
        const double low = tempRangeLow;
        const double high = tempRangeHigh;
        const double step = tempRangeStep;
        formatTemperatureText(text, TEXT_CHARS, low, temperatureScale);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, text);
        formatTemperatureText(text, TEXT_CHARS, high, temperatureScale);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, text);
        formatStepText(text, TEXT_CHARS, step, temperatureScale);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_STEP, text);
    }
}

// Takes effect at once, without Apply. Turning the box off shows the fixed range that was stored
// before, not what the edits last showed. The redraw converts the still again because the range
// sets the colouring.
void updateAutoRange(HWND dialog)
{
    const bool automatic = isChecked(dialog, IDC_ADV_AUTO_RANGE);
    paletteAutoRange = automatic ? 1 : 0;
    SendMessageW(GetDlgItem(dialog, IDC_ADV_PALETTE_BASE), EM_SETREADONLY, automatic, 0);
    SendMessageW(GetDlgItem(dialog, IDC_ADV_PALETTE_MAX), EM_SETREADONLY, automatic, 0);
    displayPaletteRange(dialog);
    requestRedraw(true);
}

// Neither paletteStepC nor bodyTemperatureMinimumRaw is stored; restoreSnapshot derives both from
// the values kept here.
static void takeSnapshot(AdvancedSettingsSnapshot& s)
{
    s.paletteAutoRange = paletteAutoRange;
    if (paletteAutoRange == 0) {
        s.paletteBaseC = paletteBaseC;
        s.paletteMaxC = paletteMaxC;
    }
    s.testBackground = testBackground;
    s.bodyTemperatureMinimumC = bodyTemperatureMinimumC;
    // wcsncpy leaves the copy unterminated when the source has 16 or more characters; the next
    // line ends it at index 15 in every case.
    wcsncpy(s.bodyTemperatureMinimumStr, bodyTemperatureMinimumStr, 16);
    s.bodyTemperatureMinimumStr[15] = L'\0';
    s.hotZoneOffset = hotZoneOffset;
    s.hotZoneWidth = hotZoneWidth;
    s.arrowPaletteBase = arrowPaletteBase;
    s.arrowPaletteMultiplier = arrowPaletteMultiplier;
    s.whiteColdPixel = whiteColdPixel;
    s.hotZoneMultiplier = hotZoneMultiplier;
    s.hotZoneAlgorithm = hotZoneAlgorithm;
    s.timestamp = timestamp;
}

// With the restored Auto Range on, the fixed base and max keep whatever they hold now. That is why
// the session-end pair below saves and writes them back separately.
static void restoreSnapshot(const AdvancedSettingsSnapshot& s)
{
    paletteAutoRange = s.paletteAutoRange;
    if (paletteAutoRange == 0) {
        paletteBaseC = s.paletteBaseC;
        paletteMaxC = s.paletteMaxC;
        paletteStepC = paletteStepOf(paletteBaseC, paletteMaxC);
        // Apply brought the texts up to date; they follow the values back.
        formatPaletteTextsForSave();
    }
    testBackground = s.testBackground;
    hotZoneOffset = s.hotZoneOffset;
    hotZoneWidth = s.hotZoneWidth;
    arrowPaletteBase = s.arrowPaletteBase;
    arrowPaletteMultiplier = s.arrowPaletteMultiplier;
    whiteColdPixel = s.whiteColdPixel;
    hotZoneMultiplier = s.hotZoneMultiplier;
    hotZoneAlgorithm = s.hotZoneAlgorithm;
    timestamp = s.timestamp;
    bodyTemperatureMinimumC = s.bodyTemperatureMinimumC;
    wcsncpy(bodyTemperatureMinimumStr, s.bodyTemperatureMinimumStr, 16);
    bodyTemperatureMinimumStr[15] = L'\0';
    bodyTemperatureMinimumRaw = bodyMinimumRawFromCelsius(bodyTemperatureMinimumC);
}

// True from the dialog's opening until it is destroyed: the snapshot then
// holds what Cancel would leave.
static bool dialogOpen = false;

// The live values while a session-end save stores the snapshot in their
// place: every variable that restoring the snapshot writes, the fixed range
// included whatever Auto Range is, so that all of them come back exactly.
struct LiveAdvancedSettings {
    // Filled by takeSnapshot; the fixed base and max are then written over unconditionally, since
    // takeSnapshot copies them only with Auto Range off.
    AdvancedSettingsSnapshot settings;
    double paletteStepC;
    uint16_t bodyTemperatureMinimumRaw;
    // restoreSnapshot rewrites these texts through formatPaletteTextsForSave when the range is
    // fixed, so the live texts are kept here.
    wchar_t paletteBaseStr[PALETTE_TEXT_CHARS];
    wchar_t paletteMaxStr[PALETTE_TEXT_CHARS];
};
static LiveAdvancedSettings liveSettings;
// Set between the two session-end calls. A second put would otherwise overwrite liveSettings with
// the cancel values, and the live ones would be lost for good.
static bool cancelValuesInPlace = false;

// The live values are saved before the snapshot is written over them. For example, a body minimum
// dragged since opening is replaced by the opening value for the save. Dialog controls are not
// touched; only the variables change.
void putAdvancedSettingsCancelValuesInPlace()
{
    if (!dialogOpen || cancelValuesInPlace)
        return;
    LiveAdvancedSettings& live = liveSettings;
    takeSnapshot(live.settings);
    live.settings.paletteBaseC = paletteBaseC;
    live.settings.paletteMaxC = paletteMaxC;
    live.paletteStepC = paletteStepC;
    live.bodyTemperatureMinimumRaw = bodyTemperatureMinimumRaw;
    wmemcpy(live.paletteBaseStr, paletteBaseStr, PALETTE_TEXT_CHARS);
    wmemcpy(live.paletteMaxStr, paletteMaxStr, PALETTE_TEXT_CHARS);
    restoreSnapshot(advancedSettingsSnapshot);
    cancelValuesInPlace = true;
}

// restoreSnapshot alone would recompute the step and raw value, and would skip the range when Auto
// Range is on. The lines after it therefore put those fields and the range texts back from
// liveSettings.
void putAdvancedSettingsLiveValuesBack()
{
    if (!cancelValuesInPlace)
        return;
    const LiveAdvancedSettings& live = liveSettings;
    restoreSnapshot(live.settings);
    paletteBaseC = live.settings.paletteBaseC;
    paletteMaxC = live.settings.paletteMaxC;
    paletteStepC = live.paletteStepC;
    bodyTemperatureMinimumRaw = live.bodyTemperatureMinimumRaw;
    wmemcpy(paletteBaseStr, live.paletteBaseStr, PALETTE_TEXT_CHARS);
    wmemcpy(paletteMaxStr, live.paletteMaxStr, PALETTE_TEXT_CHARS);
    cancelValuesInPlace = false;
}

// The snapshot must come before updateAutoRange, which writes paletteAutoRange from the box. Here
// the box is only ever checked, never cleared, and updateAutoRange then reads the setting back
// from it.
void initAdvancedSettingsDlg(HWND dialog)
{
    takeSnapshot(advancedSettingsSnapshot);
    dialogOpen = true;

    if (paletteAutoRange == 1)
        setChecked(dialog, IDC_ADV_AUTO_RANGE, true);
    updateAutoRange(dialog);

    // The ends of the body-minimum trackbar. Its right end (position 81) is
    // 34.1 degrees, one step beyond the label.
    wchar_t text[TEXT_CHARS];
    formatTemperatureText(text, TEXT_CHARS, BODY_MINIMUM_LOW_C, temperatureScale);
    SetDlgItemTextW(dialog, IDC_ADV_BODY_MINIMUM_LOW, text);
    formatTemperatureText(text, TEXT_CHARS, BODY_MINIMUM_LABEL_HIGH_C, temperatureScale);
    SetDlgItemTextW(dialog, IDC_ADV_BODY_MINIMUM_HIGH, text);

    // With a page size of 1, Page Up and Page Down move the thumb one position, as the arrow keys
    // do.
    SendDlgItemMessageW(dialog, IDC_ADV_BODY_MINIMUM, TBM_SETRANGE, FALSE,
                        MAKELPARAM(0, BODY_MINIMUM_TRACKBAR_MAX));
    SendDlgItemMessageW(dialog, IDC_ADV_BODY_MINIMUM, TBM_SETPAGESIZE, 0, 1);
    // The position is derived from the stored Celsius value, so the scale in use does not affect
    // it.
    SendDlgItemMessageW(dialog, IDC_ADV_BODY_MINIMUM, TBM_SETPOS, TRUE,
                        bodyMinimumTrackbarPosition(bodyTemperatureMinimumC));
    showBodyMinimum(dialog);

    setChecked(dialog, IDC_ADV_TEST_BACKGROUND, testBackground == 1);
    setChecked(dialog, IDC_ADV_WHITE_COLD_PIXEL, whiteColdPixel == 1);
    setChecked(dialog, IDC_ADV_TIMESTAMP, timestamp == 1);

    // The last argument, FALSE, writes the numbers as unsigned.
    SetDlgItemInt(dialog, IDC_ADV_HOT_ZONE_OFFSET, hotZoneOffset, FALSE);
    SetDlgItemInt(dialog, IDC_ADV_HOT_ZONE_WIDTH, hotZoneWidth, FALSE);
    SetDlgItemInt(dialog, IDC_ADV_HOT_ZONE_MULTIPLIER, hotZoneMultiplier, FALSE);
    // A hotZoneAlgorithm other than the three leaves all three buttons unchecked.
    // applyAdvancedSettings then leaves the value as it is.
    setChecked(dialog, IDC_ADV_AVERAGE_ALL, hotZoneAlgorithm == HOTZONE_AVERAGE_ALL);
    setChecked(dialog, IDC_ADV_AVERAGE_WARMEST_10, hotZoneAlgorithm == HOTZONE_AVERAGE_WARMEST_10);
    setChecked(dialog, IDC_ADV_WARMEST_PIXEL, hotZoneAlgorithm == HOTZONE_WARMEST_PIXEL);
    SetDlgItemInt(dialog, IDC_ADV_ARROW_PALETTE_BASE, arrowPaletteBase, FALSE);
    SetDlgItemInt(dialog, IDC_ADV_ARROW_PALETTE_MULTIPLIER, arrowPaletteMultiplier, FALSE);

    // Filling the edits reported changes; nothing is pending yet.
    enableApply(dialog, false);

    // Set only after every control is filled, so a range refresh from the main window always finds
    // a complete dialog.
    hDlgAdvancedSettings = dialog;
    placeDialog(dialog);
}

// The unsigned decimal number of an edit; 0 for anything else.
static uint32_t editNumber(HWND dialog, int id)
{
    return GetDlgItemInt(dialog, id, nullptr, FALSE);
}

// Both range checks run before anything is stored. On failure the hot zone and arrow edits are not
// stored either, and Apply stays enabled.
bool applyAdvancedSettings(HWND dialog)
{
    if (paletteAutoRange == 0) {
        // Text beyond 15 characters is cut off by GetDlgItemTextW before it is parsed.
        wchar_t baseText[16];
        wchar_t maxText[16];
        GetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, baseText, 16);
        GetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, maxText, 16);
        const double typedBase = leadingNumber(baseText);
        const double typedMax = leadingNumber(maxText);
        TsDbg(1, L"Palette Base: %ls %.2f\n", baseText, typedBase);
        TsDbg(1, L"Palette Max: %ls %.2f\n", maxText, typedMax);

        double baseC = 0.0;
        double maxC = 0.0;
        // The checked values come back through baseC and maxC and are stored only when the result
        // is PALETTE_RANGE_OK.
        switch (checkPaletteRange(typedBase, typedMax, temperatureScale, &baseC, &maxC)) {
        case PALETTE_RANGE_BASE_BELOW_ZERO:
            appMessageBox(dialog,
                          L"The Base Temperature value should be greater than 0.0 degrees celcius. "
                          L"Please enter a valid value.",
                          nullptr, MB_OK | MB_ICONERROR);
            return false;
        case PALETTE_RANGE_MAX_NOT_ABOVE_BASE:
            appMessageBox(dialog,
                          L"The Max temperature must be greater than the Base temperature. "
                          L"Please enter a valid value.",
                          nullptr, MB_OK | MB_ICONERROR);
            return false;
        case PALETTE_RANGE_OK:
            break;
        }
        paletteBaseC = baseC;
        paletteMaxC = maxC;
        paletteStepC = paletteStepOf(baseC, maxC);
        // Keep the setting texts with the values: leaving an imported still
        // derives the range from them again.
        formatPaletteTextsForSave();
        TsDbg(1, L"%f %f %f\n", paletteBaseC, paletteMaxC, paletteStepC);
        displayPaletteRange(dialog);
    }

    // No range check is made here: an empty or non-numeric edit stores 0. These numbers are stored
    // whether Auto Range is on or off.
    hotZoneOffset = editNumber(dialog, IDC_ADV_HOT_ZONE_OFFSET);
    hotZoneWidth = editNumber(dialog, IDC_ADV_HOT_ZONE_WIDTH);
    hotZoneMultiplier = editNumber(dialog, IDC_ADV_HOT_ZONE_MULTIPLIER);
    TsDbg(1, L"hotZone: offset - %d, width - %d\n", hotZoneOffset, hotZoneWidth);

    if (isChecked(dialog, IDC_ADV_AVERAGE_ALL))
        hotZoneAlgorithm = HOTZONE_AVERAGE_ALL;
    else if (isChecked(dialog, IDC_ADV_AVERAGE_WARMEST_10))
        hotZoneAlgorithm = HOTZONE_AVERAGE_WARMEST_10;
    else if (isChecked(dialog, IDC_ADV_WARMEST_PIXEL))
        hotZoneAlgorithm = HOTZONE_WARMEST_PIXEL;

    arrowPaletteBase = editNumber(dialog, IDC_ADV_ARROW_PALETTE_BASE);
    arrowPaletteMultiplier = editNumber(dialog, IDC_ADV_ARROW_PALETTE_MULTIPLIER);
    TsDbg(1, L"arrow color: base - %d, multiplier - %d\n", arrowPaletteBase, arrowPaletteMultiplier);

    // Nothing is pending any more. OK ends the dialog only when this function returns true.
    enableApply(dialog, false);
    requestRedraw(true);
    return true;
}

// Every notification code up to TB_BOTTOM, including TB_THUMBTRACK, is a move, so the value
// follows the thumb while it is dragged. TB_ENDTRACK only redraws. The setting, its text and its
// raw value are written here at once, and Apply is only enabled.
static void bodyMinimumMoved(HWND dialog, int code)
{
    if (code <= TB_BOTTOM) {
        const int32_t position = static_cast<int32_t>(
            SendDlgItemMessageW(dialog, IDC_ADV_BODY_MINIMUM, TBM_GETPOS, 0, 0));
        bodyTemperatureMinimumC = bodyMinimumFromTrackbar(position);
        formatBodyMinimumSetting(bodyTemperatureMinimumStr, 16, bodyTemperatureMinimumC);
        showBodyMinimum(dialog);
        bodyTemperatureMinimumRaw = bodyMinimumRawFromCelsius(bodyTemperatureMinimumC);
        enableApply(dialog, true);
    }
    requestRedraw(true);
}

// Undoes the immediate changes too. The legend is drawn again only when White Cold Pixel differs
// from what is shown; for example, a box ticked during the session (1) against a snapshot value of
// 0 changes the legend.
static void cancelDialog(HWND dialog)
{
    const uint32_t shownWhiteColdPixel = whiteColdPixel;
    restoreSnapshot(advancedSettingsSnapshot);
    if (whiteColdPixel != shownWhiteColdPixel)
        displayPaletteLegend(ghWnd);
    requestRedraw(true);
    EndDialog(dialog, IDCANCEL);
}

// Returns TRUE for OK, Cancel and Auto Range, and FALSE for everything else.
static INT_PTR command(HWND dialog, int id, int code)
{
    switch (id) {
    case IDOK:
        if (applyAdvancedSettings(dialog))
            EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        cancelDialog(dialog);
        return TRUE;
    case IDC_ADV_APPLY:
        // The result is not needed: on a failed check a message box has already said why, and the
        // dialog stays open.
        applyAdvancedSettings(dialog);
        return FALSE;
    case IDC_ADV_AUTO_RANGE:
        updateAutoRange(dialog);
        return TRUE;
    case IDC_ADV_TEST_BACKGROUND:
        // Check boxes take effect at once; only Cancel undoes them, from the snapshot.
        testBackground = isChecked(dialog, id) ? 1 : 0;
        requestRedraw(true);
        return FALSE;
    case IDC_ADV_WHITE_COLD_PIXEL:
        whiteColdPixel = isChecked(dialog, id) ? 1 : 0;
        // The legend's bottom entry turns white with the coldest pixels.
        displayPaletteLegend(ghWnd);
        requestRedraw(true);
        return FALSE;
    case IDC_ADV_TIMESTAMP:
        timestamp = isChecked(dialog, id) ? 1 : 0;
        TsDbg(1, L"timestamp: %d\n", timestamp);
        // The overlay alone changes, so the still is redrawn without a new conversion. The hot
        // zone buttons below are treated the same way.
        requestRedraw(false);
        return FALSE;
    case IDC_ADV_AVERAGE_ALL:
        hotZoneAlgorithm = HOTZONE_AVERAGE_ALL;
        requestRedraw(false);
        return FALSE;
    case IDC_ADV_AVERAGE_WARMEST_10:
        hotZoneAlgorithm = HOTZONE_AVERAGE_WARMEST_10;
        requestRedraw(false);
        return FALSE;
    case IDC_ADV_WARMEST_PIXEL:
        hotZoneAlgorithm = HOTZONE_WARMEST_PIXEL;
        requestRedraw(false);
        return FALSE;
    case IDC_ADV_PALETTE_BASE:
    case IDC_ADV_PALETTE_MAX:
        // The automatic range rewrites these texts after every frame; that
        // is no edit of the practitioner's.
        if (code == EN_CHANGE && paletteAutoRange != 1)
            enableApply(dialog, true);
        return FALSE;
    case IDC_ADV_HOT_ZONE_OFFSET:
    case IDC_ADV_HOT_ZONE_WIDTH:
    case IDC_ADV_ARROW_PALETTE_BASE:
    case IDC_ADV_ARROW_PALETTE_MULTIPLIER:
    case IDC_ADV_HOT_ZONE_MULTIPLIER:
        if (code == EN_CHANGE)
            enableApply(dialog, true);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK dlgAdvancedSettings(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initAdvancedSettingsDlg(dialog);
        return TRUE;
    case WM_CLOSE:
        // Nothing applied, nothing restored: what took effect at once stays.
        EndDialog(dialog, ADVANCED_SETTINGS_CLOSED);
        return TRUE;
    // WM_DESTROY follows every way the dialog ends, so the session-end pair does nothing once the
    // dialog is gone.
    case WM_DESTROY:
        dialogOpen = false;
        return FALSE;
    case WM_COMMAND:
        return command(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
        // lParam is null for the window's own scroll bar, and GetDlgCtrlID would then be given no
        // control.
        if (lParam != 0 && GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_ADV_BODY_MINIMUM)
            bodyMinimumMoved(dialog, LOWORD(wParam));
        return FALSE;
    default:
        return FALSE;
    }
}

// temperatureTarget.cpp - the Temperature Target dialog. The trackbars work
// in display pixels; the targets are kept in sensor pixels. The arithmetic
// (ranges, candidates, the corner and frame checks) is in
// workstation/dialogMath; this file moves numbers between it and the
// controls and asks the capture thread for a redraw.
#include "workstation/win/temperatureTarget.h"

#include <commctrl.h>

#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/dialogMath.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/placeDialog.h"

TargetDialogSnapshot targetDialogSnapshot;

// Control ids of each row, in the order of TargetTrackbarRow.
struct TargetRowControls {
    int trackbar;
    int minimum;
    int maximum;
    int value;
};

static const TargetRowControls targetRows[TARGET_ROW_COUNT] = {
    {IDC_TT_TARGET_X, IDC_TT_TARGET_X_MIN, IDC_TT_TARGET_X_MAX, IDC_TT_TARGET_X_VALUE},
    {IDC_TT_TARGET_Y, IDC_TT_TARGET_Y_MIN, IDC_TT_TARGET_Y_MAX, IDC_TT_TARGET_Y_VALUE},
    {IDC_TT_TARGET_WIDTH, IDC_TT_TARGET_WIDTH_MIN, IDC_TT_TARGET_WIDTH_MAX, IDC_TT_TARGET_WIDTH_VALUE},
    {IDC_TT_TARGET_HEIGHT, IDC_TT_TARGET_HEIGHT_MIN, IDC_TT_TARGET_HEIGHT_MAX, IDC_TT_TARGET_HEIGHT_VALUE},
    {IDC_TT_COMPARISON_X, IDC_TT_COMPARISON_X_MIN, IDC_TT_COMPARISON_X_MAX, IDC_TT_COMPARISON_X_VALUE},
    {IDC_TT_COMPARISON_Y, IDC_TT_COMPARISON_Y_MIN, IDC_TT_COMPARISON_Y_MAX, IDC_TT_COMPARISON_Y_VALUE},
};

void updateTemperatureTargetControls(HWND dialog)
{
    TargetTrackbarState states[TARGET_ROW_COUNT];
    targetTrackbarStates(temperatureTargetRect, comparisonTarget, states);
    for (int row = 0; row < TARGET_ROW_COUNT; ++row) {
        const TargetRowControls& c = targetRows[row];
        const TargetTrackbarState& s = states[row];
        // Set one end at a time: a range packed into one LPARAM would keep
        // only 16 bits of each end, and targets from the registry or an exam
        // file can need more.
        SendDlgItemMessageW(dialog, c.trackbar, TBM_SETRANGEMIN, FALSE, s.minimum);
        SendDlgItemMessageW(dialog, c.trackbar, TBM_SETRANGEMAX, TRUE, s.maximum);
        SendDlgItemMessageW(dialog, c.trackbar, TBM_SETPAGESIZE, 0, TARGET_DISPLAY_SCALE);
        SendDlgItemMessageW(dialog, c.trackbar, TBM_SETPOS, TRUE, s.position);
        SetDlgItemInt(dialog, c.minimum, static_cast<UINT>(s.minimum), FALSE);
        SetDlgItemInt(dialog, c.maximum, static_cast<UINT>(s.maximum), FALSE);
        SetDlgItemInt(dialog, c.value, static_cast<UINT>(s.value), FALSE);
    }
}

static int trackbarRow(int controlId)
{
    for (int row = 0; row < TARGET_ROW_COUNT; ++row)
        if (targetRows[row].trackbar == controlId)
            return row;
    return -1;
}

static void requestRedraw()
{
    // In the preview the next camera frame redraws anyway.
    if (displayState != DISPLAY_PREVIEW)
        SetEvent(hEvent_UpdateDisplay);
}

static void trackbarMoved(HWND dialog, HWND trackbar)
{
    const int row = trackbarRow(GetDlgCtrlID(trackbar));
    if (row < 0)
        return;
    const int32_t position = static_cast<int32_t>(SendMessageW(trackbar, TBM_GETPOS, 0, 0));
    // A refused change leaves the targets as they are; the update below puts
    // the thumb back on the committed value either way.
    applyTargetTrackbar(static_cast<TargetTrackbarRow>(row), position, temperatureTargetRect,
                        comparisonTarget);
    updateTemperatureTargetControls(dialog);
    requestRedraw();
}

static void takeTargets(TargetDialogSnapshot& s)
{
    s.temperatureTargetRect = temperatureTargetRect;
    s.comparisonTarget = comparisonTarget;
    s.displayComparisonTarget = displayComparisonTarget;
}

static void putTargets(const TargetDialogSnapshot& s)
{
    temperatureTargetRect = s.temperatureTargetRect;
    comparisonTarget = s.comparisonTarget;
    displayComparisonTarget = s.displayComparisonTarget;
}

// True from the dialog's opening until it is destroyed: the snapshot then
// holds what Cancel would leave.
static bool dialogOpen = false;
// The live targets while a session-end save stores the snapshot in their place.
static TargetDialogSnapshot liveTargets;
static bool cancelValuesInPlace = false;

void putTemperatureTargetCancelValuesInPlace()
{
    if (!dialogOpen || cancelValuesInPlace)
        return;
    takeTargets(liveTargets);
    putTargets(targetDialogSnapshot);
    cancelValuesInPlace = true;
}

void putTemperatureTargetLiveValuesBack()
{
    if (!cancelValuesInPlace)
        return;
    putTargets(liveTargets);
    cancelValuesInPlace = false;
}

INT_PTR CALLBACK dlgTemperatureTarget(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        takeTargets(targetDialogSnapshot);
        dialogOpen = true;
        // The comparison target is drawn for as long as the dialog is open.
        displayComparisonTarget = 1;
        updateTemperatureTargetControls(dialog);
        placeDialog(dialog);
        return TRUE;

    case WM_HSCROLL:
        // Line, page, thumb position and tracking, top and bottom; the end of
        // a move (TB_ENDTRACK) brings nothing new.
        if (LOWORD(wParam) <= TB_BOTTOM && lParam != 0)
            trackbarMoved(dialog, reinterpret_cast<HWND>(lParam));
        return FALSE;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            displayComparisonTarget = targetDialogSnapshot.displayComparisonTarget;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            putTargets(targetDialogSnapshot);
            requestRedraw();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }

    case WM_CLOSE:
        displayComparisonTarget = targetDialogSnapshot.displayComparisonTarget;
        EndDialog(dialog, 0);
        return TRUE;

    case WM_DESTROY:
        dialogOpen = false;
        return FALSE;

    default:
        return FALSE;
    }
}

// The display options of the main window: each check box or radio button
// writes its setting and asks the capture thread for a redraw. The settings
// change only overlays and texts, so the frame is not converted again.
// Also the save-folder text (edit 1137) and its tooltip.
#include "workstation/win/displayOptions.h"

#include <commctrl.h>

#include <cwchar>

#include "resources/resource.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

static uint32_t isChecked(HWND hWnd, int id)
{
    return SendMessageW(GetDlgItem(hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

// The check boxes and the setting each one writes.
static uint32_t* settingOfCheckBox(int id)
{
    switch (id) {
    case IDC_DISPLAY_SPINE: return &displaySpine;
    case IDC_DISPLAY_DIFFERENCE_ARROWS: return &displayDifferenceArrows;
    case IDC_DISPLAY_HOT_ZONE_REGIONS: return &displayHotZoneRegions;
    case IDC_DISPLAY_DIFFERENCE_PERCENTAGE: return &displayDifferencePercentage;
    case IDC_DISPLAY_TARGET_HIGH: return &displayTargetHigh;
    case IDC_DISPLAY_TARGET_LOW: return &displayTargetLow;
    case IDC_DISPLAY_TARGET_AVG: return &displayTargetAvg;
    case IDC_DISPLAY_COMPARISON_TARGET: return &displayComparisonTarget;
    case IDC_DISPLAY_DELTA_VALUES: return &displayDeltaValues;
    case IDC_SAVE_TO_FILE_REMINDER: return &saveToFileReminder;
    default: return nullptr;
    }
}

static void hidePatientEdits(HWND hWnd)
{
    hidePatientInfo = isChecked(hWnd, IDC_HIDE_PATIENT_INFO);
    const wchar_t mask = hidePatientInfo ? L'*' : 0;
    TsDbg(1, L"IDC_CHECK_HIDE_PATIENT_INFO: %lc\n", (wint_t)mask);
    const int edits[] = {IDC_PATIENT_LAST_NAME, IDC_PATIENT_FIRST_NAME, IDC_PATIENT_ID, IDC_PATIENT_REGION};
    for (int id : edits)
        SendMessageW(GetDlgItem(hWnd, id), EM_SETPASSWORDCHAR, mask, 0);
    for (int id : edits)
        InvalidateRgn(GetDlgItem(hWnd, id), nullptr, TRUE);
}

void dlgDisplayOptions(HWND hWnd, int controlId)
{
    if (uint32_t* setting = settingOfCheckBox(controlId)) {
        *setting = isChecked(hWnd, controlId);
    } else {
        switch (controlId) {
        case IDC_CELSIUS: temperatureScale = 0; break;
        case IDC_FAHRENHEIT: temperatureScale = 1; break;
        case IDC_EXAM_FULL_SPINE: examType = EXAM_FULL_SPINE; break;
        case IDC_EXAM_CERVICAL_SPINE: examType = EXAM_CERVICAL_SPINE; break;
        case IDC_EXAM_RAW: examType = EXAM_RAW; break;
        case IDC_HIDE_PATIENT_INFO: hidePatientEdits(hWnd); break;
        default: break;
        }
    }
    SetEvent(hEvent_UpdateDisplay);
}

void displaySaveFolder(HWND hWnd)
{
    // A folder chosen in the save dialog ends with its separator, which the
    // display leaves out.
    wchar_t text[SAVE_PATH_CHARS] = {};
    const size_t length = wcsnlen(lastSavePath, SAVE_PATH_CHARS - 1);
    if (length > 0)
        wmemcpy(text, lastSavePath, length - 1);
    SetDlgItemTextW(hWnd, IDC_SAVE_FOLDER, text);

    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hWnd, IDC_SAVE_FOLDER));
    tool.lpszText = text;
    SendMessageW(hWndToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    TsDbg(1, L"Save To Folder: %ls\n", text);
}

// The main window's dialog procedure: start-up and shut-down, the commands of
// its buttons, check boxes and radio buttons, the palette hand-over to the
// capture thread, camera arrival and removal, the mouse over the image and the
// activation colour of the focus indicator.
//
// The main window never draws the picture: it changes the shared variables and
// signals hEvent_UpdateDisplay, on which the capture thread redraws.
#include "workstation/win/mainWindow.h"

#include <dbt.h>

#include <cstddef>
#include <cstring>
#include <cwchar>

#include "imaging/mouseEdit.h"
#include "imaging/palette.h"
#include "imaging/win/mouseEdit.h"
#include "imaging/win/paletteLegend.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/about.h"
#include "workstation/win/advancedSettings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/captureFlow.h"
#include "workstation/win/clipboard.h"
#include "workstation/win/displayOptions.h"
#include "workstation/win/examSave.h"
#include "workstation/win/importBackup.h"
#include "workstation/win/initTrivane.h"
#include "workstation/win/sendEmail.h"
#include "workstation/win/settingsStore.h"
#include "workstation/win/temperatureTarget.h"

bool mainWindowStartupFailed = false;
DWORD windowActive = 1;

// The kernel-streaming capture device class, whose arrivals and removals the
// main window is registered for.
static const GUID captureDeviceClass = {0x65E8773D, 0x8F56, 0x11D0,
                                        {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

bool deviceRecordIsTrivaneCamera(const DEV_BROADCAST_HDR* record, const wchar_t* pattern)
{
    // The platform sends notifications of every device kind (volumes, ports)
    // to top-level windows; their records are shorter and hold neither a
    // class nor a name. Only a device-interface record whose size covers the
    // class and at least the start of the name is read.
    const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (record == nullptr || record->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE
        || record->dbch_size < nameOffset + sizeof(wchar_t))
        return false;
    const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
    if (std::memcmp(&device->dbcc_classguid, &captureDeviceClass, sizeof(GUID)) != 0)
        return false;

    // The name ends at its terminating zero or at the end of the record,
    // whichever comes first.
    const size_t maxChars = (record->dbch_size - nameOffset) / sizeof(wchar_t);
    const wchar_t* name = device->dbcc_name;
    const size_t nameLength = wcsnlen(name, maxChars);
    const size_t patternLength = wcslen(pattern);
    if (patternLength == 0 || patternLength > nameLength)
        return false;
    for (size_t i = 0; i + patternLength <= nameLength; ++i) {
        if (std::wmemcmp(name + i, pattern, patternLength) == 0)
            return true;
    }
    return false;
}

// A name that is printable even when the record ends without a zero.
static void copyDeviceName(const DEV_BROADCAST_HDR* record, wchar_t* text, size_t capacity)
{
    const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    const size_t maxChars = (record->dbch_size - nameOffset) / sizeof(wchar_t);
    const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
    size_t length = wcsnlen(device->dbcc_name, maxChars);
    if (length >= capacity)
        length = capacity - 1;
    std::wmemcpy(text, device->dbcc_name, length);
    text[length] = 0;
}

static void deviceChange(WPARAM event, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    wchar_t name[512];
    if (event == DBT_DEVICEARRIVAL) {
        TsDbg(1, L"deviceChange: DBT_DEVICEARRIVAL\n");
        if (deviceRecordIsTrivaneCamera(record, deviceNamePattern)) {
            copyDeviceName(record, name, 512);
            TsDbg(1, L"Trivane Device Connected: %ls\n", name);
            SetEvent(hEvent_DeviceArrival);
            TsDbg(1, L"Trivane Device Connect Complete: %ls\n", name);
        }
    } else if (event == DBT_DEVICEREMOVECOMPLETE) {
        TsDbg(1, L"deviceChange: DBT_DEVICEREMOVECOMPLETE\n");
        if (deviceRecordIsTrivaneCamera(record, deviceNamePattern)) {
            copyDeviceName(record, name, 512);
            TsDbg(1, L"Trivane Device Removed: %ls\n", name);
            SetEvent(hEvent_DeviceRemoveComplete);
            TsDbg(1, L"Trivane Device Remove Complete: %ls\n", name);
        }
    }
}

static int paletteOfControl(int id)
{
    switch (id) {
    case IDC_PALETTE_GRAYSCALE: return PALETTE_GRAYSCALE;
    case IDC_PALETTE_FUSION: return PALETTE_FUSION;
    case IDC_PALETTE_GLOBOW: return PALETTE_GLOBOW;
    case IDC_PALETTE_RAINBOW: return PALETTE_RAINBOW;
    case IDC_PALETTE_IRON_BLACK: return PALETTE_IRON_BLACK;
    case IDC_PALETTE_VELMORA: return PALETTE_VELMORA;
    default: return -1;
    }
}

// A palette chosen in the live preview waits in the pending slot for the
// capture thread, which applies it before its next redraw; on a still nothing
// else would redraw, so the main window applies it and converts the still again.
static void dlgPalette(HWND hWnd, int id)
{
    TsDbg(1, L"dlgPalette: %d\n", id);
    const uint32_t chosen = static_cast<uint32_t>(paletteOfControl(id));
    if (chosen != paletteIndex) {
        pendingPaletteIndex = chosen;
        pendingPalette = paletteForIndex(chosen);
        palettePending = 1;
        displayPaletteLegend(hWnd);
    } else if (palettePending == 1) {
        displayPaletteLegend(hWnd);
    }
    if (displayState == DISPLAY_PREVIEW)
        return;
    if (palettePending == 1) {
        paletteIndex = pendingPaletteIndex;
        currentPalette = pendingPalette;
        palettePending = 0;
        newFrame = 1;
        displayPaletteLegend(hWnd);
        SetEvent(hEvent_UpdateDisplay);
    }
}

static void loadDefaults(HWND hWnd)
{
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
    AppLoadDefaults();
    applySettingsToDialog(hWnd);
    displayPaletteLegend(hWnd);
    if (displayState != DISPLAY_PREVIEW)
        newFrame = 1;
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
    displaySaveFolder(ghWnd);
    SetEvent(hEvent_UpdateDisplay);
}

static void dragStart()
{
    if (hitState == HIT_NONE)
        return;
    HCURSOR cursor;
    switch (hitState) {
    case HIT_TOP_LEFT:
    case HIT_BOTTOM_RIGHT: cursor = hCursorSizeNWSE; break;
    case HIT_BOTTOM_LEFT:
    case HIT_TOP_RIGHT: cursor = hCursorSizeNESW; break;
    case HIT_LEFT:
    case HIT_RIGHT: cursor = hCursorSizeWE; break;
    case HIT_TOP:
    case HIT_BOTTOM: cursor = hCursorSizeNS; break;
    default: cursor = hCursorSizeAll; break;
    }
    SetCursor(cursor);
    mouseDragging = 1;
}

static INT_PTR command(HWND hWnd, int id)
{
    switch (id) {
    case IDC_EXIT:
        // Enter in an edit box also arrives as this command: only the Exit
        // button itself (clicked, or Space/Enter while it has the focus) closes.
        TsDbg(1, L"IDOK\n");
        if (GetDlgItem(hWnd, IDC_EXIT) == GetFocus())
            SendMessageW(hWnd, WM_CLOSE, 0, 0);
        return TRUE;

    case IDC_PALETTE_GRAYSCALE:
    case IDC_PALETTE_FUSION:
    case IDC_PALETTE_GLOBOW:
    case IDC_PALETTE_RAINBOW:
    case IDC_PALETTE_IRON_BLACK:
    case IDC_PALETTE_VELMORA:
        dlgPalette(hWnd, id);
        return TRUE;

    case IDC_CAPTURE:
        dlgCapture(hWnd);
        return TRUE;

    case IDC_SAVE_TO_FILE:
        if (saveInProgress == 0) {
            saveInProgress = 1;
            dlgSave(hWnd, 1);
            saveInProgress = 0;
        }
        return TRUE;

    case IDC_LOAD_DEFAULTS:
        loadDefaults(hWnd);
        return TRUE;

    case IDC_IMPORT_FROM_FILE:
        dlgImport(hWnd);
        return TRUE;

    case IDC_DISPLAY_SPINE:
    case IDC_DISPLAY_DIFFERENCE_PERCENTAGE:
    case IDC_DISPLAY_HOT_ZONE_REGIONS:
    case IDC_DISPLAY_DIFFERENCE_ARROWS:
    case IDC_DISPLAY_TARGET_AVG:
    case IDC_DISPLAY_TARGET_HIGH:
    case IDC_DISPLAY_TARGET_LOW:
    case IDC_CELSIUS:
    case IDC_FAHRENHEIT:
    case IDC_SAVE_TO_FILE_REMINDER:
    case IDC_EXAM_FULL_SPINE:
    case IDC_EXAM_CERVICAL_SPINE:
    case IDC_EXAM_RAW:
    case IDC_HIDE_PATIENT_INFO:
    case IDC_DISPLAY_COMPARISON_TARGET:
    case IDC_DISPLAY_DELTA_VALUES:
        dlgDisplayOptions(hWnd, id);
        return TRUE;

    case IDC_ADVANCED_SETTINGS:
        DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_ADVANCED_SETTINGS), hWnd, dlgAdvancedSettings, 0);
        hDlgAdvancedSettings = nullptr;
        return FALSE;

    case IDC_SIZE_AND_POSITION:
        DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_TEMPERATURE_TARGET), hWnd, dlgTemperatureTarget, 0);
        return FALSE;

    case IDC_ABOUT:
        DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_ABOUT), hWnd, dlgAbout, 0);
        return FALSE;

    case IDC_SEND:
        DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_SEND_EMAIL), hWnd, dlgSendEmail, 0);
        SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
        displaySaveFolder(ghWnd);
        return FALSE;

    case IDC_COPY_TO_CLIPBOARD:
        copyExamToClipboard();
        return FALSE;
    }
    return FALSE;
}

// The session can end while Advanced Settings or Temperature Target is open,
// inside its modal loop, and its Cancel never runs then: the store gets what
// Cancel would leave, never edits the practitioner has not confirmed. The
// dialog keeps its own values for as long as the program still runs.
static void saveSettingsAtSessionEnd(HWND hWnd)
{
    putAdvancedSettingsCancelValuesInPlace();
    putTemperatureTargetCancelValuesInPlace();
    saveLiveSettings(hWnd);
    putTemperatureTargetLiveValuesBack();
    putAdvancedSettingsLiveValuesBack();
    // A redraw in between would have drawn with the values set aside.
    newFrame = 1;
    SetEvent(hEvent_UpdateDisplay);
}

INT_PTR CALLBACK dlgMain(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        mainWindowStartupFailed = initTrivane(hWnd) != 0;
        return TRUE;

    case WM_CLOSE:
        TsDbg(1, L"WM_CLOSE\n");
        DestroyWindow(hWnd);
        return TRUE;

    case WM_DESTROY:
        TsDbg(1, L"WM_DESTROY\n");
        if (captureTimerId != 0) {
            KillTimer(hWnd, captureTimerId);
            captureTimerId = 0;
            TsDbg(1, L"DestroyWindow::KillTimer()\n");
        }
        uninitTrivane();
        if (hDevNotify != nullptr) {
            UnregisterDeviceNotification(hDevNotify);
            hDevNotify = nullptr;
        }
        PostQuitMessage(0);
        return TRUE;

    case WM_ENDSESSION:
        // Windows ends the session without destroying the window, so the save
        // at shut-down never runs: keep the settings now, as at exit.
        if (wParam != FALSE)
            saveSettingsAtSessionEnd(hWnd);
        return FALSE;

    case WM_ACTIVATE:
        windowActive = static_cast<DWORD>(wParam);
        TsDbg(1, L"WM_ACTIVATE - %d\n", (int)windowActive);
        // The first activation comes while the window is being created, before
        // ghWnd is set: a null window here would repaint the whole desktop.
        InvalidateRect(GetDlgItem(hWnd, IDC_POINTER_FOCUS), nullptr, FALSE);
        return FALSE;

    case WM_CTLCOLORSTATIC:
        if (ghWnd != nullptr && reinterpret_cast<HWND>(lParam) == GetDlgItem(ghWnd, IDC_POINTER_FOCUS)) {
            TsDbg(1, L"WM_CTLCOLORSTATIC: IDC_POINTER_FOCUS\n");
            SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
            return reinterpret_cast<INT_PTR>(windowActive != 0 ? hBrushActive : hBrushInactive);
        }
        return FALSE;

    case WM_MOUSEMOVE:
        mouseX = LOWORD(lParam);
        mouseY = HIWORD(lParam);
        processMouseMove();
        return FALSE;

    case WM_NCMOUSEMOVE:
        mouseX = 0;
        mouseY = 0;
        return FALSE;

    case WM_LBUTTONDOWN:
        dragStart();
        return FALSE;

    case WM_LBUTTONUP:
        mouseDragging = 0;
        return FALSE;

    case WM_KEYDOWN:
        TsDbg(1, L"WM_KEYDOWN\n");
        if (wParam == VK_RETURN)
            TsDbg(1, L"VK_RETURN\n");
        return FALSE;

    case WM_COMMAND:
        return command(hWnd, LOWORD(wParam));

    case WM_DEVICECHANGE:
        deviceChange(wParam, lParam);
        return TRUE;

    case WM_TEMPRANGE_CHANGED:
        if (hDlgAdvancedSettings != nullptr)
            displayPaletteRange(hDlgAdvancedSettings);
        return FALSE;
    }
    return FALSE;
}

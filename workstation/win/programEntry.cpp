// See programEntry.h.
#include "workstation/win/programEntry.h"

#include <commctrl.h>

#include <cwchar>

#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/captureFlow.h"
#include "workstation/win/examSave.h"
#include "workstation/win/mainWindow.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/settingsStore.h"

void debugSinkWindows(const wchar_t* line)
{
    OutputDebugStringW(line);
}

// appVersion is emptied first so each failure leaves it empty; the zeroed heap block is freed on
// every path once it is allocated.
void readAppVersion(const wchar_t* fileName)
{
    appVersion[0] = 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(fileName, &handle);
    if (size == 0) {
        TsDbg(1, L"Error in GetFileVersionInfoSize: %d\n", (int)GetLastError());
        return;
    }
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
    if (block == nullptr)
        return;
    if (!GetFileVersionInfoW(fileName, 0, size, block)) {
        TsDbg(1, L"Error in GetFileVersionInfo: %d\n", (int)GetLastError());
    } else {
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block, L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr
            || length < sizeof(VS_FIXEDFILEINFO)) {
            TsDbg(1, L"Error in VerQueryValue: %d\n", (int)GetLastError());
        } else {
            // Each 32-bit half packs two 16-bit parts: MS 0x00020005 and LS 0x00030007 give 2, 5,
            // 3 and 7, and appVersion keeps only 2.5.3.
            int major = HIWORD(info->dwFileVersionMS);
            int minor = LOWORD(info->dwFileVersionMS);
            int hotFix = HIWORD(info->dwFileVersionLS);
            int other = LOWORD(info->dwFileVersionLS);
            TsDbg(0, L"Init: szFilename = %ls\n", fileName);
            TsDbg(0, L"Major: %d\n", major);
            TsDbg(0, L"Minor: %d\n", minor);
            TsDbg(0, L"HotFix:%d\n", hotFix);
            TsDbg(0, L"Other: %d\n", other);
            swprintf(appVersion, APP_VERSION_CHARS, L"%d.%d.%d", major, minor, hotFix);
        }
    }
    HeapFree(GetProcessHeap(), 0, block);
}

bool startProgram(HINSTANCE instance, int* exitCode)
{
    debugSink = debugSinkWindows;

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    hInst = instance;

    // The buffer has one character more than the 260 passed and starts zeroed, so a path cut at
    // the limit still ends in a zero.
    wchar_t fileName[261] = {};
    if (GetModuleFileNameW(nullptr, fileName, 260) == 0) {
        TsDbg(1, L"GetModuleFileName failed with error %d\n", (int)GetLastError());
        *exitCode = 0;
        return false;
    }
    readAppVersion(fileName);
    // Settings are loaded after the version because loadSettings compares the stored version with
    // appVersion.
    loadSettings();

    // Cleared before creation because WM_INITDIALOG runs inside CreateDialogParamW and sets the
    // flag there on failure.
    mainWindowStartupFailed = false;
    ghWnd = CreateDialogParamW(hInst, MAKEINTRESOURCEW(IDD_MAIN), nullptr, dlgMain, 0);
    if (ghWnd == nullptr || mainWindowStartupFailed) {
        // Without its window (or the objects the picture needs) the program
        // cannot run: say so instead of waiting for messages that never come.
        TsDbg(1, L"CreateDialogParam: main window not created - %08X\n", (unsigned)GetLastError());
        // The box comes first: destroying the window posts the quit message,
        // which would end the box's own message loop at once.
        appMessageBox(nullptr, L"The program could not start: its main window could not be created.",
                      L"Velmora Kelvo Software", MB_OK | MB_ICONERROR);
        if (ghWnd != nullptr)
            DestroyWindow(ghWnd);
        ghWnd = nullptr;
        *exitCode = 1;
        return false;
    }
    InvalidateRect(GetDlgItem(ghWnd, IDC_POINTER_FOCUS), nullptr, FALSE);

    RECT rect;
    GetWindowRect(ghWnd, &rect);
    // Only the position comes from settings; the size stays as created. Casting the stored
    // unsigned values back to int restores a negative position.
    MoveWindow(ghWnd, (int)windowPosX, (int)windowPosY, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return true;
}

int runMessageLoop()
{
    MSG msg;
    for (;;) {
        // GetMessageW gives -1 on error, 0 for WM_QUIT and nonzero otherwise, so an error ends the
        // loop instead of being handled as a message.
        BOOL result = GetMessageW(&msg, nullptr, 0, 0);
        if (result == -1)
            return -1;
        if (result == 0)
            break;
        if (msg.message == WM_KEYDOWN) {
            TsDbg(1, L"WM_KEYDOWN: 0x%08X\n", (unsigned)msg.wParam);
            onKeyboardMsg(msg);
        }
        // IsDialogMessageW gives the modeless main window its keyboard navigation; while ghWnd is
        // null every message goes straight to dispatch.
        if (ghWnd == nullptr || !IsDialogMessageW(ghWnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return (int)msg.wParam;
}

void onKeyboardMsg(const MSG& msg)
{
    WPARAM key = msg.wParam;
    // Control only clears the status line, since neither branch below acts on it.
    if (key != VK_CONTROL && key != VK_PRIOR && key != VK_NEXT)
        return;
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"");

    // A still that its first redraw has not finished yet has neither spine
    // points nor a picture of its own, and its capture request still stands:
    // a bouncing remote key must neither save it nor discard it then.
    if ((key == VK_NEXT || key == VK_PRIOR) && displayState == DISPLAY_CAPTURED_STILL && captureRequested != 0) {
        TsDbg(1, L"onKeyboardMsg: still not drawn yet\n");
        return;
    }

    // Page Down saves a captured still that is not saved yet; on a live picture or an already
    // saved still it starts a capture instead.
    if (key == VK_NEXT) {
        if (displayState == DISPLAY_CAPTURED_STILL && examSaved == 0) {
            TsDbg(1, L"onKeyboardMsg: 1\n");
            // saveInProgress keeps a second save from starting while dlgSave runs, and it is
            // cleared when dlgSave returns.
            if (!saveInProgress) {
                saveInProgress = 1;
                dlgSave(ghWnd, 0);
                saveInProgress = 0;
            }
        } else {
            TsDbg(1, L"onKeyboardMsg: 2\n");
            dlgCapture(ghWnd);
        }
        SetFocus(ghWnd);
    } else if (key == VK_PRIOR) {
        TsDbg(1, L"VK_PRIOR: 0x%08X\n", (unsigned)key);
        if (displayState == DISPLAY_CAPTURED_STILL) {
            // Marking the still saved makes a later Page Down start a capture rather than offer a
            // save.
            examSaved = 1;
            dlgCapture(ghWnd);
        }
        SetFocus(ghWnd);
    }
}

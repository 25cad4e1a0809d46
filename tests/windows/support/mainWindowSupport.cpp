// See mainWindowSupport.h.
#include "mainWindowSupport.h"

#include <gtest/gtest.h>

#include <utility>

#include "testSupport.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/uiWait.h"

HWND startMainWindowWithoutCaptureThread()
{
    // Start-up reads and writes its settings under the test's own key rather than the user's.
    useTestSettingsKey();
    HWND window = startMainWindow();
    if (window == nullptr)
        return nullptr;
    // Tells the capture thread to stop, then waits up to 5000 ms for its stopped signal while
    // still serving messages; any result other than WAIT_OBJECT_0 returns null with the window
    // still open.
    SetEvent(hEvent_ThreadStop);
    if (waitServingMessages(hEvent_ThreadStopped, 5000) != WAIT_OBJECT_0)
        return nullptr;
    return window;
}

int closeMainWindowWithoutCaptureThread()
{
    // The shut-down waits for the thread's stop signal, which the start took.
    SetEvent(hEvent_ThreadStopped);
    return closeMainWindow();
}

void clickControl(int id)
{
    clickButton(ghWnd, id);
}

bool takeEvent(HANDLE event)
{
    // A zero timeout polls without blocking, and a successful wait resets an auto-reset event,
    // which is how the signal gets consumed.
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

std::wstring controlText(int id)
{
    // The zeroed buffer makes a missing control read as an empty string; longer texts are cut to
    // 511 characters.
    wchar_t text[512] = {};
    GetDlgItemTextW(ghWnd, id, text, 512);
    return text;
}

bool controlEnabled(int id)
{
    return IsWindowEnabled(GetDlgItem(ghWnd, id)) != FALSE;
}

bool controlChecked(int id)
{
    return SendMessageW(GetDlgItem(ghWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The dialog that the main window has open, found among the thread's windows.
static HWND openDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            // EnumThreadWindows visits the thread's top-level windows; the first visible one owned
            // by the main window is taken, and returning FALSE ends the enumeration there.
            if (window != ghWnd && GetWindow(window, GW_OWNER) == ghWnd && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(param) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Shared between openFromMainWindow and the timer callback, so only one dialog can be driven at a
// time.
static std::function<bool(HWND)> dialogStep;
static DWORD dialogStepStart = 0;
static bool dialogStepTimedOut = false;

static VOID CALLBACK driveOpenDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = openDialog();
    // Ticks before the dialog appears do nothing and leave the timer running.
    if (dialog == nullptr)
        return;
    // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
    if (GetTickCount() - dialogStepStart > 15000) {
        dialogStepTimedOut = true;
        KillTimer(nullptr, timer);
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (dialogStep(dialog))
        KillTimer(nullptr, timer);
}

void openFromMainWindow(int buttonId, std::function<bool(HWND)> step)
{
    dialogStep = std::move(step);
    dialogStepStart = GetTickCount();
    dialogStepTimedOut = false;
    // A thread timer with no window is delivered by whatever loop pumps messages. SendMessageW
    // blocks while the button's handler runs the dialog's modal loop, and that loop dispatches
    // these ticks, so the check after it reads the final flag.
    SetTimer(nullptr, 0, 30, driveOpenDialog);
    SendMessageW(ghWnd, WM_COMMAND, buttonId, 0);
    EXPECT_FALSE(dialogStepTimedOut);
}

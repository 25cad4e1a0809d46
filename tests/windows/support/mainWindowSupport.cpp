// See mainWindowSupport.h.
#include "mainWindowSupport.h"

#include "testSupport.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/uiWait.h"

HWND startMainWindowWithoutCaptureThread()
{
    useTestSettingsKey();
    HWND window = startMainWindow();
    if (window == nullptr)
        return nullptr;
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
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

std::wstring controlText(int id)
{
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

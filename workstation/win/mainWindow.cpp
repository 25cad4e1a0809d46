// The main window: start-up and shut-down, and the Exit rule (only the Exit
// button itself closes the program, not Enter in another control).
#include "workstation/win/mainWindow.h"

#include <dbt.h>

#include "resources/resource.h"
#include "workstation/debugPrint.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/initTrivane.h"

bool mainWindowStartupFailed = false;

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
        uninitTrivane();
        if (hDevNotify != nullptr) {
            UnregisterDeviceNotification(hDevNotify);
            hDevNotify = nullptr;
        }
        PostQuitMessage(0);
        return TRUE;

    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_EXIT) {
            TsDbg(1, L"IDOK\n");
            if (GetDlgItem(hWnd, IDC_EXIT) == GetFocus())
                SendMessageW(hWnd, WM_CLOSE, 0, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

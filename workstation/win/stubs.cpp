// Placeholders for routines that are still being built. Each one logs and
// returns; it is removed from here when the real routine lands in its own file.
#include <windows.h>

#include "workstation/win/sendEmail.h"

static INT_PTR placeholderDialog(HWND hDlg, UINT message, WPARAM wParam)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_CLOSE || (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))) {
        EndDialog(hDlg, 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK dlgSendEmail(HWND hDlg, UINT message, WPARAM wParam, LPARAM)
{
    return placeholderDialog(hDlg, message, wParam);
}

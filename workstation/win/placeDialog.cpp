// placeDialog.cpp - puts a secondary dialog beside the main window.
#include "workstation/win/placeDialog.h"

#include "workstation/dialogMath.h"

void placeDialog(HWND dialog)
{
    RECT parent = {0, 0, 0, 0};
    RECT own = {0, 0, 0, 0};
    // For this owned dialog GetParent returns the main window; both rectangles are in screen
    // coordinates.
    GetWindowRect(GetParent(dialog), &parent);
    GetWindowRect(dialog, &own);

    const DialogRect p = {parent.left, parent.top, parent.right, parent.bottom};
    const DialogRect d = {own.left, own.top, own.right, own.bottom};
    const DialogPoint at = dialogPlacement(p, d, GetSystemMetrics(SM_CXSCREEN),
                                           GetSystemMetrics(SM_CYSCREEN));
    // SWP_NOSIZE keeps the size, so the zero width and height are ignored; HWND_TOP raises the
    // dialog.
    SetWindowPos(dialog, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE);
}

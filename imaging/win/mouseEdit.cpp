// processMouseMove: the window's share of a mouse move over the main window.
// The portable step (imaging/mouseEdit) decides; this sets the cursor, the
// readout text 1019, the state of check box 1134, and signals the redraw.
#include "imaging/win/mouseEdit.h"

#include <windows.h>

#include "imaging/mouseEdit.h"
#include "resources/resource.h"
#include "workstation/win/appHandles.h"

static HCURSOR cursorHandle(MouseCursor cursor)
{
    switch (cursor) {
    case MOUSE_CURSOR_SIZE_ALL: return hCursorSizeAll;
    case MOUSE_CURSOR_SIZE_NS: return hCursorSizeNS;
    case MOUSE_CURSOR_SIZE_WE: return hCursorSizeWE;
    case MOUSE_CURSOR_SIZE_NWSE: return hCursorSizeNWSE;
    case MOUSE_CURSOR_SIZE_NESW: return hCursorSizeNESW;
    default: return hCursorArrow;
    }
}

void processMouseMove()
{
    MouseEditOutcome out;
    mouseEditStep(out);
    if (out.clearReadout)
        SetDlgItemTextW(ghWnd, IDC_MOUSE_POSITION, L"");
    if (out.readoutSet)
        SetDlgItemTextW(ghWnd, IDC_MOUSE_POSITION, out.readout);
    if (out.cursor != MOUSE_CURSOR_UNCHANGED)
        SetCursor(cursorHandle(out.cursor));
    if (out.comparisonCheck != COMPARISON_CHECK_UNTOUCHED)
        EnableWindow(GetDlgItem(ghWnd, IDC_DISPLAY_COMPARISON_TARGET),
                     out.comparisonCheck == COMPARISON_CHECK_ENABLE);
    if (out.redraw)
        SetEvent(hEvent_UpdateDisplay);
}

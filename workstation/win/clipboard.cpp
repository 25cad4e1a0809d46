// "Copy To Clipboard": loads the exam picture (.bmp) named by bmpFilePath with
// GDI+, turns it into a device-dependent bitmap for the screen and offers it
// on the clipboard as CF_BITMAP. The practitioner is told the result in a box.
//
// The clipboard is opened with the main window as its owner: a clipboard
// emptied while opened without an owner refuses SetClipboardData, and the
// copy would be reported as a success with nothing on the clipboard.
#include "workstation/win/clipboard.h"

#include <windows.h>

#include <gdiplus.h>

#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/messageBox.h"

// Puts a screen-compatible copy of the DIB section on the opened clipboard.
static bool putSectionOnClipboard(HBITMAP section)
{
    DIBSECTION description = {};
    if (section == nullptr || GetObjectW(section, sizeof(description), &description) != sizeof(description)) {
        TsDbg(1, L"copyExamToClipboard: GetObject failed\n");
        return false;
    }
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateDIBitmap(screen, &description.dsBmih, CBM_INIT, description.dsBm.bmBits,
                                  reinterpret_cast<BITMAPINFO*>(&description.dsBmih), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (copy == nullptr) {
        TsDbg(1, L"copyExamToClipboard: CreateDIBitmap failed - %08X\n", (unsigned)GetLastError());
        return false;
    }
    // From a successful SetClipboardData on, the clipboard owns the bitmap.
    if (SetClipboardData(CF_BITMAP, copy) == nullptr) {
        TsDbg(1, L"copyExamToClipboard: SetClipboardData failed - %08X\n", (unsigned)GetLastError());
        DeleteObject(copy);
        return false;
    }
    return true;
}

bool copyExamToClipboard()
{
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
    bool copied = false;
    Gdiplus::Bitmap* picture = Gdiplus::Bitmap::FromFile(bmpFilePath, FALSE);
    if (picture != nullptr) {
        HBITMAP section = nullptr;
        if (picture->GetHBITMAP(Gdiplus::Color(0), &section) != Gdiplus::Ok)
            section = nullptr;
        if (OpenClipboard(ghWnd)) {
            EmptyClipboard();
            copied = putSectionOnClipboard(section);
            CloseClipboard();
        } else {
            TsDbg(1, L"copyExamToClipboard: OpenClipboard failed - %08X\n", (unsigned)GetLastError());
        }
        if (section != nullptr)
            DeleteObject(section);
        delete picture;
    }
    appMessageBox(ghWnd,
                  copied ? L"Success:\n\nIn the program of your choice, select Paste."
                         : L"Error:\n\nExam image not copied to the clipboard.",
                  L"Copy to clipboard", MB_OK | MB_ICONINFORMATION);
    return copied;
}

// about.cpp - the About dialog. It shows what the camera reported at its
// last opening (kept after the camera is unplugged) and nothing else of its
// own; the version text is the template's.
#include "workstation/win/about.h"

#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/dialogMath.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/placeDialog.h"

HBITMAP hBitmapLogo = nullptr;
HBITMAP hBitmapTitle = nullptr;

static HBITMAP loadPicture(HWND dialog, int bitmapId, int controlId)
{
    HBITMAP bitmap = LoadBitmapW(hInst, MAKEINTRESOURCEW(bitmapId));
    if (bitmap != nullptr)
        SendMessageW(GetDlgItem(dialog, controlId), STM_SETIMAGE, IMAGE_BITMAP,
                     reinterpret_cast<LPARAM>(bitmap));
    return bitmap;
}

static void releasePictures()
{
    if (hBitmapLogo != nullptr)
        DeleteObject(hBitmapLogo);
    if (hBitmapTitle != nullptr)
        DeleteObject(hBitmapTitle);
    hBitmapLogo = nullptr;
    hBitmapTitle = nullptr;
}

static void initAbout(HWND dialog)
{
    // A second opening loads the pictures afresh; the first ones were
    // released when that dialog ended.
    releasePictures();
    hBitmapLogo = loadPicture(dialog, IDB_ABOUT_LOGO, IDC_ABOUT_LOGO);
    if (hBitmapLogo == nullptr)
        TsDbg(1, L"hBitmapLogo == NULL\n");
    hBitmapTitle = loadPicture(dialog, IDB_ABOUT_TITLE, IDC_ABOUT_TITLE);
    if (hBitmapTitle == nullptr)
        TsDbg(1, L"hBitmapTitle == NULL\n");

    // Read once here; the capture thread writes both only while a camera
    // opens.
    wchar_t text[64];
    formatPartNumber(text, 64, devicePartNumber);
    SetDlgItemTextW(dialog, IDC_ABOUT_PART_NUMBER, text);
    TsDbg(1, L"flir part number: %ls\n", text);

    formatSerialNumber(text, 64, deviceSerialNumber);
    SetDlgItemTextW(dialog, IDC_ABOUT_SERIAL_NUMBER, text);
    TsDbg(1, L"flir serial number: %ls\n", text);

    SetWindowTextW(dialog, L"About Velmora Trivane");
    placeDialog(dialog);
}

INT_PTR CALLBACK dlgAbout(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        initAbout(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case WM_DESTROY:
        // The picture controls are gone with the dialog; nothing draws the
        // bitmaps any more.
        releasePictures();
        return FALSE;
    default:
        return FALSE;
    }
}

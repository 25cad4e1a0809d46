// Definitions of the shared Windows objects declared in appHandles.h.
#include "workstation/win/appHandles.h"

HINSTANCE hInst = nullptr;
HWND ghWnd = nullptr;
wchar_t windowTitle[512];
wchar_t deviceNamePattern[32];
HDEVNOTIFY hDevNotify = nullptr;

HANDLE hEvent_FrameCaptureThreadStopped = nullptr;
HANDLE hEvent_StillReady = nullptr;
HANDLE hEvent_UpdateDisplay = nullptr;
HANDLE hEvent_ThreadStop = nullptr;
HANDLE hEvent_ThreadStopped = nullptr;
HANDLE hEvent_DeviceArrival = nullptr;
HANDLE hEvent_DeviceRemoveComplete = nullptr;

// Zero-initialised: null handles and buffer pointers until they are made.
FrameExchange frameExchange = {};

HCURSOR hCursorSizeAll = nullptr;
HCURSOR hCursorArrow = nullptr;
HCURSOR hCursorSizeNS = nullptr;
HCURSOR hCursorSizeWE = nullptr;
HCURSOR hCursorSizeNWSE = nullptr;
HCURSOR hCursorSizeNESW = nullptr;

HPEN hPenOutline = nullptr;
HPEN hPenWhite = nullptr;
HPEN hPenComparison = nullptr;
HFONT hFontOverlay = nullptr;
int lineHeight = 0;
HBRUSH hBrushActive = nullptr;
HBRUSH hBrushInactive = nullptr;

HWND hWndToolTip = nullptr;
HWND hWndImage = nullptr;

DibSection legendDib = {};
DibSection previewDib = {};
DibSection bmpFileDib = {};
DibSection upscaleDib = {};

// The source frame of 120 x 160 is a quarter of the 480 x 640 image on each side, a factor of 4.
int destX = 5;
int destY = 5;
int destWidth = 480;
int destHeight = 640;
int srcWidth = 120;
int srcHeight = 160;

uint16_t* upscaleBuffer = nullptr;
ULONG_PTR gdiplusToken = 0;

// A positive height makes the DIB bottom-up. Without BI_BITFIELDS or a colour table, each pixel is
// three bytes, blue first. For example, a width of 490 gives rows of 1470 bytes padded to 1472. On
// failure, bitmap or bits may be null, and the old bitmap is already gone.
bool createDibSection(DibSection& dib, HDC dc, int width, int height)
{
    deleteDibSection(dib);
    ZeroMemory(&dib.header, sizeof(dib.header));
    dib.header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.bmiHeader.biWidth = width;
    dib.header.bmiHeader.biHeight = height;
    dib.header.bmiHeader.biPlanes = 1;
    dib.header.bmiHeader.biBitCount = 24;
    dib.header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib.bitmap = CreateDIBSection(dc, &dib.header, DIB_RGB_COLORS, &bits, nullptr, 0);
    dib.bits = static_cast<uint8_t*>(bits);
    return dib.bitmap != nullptr && dib.bits != nullptr;
}

// The bits belong to the bitmap and go with it, so both pointers are cleared. A second call only
// clears them again.
void deleteDibSection(DibSection& dib)
{
    if (dib.bitmap != nullptr)
        DeleteObject(dib.bitmap);
    dib.bitmap = nullptr;
    dib.bits = nullptr;
}

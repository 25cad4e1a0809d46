// Windows objects that the running system shares: the instance and main
// window, the events and the frame mutex, the drawing objects, the picture
// bitmaps, the upscale buffer and the frame hand-over record. initTrivane makes
// them; uninitTrivane releases them once the capture thread has stopped.
#pragma once

#include <windows.h>

#include <cstdint>

extern HINSTANCE hInst;
extern HWND ghWnd;
extern wchar_t windowTitle[512];
extern wchar_t deviceNamePattern[32];
extern HDEVNOTIFY hDevNotify;

// Events (auto-reset) and the frame mutex.
extern HANDLE hEvent_FrameCaptureThreadStopped;
extern HANDLE hEvent_StillReady;
extern HANDLE hEvent_UpdateDisplay;
extern HANDLE hEvent_ThreadStop;
extern HANDLE hEvent_ThreadStopped;
extern HANDLE hEvent_DeviceArrival;
extern HANDLE hEvent_DeviceRemoveComplete;

// The frame hand-over record between the camera callback and the capture thread.
struct FrameExchange {
    HANDLE hEvent_FrameReady;
    HANDLE hMutex_FrameBuffer;
    uint8_t* rgbBuffer;
    uint16_t* frameBuffer;
};
extern FrameExchange frameExchange;

// Cursors (the platform's shared cursors, never released).
extern HCURSOR hCursorSizeAll;
extern HCURSOR hCursorArrow;
extern HCURSOR hCursorSizeNS;
extern HCURSOR hCursorSizeWE;
extern HCURSOR hCursorSizeNWSE;
extern HCURSOR hCursorSizeNESW;

// Drawing objects of the overlays.
extern HPEN hPenOutline;
extern HPEN hPenWhite;
extern HPEN hPenComparison;
extern HFONT hFontOverlay;
extern int lineHeight;
extern HBRUSH hBrushActive;
extern HBRUSH hBrushInactive;

extern HWND hWndToolTip;
extern HWND hWndImage;

// A 24-bit bottom-up DIB section. Rows are padded to a multiple of 4 bytes:
// use dibStride for every row offset.
struct DibSection {
    BITMAPINFO header;
    uint8_t* bits;
    HBITMAP bitmap;
};
extern DibSection legendDib;
extern DibSection previewDib;
extern DibSection bmpFileDib;
extern DibSection upscaleDib;

inline int dibStride(int width)
{
    return (3 * width + 3) & ~3;
}

// Makes a 24-bit DIB section of the given size for the device context,
// deleting the section's old bitmap first. False when it cannot be made.
bool createDibSection(DibSection& dib, HDC dc, int width, int height);
void deleteDibSection(DibSection& dib);

// Display geometry: the 480 x 640 image at (5, 5) of the 490 x 650 picture.
extern int destX;
extern int destY;
extern int destWidth;
extern int destHeight;
extern int srcWidth;
extern int srcHeight;

// 480 x 640 unsigned 16-bit values: the upscaled temperature frame.
extern uint16_t* upscaleBuffer;
const size_t UPSCALE_BUFFER_BYTES = 614400;

extern ULONG_PTR gdiplusToken;

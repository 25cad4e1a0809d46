// The redraw pipeline (displayImage): range and landmarks, the conversion of
// a new frame into the colour picture, composition in a 490 x 650 memory
// picture with the overlays of the current display state, the post-capture
// step on the first redraw of a captured still, the copy of a still's
// composed picture into bmpFileDib (the exam's .bmp) and one copy to the
// image window, so the window never shows a half-drawn picture.
//
// Runs on the capture thread only. The main-window controls it touches belong
// to the user-interface thread; the messages go with a time limit, and the
// user-interface thread serves sent messages while it waits for this thread
// (waitServingMessages), so none of these calls can hold up a shut-down.
#include "imaging/win/redraw.h"

#include <windows.h>
#include <commctrl.h>

#include "imaging/colourMap.h"
#include "imaging/palette.h"
#include "imaging/spine.h"
#include "imaging/upscale.h"
#include "imaging/win/analysisOverlays.h"
#include "imaging/win/hotSpotArrows.h"
#include "imaging/win/targetOverlay.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/sound.h"

static const int PICTURE_WIDTH = 490;
static const int PICTURE_HEIGHT = 650;

// The longest a control update waits for the user-interface thread.
static const UINT CONTROL_UPDATE_TIMEOUT_MS = 2000;

static void sendToControl(int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(ghWnd, id);
    if (control == nullptr)
        return;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(control, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG, CONTROL_UPDATE_TIMEOUT_MS,
                        &result);
}

static void enableControl(int id, BOOL enable)
{
    HWND control = GetDlgItem(ghWnd, id);
    if (control != nullptr)
        EnableWindow(control, enable);
}

// The automatic range is announced to the main window, which refreshes an
// open Advanced Settings dialog. Posted: the capture thread never waits here.
static void postTempRangeChanged()
{
    PostMessageW(ghWnd, WM_TEMPRANGE_CHANGED, 0, 0);
}

StillComposedHook stillComposedHook = nullptr;

static const bool tempRangeHookInstalled = (tempRangeChangedHook = postTempRangeChanged, true);

// First redraw of a freshly captured still, once its picture is kept for the
// .bmp: the main window moves to the review stage. Until then the capture
// request stands, and with it the guard that keeps the remote keys, saving
// and leaving off a still that has no picture of its own yet.
static void finishCapture()
{
    sendToControl(IDC_CAPTURE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Start New Exam"));
    enableControl(IDC_SAVE_TO_FILE, TRUE);
    enableControl(IDC_CAPTURE_DELAY, TRUE);
    enableControl(IDC_SEND, FALSE);
    enableControl(IDC_COPY_TO_CLIPBOARD, FALSE);
    emailNote[0] = L'\0';
    playWaveResource(IDR_WAVE_CAPTURED);
    captureRequested = 0;
    beepEnabled = 0;
    examSaved = 0;
}

// Each fix-up compares with the point fixed just before it, so that no point
// has an x of 0 and no two consecutive points share a row.
static void fixSpinePoints()
{
    if (C1.y == 0)
        C1.y = 1;
    if (C1.x == 0)
        C1.x = 1;
    if (T1.y == C1.y)
        T1.y = C1.y + 1;
    if (T1.x == 0)
        T1.x = 1;
    if (L1.y == T1.y)
        L1.y = T1.y + 1;
    if (L1.x == 0)
        L1.x = 1;
    if (S1.y == L1.y)
        S1.y = L1.y + 1;
    if (S1.x == 0)
        S1.x = 1;
}

static void drawStillOverlays(HDC picture)
{
    drawHotSpotArrows(picture);
    drawHotZoneRegions(picture);
    drawSpineData(picture);
    drawTimestamp(picture);
    drawPaletteSelection(picture);
}

// Draws the overlays of the display state; true when the picture is a still
// whose composed picture goes into bmpFileDib. `firstOfCapture` tells the
// first redraw of a captured still, whose spine points are derived here.
static bool drawOverlays(HDC picture, bool& firstOfCapture)
{
    drawTemperatureTarget(picture);
    fixSpinePoints();
    switch (displayState) {
    case DISPLAY_PREVIEW:
        if (captureRequested) {
            const int position = static_cast<int>(captureDelay) - captureDelayCountdown;
            sendToControl(IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(static_cast<INT_PTR>(position)), 0);
        }
        drawExamGuide(picture);
        return false;
    case DISPLAY_CAPTURED_STILL:
        TsDbg(0, L"displayImage: calcSpineData\n");
        // Only a still that is held has a first redraw: the picture shown
        // without a camera is drawn in this state too, and a capture request
        // may stand then, waiting for a camera.
        firstOfCapture = captureRequested != 0 && capturePaused == 1;
        if (firstOfCapture)
            calcSpineData();
        drawStillOverlays(picture);
        return true;
    case DISPLAY_IMPORTED_STILL:
        TsDbg(1, L"display imported still\n");
        drawStillOverlays(picture);
        drawExamGuide(picture);
        return true;
    default:
        return false;
    }
}

void displayImage()
{
    TsDbg(0, L"displayImage:\n");
    if (testBackground == 0) {
        tempRange();
        findSpineInfo();
    }
    if (newFrame == 1 && upscaleBuffer != nullptr && upscaleDib.bits != nullptr) {
        // Cleared before the conversion: a frame that the import puts in
        // meanwhile sets it again and is converted by the redraw it asks for.
        newFrame = 0;
        TsDbg(0, L"displayImage: upscale - %d, destWidth - %d, destHeight - %d\n", 1, destWidth, destHeight);
        scaleTemperatureImage(appFrameBuffer, upscaleBuffer);
        Y16_to_RGB24(upscaleDib.bits, upscaleBuffer, UPSCALE_WIDTH, UPSCALE_HEIGHT);
    }

    HDC windowDc = GetDC(hWndImage);
    HDC picture = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, PICTURE_WIDTH, PICTURE_HEIGHT);
    HGDIOBJ oldBitmap = SelectObject(picture, bitmap);
    StretchDIBits(picture, destX, destY, destWidth, destHeight, 0, 0, UPSCALE_WIDTH, UPSCALE_HEIGHT, upscaleDib.bits,
                  &upscaleDib.header, DIB_RGB_COLORS, SRCCOPY);

    bool firstOfCapture = false;
    if (testBackground == 0 && drawOverlays(picture, firstOfCapture) && bmpFileDib.bits != nullptr) {
        if (stillComposedHook != nullptr)
            stillComposedHook();
        // The bitmap is taken out of the memory context while its pixels are
        // read, as GetDIBits asks, and put back for the copy to the window.
        SelectObject(picture, oldBitmap);
        BITMAPINFO header = bmpFileDib.header;
        GetDIBits(picture, bitmap, 0, PICTURE_HEIGHT, bmpFileDib.bits, &header, DIB_RGB_COLORS);
        SelectObject(picture, bitmap);
    }

    // Without an image window (its creation failed at start-up) the context
    // is the whole screen's: nothing is copied there.
    if (hWndImage != nullptr)
        BitBlt(windowDc, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT, picture, 0, 0, SRCCOPY);
    SelectObject(picture, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(picture);
    ReleaseDC(hWndImage, windowDc);

    if (firstOfCapture)
        finishCapture();
}

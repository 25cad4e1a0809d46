// See initTrivane.h.
//
// Shut-down when the capture thread does not confirm its stop in time: the
// thread (and the camera callbacks behind it) may still be using the frame
// mutex, the events, the bitmaps, the upscale buffer, the pens and the font.
// We then release none of them and leave them to the end of the process, which
// follows at once. The wait itself serves messages sent by the capture thread,
// so its calls into the main window cannot hold it up.
#include "workstation/win/initTrivane.h"

#include <commctrl.h>
#include <dbt.h>
#include <gdiplus.h>

#include <cwchar>
#include <cstdlib>

#include "camera/win/captureThread.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/importBackup.h"
#include "workstation/win/settingsStore.h"
#include "workstation/win/uiWait.h"

// Written only by uninitTrivane. It is true only when a started capture thread did not set
// hEvent_ThreadStopped within CAPTURE_THREAD_STOP_TIMEOUT_MS.
bool captureThreadStopTimedOut = false;
CaptureThreadStarter captureThreadStartHook = nullptr;
// True only once a thread handle was obtained. uninitTrivane signals and waits only when it is
// set, so a start-up that failed does not wait the full timeout on an event nobody will set.
static bool captureThreadStarted = false;
// Set once initTrivane has made everything; only then does the shut-down
// write the settings.
static bool startupComplete = false;

// The kernel-streaming capture device class.
static const GUID KSCATEGORY_CAPTURE_CLASS = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

// Auto-reset, initially unsignalled and unnamed: each SetEvent releases one waiter and then resets
// on its own. A null result is collected into objectsMade by the caller.
static HANDLE createAutoResetEvent()
{
    return CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// The DIB section is made compatible with the image window's device context. If hWndImage is still
// null, GetDC returns the screen's context instead.
static bool createImageBitmap(DibSection& dib, int width, int height)
{
    HDC dc = GetDC(hWndImage);
    bool ok = createDibSection(dib, dc, width, height);
    ReleaseDC(hWndImage, dc);
    return ok;
}

void createOverlayPensAndFont(HWND window)
{
    hPenOutline = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    hPenWhite = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    hPenComparison = CreatePen(PS_SOLID, 1, RGB(192, 0, 0));

    HDC dc = GetDC(window);
    LOGFONTW font = {};
    // The height follows the display's vertical DPI. At 96 DPI, MulDiv(10, 96, 60) gives 16, so
    // lfHeight is -16; the negative sign asks for a character height rather than a cell height.
    font.lfHeight = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 60);
    TsDbg(1, L"createFont: lfHeight - %d\n", (int)font.lfHeight);
    font.lfWeight = 150;
    font.lfCharSet = ANSI_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = ANTIALIASED_QUALITY;
    font.lfPitchAndFamily = FF_MODERN | VARIABLE_PITCH;
    wcscpy(font.lfFaceName, L"Calibri");
    hFontOverlay = CreateFontIndirectW(&font);
    // lineHeight drops the sign, so at 96 DPI it is 16 pixels.
    lineHeight = std::abs(font.lfHeight);
    ReleaseDC(window, dc);
}

bool createImageBitmaps()
{
    TsDbg(1, L"createBitmap_Image\n");
    // The source frame is 120 × 160 and is drawn four times larger, at 480 × 640, offset 5 pixels
    // from the corner. The picture bitmap of 490 × 650 is that size plus 5 pixels on every side.
    destX = 5;
    destY = 5;
    destWidth = 480;
    destHeight = 640;
    srcWidth = 120;
    srcHeight = 160;
    bool made = createImageBitmap(previewDib, 120, 160);
    TsDbg(1, L"createBitmap_BmpFile\n");
    // The creation call comes before `&& made`, so each bitmap is still attempted after an earlier
    // one has failed; made ends true only if all three succeeded.
    made = createImageBitmap(bmpFileDib, 490, 650) && made;
    TsDbg(1, L"createBitmap_Upscale\n");
    made = createImageBitmap(upscaleDib, destWidth, destHeight) && made;
    return made;
}

int initTrivane(HWND hWnd)
{
    // Cleared first so that any early return leaves it false. uninitTrivane then skips writing the
    // settings.
    startupComplete = false;
    swprintf(windowTitle, 512, L"%ls %ls %ls", L"Velmora Kelvo Software, version", appVersion, L"");
    SetWindowTextW(hWnd, windowTitle);

    swprintf(deviceNamePattern, 32, L"VID_%04X&PID_%04X", 0x355A, 0x0203);

    // A default save folder is looked up only when none is stored yet.
    if (lastSavePath[0] == 0)
        defaultSavePath(hWnd, lastSavePath, SAVE_PATH_CHARS);
    TsDbg(1, L"save folder: %ls\n", lastSavePath);

    TsDbg(1, L"registerDeviceInterface: hWnd - %08X\n", (unsigned)(UINT_PTR)hWnd);
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = KSCATEGORY_CAPTURE_CLASS;
    // A failed registration is only logged and start-up continues; the window then gets no device
    // notifications through this filter.
    hDevNotify = RegisterDeviceNotificationW(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (hDevNotify == nullptr)
        TsDbg(1, L"registerDeviceInterface: error\n");

    hCursorSizeAll = LoadCursorW(nullptr, IDC_SIZEALL);
    hCursorArrow = LoadCursorW(nullptr, IDC_ARROW);
    hCursorSizeNS = LoadCursorW(nullptr, IDC_SIZENS);
    hCursorSizeWE = LoadCursorW(nullptr, IDC_SIZEWE);
    hCursorSizeNWSE = LoadCursorW(nullptr, IDC_SIZENWSE);
    hCursorSizeNESW = LoadCursorW(nullptr, IDC_SIZENESW);

    createOverlayPensAndFont(hWnd);

    hBrushActive = CreateSolidBrush(RGB(0, 240, 0));
    hBrushInactive = CreateSolidBrush(RGB(240, 0, 0));

    // Failures are gathered rather than acted on at once. The only decision, whether to start the
    // capture thread, is made in one place below.
    bool objectsMade = hPenOutline && hPenWhite && hPenComparison && hFontOverlay && hBrushActive && hBrushInactive;

    TsDbg(1, L"createBitmap_Legend\n");
    HDC dc = GetDC(hWnd);
    // createDibSection stands first in the expression, so the legend bitmap is made even after an
    // earlier object failed.
    objectsMade = createDibSection(legendDib, dc, 40, 256) && objectsMade;
    ReleaseDC(hWnd, dc);

    HWND saveFolderEdit = GetDlgItem(hWnd, IDC_SAVE_FOLDER);
    wchar_t tipText[260];
    wcsncpy(tipText, lastSavePath, 259);
    tipText[259] = 0;
    hWndToolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWnd, nullptr, hInst,
                                  nullptr);
    if (saveFolderEdit != nullptr && hWndToolTip != nullptr) {
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        // With TTF_IDISHWND, uId holds the edit control's window handle instead of an id.
        // TTF_SUBCLASS lets the tooltip watch that control's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hWnd;
        tool.uId = reinterpret_cast<UINT_PTR>(saveFolderEdit);
        tool.lpszText = tipText;
        SendMessageW(hWndToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    // The dialog's controls are set from the settings before the image window and bitmaps exist.
    applySettingsToDialog(hWnd);

    SetDlgItemTextW(hWnd, IDC_MOUSE_POSITION, L"");
    // The progress bar starts at 0 in a range of 0 to 1.
    SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETRANGE32, 0, 1);
    SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETPOS, 0, 0);

    hWndImage = CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 10, 10,
                                492, 652, hWnd, nullptr, hInst, nullptr);
    if (hWndImage == nullptr)
        TsDbg(1, L"CreateWindowEx: %08X\n", (unsigned)GetLastError());

    objectsMade = createImageBitmaps() && objectsMade;

    // A failed malloc leaves upscaleBuffer unchanged. The objectsMade test that follows then
    // decides on whatever it holds.
    uint16_t* buffer = static_cast<uint16_t*>(std::malloc(UPSCALE_BUFFER_BYTES));
    if (buffer != nullptr)
        upscaleBuffer = buffer;
    TsDbg(1, L"malloc: 0x%08X, size - %d\n", (unsigned)(UINT_PTR)upscaleBuffer, (int)UPSCALE_BUFFER_BYTES);
    objectsMade = upscaleBuffer != nullptr && objectsMade;

    frameExchange.rgbBuffer = deviceRgbBuffer;
    frameExchange.frameBuffer = deviceFrameBuffer;

    // This event is only logged when it fails; it does not count toward objectsMade.
    hEvent_FrameCaptureThreadStopped = createAutoResetEvent();
    if (hEvent_FrameCaptureThreadStopped == nullptr)
        TsDbg(1, L"initTrivane: hEvent_FrameCaptureThreadStopped == null - %08X\n", (unsigned)GetLastError());

    frameExchange.hEvent_FrameReady = createAutoResetEvent();
    frameExchange.hMutex_FrameBuffer = CreateMutexW(nullptr, FALSE, nullptr);
    hEvent_StillReady = createAutoResetEvent();
    hEvent_UpdateDisplay = createAutoResetEvent();
    hEvent_ThreadStop = createAutoResetEvent();
    hEvent_ThreadStopped = createAutoResetEvent();
    hEvent_DeviceArrival = createAutoResetEvent();
    hEvent_DeviceRemoveComplete = createAutoResetEvent();
    // The checks run in order and stop at the first null object, which is enough here because
    // every object above has already been created.
    objectsMade = objectsMade && frameExchange.hEvent_FrameReady && frameExchange.hMutex_FrameBuffer
                  && hEvent_StillReady && hEvent_UpdateDisplay && hEvent_ThreadStop && hEvent_ThreadStopped
                  && hEvent_DeviceArrival && hEvent_DeviceRemoveComplete;
    if (!objectsMade) {
        // The capture thread and the redraw use these objects without testing
        // them: do not start it on null objects.
        TsDbg(1, L"initTrivane: start-up objects could not be created\n");
        // startupComplete stays false on this path, so the shut-down neither waits for a thread
        // nor writes the settings.
        return 1;
    }

    // The handle is closed at once; this does not stop the thread. The shut-down reaches it only
    // through hEvent_ThreadStop and hEvent_ThreadStopped.
    HANDLE thread = captureThreadStartHook != nullptr ? captureThreadStartHook()
                                                      : CreateThread(nullptr, 0, thread_PTDevice, nullptr, 0, nullptr);
    captureThreadStarted = thread != nullptr;
    if (thread != nullptr)
        CloseHandle(thread);
    else
        return 1;

    // This signal is given once at start, before any device notification has arrived.
    if (hEvent_DeviceArrival != nullptr)
        SetEvent(hEvent_DeviceArrival);

    Gdiplus::GdiplusStartupInput gdiplusInput;
    // Start-up goes on whether or not GDI+ started. The shut-down calls GdiplusShutdown only when
    // gdiplusToken is nonzero.
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);

    HWND comparisonBox = GetDlgItem(hWnd, IDC_DISPLAY_COMPARISON_TARGET);
    HWND deltaBox = GetDlgItem(hWnd, IDC_DISPLAY_DELTA_VALUES);
    // When comparison is off, both options are cleared and their check boxes hidden, so they
    // cannot be switched on from the dialog.
    if (showComparison == 0) {
        displayComparisonTarget = 0;
        displayDeltaValues = 0;
        SendMessageW(comparisonBox, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(deltaBox, BM_SETCHECK, BST_UNCHECKED, 0);
        ShowWindow(comparisonBox, SW_HIDE);
        ShowWindow(deltaBox, SW_HIDE);
    } else {
        ShowWindow(comparisonBox, SW_SHOW);
        ShowWindow(deltaBox, SW_SHOW);
    }
    // This is reached only after every object exists and the thread is running; from here on the
    // shut-down will write the settings.
    startupComplete = true;
    return 0;
}

// Each handle is set to null after deletion, so a second call on the same variable does nothing.
template <typename T>
static void deleteGdiObject(T& object)
{
    if (object != nullptr)
        DeleteObject(object);
    object = nullptr;
}

static void closeHandle(HANDLE& handle)
{
    if (handle != nullptr)
        CloseHandle(handle);
    handle = nullptr;
}

void uninitTrivane()
{
    TsDbg(1, L"uninitTrivane\n");
    // Timer 1 is stopped first, so its handler does not run against objects that are about to be
    // released.
    KillTimer(ghWnd, 1);

    // This stays true when no thread was started, so everything initTrivane made is still
    // released.
    bool stopped = true;
    if (captureThreadStarted) {
        SetEvent(hEvent_ThreadStop);
        // Only WAIT_OBJECT_0, meaning the thread confirmed its stop, counts as stopped. A timeout
        // or any other result keeps every shared object alive.
        stopped = waitServingMessages(hEvent_ThreadStopped, CAPTURE_THREAD_STOP_TIMEOUT_MS) == WAIT_OBJECT_0;
        captureThreadStarted = !stopped;
    }
    captureThreadStopTimedOut = !stopped;

    if (stopped) {
        closeHandle(frameExchange.hMutex_FrameBuffer);
        closeHandle(frameExchange.hEvent_FrameReady);
        closeHandle(hEvent_StillReady);
        closeHandle(hEvent_UpdateDisplay);
        deleteDibSection(previewDib);
        deleteDibSection(bmpFileDib);
        deleteDibSection(legendDib);
        deleteDibSection(upscaleDib);
        // free does nothing on a null pointer, so a failed malloc at start-up is covered here too.
        std::free(upscaleBuffer);
        upscaleBuffer = nullptr;
        deleteGdiObject(hPenWhite);
        deleteGdiObject(hPenComparison);
        deleteGdiObject(hPenOutline);
        deleteGdiObject(hFontOverlay);
        deleteGdiObject(hBrushInactive);
        deleteGdiObject(hBrushActive);
    } else {
        TsDbg(1, L"uninitTrivane: capture thread did not stop; its objects are left to the process end\n");
    }

    // After a failed start the window is destroyed where the template put it,
    // not at the stored place: writing the settings then would replace the
    // stored ones with that position.
    if (startupComplete)
        saveLiveSettings(ghWnd);
    else
        TsDbg(1, L"uninitTrivane: start-up failed, settings not saved\n");
    // Reset so that a second call does not write the settings again.
    startupComplete = false;

    // GDI+ is shut down only with a token that GdiplusStartup gave. The token is zeroed so that a
    // repeated call does nothing.
    if (gdiplusToken != 0)
        Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusToken = 0;
    TsDbg(1, L"captureDelay:%d\n", (int)captureDelay);
}

// The capture thread and trv_Init. See captureThread.h.
//
// One pass of the loop: (a) without a camera, answer an arrival by opening
// it, or else keep the display on a still and the still-ready event set; (b)
// with a camera, wait up to a second for a removal or a frame and handle it;
// (c) redraw when asked, applying a pending palette first; (d) stop when
// asked. Without a camera the pass waits for the arrival, redraw and stop
// events for a short while instead of repeating at once; a signal consumed by
// that wait is handled in the same pass as if it had been tested there.
//
// A still that the practitioner captured or imported is never ended here: no
// removal, arrival or frame changes its frame or its kind until the user
// interface leaves it (and clears capturePaused).
#include "camera/win/captureThread.h"

#include <cstring>

#include "camera/cameraIdentity.h"
#include "camera/frameRotation.h"
#include "camera/win/PTDevice.h"
#include "imaging/palette.h"
#include "imaging/win/paletteLegend.h"
#include "imaging/win/redraw.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

PTDevice* pt = nullptr;
volatile uint32_t streaming = 0;

uint32_t trv_Init()
{
    TsDbg(1, L"trv_Init start\n");
    pFrameExchange = &frameExchange;
    TsDbg(1, L"pt.Init start\n");

    pt = new PTDevice();
    if (pt->Init(CAMERA_VENDOR_ID, CAMERA_PRODUCT_ID) != 0) {
        pt->Close();
        pt = nullptr;
        TsDbg(1, L"trv_Init\n");
        return 1;
    }

    // Results not tested: a refused GET or a unit that was not found leaves
    // the buffer all zero.
    uint8_t partNumber[PART_NUMBER_BYTES];
    uint8_t serialNumber[SERIAL_NUMBER_BYTES];
    pt->CtrlGet(CTRL_OEM_PART_NUMBER, partNumber, sizeof partNumber);
    pt->CtrlGet(CTRL_SYS_SERIAL_NUMBER, serialNumber, sizeof serialNumber);
    const uint8_t value = 0;
    pt->CtrlSet(CTRL_SYS_CONTROL_17, &value, 1);

    TsDbg(1, L"trv_Init: 0\n");
    TsDbg(1, L"trv_Init\n");
    rotation = ROTATION_CLOCKWISE;
    TsDbg(1, L"trv_SetRotation\n");

    std::memcpy(devicePartNumber, partNumber, sizeof partNumber);
    deviceSerialNumber = serialNumberFromBytes(serialNumber);
    TsDbg(1, L"flir sn: %lld\n", static_cast<long long>(deviceSerialNumber));
    TsDbg(1, L"trv_GetDevInfo\n");

    uint32_t result = pt->StreamStart();
    if (result == 0) {
        streaming = 1;
    } else {
        pt->Close();
        pt = nullptr;
    }
    TsDbg(1, L"trv_StreamStart: %d\n", static_cast<int>(result));
    return result;
}

namespace {

bool signalledNow(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Stops the stream if it runs and closes the camera object. A callback that
// the reader has not finished yet (a flush left unanswered when the camera is
// unplugged) keeps the object's memory until it returns.
void closeCamera()
{
    if (streaming == 1) {
        pt->StreamStop();
        streaming = 0;
    }
    if (pt != nullptr) {
        pt->Close();
        pt = nullptr;
    }
}

// Freezes the frame in appFrameBuffer as the still of the import that asked
// for it; the import then puts the file's frame in its place.
void freezeForImport()
{
    TsDbg(1, L"frame capture: import still\n");
    displayState = DISPLAY_IMPORTED_STILL;
    capturePaused = 1;
    fFrameReceived = 0;
    SetEvent(hEvent_StillReady);
}

// A pass without a camera. A still that the practitioner captured or imported
// (capturePaused) stays as it is, of its own kind, until it is left; else the
// blank picture counts as a captured still. An import waiting for a frame gets
// the one there is.
void showNoCamera()
{
    if (capturePaused == 0) {
        if (takeImportRequest()) {
            freezeForImport();
            return;
        }
        displayState = DISPLAY_CAPTURED_STILL;
    }
    SetEvent(hEvent_StillReady);
}

void stampExamTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    examTime.year = now.wYear;
    examTime.month = now.wMonth;
    examTime.dayOfWeek = now.wDayOfWeek;
    examTime.day = now.wDay;
    examTime.hour = now.wHour;
    examTime.minute = now.wMinute;
    examTime.second = now.wSecond;
    examTime.milliseconds = now.wMilliseconds;
}

// A frame is ready in deviceFrameBuffer: copy it unless a still is held, and
// freeze it when the user interface asked for a still.
void takeFrame()
{
    TsDbg(0, L"thread: frame received\n");
    if (capturePaused) {
        fFrameReceived = 1;
        return;
    }
    TsDbg(0, L"thread: wait for frame buffer\n");
    DWORD wait = WaitForSingleObject(frameExchange.hMutex_FrameBuffer, 1000);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED)
        return;
    std::memcpy(appFrameBuffer, deviceFrameBuffer, FRAME_BYTES);
    ReleaseMutex(frameExchange.hMutex_FrameBuffer);

    if (captureDelayCountdown <= 0 && takeCaptureRequest()) {
        TsDbg(0, L"frame capture: pause capture\n");
        stampExamTime();
        displayState = DISPLAY_CAPTURED_STILL;
        capturePaused = 1;
        fFrameReceived = 0;
        SetEvent(hEvent_StillReady);
    } else if (takeImportRequest()) {
        freezeForImport();
    }
    newFrame = 1;
    SetEvent(hEvent_UpdateDisplay);
}

void redraw()
{
    if (palettePending == 1) {
        paletteIndex = pendingPaletteIndex;
        currentPalette = pendingPalette;
        palettePending = 0;
        displayPaletteLegend(ghWnd);
    }
    TsDbg(0, L"thread_PTDevice: UpdateDisplay\n");
    displayImage();
}

}

DWORD WINAPI thread_PTDevice(LPVOID)
{
    HANDLE cameraEvents[2] = { hEvent_DeviceRemoveComplete, frameExchange.hEvent_FrameReady };
    HANDLE idleEvents[3] = { hEvent_ThreadStop, hEvent_DeviceArrival, hEvent_UpdateDisplay };
    bool cameraOpen = false;
    // Signals that the wait of a pass without a camera consumed.
    bool arrivalTaken = false;
    bool updateTaken = false;
    bool stopTaken = false;

    bool stop = signalledNow(hEvent_ThreadStop);
    while (!stop) {
        if (!cameraOpen) {
            bool arrival = arrivalTaken || signalledNow(hEvent_DeviceArrival);
            arrivalTaken = false;
            if (!arrival) {
                showNoCamera();
            } else {
                TsDbg(1, L"thread: arrival\n");
                // A removal signalled while no camera was open belongs to an
                // earlier camera; it must not close the one that opens now.
                // One that comes during the open is kept.
                ResetEvent(hEvent_DeviceRemoveComplete);
                if (trv_Init() != 0) {
                    showNoCamera();
                } else {
                    cameraOpen = true;
                    // A still on screen stays until the practitioner leaves
                    // it; only the blank picture gives way to the preview.
                    // An import waiting for a frame gets the first one copied.
                    if (capturePaused == 0)
                        displayState = DISPLAY_PREVIEW;
                }
            }
        }

        if (cameraOpen) {
            DWORD wait = WaitForMultipleObjects(2, cameraEvents, FALSE, 1000);
            if (wait == WAIT_OBJECT_0) {
                TsDbg(1, L"thread: removeComplete\n");
                closeCamera();
                cameraOpen = false;
            } else if (wait == WAIT_OBJECT_0 + 1) {
                takeFrame();
            }
        } else {
            DWORD wait = WaitForMultipleObjects(3, idleEvents, FALSE, NO_CAMERA_PASS_MS);
            stopTaken = wait == WAIT_OBJECT_0;
            arrivalTaken = wait == WAIT_OBJECT_0 + 1;
            updateTaken = wait == WAIT_OBJECT_0 + 2;
        }

        bool update = updateTaken || signalledNow(hEvent_UpdateDisplay);
        updateTaken = false;
        if (update)
            redraw();

        stop = stopTaken || signalledNow(hEvent_ThreadStop);
        stopTaken = false;
    }

    TsDbg(1, L"thread: stop\n");
    closeCamera();
    TsDbg(1, L"thread_PTDevice: thread is stopped\n");
    SetEvent(hEvent_ThreadStopped);
    return 0;
}

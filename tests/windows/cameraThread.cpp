// The capture thread with a fake camera: the passes without a camera, plug-in
// and preview frames, captured and imported stills, the palette hand-over,
// unplug and replug, the stop with the camera open, and a soak of plug/unplug
// cycles that must not leave handles or heap behind.
//
// Each test runs the real thread_PTDevice against events, the frame mutex and
// the drawing objects made here as start-up makes them, with no main window:
// the redraw's control updates then go nowhere.
#include "cameraFakes.h"

#include "camera/frameRotation.h"
#include "camera/win/PTDevice.h"
#include "camera/win/cameraPlatform.h"
#include "camera/win/captureThread.h"
#include "imaging/palette.h"
#include "imaging/win/paletteLegend.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/initTrivane.h"

#include <gtest/gtest.h>

#include <mfapi.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each delivered frame is uniform, 30000 + its number: a copied frame shows
// which one it was.
void numberedSample(uint32_t frameNumber, uint16_t* sample)
{
    std::fill(sample, sample + SAMPLE_WIDTH * SAMPLE_HEIGHT, static_cast<uint16_t>(30000 + frameNumber % 20000));
}

// The objects the redraw draws with, made once per process as start-up makes
// them.
void makeDrawingObjects()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    HDC screen = GetDC(nullptr);
    createDibSection(legendDib, screen, 40, 256);
    ReleaseDC(nullptr, screen);
    createImageBitmaps();
    upscaleBuffer = static_cast<uint16_t*>(std::malloc(UPSCALE_BUFFER_BYTES));
    createOverlayPensAndFont(nullptr);
}

HANDLE autoResetEvent()
{
    return CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

bool signalledWithin(HANDLE event, DWORD ms)
{
    return WaitForSingleObject(event, ms) == WAIT_OBJECT_0;
}

ULONGLONG fileTimeOf(const SYSTEMTIME& time)
{
    FILETIME file;
    SystemTimeToFileTime(&time, &file);
    return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

class CaptureThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.install();
        makeDrawingObjects();
        platform.camera.fillSample = numberedSample;
        platform.plugged = false;

        AppLoadDefaults();
        computeDerivedSettings();
        currentPalette = paletteForIndex(paletteIndex);
        ghWnd = nullptr;
        hWndImage = nullptr;
        std::fill(appFrameBuffer, appFrameBuffer + FRAME_PIXELS, 0);
        resetCaptureState();
        std::memset(devicePartNumber, 'x', sizeof devicePartNumber);
        deviceSerialNumber = -7;

        frameExchange.hEvent_FrameReady = autoResetEvent();
        frameExchange.hMutex_FrameBuffer = CreateMutexW(nullptr, FALSE, nullptr);
        frameExchange.frameBuffer = deviceFrameBuffer;
        frameExchange.rgbBuffer = deviceRgbBuffer;
        hEvent_StillReady = autoResetEvent();
        hEvent_UpdateDisplay = autoResetEvent();
        hEvent_ThreadStop = autoResetEvent();
        hEvent_ThreadStopped = autoResetEvent();
        hEvent_DeviceArrival = autoResetEvent();
        hEvent_DeviceRemoveComplete = autoResetEvent();
        thread = CreateThread(nullptr, 0, thread_PTDevice, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
    }
    void TearDown() override
    {
        if (thread != nullptr) {
            EXPECT_TRUE(stopThread());
            CloseHandle(thread);
        }
        EXPECT_EQ(pt, nullptr);
        EXPECT_EQ(streaming, 0u);
        EXPECT_EQ(fake::liveObjects().load(), 0) << "fake camera objects still referenced";
        EXPECT_EQ(platform.coInits.load(), platform.coUninits.load());
        EXPECT_EQ(platform.mfStartups.load(), platform.mfShutdowns.load());
        EXPECT_EQ(platform.controlsReleasedWithoutCom.load(), 0);
        for (HANDLE* h : { &frameExchange.hEvent_FrameReady, &frameExchange.hMutex_FrameBuffer, &hEvent_StillReady,
                           &hEvent_UpdateDisplay, &hEvent_ThreadStop, &hEvent_ThreadStopped, &hEvent_DeviceArrival,
                           &hEvent_DeviceRemoveComplete }) {
            CloseHandle(*h);
            *h = nullptr;
        }
        platform.uninstall();
    }
    // The shut-down's handshake, with its limit.
    bool stopThread()
    {
        SetEvent(hEvent_ThreadStop);
        bool stopped = signalledWithin(hEvent_ThreadStopped, 5000);
        if (stopped)
            WaitForSingleObject(thread, 5000);
        return stopped;
    }
    uint16_t copiedFrame() const { return appFrameBuffer[FRAME_PIXELS / 2]; }
    // Waits until the thread has copied a frame newer than the one shown now.
    bool framesFlow(int frames = 2)
    {
        for (int i = 0; i < frames; i++) {
            uint16_t seen = copiedFrame();
            if (!fake::waitUntil([&] { return copiedFrame() != seen && copiedFrame() >= 30000; }))
                return false;
        }
        return true;
    }
    void plugIn()
    {
        platform.plugged = true;
        SetEvent(hEvent_DeviceArrival);
        ASSERT_TRUE(fake::waitUntil([] { return pt != nullptr && displayState == DISPLAY_PREVIEW; }));
        ASSERT_TRUE(framesFlow());
    }
    void unplug()
    {
        platform.plugged = false;
        SetEvent(hEvent_DeviceRemoveComplete);
        ASSERT_TRUE(fake::waitUntil([] { return pt == nullptr && displayState == DISPLAY_CAPTURED_STILL; }));
    }

    fake::Platform platform;
    fake::DebugLines debug;
    HANDLE thread = nullptr;
};

TEST_F(CaptureThread, WithoutCameraKeepsAStillAndAnswersRequests)
{
    SetEvent(hEvent_DeviceArrival);
    ASSERT_TRUE(fake::waitUntil([&] { return debug.has(L"trv_Init\n"); }));
    EXPECT_TRUE(debug.has(L"thread: arrival\n"));
    EXPECT_TRUE(debug.has(L"mfOpen: no devices found\n"));
    EXPECT_TRUE(debug.has(L"PTDevice::~PTDevice()\n"));
    EXPECT_EQ(pt, nullptr);

    // Whatever the user interface set, every pass puts the still back and
    // signals it.
    displayState = DISPLAY_IMPORTED_STILL;
    ResetEvent(hEvent_StillReady);
    EXPECT_TRUE(signalledWithin(hEvent_StillReady, 1000));
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    ResetEvent(hEvent_StillReady);
    EXPECT_TRUE(signalledWithin(hEvent_StillReady, 1000));

    // A redraw request is answered, with the pending palette applied first.
    pendingPaletteIndex = PALETTE_RAINBOW;
    pendingPalette = paletteForIndex(PALETTE_RAINBOW);
    palettePending = 1;
    Sleep(3 * NO_CAMERA_PASS_MS);
    EXPECT_EQ(palettePending, 1) << "the palette waits for a redraw";
    SetEvent(hEvent_UpdateDisplay);
    ASSERT_TRUE(fake::waitUntil([] { return palettePending == 0; }));
    EXPECT_EQ(paletteIndex, PALETTE_RAINBOW);
    EXPECT_EQ(currentPalette, paletteForIndex(PALETTE_RAINBOW));
    EXPECT_EQ(devicePartNumber[0], 'x') << "no open, no new part number";
}

TEST_F(CaptureThread, PlugInOpensTheCameraAndFramesFlow)
{
    plugIn();
    EXPECT_TRUE(debug.has(L"thread: arrival\n"));
    EXPECT_TRUE(debug.has(L"trv_StreamStart: 0\n"));
    EXPECT_TRUE(debug.has(L"flir sn: 12345\n"));
    EXPECT_EQ(std::string(devicePartNumber, 11), "500-0771-01");
    EXPECT_EQ(devicePartNumber[31], 0);
    EXPECT_EQ(deviceSerialNumber, 12345);
    EXPECT_EQ(streaming, 1u);
    // The whole frame is copied, not only part of it.
    uint16_t value = appFrameBuffer[0];
    EXPECT_GE(value, 30000);
    EXPECT_TRUE(framesFlow(5));
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_EQ(capturePaused, 0u);
}

TEST_F(CaptureThread, CaptureFreezesTheNextFrameOnceTheCountdownEnds)
{
    plugIn();
    captureDelayCountdown = 2;
    captureRequested = 1;
    EXPECT_TRUE(framesFlow(3)) << "the countdown still runs: the preview goes on";
    EXPECT_EQ(capturePaused, 0u);
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);

    SYSTEMTIME before;
    GetLocalTime(&before);
    ResetEvent(hEvent_StillReady);
    captureDelayCountdown = 0;
    ASSERT_TRUE(signalledWithin(hEvent_StillReady, 2000));
    SYSTEMTIME after;
    GetLocalTime(&after);
    EXPECT_EQ(capturePaused, 1u);
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    SYSTEMTIME exam = { examTime.year, examTime.month, examTime.dayOfWeek, examTime.day,
                        examTime.hour, examTime.minute, examTime.second, examTime.milliseconds };
    EXPECT_LE(fileTimeOf(before), fileTimeOf(exam));
    EXPECT_LE(fileTimeOf(exam), fileTimeOf(after));

    // Frames keep coming but the still stays in place.
    uint16_t still = copiedFrame();
    ASSERT_TRUE(fake::waitUntil([] { return fFrameReceived == 1; }));
    uint32_t delivered = platform.reader->framesDelivered;
    ASSERT_TRUE(fake::waitUntil([&] { return platform.reader->framesDelivered > delivered + 3; }));
    EXPECT_EQ(copiedFrame(), still);
    EXPECT_EQ(appFrameBuffer[0], still);

    // Leaving the still lets the preview run again.
    captureRequested = 0;
    displayState = DISPLAY_PREVIEW;
    capturePaused = 0;
    EXPECT_TRUE(framesFlow());
}

TEST_F(CaptureThread, ImportRequestAndCaptureRequestOnTheSameFrame)
{
    struct Case {
        const char* name;
        uint32_t capture;
        uint32_t state;
    } cases[] = {
        { "import", 0, DISPLAY_IMPORTED_STILL },
        { "capture wins over import", 1, DISPLAY_CAPTURED_STILL },
    };
    plugIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both requests are in place before the thread copies another frame.
        capturePaused = 1;
        Sleep(20);
        captureDelayCountdown = 0;
        captureRequested = c.capture;
        importStillPending = 1;
        fFrameReceived = 1;
        ResetEvent(hEvent_StillReady);
        capturePaused = 0;
        ASSERT_TRUE(signalledWithin(hEvent_StillReady, 2000));
        EXPECT_EQ(displayState, c.state);
        EXPECT_EQ(capturePaused, 1u);
        uint16_t still = copiedFrame();
        ASSERT_TRUE(fake::waitUntil([] { return fFrameReceived == 1; }));
        EXPECT_EQ(copiedFrame(), still);
        // The user interface leaves the still.
        captureRequested = 0;
        importStillPending = 0;
        displayState = DISPLAY_PREVIEW;
        capturePaused = 0;
        EXPECT_TRUE(framesFlow());
    }
}

std::vector<uint8_t> legendPixels()
{
    const uint8_t* bits = legendDib.bits;
    return std::vector<uint8_t>(bits, bits + dibStride(40) * 256);
}

TEST_F(CaptureThread, PaletteChosenDuringThePreviewIsAppliedAtTheNextRedraw)
{
    plugIn();
    displayPaletteLegend(nullptr);
    std::vector<uint8_t> oldLegend = legendPixels();

    pendingPaletteIndex = PALETTE_GLOBOW;
    pendingPalette = paletteForIndex(PALETTE_GLOBOW);
    palettePending = 1;
    ASSERT_TRUE(fake::waitUntil([] { return palettePending == 0; }));
    EXPECT_EQ(paletteIndex, PALETTE_GLOBOW);
    EXPECT_EQ(currentPalette, paletteForIndex(PALETTE_GLOBOW));

    // The thread has painted the legend in the new palette.
    std::vector<uint8_t> threadLegend = legendPixels();
    EXPECT_NE(threadLegend, oldLegend);
    displayPaletteLegend(nullptr);
    EXPECT_EQ(legendPixels(), threadLegend);
}

TEST_F(CaptureThread, UnplugClosesTheCameraAndReplugOpensItAgain)
{
    plugIn();
    debug.clear();
    unplug();
    EXPECT_EQ(streaming, 0u);
    int removed = debug.indexOf(L"thread: removeComplete\n");
    int stopped = debug.indexOf(L"StreamStop: OK\n");
    int deleted = debug.indexOf(L"PTDevice::~PTDevice()\n");
    EXPECT_GE(removed, 0);
    EXPECT_GT(stopped, removed);
    EXPECT_GT(deleted, stopped);
    ResetEvent(hEvent_StillReady);
    EXPECT_TRUE(signalledWithin(hEvent_StillReady, 1000));
    EXPECT_EQ(deviceSerialNumber, 12345) << "kept after the removal";
    EXPECT_EQ(fake::liveObjects().load(), 0);

    plugIn();
    EXPECT_EQ(platform.readersCreated.load(), 2);
    EXPECT_EQ(debug.count(L"thread: arrival\n"), 1);
}

TEST_F(CaptureThread, RemovalDuringAStillKeepsTheFrozenFrame)
{
    plugIn();
    captureDelayCountdown = 0;
    captureRequested = 1;
    ASSERT_TRUE(fake::waitUntil([] { return capturePaused == 1; }));
    uint16_t still = copiedFrame();
    unplug();
    EXPECT_EQ(capturePaused, 1u);
    EXPECT_EQ(copiedFrame(), still);
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
}

TEST_F(CaptureThread, StaleRemovalDoesNotCloseTheNextCamera)
{
    // A removal reported while no camera is open...
    SetEvent(hEvent_DeviceRemoveComplete);
    Sleep(3 * NO_CAMERA_PASS_MS);
    // ...must not end the camera that opens next.
    plugIn();
    EXPECT_TRUE(framesFlow(3));
    EXPECT_NE(pt, nullptr);
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_FALSE(debug.has(L"thread: removeComplete\n"));
}

TEST_F(CaptureThread, ArrivalWhileOpenIsAnsweredAfterTheRemoval)
{
    plugIn();
    SetEvent(hEvent_DeviceArrival);
    EXPECT_TRUE(framesFlow(3));
    EXPECT_EQ(debug.count(L"thread: arrival\n"), 1);
    unplug();
    ASSERT_TRUE(fake::waitUntil([&] { return debug.count(L"thread: arrival\n") == 2 && debug.has(L"trv_Init\n"); }));
    EXPECT_TRUE(debug.has(L"mfOpen: no devices found\n"));
    EXPECT_EQ(pt, nullptr);
}

TEST_F(CaptureThread, OpenFailuresLeaveNoCamera)
{
    struct Case {
        const char* name;
        void (*apply)(fake::Camera&);
        const wchar_t* line;
    } cases[] = {
        { "no Y16 stream", [](fake::Camera& c) { c.streams = { fake::Stream{ { fake::uyvy() } } }; },
          L"trv_StreamStart: 1\n" },
        { "topology missing", [](fake::Camera& c) { c.topologyResult = E_NOINTERFACE; }, L"trv_Init\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.camera = fake::standardCamera();
        c.apply(platform.camera);
        platform.plugged = true;
        SetEvent(hEvent_DeviceArrival);
        ASSERT_TRUE(fake::waitUntil([&] { return debug.has(c.line) && debug.has(L"PTDevice::~PTDevice()\n"); }));
        ResetEvent(hEvent_StillReady);
        EXPECT_TRUE(signalledWithin(hEvent_StillReady, 1000));
        EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
        EXPECT_EQ(pt, nullptr);
        EXPECT_EQ(streaming, 0u);
    }
}

TEST_F(CaptureThread, RefusedGetsGiveAnEmptyPartNumberAndSerialZero)
{
    platform.camera.getResult = static_cast<HRESULT>(0x8007001F);
    plugIn();
    for (char c : devicePartNumber)
        EXPECT_EQ(c, 0);
    EXPECT_EQ(deviceSerialNumber, 0);
    EXPECT_TRUE(debug.has(L"CtrlGet error - 8007001F\n"));
    EXPECT_TRUE(debug.has(L"flir sn: 0\n"));
}

TEST_F(CaptureThread, OpenSendsSysControl17WithZeroAndGoesOnWhenRefused)
{
    platform.camera.setResult = static_cast<HRESULT>(0x80070057);
    plugIn();
    EXPECT_EQ(streaming, 1u) << "a refused SET does not stop the open";
    int refused = debug.indexOf(L"CtrlSet error - 80070057\n");
    ASSERT_GE(refused, 0);
    EXPECT_LT(refused, debug.indexOf(L"trv_Init: 0\n")) << "the open sends it before the stream starts";

    // The open's SET and the one after the stream start.
    std::vector<fake::Request> sets;
    for (const fake::Request& r : platform.takeRequests())
        if (r.flags & KSPROPERTY_TYPE_SET)
            sets.push_back(r);
    ASSERT_EQ(sets.size(), 2u);
    for (const fake::Request& r : sets) {
        EXPECT_EQ(std::memcmp(&r.set, extensionUnitIdText[UNIT_SYS], 16), 0);
        EXPECT_EQ(r.id, 17u);
        EXPECT_EQ(r.flags, 0x10000002u);
        EXPECT_EQ(r.sent, std::vector<uint8_t>{ 0 });
    }
}

TEST_F(CaptureThread, FrameWhoseBufferStaysLockedIsDropped)
{
    plugIn();
    // Hold the preview: once a frame has arrived while paused, the copy and
    // redraw of the frame before it are done.
    capturePaused = 1;
    fFrameReceived = 0;
    ASSERT_TRUE(fake::waitUntil([] { return fFrameReceived == 1; }));

    // The frame buffer stays locked, as by a camera callback that hangs, with
    // a frame in it that would become a still; no further frame is announced.
    ASSERT_EQ(WaitForSingleObject(frameExchange.hMutex_FrameBuffer, 5000), WAIT_OBJECT_0);
    ResetEvent(frameExchange.hEvent_FrameReady);
    Sleep(100);
    uint16_t shown = copiedFrame();
    std::fill(deviceFrameBuffer, deviceFrameBuffer + FRAME_PIXELS, static_cast<uint16_t>(12345));
    captureDelayCountdown = 0;
    captureRequested = 1;
    pendingPaletteIndex = PALETTE_RAINBOW;
    pendingPalette = paletteForIndex(PALETTE_RAINBOW);
    palettePending = 1;
    ResetEvent(hEvent_StillReady);
    capturePaused = 0;
    SetEvent(frameExchange.hEvent_FrameReady);

    // The thread takes the frame and waits for the buffer; it must give up by
    // itself to answer the stop while the buffer is still locked.
    Sleep(200);
    SetEvent(hEvent_ThreadStop);
    bool stopped = signalledWithin(hEvent_ThreadStopped, 10000);
    ReleaseMutex(frameExchange.hMutex_FrameBuffer);
    ASSERT_TRUE(stopped) << "the thread waited for the frame buffer without a limit";
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    thread = nullptr;

    EXPECT_FALSE(signalledWithin(frameExchange.hEvent_FrameReady, 0)) << "the frame was taken";
    EXPECT_EQ(copiedFrame(), shown) << "the frame was not copied";
    EXPECT_EQ(capturePaused, 0u) << "no still";
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_FALSE(signalledWithin(hEvent_StillReady, 0));
    EXPECT_EQ(palettePending, 1) << "no redraw";
    EXPECT_EQ(paletteIndex, PALETTE_IRON_BLACK);
}

TEST_F(CaptureThread, StopWithTheCameraOpen)
{
    plugIn();
    EXPECT_TRUE(stopThread());
    CloseHandle(thread);
    thread = nullptr;
    int stop = debug.indexOf(L"thread: stop\n");
    int streamStopped = debug.indexOf(L"StreamStop: OK\n");
    int deleted = debug.indexOf(L"PTDevice::~PTDevice()\n");
    int last = debug.indexOf(L"thread_PTDevice: thread is stopped\n");
    EXPECT_GE(stop, 0);
    EXPECT_GT(streamStopped, stop);
    EXPECT_GT(deleted, streamStopped);
    EXPECT_GT(last, deleted);
}

TEST_F(CaptureThread, StopBeforeTheFirstPass)
{
    // The thread notices a stop signalled before it ran at all: the arrival
    // and the redraw request waiting beside it are left unanswered.
    EXPECT_TRUE(stopThread());
    CloseHandle(thread);
    debug.clear();
    platform.plugged = true;
    ResetEvent(hEvent_StillReady);
    SetEvent(hEvent_ThreadStop);
    SetEvent(hEvent_DeviceArrival);
    SetEvent(hEvent_UpdateDisplay);
    thread = CreateThread(nullptr, 0, thread_PTDevice, nullptr, 0, nullptr);
    ASSERT_TRUE(signalledWithin(hEvent_ThreadStopped, 5000));
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    thread = nullptr;
    EXPECT_EQ(debug.count(L"thread: arrival\n"), 0);
    EXPECT_EQ(platform.coInits.load(), 0) << "no camera opened";
    EXPECT_TRUE(signalledWithin(hEvent_DeviceArrival, 0)) << "the arrival stays pending";
    EXPECT_TRUE(signalledWithin(hEvent_UpdateDisplay, 0)) << "the redraw request stays pending";
    EXPECT_FALSE(signalledWithin(hEvent_StillReady, 0)) << "no pass without a camera";
    EXPECT_TRUE(debug.has(L"thread_PTDevice: thread is stopped\n"));
}

// Handles open in the process. Where the platform does not count them (Wine
// answers 0), the handle values are tried one by one.
DWORD openHandleCount()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
        return count;
    DWORD flags = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            count++;
    return count;
}

// Busy bytes of every heap of the process.
size_t heapBytesInUse()
{
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    size_t busy = 0;
    for (DWORD i = 0; i < count && i < 64; i++) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                busy += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy;
}

TEST_F(CaptureThread, PlugUnplugSoakLeavesNoHandlesOrHeap)
{
    platform.camera.frameIntervalMs = 1;
    const int warmUp = 20;
    const int cycles = 200;
    DWORD handlesAfterWarmUp = 0;
    size_t heapAfterWarmUp = 0;
    for (int cycle = 0; cycle < cycles; cycle++) {
        plugIn();
        if (HasFatalFailure())
            return;
        unplug();
        if (HasFatalFailure())
            return;
        // The fake's own logs must not count as growth.
        debug.clear();
        platform.takeRequests();
        platform.activated.clear();
        if (cycle + 1 == warmUp) {
            handlesAfterWarmUp = openHandleCount();
            heapAfterWarmUp = heapBytesInUse();
        }
        ASSERT_EQ(fake::liveObjects().load(), 0) << "cycle " << cycle;
    }
    DWORD handles = openHandleCount();
    size_t heap = heapBytesInUse();
    EXPECT_EQ(platform.readersCreated.load(), cycles);
    EXPECT_EQ(platform.coInits.load(), cycles);
    ASSERT_GT(handlesAfterWarmUp, 0u) << "the handle count must be measurable";
    ASSERT_GT(heapAfterWarmUp, 0u) << "the heap must be measurable";
    EXPECT_LE(handles, handlesAfterWarmUp + 8) << "handles after warm-up " << handlesAfterWarmUp;
    // One frame's worth of heap (38400 bytes) lost per cycle would be several
    // megabytes over the cycles after the warm-up.
    EXPECT_LE(heap, heapAfterWarmUp + 256 * 1024) << "heap bytes after warm-up " << heapAfterWarmUp;
    std::printf("soak: handles %lu -> %lu, heap bytes %zu -> %zu\n", static_cast<unsigned long>(handlesAfterWarmUp),
                static_cast<unsigned long>(handles), heapAfterWarmUp, heap);
}

}  // namespace

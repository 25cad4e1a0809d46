// The camera's temperature stream against a fake camera: the choice of the
// Y16 format, the start's failures, the stop's flush and wait, and the
// callback that turns each sample into the device frame under the frame
// mutex and re-arms the one outstanding read.
#include "cameraFakes.h"

#include "camera/frameRotation.h"
#include "camera/win/PTDevice.h"
#include "camera/win/cameraPlatform.h"
#include "workstation/appState.h"
#include "workstation/win/appHandles.h"

#include <gtest/gtest.h>

#include <mfapi.h>

#include <thread>

namespace {

// Sample value at row r, column c: its own index, so each frame pixel tells
// where it came from.
void positionalSample(uint32_t, uint16_t* sample)
{
    for (int i = 0; i < SAMPLE_WIDTH * SAMPLE_HEIGHT; i++)
        sample[i] = static_cast<uint16_t>(i);
}

class CameraStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.install();
        frameExchange.hEvent_FrameReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        frameExchange.hMutex_FrameBuffer = CreateMutexW(nullptr, FALSE, nullptr);
        frameExchange.frameBuffer = deviceFrameBuffer;
        frameExchange.rgbBuffer = deviceRgbBuffer;
        pFrameExchange = &frameExchange;
        std::fill(deviceFrameBuffer, deviceFrameBuffer + FRAME_PIXELS, 0xEEEE);
    }
    void TearDown() override
    {
        if (device != nullptr)
            device->Close();
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0) << "fake camera objects still referenced";
        CloseHandle(frameExchange.hEvent_FrameReady);
        CloseHandle(frameExchange.hMutex_FrameBuffer);
        frameExchange = FrameExchange{};
        pFrameExchange = nullptr;
        platform.uninstall();
    }
    // Opens object, or a new camera object when none is given.
    void open(PTDevice* object = nullptr)
    {
        device = object != nullptr ? object : new PTDevice();
        ASSERT_EQ(device->Init(CAMERA_VENDOR_ID, CAMERA_PRODUCT_ID), 0u);
    }
    // An open camera whose reader serves no read during the test, so that the
    // test itself plays the reader's part and calls OnReadSample.
    void openWithIdleReader(PTDevice* object = nullptr)
    {
        platform.camera.frameIntervalMs = 600000;
        open(object);
        device->queueEnable = 1;
        device->streamedStreamIdx = 0;
    }
    fake::SourceReader& reader() { return *platform.reader; }
    IMFSample* sample(fake::Delivery delivery)
    {
        return fake::makeSample(delivery, 0, positionalSample);
    }
    bool frameReadySignalled() { return WaitForSingleObject(frameExchange.hEvent_FrameReady, 0) == WAIT_OBJECT_0; }

    fake::Platform platform;
    fake::DebugLines debug;
    PTDevice* device = nullptr;
};

TEST_F(CameraStream, StreamsTheFirstY16FormatWithOneReadOutstanding)
{
    platform.camera.fillSample = positionalSample;
    open();
    EXPECT_EQ(device->StreamStart(), 0u);
    EXPECT_EQ(device->isStreaming, 1);
    EXPECT_EQ(device->selectedStreamIdx, 1) << "row 0 is UYVY";
    EXPECT_EQ(device->isY16, 1);
    EXPECT_EQ(device->queueEnable.load(), 1);
    EXPECT_TRUE(debug.has(L"StreamStart: idx - 1, typeIdx - 1, width - 160, height - 120\n"));
    EXPECT_TRUE(debug.has(L"StreamStart: 0\n"));

    ASSERT_TRUE(fake::waitUntil([&] { return reader().framesDelivered >= 20; }));
    EXPECT_EQ(WaitForSingleObject(frameExchange.hEvent_FrameReady, 1000), WAIT_OBJECT_0);
    {
        std::lock_guard<std::mutex> lock(reader().mutex);
        ASSERT_EQ(reader().typeSubtypes.size(), 1u);
        EXPECT_TRUE(IsEqualGUID(reader().typeSubtypes[0], fake::SUBTYPE_Y16));
        EXPECT_EQ(reader().typeStreams[0], 0u);
        ASSERT_EQ(reader().selections.size(), 1u);
        EXPECT_EQ(reader().selections[0], std::make_pair(DWORD(0), BOOL(TRUE)));
        EXPECT_EQ(reader().flushes.front(), 0u);
    }
    EXPECT_EQ(reader().mostOutstandingReads.load(), 1);

    // The device frame holds the sample turned clockwise.
    WaitForSingleObject(frameExchange.hMutex_FrameBuffer, INFINITE);
    EXPECT_EQ(deviceFrameBuffer[119], 0);
    EXPECT_EQ(deviceFrameBuffer[0], 119 * 160);
    EXPECT_EQ(deviceFrameBuffer[19199], 159);
    EXPECT_EQ(deviceFrameBuffer[19080], 119 * 160 + 159);
    ReleaseMutex(frameExchange.hMutex_FrameBuffer);

    // SYS control 17 was set to 0 after the first read.
    bool control17 = false;
    for (const fake::Request& r : platform.takeRequests())
        if (r.id == 17 && r.flags == 0x10000002u && r.nodeId == 4 && r.sent == std::vector<uint8_t>{ 0 })
            control17 = true;
    EXPECT_TRUE(control17);

    device->StreamStop();
    EXPECT_EQ(device->isStreaming, 0);
    EXPECT_EQ(device->selectedStreamIdx, -1);
    EXPECT_EQ(device->queueEnable.load(), 0);
    int flushed = debug.indexOf(L"Flush: 00000000\n");
    int onFlush = debug.indexOf(L"OnFlush\n");
    EXPECT_GE(flushed, 0);
    EXPECT_LT(debug.indexOf(L"OnFlush\n"), debug.indexOf(L"Flush finished\n"));
    EXPECT_GE(onFlush, 0);
    EXPECT_TRUE(debug.has(L"StreamStop: OK\n"));
    uint32_t delivered = reader().framesDelivered;
    Sleep(50);
    EXPECT_EQ(reader().framesDelivered.load(), delivered) << "no read after the stop";
    std::lock_guard<std::mutex> lock(reader().mutex);
    EXPECT_EQ(reader().selections.back(), std::make_pair(DWORD(0), BOOL(FALSE)));
    EXPECT_EQ(reader().flushes.back(), MF_SOURCE_READER_ALL_STREAMS);
}

TEST_F(CameraStream, Y16OnALaterStreamIsReadAndDeselectedThere)
{
    platform.camera.streams = { fake::Stream{ { fake::uyvy() } }, fake::Stream{ { fake::uyvy(), fake::y16() } } };
    open();
    EXPECT_EQ(device->StreamStart(), 0u);
    EXPECT_TRUE(debug.has(L"StreamStart: idx - 2, typeIdx - 1, width - 160, height - 120\n"));
    ASSERT_TRUE(fake::waitUntil([&] { return reader().framesDelivered >= 3; }));
    device->StreamStop();
    std::lock_guard<std::mutex> lock(reader().mutex);
    EXPECT_EQ(reader().typeStreams, std::vector<DWORD>{ 1 });
    for (DWORD stream : reader().readStreams)
        EXPECT_EQ(stream, 1u);
    ASSERT_EQ(reader().selections.size(), 2u);
    EXPECT_EQ(reader().selections[1], std::make_pair(DWORD(1), BOOL(FALSE)));
}

TEST_F(CameraStream, NoY16FormatMeansNoStart)
{
    struct Case {
        const char* name;
        std::vector<fake::Stream> streams;
    } cases[] = {
        { "UYVY only", { fake::Stream{ { fake::uyvy(), fake::uyvy(320, 240) } } } },
        { "no formats", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.camera.streams = c.streams;
        open();
        EXPECT_EQ(device->StreamStart(), 1u);
        EXPECT_TRUE(debug.has(L"StreamStart: selectedStreamIdx < 0\n"));
        EXPECT_TRUE(debug.has(L"StreamStart: 1\n"));
        EXPECT_EQ(device->selectedStreamIdx, -1);
        {
            std::lock_guard<std::mutex> lock(reader().mutex);
            EXPECT_TRUE(reader().typeStreams.empty());
            EXPECT_TRUE(reader().selections.empty());
            EXPECT_TRUE(reader().readStreams.empty());
        }
        device->Close();
        device = nullptr;
    }
}

TEST_F(CameraStream, StartFailures)
{
    struct Case {
        const char* name;
        void (*apply)(fake::Camera&);
        uint32_t result;
        std::vector<std::wstring> lines;
    } cases[] = {
        { "media type refused", [](fake::Camera& c) { c.setTypeResult = MF_E_INVALIDMEDIATYPE; }, 1,
          { L"StreamStart: pVideoReader->SetCurrentMediaType error - C00D36B4\n" } },
        { "selection refused", [](fake::Camera& c) { c.selectResult = MF_E_INVALIDSTREAMNUMBER; }, 1,
          { L"StreamStart: pVideoReader->SetStreamSelection error - C00D36B3\n" } },
        { "read not accepted", [](fake::Camera& c) { c.readResult = MF_E_NOTACCEPTING; }, 1,
          { L"StreamStart: pVideoReader->ReadSample error - C00D36B5\n",
            L"StreamStart: pVideoReader->ReadSample error - MF_E_NOTACCEPTING\n" } },
        { "read invalid", [](fake::Camera& c) { c.readResult = MF_E_INVALIDREQUEST; }, 1,
          { L"StreamStart: pVideoReader->ReadSample error - MF_E_INVALIDREQUEST\n" } },
        { "control 17 refused: the start goes on", [](fake::Camera& c) { c.setResult = E_FAIL; }, 0,
          { L"CtrlSet error - 80004005\n" } },
        { "no sys unit: nothing sent, the start goes on", [](fake::Camera& c) { c.nodes.resize(3); }, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.camera = fake::standardCamera();
        c.apply(platform.camera);
        open();
        platform.takeRequests();
        EXPECT_EQ(device->StreamStart(), c.result);
        for (const std::wstring& line : c.lines)
            EXPECT_TRUE(debug.has(line)) << std::string(line.begin(), line.end());
        EXPECT_TRUE(debug.has(L"StreamStart: " + std::to_wstring(c.result) + L"\n"));
        EXPECT_EQ(device->isStreaming, c.result == 0 ? 1 : 0);
        if (c.result == 1)
            EXPECT_EQ(device->queueEnable.load(), 0);
        if (c.result == 0)
            device->StreamStop();
        device->Close();
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0);
    }
    // The last case sent no request at all.
    EXPECT_TRUE(platform.takeRequests().empty());
}

TEST_F(CameraStream, StartWhileStreamingStopsFirst)
{
    open();
    ASSERT_EQ(device->StreamStart(), 0u);
    debug.clear();
    EXPECT_EQ(device->StreamStart(), 0u);
    int stop = debug.indexOf(L"StreamStop: OK\n");
    int start = debug.indexOf(L"StreamStart: idx - 1, typeIdx - 1, width - 160, height - 120\n");
    EXPECT_GE(stop, 0);
    EXPECT_GT(start, stop);
    ASSERT_TRUE(fake::waitUntil([&] { return reader().framesDelivered >= 2; }));
    EXPECT_EQ(reader().mostOutstandingReads.load(), 1);
    device->StreamStop();
}

TEST_F(CameraStream, StopWithoutOnFlushEndsAfterTwoSeconds)
{
    platform.camera.flushAnswer = fake::FlushAnswer::Never;
    open();
    ASSERT_EQ(device->StreamStart(), 0u);
    DWORD start = GetTickCount();
    device->StreamStop();
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 1500u) << "the stop waits for the flush";
    EXPECT_LT(elapsed, 10000u);
    EXPECT_FALSE(debug.has(L"OnFlush\n"));
    EXPECT_TRUE(debug.has(L"Flush finished\n"));
    EXPECT_EQ(device->isStreaming, 0);
    EXPECT_EQ(device->selectedStreamIdx, -1);
}

TEST_F(CameraStream, StopOfAnObjectThatNeverStreamed)
{
    open();
    device->StreamStop();
    EXPECT_TRUE(debug.has(L"Flush finished\n"));
    EXPECT_FALSE(debug.has(L"StreamStop: 1\n"));
    EXPECT_EQ(device->selectedStreamIdx, -1);
    std::lock_guard<std::mutex> lock(reader().mutex);
    EXPECT_TRUE(reader().selections.empty());
}

TEST_F(CameraStream, SampleIsTurnedClockwiseIntoTheDeviceFrame)
{
    openWithIdleReader();
    IMFSample* s = sample(fake::Delivery::Frame);
    EXPECT_EQ(device->OnReadSample(S_OK, 0, 0, 0, s), S_OK);
    s->Release();
    EXPECT_TRUE(frameReadySignalled());
    struct Corner {
        int r, c, index;
    } corners[] = { { 0, 0, 119 }, { 119, 0, 0 }, { 0, 159, 19199 }, { 119, 159, 19080 } };
    for (const Corner& k : corners)
        EXPECT_EQ(deviceFrameBuffer[k.index], k.r * 160 + k.c) << k.r << "," << k.c;
    std::lock_guard<std::mutex> lock(reader().mutex);
    EXPECT_EQ(reader().readStreams, std::vector<DWORD>{ 0 });
}

TEST_F(CameraStream, BrokenReadsAreDroppedAndTheNextReadIssued)
{
    struct Case {
        const char* name;
        fake::Delivery delivery;
        HRESULT status;
        const wchar_t* line;  // nullptr: none expected
    } cases[] = {
        { "success without sample", fake::Delivery::NullSample, S_OK, L"OnReadSample sample == null\n" },
        { "failure without sample", fake::Delivery::NullSample, E_FAIL, L"OnReadSample sample == null\n" },
        { "failed read", fake::Delivery::Frame, MF_E_HW_MFT_FAILED_START_STREAMING, nullptr },
        { "sample without buffer", fake::Delivery::NoBuffer, S_OK, L"OnReadSample GetBufferByIndex hr: " },
        { "buffer shorter than a frame", fake::Delivery::ShortBuffer, S_OK, L"OnReadSample short buffer: 100\n" },
        { "buffer that cannot be locked", fake::Delivery::LockFails, S_OK, L"OnReadSample Lock hr: 80070005\n" },
    };
    openWithIdleReader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        std::fill(deviceFrameBuffer, deviceFrameBuffer + FRAME_PIXELS, 0xEEEE);
        IMFSample* s = c.delivery == fake::Delivery::NullSample ? nullptr : sample(c.delivery);
        size_t readsBefore = reader().readStreams.size();
        EXPECT_EQ(device->OnReadSample(c.status, 0, 0, 0, s), S_OK) << "the re-arming read's result";
        if (s != nullptr)
            s->Release();
        EXPECT_FALSE(frameReadySignalled());
        EXPECT_EQ(deviceFrameBuffer[0], 0xEEEE);
        EXPECT_EQ(deviceFrameBuffer[FRAME_PIXELS - 1], 0xEEEE);
        EXPECT_EQ(reader().readStreams.size(), readsBefore + 1);
        if (c.line != nullptr)
            EXPECT_TRUE(debug.hasStarting(c.line));
        EXPECT_FALSE(debug.has(L"OnReadSample: failed\n"));
    }
}

TEST_F(CameraStream, FrameMutexHeldTooLongDropsTheSample)
{
    openWithIdleReader();
    WaitForSingleObject(frameExchange.hMutex_FrameBuffer, INFINITE);
    HRESULT result = E_FAIL;
    std::thread callback([&] {
        IMFSample* s = sample(fake::Delivery::Frame);
        result = device->OnReadSample(S_OK, 0, 0, 0, s);
        s->Release();
    });
    callback.join();  // returns after the callback's 1000 ms wait
    ReleaseMutex(frameExchange.hMutex_FrameBuffer);
    EXPECT_EQ(result, S_OK);
    EXPECT_TRUE(debug.has(L"WaitForSingleObject: 00000102\n"));
    EXPECT_FALSE(frameReadySignalled());
    EXPECT_EQ(deviceFrameBuffer[119], 0xEEEE);
    EXPECT_EQ(reader().readStreams, std::vector<DWORD>{ 0 }) << "the next read is issued all the same";
}

TEST_F(CameraStream, ReArmingFollowsTheStreamedStreamAndQueueEnable)
{
    openWithIdleReader();
    // The stop has cleared the row index while a callback was on its way; the
    // callback still knows the stream it streams.
    device->selectedStreamIdx = -1;
    device->streamedStreamIdx = 1;
    IMFSample* s = sample(fake::Delivery::Frame);
    EXPECT_EQ(device->OnReadSample(S_OK, 1, 0, 0, s), S_OK);
    EXPECT_EQ(reader().readStreams, std::vector<DWORD>{ 1 });

    // queueEnable cleared: the sample is still written, no read follows.
    device->queueEnable = 0;
    std::fill(deviceFrameBuffer, deviceFrameBuffer + FRAME_PIXELS, 0xEEEE);
    EXPECT_EQ(device->OnReadSample(S_OK, 1, 0, 0, s), S_OK);
    EXPECT_EQ(deviceFrameBuffer[119], 0);
    EXPECT_TRUE(debug.has(L"hr: 00000000, queueEnable: 0\n"));
    EXPECT_EQ(reader().readStreams.size(), 1u);

    // A refused re-arming read is the result and ends the chain.
    device->queueEnable = 1;
    platform.camera.readResult = MF_E_NOTACCEPTING;
    EXPECT_EQ(device->OnReadSample(S_OK, 1, 0, 0, s), MF_E_NOTACCEPTING);
    EXPECT_TRUE(debug.has(L"OnReadSample: failed\n"));
    s->Release();
}

// A camera object that notes the thread on which it was destroyed.
class WatchedDevice : public PTDevice {
public:
    explicit WatchedDevice(std::atomic<DWORD>* destroyedOn) : destroyedOn(destroyedOn) {}
    ~WatchedDevice() override { *destroyedOn = GetCurrentThreadId(); }

private:
    std::atomic<DWORD>* destroyedOn;
};

TEST_F(CameraStream, CallbackRunningAtTheCloseKeepsTheObjectUntilItReturns)
{
    std::atomic<DWORD> destroyedOn{ 0 };
    openWithIdleReader(new WatchedDevice(&destroyedOn));
    device->StreamStop();

    // A sample that comes after the stop, as after an unplug whose flush was
    // never answered. The callback is held once it has handled the sample and
    // given the sample lock back, while the owner closes the object.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE resume = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    debug.onLine = [&](const std::wstring& line) {
        if (line == L"hr: 00000000, queueEnable: 0\n") {
            SetEvent(held);
            WaitForSingleObject(resume, 10000);
        }
    };
    PTDevice* object = device;
    std::atomic<DWORD> callbackThread{ 0 };
    std::thread callback([&] {
        callbackThread = GetCurrentThreadId();
        IMFSample* s = sample(fake::Delivery::Frame);
        object->OnReadSample(S_OK, 0, 0, 0, s);
        s->Release();
    });
    bool wasHeld = WaitForSingleObject(held, 5000) == WAIT_OBJECT_0;
    if (wasHeld) {
        device = nullptr;
        object->Close();
        // The owner's part is done, on the owner's thread, while the callback
        // still runs; the object's memory is not.
        EXPECT_EQ(destroyedOn.load(), 0u) << "the object was destroyed under a running callback";
        EXPECT_EQ(debug.count(L"PTDevice::~PTDevice()\n"), 1);
        EXPECT_EQ(platform.mfShutdowns.load(), 1);
        EXPECT_EQ(platform.coUninits.load(), 1);
        EXPECT_EQ(platform.controlsReleasedWithoutCom.load(), 0);
        EXPECT_EQ(fake::liveObjects().load(), 0) << "the close released the reader, the source and the controls";
    }
    SetEvent(resume);
    callback.join();
    debug.onLine = nullptr;
    CloseHandle(held);
    CloseHandle(resume);
    ASSERT_TRUE(wasHeld);
    EXPECT_EQ(destroyedOn.load(), callbackThread.load()) << "the callback's reference was the last";
    EXPECT_EQ(debug.count(L"PTDevice::~PTDevice()\n"), 1);
    EXPECT_EQ(platform.mfShutdowns.load(), 1) << "nothing shut down again on the callback's thread";
    EXPECT_EQ(platform.coUninits.load(), 1);
}

TEST_F(CameraStream, SampleAfterTheCloseTouchesNoFrameEventOrMutex)
{
    open();
    // The reader outlives the close, as one whose last read is still on its
    // way when the camera goes; it keeps its own reference on the object.
    fake::SourceReader* lateReader = platform.reader;
    lateReader->AddRef();
    device->Close();
    device = nullptr;

    // By now the program may have closed the frame hand-over. The frame
    // mutex is stood in for by a semaphore of one unit: a wait takes the
    // unit and ReleaseMutex cannot give it back, so any wait shows.
    HANDLE frameMutex = frameExchange.hMutex_FrameBuffer;
    HANDLE mutexProbe = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    frameExchange.hMutex_FrameBuffer = mutexProbe;
    lateReader->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr);
    bool answered = fake::waitUntil([&] { return lateReader->framesDelivered >= 1; });
    lateReader->Release();  // the reader's thread ends, and the object with its last reference
    bool mutexTaken = WaitForSingleObject(mutexProbe, 0) != WAIT_OBJECT_0;
    frameExchange.hMutex_FrameBuffer = frameMutex;
    CloseHandle(mutexProbe);

    ASSERT_TRUE(answered);
    EXPECT_FALSE(mutexTaken) << "the frame mutex was waited for after the close";
    EXPECT_FALSE(frameReadySignalled()) << "a frame was announced after the close";
    EXPECT_EQ(deviceFrameBuffer[0], 0xEEEE) << "the device frame was written after the close";
    EXPECT_EQ(deviceFrameBuffer[FRAME_PIXELS - 1], 0xEEEE);
    EXPECT_EQ(fake::liveObjects().load(), 0);
}

TEST_F(CameraStream, ReadReArmedDuringTheStopIsDroppedByTheStopsFlush)
{
    openWithIdleReader();
    // The callback is held as it issues the next read, while the owner stops
    // the stream on its own thread.
    HANDLE rearming = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE resume = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    reader().beforeRead = [&] {
        SetEvent(rearming);
        WaitForSingleObject(resume, 10000);
    };
    std::thread callback([this] {
        IMFSample* s = sample(fake::Delivery::Frame);
        device->OnReadSample(S_OK, 0, 0, 0, s);
        s->Release();
    });
    bool wasHeld = WaitForSingleObject(rearming, 5000) == WAIT_OBJECT_0;
    std::thread owner([this] { device->StreamStop(); });
    // Where the stop does not wait for the re-arm, its flush comes while the
    // read is still on its way; give it the time to.
    fake::waitUntil([&] {
        std::lock_guard<std::mutex> lock(reader().mutex);
        return !reader().flushes.empty();
    }, 500);
    SetEvent(resume);
    callback.join();
    owner.join();
    reader().beforeRead = nullptr;
    CloseHandle(rearming);
    CloseHandle(resume);
    ASSERT_TRUE(wasHeld);
    EXPECT_TRUE(debug.has(L"StreamStop: OK\n"));
    std::lock_guard<std::mutex> lock(reader().mutex);
    EXPECT_EQ(reader().readStreams.size(), 1u);
    EXPECT_EQ(reader().flushes.size(), 1u);
    EXPECT_EQ(reader().pendingReads, 0) << "a read was issued after the stop's flush";
    EXPECT_EQ(reader().outstandingReads.load(), 0);
}

TEST_F(CameraStream, ReaderAnsweringInsideItsOwnCallsDoesNotDeadlock)
{
    struct Case {
        const char* name;
        int inlineReads;
        fake::FlushAnswer flush;
        DWORD frameIntervalMs;
    } cases[] = {
        // The first read inside StreamStart's ReadSample, the next two inside
        // the re-arming ReadSample of the callback before them.
        { "reads answered inside ReadSample", 3, fake::FlushAnswer::AfterWaiterReady, 2 },
        // The read in flight completes without a sample inside StreamStop's
        // Flush, on its thread, and OnFlush follows there too (before the
        // wait, so the stop waits its two seconds).
        { "read and flush answered inside Flush", 0, fake::FlushAnswer::Inline, 600000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug.clear();
        platform.camera = fake::standardCamera();
        platform.camera.inlineReads = c.inlineReads;
        platform.camera.flushAnswer = c.flush;
        platform.camera.frameIntervalMs = c.frameIntervalMs;
        open();
        ASSERT_EQ(device->StreamStart(), 0u);
        EXPECT_GE(reader().framesDelivered.load(), static_cast<uint32_t>(c.inlineReads)) << "answered inside the start";
        if (c.frameIntervalMs < 1000) {
            ASSERT_TRUE(fake::waitUntil([&] { return reader().framesDelivered >= 6; }));
        }
        device->StreamStop();
        EXPECT_TRUE(debug.has(L"StreamStop: OK\n"));
        EXPECT_EQ(reader().mostOutstandingReads.load(), 1);
        {
            std::lock_guard<std::mutex> lock(reader().mutex);
            EXPECT_EQ(reader().pendingReads, 0);
        }
        if (c.flush == fake::FlushAnswer::Inline) {
            int flushed = debug.indexOf(L"Flush: 00000000\n");
            EXPECT_GE(flushed, 0);
            EXPECT_LT(debug.indexOf(L"OnReadSample sample == null\n"), flushed);
            EXPECT_GE(debug.indexOf(L"OnReadSample sample == null\n"), 0);
            EXPECT_LT(debug.indexOf(L"OnFlush\n"), flushed);
        }
        device->Close();
        device = nullptr;
        EXPECT_EQ(fake::liveObjects().load(), 0);
    }
}

}  // namespace

// The whole program with a fake camera: the main window started as the
// program starts it, the camera plugged in and out through the device-change
// notifications that the system would send, live frames on the screen, and
// the shut-down with the camera streaming.
#include "cameraFakes.h"

#include "camera/win/cameraPlatform.h"
#include "camera/win/captureThread.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/initTrivane.h"

#include <gtest/gtest.h>

#include <dbt.h>
#include <mfapi.h>

#include <vector>

namespace {

// A numbered frame (30600 + its number, about 33.5 degrees) with a warm block in the sample's
// top-left corner, which the turn puts at the top right of the picture.
void frameWithWarmCorner(uint32_t frameNumber, uint16_t* sample)
{
    for (int r = 0; r < 120; r++)
        for (int c = 0; c < 160; c++)
            sample[r * 160 + c] = static_cast<uint16_t>(r < 30 && c < 40 ? 31000 : 30600 + frameNumber % 100);
}

uint16_t shownFrame()
{
    return appFrameBuffer[FRAME_PIXELS / 2];
}

class CameraProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.install();
        platform.camera.frameIntervalMs = 20;
        platform.camera.fillSample = frameWithWarmCorner;
        useTestSettingsKey();
    }
    void TearDown() override
    {
        platform.uninstall();
    }
    // Waits, serving the window, until a frame newer than the shown one is in.
    bool framesFlow()
    {
        uint16_t seen = shownFrame();
        return pumpMessagesUntil([&] { return shownFrame() != seen && shownFrame() >= 30000; }, 5000);
    }

    fake::Platform platform;
};

TEST_F(CameraProgram, CameraPluggedInBeforeStartShowsTheLivePicture)
{
    platform.plugged = true;
    ASSERT_NE(startMainWindow(), nullptr);
    // The arrival signalled at start-up opens the camera without a notification.
    ASSERT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_PREVIEW; }, 5000));
    EXPECT_TRUE(framesFlow());
    EXPECT_TRUE(framesFlow());
    EXPECT_EQ(deviceSerialNumber, 12345);
    EXPECT_EQ(appFrameBuffer[119], 31000) << "the warm corner at the top right";
    EXPECT_LT(appFrameBuffer[0], 31000);

    // Closing the window with the camera streaming stops it within the limit.
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_FALSE(captureThreadStopTimedOut);
    EXPECT_TRUE(debugLineSeen(L"StreamStop: OK\n"));
    EXPECT_TRUE(debugLineSeen(L"thread_PTDevice: thread is stopped\n"));
    EXPECT_EQ(pt, nullptr);
    EXPECT_EQ(fake::liveObjects().load(), 0);
    EXPECT_EQ(platform.coInits.load(), platform.coUninits.load());
}

TEST_F(CameraProgram, PlugAndUnplugThroughDeviceNotifications)
{
    platform.plugged = false;
    ASSERT_NE(startMainWindow(), nullptr);
    pumpMessagesFor(300);
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    EXPECT_EQ(pt, nullptr);

    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        platform.plugged = true;
        notifyCameraDevice(DBT_DEVICEARRIVAL);
        ASSERT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_PREVIEW && pt != nullptr; }, 5000));
        EXPECT_TRUE(framesFlow());

        platform.plugged = false;
        notifyCameraDevice(DBT_DEVICEREMOVECOMPLETE);
        ASSERT_TRUE(pumpMessagesUntil([] { return pt == nullptr && displayState == DISPLAY_CAPTURED_STILL; }, 5000));
        uint16_t still = shownFrame();
        pumpMessagesFor(100);
        EXPECT_EQ(shownFrame(), still);
    }
    EXPECT_TRUE(debugLineSeen(L"thread: removeComplete\n"));

    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_FALSE(captureThreadStopTimedOut);
    EXPECT_EQ(fake::liveObjects().load(), 0);
    EXPECT_EQ(platform.readersCreated.load(), 2);
}

}  // namespace

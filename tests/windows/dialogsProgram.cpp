// dialogsProgram.cpp - the secondary dialogs opened from the running
// program's main window, with a fake camera plugged in: the About box shows
// the camera's numbers (also after it is unplugged), the Advanced Settings
// range texts follow the live automatic range, and the dialogs open beside
// the main window.
#include "cameraFakes.h"

#include "camera/win/cameraPlatform.h"
#include "camera/win/captureThread.h"
#include "imaging/targetStats.h"
#include "mainWindowSupport.h"
#include "resources/resource.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/advancedSettings.h"
#include "workstation/win/appHandles.h"

#include <gtest/gtest.h>

#include <dbt.h>
#include <mfapi.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Frames a little warmer each time, so the automatic range moves.
void driftingFrame(uint32_t frameNumber, uint16_t* sample)
{
    for (int r = 0; r < 120; r++)
        for (int c = 0; c < 160; c++)
            sample[r * 160 + c] = static_cast<uint16_t>((r < 30 && c < 40 ? 31000 : 30400) + frameNumber % 200);
}

std::wstring itemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

class DialogsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.install();
        platform.camera.frameIntervalMs = 20;
        platform.camera.fillSample = driftingFrame;
        useTestSettingsKey();
        recordMessageBoxes(IDOK);
    }
    void TearDown() override
    {
        if (ghWnd != nullptr)
            closeMainWindow();
        platform.uninstall();
    }

    fake::Platform platform;
};

TEST_F(DialogsProgram, AboutShowsTheCameraAlsoAfterItIsUnplugged)
{
    platform.plugged = false;
    ASSERT_NE(startMainWindow(), nullptr);
    pumpMessagesFor(200);

    auto expectAbout = [](const wchar_t* part, const wchar_t* serial) {
        openFromMainWindow(IDC_ABOUT, [&](HWND dialog) {
            EXPECT_EQ(part, itemText(dialog, IDC_ABOUT_PART_NUMBER));
            EXPECT_EQ(serial, itemText(dialog, IDC_ABOUT_SERIAL_NUMBER));
            clickButton(dialog, IDOK);
            return true;
        });
    };
    expectAbout(L"Not Connected", L"0");

    platform.plugged = true;
    notifyCameraDevice(DBT_DEVICEARRIVAL);
    ASSERT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_PREVIEW && pt != nullptr; }, 5000));
    expectAbout(L"500-0771-01", L"12345");

    platform.plugged = false;
    notifyCameraDevice(DBT_DEVICEREMOVECOMPLETE);
    ASSERT_TRUE(pumpMessagesUntil([] { return pt == nullptr; }, 5000));
    expectAbout(L"500-0771-01", L"12345");
}

TEST_F(DialogsProgram, RangeTextsFollowTheLiveAutomaticRange)
{
    platform.plugged = true;
    ASSERT_NE(startMainWindow(), nullptr);
    ASSERT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_PREVIEW; }, 5000));
    temperatureScale = 0;
    paletteAutoRange = 1;

    std::set<std::wstring> autoTexts;
    std::set<std::wstring> fixedTexts;
    bool applyEnabledByLiveTexts = false;
    int phase = 0;
    DWORD phaseStart = 0;
    openFromMainWindow(IDC_ADVANCED_SETTINGS, [&](HWND dialog) {
        EXPECT_EQ(dialog, hDlgAdvancedSettings);
        const bool applyEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)) != FALSE;
        if (phase == 0) {
            // Beside the main window, on the screen.
            RECT mainRect, dialogRect;
            GetWindowRect(ghWnd, &mainRect);
            GetWindowRect(dialog, &dialogRect);
            EXPECT_LE(dialogRect.right, GetSystemMetrics(SM_CXSCREEN));
            EXPECT_TRUE(dialogRect.left == mainRect.right || dialogRect.right == mainRect.left ||
                        dialogRect.left == 0 || dialogRect.right == GetSystemMetrics(SM_CXSCREEN));
            EXPECT_EQ(mainRect.top, dialogRect.top);
            phase = 1;
            phaseStart = GetTickCount();
        }
        if (phase == 1) {
            autoTexts.insert(itemText(dialog, IDC_ADV_PALETTE_BASE) + L"|" + itemText(dialog, IDC_ADV_PALETTE_MAX));
            applyEnabledByLiveTexts = applyEnabledByLiveTexts || applyEnabled;
            if (GetTickCount() - phaseStart < 1500)
                return false;
            // The fixed range: its texts stay put while frames go on.
            clickButton(dialog, IDC_ADV_AUTO_RANGE);
            phase = 2;
            phaseStart = GetTickCount();
            return false;
        }
        fixedTexts.insert(itemText(dialog, IDC_ADV_PALETTE_BASE) + L"|" + itemText(dialog, IDC_ADV_PALETTE_MAX));
        if (GetTickCount() - phaseStart < 800)
            return false;
        clickButton(dialog, IDCANCEL);
        return true;
    });
    EXPECT_GE(autoTexts.size(), 3u) << "the range texts did not follow the frames";
    EXPECT_FALSE(applyEnabledByLiveTexts);
    EXPECT_EQ(1u, fixedTexts.size());
    EXPECT_EQ(1u, paletteAutoRange) << "Cancel restores Auto Range";
    // The main window forgets the dialog once it has closed.
    EXPECT_EQ(nullptr, hDlgAdvancedSettings);
}

TEST_F(DialogsProgram, TemperatureTargetOpensBesideTheMainWindow)
{
    platform.plugged = false;
    ASSERT_NE(startMainWindow(), nullptr);
    openFromMainWindow(IDC_SIZE_AND_POSITION, [&](HWND dialog) {
        RECT mainRect, dialogRect;
        GetWindowRect(ghWnd, &mainRect);
        GetWindowRect(dialog, &dialogRect);
        const int width = dialogRect.right - dialogRect.left;
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        // Right of the main window when it fits there, else left of it, else
        // on the edge of the wider side.
        if (mainRect.right + width < screen)
            EXPECT_EQ(mainRect.right, dialogRect.left);
        else if (mainRect.left > width)
            EXPECT_EQ(mainRect.left, dialogRect.right);
        else
            EXPECT_TRUE(dialogRect.left == 0 || dialogRect.right == screen);
        EXPECT_EQ(L"360", itemText(dialog, IDC_TT_TARGET_X_VALUE));
        clickButton(dialog, IDOK);
        return true;
    });
}

}  // namespace

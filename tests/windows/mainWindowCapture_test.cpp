// The capture flow of the real main window: the capture delay check, the
// countdown with its beeps, the still, the save reminder, leaving a still, and
// the remote keys. The test plays the capture thread (stopped at start-up) and
// drives the countdown timer tick by tick.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "imaging/mouseEdit.h"
#include "imaging/palette.h"
#include "mainWindowSupport.h"
#include "resources/resource.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/captureFlow.h"
#include "workstation/win/examSave.h"
#include "workstation/win/importBackup.h"
#include "workstation/win/programEntry.h"

namespace {

const wchar_t* const DELAY_ERROR =
    L"The capture delay must be between 0 and 10 seconds. Please enter a valid value.";

class CaptureFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        recordMessageBoxes(IDOK);
        ASSERT_NE(startMainWindowWithoutCaptureThread(), nullptr);
        displayState = DISPLAY_PREVIEW;
    }
    void TearDown() override
    {
        if (ghWnd != nullptr) {
            EXPECT_EQ(closeMainWindowWithoutCaptureThread(), 0);
        }
    }

    static void tick() { captureTimerProc(ghWnd, WM_TIMER, CAPTURE_TIMER_ID, 0); }

    static int beeps()
    {
        int count = 0;
        for (const auto& line : capturedDebugLines())
            count += line.rfind(L"timer: play sound, captureDelayCountdown - ", 0) == 0;
        return count;
    }

    // What the capture thread does when it freezes a frame as a captured still.
    static void captureThreadTakesStill()
    {
        displayState = DISPLAY_CAPTURED_STILL;
        capturePaused = 1;
        fFrameReceived = 0;
        SetEvent(hEvent_StillReady);
    }

    // The state after the first redraw of a captured still.
    static void stillOnScreen()
    {
        captureThreadTakesStill();
        captureRequested = 0;
        beepEnabled = 0;
        examSaved = 0;
        SetDlgItemTextW(ghWnd, IDC_CAPTURE, L"Start New Exam");
        EnableWindow(GetDlgItem(ghWnd, IDC_CAPTURE), TRUE);
        EnableWindow(GetDlgItem(ghWnd, IDC_SAVE_TO_FILE), TRUE);
        EnableWindow(GetDlgItem(ghWnd, IDC_SEND), TRUE);
        EnableWindow(GetDlgItem(ghWnd, IDC_COPY_TO_CLIPBOARD), TRUE);
    }

    static void pressKey(WPARAM key)
    {
        MSG msg = {};
        msg.hwnd = GetDlgItem(ghWnd, IDC_PATIENT_LAST_NAME);
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        onKeyboardMsg(msg);
    }
};

TEST_F(CaptureFlow, ADelayOutsideZeroToTenIsRefusedWithTheErrorBox)
{
    // A negative number is refused either way; what the platform reads from
    // it into captureDelay differs, so it is not checked.
    const uint32_t ANY = 0xFFFFFFFE;
    struct Case { const wchar_t* text; uint32_t stored; };
    const Case cases[] = {{L"11", 11}, {L"-1", ANY}, {L"abc", 0}, {L"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        const size_t before = recordedMessageBoxes().size();
        SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, c.text);
        clickControl(IDC_CAPTURE);
        ASSERT_EQ(recordedMessageBoxes().size(), before + 1);
        const RecordedBox& box = recordedMessageBoxes().back();
        EXPECT_EQ(box.text, DELAY_ERROR);
        EXPECT_EQ(box.caption, L"");
        EXPECT_EQ(box.type, (UINT)MB_ICONERROR);
        if (c.stored != ANY) {
            EXPECT_EQ(captureDelay, c.stored);
        }
        EXPECT_EQ(captureRequested, 0u);
        EXPECT_TRUE(controlEnabled(IDC_CAPTURE));
        EXPECT_EQ(captureTimerId, 0u);
    }
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"10");
    const size_t boxes = recordedMessageBoxes().size();
    clickControl(IDC_CAPTURE);
    EXPECT_EQ(recordedMessageBoxes().size(), boxes);
    EXPECT_EQ(captureRequested, 1u);
}

TEST_F(CaptureFlow, DelayOfThreeGivesTwoBeepsAndTheStillAfterThreeTicks)
{
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"3");
    clickControl(IDC_CAPTURE);
    EXPECT_EQ(controlText(IDC_STATUS), L"");
    EXPECT_EQ(captureDelay, 3u);
    EXPECT_EQ(captureDelayCountdown, 3);
    EXPECT_EQ(captureRequested, 1u);
    EXPECT_EQ(beepEnabled, 1u);
    EXPECT_EQ(captureTimerId, CAPTURE_TIMER_ID);
    EXPECT_FALSE(controlEnabled(IDC_CAPTURE));
    PBRANGE range = {};
    SendDlgItemMessageW(ghWnd, IDC_PROGRESS, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 2);
    EXPECT_TRUE(debugLineSeen(L"start capture timer\n"));

    tick();
    EXPECT_TRUE(debugLineSeen(L"timer: play sound, captureDelayCountdown - 3\n"));
    tick();
    EXPECT_TRUE(debugLineSeen(L"timer: play sound, captureDelayCountdown - 2\n"));
    EXPECT_EQ(captureDelayCountdown, 1) << "the capture thread still shows the preview";
    tick();
    EXPECT_EQ(captureDelayCountdown, 0) << "the next frame is the still";
    EXPECT_EQ(beeps(), 2);

    // The capture thread freezes the still; the button stays disabled until
    // one more frame has come in behind it.
    captureThreadTakesStill();
    tick();
    EXPECT_FALSE(controlEnabled(IDC_CAPTURE));
    EXPECT_EQ(captureDelayCountdown, -1);
    fFrameReceived = 1;
    tick();
    EXPECT_TRUE(controlEnabled(IDC_CAPTURE));
    EXPECT_TRUE(debugLineSeen(L"timer: fFrameReceived - reenable capture\n"));
    EXPECT_EQ(beeps(), 2);
}

TEST_F(CaptureFlow, DelaysOfZeroAndOneGiveNoBeep)
{
    for (const wchar_t* delay : {L"0", L"1"}) {
        SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, delay);
        captureTimerId = 0;
        clickControl(IDC_CAPTURE);
        EXPECT_EQ(captureTimerId, CAPTURE_TIMER_ID) << "the timer starts also for 0";
        tick();
        tick();
        EXPECT_LE(captureDelayCountdown, 0);
        displayState = DISPLAY_PREVIEW;
    }
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(captureDelay, 1u);
    // Only the delay of 1 set a progress range.
    int starts = 0;
    for (const auto& line : capturedDebugLines())
        starts += line == L"start capture timer\n";
    EXPECT_EQ(starts, 1);
}

TEST_F(CaptureFlow, TheSaveReminderCancelKeepsTheStillAndOkLeavesIt)
{
    saveToFileReminder = 1;
    stillOnScreen();
    hitState = HIT_C1;
    recordMessageBoxes(IDCANCEL);
    clickControl(IDC_CAPTURE);
    ASSERT_EQ(recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(recordedMessageBoxes()[0].text, L"Continue without Saving Exam?");
    EXPECT_EQ(recordedMessageBoxes()[0].caption, L"Save Exam Reminder");
    EXPECT_EQ(recordedMessageBoxes()[0].type, (UINT)MB_OKCANCEL);
    EXPECT_TRUE(debugLineSeen(L"dlgCapture: IDCANCEL\n"));
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    EXPECT_EQ(capturePaused, 1u);
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_TRUE(controlEnabled(IDC_SAVE_TO_FILE));
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_C1));

    recordMessageBoxes(IDOK);
    clickControl(IDC_CAPTURE);
    EXPECT_EQ(recordedMessageBoxes().size(), 2u);
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_EQ(capturePaused, 0u);
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE));
    EXPECT_FALSE(controlEnabled(IDC_SEND));
    EXPECT_FALSE(controlEnabled(IDC_COPY_TO_CLIPBOARD));
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_NONE));
    EXPECT_FALSE(takeEvent(hEvent_StillReady)) << "the still's signal is withdrawn";
}

TEST_F(CaptureFlow, NoReminderForASavedStillOrWithTheReminderOff)
{
    struct Case { uint32_t saved, reminder; };
    for (const Case& c : {Case{1, 1}, Case{0, 0}}) {
        saveToFileReminder = c.reminder;
        stillOnScreen();
        examSaved = c.saved;
        clickControl(IDC_CAPTURE);
        EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    }
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(CaptureFlow, PageUpDiscardsAStillWithoutAsking)
{
    saveToFileReminder = 1;
    stillOnScreen();
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
    pressKey(VK_PRIOR);
    EXPECT_TRUE(recordedMessageBoxes().empty());
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_EQ(capturePaused, 0u);
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_EQ(controlText(IDC_STATUS), L"");

    // In the preview Page Up only clears the status line.
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
    pressKey(VK_PRIOR);
    EXPECT_EQ(controlText(IDC_STATUS), L"");
    EXPECT_EQ(captureRequested, 0u);
}

TEST_F(CaptureFlow, RemoteKeysWaitForTheFirstRedrawOfTheStill)
{
    // The still is frozen but not drawn yet: its capture request stands, and
    // it has neither spine points nor a picture. The previous exam was saved.
    saveToFileReminder = 1;
    captureRequested = 1;
    captureDelayCountdown = 0;
    examSaved = 1;
    captureThreadTakesStill();
    // A save that began would stop at this name with a box, writing nothing.
    SetDlgItemTextW(ghWnd, IDC_PATIENT_LAST_NAME, L"Jo<e");
    for (WPARAM key : {VK_NEXT, VK_PRIOR}) {
        SCOPED_TRACE(key == VK_NEXT ? "Page Down" : "Page Up");
        examSaved = key == VK_NEXT ? 0 : 1;
        SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
        pressKey(key);
        EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
        EXPECT_EQ(capturePaused, 1u);
        EXPECT_EQ(captureRequested, 1u);
        EXPECT_EQ(examSaved, key == VK_NEXT ? 0u : 1u) << "nothing saved, nothing discarded";
        EXPECT_EQ(controlText(IDC_STATUS), L"") << "the status line is cleared as for every key";
    }
    EXPECT_TRUE(recordedMessageBoxes().empty()) << "no save was begun";

    // Once the first redraw has run, Page Up discards it as always.
    stillOnScreen();
    pressKey(VK_PRIOR);
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_EQ(capturePaused, 0u);
}

TEST_F(CaptureFlow, CtrlOnlyClearsTheStatusLineAndOtherKeysPassUntouched)
{
    struct Case { WPARAM key; bool cleared; };
    const Case cases[] = {{VK_CONTROL, true}, {VK_MENU, false}, {VK_RETURN, false}, {'A', false}};
    for (uint32_t state : {DISPLAY_PREVIEW, DISPLAY_CAPTURED_STILL}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << state << " key " << c.key);
            displayState = state;
            examSaved = 0;
            SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"2");
            SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
            pressKey(c.key);
            EXPECT_EQ(controlText(IDC_STATUS), c.cleared ? L"" : L"File Saved!");
            EXPECT_EQ(displayState, state);
            EXPECT_EQ(captureRequested, 0u);
            EXPECT_EQ(captureTimerId, 0u);
        }
    }
    EXPECT_TRUE(recordedMessageBoxes().empty());
    EXPECT_FALSE(debugLineSeen(L"onKeyboardMsg: 1\n"));
    EXPECT_FALSE(debugLineSeen(L"onKeyboardMsg: 2\n"));
}

TEST_F(CaptureFlow, PageDownStartsTheCountdownAndAgainReplacesIt)
{
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"2");
    pressKey(VK_NEXT);
    EXPECT_EQ(captureRequested, 1u);
    EXPECT_EQ(captureDelayCountdown, 2);
    tick();
    EXPECT_EQ(captureDelayCountdown, 1);
    // The button is disabled, the key is not: the countdown starts over.
    pressKey(VK_NEXT);
    EXPECT_EQ(captureDelayCountdown, 2);
    EXPECT_EQ(captureTimerId, CAPTURE_TIMER_ID);
}

static VOID CALLBACK endStuckLoop(HWND, UINT, UINT_PTR, DWORD)
{
    PostQuitMessage(-7);
}

TEST_F(CaptureFlow, PageDownTypedInAPatientEditActsThroughTheProgramsMessageLoop)
{
    // The edit takes every key itself once the dialog handling has it, so the
    // loop must give the key its exam meaning first.
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"2");
    HWND edit = GetDlgItem(ghWnd, IDC_PATIENT_LAST_NAME);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    PostMessageW(edit, WM_KEYDOWN, VK_NEXT, 0x01510001);
    // Then the close, which ends the loop (the capture thread is already stopped).
    SetEvent(hEvent_ThreadStopped);
    PostMessageW(ghWnd, WM_CLOSE, 0, 0);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 10000, endStuckLoop);

    EXPECT_EQ(runMessageLoop(), 0);
    KillTimer(nullptr, watchdog);
    ghWnd = nullptr;
    EXPECT_TRUE(debugLineSeen(L"WM_KEYDOWN: 0x00000022\n"));
    EXPECT_TRUE(debugLineSeen(L"onKeyboardMsg: 2\n"));
    EXPECT_EQ(captureRequested, 1u) << "Page Down starts the countdown";
    EXPECT_EQ(captureDelayCountdown, 2);
}

TEST_F(CaptureFlow, LeavingAnImportedStillPutsTheLiveSettingsBack)
{
    // The live settings as the import set them aside.
    paletteIndex = PALETTE_GLOBOW;
    displaySpine = 1;
    temperatureScale = 0;
    hidePatientInfo = 0;
    temperatureTargetRect = {10, 11, 20, 21};
    wcscpy(paletteBaseStr, L"25.5");
    wcscpy(patientLastName, L"Moss");
    takeImportBackup();

    // The exam file's values on screen.
    paletteIndex = PALETTE_GRAYSCALE;
    displaySpine = 0;
    temperatureScale = 1;
    hidePatientInfo = 1;
    temperatureTargetRect = {50, 60, 70, 80};
    wcscpy(paletteBaseStr, L"30");
    wcscpy(patientLastName, L"Imported");
    comparisonTarget = {7, 8};
    displayState = DISPLAY_IMPORTED_STILL;
    capturePaused = 1;
    importStillPending = 1;
    saveToFileReminder = 1;
    examSaved = 0;
    SetDlgItemTextW(ghWnd, IDC_CAPTURE, L"Start New Exam");
    EnableWindow(GetDlgItem(ghWnd, IDC_SAVE_TO_FILE), TRUE);
    EnableWindow(GetDlgItem(ghWnd, IDC_SEND), TRUE);
    EnableWindow(GetDlgItem(ghWnd, IDC_COPY_TO_CLIPBOARD), TRUE);
    SetEvent(hEvent_StillReady);

    pressKey(VK_NEXT);  // Page Down acts like the button here
    EXPECT_TRUE(recordedMessageBoxes().empty()) << "no save reminder for an import";
    EXPECT_EQ(displayState, DISPLAY_PREVIEW);
    EXPECT_EQ(capturePaused, 0u);
    EXPECT_EQ(importStillPending, 0u);
    EXPECT_FALSE(takeEvent(hEvent_StillReady));
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE)) << "live frames now flow into the frame a save writes";
    EXPECT_TRUE(controlEnabled(IDC_SEND)) << "the imported exam's files can still be sent";
    EXPECT_TRUE(controlEnabled(IDC_COPY_TO_CLIPBOARD));

    EXPECT_EQ(paletteIndex, PALETTE_GLOBOW);
    EXPECT_TRUE(controlChecked(IDC_PALETTE_GLOBOW));
    EXPECT_EQ(displaySpine, 1u);
    EXPECT_TRUE(controlChecked(IDC_DISPLAY_SPINE));
    EXPECT_TRUE(controlChecked(IDC_CELSIUS));
    EXPECT_EQ(temperatureTargetRect.left, 10);
    EXPECT_EQ(temperatureTargetRect.bottom, 21);
    EXPECT_STREQ(paletteBaseStr, L"25.5");
    EXPECT_EQ(controlText(IDC_PATIENT_LAST_NAME), L"Moss");
    EXPECT_EQ(SendDlgItemMessageW(ghWnd, IDC_PATIENT_LAST_NAME, EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(comparisonTarget.x, 7) << "the comparison target is not restored";
}

TEST_F(CaptureFlow, ClosingDuringACountdownKillsTheTimer)
{
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"5");
    clickControl(IDC_CAPTURE);
    ASSERT_EQ(captureTimerId, CAPTURE_TIMER_ID);
    EXPECT_EQ(closeMainWindowWithoutCaptureThread(), 0);
    EXPECT_EQ(captureTimerId, 0u);
    EXPECT_TRUE(debugLineSeen(L"DestroyWindow::KillTimer()\n"));
}

} // namespace

namespace {

// With the real capture thread and no camera: the thread keeps the
// captured-still state, so the button offers the save reminder, and after OK
// the thread puts the still state back at once.
TEST(CaptureFlowWithoutCamera, TheButtonAtStartUpAsksTheSaveReminder)
{
    recordMessageBoxes(IDOK);
    useTestSettingsKey();
    ASSERT_NE(startMainWindow(), nullptr);
    ASSERT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_CAPTURED_STILL; }, 5000));
    clickControl(IDC_CAPTURE);
    ASSERT_EQ(recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(recordedMessageBoxes()[0].text, L"Continue without Saving Exam?");
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_CAPTURED_STILL; }, 5000));
    EXPECT_EQ(closeMainWindow(), 0);
}

} // namespace

// dialogs.cpp - the Temperature Target, Advanced Settings and About dialogs
// run for real under Wine: each opens modally from its template, owned by a
// stand-in main window, and a script inside its modal loop drives it with the
// messages a practitioner's clicks and keys would send.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "imaging/palette.h"
#include "resources/resource.h"
#include "scriptedDialog.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/about.h"
#include "workstation/win/advancedSettings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/temperatureTarget.h"

namespace {

// Any other value passes the second About opening at the close box, whose script checks nothing
// else about the result.
const INT_PTR WATCHDOG_RESULT = SCRIPTED_DIALOG_WATCHDOG_RESULT;

// A plain forwarder so each test reads as template, procedure, owner and script. The script is
// moved into the runner, and its returned value is the dialog's own result.
INT_PTR runDialog(int templateId, DLGPROC proc, HWND owner, std::function<void(HWND)> script)
{
    return runScriptedDialog(templateId, proc, owner, std::move(script));
}

// The buffer starts zeroed, so the string ends at a terminator even when nothing is copied. Texts
// longer than 255 characters come back cut short.
std::wstring itemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

// Reads the caption the same way as itemText, with the same zeroed 256-character buffer.
std::wstring windowText(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Forwarded to the shared helper, so every button press in these tests goes the same way.
void click(HWND dialog, int id)
{
    clickButton(dialog, id);
}

// Presses a key on a control (the trackbars answer arrows and page keys).
void pressKey(HWND dialog, int id, UINT key)
{
    // The focus is set first, as a real key press would have it. The messages are sent, not
    // posted, so the trackbar's notification to the dialog is handled before this returns, and the
    // next check already sees the result.
    HWND control = GetDlgItem(dialog, id);
    SetFocus(control);
    // The key-up closes the move: the trackbar sends its end-of-move notification then, which the
    // dialog may act on as well.
    SendMessageW(control, WM_KEYDOWN, key, 0);
    SendMessageW(control, WM_KEYUP, key, 0);
}

// Drags a trackbar's thumb to a position, as the mouse does: tracking
// notifications, then the end of the move.
void dragThumb(HWND dialog, int id, int position)
{
    HWND trackbar = GetDlgItem(dialog, id);
    // TBM_SETPOS moves the thumb and redraws it but notifies nobody. The two WM_HSCROLL messages
    // below stand in for what a mouse drag would send.
    SendMessageW(trackbar, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(trackbar));
    // The end-of-move message carries no position. A handler that needs one must read it from the
    // trackbar, which the TBM_SETPOS above has already moved.
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(trackbar));
}

int thumb(HWND dialog, int id)
{
    // Positions stay within int here; the largest used, 4 * 30020 = 120080, fits.
    return static_cast<int>(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0));
}

bool redrawRequested()
{
    // A zero wait on an auto-reset event consumes its signal. A true answer resets the event, so
    // two checks in a row give true and then false unless the dialog signals again between them.
    return WaitForSingleObject(hEvent_UpdateDisplay, 0) == WAIT_OBJECT_0;
}

// Each test gets fresh default settings, a reset redraw event and a new owner window. The dialogs
// then open from the same known state.
class DialogTest : public ::testing::Test {
protected:
    HWND owner = nullptr;

    void SetUp() override
    {
        // Taken from the test executable, which is where the dialog templates and their bitmaps
        // are loaded from.
        hInst = GetModuleHandleW(nullptr);
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        // ICC_BAR_CLASSES registers the trackbar class that the Temperature Target and Advanced
        // Settings templates use.
        InitCommonControlsEx(&controls);
        useTestSettingsKey();
        captureDebugLines();
        // Message boxes are recorded and answered with IDOK, so a refused value does not block the
        // script inside the dialog's modal loop.
        recordMessageBoxes(IDOK);
        // The expected numbers below rest on these defaults: a 20 to 40 degree Celsius fixed
        // range, a hot zone of 2, 30 and 50, and the target at sensor pixel (90, 20), 10 by 10.
        AppLoadDefaults();
        computeDerivedSettings();
        // The event is made once per process and kept. The reset stops a signal left by an earlier
        // test from counting as a redraw request here.
        if (hEvent_UpdateDisplay == nullptr)
            hEvent_UpdateDisplay = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ResetEvent(hEvent_UpdateDisplay);
        displayState = DISPLAY_CAPTURED_STILL;
        newFrame = 0;
        // A stand-in for the main window at a known place on the 1280 x 1024
        // screen, with room for every dialog on its right.
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300,
                                nullptr, nullptr, hInst, nullptr);
        // An ASSERT failing in SetUp skips the test body, and TearDown still runs. TearDown
        // destroys the window only if it was made.
        ASSERT_NE(nullptr, owner);
    }

    void TearDown() override
    {
        if (owner != nullptr)
            DestroyWindow(owner);
    }

    // The dialog lies beside its owner: right of it, level with its top.
    void expectBesideOwner(HWND dialog)
    {
        // Screen rectangles of both windows are compared, so the check holds wherever the owner
        // was placed.
        RECT ownerRect, dialogRect;
        GetWindowRect(owner, &ownerRect);
        GetWindowRect(dialog, &dialogRect);
        EXPECT_EQ(ownerRect.right, dialogRect.left);
        EXPECT_EQ(ownerRect.top, dialogRect.top);
    }
};

// ------------------------------------------------------------------- About

TEST_F(DialogTest, AboutWithoutCameraShowsNotConnected)
{
    std::memset(devicePartNumber, 0, sizeof devicePartNumber);
    deviceSerialNumber = 0;
    const INT_PTR result = runDialog(IDD_ABOUT, dlgAbout, owner, [&](HWND dialog) {
        // Title, the two device fields and the version come from the template and from the zeroed
        // device globals set just above.
        EXPECT_EQ(L"About Velmora Trivane", windowText(dialog));
        EXPECT_EQ(L"Not Connected", itemText(dialog, IDC_ABOUT_PART_NUMBER));
        EXPECT_EQ(L"0", itemText(dialog, IDC_ABOUT_SERIAL_NUMBER));
        EXPECT_EQ(L"1.0.25.3", itemText(dialog, IDC_ABOUT_VERSION));
        // Both pictures are in their controls, which took their size.
        for (int id : {IDC_ABOUT_LOGO, IDC_ABOUT_TITLE}) {
            // STM_GETIMAGE answers nonzero only when a bitmap has been set in the static control.
            EXPECT_NE(0, SendDlgItemMessageW(dialog, id, STM_GETIMAGE, IMAGE_BITMAP, 0)) << id;
            RECT r;
            GetClientRect(GetDlgItem(dialog, id), &r);
            // A width of 360 shows that each control was sized to its bitmap rather than keeping
            // the template's size.
            EXPECT_EQ(360, r.right) << id;
        }
        expectBesideOwner(dialog);
        click(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    // The dialog logs what it showed, and the lines are checked once the modal loop has returned.
    EXPECT_TRUE(debugLineSeen(L"flir part number: Not Connected\n"));
    EXPECT_TRUE(debugLineSeen(L"flir serial number: 0\n"));
}

TEST_F(DialogTest, AboutShowsTheLastCameraOpened)
{
    // As the capture thread leaves them after a camera opened and was
    // unplugged again: a part number that fills all 32 bytes, no terminator.
    std::memcpy(devicePartNumber, "500-0771-01-TRIVANE-CORE-LONGPN9", 32);
    // A serial past 32 bits, which must be shown in full.
    deviceSerialNumber = 72340172838076673LL;
    const INT_PTR result = runDialog(IDD_ABOUT, dlgAbout, owner, [&](HWND dialog) {
        EXPECT_EQ(L"500-0771-01-TRIVANE-CORE-LONGPN9", itemText(dialog, IDC_ABOUT_PART_NUMBER));
        EXPECT_EQ(L"72340172838076673", itemText(dialog, IDC_ABOUT_SERIAL_NUMBER));
        // Escape ends it as well.
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, result);

    // The close box ends it, and a second opening loads its pictures again.
    EXPECT_NE(WATCHDOG_RESULT, runDialog(IDD_ABOUT, dlgAbout, owner, [&](HWND dialog) {
        EXPECT_NE(0, SendDlgItemMessageW(dialog, IDC_ABOUT_LOGO, STM_GETIMAGE, IMAGE_BITMAP, 0));
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }));
}

TEST_F(DialogTest, DialogGoesLeftOfAnOwnerWithoutRoomOnItsRight)
{
    // 80 pixels left on the owner's right, less than the dialog's width.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // With the owner's left edge at screenWidth - 480 and its width 400, its right edge is 80
    // pixels from the screen edge.
    MoveWindow(owner, screenWidth - 480, screenHeight - 600, 400, 300, FALSE);
    runDialog(IDD_ABOUT, dlgAbout, owner, [&](HWND dialog) {
        RECT dialogRect;
        GetWindowRect(dialog, &dialogRect);
        // The dialog is taller than the 600 pixels from the owner's top to the screen bottom, so
        // the vertical fallback is exercised as well.
        ASSERT_GT(dialogRect.bottom - dialogRect.top, 600);
        // The dialog's right edge meets the owner's left edge.
        EXPECT_EQ(screenWidth - 480, dialogRect.right);
        // Taller than the room below the owner's top: as low as it fits.
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), dialogRect.bottom);
        click(dialog, IDOK);
    });
}

// ------------------------------------------------------ Temperature Target

TEST_F(DialogTest, TargetDialogOpensWithTheCommittedValues)
{
    // Starts cleared, so that the 1 seen inside can only come from the dialog opening.
    displayComparisonTarget = 0;
    const INT_PTR result = runDialog(IDD_TEMPERATURE_TARGET, dlgTemperatureTarget, owner, [&](HWND dialog) {
        // A trackbar position is 4 times a sensor pixel on a 120 by 160 sensor. For example, the X
        // maximum is 4 * (119 - 10) = 436 for a 10 pixel target, and the width maximum is 4 * (119
        // - 90) = 116 with the left edge at 90.
        const struct { int trackbar, minLabel, maxLabel, value; int minimum, maximum, position; } rows[] = {
            {IDC_TT_TARGET_X, IDC_TT_TARGET_X_MIN, IDC_TT_TARGET_X_MAX, IDC_TT_TARGET_X_VALUE, 0, 436, 360},
            {IDC_TT_TARGET_Y, IDC_TT_TARGET_Y_MIN, IDC_TT_TARGET_Y_MAX, IDC_TT_TARGET_Y_VALUE, 0, 596, 80},
            {IDC_TT_TARGET_WIDTH, IDC_TT_TARGET_WIDTH_MIN, IDC_TT_TARGET_WIDTH_MAX, IDC_TT_TARGET_WIDTH_VALUE,
             4, 116, 40},
            {IDC_TT_TARGET_HEIGHT, IDC_TT_TARGET_HEIGHT_MIN, IDC_TT_TARGET_HEIGHT_MAX,
             IDC_TT_TARGET_HEIGHT_VALUE, 4, 556, 40},
            {IDC_TT_COMPARISON_X, IDC_TT_COMPARISON_X_MIN, IDC_TT_COMPARISON_X_MAX, IDC_TT_COMPARISON_X_VALUE,
             0, 436, 360},
            {IDC_TT_COMPARISON_Y, IDC_TT_COMPARISON_Y_MIN, IDC_TT_COMPARISON_Y_MAX, IDC_TT_COMPARISON_Y_VALUE,
             0, 596, 240},
        };
        for (const auto& r : rows) {
            EXPECT_EQ(r.minimum, SendDlgItemMessageW(dialog, r.trackbar, TBM_GETRANGEMIN, 0, 0)) << r.trackbar;
            EXPECT_EQ(r.maximum, SendDlgItemMessageW(dialog, r.trackbar, TBM_GETRANGEMAX, 0, 0)) << r.trackbar;
            EXPECT_EQ(r.position, thumb(dialog, r.trackbar)) << r.trackbar;
            // A page is 4 positions, one sensor pixel.
            EXPECT_EQ(4, SendDlgItemMessageW(dialog, r.trackbar, TBM_GETPAGESIZE, 0, 0)) << r.trackbar;
            EXPECT_EQ(std::to_wstring(r.minimum), itemText(dialog, r.minLabel)) << r.trackbar;
            EXPECT_EQ(std::to_wstring(r.maximum), itemText(dialog, r.maxLabel)) << r.trackbar;
            EXPECT_EQ(std::to_wstring(r.position), itemText(dialog, r.value)) << r.trackbar;
        }
        // Drawn while the dialog is open; no redraw asked for by opening.
        EXPECT_EQ(1u, displayComparisonTarget);
        EXPECT_FALSE(redrawRequested());
        expectBesideOwner(dialog);
        click(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    // OK sets the flag back to its value before the dialog opened.
    EXPECT_EQ(0u, displayComparisonTarget);
}

TEST_F(DialogTest, TargetChangesAreCommittedOrRefused)
{
    runDialog(IDD_TEMPERATURE_TARGET, dlgTemperatureTarget, owner, [&](HWND dialog) {
        // 196 / 4 = row 49, and the height of 10 keeps the bottom at 59.
        dragThumb(dialog, IDC_TT_TARGET_Y, 196);
        EXPECT_EQ(49, temperatureTargetRect.top);
        EXPECT_EQ(59, temperatureTargetRect.bottom);
        EXPECT_EQ(L"196", itemText(dialog, IDC_TT_TARGET_Y_VALUE));
        EXPECT_TRUE(redrawRequested());

        // Row 50 would put the target's bottom edge on the comparison's top row.
        dragThumb(dialog, IDC_TT_TARGET_Y, 200);
        EXPECT_EQ(49, temperatureTargetRect.top);
        EXPECT_EQ(196, thumb(dialog, IDC_TT_TARGET_Y));
        EXPECT_EQ(L"196", itemText(dialog, IDC_TT_TARGET_Y_VALUE));
        EXPECT_TRUE(debugLineSeen(L"invalid bottom left\n"));
        // The check at 831 consumed the earlier signal, so this true shows the refused move asked
        // for a redraw too.
        EXPECT_TRUE(redrawRequested());

        // Keys on the X trackbar: a page is one sensor pixel either way; a line
        // up stays on the same sensor pixel, a line down loses one.
        pressKey(dialog, IDC_TT_TARGET_X, VK_NEXT);
        // Page down: 360 + 4 = 364, and 364 / 4 = 91.
        EXPECT_EQ(91, temperatureTargetRect.left);
        EXPECT_EQ(364, thumb(dialog, IDC_TT_TARGET_X));
        pressKey(dialog, IDC_TT_TARGET_X, VK_PRIOR);
        EXPECT_EQ(90, temperatureTargetRect.left);
        pressKey(dialog, IDC_TT_TARGET_X, VK_RIGHT);
        // Line right: 361 / 4 still rounds down to 90, and the thumb snaps back to 360. Line left:
        // 359 / 4 = 89, so the right edge becomes 99.
        EXPECT_EQ(90, temperatureTargetRect.left);
        EXPECT_EQ(360, thumb(dialog, IDC_TT_TARGET_X));
        pressKey(dialog, IDC_TT_TARGET_X, VK_LEFT);
        EXPECT_EQ(89, temperatureTargetRect.left);
        EXPECT_EQ(99, temperatureTargetRect.right);

        // Wider by 10 sensor pixels: both X ranges narrow by 40 positions.
        dragThumb(dialog, IDC_TT_TARGET_WIDTH, 80);
        // Thumb 80 is 20 pixels, so the right edge is 89 + 20 = 109 and the X maximum is 4 * (119
        // - 20) = 396.
        EXPECT_EQ(109, temperatureTargetRect.right);
        EXPECT_EQ(396, SendDlgItemMessageW(dialog, IDC_TT_TARGET_X, TBM_GETRANGEMAX, 0, 0));
        EXPECT_EQ(396, SendDlgItemMessageW(dialog, IDC_TT_COMPARISON_X, TBM_GETRANGEMAX, 0, 0));
        EXPECT_EQ(L"396", itemText(dialog, IDC_TT_COMPARISON_X_MAX));

        // The comparison target moves as long as it stays clear of the
        // target, now (89, 49, 109, 59).
        dragThumb(dialog, IDC_TT_COMPARISON_Y, 4 * 50);
        // At y 50 the comparison, columns 90 to 110, would overlap the target's rows 49 to 59. It
        // stays at 60 with its thumb at 240.
        EXPECT_EQ(60, comparisonTarget.y);
        EXPECT_EQ(240, thumb(dialog, IDC_TT_COMPARISON_Y));
        EXPECT_TRUE(debugLineSeen(L"invalid bottom right\n"));
        dragThumb(dialog, IDC_TT_COMPARISON_X, 0);
        // Moved to column 0, the comparison no longer shares columns with the target, so the same
        // Y drag to row 50 is accepted.
        EXPECT_EQ(0, comparisonTarget.x);
        dragThumb(dialog, IDC_TT_COMPARISON_Y, 4 * 50);
        EXPECT_EQ(50, comparisonTarget.y);
        click(dialog, IDOK);
    });
    // OK keeps what was committed.
    EXPECT_EQ(89, temperatureTargetRect.left);
    EXPECT_EQ(0, comparisonTarget.x);
}

TEST_F(DialogTest, TargetCancelRestoresAndCloseKeeps)
{
    displayComparisonTarget = 0;
    const TargetRect before = temperatureTargetRect;
    INT_PTR result = runDialog(IDD_TEMPERATURE_TARGET, dlgTemperatureTarget, owner, [&](HWND dialog) {
        dragThumb(dialog, IDC_TT_TARGET_X, 40);
        dragThumb(dialog, IDC_TT_TARGET_HEIGHT, 20);
        dragThumb(dialog, IDC_TT_COMPARISON_Y, 400);
        // X thumb 40 gives left 10. Height thumb 20 is 5 pixels below the top at 20, giving bottom
        // 25. Comparison thumb 400 gives y 100.
        EXPECT_EQ(10, temperatureTargetRect.left);
        EXPECT_EQ(25, temperatureTargetRect.bottom);
        EXPECT_EQ(100, comparisonTarget.y);
        // Cleared here so the redraw request checked after Cancel can only come from Cancel
        // itself.
        ResetEvent(hEvent_UpdateDisplay);
        click(dialog, IDCANCEL);
    });
    // Cancel restores the whole target rectangle, the comparison y and the display flag, and asks
    // for a redraw.
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(before.left, temperatureTargetRect.left);
    EXPECT_EQ(before.top, temperatureTargetRect.top);
    EXPECT_EQ(before.right, temperatureTargetRect.right);
    EXPECT_EQ(before.bottom, temperatureTargetRect.bottom);
    EXPECT_EQ(60, comparisonTarget.y);
    EXPECT_EQ(0u, displayComparisonTarget);
    EXPECT_TRUE(redrawRequested());

    // The close box keeps the changes and restores only the display flag.
    displayComparisonTarget = 0;
    runDialog(IDD_TEMPERATURE_TARGET, dlgTemperatureTarget, owner, [&](HWND dialog) {
        dragThumb(dialog, IDC_TT_TARGET_X, 40);
        ResetEvent(hEvent_UpdateDisplay);
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // The close box keeps the moved X (left 10) and asks for no redraw, though it still clears the
    // display flag.
    EXPECT_EQ(10, temperatureTargetRect.left);
    EXPECT_EQ(0u, displayComparisonTarget);
    EXPECT_FALSE(redrawRequested());
}

TEST_F(DialogTest, TargetOfZeroSizeShowsSensibly)
{
    // The mouse can leave a target of zero width on the last column.
    temperatureTargetRect = {119, 100, 119, 100};
    comparisonTarget = {0, 0};
    runDialog(IDD_TEMPERATURE_TARGET, dlgTemperatureTarget, owner, [&](HWND dialog) {
        // A zero-size target shows 0, even though the smallest step the trackbar offers is one
        // pixel.
        EXPECT_EQ(L"0", itemText(dialog, IDC_TT_TARGET_WIDTH_VALUE));
        EXPECT_EQ(L"0", itemText(dialog, IDC_TT_TARGET_HEIGHT_VALUE));
        const LRESULT low = SendDlgItemMessageW(dialog, IDC_TT_TARGET_WIDTH, TBM_GETRANGEMIN, 0, 0);
        const LRESULT high = SendDlgItemMessageW(dialog, IDC_TT_TARGET_WIDTH, TBM_GETRANGEMAX, 0, 0);
        EXPECT_LE(low, high);
        // The width range is not inverted, and the thumb rests at its low end.
        EXPECT_EQ(low, thumb(dialog, IDC_TT_TARGET_WIDTH));
        // No width fits on the last column: every step is refused.
        pressKey(dialog, IDC_TT_TARGET_WIDTH, VK_RIGHT);
        dragThumb(dialog, IDC_TT_TARGET_WIDTH, 4);
        // Both the line step and the drag are refused, leaving the right edge on column 119.
        EXPECT_EQ(119, temperatureTargetRect.right);
        // The height has room below: one line step makes it one sensor pixel.
        pressKey(dialog, IDC_TT_TARGET_HEIGHT, VK_RIGHT);
        // Bottom 100 + 1 = 101, shown as the position 4 * 1 = 4.
        EXPECT_EQ(101, temperatureTargetRect.bottom);
        EXPECT_EQ(L"4", itemText(dialog, IDC_TT_TARGET_HEIGHT_VALUE));
        click(dialog, IDOK);
    });
}

TEST_F(DialogTest, TargetFarOffTheFrameGetsItsWholeRanges)
{
    // Read that way from an exam file: the corner lies far above and left of
    // the frame, so the width and height ranges end past 65535 positions.
    temperatureTargetRect = {-20000, -30000, 10, 20};
    comparisonTarget = {60, 100};
    runDialog(IDD_TEMPERATURE_TARGET, dlgTemperatureTarget, owner, [&](HWND dialog) {
        // Width 10 - (-20000) = 20010 pixels gives position 80040. Its maximum, 4 * 20119 = 80476,
        // lies past 65535, as does the height's maximum, 4 * 30159.
        const struct { int trackbar, maxLabel; LRESULT minimum, maximum, position; } rows[] = {
            {IDC_TT_TARGET_WIDTH, IDC_TT_TARGET_WIDTH_MAX, 4, 4 * (119 + 20000), 4 * 20010},
            {IDC_TT_TARGET_HEIGHT, IDC_TT_TARGET_HEIGHT_MAX, 4, 4 * (159 + 30000), 4 * 30020},
        };
        for (const auto& r : rows) {
            EXPECT_EQ(r.minimum, SendDlgItemMessageW(dialog, r.trackbar, TBM_GETRANGEMIN, 0, 0)) << r.trackbar;
            EXPECT_EQ(r.maximum, SendDlgItemMessageW(dialog, r.trackbar, TBM_GETRANGEMAX, 0, 0)) << r.trackbar;
            EXPECT_EQ(r.position, thumb(dialog, r.trackbar)) << r.trackbar;
            EXPECT_EQ(std::to_wstring(r.maximum), itemText(dialog, r.maxLabel)) << r.trackbar;
        }
        // No comparison target of that width fits the frame: a change is
        // refused and the thumb goes back to the committed width.
        dragThumb(dialog, IDC_TT_TARGET_WIDTH, 4 * 20050);
        // The refused width leaves the committed right edge at 10.
        EXPECT_EQ(10, temperatureTargetRect.right);
        EXPECT_EQ(4 * 20010, thumb(dialog, IDC_TT_TARGET_WIDTH));
        click(dialog, IDOK);
    });
}

// ------------------------------------------------------ Advanced Settings

TEST_F(DialogTest, AdvancedApplyIsEnabledByAnEdit)
{
    // Scale 0 shows Celsius texts and scale 1 shows Fahrenheit, as the later tests' texts show.
    temperatureScale = 0;
    const INT_PTR result = runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        EXPECT_EQ(dialog, hDlgAdvancedSettings);
        // Apply starts disabled, and the first text change in any edit enables it.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        EXPECT_EQ(L"2", itemText(dialog, IDC_ADV_HOT_ZONE_OFFSET));
        EXPECT_EQ(L"30", itemText(dialog, IDC_ADV_HOT_ZONE_WIDTH));
        EXPECT_EQ(L"50", itemText(dialog, IDC_ADV_HOT_ZONE_MULTIPLIER));
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_ADV_AUTO_RANGE));
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_ADV_AVERAGE_ALL));
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_ADV_TIMESTAMP));
        // The range edits are read-only while Auto Range is on.
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDC_ADV_PALETTE_BASE), GWL_STYLE) & ES_READONLY);
        expectBesideOwner(dialog);

        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_WIDTH, L"0");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        SetDlgItemTextW(dialog, IDC_ADV_ARROW_PALETTE_BASE, L"300");
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_MULTIPLIER, L"abc");
        click(dialog, IDC_ADV_APPLY);
        // Apply disables itself again once the values are stored.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        // Stored as typed, no range check; a text that is no number is 0.
        EXPECT_EQ(0u, hotZoneWidth);
        EXPECT_EQ(300u, arrowPaletteBase);
        EXPECT_EQ(0u, hotZoneMultiplier);
        // Apply flags a new frame and signals the redraw event, so the capture thread draws with
        // the new values.
        EXPECT_EQ(1u, newFrame);
        EXPECT_TRUE(redrawRequested());
        click(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    // The hot-zone and arrow values are logged when the dialog ends with OK, showing the applied
    // values.
    EXPECT_TRUE(debugLineSeen(L"hotZone: offset - 2, width - 0\n"));
    EXPECT_TRUE(debugLineSeen(L"arrow color: base - 300, multiplier - 50\n"));
}

TEST_F(DialogTest, AdvancedBodyMinimumTrackbar)
{
    temperatureScale = 1;
    const uint16_t rawBefore = bodyTemperatureMinimumRaw;
    runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        // Positions count 0.1 degree Celsius steps from 26.0 (78.80 F). The default 29.44 gives
        // position 34 and is shown as 84.99 F.
        EXPECT_EQ(34, thumb(dialog, IDC_ADV_BODY_MINIMUM));
        EXPECT_EQ(0, SendDlgItemMessageW(dialog, IDC_ADV_BODY_MINIMUM, TBM_GETRANGEMIN, 0, 0));
        EXPECT_EQ(81, SendDlgItemMessageW(dialog, IDC_ADV_BODY_MINIMUM, TBM_GETRANGEMAX, 0, 0));
        EXPECT_EQ(L"84.99 \u00B0 F ", itemText(dialog, IDC_ADV_BODY_MINIMUM_VALUE));
        EXPECT_EQ(L"78.80 \u00B0 F ", itemText(dialog, IDC_ADV_BODY_MINIMUM_LOW));
        EXPECT_EQ(L"93.20 \u00B0 F ", itemText(dialog, IDC_ADV_BODY_MINIMUM_HIGH));

        newFrame = 0;
        ResetEvent(hEvent_UpdateDisplay);
        pressKey(dialog, IDC_ADV_BODY_MINIMUM, VK_RIGHT);
        // Position 35 is 26.0 + 3.5 = 29.5, which rounds the value to the step.
        EXPECT_DOUBLE_EQ(29.5, bodyTemperatureMinimumC);
        EXPECT_EQ(std::wstring(L"29.5"), bodyTemperatureMinimumStr);
        EXPECT_EQ(30265, bodyTemperatureMinimumRaw);
        EXPECT_EQ(L"85.10 \u00B0 F ", itemText(dialog, IDC_ADV_BODY_MINIMUM_VALUE));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        EXPECT_EQ(1u, newFrame);
        EXPECT_TRUE(redrawRequested());

        // Position 63 is 32.3 degrees Celsius.
        dragThumb(dialog, IDC_ADV_BODY_MINIMUM, 63);
        EXPECT_EQ(30544, bodyTemperatureMinimumRaw);
        // VK_END goes to position 81, which is 26.0 + 8.1 = 34.1.
        pressKey(dialog, IDC_ADV_BODY_MINIMUM, VK_END);
        EXPECT_EQ(std::wstring(L"34.1"), bodyTemperatureMinimumStr);
        click(dialog, IDCANCEL);
    });
    // Cancel puts the body minimum back in all three forms.
    EXPECT_DOUBLE_EQ(29.44, bodyTemperatureMinimumC);
    EXPECT_EQ(std::wstring(L"29.44"), bodyTemperatureMinimumStr);
    EXPECT_EQ(rawBefore, bodyTemperatureMinimumRaw);
}

TEST_F(DialogTest, AdvancedFixedRangeInFahrenheit)
{
    temperatureScale = 1;
    paletteAutoRange = 0;
    const size_t boxesBefore = recordedMessageBoxes().size();
    runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        // The fixed range 20 to 40 degrees Celsius is shown as 68 to 104 F. The step (104 - 68) /
        // 256 = 0.1406 is shown as 0.14.
        EXPECT_EQ(L"68.00 \u00B0 F ", itemText(dialog, IDC_ADV_PALETTE_BASE));
        EXPECT_EQ(L"104.00 \u00B0 F ", itemText(dialog, IDC_ADV_PALETTE_MAX));
        EXPECT_EQ(L"0.14 \u00B0 F", itemText(dialog, IDC_ADV_PALETTE_STEP));
        EXPECT_FALSE(GetWindowLongW(GetDlgItem(dialog, IDC_ADV_PALETTE_BASE), GWL_STYLE) & ES_READONLY);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));

        // 10 degrees Fahrenheit lies below 0 degrees Celsius.
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, L"10");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        click(dialog, IDC_ADV_APPLY);
        // Exactly one error box, and with this text, so that later boxes can be told apart.
        ASSERT_EQ(boxesBefore + 1, recordedMessageBoxes().size());
        EXPECT_EQ(L"The Base Temperature value should be greater than 0.0 degrees celcius. "
                  L"Please enter a valid value.",
                  recordedMessageBoxes().back().text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), recordedMessageBoxes().back().type & MB_ICONMASK);
        // The refused base leaves the stored range as it was.
        EXPECT_DOUBLE_EQ(20.0, paletteBaseC);

        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, L"50");
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, L"86");
        click(dialog, IDC_ADV_APPLY);
        // 50 F is 10 C and 86 F is 30 C, so the step is (30 - 10) / 256.
        EXPECT_DOUBLE_EQ(10.0, paletteBaseC);
        EXPECT_DOUBLE_EQ(30.0, paletteMaxC);
        EXPECT_DOUBLE_EQ(20.0 / 256, paletteStepC);
        EXPECT_EQ(L"50.00 \u00B0 F ", itemText(dialog, IDC_ADV_PALETTE_BASE));
        EXPECT_EQ(std::wstring(L"10.00"), paletteBaseStr);
        click(dialog, IDOK);
    });
    // The second Apply and OK added no further box.
    EXPECT_EQ(boxesBefore + 1, recordedMessageBoxes().size());
}

TEST_F(DialogTest, AdvancedBaseNotBelowMaxKeepsTheDialogOpen)
{
    temperatureScale = 0;
    paletteAutoRange = 0;
    const uint32_t widthBefore = hotZoneWidth;
    const size_t boxesBefore = recordedMessageBoxes().size();
    const INT_PTR result = runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        // In Celsius the step 20 / 256 = 0.078 is shown as 0.08.
        EXPECT_EQ(L"0.08 \u00B0 C", itemText(dialog, IDC_ADV_PALETTE_STEP));
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, L"30");
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, L"30.00");
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_WIDTH, L"12");
        // A base equal to the max is refused at OK, just as at Apply.
        click(dialog, IDOK);
        ASSERT_EQ(boxesBefore + 1, recordedMessageBoxes().size());
        EXPECT_EQ(L"The Max temperature must be greater than the Base temperature. "
                  L"Please enter a valid value.",
                  recordedMessageBoxes().back().text);
        EXPECT_TRUE(recordedMessageBoxes().back().caption.empty());
        // Nothing stored, the number edits included; the dialog is still up.
        EXPECT_DOUBLE_EQ(20.0, paletteBaseC);
        // The validation runs before anything is stored, so the valid hot-zone width of 12 is
        // dropped as well.
        EXPECT_EQ(widthBefore, hotZoneWidth);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        // The dialog's loop is still running: Cancel ends it from a new turn.
        runScriptNext(dialog, [](HWND d) { click(d, IDCANCEL); });
    });
    EXPECT_EQ(IDCANCEL, result);
}

TEST_F(DialogTest, AdvancedCancelAfterApplyRestoresTheSnapshot)
{
    temperatureScale = 0;
    paletteAutoRange = 0;
    const uint16_t rawBefore = bodyTemperatureMinimumRaw;
    const INT_PTR result = runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, L"25");
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, L"35");
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_OFFSET, L"7");
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_WIDTH, L"8");
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_MULTIPLIER, L"9");
        SetDlgItemTextW(dialog, IDC_ADV_ARROW_PALETTE_BASE, L"10");
        SetDlgItemTextW(dialog, IDC_ADV_ARROW_PALETTE_MULTIPLIER, L"11");
        // Each checkbox click takes effect at once, while the edits wait for Apply.
        click(dialog, IDC_ADV_WARMEST_PIXEL);
        click(dialog, IDC_ADV_TEST_BACKGROUND);
        click(dialog, IDC_ADV_WHITE_COLD_PIXEL);
        click(dialog, IDC_ADV_TIMESTAMP);
        dragThumb(dialog, IDC_ADV_BODY_MINIMUM, 70);
        click(dialog, IDC_ADV_APPLY);
        EXPECT_DOUBLE_EQ(25.0, paletteBaseC);
        EXPECT_EQ(7u, hotZoneOffset);
        EXPECT_EQ(HOTZONE_WARMEST_PIXEL, hotZoneAlgorithm);
        EXPECT_EQ(1u, testBackground);
        EXPECT_EQ(0u, timestamp);
        // Switching to the automatic range takes effect at once as well.
        click(dialog, IDC_ADV_AUTO_RANGE);
        EXPECT_EQ(1u, paletteAutoRange);
        // Cleared so the checks after Cancel see only what Cancel itself did.
        newFrame = 0;
        ResetEvent(hEvent_UpdateDisplay);
        click(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    // Cancel restores every value from the snapshot taken at opening, including ones changed by
    // Apply and by checkboxes. It then flags a frame and asks for a redraw.
    EXPECT_EQ(0u, paletteAutoRange);
    EXPECT_DOUBLE_EQ(20.0, paletteBaseC);
    EXPECT_DOUBLE_EQ(40.0, paletteMaxC);
    EXPECT_DOUBLE_EQ(20.0 / 256, paletteStepC);
    EXPECT_EQ(2u, hotZoneOffset);
    EXPECT_EQ(30u, hotZoneWidth);
    EXPECT_EQ(50u, hotZoneMultiplier);
    EXPECT_EQ(0u, arrowPaletteBase);
    EXPECT_EQ(50u, arrowPaletteMultiplier);
    EXPECT_EQ(HOTZONE_AVERAGE_ALL, hotZoneAlgorithm);
    EXPECT_EQ(0u, testBackground);
    EXPECT_EQ(0u, whiteColdPixel);
    EXPECT_EQ(1u, timestamp);
    EXPECT_DOUBLE_EQ(29.44, bodyTemperatureMinimumC);
    EXPECT_EQ(std::wstring(L"29.44"), bodyTemperatureMinimumStr);
    EXPECT_EQ(rawBefore, bodyTemperatureMinimumRaw);
    EXPECT_EQ(1u, newFrame);
    EXPECT_TRUE(redrawRequested());
}

TEST_F(DialogTest, AdvancedCloseBoxKeepsWhatTookEffect)
{
    temperatureScale = 0;
    const INT_PTR result = runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        // The checkbox change took effect at once and is kept. The offset edit was never applied,
        // so the close box drops it.
        click(dialog, IDC_ADV_WHITE_COLD_PIXEL);
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_OFFSET, L"5");
        SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    // The close box gives the dialog's own result, different from both IDOK and IDCANCEL.
    EXPECT_EQ(ADVANCED_SETTINGS_CLOSED, result);
    EXPECT_EQ(1u, whiteColdPixel);
    EXPECT_EQ(2u, hotZoneOffset);
}

TEST_F(DialogTest, AdvancedRangeTextsFollowTheAutomaticRange)
{
    temperatureScale = 0;
    paletteAutoRange = 0;
    runDialog(IDD_ADVANCED_SETTINGS, dlgAdvancedSettings, owner, [&](HWND dialog) {
        // Unchecking Auto Range rewrites the texts with the fixed range and
        // that counts as an edit; the automatic range's rewrites do not.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        // The automatic range is read from these globals when Auto Range is switched on.
        tempRangeLow = 22.5;
        tempRangeHigh = 36.25;
        tempRangeStep = (36.25 - 22.5) / 256;
        click(dialog, IDC_ADV_AUTO_RANGE);
        EXPECT_EQ(L"22.50 \u00B0 C ", itemText(dialog, IDC_ADV_PALETTE_BASE));
        EXPECT_EQ(L"36.25 \u00B0 C ", itemText(dialog, IDC_ADV_PALETTE_MAX));
        // (36.25 - 22.5) / 256 = 0.0537 is shown as 0.05.
        EXPECT_EQ(L"0.05 \u00B0 C", itemText(dialog, IDC_ADV_PALETTE_STEP));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        tempRangeLow = 23.0;
        // The refresh the capture thread would make rewrites the base without enabling Apply.
        displayPaletteRange(hDlgAdvancedSettings);
        EXPECT_EQ(L"23.00 \u00B0 C ", itemText(dialog, IDC_ADV_PALETTE_BASE));

        click(dialog, IDC_ADV_AUTO_RANGE);
        EXPECT_EQ(0u, paletteAutoRange);
        // Switching back shows the committed fixed range, 20 to 40 degrees Celsius, and counts as
        // an edit.
        EXPECT_EQ(L"20.00 \u00B0 C ", itemText(dialog, IDC_ADV_PALETTE_BASE));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ADV_APPLY)));
        click(dialog, IDOK);
    });
}

}  // namespace

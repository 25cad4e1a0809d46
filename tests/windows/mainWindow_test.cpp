// The real main window driven by messages: the Exit rule, the palette hand-over,
// Load Defaults, the display options and save folder, device notifications,
// the focus indicator, the mouse over the image and the clipboard copy.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dbt.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/mouseEdit.h"
#include "imaging/palette.h"
#include "mainWindowSupport.h"
#include "resources/resource.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/advancedSettings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/displayOptions.h"

namespace {

// Each test gets a fresh main window with no capture thread. Tests change the program's globals
// directly and then drive the window through messages and control clicks.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        recordMessageBoxes(IDOK);
        // The window must exist before any test body runs, so a failed start stops the test here.
        ASSERT_NE(startMainWindowWithoutCaptureThread(), nullptr);
        // Clears any redraw request left over from start-up, so the later takeEvent checks see
        // only what the test itself caused.
        takeEvent(hEvent_UpdateDisplay);
    }
    void TearDown() override
    {
        // The Exit test destroys the window and sets ghWnd to null itself, so only a window that
        // is still open is closed here.
        if (ghWnd != nullptr) {
            EXPECT_EQ(closeMainWindowWithoutCaptureThread(), 0);
        }
    }
};

TEST_F(MainWindow, EnterInAnEditDoesNotCloseButTheExitButtonDoes)
{
    HWND edit = GetDlgItem(ghWnd, IDC_PATIENT_LAST_NAME);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    // Enter in an edit reaches the dialog as the default button's command.
    MSG enter = {};
    enter.hwnd = edit;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    // The key message is built by hand and passed through the dialog manager, which turns Enter
    // into the default button's command rather than delivering a raw key-down.
    IsDialogMessageW(ghWnd, &enter);
    pumpMessagesFor(50);
    EXPECT_TRUE(IsWindow(ghWnd));
    // This debug line shows that the IDOK command was handled, while the window check above shows
    // that it did not close anything.
    EXPECT_TRUE(debugLineSeen(L"IDOK\n"));

    // Sent with the focus still in the edit, the command does not close the window; only the click
    // below, which moves the focus to the button, does.
    SendMessageW(ghWnd, WM_COMMAND, IDC_EXIT, 0);
    EXPECT_TRUE(IsWindow(ghWnd)) << "the command alone, with the focus elsewhere";

    // No capture thread runs to report that it stopped, so the test sets the event itself before
    // the Exit path needs it.
    SetEvent(hEvent_ThreadStopped);
    HWND window = ghWnd;
    clickControl(IDC_EXIT);
    EXPECT_FALSE(IsWindow(window));
    MSG msg;
    bool quit = false;
    // Closing is expected to post WM_QUIT, so the queue is drained and any quit message is noted.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
    // The window is gone, so TearDown must not try to close it again.
    ghWnd = nullptr;
}

TEST_F(MainWindow, PaletteChosenInThePreviewWaitsForTheCaptureThread)
{
    // In the preview a palette change is not applied at once; it is left for the capture thread to
    // take over with the next frame.
    displayState = DISPLAY_PREVIEW;
    ASSERT_EQ(paletteIndex, PALETTE_IRON_BLACK);
    const PaletteEntry* before = currentPalette;
    newFrame = 0;

    clickControl(IDC_PALETTE_GRAYSCALE);
    EXPECT_TRUE(controlChecked(IDC_PALETTE_GRAYSCALE));
    // The palette in use stays unchanged; only the pending fields record Grayscale.
    EXPECT_EQ(paletteIndex, PALETTE_IRON_BLACK);
    EXPECT_EQ(currentPalette, before);
    EXPECT_EQ(palettePending, 1);
    EXPECT_EQ(pendingPaletteIndex, PALETTE_GRAYSCALE);
    EXPECT_EQ(pendingPalette, paletteForIndex(PALETTE_GRAYSCALE));
    EXPECT_EQ(newFrame, 0u);
    // No redraw is asked for here; the next camera frame brings it.
    EXPECT_FALSE(takeEvent(hEvent_UpdateDisplay)) << "the next camera frame brings the redraw";
    EXPECT_TRUE(debugLineSeen(L"dlgPalette: 1006\n"));

    // Clicking the palette in use leaves the pending choice to be applied.
    clickControl(IDC_PALETTE_IRON_BLACK);
    // Clicking the palette already in use neither cancels nor replaces the pending Grayscale
    // choice.
    EXPECT_EQ(palettePending, 1);
    EXPECT_EQ(pendingPaletteIndex, PALETTE_GRAYSCALE);
    EXPECT_EQ(paletteIndex, PALETTE_IRON_BLACK);
}

TEST_F(MainWindow, PaletteChosenOnAStillRecoloursItAtOnce)
{
    // Both kinds of still behave the same, so each is run with the same palette state reset at the
    // start of the loop.
    for (uint32_t state : {DISPLAY_CAPTURED_STILL, DISPLAY_IMPORTED_STILL}) {
        SCOPED_TRACE(state);
        displayState = state;
        paletteIndex = PALETTE_IRON_BLACK;
        currentPalette = paletteForIndex(PALETTE_IRON_BLACK);
        newFrame = 0;
        clickControl(IDC_PALETTE_RAINBOW);
        EXPECT_EQ(paletteIndex, PALETTE_RAINBOW);
        EXPECT_EQ(currentPalette, paletteForIndex(PALETTE_RAINBOW));
        EXPECT_EQ(palettePending, 0);
        // newFrame set to 1 marks the still as needing recolouring, since no camera frame will
        // arrive to do it.
        EXPECT_EQ(newFrame, 1u);
        EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));

        // The palette already in use: nothing to apply, no redraw.
        newFrame = 0;
        clickControl(IDC_PALETTE_RAINBOW);
        EXPECT_EQ(newFrame, 0u);
        // Clicking the palette already in use asks for nothing.
        EXPECT_FALSE(takeEvent(hEvent_UpdateDisplay));
    }
    // A choice left pending in the preview is applied by the next click on a still.
    displayState = DISPLAY_PREVIEW;
    // The Velmora click is left pending in the preview; the Rainbow click on a still then applies
    // the pending Velmora rather than Rainbow, and clears the pending flag.
    clickControl(IDC_PALETTE_VELMORA);
    displayState = DISPLAY_CAPTURED_STILL;
    clickControl(IDC_PALETTE_RAINBOW);
    EXPECT_EQ(paletteIndex, PALETTE_VELMORA);
    EXPECT_EQ(palettePending, 0);
}

TEST_F(MainWindow, LoadDefaultsResetsSettingsAndControls)
{
    // Run in the preview and on a still, because only the still needs newFrame set to recolour the
    // image.
    for (uint32_t state : {DISPLAY_PREVIEW, DISPLAY_CAPTURED_STILL}) {
        SCOPED_TRACE(state);
        displayState = state;
        // Away from the defaults (spine hidden, Fahrenheit, Raw, Iron Black).
        clickControl(IDC_DISPLAY_SPINE);
        clickControl(IDC_CELSIUS);
        clickControl(IDC_EXAM_FULL_SPINE);
        paletteIndex = PALETTE_GRAYSCALE;
        currentPalette = paletteForIndex(PALETTE_GRAYSCALE);
        // These asserts confirm that the three clicks above really moved each setting away from
        // its default.
        ASSERT_EQ(displaySpine, 1u);
        ASSERT_EQ(temperatureScale, 0u);
        ASSERT_EQ(examType, EXAM_FULL_SPINE);
        SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
        newFrame = 0;
        takeEvent(hEvent_UpdateDisplay);

        // Load Defaults must reset both the globals and the check state of each control, clear the
        // status text, and ask for a redraw.
        clickControl(IDC_LOAD_DEFAULTS);
        EXPECT_EQ(displaySpine, 0u);
        EXPECT_FALSE(controlChecked(IDC_DISPLAY_SPINE));
        EXPECT_EQ(temperatureScale, 1u);
        EXPECT_TRUE(controlChecked(IDC_FAHRENHEIT));
        EXPECT_FALSE(controlChecked(IDC_CELSIUS));
        EXPECT_EQ(examType, EXAM_RAW);
        EXPECT_TRUE(controlChecked(IDC_EXAM_RAW));
        EXPECT_EQ(paletteIndex, PALETTE_IRON_BLACK);
        EXPECT_EQ(currentPalette, paletteForIndex(PALETTE_IRON_BLACK));
        EXPECT_EQ(controlText(IDC_STATUS), L"");
        // In the preview the next camera frame recolours the image, so only the still sets
        // newFrame.
        EXPECT_EQ(newFrame, state == DISPLAY_PREVIEW ? 0u : 1u);
        EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));
    }
}

TEST_F(MainWindow, DisplayOptionsWriteTheirSettingsAndAskForARedraw)
{
    // Each case pairs a control ID with the global it writes, so one loop can check every option.
    struct Case { int id; uint32_t* setting; };
    const Case checkBoxes[] = {
        {IDC_DISPLAY_SPINE, &displaySpine},
        {IDC_DISPLAY_DIFFERENCE_ARROWS, &displayDifferenceArrows},
        {IDC_DISPLAY_HOT_ZONE_REGIONS, &displayHotZoneRegions},
        {IDC_DISPLAY_DIFFERENCE_PERCENTAGE, &displayDifferencePercentage},
        {IDC_DISPLAY_TARGET_HIGH, &displayTargetHigh},
        {IDC_DISPLAY_TARGET_LOW, &displayTargetLow},
        {IDC_DISPLAY_TARGET_AVG, &displayTargetAvg},
        {IDC_DISPLAY_COMPARISON_TARGET, &displayComparisonTarget},
        {IDC_DISPLAY_DELTA_VALUES, &displayDeltaValues},
        {IDC_SAVE_TO_FILE_REMINDER, &saveToFileReminder},
    };
    displayState = DISPLAY_PREVIEW;
    newFrame = 0;
    for (const Case& c : checkBoxes) {
        SCOPED_TRACE(c.id);
        // The box is shown before it is clicked, in case the layout keeps it hidden.
        ShowWindow(GetDlgItem(ghWnd, c.id), SW_SHOW);
        uint32_t previous = *c.setting;
        for (int click = 0; click < 2; ++click) {
            clickControl(c.id);
            // Two clicks per box check both directions of the toggle, and each time the global
            // must match the box's check state: 1 when checked, 0 when not.
            EXPECT_NE(*c.setting, previous);
            EXPECT_EQ(*c.setting, controlChecked(c.id) ? 1u : 0u);
            EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));
            previous = *c.setting;
        }
    }
    const Case radios[] = {{IDC_FAHRENHEIT, &temperatureScale}, {IDC_CELSIUS, &temperatureScale},
                           {IDC_EXAM_RAW, &examType},           {IDC_EXAM_CERVICAL_SPINE, &examType},
                           {IDC_EXAM_FULL_SPINE, &examType}};
    const uint32_t values[] = {1, 0, EXAM_RAW, EXAM_CERVICAL_SPINE, EXAM_FULL_SPINE};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(radios[i].id);
        *radios[i].setting = 99;
        clickControl(radios[i].id);
        EXPECT_EQ(*radios[i].setting, values[i]);
        EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));
        // The radio button already selected writes its value again.
        *radios[i].setting = 99;
        // A command sent for the radio button that is already checked must still write its value
        // and ask for a redraw.
        SendMessageW(ghWnd, WM_COMMAND, radios[i].id, 0);
        EXPECT_EQ(*radios[i].setting, values[i]);
        EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));
    }
    // None of these options set newFrame, because they change only what is drawn over the image.
    EXPECT_EQ(newFrame, 0u) << "options change only overlays";
}

TEST_F(MainWindow, HidePatientInfoMasksTheEditsWithoutChangingTheirTexts)
{
    const int edits[] = {IDC_PATIENT_LAST_NAME, IDC_PATIENT_FIRST_NAME, IDC_PATIENT_ID, IDC_PATIENT_REGION};
    for (int id : edits)
        SetDlgItemTextW(ghWnd, id, L"Moss");
    // Starting unchecked means the first click turns hiding on.
    CheckDlgButton(ghWnd, IDC_HIDE_PATIENT_INFO, BST_UNCHECKED);
    clickControl(IDC_HIDE_PATIENT_INFO);
    EXPECT_EQ(hidePatientInfo, 1u);
    for (int id : edits) {
        // While hidden, each edit shows '*' in place of its characters; EM_GETPASSWORDCHAR returns
        // 0 once it is shown normally again.
        EXPECT_EQ(SendDlgItemMessageW(ghWnd, id, EM_GETPASSWORDCHAR, 0, 0), L'*');
        EXPECT_EQ(controlText(id), L"Moss");
    }
    clickControl(IDC_HIDE_PATIENT_INFO);
    EXPECT_EQ(hidePatientInfo, 0u);
    for (int id : edits) {
        EXPECT_EQ(SendDlgItemMessageW(ghWnd, id, EM_GETPASSWORDCHAR, 0, 0), 0);
        EXPECT_EQ(controlText(id), L"Moss");
    }
}

// Reads the tooltip text attached to the save-folder control, so the test can compare it with the
// control's own text.
static std::wstring toolTipText()
{
    wchar_t text[512] = {};
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    // The tool is identified by the control's window handle rather than by a numeric ID, so uId
    // carries that handle.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = ghWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(ghWnd, IDC_SAVE_FOLDER));
    tool.lpszText = text;
    // Here wParam is the size of the buffer in characters, which matches the 512-character array.
    SendMessageW(hWndToolTip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(MainWindow, SaveFolderIsShownWithoutItsFinalSeparator)
{
    // "C:\\Exams\\" is expected to be shown as "C:\\Exams", with the trailing separator removed,
    // both in the control and in the tooltip.
    wcscpy(lastSavePath, L"C:\\Exams\\");
    displaySaveFolder(ghWnd);
    EXPECT_EQ(controlText(IDC_SAVE_FOLDER), L"C:\\Exams");
    EXPECT_EQ(toolTipText(), L"C:\\Exams");
    EXPECT_TRUE(debugLineSeen(L"Save To Folder: C:\\Exams\n"));

    // An empty path must give empty texts, not stale ones from the call above.
    lastSavePath[0] = 0;
    displaySaveFolder(ghWnd);
    EXPECT_EQ(controlText(IDC_SAVE_FOLDER), L"");
    EXPECT_EQ(toolTipText(), L"");
}

// A device-interface notification record with the given class and name.
static std::vector<unsigned char> interfaceRecord(const GUID& classGuid, const wchar_t* name)
{
    // The name starts at the dbcc_name field, which follows the header fields of the structure.
    const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    // The size covers the name and its terminator; for a 10-character name it is nameOffset plus
    // 22 bytes.
    const size_t size = nameOffset + (wcslen(name) + 1) * sizeof(wchar_t);
    std::vector<unsigned char> bytes(size);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    record->dbcc_size = static_cast<DWORD>(size);
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record->dbcc_classguid = classGuid;
    // The name is copied into the bytes past the end of the fixed structure, which the vector
    // already sized to hold it.
    std::memcpy(bytes.data() + nameOffset, name, (wcslen(name) + 1) * sizeof(wchar_t));
    return bytes;
}

TEST_F(MainWindow, OnlyTheCameraOfTheCaptureClassIsPassedOnToTheCaptureThread)
{
    const GUID capture = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    const GUID otherClass = {0x6994AD05, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    const wchar_t* camera = L"\\\\?\\USB#VID_355A&PID_0203&MI_00#6&1a2b3c&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    struct Case { GUID classGuid; const wchar_t* name; bool matches; };
    // Only the first case is expected to match. The second and third names differ from the
    // camera's in the VID or PID part, the fourth has the right name under another class, and the
    // fifth is a short name with no class path.
    const Case cases[] = {
        {capture, camera, true},
        {capture, L"\\\\?\\USB#VID_1234&PID_0203#5&1#{65e8773d}", false},
        {capture, L"\\\\?\\USB#VID_355A&PID_0204#5&1#{65e8773d}", false},
        {otherClass, camera, false},
        {capture, L"VID_355A&PID_020", false},
    };
    // The test's own events stand in for the capture thread's, so that what is
    // signalled can be seen.
    HANDLE arrival = hEvent_DeviceArrival;
    HANDLE removal = hEvent_DeviceRemoveComplete;
    // Both events are auto-reset, so each takeEvent sees one signal at most; the original handles
    // are put back at the end.
    hEvent_DeviceArrival = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    hEvent_DeviceRemoveComplete = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.matches);
        std::vector<unsigned char> record = interfaceRecord(c.classGuid, c.name);
        SendMessageW(ghWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(record.data()));
        // An arrival must signal the arrival event only for a matching record, and must never
        // signal the removal event.
        EXPECT_EQ(takeEvent(hEvent_DeviceArrival), c.matches);
        EXPECT_FALSE(takeEvent(hEvent_DeviceRemoveComplete));
        SendMessageW(ghWnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(record.data()));
        EXPECT_EQ(takeEvent(hEvent_DeviceRemoveComplete), c.matches);
        EXPECT_FALSE(takeEvent(hEvent_DeviceArrival));
        // Other notifications are not device changes of the camera.
        SendMessageW(ghWnd, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, reinterpret_cast<LPARAM>(record.data()));
        // A query-remove for the same record must not signal removal; only remove-complete does.
        EXPECT_FALSE(takeEvent(hEvent_DeviceRemoveComplete));
    }
    // These debug lines are written only for the matching camera name.
    EXPECT_TRUE(debugLineSeen(std::wstring(L"Trivane Device Connected: ") + camera + L"\n"));
    EXPECT_TRUE(debugLineSeen(std::wstring(L"Trivane Device Remove Complete: ") + camera + L"\n"));

    // A volume arrival carries a short record without class or name: it is
    // recognised by its type and skipped. The same bytes claimed as an
    // interface record that is too short for a name are skipped too.
    struct ShortRecord {
        // The layout follows a volume broadcast record: size, type, reserved field, unit mask and
        // flags, with no class GUID or name.
        DWORD size, type, reserved, unitMask;
        WORD flags;
    };
    ShortRecord volume = {sizeof(ShortRecord), DBT_DEVTYP_VOLUME, 0, 4, 0};
    SendMessageW(ghWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
    EXPECT_FALSE(takeEvent(hEvent_DeviceArrival));
    // Marked as an interface record but far shorter than nameOffset, it is expected to be ignored.
    ShortRecord truncated = {sizeof(ShortRecord), DBT_DEVTYP_DEVICEINTERFACE, 0, 0, 0};
    SendMessageW(ghWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&truncated));
    EXPECT_FALSE(takeEvent(hEvent_DeviceArrival));
    // DBT_DEVNODES_CHANGED carries no record at all (lParam 0) and must not signal.
    SendMessageW(ghWnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_FALSE(takeEvent(hEvent_DeviceArrival));

    // The test's events are closed and the window's original handles are restored, so TearDown and
    // later tests use them.
    CloseHandle(hEvent_DeviceArrival);
    CloseHandle(hEvent_DeviceRemoveComplete);
    hEvent_DeviceArrival = arrival;
    hEvent_DeviceRemoveComplete = removal;
}

TEST_F(MainWindow, FocusIndicatorIsGreenWhileActiveAndRedOtherwise)
{
    HWND indicator = GetDlgItem(ghWnd, IDC_POINTER_FOCUS);
    // The DC belongs to the indicator control, and the window's colour handler is expected to set
    // its background mode.
    HDC dc = GetDC(indicator);
    // WA_INACTIVE switches the indicator to the inactive brush, which is checked through the
    // colour message below.
    SendMessageW(ghWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(SendMessageW(ghWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(indicator)),
              reinterpret_cast<LRESULT>(hBrushInactive));
    // A transparent background lets the brush colour show behind the indicator's text.
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    SendMessageW(ghWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(SendMessageW(ghWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(indicator)),
              reinterpret_cast<LRESULT>(hBrushActive));
    ReleaseDC(indicator, dc);
    EXPECT_TRUE(debugLineSeen(L"WM_ACTIVATE - 0\n"));
    EXPECT_TRUE(debugLineSeen(L"WM_CTLCOLORSTATIC: IDC_POINTER_FOCUS\n"));
}

// Only a button press carries MK_LBUTTON. Moves during a drag are sent with wParam 0, so dragging
// must depend on the window's own drag state, not on the button flag.
static void mouseMessage(UINT message, int x, int y)
{
    SendMessageW(ghWnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
}

TEST_F(MainWindow, TheTargetFollowsADragOverTheImage)
{
    // The target rectangle is in frame-buffer pixels. The readout below shows that the display
    // scale is four times that, offset by 15: centre (95, 25) appears at display (380, 100).
    temperatureTargetRect = {90, 20, 100, 30};
    comparisonTarget = {10, 100};
    displayComparisonTarget = 1;
    temperatureScale = 0;
    std::memset(appFrameBuffer, 0, sizeof appFrameBuffer);
    // Row 25, column 95 of the 120-wide frame buffer lies under the target's centre, and the test
    // expects this value to read as 37.00 °C.
    appFrameBuffer[25 * 120 + 95] = 31015;

    // Over the middle of the target (display 380, 100): readout and hover.
    mouseMessage(WM_MOUSEMOVE, 15 + 380, 15 + 100);
    // The readout gives display coordinates without the 15-pixel offset, then the temperature in
    // Celsius because temperatureScale is 0.
    EXPECT_EQ(controlText(IDC_MOUSE_POSITION), L"380, 100    Temperature: 37.00 \u00B0 C ");
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_MOVE_TARGET));
    EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));

    mouseMessage(WM_LBUTTONDOWN, 15 + 380, 15 + 100);
    EXPECT_EQ(mouseDragging, 1u);
    // The drag moves 20 and 40 display pixels, which is 5 and 10 frame-buffer pixels, so the
    // target shifts from {90,20,100,30} to {95,30,105,40}.
    mouseMessage(WM_MOUSEMOVE, 15 + 400, 15 + 140);
    EXPECT_EQ(temperatureTargetRect.left, 95);
    EXPECT_EQ(temperatureTargetRect.top, 30);
    EXPECT_EQ(temperatureTargetRect.right, 105);
    EXPECT_EQ(temperatureTargetRect.bottom, 40);
    EXPECT_TRUE(takeEvent(hEvent_UpdateDisplay));
    EXPECT_EQ(controlText(IDC_MOUSE_POSITION), L"380, 100    Temperature: 37.00 \u00B0 C ")
        << "the readout stays during a drag";
    mouseMessage(WM_LBUTTONUP, 15 + 400, 15 + 140);
    EXPECT_EQ(mouseDragging, 0u);

    // Outside the image the readout is cleared and nothing is redrawn.
    mouseMessage(WM_MOUSEMOVE, 600, 100);
    EXPECT_EQ(controlText(IDC_MOUSE_POSITION), L"");
    EXPECT_FALSE(takeEvent(hEvent_UpdateDisplay));
    // A mouse move over the caption is expected to leave mouseX and mouseY at 0.
    SendMessageW(ghWnd, WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(300, 5));
    EXPECT_EQ(mouseX, 0);
    EXPECT_EQ(mouseY, 0);

    // A press over no handle starts no drag.
    mouseMessage(WM_MOUSEMOVE, 15 + 200, 15 + 300);
    // The move first sets the hit state over empty image, so the press that follows finds no
    // handle and starts no drag.
    mouseMessage(WM_LBUTTONDOWN, 15 + 200, 15 + 300);
    EXPECT_EQ(mouseDragging, 0u);
}

// A control's rectangle in the main window's client coordinates.
static RECT clientRectOf(HWND control)
{
    // The screen rectangle is turned into client coordinates so that two controls can be compared
    // directly.
    RECT rect;
    GetWindowRect(control, &rect);
    // RECT is two POINTs in a row, so mapping 2 points converts both the top-left and the
    // bottom-right corners.
    MapWindowPoints(nullptr, ghWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Walks the main window's direct children in z order and returns the first one whose text matches
// exactly, or null if none does.
static HWND childWithText(const wchar_t* text)
{
    for (HWND child = GetWindow(ghWnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t own[128] = {};
        GetWindowTextW(child, own, 128);
        // Text longer than 127 characters is cut off by the buffer, so only short labels such as a
        // group box title can match.
        if (wcscmp(own, text) == 0)
            return child;
    }
    return nullptr;
}

TEST_F(MainWindow, TheMouseReadoutHoldsItsLongestTextBesideTheCaptureOptions)
{
    // The coldest value in Fahrenheit under the far corner of the image gives
    // the longest readout.
    std::memset(appFrameBuffer, 0, sizeof appFrameBuffer);
    // Fahrenheit with an all-zero frame, at the corner with the widest coordinates, gives the
    // longest readout: "479, 639" and "-459.67".
    temperatureScale = 1;
    mouseMessage(WM_MOUSEMOVE, 15 + 479, 15 + 639);
    const std::wstring text = controlText(IDC_MOUSE_POSITION);
    ASSERT_EQ(text, L"479, 639    Temperature: -459.67 \u00B0 F ");

    HWND label = GetDlgItem(ghWnd, IDC_MOUSE_POSITION);
    RECT inside;
    GetClientRect(label, &inside);
    HDC dc = GetDC(label);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    // The text is measured in the label's own font, which is selected into the DC and then
    // restored.
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &extent);
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    // The whole text must fit inside the label's client width.
    EXPECT_LE(extent.cx, inside.right) << "the readout is cut off";

    HWND box = childWithText(L"Capture Options");
    ASSERT_NE(box, nullptr);
    const RECT labelRect = clientRectOf(label);
    const RECT boxRect = clientRectOf(box);
    // The label's right edge must not pass the left edge of the Capture Options group box.
    EXPECT_LE(labelRect.right, boxRect.left) << "the readout runs into the Capture Options box";
}

TEST_F(MainWindow, AHiddenComparisonTargetWithNoFreeCornerDisablesItsCheckBox)
{
    // With the comparison target hidden, its check box is enabled only while the comparison target
    // can be placed in some free corner.
    displayComparisonTarget = 0;
    temperatureTargetRect = {1, 1, 100, 30};
    comparisonTarget = {30, 40};
    ShowWindow(GetDlgItem(ghWnd, IDC_DISPLAY_COMPARISON_TARGET), SW_SHOW);
    mouseMessage(WM_MOUSEMOVE, 15 + 400, 15 + 120);
    // Display (400, 120) is frame-buffer (100, 30), the target's bottom-right corner, so the press
    // grabs that handle.
    ASSERT_EQ(hitState, static_cast<uint32_t>(HIT_BOTTOM_RIGHT));
    mouseMessage(WM_LBUTTONDOWN, 15 + 400, 15 + 120);
    mouseMessage(WM_MOUSEMOVE, 15 + 470, 15 + 630);
    // Display x 470 is frame-buffer 117.5, which the test expects to become a right edge of 117.
    EXPECT_EQ(temperatureTargetRect.right, 117);
    // The enlarged target leaves no free corner for the hidden comparison target, so its check box
    // is disabled during the drag.
    EXPECT_FALSE(controlEnabled(IDC_DISPLAY_COMPARISON_TARGET));
    mouseMessage(WM_MOUSEMOVE, 15 + 60, 15 + 60);
    EXPECT_TRUE(controlEnabled(IDC_DISPLAY_COMPARISON_TARGET));
    mouseMessage(WM_LBUTTONUP, 15 + 60, 15 + 60);
}

// Writes a small 24-bit bottom-up .bmp file.
static bool writeBitmapFile(const wchar_t* path, int width, int height)
{
    // Each row is padded to a multiple of four bytes; for a width of 49, 147 bytes round up to
    // 148.
    const int stride = (3 * width + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    // For 49 by 65 pixels the file is 14 plus 40 header bytes plus 148 × 65 = 9620 pixel bytes,
    // 9674 in all.
    file.bfSize = file.bfOffBits + stride * height;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // Every byte is filled with 0x80, which gives an even gray picture; only its size is checked
    // later.
    std::vector<unsigned char> pixels(stride * height, 0x80);
    // CREATE_ALWAYS replaces any file left behind by an earlier run that used the same name.
    HANDLE handle = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(handle, &file, sizeof(file), &written, nullptr)
              && WriteFile(handle, &info, sizeof(info), &written, nullptr)
              && WriteFile(handle, pixels.data(), (DWORD)pixels.size(), &written, nullptr);
    CloseHandle(handle);
    return ok;
}

TEST_F(MainWindow, CopyToClipboardPutsTheExamPictureOnTheClipboard)
{
    // The file name includes the process ID, so that runs at the same time do not share one file.
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    swprintf(bmpFilePath, PATH_CHARS, L"%lsmainWindowClipboard-%lu.bmp", folder, (unsigned long)GetCurrentProcessId());
    // Odd sizes were chosen, so the width and height read back from the clipboard can only come
    // from this file.
    ASSERT_TRUE(writeBitmapFile(bmpFilePath, 49, 65));
    EnableWindow(GetDlgItem(ghWnd, IDC_COPY_TO_CLIPBOARD), TRUE);
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");

    clickControl(IDC_COPY_TO_CLIPBOARD);
    // A successful copy shows exactly one information box and clears the status text.
    ASSERT_EQ(recordedMessageBoxes().size(), 1u);
    EXPECT_EQ(recordedMessageBoxes()[0].text, L"Success:\n\nIn the program of your choice, select Paste.");
    EXPECT_EQ(recordedMessageBoxes()[0].caption, L"Copy to clipboard");
    EXPECT_EQ(recordedMessageBoxes()[0].type, (UINT)(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(controlText(IDC_STATUS), L"");

    // The clipboard is expected to hold a CF_BITMAP with the size of the file written above.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HBITMAP copied = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(copied, nullptr);
    BITMAP description = {};
    ASSERT_NE(GetObjectW(copied, sizeof(description), &description), 0);
    EXPECT_EQ(description.bmWidth, 49);
    EXPECT_EQ(description.bmHeight, 65);
    CloseClipboard();

    // The picture file gone: the error box.
    DeleteFileW(bmpFilePath);
    // With the file deleted, the copy must fail and show the error box.
    clickControl(IDC_COPY_TO_CLIPBOARD);
    ASSERT_EQ(recordedMessageBoxes().size(), 2u);
    EXPECT_EQ(recordedMessageBoxes()[1].text, L"Error:\n\nExam image not copied to the clipboard.");
    EXPECT_EQ(recordedMessageBoxes()[1].caption, L"Copy to clipboard");
}

// Returns FALSE for every message, so the dialog shows its template but handles nothing itself.
static INT_PTR CALLBACK inertDialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Counts the captured debug lines that start with the range-refresh prefix; rfind at position 0
// tests for a prefix.
static int rangeRefreshLines()
{
    int count = 0;
    for (const auto& line : capturedDebugLines())
        count += line.rfind(L"displayPaletteRange: ", 0) == 0;
    return count;
}

TEST_F(MainWindow, TemperatureRangeMessageWithoutTheDialogDoesNothing)
{
    // A message posted while the automatic range was on may be handled after
    // the practitioner switched to the fixed range and closed the dialog; the
    // fixed range's refresh leaves a debug line, so a refresh shows.
    paletteAutoRange = 0;
    // A fixed range from 20 °C to 40 °C in 256 steps, each step (40 - 20) / 256 = 0.078125 °C.
    temperatureScale = 0;
    paletteBaseC = 20.0;
    paletteMaxC = 40.0;
    paletteStepC = (40.0 - 20.0) / 256;
    // The Advanced Settings template with a procedure that does nothing stands
    // in for the dialog.
    HWND standIn = CreateDialogParamW(hInst, MAKEINTRESOURCEW(IDD_ADVANCED_SETTINGS), ghWnd, inertDialog, 0);
    // The inert dialog stands in for the open Advanced Settings dialog, so the range texts can be
    // read from its controls.
    ASSERT_NE(standIn, nullptr);

    // Open: the message rewrites the dialog's range texts.
    hDlgAdvancedSettings = standIn;
    // With the dialog handle set, the message rewrites both range texts to two decimals followed
    // by the Celsius mark, and leaves one refresh line.
    EXPECT_EQ(SendMessageW(ghWnd, WM_TEMPRANGE_CHANGED, 0, 0), 0);
    wchar_t text[64] = {};
    GetDlgItemTextW(standIn, IDC_ADV_PALETTE_BASE, text, 64);
    EXPECT_STREQ(text, L"20.00 \u00B0 C ");
    GetDlgItemTextW(standIn, IDC_ADV_PALETTE_MAX, text, 64);
    EXPECT_STREQ(text, L"40.00 \u00B0 C ");
    EXPECT_EQ(rangeRefreshLines(), 1);

    // Closed: nothing is refreshed.
    hDlgAdvancedSettings = nullptr;
    // With no dialog the message still returns 0, but the refresh count stays at 1.
    EXPECT_EQ(SendMessageW(ghWnd, WM_TEMPRANGE_CHANGED, 0, 0), 0);
    EXPECT_EQ(rangeRefreshLines(), 1);
    DestroyWindow(standIn);
}

// The colour of a legend row (0 is the bottom, beside "Cold"), and whether the
// legend control was handed the bitmap again since `forgetLegendImage`.
COLORREF legendRow(int rowFromBottom)
{
    // Rows are stored bottom-up, so row 0 is the first one in the bits.
    const uint8_t* p = legendDib.bits + rowFromBottom * dibStride(40);
    // The pixels are stored blue, green, red, so the bytes are swapped into a COLORREF.
    return RGB(p[2], p[1], p[0]);
}

void forgetLegendImage()
{
    // Clearing the control's image means a later match in legendImageHandedOver proves that the
    // bitmap was handed over again.
    SendDlgItemMessageW(ghWnd, IDC_PALETTE_LEGEND, STM_SETIMAGE, IMAGE_BITMAP, 0);
}

bool legendImageHandedOver()
{
    // True only while the legend control holds the legend's own bitmap.
    return SendDlgItemMessageW(ghWnd, IDC_PALETTE_LEGEND, STM_GETIMAGE, IMAGE_BITMAP, 0)
           == reinterpret_cast<LRESULT>(legendDib.bitmap);
}

TEST_F(MainWindow, TheLegendFollowsWhiteColdPixelAtOnce)
{
    // Rainbow, whose coldest entry is dark blue (Iron Black's is white anyway).
    displayState = DISPLAY_CAPTURED_STILL;
    // On a still the Rainbow click applies at once, so currentPalette[0] is Rainbow's cold colour
    // before the dialog opens.
    clickControl(IDC_PALETTE_RAINBOW);
    ASSERT_EQ(whiteColdPixel, 0u);
    const PaletteEntry cold = currentPalette[0];
    const PaletteEntry next = currentPalette[1];
    const COLORREF paletteCold = RGB(cold.red, cold.green, cold.blue);
    const COLORREF white = RGB(255, 255, 255);
    // With White Cold Pixel off, the bottom row must show the palette's own coldest colour.
    ASSERT_EQ(legendRow(0), paletteCold);

    // Each step inside the dialog, then the legend's bottom row.
    struct Step {
        int button;
        COLORREF bottom;
        bool handedOver;  // a change of the setting repaints the legend
        bool endsDialog;
    };
    // Each run opens the Advanced Settings dialog and clicks its steps in order. After every step
    // it checks the bottom row of the legend, that the second row is unchanged, and, where
    // expected, a fresh hand-over of the image.
    auto run = [&](std::vector<Step> steps) {
        openFromMainWindow(IDC_ADVANCED_SETTINGS, [&](HWND dialog) {
            for (const Step& step : steps) {
                SCOPED_TRACE(testing::Message() << "button " << step.button);
                // Cleared before each click, so that only this click can hand the image over
                // again.
                forgetLegendImage();
                clickButton(dialog, step.button);
                EXPECT_EQ(legendRow(0), step.bottom);
                EXPECT_EQ(legendRow(1), RGB(next.red, next.green, next.blue)) << "only the bottom row is white";
                if (step.handedOver) {
                    EXPECT_TRUE(legendImageHandedOver());
                }
                // Once a step closes the dialog, no further step may be clicked in it.
                if (step.endsDialog)
                    return true;
            }
            // If the steps never close the dialog, that is reported and the dialog is cancelled,
            // so it does not stay open.
            ADD_FAILURE() << "the steps left the dialog open";
            clickButton(dialog, IDCANCEL);
            return true;
        });
    };
    // Each toggle updates the legend before Apply. Apply hands over no new image because nothing
    // changes, and Cancel goes back to the setting the dialog opened with.
    run({{IDC_ADV_WHITE_COLD_PIXEL, white, true, false},
         {IDC_ADV_WHITE_COLD_PIXEL, paletteCold, true, false},
         {IDC_ADV_WHITE_COLD_PIXEL, white, true, false},
         {IDC_ADV_APPLY, white, false, false},
         {IDCANCEL, paletteCold, true, true}});
    EXPECT_EQ(whiteColdPixel, 0u);
    run({{IDC_ADV_WHITE_COLD_PIXEL, white, true, false}, {IDOK, white, false, true}});
    EXPECT_EQ(whiteColdPixel, 1u);
    // Cancel puts White Cold Pixel back on, and the legend with it.
    run({{IDC_ADV_WHITE_COLD_PIXEL, paletteCold, true, false}, {IDCANCEL, white, true, true}});
    // The setting was on when the dialog opened, so Cancel turns it back on and the legend turns
    // white again.
    EXPECT_EQ(whiteColdPixel, 1u);
}

} // namespace

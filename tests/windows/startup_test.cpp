// Start-up and shut-down of the real main window, and the settings it keeps in
// the registry between runs (each test uses a registry key of its own).
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <initializer_list>
#include <string>

#include "mainWindowSupport.h"
#include "resources/resource.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/initTrivane.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/programEntry.h"

static const wchar_t* DEFAULT_TEXTS[][2] = {
    {L"Palette Base", L"20.00"},  // saved with two decimals
    {L"Palette Max", L"40.00"},
    {L"Body Temperature Minimum", L"29.44"},
};

TEST(Startup, FirstStartWritesEveryDefaultAtExit)
{
    const wchar_t* key = useTestSettingsKey();
    HWND window = startMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(appVersion, L"1.0.25");

    wchar_t title[512];
    GetWindowTextW(window, title, 512);
    EXPECT_STREQ(title, L"Velmora Kelvo Software, version 1.0.25 ");

    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 20);

    // The save folder is the documents folder with a trailing separator.
    size_t length = wcslen(lastSavePath);
    ASSERT_GT(length, 1u);
    EXPECT_EQ(lastSavePath[length - 1], L'\\');

    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_FALSE(captureThreadStopTimedOut);

    EXPECT_EQ(countRegistryValues(key), (int)(1 + settingsDwordCount + settingsStringCount));
    std::wstring text;
    ASSERT_TRUE(readRegistryText(key, L"AppVersion", &text));
    EXPECT_EQ(text, L"1.0.25");
    for (size_t i = 0; i < settingsDwordCount; i++) {
        DWORD value = 0xDEADBEEF;
        ASSERT_TRUE(readRegistryDword(key, settingsDwordTable[i].name, &value)) << i;
        EXPECT_EQ(value, settingsDwordTable[i].defaultValue) << i;
    }
    for (const auto& pair : DEFAULT_TEXTS) {
        ASSERT_TRUE(readRegistryText(key, pair[0], &text));
        EXPECT_EQ(text, pair[1]);
    }
}

TEST(Startup, StoredSettingsOfTheSameVersionAreUsedAndMended)
{
    const wchar_t* key = useTestSettingsKey();
    writeRegistryText(key, L"AppVersion", L"1.0.25");
    writeRegistryDword(key, L"Y16 Palette", 9);
    writeRegistryDword(key, L"Show Comparison", 0);
    writeRegistryDword(key, L"Display Comparison Target", 1);
    writeRegistryDword(key, L"Display Delta Values", 1);
    writeRegistryDword(key, L"WindowPosX", 57);
    writeRegistryDword(key, L"WindowPosY", 33);
    writeRegistryDword(key, L"Hot Zone Width", 21);
    writeRegistryText(key, L"Palette Base", L"20");
    writeRegistryText(key, L"PInfo Name", L"Dr. Ada Moss");
    // A text that fills its whole buffer is not taken: its row's default applies.
    writeRegistryText(key, L"Palette Max", L"1234567890123456");

    HWND window = startMainWindow();
    ASSERT_NE(window, nullptr);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 57);
    EXPECT_EQ(rect.top, 33);
    EXPECT_EQ(paletteIndex, 5u);
    EXPECT_EQ(SendDlgItemMessageW(window, IDC_PALETTE_VELMORA, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, IDC_DISPLAY_COMPARISON_TARGET)));
    EXPECT_EQ(displayComparisonTarget, 0u);
    EXPECT_STREQ(paletteMaxStr, L"40.0");
    EXPECT_EQ(closeMainWindow(), 0);

    DWORD value = 0;
    std::wstring text;
    ASSERT_TRUE(readRegistryDword(key, L"Y16 Palette", &value));
    EXPECT_EQ(value, 5u);
    ASSERT_TRUE(readRegistryDword(key, L"Display Comparison Target", &value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(readRegistryDword(key, L"Display Delta Values", &value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(readRegistryDword(key, L"Hot Zone Width", &value));
    EXPECT_EQ(value, 21u);
    ASSERT_TRUE(readRegistryText(key, L"Palette Base", &text));
    EXPECT_EQ(text, L"20.00");
    ASSERT_TRUE(readRegistryText(key, L"PInfo Name", &text));
    EXPECT_EQ(text, L"Dr. Ada Moss");
}

TEST(Startup, StoredTestBackgroundOtherThanOnOrOffIsOff)
{
    // Any value but 1 and 0 would leave the picture blank, the check box off
    // and every save refused.
    struct Case {
        DWORD stored;
        uint32_t taken;
    } cases[] = {{1, 1}, {0xFFFFFFFF, 0}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const wchar_t* key = useTestSettingsKey();
        deleteTestSettingsKey();
        writeRegistryText(key, L"AppVersion", L"1.0.25");
        writeRegistryDword(key, L"Test Background", c.stored);
        writeRegistryDword(key, L"Hot Zone Width", 21);
        ASSERT_NE(startMainWindow(), nullptr);
        EXPECT_EQ(testBackground, c.taken);
        EXPECT_EQ(hotZoneWidth, 21u);
        EXPECT_EQ(closeMainWindow(), 0);
        DWORD value = 99;
        ASSERT_TRUE(readRegistryDword(key, L"Test Background", &value));
        EXPECT_EQ(value, c.taken);
    }
}

TEST(Startup, AnotherVersionStartsFromDefaultsButKeepsTheSaveFolder)
{
    // The practitioner fields' defaults are what they hold: empty, as in a
    // new process, whatever an earlier test of this process left there.
    pinfoName[0] = pinfoEmailAddress[0] = pinfoPhone[0] = 0;
    const wchar_t* key = useTestSettingsKey();
    writeRegistryText(key, L"AppVersion", L"1.0.24");
    writeRegistryDword(key, L"Hot Zone Width", 21);
    writeRegistryText(key, L"File Save Location", L"C:\\Exams\\");
    writeRegistryText(key, L"PInfo Name", L"Dr. Ada Moss");

    ASSERT_NE(startMainWindow(), nullptr);
    EXPECT_EQ(hotZoneWidth, 30u);
    EXPECT_STREQ(lastSavePath, L"C:\\Exams\\");
    EXPECT_STREQ(pinfoName, L"");
    EXPECT_EQ(closeMainWindow(), 0);

    std::wstring text;
    ASSERT_TRUE(readRegistryText(key, L"AppVersion", &text));
    EXPECT_EQ(text, L"1.0.25");
    ASSERT_TRUE(readRegistryText(key, L"PInfo Name", &text));
    EXPECT_EQ(text, L"");
}

TEST(Startup, CaptureDelayIsSavedFromItsEdit)
{
    struct Case {
        const wchar_t* typed;
        DWORD saved;
    } cases[] = {{L"letters", 0}, {L"15", 15}, {L"4", 4}};
    for (const auto& c : cases) {
        const wchar_t* key = useTestSettingsKey();
        HWND window = startMainWindow();
        ASSERT_NE(window, nullptr);
        SetDlgItemTextW(window, IDC_CAPTURE_DELAY, c.typed);
        EXPECT_EQ(closeMainWindow(), 0);
        DWORD value = 99;
        ASSERT_TRUE(readRegistryDword(key, L"Capture Delay", &value));
        EXPECT_EQ(value, c.saved) << (const void*)c.typed;
    }
}

TEST(Startup, WithoutCameraTheDisplayHoldsAStillAndShutdownIsPrompt)
{
    useTestSettingsKey();
    ASSERT_NE(startMainWindow(), nullptr);
    ASSERT_TRUE(pumpMessagesUntil([] { return displayState == DISPLAY_CAPTURED_STILL; }, 5000));
    EXPECT_EQ(closeMainWindow(), 0);
    EXPECT_FALSE(captureThreadStopTimedOut);
    EXPECT_EQ(hPenOutline, nullptr);
    EXPECT_EQ(upscaleBuffer, nullptr);
}

static HANDLE noCaptureThread()
{
    return nullptr;
}

// On Windows a quit message waiting in the queue ends a message box's own
// loop at once, so the error box must come before anything posts one.
static int quitPendingAtBox = -1;
static int noteQuitAndAnswer(HWND, const wchar_t*, const wchar_t*, UINT type)
{
    MSG msg;
    quitPendingAtBox = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) ? 1 : 0;
    return IDOK;
}

TEST(Startup, AFailedStartEndsWithAMessageAndKeepsTheStoredSettings)
{
    struct Case {
        const char* what;
        HMODULE module;
        CaptureThreadStarter starter;
    } cases[] = {
        // A module without template 129: the window cannot be created.
        {"no main window", GetModuleHandleW(L"kernel32.dll"), nullptr},
        // The window is made, but its start-up cannot start the capture thread.
        {"no capture thread", GetModuleHandleW(nullptr), noCaptureThread},
    };
    recordMessageBoxes(IDOK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wchar_t* key = useTestSettingsKey();
        deleteTestSettingsKey();
        writeRegistryText(key, L"AppVersion", L"1.0.25");
        writeRegistryDword(key, L"WindowPosX", 57);
        writeRegistryDword(key, L"WindowPosY", 33);
        writeRegistryDword(key, L"Hot Zone Width", 21);
        const size_t boxes = recordedMessageBoxes().size();

        captureThreadStartHook = c.starter;
        int exitCode = 0;
        EXPECT_FALSE(startProgram(c.module, &exitCode));
        captureThreadStartHook = nullptr;
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(ghWnd, nullptr);
        ASSERT_EQ(recordedMessageBoxes().size(), boxes + 1);
        EXPECT_EQ(recordedMessageBoxes().back().type & MB_ICONMASK, (UINT)MB_ICONERROR);


        // The stored settings are as they were: nothing written over them.
        EXPECT_EQ(countRegistryValues(key), 4);
        const struct {
            const wchar_t* name;
            DWORD value;
        } stored[] = {{L"WindowPosX", 57}, {L"WindowPosY", 33}, {L"Hot Zone Width", 21}};
        for (const auto& s : stored) {
            SCOPED_TRACE(testing::Message() << s.name);
            DWORD value = 0xDEADBEEF;
            ASSERT_TRUE(readRegistryDword(key, s.name, &value));
            EXPECT_EQ(value, s.value);
        }

        // The destroyed window's quit message is not for the next start.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }

        // Shown again with a hook that looks at the queue as the box would.
        quitPendingAtBox = -1;
        appMessageBoxHook = noteQuitAndAnswer;
        captureThreadStartHook = c.starter;
        EXPECT_FALSE(startProgram(c.module, &exitCode));
        captureThreadStartHook = nullptr;
        recordMessageBoxes(IDOK);
        EXPECT_EQ(quitPendingAtBox, 0) << "a quit message was waiting when the error box was shown";
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST(Startup, OpeningTheMainWindowRepaintsNoOtherWindow)
{
    useTestSettingsKey();
    // A window elsewhere on the desktop, away from where the main window
    // opens: its update region shows whether anything asked it to repaint.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"StartupRepaintWitness";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassW(&windowClass);
    const int right = GetSystemMetrics(SM_CXSCREEN);
    const int bottom = GetSystemMetrics(SM_CYSCREEN);
    HWND witness = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"StartupRepaintWitness", L"",
                                   WS_POPUP | WS_VISIBLE, right - 60, bottom - 60, 40, 40, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(witness, nullptr);
    pumpMessagesFor(200);
    ValidateRect(witness, nullptr);
    ASSERT_FALSE(GetUpdateRect(witness, nullptr, FALSE));

    HWND window = startMainWindow();
    ASSERT_NE(window, nullptr);
    RECT mainRect, witnessRect, overlap;
    GetWindowRect(window, &mainRect);
    GetWindowRect(witness, &witnessRect);
    ASSERT_FALSE(IntersectRect(&overlap, &mainRect, &witnessRect)) << "the witness must lie beside the main window";
    EXPECT_FALSE(GetUpdateRect(witness, nullptr, FALSE)) << "the main window's start repainted another window";

    EXPECT_EQ(closeMainWindow(), 0);
    DestroyWindow(witness);
}

TEST(Startup, SettingsAreWrittenWhenWindowsEndsTheSession)
{
    const wchar_t* key = useTestSettingsKey();
    HWND window = startMainWindow();
    ASSERT_NE(window, nullptr);
    // Changes made during the run: a display option, the capture delay, the
    // window's place.
    clickButton(window, IDC_DISPLAY_SPINE);
    ASSERT_EQ(displaySpine, 1u);
    SetDlgItemTextW(window, IDC_CAPTURE_DELAY, L"6");
    RECT rect;
    GetWindowRect(window, &rect);
    MoveWindow(window, 44, 55, rect.right - rect.left, rect.bottom - rect.top, TRUE);

    // A logoff that another program cancelled ends nothing: nothing is written.
    EXPECT_NE(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0) << "the program does not hold it up";
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_EQ(countRegistryValues(key), -1);

    SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(countRegistryValues(key), (int)(1 + settingsDwordCount + settingsStringCount));
    const struct {
        const wchar_t* name;
        DWORD value;
    } expected[] = {{L"Display Spine", 1}, {L"Capture Delay", 6}, {L"WindowPosX", 44}, {L"WindowPosY", 55}};
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << e.name);
        DWORD value = 0xDEADBEEF;
        ASSERT_TRUE(readRegistryDword(key, e.name, &value));
        EXPECT_EQ(value, e.value);
    }
    std::wstring text;
    ASSERT_TRUE(readRegistryText(key, L"AppVersion", &text));
    EXPECT_EQ(text, L"1.0.25");
    EXPECT_TRUE(IsWindow(window)) << "the program itself goes on until Windows ends it";

    EXPECT_EQ(closeMainWindow(), 0);
}

// Stored values of the test's key, read back for a table of expectations.
struct StoredValue {
    const wchar_t* name;
    DWORD number;
    const wchar_t* text;  // a text setting when not null
};

static void expectStored(const wchar_t* key, std::initializer_list<StoredValue> values)
{
    for (const StoredValue& v : values) {
        SCOPED_TRACE(testing::Message() << v.name);
        if (v.text != nullptr) {
            std::wstring text;
            ASSERT_TRUE(readRegistryText(key, v.name, &text));
            EXPECT_EQ(text, v.text);
        } else {
            DWORD number = 0xDEADBEEF;
            ASSERT_TRUE(readRegistryDword(key, v.name, &number));
            EXPECT_EQ(number, v.number);
        }
    }
}

// A trackbar's thumb moved by the mouse to `position`.
static void moveThumb(HWND dialog, int id, int position)
{
    HWND trackbar = GetDlgItem(dialog, id);
    SendMessageW(trackbar, TBM_SETPOS, TRUE, position);
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position), reinterpret_cast<LPARAM>(trackbar));
}

static void endSession(HWND window, WPARAM ending)
{
    SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, ending, ENDSESSION_LOGOFF);
}

TEST(Startup, ASessionEndingInsideADialogStoresWhatCancelWouldLeave)
{
    const wchar_t* key = useTestSettingsKey();
    HWND window = startMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(temperatureScale, 0u) << "the range below is typed in Fahrenheit, the default scale";

    // Advanced Settings, opened on the fixed range 20 to 40: changes that
    // took effect at once, and an applied range (Apply is no confirmation:
    // Cancel still puts it back), then Auto Range on.
    paletteAutoRange = 0;
    openFromMainWindow(IDC_ADVANCED_SETTINGS, [&](HWND dialog) {
        clickButton(dialog, IDC_ADV_TEST_BACKGROUND);
        clickButton(dialog, IDC_ADV_WHITE_COLD_PIXEL);
        clickButton(dialog, IDC_ADV_TIMESTAMP);
        moveThumb(dialog, IDC_ADV_BODY_MINIMUM, 35);
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_BASE, L"77");
        SetDlgItemTextW(dialog, IDC_ADV_PALETTE_MAX, L"95");
        SetDlgItemTextW(dialog, IDC_ADV_HOT_ZONE_OFFSET, L"7");
        clickButton(dialog, IDC_ADV_APPLY);
        clickButton(dialog, IDC_ADV_AUTO_RANGE);
        EXPECT_EQ(testBackground, 1u);
        EXPECT_EQ(paletteBaseC, 25.0);

        // A session end that another program called off writes nothing.
        endSession(window, FALSE);
        EXPECT_EQ(countRegistryValues(key), -1);

        endSession(window, TRUE);
        expectStored(key, {{L"Test Background", 0, nullptr},
                           {L"White Cold Pixel", 0, nullptr},
                           {L"Timestamp", 1, nullptr},
                           {L"Palette Auto Range", 0, nullptr},
                           {L"Hot Zone Offset", 2, nullptr},
                           {L"Body Temperature Minimum", 0, L"29.44"},
                           {L"Palette Base", 0, L"20.00"},
                           {L"Palette Max", 0, L"40.00"}});

        // The program goes on until Windows ends it: the dialog still holds
        // the practitioner's values, and OK confirms them.
        EXPECT_EQ(testBackground, 1u);
        EXPECT_EQ(paletteAutoRange, 1u);
        EXPECT_EQ(paletteBaseC, 25.0);
        EXPECT_EQ(paletteStepC, 10.0 / 256);
        EXPECT_EQ(bodyTemperatureMinimumRaw, 30265);
        EXPECT_TRUE(SendDlgItemMessageW(dialog, IDC_ADV_WHITE_COLD_PIXEL, BM_GETCHECK, 0, 0) == BST_CHECKED);
        clickButton(dialog, IDOK);
        return true;
    });

    // Temperature Target: a move not yet confirmed, and the comparison target
    // that is shown only while the dialog is open.
    ASSERT_EQ(displayComparisonTarget, 0u);
    TargetRect moved = {};
    openFromMainWindow(IDC_SIZE_AND_POSITION, [&](HWND dialog) {
        moveThumb(dialog, IDC_TT_TARGET_X, 200);
        moved = temperatureTargetRect;
        EXPECT_NE(moved.left, 90);
        EXPECT_EQ(displayComparisonTarget, 1u);

        endSession(window, TRUE);
        expectStored(key, {{L"Temperature Target Rect - Left", 90, nullptr},
                           {L"Temperature Target Rect - Right", 100, nullptr},
                           {L"Display Comparison Target", 0, nullptr},
                           {L"Test Background", 1, nullptr}});

        EXPECT_EQ(temperatureTargetRect.left, moved.left);
        EXPECT_EQ(displayComparisonTarget, 1u);
        clickButton(dialog, IDOK);
        return true;
    });

    // What the dialogs confirmed is what the exit stores.
    EXPECT_EQ(closeMainWindow(), 0);
    expectStored(key, {{L"Test Background", 1, nullptr},
                       {L"White Cold Pixel", 1, nullptr},
                       {L"Timestamp", 0, nullptr},
                       {L"Palette Auto Range", 1, nullptr},
                       {L"Hot Zone Offset", 7, nullptr},
                       {L"Body Temperature Minimum", 0, L"29.5"},
                       {L"Palette Base", 0, L"25.00"},
                       {L"Palette Max", 0, L"35.00"},
                       {L"Temperature Target Rect - Left", static_cast<DWORD>(moved.left), nullptr},
                       {L"Temperature Target Rect - Right", static_cast<DWORD>(moved.right), nullptr},
                       {L"Display Comparison Target", 0, nullptr}});
}

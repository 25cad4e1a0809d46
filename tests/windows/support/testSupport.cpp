// See testSupport.h.
#include "testSupport.h"

#include <dbt.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>

#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/programEntry.h"

// A zero first character means no key has been chosen yet. Both functions below test for that.
static wchar_t testKeyPath[128];

void deleteTestSettingsKey()
{
    if (testKeyPath[0] != 0)
        RegDeleteTreeW(HKEY_CURRENT_USER, testKeyPath);
}

const wchar_t* useTestSettingsKey()
{
    if (testKeyPath[0] == 0) {
        // The process id and tick count make a name of this process's own, so parallel test
        // processes do not share settings.
        swprintf(testKeyPath, 128, L"Software\\Orvandel Inc\\TrivaneTest2-test-%lu-%lu",
                 (unsigned long)GetCurrentProcessId(), (unsigned long)GetTickCount());
        // The exit handler is registered only on the first call, so it is registered once however
        // often tests call this.
        std::atexit(deleteTestSettingsKey);
    }
    // This is set on every call, so the settings code works under the test key even after
    // something else changed it.
    settingsKeyPath = testKeyPath;
    return testKeyPath;
}

HWND startMainWindow()
{
    int exitCode = 0;
    if (!startProgram(GetModuleHandleW(nullptr), &exitCode))
        return nullptr;
    // Lines of the test go to stderr, where ctest shows them.
    debugSink = debugSinkStderr;
    // The stderr sink is replaced at once by the capturing one, which still prints, so lines are
    // recorded from the program's start on.
    captureDebugLines();
    return ghWnd;
}

static bool dispatchOne(MSG& msg)
{
    if (msg.message == WM_QUIT)
        return false;
    // IsDialogMessageW gives the main window dialog keyboard handling. A message it takes is not
    // translated or dispatched again.
    if (ghWnd == nullptr || !IsDialogMessageW(ghWnd, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

void resetCaptureState()
{
    // Each field set here goes back to its initial value in appState.cpp, so a later
    // startMainWindow in the same process begins as a new process does.
    displayState = DISPLAY_PREVIEW;
    captureRequested = 0;
    captureDelayCountdown = 0;
    capturePaused = 0;
    fFrameReceived = 0;
    importStillPending = 0;
    newFrame = 0;
    palettePending = 0;
    examSaved = 0;
    beepEnabled = 0;
}

int closeMainWindow()
{
    if (ghWnd == nullptr)
        return -1;
    PostMessageW(ghWnd, WM_CLOSE, 0, 0);
    MSG msg;
    DWORD start = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps. After 20 seconds this returns -2
    // and leaves ghWnd set.
    while (GetTickCount() - start < 20000) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!dispatchOne(msg)) {
                // Clearing ghWnd makes dispatchOne skip IsDialogMessageW for a window that no
                // longer exists.
                ghWnd = nullptr;
                resetCaptureState();
                return (int)msg.wParam;
            }
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    return -2;
}

bool pumpMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!dispatchOne(msg)) {
                // The quit is posted again so that closeMainWindow, or the next loop, still sees
                // it. The condition gets one last check.
                PostQuitMessage((int)msg.wParam);
                return condition();
            }
        }
        // The condition is checked only after the queue runs empty, so it sees the effects of
        // every message dispatched so far.
        if (condition())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void pumpMessagesFor(DWORD ms)
{
    // The condition never holds, so this always pumps for the full time.
    pumpMessagesUntil([] { return false; }, ms);
}

static std::vector<RecordedBox> boxes;
// Until recordMessageBoxes runs, boxes are answered with IDOK.
static int boxAnswer = IDOK;

static int recordBox(HWND, const wchar_t* text, const wchar_t* caption, UINT type)
{
    // A null text or caption is stored as an empty string.
    boxes.push_back({text ? text : L"", caption ? caption : L"", type});
    return boxAnswer;
}

void recordMessageBoxes(int answer)
{
    boxAnswer = answer;
    appMessageBoxHook = recordBox;
}

const std::vector<RecordedBox>& recordedMessageBoxes()
{
    return boxes;
}

// TsDbg may be called from any thread, so the lines are guarded. The message box records are not.
static std::mutex linesLock;
static std::vector<std::wstring> lines;

static void captureSink(const wchar_t* line)
{
    {
        std::lock_guard<std::mutex> guard(linesLock);
        lines.emplace_back(line);
    }
    // Printing happens outside the lock, so a slow stderr does not hold up other threads that are
    // logging.
    std::fprintf(stderr, "%ls", line);
}

void captureDebugLines()
{
    debugSink = captureSink;
}

std::vector<std::wstring> capturedDebugLines()
{
    std::lock_guard<std::mutex> guard(linesLock);
    // A copy taken under the lock, so the caller can walk it while other threads keep logging.
    return lines;
}

bool debugLineSeen(const std::wstring& line)
{
    std::lock_guard<std::mutex> guard(linesLock);
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

// Each test starts with no settings stored under the test's key and with no
// message box or debug line recorded, whether its file runs test by test or
// as one process.
namespace {
class FreshRecordsEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        deleteTestSettingsKey();
        boxes.clear();
        std::lock_guard<std::mutex> guard(linesLock);
        lines.clear();
    }
};
// The comma expression gives a constant to initialise, so the listener is appended during static
// initialisation, before any test starts. The listener list owns the new object.
const bool freshRecordsInstalled =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FreshRecordsEachTest), true);
}

bool readRegistryDword(const wchar_t* keyPath, const wchar_t* name, DWORD* value)
{
    DWORD bytes = sizeof(*value);
    return RegGetValueW(HKEY_CURRENT_USER, keyPath, name, RRF_RT_REG_DWORD, nullptr, value, &bytes) == ERROR_SUCCESS;
}

bool readRegistryText(const wchar_t* keyPath, const wchar_t* name, std::wstring* text)
{
    wchar_t buffer[1024] = {};
    // One character is held back, so the zero-filled buffer always ends in a terminator. A longer
    // value fails and returns false.
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, keyPath, name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
        return false;
    *text = buffer;
    return true;
}

void writeRegistryDword(const wchar_t* keyPath, const wchar_t* name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, keyPath, name, REG_DWORD, &value, sizeof(value));
}

void writeRegistryText(const wchar_t* keyPath, const wchar_t* name, const std::wstring& text)
{
    // The size in bytes includes the terminating zero, for example "abc" gives 8.
    RegSetKeyValueW(HKEY_CURRENT_USER, keyPath, name, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

int countRegistryValues(const wchar_t* keyPath)
{
    HKEY key;
    // -1 tells a missing key apart from a key with no values, which gives 0.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return (int)count;
}

void notifyCameraDevice(WPARAM event)
{
    // {65E8773D-8F56-11D0-A3B9-00A0C9223196}: the capture device class.
    static const GUID CAPTURE_CLASS = {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    const wchar_t name[] =
        L"\\\\?\\USB#VID_355A&PID_0203&MI_00#7&1d2e3f4a&0&0000#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global";
    // The notification record has a variable length. It is the fixed part up to dbcc_name plus the
    // whole name with its zero, so it is sized by offsetof, not sizeof.
    std::vector<uint8_t> storage(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + sizeof name);
    auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
    record->dbcc_size = static_cast<DWORD>(storage.size());
    record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    record->dbcc_classguid = CAPTURE_CLASS;
    std::memcpy(record->dbcc_name, name, sizeof name);
    // SendMessageW runs the handler before returning, so the record in this frame stays alive for
    // the whole handling.
    SendMessageW(ghWnd, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record));
}

void clickButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    SetFocus(button);  // a click gives the button the keyboard focus
    const LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX) {
        const LRESULT checked = SendMessageW(button, BM_GETCHECK, 0, 0);
        SendMessageW(button, BM_SETCHECK, checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        // This walks the group from the button around to the button again, stopping on null as
        // well. It unchecks every other automatic radio button.
        for (HWND other = GetNextDlgGroupItem(dialog, button, FALSE); other != nullptr && other != button;
             other = GetNextDlgGroupItem(dialog, other, FALSE)) {
            if ((GetWindowLongW(other, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
    }
    // BN_CLICKED follows the check change, so the dialog's handler reads the new state, and it is
    // handled before this returns.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// A still that the practitioner captured or imported stays on screen, unchanged
// and savable, until the practitioner leaves it: the whole program (the real
// main window, the real capture thread) with a fake camera that delivers
// frames as fast as it can. Imports from the live preview, a camera plugged
// in or out during an imported still, a second import, the save reminder
// before an import, the remote keys right after a capture, and the settings
// stored while an imported still is shown.
#include "cameraFakes.h"

#include "camera/win/captureThread.h"
#include "imaging/colourMap.h"
#include "imaging/palette.h"
#include "imaging/upscale.h"
#include "imaging/win/redraw.h"
#include "resources/resource.h"
#include "mainWindowSupport.h"
#include "testFiles.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/kelvoFile.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/examSave.h"
#include "workstation/win/programEntry.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <dbt.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Live frames are uniform, 30000 + their number; the frame of an exam file is
// a gradient below 30000, so a glance at appFrameBuffer tells which it is.
void numberedSample(uint32_t frameNumber, uint16_t* sample)
{
    std::fill(sample, sample + 160 * 120, static_cast<uint16_t>(30000 + frameNumber % 20000));
}

uint16_t fileFrameValue(int i)
{
    return static_cast<uint16_t>(29000 + (i * 7) % 900);
}

bool fileFrameShown()
{
    for (int i = 0; i < FRAME_PIXELS; i++) {
        if (appFrameBuffer[i] != fileFrameValue(i))
            return false;
    }
    return true;
}

bool liveFrameShown()
{
    return appFrameBuffer[0] >= 30000 && appFrameBuffer[FRAME_PIXELS - 1] == appFrameBuffer[0];
}

// The live settings of every test differ from those of its exam files in the
// palette and the patient.
const uint32_t LIVE_PALETTE = PALETTE_IRON_BLACK;
const wchar_t* const LIVE_PATIENT = L"live";

std::wstring testFolder;
std::wstring answerName;
int dialogCalls = 0;
// What happens while the open or save dialog is up (nothing when empty).
std::function<void()> whileDialogIsOpen;

BOOL answerDialog(OPENFILENAMEW* ofn, bool)
{
    ++dialogCalls;
    if (whileDialogIsOpen)
        whileDialogIsOpen();
    std::wstring path = testFolder + answerName;
    wcsncpy(ofn->lpstrFile, path.c_str(), ofn->nMaxFile - 1);
    ofn->lpstrFile[ofn->nMaxFile - 1] = 0;
    ofn->nFilterIndex = 1;
    return TRUE;
}

// An exam file with the gradient frame, saved with `palette` and the patient
// `lastName`; the program's settings are the defaults again afterwards.
void writeExamFile(const wchar_t* name, uint32_t palette, const wchar_t* lastName)
{
    AppLoadDefaults();
    paletteIndex = palette;
    wcscpy(patientLastName, lastName);
    wcscpy(patientFirstName, L"first");
    wcscpy(patientId, L"17");
    wcscpy(patientRegion, L"back");
    std::vector<uint8_t> bytes(FRAME_BYTES + KELVO_TRAILER_BYTES);
    for (int i = 0; i < FRAME_PIXELS; i++) {
        const uint16_t v = fileFrameValue(i);
        std::memcpy(&bytes[2 * i], &v, 2);
    }
    ASSERT_EQ(kelvoWrite(&bytes[FRAME_BYTES], KELVO_TRAILER_BYTES), 0);
    AppLoadDefaults();
    patientLastName[0] = patientFirstName[0] = patientId[0] = patientRegion[0] = 0;

    ASSERT_TRUE(writeAllBytes(testFolder + name, bytes));
}

// A button of the main window as a click sends it.
void command(int id)
{
    SendMessageW(ghWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(ghWnd, id)));
}

void pressKey(WPARAM key)
{
    MSG msg = {};
    msg.hwnd = ghWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    onKeyboardMsg(msg);
}

// Live frames whose pictures differ from one frame to the next: a warm square
// that moves and changes with the frame number over a uniform frame (the
// corners stay uniform, so liveFrameShown holds).
void movingSpotSample(uint32_t frameNumber, uint16_t* sample)
{
    numberedSample(frameNumber, sample);
    const int left = 20 + static_cast<int>(frameNumber * 7 % 100);
    const uint16_t warmer = static_cast<uint16_t>(400 + frameNumber % 50 * 20);
    for (int row = 40; row < 80; row++)
        for (int column = left; column < left + 20; column++)
            sample[row * 160 + column] += warmer;
}

// Holds the capture thread once, in the next redraw of a still, after its
// overlays are drawn and before its picture is kept for the .bmp.
volatile LONG holdNextStill = 0;
HANDLE stillHeld = nullptr;
HANDLE stillRelease = nullptr;

void holdStillComposition()
{
    if (InterlockedExchange(&holdNextStill, 0) == 0)
        return;
    SetEvent(stillHeld);
    WaitForSingleObject(stillRelease, 10000);
}

// Holds the capture thread once, as it starts to open a camera, until an
// import asks for a frame: the request then meets the camera as it opens.
volatile LONG holdNextOpen = 0;
HANDLE openHeld = nullptr;
DebugSink sinkBeforeHold = nullptr;

void holdOpenUntilAnImportAsks(const wchar_t* line)
{
    sinkBeforeHold(line);
    if (wcscmp(line, L"pt.Init start\n") != 0 || InterlockedExchange(&holdNextOpen, 0) == 0)
        return;
    SetEvent(openHeld);
    const DWORD start = GetTickCount();
    while (importStillPending == 0 && GetTickCount() - start < 5000)
        Sleep(1);
}

// Holds the user-interface thread once, as an import is about to withdraw a
// capture request that waits for a camera, until a camera has opened and the
// capture thread has frozen a frame for that request.
volatile LONG holdNextWithdrawal = 0;
fake::Platform* platformToPlug = nullptr;

void openACameraAsTheImportWithdraws(const wchar_t* line)
{
    sinkBeforeHold(line);
    if (wcscmp(line, L"dlgImport: no camera for the capture\n") != 0 || InterlockedExchange(&holdNextWithdrawal, 0) == 0)
        return;
    platformToPlug->plugged = true;
    SetEvent(hEvent_DeviceArrival);
    const DWORD start = GetTickCount();
    while (capturePaused == 0 && GetTickCount() - start < 5000)
        Sleep(1);
}

bool signalled(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

class StillOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform.install();
        platform.camera.frameIntervalMs = 2;
        platform.camera.fillSample = numberedSample;
        useTestSettingsKey();
        testFolder = makeTestFolder(L"stillOnScreen");
        exams = testFolder + L"exams\\";
        CreateDirectoryW(exams.c_str(), nullptr);
        writeExamFile(L"a.kelvo", PALETTE_GLOBOW, L"filea");
        writeExamFile(L"b.kelvo", PALETTE_RAINBOW, L"fileb");
        examFileDialogHook = answerDialog;
        dialogCalls = 0;
        recordMessageBoxes(IDOK);
        for (HANDLE* event : {&stillHeld, &stillRelease, &openHeld}) {
            if (*event == nullptr)
                *event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            ResetEvent(*event);
        }
    }
    void TearDown() override
    {
        // A test that failed while it held the capture thread lets it go.
        InterlockedExchange(&holdNextStill, 0);
        InterlockedExchange(&holdNextOpen, 0);
        SetEvent(stillRelease);
        InterlockedExchange(&holdNextWithdrawal, 0);
        if (debugSink == holdOpenUntilAnImportAsks || debugSink == openACameraAsTheImportWithdraws)
            debugSink = sinkBeforeHold;
        if (ghWnd != nullptr) {
            EXPECT_EQ(closeMainWindow(), 0);
        }
        examFileDialogHook = nullptr;
        whileDialogIsOpen = nullptr;
        stillComposedHook = nullptr;
        platform.uninstall();
        removeFolder(testFolder);
    }

    // Starts the program, with the camera plugged in or not, and types the
    // live patient into the edits.
    void start(bool plugged)
    {
        platform.plugged = plugged;
        ASSERT_NE(startMainWindow(), nullptr);
        wcsncpy(lastSavePath, exams.c_str(), SAVE_PATH_CHARS - 1);
        SetDlgItemTextW(ghWnd, IDC_PATIENT_LAST_NAME, LIVE_PATIENT);
        SetDlgItemTextW(ghWnd, IDC_PATIENT_FIRST_NAME, L"first");
        SetDlgItemTextW(ghWnd, IDC_PATIENT_ID, L"17");
        SetDlgItemTextW(ghWnd, IDC_PATIENT_REGION, L"back");
        if (plugged)
            ASSERT_TRUE(framesFlow());
        else
            pumpMessagesFor(300);  // several passes without a camera
    }
    void plugIn()
    {
        platform.plugged = true;
        notifyCameraDevice(DBT_DEVICEARRIVAL);
        ASSERT_TRUE(pumpMessagesUntil([] { return pt != nullptr; }, 5000));
    }
    void unplug()
    {
        platform.plugged = false;
        notifyCameraDevice(DBT_DEVICEREMOVECOMPLETE);
        ASSERT_TRUE(pumpMessagesUntil([] { return pt == nullptr; }, 5000));
        pumpMessagesFor(300);
    }
    // Waits, serving the window, until live frames are copied again.
    bool framesFlow()
    {
        return pumpMessagesUntil([] { return displayState == DISPLAY_PREVIEW && liveFrameShown(); }, 5000) &&
               pumpMessagesUntil([seen = appFrameBuffer[0]] { return liveFrameShown() && appFrameBuffer[0] != seen; },
                                 5000);
    }
    // Waits until frames arrive behind a still (the camera really delivers).
    bool framesArriveBehindTheStill()
    {
        fFrameReceived = 0;
        return pumpMessagesUntil([] { return fFrameReceived == 1; }, 5000);
    }
    void import(const wchar_t* name)
    {
        answerName = name;
        command(IDC_IMPORT_FROM_FILE);
    }
    // The colour picture of the last conversion is that of the file's frame.
    static bool colourPictureIsTheFiles()
    {
        std::vector<uint16_t> frame(FRAME_PIXELS);
        for (int i = 0; i < FRAME_PIXELS; i++)
            frame[i] = fileFrameValue(i);
        std::vector<uint16_t> upscaled(UPSCALE_WIDTH * UPSCALE_HEIGHT);
        std::vector<uint8_t> rgb(UPSCALE_WIDTH * UPSCALE_HEIGHT * 3);
        scaleTemperatureImage(frame.data(), upscaled.data());
        Y16_to_RGB24(rgb.data(), upscaled.data(), UPSCALE_WIDTH, UPSCALE_HEIGHT);
        return std::memcmp(rgb.data(), upscaleDib.bits, rgb.size()) == 0;
    }
    void expectLiveSettingsBack()
    {
        EXPECT_EQ(paletteIndex, LIVE_PALETTE);
        EXPECT_EQ(controlText(IDC_PATIENT_LAST_NAME), LIVE_PATIENT);
        EXPECT_EQ(controlText(IDC_CAPTURE), L"Capture Still");
        EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE));
    }
    // The imported exam a.kelvo is on screen as an imported still.
    void expectImportedStillOfA()
    {
        EXPECT_EQ(displayState, DISPLAY_IMPORTED_STILL);
        EXPECT_EQ(capturePaused, 1u);
        EXPECT_TRUE(fileFrameShown());
        EXPECT_EQ(paletteIndex, (uint32_t)PALETTE_GLOBOW);
        EXPECT_EQ(controlText(IDC_PATIENT_LAST_NAME), L"filea");
        EXPECT_EQ(controlText(IDC_CAPTURE), L"Start New Exam");
        EXPECT_TRUE(controlEnabled(IDC_SAVE_TO_FILE));
    }

    fake::Platform platform;
    std::wstring exams;
};

TEST_F(StillOnScreen, ImportFromThePreviewAlwaysShowsTheFilesFrame)
{
    // The passes before the camera came signalled the still-ready event many
    // times; none of that may count as the hand-over of an import.
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_NO_FATAL_FAILURE(plugIn());
    ASSERT_TRUE(framesFlow());
    for (int round = 0; round < 15; round++) {
        SCOPED_TRACE(round);
        import(L"a.kelvo");
        ASSERT_TRUE(recordedMessageBoxes().empty()) << std::string(recordedMessageBoxes()[0].text.begin(),
                                                                   recordedMessageBoxes()[0].text.end());
        ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
        // Frames keep arriving; none of them reaches the still.
        ASSERT_TRUE(framesArriveBehindTheStill());
        pumpMessagesUntil([] { return newFrame == 0; }, 2000);
        pumpMessagesFor(20);
        EXPECT_TRUE(fileFrameShown());
        EXPECT_TRUE(colourPictureIsTheFiles());

        command(IDC_CAPTURE);
        ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
        ASSERT_TRUE(framesFlow());
    }
}

TEST_F(StillOnScreen, CameraArrivingDuringAnImportedStillLeavesItToBeSaved)
{
    ASSERT_NO_FATAL_FAILURE(start(false));
    import(L"a.kelvo");
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());

    ASSERT_NO_FATAL_FAILURE(plugIn());
    ASSERT_TRUE(framesArriveBehindTheStill());
    pumpMessagesFor(50);
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());

    // The save writes the exam's own frame, under its own name.
    answerName = L"exams\\saved.kelvo";
    command(IDC_SAVE_TO_FILE);
    Bytes saved = readAll(exams + L"saved.kelvo");
    ASSERT_GE(saved.size(), (size_t)FRAME_BYTES);
    for (int i = 0; i < FRAME_PIXELS; i++) {
        uint16_t v;
        std::memcpy(&v, &saved[2 * i], 2);
        ASSERT_EQ(v, fileFrameValue(i)) << "pixel " << i;
    }
    EXPECT_EQ(readAll(testFolder + L"a.kelvo").size(), (size_t)FRAME_BYTES + KELVO_TRAILER_BYTES);

    // Leaving it starts the live preview, with the live settings and nothing
    // to save.
    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
    EXPECT_TRUE(framesFlow());
}

TEST_F(StillOnScreen, UnplugDuringAnImportedStillKeepsItAnImportedStill)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    import(L"a.kelvo");
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());

    ASSERT_NO_FATAL_FAILURE(unplug());
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());

    // Leaving it puts the live settings back, as for any imported still.
    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
    ASSERT_NO_FATAL_FAILURE(plugIn());
    EXPECT_TRUE(framesFlow());
}

TEST_F(StillOnScreen, SecondImportKeepsTheLiveSettingsOfTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    import(L"a.kelvo");
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
    import(L"b.kelvo");
    EXPECT_EQ(displayState, DISPLAY_IMPORTED_STILL);
    EXPECT_EQ(paletteIndex, (uint32_t)PALETTE_RAINBOW);
    EXPECT_EQ(controlText(IDC_PATIENT_LAST_NAME), L"fileb");

    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
    EXPECT_TRUE(framesFlow());
}

TEST_F(StillOnScreen, SettingsStoredDuringAnImportedStillAreTheLiveOnes)
{
    // When Windows ends the session and when the window closes.
    ASSERT_NO_FATAL_FAILURE(start(true));
    import(L"a.kelvo");
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
    const wchar_t* key = settingsKeyPath;

    SendMessageW(ghWnd, WM_QUERYENDSESSION, 0, 0);
    SendMessageW(ghWnd, WM_ENDSESSION, TRUE, 0);
    DWORD stored = 0xDEADBEEF;
    ASSERT_TRUE(readRegistryDword(key, L"Y16 Palette", &stored));
    EXPECT_EQ(stored, LIVE_PALETTE);
    // The exam stays on screen with its own settings.
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
    pumpMessagesUntil([] { return newFrame == 0; }, 2000);
    pumpMessagesFor(20);
    EXPECT_TRUE(colourPictureIsTheFiles());

    writeRegistryDword(key, L"Y16 Palette", 0xDEADBEEF);
    EXPECT_EQ(closeMainWindow(), 0);
    ASSERT_TRUE(readRegistryDword(key, L"Y16 Palette", &stored));
    EXPECT_EQ(stored, LIVE_PALETTE);
}

TEST_F(StillOnScreen, ImportOverACapturedStillAsksFirstAndMakesItAnImportedStill)
{
    // An import over a captured still asks the save reminder first; the file's
    // exam then is an imported still like one imported from the preview, and
    // leaving it puts the live settings back.
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"0");
    struct Case {
        const char* what;
        uint32_t saved;
        uint32_t reminder;
        int answer;
        bool asked;
        bool imported;
    } cases[] = {
        {"unsaved, Cancel", 0, 1, IDCANCEL, true, false},
        {"unsaved, OK", 0, 1, IDOK, true, true},
        {"saved", 1, 1, IDCANCEL, false, true},
        {"reminder off", 0, 0, IDCANCEL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        command(IDC_CAPTURE);
        // The still is drawn, and the button is back once a frame came in behind it.
        ASSERT_TRUE(pumpMessagesUntil(
            [] { return controlText(IDC_CAPTURE) == L"Start New Exam" && controlEnabled(IDC_CAPTURE); }, 5000));
        const uint16_t still = appFrameBuffer[0];
        examSaved = c.saved;
        saveToFileReminder = c.reminder;
        recordMessageBoxes(c.answer);
        const size_t boxes = recordedMessageBoxes().size();
        dialogCalls = 0;

        import(L"a.kelvo");
        ASSERT_EQ(recordedMessageBoxes().size(), boxes + (c.asked ? 1 : 0));
        if (c.asked) {
            const RecordedBox& box = recordedMessageBoxes().back();
            EXPECT_EQ(box.text, L"Continue without Saving Exam?");
            EXPECT_EQ(box.caption, L"Save Exam Reminder");
            EXPECT_EQ(box.type, (UINT)MB_OKCANCEL);
        }
        EXPECT_EQ(dialogCalls, c.imported ? 1 : 0);
        if (c.imported) {
            ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
        } else {
            EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
            EXPECT_EQ(appFrameBuffer[0], still);
        }

        // Back to the preview for the next case.
        examSaved = 1;
        command(IDC_CAPTURE);
        if (c.imported) {
            ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
        }
        ASSERT_TRUE(framesFlow());
    }
}

TEST_F(StillOnScreen, RemoteKeysRightAfterACaptureNeverSaveOrTakeAHalfMadeExam)
{
    // Two presses of the remote 1 to 40 ms apart, as a bouncing key gives
    // them: Page Down twice (capture, then save), or Page Down then Page Up
    // (capture, then discard).
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"0");
    std::mt19937 random(12345);
    for (int round = 0; round < 24; round++) {
        const bool discard = round % 2 == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << (discard ? ", Page Up" : ", Page Down"));
        removeFolder(exams);
        CreateDirectoryW(exams.c_str(), nullptr);
        const size_t linesBefore = capturedDebugLines().size();
        pressKey(VK_NEXT);
        const DWORD gap = 1 + random() % 40;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < gap)
            Sleep(1);
        pressKey(discard ? VK_PRIOR : VK_NEXT);
        pumpMessagesFor(300);

        EXPECT_EQ(captureRequested, 0u) << "a capture request outlived its still";
        if (discard) {
            const std::vector<std::wstring> lines = capturedDebugLines();
            const bool stillDiscarded =
                std::find(lines.begin() + linesBefore, lines.end(),
                          L"dlgCapture: displayState == DISPLAY_CAPTURED_STILL\n") != lines.end();
            if (stillDiscarded) {
                EXPECT_EQ(displayState, DISPLAY_PREVIEW) << "a still nobody asked for followed the discarded one";
            }
        } else {
            const bool filesSaved = !folderNames(exams).empty();
            EXPECT_EQ(examSaved, filesSaved ? 1u : 0u) << "the exam on screen and the files disagree";
            if (filesSaved) {
                std::vector<std::wstring> names = folderNames(exams);
                for (const std::wstring& name : names) {
                    if (name.size() < 6 || name.compare(name.size() - 6, 6, L".kelvo") != 0)
                        continue;
                    Bytes saved = readAll(exams + name);
                    ASSERT_GE(saved.size(), (size_t)FRAME_BYTES);
                    EXPECT_EQ(std::memcmp(saved.data(), appFrameBuffer, FRAME_BYTES), 0)
                        << "the saved frame is not the still's";
                }
            }
        }

        // Back to the live preview for the next round.
        if (displayState == DISPLAY_CAPTURED_STILL) {
            examSaved = 1;
            pressKey(VK_NEXT);
        }
        ASSERT_TRUE(framesFlow());
    }
}

TEST_F(StillOnScreen, NeitherKeyActsOnAStillBeforeItsPictureIsKept)
{
    // The capture thread is held in the first redraw of each still, after its
    // overlays and before its picture is kept for the .bmp, while a bouncing
    // remote key comes. The still may be neither saved nor left then, and the
    // picture saved beside it afterwards is its own, not the last still's.
    platform.camera.fillSample = movingSpotSample;
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"0");
    stillComposedHook = holdStillComposition;
    const size_t pictureBytes = 1472 * 650;  // 650 rows of 490 pixels, 3 bytes each, padded

    for (int round = 0; round < 6; round++) {
        const WPARAM key = round % 2 == 0 ? VK_NEXT : VK_PRIOR;
        SCOPED_TRACE(testing::Message() << "round " << round << (key == VK_NEXT ? ", Page Down" : ", Page Up"));
        removeFolder(exams);
        CreateDirectoryW(exams.c_str(), nullptr);

        InterlockedExchange(&holdNextStill, 1);
        command(IDC_CAPTURE);
        ASSERT_TRUE(pumpMessagesUntil([] { return signalled(stillHeld); }, 5000));
        pressKey(key);
        EXPECT_TRUE(folderNames(exams).empty()) << "saved before its picture was kept";
        EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
        EXPECT_EQ(capturePaused, 1u);
        EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE));
        SetEvent(stillRelease);

        ASSERT_TRUE(pumpMessagesUntil([] { return captureRequested == 0 && controlEnabled(IDC_SAVE_TO_FILE); }, 5000));
        EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
        EXPECT_EQ(examSaved, 0u);

        // Page Down saves it now, with the picture on screen beside it.
        pressKey(VK_NEXT);
        EXPECT_EQ(examSaved, 1u);
        Bytes picture;
        for (const std::wstring& name : folderNames(exams)) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, L".bmp") == 0)
                picture = readAll(exams + name);
        }
        ASSERT_EQ(picture.size(), 54 + pictureBytes);
        EXPECT_EQ(std::memcmp(picture.data() + 54, bmpFileDib.bits, pictureBytes), 0)
            << "the picture beside the exam is not the still's";

        pressKey(VK_NEXT);  // saved: back to the preview
        ASSERT_TRUE(framesFlow());
    }
}

TEST_F(StillOnScreen, ImportWhileAStillIsOnItsWayImportsNothing)
{
    // A countdown that ends while the open dialog is up, and an import right
    // after Capture Still: the import would replace the new still unasked.
    ASSERT_NO_FATAL_FAILURE(start(true));
    struct Case {
        const char* what;
        const wchar_t* delay;
        bool stillComesDuringTheDialog;
    } cases[] = {
        {"countdown of 1 s", L"1", true},
        {"no countdown", L"0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, c.delay);
        const size_t boxes = recordedMessageBoxes().size();
        dialogCalls = 0;
        if (c.stillComesDuringTheDialog) {
            whileDialogIsOpen = [] {
                pumpMessagesUntil([] { return controlText(IDC_CAPTURE) == L"Start New Exam"; }, 5000);
            };
        }
        command(IDC_CAPTURE);
        import(L"a.kelvo");
        whileDialogIsOpen = nullptr;
        EXPECT_EQ(dialogCalls, 0);
        EXPECT_TRUE(debugLineSeen(L"dlgImport: capture in progress\n"));
        EXPECT_EQ(controlText(IDC_STATUS), L"A still is being captured: nothing was imported.");

        // The still comes as asked and stays, unsaved, with the live settings.
        ASSERT_TRUE(pumpMessagesUntil(
            [] { return controlText(IDC_CAPTURE) == L"Start New Exam" && controlEnabled(IDC_CAPTURE); }, 5000));
        EXPECT_EQ(recordedMessageBoxes().size(), boxes);
        EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
        EXPECT_TRUE(liveFrameShown());
        EXPECT_EQ(examSaved, 0u);
        EXPECT_EQ(paletteIndex, LIVE_PALETTE);
        EXPECT_EQ(controlText(IDC_PATIENT_LAST_NAME), LIVE_PATIENT);

        examSaved = 1;
        command(IDC_CAPTURE);
        ASSERT_TRUE(framesFlow());
    }
}

TEST_F(StillOnScreen, ImportWaitingWhileTheCameraOpensGetsItsFirstFrame)
{
    // The capture thread is held as it starts to open the camera until the
    // import has asked for a frame; the camera's first frame answers it.
    ASSERT_NO_FATAL_FAILURE(start(false));
    sinkBeforeHold = debugSink;
    debugSink = holdOpenUntilAnImportAsks;
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        const size_t boxes = recordedMessageBoxes().size();
        InterlockedExchange(&holdNextOpen, 1);
        platform.plugged = true;
        notifyCameraDevice(DBT_DEVICEARRIVAL);
        ASSERT_TRUE(pumpMessagesUntil([] { return signalled(openHeld); }, 5000));

        import(L"a.kelvo");
        EXPECT_EQ(recordedMessageBoxes().size(), boxes) << "the import was refused";
        ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
        ASSERT_TRUE(framesArriveBehindTheStill());

        command(IDC_CAPTURE);
        ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
        ASSERT_TRUE(framesFlow());
        ASSERT_NO_FATAL_FAILURE(unplug());
    }
}

int progressPosition()
{
    return static_cast<int>(SendDlgItemMessageW(ghWnd, IDC_PROGRESS, PBM_GETPOS, 0, 0));
}

TEST_F(StillOnScreen, PageDownOnThePictureWithoutACameraSavesNothing)
{
    // Without a camera the picture on screen is no still that anybody
    // captured: at a start without a camera it is all zeros, and after a
    // still was left unsaved and the camera unplugged it is the last live
    // frame. Page Down saves neither.
    struct Case {
        const char* what;
        bool stillLeftFirst;
    } cases[] = {
        {"started without a camera", false},
        {"a still left unsaved, then the camera unplugged", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start(c.stillLeftFirst));
        if (c.stillLeftFirst) {
            SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"0");
            command(IDC_CAPTURE);
            ASSERT_TRUE(
                pumpMessagesUntil([] { return captureRequested == 0 && controlEnabled(IDC_SAVE_TO_FILE); }, 5000));
            const size_t boxes = recordedMessageBoxes().size();
            command(IDC_CAPTURE);  // "Start New Exam", OK to the reminder
            ASSERT_EQ(recordedMessageBoxes().size(), boxes + 1);
            ASSERT_TRUE(framesFlow());
            ASSERT_NO_FATAL_FAILURE(unplug());
        }
        ASSERT_EQ(displayState, DISPLAY_CAPTURED_STILL);
        ASSERT_EQ(capturePaused, 0u);
        ASSERT_EQ(examSaved, 0u);

        pressKey(VK_NEXT);
        pumpMessagesFor(100);
        EXPECT_TRUE(folderNames(exams).empty()) << "an exam was saved";
        EXPECT_EQ(examSaved, 0u);
        EXPECT_EQ(controlText(IDC_STATUS), L"No still to save.");
        EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE));
        EXPECT_EQ(closeMainWindow(), 0);
    }
}

TEST_F(StillOnScreen, CaptureWaitingForACameraGetsItsStillFromTheCameraOnly)
{
    // The camera is unplugged during a countdown, which then runs out: the
    // request waits for a camera. A redraw meanwhile (a palette click) is no
    // still's first; the camera's first frame, once it is back, is the still.
    platform.camera.fillSample = movingSpotSample;
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"2");
    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(unplug());
    ASSERT_EQ(capturePaused, 0u) << "the still came before the camera was unplugged";
    ASSERT_TRUE(pumpMessagesUntil([] { return captureDelayCountdown <= 0; }, 5000));

    command(IDC_PALETTE_RAINBOW);
    ASSERT_TRUE(pumpMessagesUntil([] { return newFrame == 0; }, 2000));
    pumpMessagesFor(200);
    EXPECT_EQ(paletteIndex, (uint32_t)PALETTE_RAINBOW);
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE)) << "the picture without a camera became savable";
    EXPECT_EQ(captureRequested, 1u);

    ASSERT_NO_FATAL_FAILURE(plugIn());
    ASSERT_TRUE(pumpMessagesUntil(
        [] { return captureRequested == 0 && controlEnabled(IDC_SAVE_TO_FILE) && controlEnabled(IDC_CAPTURE); },
        5000));
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    EXPECT_EQ(capturePaused, 1u);
    EXPECT_TRUE(liveFrameShown());
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Start New Exam");

    // It is saved with its own frame and its own picture.
    const Bytes still(reinterpret_cast<const uint8_t*>(appFrameBuffer),
                      reinterpret_cast<const uint8_t*>(appFrameBuffer) + FRAME_BYTES);
    pressKey(VK_NEXT);
    EXPECT_EQ(controlText(IDC_STATUS), L"File Saved!");
    for (const std::wstring& name : folderNames(exams)) {
        const Bytes saved = readAll(exams + name);
        if (name.size() > 6 && name.compare(name.size() - 6, 6, L".kelvo") == 0) {
            ASSERT_GE(saved.size(), (size_t)FRAME_BYTES);
            EXPECT_TRUE(std::equal(still.begin(), still.end(), saved.begin())) << "not the still's frame";
        } else {
            ASSERT_EQ(saved.size(), 54u + 1472 * 650);
            EXPECT_EQ(std::memcmp(saved.data() + 54, bmpFileDib.bits, 1472 * 650), 0) << "not the still's picture";
        }
    }
    EXPECT_EQ(folderNames(exams).size(), 2u);
}

TEST_F(StillOnScreen, ImportWithoutACameraEndsAWaitingCapture)
{
    // A capture request that waits for a camera does not hold up an import:
    // the import ends it and imports. The camera that comes back afterwards
    // gives the live preview, not a still that nobody asked for any more.
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"2");
    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(unplug());

    import(L"a.kelvo");
    EXPECT_EQ(dialogCalls, 1);
    EXPECT_TRUE(recordedMessageBoxes().empty());
    ASSERT_NO_FATAL_FAILURE(expectImportedStillOfA());
    EXPECT_EQ(captureRequested, 0u);
    EXPECT_TRUE(controlEnabled(IDC_CAPTURE));
    EXPECT_EQ(progressPosition(), 0);
    // The countdown's timer has stopped.
    const int32_t countdown = captureDelayCountdown;
    pumpMessagesFor(2300);
    EXPECT_EQ(captureDelayCountdown, countdown);

    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(expectLiveSettingsBack());
    ASSERT_NO_FATAL_FAILURE(plugIn());
    ASSERT_TRUE(framesFlow());
    pumpMessagesFor(300);
    EXPECT_EQ(displayState, DISPLAY_PREVIEW) << "a still nobody asked for";
    EXPECT_EQ(capturePaused, 0u);
    EXPECT_TRUE(controlEnabled(IDC_CAPTURE));
}

TEST_F(StillOnScreen, ACameraOpeningAsTheImportEndsAWaitingCaptureKeepsItsStill)
{
    // The user-interface thread is held as the import is about to end a
    // capture request that waits for a camera, while a camera opens and the
    // capture thread freezes its first frame for that request. The still that
    // came wins: it is drawn as a captured still and nothing is imported.
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"1");
    command(IDC_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(unplug());
    ASSERT_TRUE(pumpMessagesUntil([] { return captureDelayCountdown <= 0; }, 5000));

    platformToPlug = &platform;
    sinkBeforeHold = debugSink;
    debugSink = openACameraAsTheImportWithdraws;
    InterlockedExchange(&holdNextWithdrawal, 1);
    import(L"a.kelvo");
    debugSink = sinkBeforeHold;
    ASSERT_EQ(holdNextWithdrawal, 0) << "the import did not try to end the capture";
    EXPECT_EQ(dialogCalls, 0);
    EXPECT_EQ(controlText(IDC_STATUS), L"A still is being captured: nothing was imported.");

    ASSERT_TRUE(pumpMessagesUntil(
        [] { return captureRequested == 0 && controlEnabled(IDC_SAVE_TO_FILE) && controlEnabled(IDC_CAPTURE); },
        5000));
    EXPECT_TRUE(recordedMessageBoxes().empty());
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    EXPECT_EQ(capturePaused, 1u);
    EXPECT_TRUE(liveFrameShown());
    EXPECT_EQ(examSaved, 0u);
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_EQ(controlText(IDC_PATIENT_LAST_NAME), LIVE_PATIENT);
}

TEST_F(StillOnScreen, AStillLeftBeforeItsFirstRedrawLeavesItsRequestStanding)
{
    // With Test Background on, a still gets no first redraw while the mode
    // lasts. Left then, its request stands as before the freeze: the next
    // frame becomes the still, and its first redraw comes once the mode is off.
    ASSERT_NO_FATAL_FAILURE(start(true));
    SetDlgItemTextW(ghWnd, IDC_CAPTURE_DELAY, L"0");
    testBackground = 1;
    command(IDC_CAPTURE);
    ASSERT_TRUE(pumpMessagesUntil([] { return capturePaused == 1 && controlEnabled(IDC_CAPTURE); }, 5000));
    EXPECT_NE(captureRequested, 0u);
    EXPECT_FALSE(controlEnabled(IDC_SAVE_TO_FILE));
    const uint16_t firstStill = appFrameBuffer[0];

    command(IDC_CAPTURE);  // OK to the reminder
    ASSERT_TRUE(pumpMessagesUntil([firstStill] { return capturePaused == 1 && appFrameBuffer[0] != firstStill; }, 5000))
        << "no still followed";
    EXPECT_EQ(displayState, DISPLAY_CAPTURED_STILL);

    testBackground = 0;
    SetEvent(hEvent_UpdateDisplay);
    ASSERT_TRUE(
        pumpMessagesUntil([] { return captureRequested == 0 && controlEnabled(IDC_SAVE_TO_FILE); }, 5000));
    EXPECT_EQ(controlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_TRUE(liveFrameShown());
}

}  // namespace

// Saving and importing exams through the real routines and the real main
// window (the file dialogs and, where a failure is wanted, the file writes are
// answered by the test): file names under the three filters, the exam and
// picture files byte by byte, the quick save, the patient-field boxes, failed
// writes, and the import's hand-over with the capture thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "testFiles.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/kelvoFile.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/examSave.h"
#include "workstation/win/importBackup.h"
#include "workstation/win/programEntry.h"

namespace {

// What the file dialog answers: a file name relative to the test folder (or a
// full path), the filter chosen, or a cancel.
struct DialogAnswer {
    // Taken as is when it holds a backslash, else joined to testFolder; so "exam" lands in the
    // test folder and a full path lands wherever it names.
    std::wstring name;
    // The filter number the dialog reports back, counted from 1 as the filter string lists them: 1
    // for exam files, 2 for raw frames, 3 for all files.
    DWORD filterIndex = 1;
    // When set, the hook returns FALSE, as the common dialog does when the user cancels, and
    // leaves the file buffer untouched.
    bool cancel = false;
};
// Read by answerDialog on each call; every fixture's SetUp resets it, so one test's answer never
// reaches the next.
DialogAnswer answer;
// Counts both save and open dialogs, since dlgSave and dlgImport go through the same hook.
int dialogCalls = 0;
// A plain struct copy taken before the hook writes its answer, so hwndOwner, Flags and
// nFilterIndex are the values the routine passed in.
OPENFILENAMEW lastDialog;
// Copied before the answer overwrites lpstrFile, so it holds the name the routine proposed, not
// the one chosen.
std::wstring lastDialogFile;
// A null initial folder is recorded as an empty string, so comparing it with testFolder fails
// instead of reading through a null pointer.
std::wstring lastInitialDir;
// Ends in a separator: names are joined to it directly, both here and in the fixtures' path().
std::wstring testFolder;

// Installed as examFileDialogHook; it records what the routine asked and answers in place of the
// common file dialog.
BOOL answerDialog(OPENFILENAMEW* ofn, bool)
{
    ++dialogCalls;
    lastDialog = *ofn;
    lastDialogFile = ofn->lpstrFile;
    lastInitialDir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
    if (answer.cancel)
        return FALSE;
    // Example: name "exam" gives testFolder + "exam"; a name such as other + "exam", already
    // holding a backslash, is used unchanged.
    std::wstring path = answer.name.find(L'\\') == std::wstring::npos ? testFolder + answer.name : answer.name;
    // wcsncpy leaves no terminator when the path fills the buffer, so the next line writes one
    // into the last slot.
    wcsncpy(ofn->lpstrFile, path.c_str(), ofn->nMaxFile - 1);
    ofn->lpstrFile[ofn->nMaxFile - 1] = 0;
    // Setting the filter here decides which extension dlgSave adds, as the filter cases show.
    ofn->nFilterIndex = answer.filterIndex;
    return TRUE;
}

// A write that fails for one size of write (the frame, the trailer...).
DWORD failingWriteSize = 0;
// Installed as examFileWriteHook. The frame (38400), the trailer (300) and the picture bits
// (956800) are written with different sizes, so one size picks exactly one write to fail.
BOOL failOneWrite(HANDLE file, const void* data, DWORD size, DWORD* written)
{
    // ERROR_DISK_FULL and zero bytes written make the failure look like a real full disk to the
    // caller.
    if (size == failingWriteSize) {
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // Any other size goes to the real WriteFile, so the writes around the failing one still land.
    return WriteFile(file, data, size, written, nullptr);
}

// Reads four bytes little-endian. The top byte is cast first: as a promoted int, a byte of 0x80 or
// more shifted left 24 would overflow a signed int.
uint32_t le32(const Bytes& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// With id 0 it reads the window's own caption, the main window's title here; otherwise the text of
// the child with that id.
std::wstring windowText(HWND window, int id = 0)
{
    wchar_t text[600] = {};
    if (id == 0)
        GetWindowTextW(window, text, 600);
    else
        GetDlgItemTextW(window, id, text, 600);
    return text;
}

// Fills the four patient edits that the save validates, names the exam after and stores in the
// trailer.
void setPatientEdits(HWND window, const wchar_t* last, const wchar_t* first, const wchar_t* id,
                     const wchar_t* region)
{
    SetDlgItemTextW(window, IDC_PATIENT_LAST_NAME, last);
    SetDlgItemTextW(window, IDC_PATIENT_FIRST_NAME, first);
    SetDlgItemTextW(window, IDC_PATIENT_ID, id);
    SetDlgItemTextW(window, IDC_PATIENT_REGION, region);
}

// Values run from 29000 to 29899; a new seed shifts the pattern so every pixel changes, which lets
// a test tell a rewritten frame from the old one.
void fillFrame(uint16_t seed)
{
    // Fills FRAME_PIXELS values of the shared frame buffer, the 38400 bytes at the start of every
    // exam file.
    for (int i = 0; i < FRAME_PIXELS; ++i)
        appFrameBuffer[i] = static_cast<uint16_t>(29000 + (i * 7 + seed) % 900);
}

// Stride of a 490-pixel 24-bit row: 1470 bytes padded to 1472; times 650 rows gives 956800 bytes,
// the picture's pixel data.
void fillPicture()
{
    size_t bytes = static_cast<size_t>(dibStride(490)) * 650;
    // Byte i gets i * 13 + 1, so a picture written from the wrong offset or with a dropped row
    // does not compare equal.
    for (size_t i = 0; i < bytes; ++i)
        bmpFileDib.bits[i] = static_cast<uint8_t>(i * 13 + 1);
}

class ExamSave : public ::testing::Test {
protected:
    // Each test runs against a real main window, with dialogs, writes and message boxes answered
    // by the test.
    void SetUp() override
    {
        useTestSettingsKey();
        window = startMainWindow();
        ASSERT_NE(window, nullptr);
        // Lets the new main window handle its start-up messages before the test drives it.
        pumpMessagesFor(200);
        // Every message box is recorded and answered with IDOK until a test picks another answer.
        recordMessageBoxes(IDOK);
        testFolder = makeTestFolder(L"examSave");
        // The quick save writes into lastSavePath, so pointing it at the fresh folder keeps every
        // file inside it.
        wcsncpy(lastSavePath, testFolder.c_str(), SAVE_PATH_CHARS - 1);
        answer = DialogAnswer();
        dialogCalls = 0;
        examFileDialogHook = answerDialog;
        examFileWriteHook = nullptr;
        // Fixed so the proposed name is the same in every run: the name uses year, month, day,
        // hour, minute and second, but not the day of week or the last field.
        examTime = ExamTime{2024, 3, 6, 2, 9, 5, 3, 120};
        // The edits give the name's first four parts, "last_first_17_back".
        setPatientEdits(window, L"last", L"first", L"17", L"back");
        fillFrame(0);
        // Gives the picture buffer known bytes for the byte-by-byte checks of the picture file.
        fillPicture();
        // A captured still is held, as a save needs: the capture thread then
        // leaves the frame and the display state alone.
        displayState = DISPLAY_CAPTURED_STILL;
        // With the capture paused the frame buffer holds still while the test fills and compares
        // it.
        capturePaused = 1;
        saveToFileReminder = 0;
        examSaved = 0;
        // Cleared so the success tests can see the routine set the exam and picture paths.
        examFilePath[0] = 0;
        bmpFilePath[0] = 0;
    }
    void TearDown() override
    {
        // Hooks are cleared before the window closes, so nothing after the test reaches this
        // file's answer functions.
        examFileDialogHook = nullptr;
        examFileWriteHook = nullptr;
        closeMainWindow();
        // Every file a test made goes with its folder, so each test starts from an empty folder.
        removeFolder(testFolder);
    }
    // Joined without a separator, relying on testFolder ending in one.
    std::wstring path(const wchar_t* name) const { return testFolder + name; }
    HWND window = nullptr;
};

TEST_F(ExamSave, SaveWritesTheExamAndItsPicture)
{
    // Set to known numbers so the trailer checks below find them at fixed offsets.
    paletteIndex = 2;
    hotZoneWidth = 23;
    C1 = {61, 12};
    answer.name = L"exam";
    // The second argument 1 shows the Save As dialog; 0, used in the quick-save tests, saves
    // without asking.
    dlgSave(window, 1);

    // The dialog: owner, proposed name, filters, flags and the save folder.
    EXPECT_EQ(1, dialogCalls);
    EXPECT_EQ(window, lastDialog.hwndOwner);
    // The proposed name joins the four patient fields and the exam time with underscores, and has
    // no extension.
    EXPECT_EQ(L"last_first_17_back_20240302_090503", lastDialogFile);
    EXPECT_EQ(testFolder, lastInitialDir);
    // The same flags as the open dialog's, plus the bit the replacement tests name as
    // OFN_OVERWRITEPROMPT.
    EXPECT_EQ(0x200806u, lastDialog.Flags);
    // Zero is what the routine handed in; the hook sets the chosen filter only on its answer.
    EXPECT_EQ(0u, lastDialog.nFilterIndex);
    EXPECT_EQ(MAX_PATH, static_cast<int>(lastDialog.nMaxFile));
    // sizeof a wide literal counts every wchar_t including the final terminator, so the whole
    // double-terminated filter list is compared.
    EXPECT_EQ(0, std::memcmp(lastDialog.lpstrFilter,
                             L"Kelvo Files (*.kelvo)\0*.kelvo\0Y16 Files (*.y16)\0*.y16\0All Files (*.*)\0*.*\0",
                             sizeof(L"Kelvo Files (*.kelvo)\0*.kelvo\0Y16 Files (*.y16)\0*.y16\0All Files (*.*)\0*.*\0")));

    Bytes exam = readAll(path(L"exam.kelvo"));
    // 38400 bytes of frame (160 by 120 samples of two bytes) plus a 300-byte trailer.
    ASSERT_EQ(38700u, exam.size());
    EXPECT_EQ(0, std::memcmp(exam.data(), appFrameBuffer, 38400));
    // The trailer opens with the version, 5, read as 32 bits little-endian.
    EXPECT_EQ(5u, le32(exam, 38400));
    // Last name at trailer offset 4 in 32 bytes; first name, ID, palette index (offset 84),
    // hot-zone width (112), C1.x (168) and region (268 to 300) follow.
    EXPECT_EQ(0, std::memcmp(&exam[38404], "last\0", 5));
    EXPECT_EQ(2u, le32(exam, 38484));
    EXPECT_EQ(23u, le32(exam, 38512));
    EXPECT_EQ(61u, le32(exam, 38568));
    EXPECT_EQ(0, std::memcmp(&exam[38668], "back\0", 5));

    Bytes bmp = readAll(path(L"exam.bmp"));
    // 956800 bytes of pixels after a 14-byte file header and a 40-byte info header: 54 + 956800 =
    // 956854.
    ASSERT_EQ(956854u, bmp.size());
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    // The file size field, then two reserved words read as one zero, then the pixel offset 54.
    EXPECT_EQ(956854u, le32(bmp, 2));
    EXPECT_EQ(0u, le32(bmp, 6));
    EXPECT_EQ(54u, le32(bmp, 10));
    EXPECT_EQ(40u, le32(bmp, 14));
    EXPECT_EQ(490u, le32(bmp, 18));
    EXPECT_EQ(650u, le32(bmp, 22));
    // Planes and bit count packed in one read: low word 1, high word 0x18 = 24.
    EXPECT_EQ(0x00180001u, le32(bmp, 26)); // 1 plane, 24 bits
    // No compression, then the image size 956800, then four zero fields up to the pixel data.
    EXPECT_EQ(0u, le32(bmp, 30));
    EXPECT_EQ(956800u, le32(bmp, 34));
    for (size_t at = 38; at < 54; at += 4)
        EXPECT_EQ(0u, le32(bmp, at)) << at;
    EXPECT_EQ(0, std::memcmp(&bmp[54], bmpFileDib.bits, 956800));

    // The success actions.
    EXPECT_EQ(L"File Saved!", windowText(ghWnd, IDC_STATUS));
    EXPECT_EQ(1u, examSaved);
    EXPECT_EQ(path(L"exam.kelvo"), examFilePath);
    EXPECT_EQ(path(L"exam.bmp"), bmpFilePath);
    EXPECT_EQ(testFolder, lastSavePath);
    // A saved exam enables sending and copying.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ghWnd, IDC_SEND)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ghWnd, IDC_COPY_TO_CLIPBOARD)));
    // A successful save clears the note attached to mail.
    EXPECT_STREQ(L"", emailNote);
    EXPECT_EQ(std::wstring(windowTitle) + L" (exam.kelvo)", windowText(window));
    // A save with no problem shows no message box.
    EXPECT_TRUE(recordedMessageBoxes().empty());
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(2u, folderNames(testFolder).size());
}

TEST_F(ExamSave, NamesUnderTheThreeFilters)
{
    struct Case { const wchar_t* chosen; DWORD filter; const wchar_t* exam; long long size; const wchar_t* bmp; };
    // Filter 1 adds ".kelvo" unless the name already ends so, in any case; filter 2 does the same
    // with ".y16"; filter 3 keeps the name. Only filter 1 writes the 300-byte trailer, hence 38400
    // for the others.
    const Case cases[] = {
        {L"exam", 1, L"exam.kelvo", 38700, L"exam.bmp"},
        {L"EXAM2.KELVO", 1, L"EXAM2.KELVO", 38700, L"EXAM2.bmp"},
        {L"exam3.y16", 1, L"exam3.y16.kelvo", 38700, L"exam3.y16.bmp"},
        {L"raw", 2, L"raw.y16", 38400, L"raw.bmp"},
        {L"raw2.Y16", 2, L"raw2.Y16", 38400, L"raw2.bmp"},
        {L"scan.raw", 3, L"scan.raw", 38400, L"scan.bmp"},
    };
    for (const Case& c : cases) {
        // Read per case because each filter-1 save changes the title.
        std::wstring titleBefore = windowText(window);
        answer.name = c.chosen;
        answer.filterIndex = c.filter;
        dlgSave(window, 1);
        EXPECT_EQ(path(c.exam), examFilePath) << c.chosen;
        EXPECT_EQ(c.size, fileSize(path(c.exam))) << c.chosen;
        EXPECT_EQ(path(c.bmp), bmpFilePath) << c.chosen;
        // The picture is written at full size under every filter.
        EXPECT_EQ(956854, fileSize(path(c.bmp))) << c.chosen;
        // Only an exam saved with its trailer puts its name in the title; raw frames leave it as
        // it was.
        if (c.filter == 1)
            EXPECT_NE(titleBefore, windowText(window)) << c.chosen;
        else
            EXPECT_EQ(titleBefore, windowText(window)) << c.chosen;
    }
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(ExamSave, ExamInAFolderWithADotGetsItsPictureBeside)
{
    // A dot in a folder name must not be taken as the file's extension, or the picture would be
    // named after the folder.
    std::wstring dotted = testFolder + L"exam.data\\";
    CreateDirectoryW(dotted.c_str(), nullptr);
    answer.name = dotted + L"last_first_17_back_20240302_090503";
    dlgSave(window, 1);
    EXPECT_EQ(38700, fileSize(dotted + L"last_first_17_back_20240302_090503.kelvo"));
    EXPECT_EQ(956854, fileSize(dotted + L"last_first_17_back_20240302_090503.bmp"));
    // The save folder follows the folder the file went into.
    EXPECT_EQ(dotted, lastSavePath);
}

TEST_F(ExamSave, QuickSaveUsesTheSaveFolderAndTheProposedName)
{
    // Quick save: no dialog, the proposed name, the save folder.
    dlgSave(window, 0);
    EXPECT_EQ(0, dialogCalls);
    EXPECT_EQ(38700, fileSize(path(L"last_first_17_back_20240302_090503.kelvo")));
    EXPECT_EQ(956854, fileSize(path(L"last_first_17_back_20240302_090503.bmp")));
    EXPECT_EQ(testFolder, lastSavePath);
    EXPECT_EQ(1u, examSaved);

    // An exam of that name is already there: it is kept, and nothing is saved.
    Bytes old = readAll(path(L"last_first_17_back_20240302_090503.kelvo"));
    examSaved = 0;
    // A new frame, so an exam rewritten by the second save would differ from the old bytes.
    fillFrame(77);
    dlgSave(window, 0);
    Bytes exam = readAll(path(L"last_first_17_back_20240302_090503.kelvo"));
    ASSERT_EQ(38700u, exam.size());
    EXPECT_EQ(old, exam);
    // The frame on file differs from the buffer, so the second save wrote nothing.
    EXPECT_NE(0, std::memcmp(exam.data(), appFrameBuffer, 38400));
    ASSERT_EQ(1u, recordedMessageBoxes().size());
    EXPECT_EQ(L"Save Exam", recordedMessageBoxes().back().caption);
    EXPECT_EQ(0u, examSaved);
}

TEST_F(ExamSave, ExistingExamIsReplacedOnlyWhenThePractitionerSaysSo)
{
    // The exams already there live in a folder of their own, so that a save
    // into it would move the save folder. A picture may also be there without
    // its exam (another file's picture, or one left behind).
    const std::wstring other = testFolder + L"other\\";
    // The save moves lastSavePath to "other" only when it writes, which tells replaced from kept
    // cases apart.
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    const Bytes oldExam(38700, 0x33);
    const Bytes oldPicture(64, 0x44);
    const std::wstring question = L"\"exam.kelvo\" already exists.\nDo you want to replace it?";
    struct Case {
        const char* what;
        int useSaveDlg;
        const wchar_t* chosen;  // what the save dialog returns
        DWORD filter;
        int answer;
        const wchar_t* existing;  // the exam (there unless examGone), and its picture
        const wchar_t* picture;
        bool examGone;
        const wchar_t* caption;   // of the box shown, or none
        std::wstring text;
        bool replaced;
    };
    const Case cases[] = {
        {"extension added, No", 1, L"exam", 1, IDNO, L"other\\exam.kelvo", L"other\\exam.bmp", false,
         L"Confirm Save As", question, false},
        {"extension added, Yes", 1, L"exam", 1, IDYES, L"other\\exam.kelvo", L"other\\exam.bmp", false,
         L"Confirm Save As", question, true},
        {"raw frame, No", 1, L"raw", 2, IDNO, L"other\\raw.y16", L"other\\raw.bmp", false, L"Confirm Save As",
         L"\"raw.y16\" already exists.\nDo you want to replace it?", false},
        // The dialog asked about the very name it returned.
        {"name as returned", 1, L"exam.kelvo", 1, IDNO, L"other\\exam.kelvo", L"other\\exam.bmp", false, nullptr, L"",
         true},
        {"picture alone, No", 1, L"exam.kelvo", 1, IDNO, L"other\\exam.kelvo", L"other\\exam.bmp", true,
         L"Confirm Save As", L"\"exam.bmp\" already exists.\nDo you want to replace it?", false},
        {"picture alone, Yes", 1, L"exam", 1, IDYES, L"other\\exam.kelvo", L"other\\exam.bmp", true,
         L"Confirm Save As", L"\"exam.bmp\" already exists.\nDo you want to replace it?", true},
        {"quick save", 0, nullptr, 1, IDOK, L"last_first_17_back_20240302_090503.kelvo",
         L"last_first_17_back_20240302_090503.bmp", false, L"Save Exam",
         L"A file named \"last_first_17_back_20240302_090503.kelvo\" is already in the save folder, so this exam "
         L"was not saved.\n\nUse Save to File to save it under another name.",
         false},
        {"quick save, picture alone", 0, nullptr, 1, IDOK, L"last_first_17_back_20240302_090503.kelvo",
         L"last_first_17_back_20240302_090503.bmp", true, L"Save Exam",
         L"A file named \"last_first_17_back_20240302_090503.bmp\" is already in the save folder, so this exam "
         L"was not saved.\n\nUse Save to File to save it under another name.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.examGone) {
            ASSERT_TRUE(writeAllBytes(path(c.existing), oldExam));
        }
        ASSERT_TRUE(writeAllBytes(path(c.picture), oldPicture));
        if (c.chosen != nullptr)
            answer.name = other + c.chosen;
        answer.filterIndex = c.filter;
        // Sets the answer for this case's box, and the count is taken after it.
        recordMessageBoxes(c.answer);
        const size_t boxes = recordedMessageBoxes().size();
        // Reset per case, since a replaced case moves the save folder to "other".
        wcsncpy(lastSavePath, testFolder.c_str(), SAVE_PATH_CHARS - 1);
        examFilePath[0] = 0;
        examSaved = 0;
        SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
        // The seed follows the box count, so each case's frame differs from the files left by the
        // cases before.
        fillFrame(static_cast<uint16_t>(boxes + 3));

        dlgSave(window, c.useSaveDlg);

        if (c.useSaveDlg == 1) {
            // Every Save As passes the overwrite prompt, whatever the routine asks after.
            EXPECT_TRUE(lastDialog.Flags & OFN_OVERWRITEPROMPT);
        }
        if (c.caption == nullptr) {
            EXPECT_EQ(boxes, recordedMessageBoxes().size());
        } else {
            ASSERT_EQ(boxes + 1, recordedMessageBoxes().size());
            const RecordedBox& box = recordedMessageBoxes().back();
            EXPECT_EQ(c.caption, box.caption);
            EXPECT_EQ(c.text, box.text);
            // A question for Save As, an error for the quick save.
            EXPECT_EQ(c.useSaveDlg == 1 ? static_cast<UINT>(MB_YESNO | MB_ICONWARNING)
                                        : static_cast<UINT>(MB_OK | MB_ICONERROR),
                      box.type);
        }
        const Bytes exam = readAll(path(c.existing));
        if (c.replaced) {
            ASSERT_GE(exam.size(), 38400u);
            EXPECT_EQ(0, std::memcmp(exam.data(), appFrameBuffer, 38400));
            EXPECT_EQ(956854, fileSize(path(c.picture)));
            EXPECT_EQ(L"File Saved!", windowText(ghWnd, IDC_STATUS));
            EXPECT_EQ(1u, examSaved);
            EXPECT_EQ(path(c.existing), examFilePath);
            EXPECT_EQ(other, lastSavePath);
        } else {
            // With the exam gone and kept away, readAll of the absent file is expected to give
            // empty bytes.
            EXPECT_EQ(c.examGone ? Bytes() : oldExam, exam);
            EXPECT_EQ(oldPicture, readAll(path(c.picture)));
            EXPECT_EQ(L"", windowText(ghWnd, IDC_STATUS));
            EXPECT_EQ(0u, examSaved);
            EXPECT_STREQ(L"", examFilePath);
            EXPECT_EQ(testFolder, lastSavePath);
        }
        // The files and the folder "other", and no temporary file.
        const size_t files = c.examGone && !c.replaced ? 1 : 2;
        EXPECT_EQ(files + 1, folderNames(testFolder).size() + folderNames(other).size());
        // The files are removed so the next case starts with only what it writes.
        DeleteFileW(path(c.existing).c_str());
        DeleteFileW(path(c.picture).c_str());
    }
}

TEST_F(ExamSave, InvalidPatientFieldStopsTheSave)
{
    // Each case has one bad field; the others are valid, so the focus shows which field was
    // checked.
    struct Case { const wchar_t* last; const wchar_t* id; const wchar_t* region; int focus; const wchar_t* first; };
    const Case cases[] = {
        {L"Jo<e", L"1?", L"back", IDC_PATIENT_LAST_NAME, L"The [ Last Name ] field contains an invalid character."},
        {L"Joe", L"1?", L"back", IDC_PATIENT_ID, L"The [ ID # ] field contains an invlaid character."},
        {L"Joe", L"17", L"a\\..\\b", IDC_PATIENT_REGION, L"The [ Region ] field contains an invalid character."},
    };
    size_t boxes = 0;
    for (const Case& c : cases) {
        setPatientEdits(window, c.last, L"first", c.id, c.region);
        // Focus is put elsewhere first, so the check below proves the routine moved it to the bad
        // field.
        SetFocus(GetDlgItem(window, IDC_CAPTURE));
        dlgSave(window, 1);
        ASSERT_EQ(++boxes, recordedMessageBoxes().size()) << c.first;
        const RecordedBox& box = recordedMessageBoxes().back();
        EXPECT_EQ(L"Invalid character entered...", box.caption);
        EXPECT_EQ(0u, box.text.find(std::wstring(c.first) + L"\n\nList of invalid characters:\n")) << c.first;
        // The box lists the invalid characters after the field's sentence and ends with the same
        // instruction for each field.
        EXPECT_NE(std::wstring::npos, box.text.find(L"* (asterisk)\n\nSelect OK to edit and remove the invalid character."));
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), box.type);
        EXPECT_EQ(GetDlgItem(window, c.focus), GetFocus()) << c.first;
        // The fields hold the edits' text, and nothing was asked or written.
        EXPECT_STREQ(c.last, patientLastName);
    }
    // Validation stops the save before the dialog opens, and no file is written.
    EXPECT_EQ(0, dialogCalls);
    EXPECT_TRUE(folderNames(testFolder).empty());
    EXPECT_EQ(0u, examSaved);
}

// Puts a text on the clipboard, as another program's copy does.
void copyToClipboard(HWND owner, const std::wstring& text)
{
    // An ASSERT in a void function returns from it, leaving the clipboard untouched.
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // The terminator is included, as CF_UNICODETEXT text must end with one.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the clipboard owns the memory, so it is not freed here.
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
}

TEST_F(ExamSave, PatientEditsTakeNoMoreThanTheExamKeeps)
{
    struct Case { int id; size_t keeps; size_t trailerAt; };
    // Each edit keeps one character less than its trailer field (32, 32, 16, 32 bytes), leaving
    // room for the terminator; trailerAt is the field's offset in the file.
    const Case cases[] = {
        {IDC_PATIENT_LAST_NAME, 31, 38404},
        {IDC_PATIENT_FIRST_NAME, 31, 38436},
        {IDC_PATIENT_ID, 15, 38468},
        {IDC_PATIENT_REGION, 31, 38668},
    };
    // 40 characters, more than any edit keeps.
    const std::wstring typed = L"abcdefghijklmnopqrstuvwxyzabcdefghijklmn";
    const std::wstring pasted = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND edit = GetDlgItem(window, c.id);
        SetWindowTextW(edit, L"");
        for (wchar_t ch : typed)
            SendMessageW(edit, WM_CHAR, ch, 1);
        EXPECT_EQ(typed.substr(0, c.keeps), windowText(edit));
    }
    copyToClipboard(window, pasted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND edit = GetDlgItem(window, c.id);
        // Selects all of the text so the paste replaces it rather than adding to it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_PASTE, 0, 0);
        EXPECT_EQ(pasted.substr(0, c.keeps), windowText(edit));
    }

    // The quick save names the exam and fills its trailer with what is shown.
    dlgSave(window, 0);
    // The name is built from the edits' texts, so the file is found only if the save used exactly
    // what is shown.
    const std::wstring name = windowText(window, IDC_PATIENT_LAST_NAME) + L"_" +
                              windowText(window, IDC_PATIENT_FIRST_NAME) + L"_" +
                              windowText(window, IDC_PATIENT_ID) + L"_" +
                              windowText(window, IDC_PATIENT_REGION) + L"_20240302_090503.kelvo";
    const Bytes exam = readAll(path(name.c_str()));
    ASSERT_EQ(38700u, exam.size()) << "no exam under the name shown";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Read up to the terminator; the stored text is narrow, one byte per character.
        const std::string stored(reinterpret_cast<const char*>(&exam[c.trailerAt]));
        EXPECT_EQ(std::string(pasted.begin(), pasted.begin() + c.keeps), stored);
    }
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(ExamSave, FailedWriteLeavesTheOldExamIntact)
{
    answer.name = L"exam";
    // A first save gives the old exam and picture to protect.
    dlgSave(window, 1);
    Bytes old = readAll(path(L"exam.kelvo"));
    Bytes oldPicture = readAll(path(L"exam.bmp"));
    ASSERT_EQ(38700u, old.size());

    // The frame's write, then the trailer's: each failure keeps the old files
    // and says that the exam was not saved. Each save is meant to replace
    // the exam, and the practitioner says so.
    recordMessageBoxes(IDYES);
    // The frame's write, then the trailer's, each in turn made to fail.
    for (DWORD size : {DWORD(38400), DWORD(300)}) {
        examSaved = 0;
        SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
        fillFrame(static_cast<uint16_t>(size));
        failingWriteSize = size;
        examFileWriteHook = failOneWrite;
        size_t boxes = recordedMessageBoxes().size();
        dlgSave(window, 1);
        EXPECT_EQ(old, readAll(path(L"exam.kelvo"))) << size;
        EXPECT_EQ(oldPicture, readAll(path(L"exam.bmp"))) << size;
        // The replace question, then the box saying the exam was not saved.
        ASSERT_EQ(boxes + 2, recordedMessageBoxes().size()) << size;
        EXPECT_EQ(L"Confirm Save As", recordedMessageBoxes()[boxes].caption) << size;
        EXPECT_NE(std::wstring::npos, recordedMessageBoxes().back().text.find(L"not saved"));
        EXPECT_EQ(L"", windowText(ghWnd, IDC_STATUS)) << size;
        EXPECT_EQ(0u, examSaved) << size;
        // Exam and picture only: no partial or temporary file is left.
        EXPECT_EQ(2u, folderNames(testFolder).size()) << size;
    }

    // A picture that cannot be written: the exam is in place, but the save does
    // not report success.
    failingWriteSize = 956800;
    dlgSave(window, 1);
    // The exam was replaced with the new frame, yet no success is shown.
    EXPECT_EQ(0, std::memcmp(readAll(path(L"exam.kelvo")).data(), appFrameBuffer, 38400));
    EXPECT_EQ(oldPicture, readAll(path(L"exam.bmp")));
    EXPECT_EQ(L"", windowText(ghWnd, IDC_STATUS));
    EXPECT_EQ(0u, examSaved);
}

TEST_F(ExamSave, ExamThatCannotBeCreatedIsOnlyLogged)
{
    // A folder that does not exist: the file cannot be made, which is logged
    // and otherwise silent; nothing is written and nothing is reported saved.
    captureDebugLines();
    // The folder "missing" is never made, so creating the file fails.
    answer.name = testFolder + L"missing\\exam";
    dlgSave(window, 1);
    bool logged = false;
    for (const std::wstring& line : capturedDebugLines())
        logged = logged || line.find(L"Error Creating File - ") == 0;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(recordedMessageBoxes().empty());
    EXPECT_EQ(L"", windowText(ghWnd, IDC_STATUS));
    EXPECT_EQ(0u, examSaved);
    EXPECT_STREQ(L"", examFilePath);
    EXPECT_TRUE(folderNames(testFolder).empty());
}

TEST_F(ExamSave, NameEndingInBmpIsRefused)
{
    std::wstring folderBefore = lastSavePath;
    // A trailing space is dropped by the file system: "pic.bmp " is pic.bmp.
    for (const wchar_t* name : {L"pic.bmp", L"PIC.BMP", L"pic.bmp  "}) {
        answer.name = name;
        // Filter 3 keeps the name as chosen, so the exam would take the picture's name.
        answer.filterIndex = 3;
        dlgSave(window, 1);
    }
    // One refusal box per name, and nothing was written.
    ASSERT_EQ(3u, recordedMessageBoxes().size());
    EXPECT_NE(std::wstring::npos, recordedMessageBoxes()[0].text.find(L".bmp"));
    EXPECT_TRUE(folderNames(testFolder).empty());
    // A refused save leaves the save folder where it was.
    EXPECT_EQ(folderBefore, lastSavePath);
    EXPECT_EQ(0u, examSaved);
}

TEST_F(ExamSave, CancelChangesNothing)
{
    answer.cancel = true;
    dlgSave(window, 1);
    // The cancelled open dialog counts as the second call, and the import changes nothing either.
    dlgImport(window);
    EXPECT_EQ(2, dialogCalls);
    EXPECT_TRUE(folderNames(testFolder).empty());
    EXPECT_EQ(0u, examSaved);
    EXPECT_STREQ(L"", examFilePath);
}

TEST_F(ExamSave, SaveWithTestBackgroundOnIsRefused)
{
    // The picture in bmpFileDib is then not the one of the still: no exam is
    // written with it, by the button or by Page Down.
    testBackground = 1;
    answer.name = L"exam";
    for (int useSaveDlg : {1, 0}) {
        SCOPED_TRACE(useSaveDlg);
        const size_t boxes = recordedMessageBoxes().size();
        dlgSave(window, useSaveDlg);
        ASSERT_EQ(boxes + 1, recordedMessageBoxes().size());
        EXPECT_EQ(L"Save Exam", recordedMessageBoxes().back().caption);
        EXPECT_NE(std::wstring::npos, recordedMessageBoxes().back().text.find(L"Test Background"));
    }
    EXPECT_EQ(0, dialogCalls);
    EXPECT_TRUE(folderNames(testFolder).empty());
    EXPECT_EQ(0u, examSaved);

    // With the background off, the same answer saves.
    testBackground = 0;
    dlgSave(window, 1);
    EXPECT_EQ(38700, fileSize(path(L"exam.kelvo")));
}

TEST_F(ExamSave, ImportReadsBackWhatWasSaved)
{
    paletteIndex = 1;
    paletteAutoRange = 0;
    displaySpine = 1;
    hotZoneOffset = 5;
    temperatureTargetRect = TargetRect{10, 20, 30, 40};
    C1 = {55, 9};
    S1 = {57, 150};
    examTime = ExamTime{2023, 11, 4, 25, 14, 33, 59, 7};
    answer.name = L"roundtrip";
    dlgSave(window, 1);
    // The frame as saved, to compare after import.
    Bytes frame(reinterpret_cast<uint8_t*>(appFrameBuffer), reinterpret_cast<uint8_t*>(appFrameBuffer) + 38400);

    // The live state moves on.
    fillFrame(500);
    paletteIndex = 4;
    paletteAutoRange = 1;
    displaySpine = 0;
    hotZoneOffset = 2;
    temperatureTargetRect = TargetRect{90, 20, 100, 30};
    C1 = {1, 1};
    S1 = {2, 2};
    examTime = ExamTime{};
    setPatientEdits(window, L"Other", L"Person", L"99", L"neck");
    // A note is set so the import can be seen clearing it.
    emailNote[0] = L'x';
    emailNote[1] = 0;

    answer.name = L"roundtrip.kelvo";
    dlgImport(window);
    EXPECT_EQ(0, std::memcmp(frame.data(), appFrameBuffer, 38400));
    EXPECT_EQ(1u, paletteIndex);
    EXPECT_EQ(0u, paletteAutoRange);
    EXPECT_EQ(1u, displaySpine);
    EXPECT_EQ(5u, hotZoneOffset);
    EXPECT_EQ(10, temperatureTargetRect.left);
    EXPECT_EQ(40, temperatureTargetRect.bottom);
    EXPECT_EQ(55, C1.x);
    EXPECT_EQ(150, S1.y);
    EXPECT_EQ(2023, examTime.year);
    EXPECT_EQ(25, examTime.day);
    // The day of week is kept in the trailer and read back too.
    EXPECT_EQ(4, examTime.dayOfWeek);
    // The patient fields and their edits show the exam's.
    EXPECT_STREQ(L"last", patientLastName);
    EXPECT_EQ(L"back", windowText(window, IDC_PATIENT_REGION));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(window, IDC_DISPLAY_SPINE));

    EXPECT_EQ(path(L"roundtrip.kelvo"), examFilePath);
    EXPECT_EQ(path(L"roundtrip.bmp"), bmpFilePath);
    EXPECT_STREQ(L"", emailNote);
    EXPECT_EQ(L"Start New Exam", windowText(window, IDC_CAPTURE));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ghWnd, IDC_SAVE_TO_FILE)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(ghWnd, IDC_SEND)));
    EXPECT_EQ(std::wstring(windowTitle) + L" (roundtrip.kelvo)", windowText(window));

    // The live values were set aside, and leaving the still puts them back.
    EXPECT_EQ(4u, importBackup.paletteIndex);
    EXPECT_EQ(2u, importBackup.hotZoneOffset);
    EXPECT_EQ(90, importBackup.targetLeft);
    EXPECT_STREQ(L"Other", importBackup.patientLastName);
    EXPECT_STREQ(L"neck", importBackup.patientRegion);
    // Leaving the imported still puts the live values and patient fields back.
    restoreImportBackup();
    EXPECT_EQ(4u, paletteIndex);
    EXPECT_EQ(1u, paletteAutoRange);
    EXPECT_EQ(100, temperatureTargetRect.right);
    EXPECT_STREQ(L"Person", patientFirstName);
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(ExamSave, ImportOfARawFrameKeepsSettingsAndPatient)
{
    // A bare frame, even under an exam name, carries no settings.
    Bytes raw(38400);
    // Bytes that differ from fillFrame's, to see that the frame was read in.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>(i * 3);
    ASSERT_TRUE(writeAllBytes(path(L"frame.kelvo"), raw));
    hotZoneWidth = 17;
    setPatientEdits(window, L"Keep", L"These", L"1", L"neck");
    std::wstring title = windowText(window);

    answer.name = L"frame.kelvo";
    dlgImport(window);
    EXPECT_EQ(0, std::memcmp(raw.data(), appFrameBuffer, 38400));
    EXPECT_EQ(17u, hotZoneWidth);
    EXPECT_STREQ(L"Keep", patientLastName);
    EXPECT_EQ(L"Keep", windowText(window, IDC_PATIENT_LAST_NAME));
    // No trailer means no name in the title.
    EXPECT_EQ(title, windowText(window));
    // The picture path is still set beside the file.
    EXPECT_EQ(path(L"frame.bmp"), bmpFilePath);
}

// The trailer reader's own lines logged since line `first` (the capture
// thread logs too).
std::vector<std::wstring> trailerLinesSince(size_t first)
{
    // Only the reader's own lines, so other lines, such as those of the capture thread, do not
    // upset the comparisons.
    std::vector<std::wstring> trailerLines;
    std::vector<std::wstring> lines = capturedDebugLines();
    for (size_t i = first; i < lines.size(); ++i) {
        // Ten characters match the prefix; both spellings are kept, since the version line uses
        // the lowercase one.
        if (lines[i].compare(0, 10, L"kelvoRead:") == 0 || lines[i].compare(0, 10, L"kelvoread:") == 0)
            trailerLines.push_back(lines[i]);
    }
    return trailerLines;
}

// A read of a file to import that fails for all but the frame.
BOOL failTrailerRead(HANDLE file, void* data, DWORD size, DWORD* got)
{
    // Reads of FRAME_BYTES go through, so the frame loads and only the trailer read fails.
    if (size == FRAME_BYTES)
        return ReadFile(file, data, size, got, nullptr);
    *got = 0;
    // ERROR_READ_FAULT is 0x1E, the code the expected log line shows.
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
}

TEST_F(ExamSave, ImportOfAnUnreadableTrailerIsRefused)
{
    // An exam on screen, read from its file.
    hotZoneWidth = 17;
    // A save, then an import of it, so an imported exam with a backup is on screen.
    answer.name = L"shown";
    dlgSave(window, 1);
    answer.name = L"shown.kelvo";
    dlgImport(window);
    ASSERT_EQ(path(L"shown.kelvo"), examFilePath);
    const Bytes frameBefore(reinterpret_cast<uint8_t*>(appFrameBuffer),
                            reinterpret_cast<uint8_t*>(appFrameBuffer) + 38400);
    // The backup, title and state are kept to show that a refused import changes none of them.
    const ImportBackup backupBefore = importBackup;
    const std::wstring title = windowText(window);
    const uint32_t stateBefore = displayState;
    // The edits are changed after the import; a refused import must leave them as typed.
    setPatientEdits(window, L"Keep", L"These", L"1", L"neck");

    // An unknown version, trailers cut short, one too short to hold a version,
    // and one whose read fails: nothing of the file is taken, and the
    // practitioner is told. The trailer lines are those of every import.
    struct Case { uint32_t version; size_t trailer; bool readFails; std::vector<std::wstring> lines; };
    const Case cases[] = {
        {6, 300, false, {L"kelvoRead: tsSize = 300\n", L"kelvoread: version = 6\n", L"kelvoRead: Invalid version - 6\n"}},
        {5, 120, false, {L"kelvoRead: tsSize = 120\n", L"kelvoread: version = 5\n",
                         L"kelvoRead: trailer too short for version 5 - 120 of 300 bytes\n"}},
        {3, 300, false, {L"kelvoRead: tsSize = 300\n", L"kelvoread: version = 3\n",
                         L"kelvoRead: trailer too short for version 3 - 300 of 316 bytes\n"}},
        {5, 2, false, {L"kelvoRead: tsSize = 2\n", L"kelvoRead: trailer too short - 2 bytes\n"}},
        {5, 300, true, {L"kelvoRead: tsSize = 300\n", L"kelvoRead: ReadFile error - 0x0000001E\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << "/" << c.trailer << (c.readFails ? " read fails" : ""));
        // The trailer bytes are 0x41, so only the version written below is meaningful.
        Bytes file(38400 + c.trailer, 0x41);
        // At most as many bytes of the version as the trailer holds: the 2-byte case gets only its
        // low half.
        std::memcpy(&file[38400], &c.version, std::min<size_t>(4, c.trailer));
        ASSERT_TRUE(writeAllBytes(path(L"bad.kelvo"), file));
        answer.name = L"bad.kelvo";
        const size_t boxes = recordedMessageBoxes().size();
        const size_t firstLine = capturedDebugLines().size();
        // Cleared right after, so the reads that follow are real.
        examFileReadHook = c.readFails ? failTrailerRead : nullptr;
        dlgImport(window);
        examFileReadHook = nullptr;

        ASSERT_EQ(boxes + 1, recordedMessageBoxes().size());
        const RecordedBox& box = recordedMessageBoxes().back();
        EXPECT_EQ(L"Import from File", box.caption);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), box.type);
        EXPECT_EQ(L"The exam details in \"bad.kelvo\" could not be read, so the exam was not imported.\n\n"
                  L"The file may be incomplete, or come from a newer version of this program.",
                  box.text);
        EXPECT_EQ(c.lines, trailerLinesSince(firstLine));

        // The exam before stays on screen as it was.
        EXPECT_EQ(0, std::memcmp(frameBefore.data(), appFrameBuffer, 38400));
        EXPECT_EQ(17u, hotZoneWidth);
        EXPECT_STREQ(L"last", patientLastName);
        EXPECT_EQ(L"Keep", windowText(window, IDC_PATIENT_LAST_NAME));
        // Byte-for-byte: the refused import took no new backup.
        EXPECT_EQ(0, std::memcmp(&backupBefore, &importBackup, sizeof importBackup));
        EXPECT_EQ(path(L"shown.kelvo"), examFilePath);
        EXPECT_EQ(path(L"shown.bmp"), bmpFilePath);
        EXPECT_EQ(title, windowText(window));
        EXPECT_EQ(stateBefore, displayState);
    }
}

// The caption of the last box shown, or none.
std::wstring lastBoxCaption()
{
    // An empty caption when no box has been shown.
    return recordedMessageBoxes().empty() ? L"" : recordedMessageBoxes().back().caption;
}

TEST_F(ExamSave, AnotherPatientsFrameNeverReplacesAnExamUnasked)
{
    // Patient Alpha's exam, saved under the name proposed for it.
    setPatientEdits(window, L"Alpha", L"Ann", L"1", L"back");
    fillFrame(11);
    // The name proposed for Alpha's exam, used to save it and later to try to replace it.
    const wchar_t* const alphaName = L"Alpha_Ann_1_back_20240302_090503";
    answer.name = alphaName;
    dlgSave(window, 1);
    const std::wstring alphaPath = path(L"Alpha_Ann_1_back_20240302_090503.kelvo");
    const std::wstring alphaPicturePath = path(L"Alpha_Ann_1_back_20240302_090503.bmp");
    const Bytes alpha = readAll(alphaPath);
    const Bytes alphaPicture = readAll(alphaPicturePath);
    ASSERT_EQ(38700u, alpha.size());
    ASSERT_EQ(956854u, alphaPicture.size());

    // Patient Bravo's frame in an exam file whose details cannot be read (its
    // version is 0x62626262): not imported, Alpha's exam stays on screen.
    ASSERT_TRUE(writeAllBytes(path(L"bravo.kelvo"), Bytes(38700, 0x62)));
    answer.name = L"bravo.kelvo";
    dlgImport(window);
    EXPECT_EQ(1u, recordedMessageBoxes().size());
    EXPECT_EQ(L"Import from File", lastBoxCaption());
    EXPECT_EQ(0, std::memcmp(alpha.data(), appFrameBuffer, 38400));
    EXPECT_EQ(alphaPath, examFilePath);

    // Bravo's frame alone, as a raw frame, keeps the patient fields on screen:
    // Alpha's. Save to File proposes Alpha's name, and saving under it asks
    // first; No keeps Alpha's exam. The quick save keeps it too.
    ASSERT_TRUE(writeAllBytes(path(L"bravo.y16"), Bytes(38400, 0x62)));
    answer.name = L"bravo.y16";
    // Filter 2 takes the file as a raw frame.
    answer.filterIndex = 2;
    dlgImport(window);
    // Two 0x62 bytes make the first pixel, so Bravo's frame is on screen.
    ASSERT_EQ(0x6262, appFrameBuffer[0]);
    // The open flags lack the overwrite prompt that the save flags carry.
    EXPECT_EQ(0x200804u, lastDialog.Flags) << "the open dialog asks nothing about replacing";
    // No to any replace question from here on.
    recordMessageBoxes(IDNO);
    answer.name = alphaName;
    answer.filterIndex = 1;
    dlgSave(window, 1);
    // The patient fields still show Alpha, so the proposed name is Alpha's.
    EXPECT_EQ(alphaName, lastDialogFile);
    // One import box, then the replace question.
    EXPECT_EQ(2u, recordedMessageBoxes().size());
    EXPECT_EQ(L"Confirm Save As", lastBoxCaption());
    dlgSave(window, 0);
    EXPECT_EQ(3u, recordedMessageBoxes().size());
    EXPECT_EQ(L"Save Exam", lastBoxCaption());
    // Neither save touched Alpha's files.
    EXPECT_EQ(alpha, readAll(alphaPath));
    EXPECT_EQ(alphaPicture, readAll(alphaPicturePath));
}

TEST_F(ExamSave, ShortFileIsRefused)
{
    // One byte short of a whole frame.
    ASSERT_TRUE(writeAllBytes(path(L"short.kelvo"), Bytes(38399, 0x11)));
    ASSERT_TRUE(writeAllBytes(path(L"empty.y16"), Bytes()));
    Bytes frameBefore(reinterpret_cast<uint8_t*>(appFrameBuffer), reinterpret_cast<uint8_t*>(appFrameBuffer) + 38400);
    for (const wchar_t* name : {L"short.kelvo", L"empty.y16"}) {
        answer.name = name;
        dlgImport(window);
    }
    ASSERT_EQ(2u, recordedMessageBoxes().size());
    EXPECT_NE(std::wstring::npos, recordedMessageBoxes()[0].text.find(L"not imported"));
    EXPECT_EQ(0, std::memcmp(frameBefore.data(), appFrameBuffer, 38400));
    // Neither refused import left a still or a pending request.
    EXPECT_NE(DISPLAY_IMPORTED_STILL, displayState);
    EXPECT_EQ(0u, importStillPending);
    EXPECT_STREQ(L"", examFilePath);
}

TEST_F(ExamSave, HugeFileReadsOnlyTheLayout)
{
    // 38400 + 300 bytes of exam and 50 MB after it.
    answer.name = L"big";
    hotZoneWidth = 29;
    dlgSave(window, 1);
    HANDLE file = CreateFileW(path(L"big.kelvo").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    // The file grows to 38700 bytes plus 50 MB after the trailer.
    end.QuadPart = 38700 + 50LL * 1024 * 1024;
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    // Changed after the save, so 29 can only come from the file.
    hotZoneWidth = 3;
    answer.name = L"big.kelvo";
    dlgImport(window);
    EXPECT_EQ(29u, hotZoneWidth);
}

TEST_F(ExamSave, TrailerThatCannotBeReadIsLoggedAfterItsSize)
{
    // A handle without read access makes the read fail: the size line comes
    // first, then the error with its code, and nothing is applied.
    ASSERT_TRUE(writeAllBytes(path(L"t.kelvo"), Bytes(300, 0)));
    // Write access only, so every read on this handle fails with access denied, code 5.
    HANDLE file = CreateFileW(path(L"t.kelvo").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    hotZoneWidth = 19;
    captureDebugLines();
    size_t first = capturedDebugLines().size();
    // The return is 0 here and in the successful reads below, so the log and hotZoneWidth tell the
    // outcome.
    EXPECT_EQ(0, kelvoReadFile(file, 300));
    CloseHandle(file);
    std::vector<std::wstring> trailerLines = trailerLinesSince(first);
    ASSERT_EQ(2u, trailerLines.size());
    EXPECT_EQ(L"kelvoRead: tsSize = 300\n", trailerLines[0]);
    EXPECT_EQ(L"kelvoRead: ReadFile error - 0x00000005\n", trailerLines[1]);
    // The failed read applied nothing.
    EXPECT_EQ(19u, hotZoneWidth);
}

TEST_F(ExamSave, SizeLineNamesTheWholeTrailer)
{
    // Only the longest layout is read of a longer trailer, but the size line
    // tells the trailer's real size; the version-5 fields still apply.
    for (uint32_t size : {300u, 317u, 5000u}) {
        Bytes trailer(size, 0);
        trailer[0] = 5;
        // Trailer offset 112 is hotZoneWidth's, as the saved-file check shows.
        trailer[112] = 23;  // hotZoneWidth
        ASSERT_TRUE(writeAllBytes(path(L"t.kelvo"), trailer));
        HANDLE file = CreateFileW(path(L"t.kelvo").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        hotZoneWidth = 19;
        captureDebugLines();
        size_t first = capturedDebugLines().size();
        EXPECT_EQ(0, kelvoReadFile(file, size));
        CloseHandle(file);
        std::vector<std::wstring> trailerLines = trailerLinesSince(first);
        ASSERT_EQ(2u, trailerLines.size()) << size;
        EXPECT_EQ(L"kelvoRead: tsSize = " + std::to_wstring(size) + L"\n", trailerLines[0]);
        EXPECT_EQ(L"kelvoread: version = 5\n", trailerLines[1]);
        EXPECT_EQ(23u, hotZoneWidth) << size;
    }
}

TEST_F(ExamSave, ThroughTheMainWindowAndPageDown)
{
    // "Save to File" as the button sends it.
    answer.name = L"clicked";
    // WM_COMMAND with BN_CLICKED and the button's handle, just as a click sends it.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_SAVE_TO_FILE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_SAVE_TO_FILE)));
    EXPECT_EQ(38700, fileSize(path(L"clicked.kelvo")));
    EXPECT_EQ(L"File Saved!", windowText(window, IDC_STATUS));
    // The save flag is cleared once the save ends.
    EXPECT_EQ(0u, saveInProgress);

    // Page Down on an unsaved captured still saves it without a dialog.
    ASSERT_EQ(displayState, DISPLAY_CAPTURED_STILL);
    // The still must count as unsaved for Page Down to save it.
    examSaved = 0;
    setPatientEdits(window, L"page", L"down", L"2", L"neck");
    MSG key = {};
    key.hwnd = window;
    key.message = WM_KEYDOWN;
    key.wParam = VK_NEXT;
    onKeyboardMsg(key);
    // Still one dialog: the button's; Page Down asked nothing.
    EXPECT_EQ(1, dialogCalls);
    // Named from the new edits, in the save folder.
    EXPECT_EQ(38700, fileSize(path(L"page_down_2_neck_20240302_090503.kelvo")));
    EXPECT_EQ(1u, examSaved);

    // "Import from File" as the button sends it.
    answer.name = L"clicked.kelvo";
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_IMPORT_FROM_FILE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_IMPORT_FROM_FILE)));
    EXPECT_EQ(path(L"clicked.kelvo"), examFilePath);
    // The edits show the imported exam's patient.
    EXPECT_EQ(L"last", windowText(window, IDC_PATIENT_LAST_NAME));
    // The patient fields shown before the import went to the backup.
    EXPECT_STREQ(L"page", importBackup.patientLastName);
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

// The hand-over with the capture thread, played by the test itself: no main
// window, no camera thread; the test's own events.
class ImportHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Debug lines are captured from the start, for the wait and read checks.
        captureDebugLines();
        recordMessageBoxes(IDOK);
        testFolder = makeTestFolder(L"examSave");
        wcsncpy(lastSavePath, testFolder.c_str(), SAVE_PATH_CHARS - 1);
        // Auto-reset events, unset at first; the routines signal and wait on these globals.
        hEvent_StillReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        hEvent_UpdateDisplay = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        examFileDialogHook = answerDialog;
        answer = DialogAnswer();
        // The file every hand-over test imports, unless changed.
        answer.name = L"exam.kelvo";
        // An exam file whose frame starts with 0x2222.
        Bytes file(38700, 0x22);
        // Version 5 in a 300-byte trailer: a trailer that reads.
        uint32_t version = 5;
        std::memcpy(&file[38400], &version, 4);
        ASSERT_TRUE(writeAllBytes(path(L"exam.kelvo"), file));
        fillFrame(0);
        // A marker: if it is still 77 afterwards, no backup was taken.
        importBackup.paletteIndex = 77;
        // From the live preview, the import must ask the capture thread to freeze a still.
        displayState = DISPLAY_PREVIEW;
        capturePaused = 0;
        importStillPending = 0;
        examFilePath[0] = 0;
    }
    void TearDown() override
    {
        examFileDialogHook = nullptr;
        examFileReadHook = nullptr;
        removeFolder(testFolder);
    }
    std::wstring path(const wchar_t* name) const { return testFolder + name; }
};

TEST_F(ImportHandOver, TimeOutPutsTheStateBack)
{
    uint16_t firstPixel = appFrameBuffer[0];
    DWORD start = GetTickCount();
    // No thread answers hEvent_StillReady, so the import waits until it gives up, about 3 s by the
    // check below.
    dlgImport(nullptr);
    EXPECT_GE(GetTickCount() - start, 2900u);
    EXPECT_TRUE(debugLineSeen(L"Error waiting for access to the app buffer\n"));
    ASSERT_EQ(1u, recordedMessageBoxes().size());
    EXPECT_EQ(L"Import from File", recordedMessageBoxes().back().caption);
    EXPECT_EQ((UINT)(MB_OK | MB_ICONERROR), recordedMessageBoxes().back().type);
    EXPECT_EQ(DISPLAY_PREVIEW, displayState);
    EXPECT_EQ(0u, importStillPending);
    // The timeout undid everything: state, request, backup, frame and file name.
    EXPECT_EQ(77u, importBackup.paletteIndex);
    EXPECT_EQ(firstPixel, appFrameBuffer[0]);
    EXPECT_STREQ(L"", examFilePath);
}

// A window made on the test thread, so a send to it from another thread waits until that thread
// takes messages.
HWND sentTo;
// Plays the capture thread's part in the hand-over.
DWORD WINAPI captureThreadStandIn(LPVOID)
{
    // Freezes the still as the capture thread does, after a call that waits
    // for the user-interface thread (as its control updates do).
    DWORD start = GetTickCount();
    // Waits until dlgImport has posted its request, for at most 5 s.
    while (importStillPending != 1 && GetTickCount() - start < 5000)
        Sleep(1);
    // This send returns only once the test thread handles it, so it blocks unless dlgImport takes
    // messages while it waits.
    SendMessageW(sentTo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"sent"));
    // Takes the request only if it is still pending; then it freezes the still and signals the
    // import.
    if (takeImportRequest()) {
        displayState = DISPLAY_IMPORTED_STILL;
        capturePaused = 1;
        SetEvent(hEvent_StillReady);
    }
    return 0;
}

TEST_F(ImportHandOver, WaitServesCallsOfTheCaptureThread)
{
    sentTo = CreateWindowW(L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sentTo, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, captureThreadStandIn, nullptr, 0, nullptr);
    DWORD start = GetTickCount();
    dlgImport(nullptr);
    // Well under the timeout: the wait served the send, and the thread's signal came through.
    EXPECT_LT(GetTickCount() - start, 2500u);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    EXPECT_EQ(L"sent", windowText(sentTo));
    EXPECT_EQ(0x2222, appFrameBuffer[0]);
    EXPECT_EQ(DISPLAY_IMPORTED_STILL, displayState);
    // The import marks the frame as new and asks for a display update.
    EXPECT_EQ(1u, newFrame);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hEvent_UpdateDisplay, 0));
    // A backup of the live values was taken.
    EXPECT_NE(77u, importBackup.paletteIndex);
    EXPECT_EQ(path(L"exam.kelvo"), examFilePath);
    DestroyWindow(sentTo);
}

// Fails every read with ERROR_READ_FAULT, the frame's first of all.
BOOL failRead(HANDLE, void*, DWORD, DWORD* got)
{
    *got = 0;
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
}

TEST_F(ImportHandOver, FrameThatCannotBeReadLeavesTheScreenAsItWas)
{
    // From the live preview the frozen frame is let go and the preview goes
    // on; over a still on screen that still stays. No backup is taken, and the
    // exam on screen keeps its name.
    sentTo = CreateWindowW(L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sentTo, nullptr);
    struct Case {
        uint32_t state;
        uint32_t paused;
    };
    // The preview needs the hand-over thread; the two stills are paused and need none.
    for (Case c : {Case{DISPLAY_PREVIEW, 0}, Case{DISPLAY_CAPTURED_STILL, 1}, Case{DISPLAY_IMPORTED_STILL, 1}}) {
        displayState = c.state;
        capturePaused = c.paused;
        importStillPending = 0;
        wcscpy(examFilePath, L"C:\\exams\\earlier.kelvo");
        uint16_t firstPixel = appFrameBuffer[0];
        // A thread only for the preview, where the import waits for it.
        HANDLE thread = c.paused == 0 ? CreateThread(nullptr, 0, captureThreadStandIn, nullptr, 0, nullptr) : nullptr;
        examFileReadHook = failRead;
        dlgImport(nullptr);
        examFileReadHook = nullptr;
        if (thread != nullptr) {
            WaitForSingleObject(thread, 5000);
            CloseHandle(thread);
        }
        // The code is ERROR_READ_FAULT, from failRead.
        EXPECT_TRUE(debugLineSeen(L"dlgImport: Error reading frame - 0000001E\n")) << c.state;
        EXPECT_EQ(L"The file could not be read and was not imported.", recordedMessageBoxes().back().text);
        // The state, pause and request all return to what they were before the import.
        EXPECT_EQ(c.state, displayState);
        EXPECT_EQ(c.paused, capturePaused) << c.state;
        EXPECT_EQ(0u, importStillPending) << c.state;
        EXPECT_EQ(77u, importBackup.paletteIndex) << c.state;
        EXPECT_EQ(firstPixel, appFrameBuffer[0]) << c.state;
        EXPECT_STREQ(L"C:\\exams\\earlier.kelvo", examFilePath) << c.state;
    }
    DestroyWindow(sentTo);
}

TEST_F(ImportHandOver, UnreadableTrailerLeavesTheScreenAsItWas)
{
    // As when the frame cannot be read: the frame frozen for the import is let
    // go again, a still on screen stays.
    sentTo = CreateWindowW(L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sentTo, nullptr);
    Bytes file(38700, 0x22);
    // An unknown version: the frame reads but the trailer does not.
    uint32_t version = 6;
    std::memcpy(&file[38400], &version, 4);
    ASSERT_TRUE(writeAllBytes(path(L"exam.kelvo"), file));
    struct Case {
        uint32_t state;
        uint32_t paused;
    };
    for (Case c : {Case{DISPLAY_PREVIEW, 0}, Case{DISPLAY_CAPTURED_STILL, 1}, Case{DISPLAY_IMPORTED_STILL, 1}}) {
        SCOPED_TRACE(c.state);
        displayState = c.state;
        capturePaused = c.paused;
        importStillPending = 0;
        wcscpy(examFilePath, L"C:\\exams\\earlier.kelvo");
        uint16_t firstPixel = appFrameBuffer[0];
        const size_t boxes = recordedMessageBoxes().size();
        HANDLE thread = c.paused == 0 ? CreateThread(nullptr, 0, captureThreadStandIn, nullptr, 0, nullptr) : nullptr;
        dlgImport(nullptr);
        if (thread != nullptr) {
            WaitForSingleObject(thread, 5000);
            CloseHandle(thread);
        }
        // (Over the unsaved captured still the reminder comes first.)
        ASSERT_LT(boxes, recordedMessageBoxes().size());
        EXPECT_NE(std::wstring::npos, recordedMessageBoxes().back().text.find(L"\"exam.kelvo\" could not be read"));
        EXPECT_EQ(c.state, displayState);
        EXPECT_EQ(c.paused, capturePaused);
        EXPECT_EQ(0u, importStillPending);
        EXPECT_EQ(77u, importBackup.paletteIndex);
        EXPECT_EQ(firstPixel, appFrameBuffer[0]);
        EXPECT_STREQ(L"C:\\exams\\earlier.kelvo", examFilePath);
    }
    DestroyWindow(sentTo);
}

TEST_F(ImportHandOver, StillOnScreenNeedsNoHandOver)
{
    // The file's exam takes the captured still's place as an imported still.
    capturePaused = 1;
    displayState = DISPLAY_CAPTURED_STILL;
    DWORD start = GetTickCount();
    dlgImport(nullptr);
    // Well under the timeout: no hand-over was waited for.
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(DISPLAY_IMPORTED_STILL, displayState);
    EXPECT_EQ(0u, importStillPending);
    EXPECT_EQ(0x2222, appFrameBuffer[0]);
}

} // namespace

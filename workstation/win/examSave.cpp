// Saving and importing exams. dlgSave checks the patient fields, finds the
// exam's path (save dialog or quick save into the save folder), writes the
// frame with the trailer (.kelvo) or alone (.y16 and other names), and then the
// composed picture as a .bmp beside it. dlgImport takes the frame over from the
// capture thread, sets the live settings aside, and reads a raw frame or an
// exam file back; an exam file whose details cannot be read is refused before
// anything changes.
//
// Files are written to a temporary file in the same folder and put in place
// only once every byte is written, so a failed save never destroys an exam that
// was there before. An exam is never reported saved unless all of it was
// written, and one already there is replaced only when the practitioner says
// so.
#include "workstation/win/examSave.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "camera/win/captureThread.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/examNames.h"
#include "workstation/kelvoFile.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/captureFlow.h"
#include "workstation/win/displayOptions.h"
#include "workstation/win/importBackup.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/settingsStore.h"
#include "workstation/win/sound.h"
#include "workstation/win/uiWait.h"

ExamFileDialog examFileDialogHook = nullptr;
ExamFileWrite examFileWriteHook = nullptr;
ExamFileRead examFileReadHook = nullptr;

namespace {

const wchar_t FILE_FILTER[] =
    L"Kelvo Files (*.kelvo)\0*.kelvo\0"
    L"Y16 Files (*.y16)\0*.y16\0"
    L"All Files (*.*)\0*.*\0";

const DWORD FILE_DIALOG_FLAGS = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_LONGNAMES;
const DWORD IMPORT_WAIT_MS = 3000;
const DWORD BMP_FILE_HEADER_BYTES = 14;
const DWORD BMP_INFO_HEADER_BYTES = 40;

const wchar_t* const SAVE_CAPTION = L"Save Exam";
const wchar_t* const NOT_SAVED_TEXT = L"Error writing the exam file. The exam was not saved.";
const wchar_t* const NAME_TOO_LONG_TEXT = L"The file name is too long. The exam was not saved.";
const wchar_t* const FILE_EXISTS_TEXT =
    L"A file named \"%ls\" is already in the save folder, so this exam was not saved.\n\n"
    L"Use Save to File to save it under another name.";
const wchar_t* const REPLACE_CAPTION = L"Confirm Save As";
const wchar_t* const REPLACE_TEXT = L"\"%ls\" already exists.\nDo you want to replace it?";
const wchar_t* const BMP_NAME_TEXT =
    L"An exam cannot be saved under a name ending in \".bmp\": that name belongs to the exam picture.\n\n"
    L"Please choose another name. The exam was not saved.";
const wchar_t* const IMPORT_CAPTION = L"Import from File";
const wchar_t* const TOO_SHORT_TEXT = L"The file is too short to hold an exam and was not imported.";
const wchar_t* const NOT_READ_TEXT = L"The file could not be read and was not imported.";
const wchar_t* const DETAILS_NOT_READ_TEXT =
    L"The exam details in \"%ls\" could not be read, so the exam was not imported.\n\n"
    L"The file may be incomplete, or come from a newer version of this program.";
const wchar_t* const NO_HAND_OVER_TEXT =
    L"The live picture could not be stopped in time, so the exam was not imported.\n\nPlease try again.";
const wchar_t* const CAPTURE_IN_PROGRESS_TEXT = L"A still is being captured: nothing was imported.";
const wchar_t* const NO_STILL_TEXT = L"No still to save.";
const wchar_t* const TEST_BACKGROUND_TEXT =
    L"The exam cannot be saved while Test Background is on: the picture saved beside it would not be the "
    L"exam's.\n\nPlease turn Test Background off in Advanced Settings and save again.";

struct PatientEdit {
    int controlId;
    wchar_t* field;
    int capacity;
};

const PatientEdit PATIENT_EDITS[PATIENT_FIELD_COUNT] = {
    {IDC_PATIENT_LAST_NAME, patientLastName, PATIENT_NAME_CHARS},
    {IDC_PATIENT_FIRST_NAME, patientFirstName, PATIENT_NAME_CHARS},
    {IDC_PATIENT_ID, patientId, PATIENT_ID_CHARS},
    {IDC_PATIENT_REGION, patientRegion, PATIENT_REGION_CHARS},
};

unsigned handleBits(HWND hWnd)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(hWnd));
}

void copyText(wchar_t* dest, size_t capacity, const wchar_t* src)
{
    size_t n = 0;
    while (n + 1 < capacity && src[n] != 0) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = 0;
}

void readPatientEdits(HWND hDlg)
{
    for (const PatientEdit& edit : PATIENT_EDITS) {
        edit.field[0] = 0;
        GetDlgItemTextW(hDlg, edit.controlId, edit.field, edit.capacity);
    }
}

// The folder the file dialogs open in: the save folder, else the documents.
void initialFolder(HWND hDlg, wchar_t* folder)
{
    if (lastSavePath[0] != 0) {
        copyText(folder, MAX_PATH, lastSavePath);
        return;
    }
    folder[0] = 0;
    if (!SHGetSpecialFolderPathW(hDlg, folder, CSIDL_PERSONAL, FALSE))
        folder[0] = 0;
}

BOOL showFileDialog(OPENFILENAMEW* ofn, bool saving)
{
    if (examFileDialogHook != nullptr)
        return examFileDialogHook(ofn, saving);
    return saving ? GetSaveFileNameW(ofn) : GetOpenFileNameW(ofn);
}

// The save dialog asks itself before it returns the name of a file that
// exists.
void prepareFileDialog(OPENFILENAMEW& ofn, HWND owner, wchar_t* file, const wchar_t* folder, bool saving)
{
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = FILE_FILTER;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder[0] != 0 ? folder : nullptr;
    ofn.Flags = FILE_DIALOG_FLAGS | (saving ? OFN_OVERWRITEPROMPT : 0);
}

void refuse(HWND owner, const wchar_t* text, const wchar_t* caption)
{
    appMessageBox(owner, text, caption, MB_OK | MB_ICONERROR);
}

// A refusal whose text names a file (one %ls in `format`).
void refuseNaming(HWND owner, const wchar_t* format, const wchar_t* path, const wchar_t* caption)
{
    wchar_t text[1024];
    swprintf(text, 1024, format, fileNameOfPath(path));
    refuse(owner, text, caption);
}

void setExamTitle(HWND hWnd, const wchar_t* path)
{
    wchar_t base[MAX_PATH];
    baseNameOfPath(path, base, MAX_PATH);
    std::wstring title = std::wstring(windowTitle) + L" (" + base + L".kelvo)";
    wchar_t text[512];
    copyText(text, 512, title.c_str());
    SetWindowTextW(hWnd, text);
}

// The picture's name beside an exam, with the two trace lines.
bool pictureName(const wchar_t* examPath, wchar_t* bmp)
{
    wchar_t stem[MAX_PATH];
    bool ok = makeBmpFileName(examPath, bmp, MAX_PATH, stem, MAX_PATH);
    // Exam file names carry the patient's name: these stay silent trace points,
    // so no patient data reaches the debug output.
    TsDbg(0, L"filenameBmp: %ls\n", stem);
    TsDbg(0, L"filenameBmp: %ls\n", bmp);
    return ok;
}

bool writeAll(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    BOOL ok = examFileWriteHook != nullptr ? examFileWriteHook(file, data, size, &written)
                                           : WriteFile(file, data, size, &written, nullptr);
    return ok && written == size;
}

bool readFromFile(HANDLE file, void* data, DWORD size, DWORD* got)
{
    *got = 0;
    return examFileReadHook != nullptr ? examFileReadHook(file, data, size, got)
                                       : ReadFile(file, data, size, got, nullptr);
}

// The first bytes of a trailer of `tsSize` bytes into `trailer` (room for
// KELVO_TRAILER_MAX_BYTES), their number into `got`. No layout is longer, so
// what follows is never looked at and a huge file costs nothing. The size line
// names the whole trailer, not just the bytes read. False (logged) when the
// read fails.
bool readTrailer(HANDLE file, uint32_t tsSize, uint8_t* trailer, DWORD* got)
{
    TsDbg(1, L"kelvoRead: tsSize = %d\n", tsSize);
    DWORD wanted = tsSize < KELVO_TRAILER_MAX_BYTES ? tsSize : KELVO_TRAILER_MAX_BYTES;
    *got = 0;
    if (wanted > 0 && !readFromFile(file, trailer, wanted, got)) {
        TsDbg(1, L"kelvoRead: ReadFile error - 0x%08X\n", static_cast<unsigned>(GetLastError()));
        return false;
    }
    return true;
}

// Waits, serving the capture thread's calls, until the capture thread has
// frozen a frame. Every pass without a camera signals hEvent_StillReady, so
// the signal alone proves nothing: capturePaused does.
bool waitForFrozenFrame(DWORD ms)
{
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (waitServingMessages(hEvent_StillReady, left) != WAIT_OBJECT_0)
            return false;
        if (capturePaused == 1)
            return true;
        if (left == 0)
            return false;
    }
}

// Has the capture thread freeze a frame, so that appFrameBuffer is the
// import's to replace; the thread takes the request as it freezes the frame
// and makes it the imported still. (No capture is under way during an import.)
// False when none was frozen in time: then nothing has changed.
bool handOverFrame()
{
    ResetEvent(hEvent_StillReady);
    importStillPending = 1;
    TsDbg(1, L"import: set capture still\n");
    if (waitForFrozenFrame(IMPORT_WAIT_MS))
        return true;
    if (takeImportRequest())
        return false;
    // The capture thread took the request in the very last moment: its still
    // is on its way.
    return waitForFrozenFrame(IMPORT_WAIT_MS);
}

// The frame frozen for the import is let go again: the display goes back to
// what it was and the live preview goes on.
void giveBackHandOver(uint32_t state)
{
    displayState = state;
    capturePaused = 0;
}

// A new file beside `path`, to be put in its place by commitFile. The
// temporary name is unique in that folder.
HANDLE createBeside(const wchar_t* path, wchar_t* tempPath)
{
    wchar_t folder[MAX_PATH];
    folderOfPath(path, folder, MAX_PATH);
    if (folder[0] == 0)
        copyText(folder, MAX_PATH, L".\\");
    if (GetTempFileNameW(folder, L"kvo", 0, tempPath) == 0) {
        TsDbg(1, L"Error Creating File - %08X\n", static_cast<unsigned>(GetLastError()));
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateFileW(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        TsDbg(1, L"Error Creating File - %08X\n", static_cast<unsigned>(GetLastError()));
        DeleteFileW(tempPath);
    }
    return file;
}

// Puts the finished temporary file in place of `path` (replacing an old file
// of that name), or removes it when `complete` is false or the move fails.
bool commitFile(HANDLE file, const wchar_t* tempPath, const wchar_t* path, bool complete)
{
    if (!CloseHandle(file))
        complete = false;
    if (complete && MoveFileExW(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (complete)
        TsDbg(1, L"Error Replacing File - %08X\n", static_cast<unsigned>(GetLastError()));
    DeleteFileW(tempPath);
    return false;
}

// The exam file: the frame, and under the exam filter the trailer. `created`
// tells a file that could not be made at all (logged only) from one whose
// bytes could not all be written.
bool writeExamFile(const wchar_t* path, bool withTrailer, bool& created)
{
    wchar_t tempPath[MAX_PATH];
    HANDLE file = createBeside(path, tempPath);
    created = file != INVALID_HANDLE_VALUE;
    if (!created)
        return false;
    bool ok = writeAll(file, appFrameBuffer, FRAME_BYTES);
    if (!ok)
        TsDbg(1, L"dlgSave: Error writing frame - %08X\n", static_cast<unsigned>(GetLastError()));
    if (ok && withTrailer)
        ok = kelvoWriteFile(file) == 0;
    return commitFile(file, tempPath, path, ok);
}

void putLe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v)
{
    putLe16(p, v);
    putLe16(p + 2, v >> 16);
}

// The composed picture of the still as a 24-bit bitmap file.
bool writePictureFile(const wchar_t* path)
{
    BITMAPINFOHEADER info = bmpFileDib.header.bmiHeader;
    LONG height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    if (bmpFileDib.bits == nullptr || info.biWidth <= 0 || height <= 0 || info.biBitCount != 24) {
        TsDbg(1, L"SaveBmp: no picture to write\n");
        return false;
    }
    // The size always follows from the picture's own dimensions, so the write
    // never reaches past the bitmap's pixels.
    DWORD imageSize = static_cast<DWORD>(dibStride(info.biWidth)) * static_cast<DWORD>(height);
    info.biSizeImage = imageSize;

    uint8_t fileHeader[BMP_FILE_HEADER_BYTES] = {'B', 'M'};
    putLe32(fileHeader + 2, BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES + imageSize);
    putLe32(fileHeader + 10, BMP_FILE_HEADER_BYTES + BMP_INFO_HEADER_BYTES);
    TsDbg(1, L"sizeof(bmfi): %d\n", static_cast<int>(BMP_FILE_HEADER_BYTES));
    TsDbg(1, L"sizeof(VLM_BITMAPINFOHEADER): %d\n", static_cast<int>(sizeof info));
    TsDbg(1, L"bmpFileImageSize: %d\n", static_cast<int>(imageSize));

    wchar_t tempPath[MAX_PATH];
    HANDLE file = createBeside(path, tempPath);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = writeAll(file, fileHeader, BMP_FILE_HEADER_BYTES);
    if (!ok) {
        TsDbg(1, L"SaveBmp: Error writing file header - %08X\n", static_cast<unsigned>(GetLastError()));
    } else if (!(ok = writeAll(file, &info, BMP_INFO_HEADER_BYTES))) {
        TsDbg(1, L"SaveBmp: Error writing bmp header - %08X\n", static_cast<unsigned>(GetLastError()));
    } else if (!(ok = writeAll(file, bmpFileDib.bits, imageSize))) {
        TsDbg(1, L"SaveBmp: Error writing bmp data - %08X\n", static_cast<unsigned>(GetLastError()));
    }
    return commitFile(file, tempPath, path, ok);
}

// Two names of the same file once the file system has tidied them: it drops
// the trailing spaces and dots of a file name, so "a.bmp " is "a.bmp".
bool sameFile(const wchar_t* a, const wchar_t* b)
{
    wchar_t fullA[MAX_PATH];
    wchar_t fullB[MAX_PATH];
    DWORD na = GetFullPathNameW(a, MAX_PATH, fullA, nullptr);
    DWORD nb = GetFullPathNameW(b, MAX_PATH, fullB, nullptr);
    if (na == 0 || na >= MAX_PATH || nb == 0 || nb >= MAX_PATH)
        return samePathIgnoringCase(a, b);
    return samePathIgnoringCase(fullA, fullB);
}

bool fileExists(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Only Yes replaces the file.
bool confirmReplace(HWND owner, const wchar_t* path)
{
    wchar_t text[512];
    swprintf(text, 512, REPLACE_TEXT, fileNameOfPath(path));
    return appMessageBox(owner, text, REPLACE_CAPTION, MB_YESNO | MB_ICONWARNING) == IDYES;
}

void enableControl(HWND hWnd, int id, BOOL enable)
{
    EnableWindow(GetDlgItem(hWnd, id), enable);
}

} // namespace

int32_t kelvoWriteFile(HANDLE file)
{
    uint8_t trailer[KELVO_TRAILER_BYTES];
    if (kelvoWrite(trailer, sizeof trailer) != 0)
        return 1;
    if (!writeAll(file, trailer, sizeof trailer)) {
        TsDbg(1, L"kelvoWrite: Error writing file - error code: 0x%08X\n", static_cast<unsigned>(GetLastError()));
        return 1;
    }
    return 0;
}

int32_t kelvoReadFile(HANDLE file, uint32_t tsSize)
{
    uint8_t trailer[KELVO_TRAILER_MAX_BYTES];
    DWORD got = 0;
    if (!readTrailer(file, tsSize, trailer, &got))
        return 0;
    return kelvoApply(got > 0 ? trailer : nullptr, got);
}

void dlgSave(HWND hDlg, int useSaveDlg)
{
    TsDbg(1, L"dlgSave: hDlg - 0x%08X, ghWnd - 0x%08X useSaveDlg=%d\n", handleBits(hDlg), handleBits(ghWnd),
          useSaveDlg);
    // Only a still that the practitioner captured or imported is an exam: the
    // picture shown without a camera is none.
    if (capturePaused != 1 || (displayState != DISPLAY_CAPTURED_STILL && displayState != DISPLAY_IMPORTED_STILL)) {
        TsDbg(1, L"dlgSave: no still\n");
        SetDlgItemTextW(ghWnd, IDC_STATUS, NO_STILL_TEXT);
        return;
    }
    // With Test Background on, a redraw makes no picture of the still, so the
    // picture beside the exam would be an older one.
    if (testBackground != 0) {
        TsDbg(1, L"dlgSave: Test Background is on\n");
        refuse(hDlg, TEST_BACKGROUND_TEXT, SAVE_CAPTION);
        return;
    }
    wchar_t folder[MAX_PATH];
    initialFolder(hDlg, folder);

    // The patient fields become part of the file name: the first one with a
    // character a file name cannot hold stops the save.
    readPatientEdits(hDlg);
    for (int i = 0; i < PATIENT_FIELD_COUNT; ++i) {
        if (patientFieldIsValid(PATIENT_EDITS[i].field, PATIENT_EDITS[i].capacity))
            continue;
        wchar_t text[2048];
        makeInvalidFieldMessage(i, text, 2048);
        appMessageBox(hDlg, text, INVALID_CHARACTER_CAPTION, MB_OK | MB_ICONERROR);
        SetFocus(GetDlgItem(hDlg, PATIENT_EDITS[i].controlId));
        return;
    }

    wchar_t proposed[MAX_PATH];
    makeProposedName(patientLastName, patientFirstName, patientId, patientRegion, examTime, proposed, MAX_PATH);

    wchar_t examPath[MAX_PATH];
    wchar_t chosen[MAX_PATH] = {};
    uint32_t filterIdx = FILTER_KELVO;
    if (useSaveDlg == 1) {
        copyText(chosen, MAX_PATH, proposed);
        OPENFILENAMEW ofn;
        prepareFileDialog(ofn, hDlg, chosen, folder, true);
        if (!showFileDialog(&ofn, true))
            return;
        filterIdx = ofn.nFilterIndex;
        TsDbg(1, L"dlgSave: filterIdx = %d\n", static_cast<int>(filterIdx));
        if (!examPathForFilter(chosen, filterIdx, examPath, MAX_PATH)) {
            TsDbg(1, L"dlgSave: file name too long\n");
            refuse(hDlg, NAME_TOO_LONG_TEXT, SAVE_CAPTION);
            return;
        }
    } else {
        std::wstring quick = std::wstring(lastSavePath) + proposed + L".kelvo";
        if (quick.size() >= MAX_PATH) {
            TsDbg(1, L"dlgSave: file name too long\n");
            refuse(hDlg, NAME_TOO_LONG_TEXT, SAVE_CAPTION);
            return;
        }
        copyText(examPath, MAX_PATH, quick.c_str());
    }

    // Under "All Files" a name ending in .bmp would have the picture written
    // over the exam just saved.
    wchar_t bmpPath[MAX_PATH];
    if (!makeBmpFileName(examPath, bmpPath, MAX_PATH)) {
        TsDbg(1, L"dlgSave: file name too long\n");
        refuse(hDlg, NAME_TOO_LONG_TEXT, SAVE_CAPTION);
        return;
    }
    if (sameFile(examPath, bmpPath)) {
        TsDbg(1, L"dlgSave: exam name is the picture's name\n");
        refuse(hDlg, BMP_NAME_TEXT, SAVE_CAPTION);
        return;
    }

    // A file already there is replaced only with the practitioner's yes. The
    // save dialog asked about the name it returned, not about that name with
    // the filter's extension added; the quick save asks nobody and keeps it.
    // An exam's picture goes with the exam; a picture of that name without
    // its exam (another file's, or one left behind) is asked about itself.
    const bool examThere = fileExists(examPath);
    const wchar_t* existing = examThere ? examPath : (fileExists(bmpPath) ? bmpPath : nullptr);
    if (existing != nullptr) {
        if (useSaveDlg != 1) {
            TsDbg(1, L"dlgSave: file exists\n");
            refuseNaming(hDlg, FILE_EXISTS_TEXT, existing, SAVE_CAPTION);
            return;
        }
        const bool dialogAsked = examThere && std::wcscmp(examPath, chosen) == 0;
        if (!dialogAsked && !confirmReplace(hDlg, existing)) {
            TsDbg(1, L"dlgSave: not replaced\n");
            return;
        }
    }

    if (useSaveDlg == 1) {
        folderOfPath(examPath, lastSavePath, SAVE_PATH_CHARS);
        TsDbg(1, L"lastSavePath: %ls\n", lastSavePath);
    }
    TsDbg(0, L"Save Filename: %ls\n", examPath);  // holds the patient's name
    displaySaveFolder(hDlg);

    bool isExam = filterIdx == FILTER_KELVO;
    bool created = false;
    if (!writeExamFile(examPath, isExam, created)) {
        TsDbg(1, L"dlgSave: exam not saved\n");
        // A file that could not be created is only logged, like every file
        // that cannot be opened; a write that failed part-way is told.
        if (created)
            refuse(hDlg, NOT_SAVED_TEXT, SAVE_CAPTION);
        return;
    }
    if (isExam)
        setExamTitle(hDlg, examPath);

    pictureName(examPath, bmpPath);
    copyText(bmpFilePath, PATH_CHARS, bmpPath);
    if (!writePictureFile(bmpPath))
        return;

    SetDlgItemTextW(ghWnd, IDC_STATUS, L"File Saved!");
    examSaved = 1;
    playWaveResource(IDR_WAVE_SAVED);
    copyText(examFilePath, PATH_CHARS, examPath);
    enableControl(ghWnd, IDC_SEND, TRUE);
    enableControl(ghWnd, IDC_COPY_TO_CLIPBOARD, TRUE);
    emailNote[0] = 0;
}

void dlgImport(HWND hDlg)
{
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
    // From the start of a countdown until the still's first redraw a still is
    // on its way: an import would take its place unasked (the countdown goes
    // on while the open dialog is up). With a camera open nothing is imported
    // meanwhile. Without one the request could stand for as long as the camera
    // is away: the import withdraws it, unless the capture thread has taken it
    // (a camera that opened just now).
    if (captureRequested != 0) {
        bool withdrawn = false;
        if (streaming == 0) {
            TsDbg(1, L"dlgImport: no camera for the capture\n");
            withdrawn = withdrawCaptureRequest();
        }
        if (!withdrawn) {
            TsDbg(1, L"dlgImport: capture in progress\n");
            SetDlgItemTextW(ghWnd, IDC_STATUS, CAPTURE_IN_PROGRESS_TEXT);
            return;
        }
    }
    // An unsaved captured still is given up only with the practitioner's OK,
    // as when leaving it.
    if (displayState == DISPLAY_CAPTURED_STILL && capturePaused == 1 && !confirmLeavingUnsavedStill(hDlg)) {
        TsDbg(1, L"dlgImport: IDCANCEL\n");
        return;
    }
    wchar_t folder[MAX_PATH];
    initialFolder(hDlg, folder);

    wchar_t path[MAX_PATH] = {};
    OPENFILENAMEW ofn;
    prepareFileDialog(ofn, hDlg, path, folder, false);
    if (!showFileDialog(&ofn, false))
        return;
    path[MAX_PATH - 1] = 0;
    TsDbg(1, L"dlgImport: filterIdx = %d\n", static_cast<int>(ofn.nFilterIndex));
    TsDbg(0, L"Open Filename: %ls\n", path);  // holds the patient's name

    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        TsDbg(1, L"Error Opening File - %08X\n", static_cast<unsigned>(GetLastError()));
        return;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        TsDbg(1, L"Error Opening File - %08X\n", static_cast<unsigned>(GetLastError()));
        CloseHandle(file);
        return;
    }
    // A file without a whole frame is no exam: refused before anything changes.
    if (size.QuadPart < FRAME_BYTES) {
        TsDbg(1, L"dlgImport: file too short - %d bytes\n", static_cast<int>(size.QuadPart));
        CloseHandle(file);
        refuse(hDlg, TOO_SHORT_TEXT, IMPORT_CAPTION);
        return;
    }

    // From the live preview (or the blank picture without a camera) the
    // capture thread must first freeze a frame. Over an imported still the
    // backup it has stays: leaving it puts back the settings from before the
    // first import, not those of the exam on screen.
    const uint32_t previousState = displayState;
    const bool handedOver = capturePaused == 0;
    const bool keepBackup = !handedOver && displayState == DISPLAY_IMPORTED_STILL && importBackupHeld();
    if (handedOver) {
        if (!handOverFrame()) {
            TsDbg(1, L"Error waiting for access to the app buffer\n");
            CloseHandle(file);
            refuse(hDlg, NO_HAND_OVER_TEXT, IMPORT_CAPTION);
            return;
        }
    }

    // The frame is read before anything is set aside: an import that ends here
    // leaves the exam on screen, its backup and the live preview as they were.
    static uint16_t frame[FRAME_PIXELS];
    DWORD got = 0;
    if (!readFromFile(file, frame, FRAME_BYTES, &got) || got != FRAME_BYTES) {
        TsDbg(1, L"dlgImport: Error reading frame - %08X\n", static_cast<unsigned>(GetLastError()));
        if (handedOver)
            giveBackHandOver(previousState);
        CloseHandle(file);
        refuse(hDlg, NOT_READ_TEXT, IMPORT_CAPTION);
        return;
    }

    // Any size but that of a bare frame is an exam file with a trailer. Its
    // details are read and checked before anything is set aside too: the
    // frame of an exam whose details cannot be taken would be shown under the
    // patient and settings of the exam before it, and saved under its name.
    const bool isExam = size.QuadPart != FRAME_BYTES;
    uint8_t trailer[KELVO_TRAILER_MAX_BYTES];
    DWORD trailerBytes = 0;
    if (isExam) {
        long long rest = size.QuadPart - FRAME_BYTES;
        bool read = readTrailer(file, rest > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(rest), trailer,
                                &trailerBytes);
        if (!read || !kelvoTrailerReadable(trailerBytes > 0 ? trailer : nullptr, trailerBytes)) {
            TsDbg(1, L"dlgImport: exam details not read\n");
            if (handedOver)
                giveBackHandOver(previousState);
            CloseHandle(file);
            refuseNaming(hDlg, DETAILS_NOT_READ_TEXT, path, IMPORT_CAPTION);
            return;
        }
    }

    readPatientEdits(hDlg);
    if (!keepBackup)
        takeImportBackup();
    std::memcpy(appFrameBuffer, frame, FRAME_BYTES);
    // Over a captured still too, the file's frame is an imported still: drawn
    // as one, and leaving it puts the settings just set aside back.
    displayState = DISPLAY_IMPORTED_STILL;

    if (isExam) {
        kelvoApplyReadable(trailer);
        applySettingsToDialog(hDlg);
    }

    SendDlgItemMessageW(hDlg, IDC_CAPTURE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Start New Exam"));
    enableControl(ghWnd, IDC_SAVE_TO_FILE, TRUE);

    newFrame = 1;
    SetEvent(hEvent_UpdateDisplay);

    copyText(examFilePath, PATH_CHARS, path);
    enableControl(ghWnd, IDC_SEND, TRUE);
    enableControl(ghWnd, IDC_COPY_TO_CLIPBOARD, TRUE);

    wchar_t bmpPath[MAX_PATH];
    pictureName(path, bmpPath);
    copyText(bmpFilePath, PATH_CHARS, bmpPath);

    emailNote[0] = 0;
    if (isExam)
        setExamTitle(hDlg, path);
    CloseHandle(file);
}

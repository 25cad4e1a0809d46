// Exam save and import: the .kelvo exam file (frame and trailer), the raw .y16
// frame and the .bmp picture beside every saved exam.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

// The save and open dialogs, behind a seam for tests: null (the default) shows
// the platform's dialogs; a test installs a function that fills the file name
// and the filter index and answers TRUE, or answers FALSE for a cancel.
using ExamFileDialog = BOOL (*)(OPENFILENAMEW* ofn, bool saving);
extern ExamFileDialog examFileDialogHook;

// Every write of an exam or picture file, behind a seam so that tests can make
// one fail: null (the default) is WriteFile.
using ExamFileWrite = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
extern ExamFileWrite examFileWriteHook;

// Every read of a file to import, behind a seam so that tests can make one
// fail: null (the default) is ReadFile.
using ExamFileRead = BOOL (*)(HANDLE file, void* data, DWORD size, DWORD* got);
extern ExamFileRead examFileReadHook;

// "Save to File" (useSaveDlg 1) and the quick save of Page Down (0).
void dlgSave(HWND hDlg, int useSaveDlg);
// "Import from File".
void dlgImport(HWND hDlg);

// The trailer through an open file, positioned right after the frame: the
// version-5 trailer in one write (0 on success, 1 on failure), and a trailer of
// `tsSize` bytes, of which no more than the longest layout is read (result 0).
int32_t kelvoWriteFile(HANDLE file);
int32_t kelvoReadFile(HANDLE file, uint32_t tsSize);

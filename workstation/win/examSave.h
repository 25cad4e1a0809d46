// Exam save and import.
#pragma once

#include <windows.h>

void dlgSave(HWND hDlg, int useSaveDlg);
void dlgImport(HWND hDlg);

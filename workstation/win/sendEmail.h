// The exam e-mail dialog (template 146).
#pragma once

#include <windows.h>

INT_PTR CALLBACK dlgSendEmail(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

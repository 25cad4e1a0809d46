// sendEmail.h - the exam e-mail dialog (template 146) and the send behind its
// "Continue" button.
#pragma once

#include <windows.h>

struct MailJob;

// Dialog procedure of template 146, opened modally by the main window's "Send".
INT_PTR CALLBACK dlgSendEmail(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Checks the connection and the fields, builds the message with the exam file
// attached and sends it, showing the result. True when the send ended with a
// result for the practitioner (the dialog then closes); false when the dialog
// is to stay open.
bool sendExamEmail(HWND hDlg);

// Tests look at the job that sendExamEmail built once its send has ended (by
// then it must hold no password): null, the default, is nothing.
using SentMailJobHook = void (*)(const MailJob& job);
extern SentMailJobHook sentMailJobHook;

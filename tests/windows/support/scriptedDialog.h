// Runs a real dialog procedure modally, as the program opens it, and lets a
// test act inside the dialog's own modal loop. A watchdog ends a dialog that
// the script left open, so no test ever hangs on it.
#pragma once

#include <windows.h>

#include <functional>

// What DialogBoxParamW answers when the watchdog had to end the dialog.
const INT_PTR SCRIPTED_DIALOG_WATCHDOG_RESULT = -77;

// Opens template `templateId` of the test executable with `proc` and runs
// `script` once the dialog is up and its loop is running. Returns the
// dialog's result.
INT_PTR runScriptedDialog(int templateId, DLGPROC proc, HWND owner, std::function<void(HWND)> script);

// Hands the running dialog a further script, run on a later turn of its loop
// (after the messages that the current script caused).
void runScriptNext(HWND dialog, std::function<void(HWND)> script);

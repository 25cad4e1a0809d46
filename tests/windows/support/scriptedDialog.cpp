// See scriptedDialog.h.
#include "scriptedDialog.h"

#include <utility>

namespace {

const UINT WM_RUN_SCRIPT = WM_APP + 17;
const UINT_PTR WATCHDOG_TIMER = 0x5EED;
const UINT WATCHDOG_MS = 60000;

DLGPROC scriptedProc = nullptr;
std::function<void(HWND)> dialogScript;

INT_PTR CALLBACK scriptedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RUN_SCRIPT) {
        // The modal loop shows the dialog once its queue first runs empty;
        // the script may run before that, so it shows the dialog itself.
        ShowWindow(dialog, SW_SHOW);
        // A copy: the script may hand the next turn a new script.
        const std::function<void(HWND)> script = dialogScript;
        script(dialog);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == WATCHDOG_TIMER) {
        EndDialog(dialog, SCRIPTED_DIALOG_WATCHDOG_RESULT);
        return TRUE;
    }
    const INT_PTR result = scriptedProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, WATCHDOG_TIMER, WATCHDOG_MS, nullptr);
        PostMessageW(dialog, WM_RUN_SCRIPT, 0, 0);
    }
    return result;
}

}  // namespace

INT_PTR runScriptedDialog(int templateId, DLGPROC proc, HWND owner, std::function<void(HWND)> script)
{
    scriptedProc = proc;
    dialogScript = std::move(script);
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, scriptedDialogProc, 0);
}

void runScriptNext(HWND dialog, std::function<void(HWND)> script)
{
    dialogScript = std::move(script);
    PostMessageW(dialog, WM_RUN_SCRIPT, 0, 0);
}

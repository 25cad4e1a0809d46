// See messageBox.h.
#include "workstation/win/messageBox.h"

MessageBoxHook appMessageBoxHook = nullptr;

int appMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    // An installed hook answers instead of the modal box; its return value is taken as the button
    // pressed.
    if (appMessageBoxHook != nullptr)
        return appMessageBoxHook(owner, text, caption, type);
    return MessageBoxW(owner, text, caption, type);
}

// See uiWait.h.
#include "workstation/win/uiWait.h"

DWORD waitServingMessages(HANDLE handle, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        // The remaining time is clamped to zero rather than subtracted past it, e.g. 100 ms with
        // 130 elapsed gives 0, not a wrapped huge DWORD.
        DWORD left = timeoutMs == INFINITE ? INFINITE : (elapsed >= timeoutMs ? 0 : timeoutMs - elapsed);
        DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_SENDMESSAGE);
        // WAIT_OBJECT_0 + 1 means a sent message arrived, not that the handle was signalled.
        if (result == WAIT_OBJECT_0 + 1) {
            // Peeking dispatches the messages sent to this thread's windows.
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            // Loop with the time recomputed, so serving messages never stretches the total wait.
            continue;
        }
        return result;
    }
}

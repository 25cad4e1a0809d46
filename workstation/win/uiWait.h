// Waits of the user-interface thread on the capture thread. The capture thread
// updates main-window controls with calls that wait for this thread; a plain
// WaitForSingleObject here would deadlock with them. These waits keep serving
// messages sent from other threads while they wait (posted messages and input
// stay queued).
#pragma once

#include <windows.h>

// Like WaitForSingleObject: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD waitServingMessages(HANDLE handle, DWORD timeoutMs);

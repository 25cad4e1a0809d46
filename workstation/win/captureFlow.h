// The capture flow behind the one exam button (1011) and the remote keys:
// countdown and still in the live preview, back to the preview from a
// captured still (with the save reminder) or from an imported still.
#pragma once

#include <windows.h>

// The countdown timer: window timer id 1 of the main window, one tick a second.
const UINT_PTR CAPTURE_TIMER_ID = 1;
extern UINT_PTR captureTimerId;

void dlgCapture(HWND hWnd);

// The save reminder before an unsaved still is given up: true when the still
// is saved, the reminder is off, or the practitioner answers OK.
bool confirmLeavingUnsavedStill(HWND hWnd);

// Ends a capture request that no frame has answered yet (a countdown, or one
// that ran out while no camera was open): the timer stops and the exam button
// reads "Capture Still" and is enabled again. False when the capture thread
// has already taken the request: its still is on its way.
bool withdrawCaptureRequest();

// One tick of the countdown: beep, count down, re-enable the capture button
// once a frame has come in behind the still.
VOID CALLBACK captureTimerProc(HWND hWnd, UINT message, UINT_PTR id, DWORD time);

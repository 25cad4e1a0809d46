// The capture flow: what the exam button and the remote keys do in each display
// state, and the one-second countdown before a still is taken.
//
// The capture thread takes the still: this side only raises captureRequested
// and counts captureDelayCountdown down to 0; the first frame copied after
// that becomes the still. Returning to the preview clears capturePaused so
// that frames flow again; the next frame brings the redraw.
#include "workstation/win/captureFlow.h"

#include <commctrl.h>

#include "imaging/mouseEdit.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/importBackup.h"
#include "workstation/win/messageBox.h"
#include "workstation/win/settingsStore.h"
#include "workstation/win/sound.h"

UINT_PTR captureTimerId = 0;

static const uint32_t MAX_CAPTURE_DELAY = 10;

static void startCountdown(HWND hWnd)
{
    TsDbg(1, L"dlgCapture: displayState == DISPLAY_PREVIEW\n");
    BOOL translated = FALSE;
    const UINT delay = GetDlgItemInt(hWnd, IDC_CAPTURE_DELAY, &translated, FALSE);
    captureDelay = delay;
    if (!translated || delay > MAX_CAPTURE_DELAY) {
        appMessageBox(hWnd, L"The capture delay must be between 0 and 10 seconds. Please enter a valid value.",
                      nullptr, MB_ICONERROR);
        return;
    }
    captureDelayCountdown = static_cast<int32_t>(delay);
    captureRequested = CAPTURE_ASKED;
    beepEnabled = 1;
    fFrameReceived = 0;
    if (delay > 0) {
        SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETRANGE32, 0, delay - 1);
        SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETPOS, 0, 0);
        TsDbg(1, L"start capture timer\n");
    }
    captureTimerId = SetTimer(hWnd, CAPTURE_TIMER_ID, 1000, captureTimerProc);
    EnableWindow(GetDlgItem(hWnd, IDC_CAPTURE), FALSE);
}

bool confirmLeavingUnsavedStill(HWND hWnd)
{
    if (examSaved != 0 || saveToFileReminder != 1)
        return true;
    // Only an explicit OK discards the unsaved still.
    return appMessageBox(hWnd, L"Continue without Saving Exam?", L"Save Exam Reminder", MB_OKCANCEL) == IDOK;
}

static void leaveCapturedStill(HWND hWnd)
{
    TsDbg(1, L"dlgCapture: displayState == DISPLAY_CAPTURED_STILL\n");
    if (!confirmLeavingUnsavedStill(hWnd)) {
        TsDbg(1, L"dlgCapture: IDCANCEL\n");
        return;
    }
    ResetEvent(hEvent_StillReady);
    // A still left before its first redraw (only while Test Background is on)
    // leaves its request standing, as it stood before the freeze: the next
    // frame copied becomes the still.
    restoreTakenCaptureRequest();
    displayState = DISPLAY_PREVIEW;
    capturePaused = 0;
    SendDlgItemMessageW(hWnd, IDC_CAPTURE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Capture Still"));
    EnableWindow(GetDlgItem(hWnd, IDC_SAVE_TO_FILE), FALSE);
    SendDlgItemMessageW(hWnd, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    EnableWindow(GetDlgItem(hWnd, IDC_SEND), FALSE);
    EnableWindow(GetDlgItem(hWnd, IDC_COPY_TO_CLIPBOARD), FALSE);
    SetCursor(hCursorArrow);
    hitState = HIT_NONE;
}

static void leaveImportedStill(HWND hWnd)
{
    TsDbg(1, L"dlgCapture: displayState == DISPLAY_IMPORTED_STILL\n");
    ResetEvent(hEvent_StillReady);
    restoreImportBackup();
    displayState = DISPLAY_PREVIEW;
    capturePaused = 0;
    importStillPending = 0;
    applySettingsToDialog(hWnd);
    SendDlgItemMessageW(hWnd, IDC_CAPTURE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Capture Still"));
    // A save writes appFrameBuffer, into which the capture thread copies live
    // frames again from here on. "Send" and "Copy To Clipboard" stay: they use
    // the imported exam's files, not the frame.
    EnableWindow(GetDlgItem(hWnd, IDC_SAVE_TO_FILE), FALSE);
}

bool withdrawCaptureRequest()
{
    if (!dropCaptureRequest())
        return false;
    TsDbg(1, L"capture request withdrawn\n");
    KillTimer(ghWnd, CAPTURE_TIMER_ID);
    captureTimerId = 0;
    beepEnabled = 0;
    captureDelayCountdown = 0;
    SendDlgItemMessageW(ghWnd, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    SendDlgItemMessageW(ghWnd, IDC_CAPTURE, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Capture Still"));
    EnableWindow(GetDlgItem(ghWnd, IDC_CAPTURE), TRUE);
    return true;
}

void dlgCapture(HWND hWnd)
{
    SetDlgItemTextW(ghWnd, IDC_STATUS, L"");
    switch (displayState) {
    case DISPLAY_PREVIEW: startCountdown(hWnd); break;
    case DISPLAY_CAPTURED_STILL: leaveCapturedStill(hWnd); break;
    case DISPLAY_IMPORTED_STILL: leaveImportedStill(hWnd); break;
    default: break;
    }
}

VOID CALLBACK captureTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    const int32_t count = captureDelayCountdown;
    if (count > 1 && beepEnabled == 1) {
        TsDbg(1, L"timer: play sound, captureDelayCountdown - %d\n", (int)count);
        playWaveResource(IDR_WAVE_COUNTDOWN);
    }
    captureDelayCountdown = count - 1;
    if (fFrameReceived != 0) {
        TsDbg(1, L"timer: fFrameReceived - reenable capture\n");
        KillTimer(ghWnd, CAPTURE_TIMER_ID);
        EnableWindow(GetDlgItem(ghWnd, IDC_CAPTURE), TRUE);
    }
}

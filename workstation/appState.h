// The exam state that the user-interface thread and the capture thread share:
// the temperature frame, the display state, the hand-over flags of the capture
// flow, the spine points, the patient fields and the exam time. These are plain
// globals without a lock, written in the order the capture flow relies on (the
// writer sets the data, then the flag or the redraw event). Only the camera's
// device frame buffer is guarded by a mutex.
#pragma once

#include <cstdint>

struct PaletteEntry;

// Frame geometry: 120 columns x 160 rows, row-major, top row first, in units of
// 0.01 K; a value v is (v - 27315) / 100 degrees Celsius.
const int FRAME_WIDTH = 120;
const int FRAME_HEIGHT = 160;
const int FRAME_PIXELS = FRAME_WIDTH * FRAME_HEIGHT;
const int FRAME_BYTES = FRAME_PIXELS * 2;

extern uint16_t appFrameBuffer[FRAME_PIXELS];
extern uint16_t deviceFrameBuffer[FRAME_PIXELS];
extern uint8_t deviceRgbBuffer[57600];

const uint32_t DISPLAY_PREVIEW = 1;
const uint32_t DISPLAY_CAPTURED_STILL = 3;
const uint32_t DISPLAY_IMPORTED_STILL = 4;
extern volatile uint32_t displayState;

// Capture-flow hand-over flags (who sets and clears each: see captureFlow and
// the capture thread).
extern volatile uint32_t captureRequested;
extern volatile int32_t captureDelayCountdown;
extern volatile uint32_t capturePaused;
extern volatile uint32_t fFrameReceived;
extern volatile uint32_t importStillPending;
extern volatile uint32_t newFrame;
extern volatile uint8_t palettePending;
extern volatile uint32_t pendingPaletteIndex;
extern const PaletteEntry* volatile pendingPalette;
extern volatile uint32_t examSaved;
extern volatile uint32_t beepEnabled;
extern volatile uint8_t saveInProgress;

// An import's request for a frozen frame (importStillPending 1) is taken by
// exactly one side: by the capture thread when it freezes a frame for it, or by
// the import itself when it stops waiting. True for the side that took it.
inline bool takeImportRequest()
{
    return __sync_bool_compare_and_swap(&importStillPending, 1u, 0u);
}

// The capture request (captureRequested) runs 0 -> 1 when the practitioner asks
// for a still, 1 -> 2 when the capture thread freezes the frame that becomes it,
// and back to 0 in the still's first redraw. While it is 1 it may also be
// withdrawn (1 -> 0) by the user interface, when no camera can answer it. The
// freeze and the withdrawal each take it in one step, so exactly one of them
// wins.
const uint32_t CAPTURE_ASKED = 1;
const uint32_t CAPTURE_TAKEN = 2;

// The capture thread's side: true when this frame is to become the still.
inline bool takeCaptureRequest()
{
    return __sync_bool_compare_and_swap(&captureRequested, CAPTURE_ASKED, CAPTURE_TAKEN);
}

// The user interface's side: true when the request was withdrawn before the
// capture thread took it.
inline bool dropCaptureRequest()
{
    return __sync_bool_compare_and_swap(&captureRequested, CAPTURE_ASKED, 0u);
}

// A still left before its first redraw gives its taken request back: it stands
// again as before the freeze.
inline void restoreTakenCaptureRequest()
{
    __sync_bool_compare_and_swap(&captureRequested, CAPTURE_TAKEN, CAPTURE_ASKED);
}

// A point in sensor pixels (0..119, 0..159 when on the frame).
struct SensorPoint {
    int32_t x;
    int32_t y;
};

// Points and rectangles come from the registry and from exam files, which may
// hold any 32-bit value. Whatever is derived from them (display pixels, sizes,
// sums) is taken in 64 bits and kept within +/- 1,000,000, far off the picture
// either way, so that nothing built on it can overflow.
inline int32_t clampCoordinate(int64_t value)
{
    const int64_t limit = 1000000;
    return static_cast<int32_t>(value > limit ? limit : (value < -limit ? -limit : value));
}

// Display pixels of a sensor coordinate (every sensor pixel is 4 x 4 display
// pixels), within the coordinate limit.
inline int32_t displayPixels(int64_t sensor)
{
    return clampCoordinate(4 * sensor);
}

// Spine points in sensor pixels, top to bottom.
using SpinePoint = SensorPoint;
extern SpinePoint C1, T1, L1, S1;

// Patient fields (sizes include the terminating zero).
const int PATIENT_NAME_CHARS = 32;
const int PATIENT_ID_CHARS = 16;
const int PATIENT_REGION_CHARS = 32;
extern wchar_t patientLastName[PATIENT_NAME_CHARS];
extern wchar_t patientFirstName[PATIENT_NAME_CHARS];
extern wchar_t patientId[PATIENT_ID_CHARS];
extern wchar_t patientRegion[PATIENT_REGION_CHARS];

// The local time at which the still was frozen; the field order is that of the
// platform's SYSTEMTIME, so the two convert field by field.
struct ExamTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t milliseconds;
};
extern ExamTime examTime;

// The exam file and picture last saved or imported, and the e-mail note.
const int PATH_CHARS = 260;
extern wchar_t examFilePath[PATH_CHARS];
extern wchar_t bmpFilePath[PATH_CHARS];
extern wchar_t emailNote[200];

// Read from the camera at each open and kept after a removal. The part number
// is 32 bytes of ASCII with no terminator of its own.
extern char devicePartNumber[32];
extern int64_t deviceSerialNumber;

// "%d.%d.%d" of the executable's file version; empty when it cannot be read.
const int APP_VERSION_CHARS = 100;
extern wchar_t appVersion[APP_VERSION_CHARS];

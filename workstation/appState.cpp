// Definitions of the shared exam state declared in appState.h.
#include "workstation/appState.h"

// Each frame buffer holds FRAME_PIXELS values, 120 x 160 = 19200.
uint16_t appFrameBuffer[FRAME_PIXELS];
uint16_t deviceFrameBuffer[FRAME_PIXELS];
uint8_t deviceRgbBuffer[57600];

// The program starts in preview, as resetCaptureState sets it again.
volatile uint32_t displayState = DISPLAY_PREVIEW;

// Each hand-over flag starts at zero, meaning nothing is requested or pending.
volatile uint32_t captureRequested = 0;
volatile int32_t captureDelayCountdown = 0;
volatile uint32_t capturePaused = 0;
volatile uint32_t fFrameReceived = 0;
volatile uint32_t importStillPending = 0;
volatile uint32_t newFrame = 0;
volatile uint8_t palettePending = 0;
volatile uint32_t pendingPaletteIndex = 0;
const PaletteEntry* volatile pendingPalette = nullptr;
volatile uint32_t examSaved = 0;
volatile uint32_t beepEnabled = 0;
volatile uint8_t saveInProgress = 0;

// As namespace-scope objects these start zero-filled, so the points are at (0, 0) and every text
// field starts as an empty string.
SpinePoint C1, T1, L1, S1;

wchar_t patientLastName[PATIENT_NAME_CHARS];
wchar_t patientFirstName[PATIENT_NAME_CHARS];
wchar_t patientId[PATIENT_ID_CHARS];
wchar_t patientRegion[PATIENT_REGION_CHARS];

ExamTime examTime;

wchar_t examFilePath[PATH_CHARS];
wchar_t bmpFilePath[PATH_CHARS];
wchar_t emailNote[200];

char devicePartNumber[32];
// It stays 0 until a camera has been opened.
int64_t deviceSerialNumber = 0;

wchar_t appVersion[APP_VERSION_CHARS];

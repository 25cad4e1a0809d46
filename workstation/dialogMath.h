// dialogMath.h - the arithmetic behind the secondary dialogs, kept free of
// any window code so that it can be checked on its own:
//  - where a secondary dialog goes beside the main window (placeDialog),
//  - the six trackbars of the Temperature Target dialog and the checks of a
//    trackbar change,
//  - the body-minimum trackbar, the Celsius / Fahrenheit texts and the palette
//    range check of the Advanced Settings dialog.
// The dialogs themselves (workstation/win/) only move numbers between these
// routines, the controls and the settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/targetStats.h"
#include "workstation/settings.h"

// ---------------------------------------------------------------- placement

struct DialogRect {
    int32_t left, top, right, bottom;
};

struct DialogPoint {
    int32_t x, y;
};

// Top-left corner, in screen pixels, of a dialog placed beside its parent on
// a primary screen of screenWidth x screenHeight. Right of the parent when it
// fits with room to spare, else left of it, else on the screen edge of the
// side with more room; level with the parent's top when the dialog fits
// below it up to the screen's bottom edge, else as low as it fits.
DialogPoint dialogPlacement(const DialogRect& parent, const DialogRect& dialog,
                            int32_t screenWidth, int32_t screenHeight);

// ------------------------------------------------- Temperature Target dialog

// The frame in sensor pixels: columns 0 to 119, rows 0 to 159. The dialog
// works in display pixels, four to a sensor pixel.
const int32_t TARGET_LAST_COLUMN = 119;
const int32_t TARGET_LAST_ROW = 159;
const int32_t TARGET_DISPLAY_SCALE = 4;

// The six trackbar rows of the dialog, top to bottom.
enum TargetTrackbarRow {
    TARGET_ROW_X = 0,
    TARGET_ROW_Y,
    TARGET_ROW_WIDTH,
    TARGET_ROW_HEIGHT,
    COMPARISON_ROW_X,
    COMPARISON_ROW_Y,
    TARGET_ROW_COUNT
};

// What one row shows: the trackbar's range (also the texts of its minimum and
// maximum labels), its thumb and the number of its value edit.
struct TargetTrackbarState {
    int32_t minimum;
    int32_t maximum;
    int32_t position;
    int32_t value;
};

// The rows' states for the target (sensor pixels) and the comparison
// target's top-left corner. A target of zero width or height (the mouse can
// make one) shows its true size in the value edit while the thumb rests on
// the range's start, and no range ever ends below its start. Stored targets
// may hold any 32-bit value: every number here stays within +/- 1,000,000.
void targetTrackbarStates(const TargetRect& target, const SensorPoint& comparison,
                          TargetTrackbarState states[TARGET_ROW_COUNT]);

// Result of one trackbar change.
enum TargetChangeResult {
    TARGET_CHANGE_COMMITTED = 0,
    TARGET_CHANGE_OVERLAP,       // a corner of the target would touch the comparison target
    TARGET_CHANGE_OUTSIDE_FRAME  // the target or the comparison target would leave the frame
};

// Applies the thumb position of one row (display pixels, read as position / 4
// sensor pixels) to the target or the comparison target. A change is
// committed only when the target stays clear of the comparison target and,
// for a new width or height, both still lie inside the frame; otherwise
// neither is touched. Every coordinate a change computes is kept within
// +/- 1,000,000, whatever the stored values.
TargetChangeResult applyTargetTrackbar(TargetTrackbarRow row, int32_t position,
                                       TargetRect& target, SensorPoint& comparison);

// ------------------------------------------------------------ About dialog

// The camera's part number as shown: the ASCII text of the 32-byte field,
// which need not end in a zero byte (nothing past the field is read), or
// "Not Connected" when it holds no characters.
void formatPartNumber(wchar_t* buffer, size_t capacity, const char field[32]);
// The serial number in signed decimal.
void formatSerialNumber(wchar_t* buffer, size_t capacity, int64_t serialNumber);

// ------------------------------------------------- Advanced Settings dialog

// Body-minimum trackbar: positions 0 to 81 stand for 26.0 to 34.1 degrees
// Celsius in steps of 0.1.
const int32_t BODY_MINIMUM_TRACKBAR_MAX = 81;
const double BODY_MINIMUM_LOW_C = 26.0;
const double BODY_MINIMUM_LABEL_HIGH_C = 34.0;

// Thumb position of a body minimum, truncated toward zero (not clamped: the
// trackbar clamps it, and opening the dialog does not change the setting).
int32_t bodyMinimumTrackbarPosition(double celsius);
double bodyMinimumFromTrackbar(int32_t position);

double celsiusToFahrenheit(double celsius);
double fahrenheitToCelsius(double fahrenheit);
// A temperature difference: only scaled, no offset.
double stepToFahrenheit(double stepCelsius);

// One 256th of the fixed palette range.
double paletteStepOf(double baseC, double maxC);

// Texts of the dialog, chosen by temperatureScale (0 Celsius, else Fahrenheit);
// all values are given in Celsius. The temperatures ("%.2f ° C " with a blank
// after the letter) are the overlays' formatTemperatureText (imaging/targetStats.h).
//   step        "%.2f ° C"  / "%.2f ° F"  (no blank after the letter)
//   setting     "%.1f"      (the "Body Temperature Minimum" text)
void formatStepText(wchar_t* buffer, size_t capacity, double stepCelsius, uint32_t temperatureScale);
void formatBodyMinimumSetting(wchar_t* buffer, size_t capacity, double celsius);

// The number at the start of a text (leading blanks skipped, C-locale
// decimal form); 0 when the text does not start with a finite number.
double leadingNumber(const wchar_t* text);

enum PaletteRangeCheck {
    PALETTE_RANGE_OK = 0,
    PALETTE_RANGE_BASE_BELOW_ZERO,
    PALETTE_RANGE_MAX_NOT_ABOVE_BASE
};

// Checks a fixed palette range typed in the scale shown. Both numbers are
// first brought to Celsius, so the base limit of 0.0 degrees Celsius holds
// in Fahrenheit mode too. baseC and maxC receive the Celsius values in every
// case (the caller stores them only when the result is PALETTE_RANGE_OK).
PaletteRangeCheck checkPaletteRange(double typedBase, double typedMax, uint32_t temperatureScale,
                                    double* baseC, double* maxC);

// dialogMath.cpp - placement, trackbar and temperature arithmetic of the
// secondary dialogs (see dialogMath.h). No window code here.
#include "dialogMath.h"

#include <cmath>
#include <cwchar>

#include "imaging/mouseEdit.h"
#include "workstation/appState.h"

// ---------------------------------------------------------------- placement

DialogPoint dialogPlacement(const DialogRect& parent, const DialogRect& dialog,
                            int32_t screenWidth, int32_t screenHeight)
{
    const int32_t width = dialog.right - dialog.left;
    const int32_t height = dialog.bottom - dialog.top;
    DialogPoint place;

    // Strict on both sides: a dialog that would end exactly on the screen's
    // right edge goes to the other side of the parent.
    if (parent.right + width < screenWidth)
        place.x = parent.right;
    else if (parent.left > width)
        place.x = parent.left - width;
    else if (parent.left > screenWidth - parent.right)
        place.x = 0;
    else
        place.x = screenWidth - width;

    // Not strict: ending exactly on the bottom edge still counts as fitting.
    if (parent.top + height <= screenHeight)
        place.y = parent.top;
    else if (screenHeight - height < 0)
        place.y = 0;
    else
        place.y = screenHeight - height;
    return place;
}

// ------------------------------------------------- Temperature Target dialog

static TargetTrackbarState trackbarState(int32_t minimum, int32_t maximum, int32_t value)
{
    TargetTrackbarState state;
    state.minimum = minimum;
    // A degenerate target (zero size on the last column or row, or values
    // from an old exam) would give a range that ends below its start.
    state.maximum = maximum < minimum ? minimum : maximum;
    state.value = value;
    state.position = value < state.minimum ? state.minimum
                   : value > state.maximum ? state.maximum : value;
    return state;
}

// Targets come from the registry and from exam files: sizes, sums and display
// pixels stay within the coordinate limit, like the mouse editing's.
void targetTrackbarStates(const TargetRect& target, const SensorPoint& comparison,
                          TargetTrackbarState states[TARGET_ROW_COUNT])
{
    const int32_t s = TARGET_DISPLAY_SCALE;
    const int64_t w = static_cast<int64_t>(target.right) - target.left;
    const int64_t h = static_cast<int64_t>(target.bottom) - target.top;

    states[TARGET_ROW_X] = trackbarState(0, displayPixels(TARGET_LAST_COLUMN - w), displayPixels(target.left));
    states[TARGET_ROW_Y] = trackbarState(0, displayPixels(TARGET_LAST_ROW - h), displayPixels(target.top));
    states[TARGET_ROW_WIDTH] = trackbarState(s, displayPixels(int64_t(TARGET_LAST_COLUMN) - target.left),
                                             displayPixels(w));
    states[TARGET_ROW_HEIGHT] = trackbarState(s, displayPixels(int64_t(TARGET_LAST_ROW) - target.top),
                                              displayPixels(h));
    states[COMPARISON_ROW_X] = trackbarState(0, displayPixels(TARGET_LAST_COLUMN - w),
                                             displayPixels(comparison.x));
    states[COMPARISON_ROW_Y] = trackbarState(0, displayPixels(TARGET_LAST_ROW - h),
                                             displayPixels(comparison.y));
}

// The rectangle from a corner and a size, the far edges kept within reach.
static TargetRect rectOfSize(int32_t left, int32_t top, int64_t width, int64_t height)
{
    TargetRect r;
    r.left = left;
    r.top = top;
    r.right = clampCoordinate(left + width);
    r.bottom = clampCoordinate(top + height);
    return r;
}

TargetChangeResult applyTargetTrackbar(TargetTrackbarRow row, int32_t position,
                                       TargetRect& target, SensorPoint& comparison)
{
    const int32_t v = clampCoordinate(position / TARGET_DISPLAY_SCALE);
    const int64_t w = static_cast<int64_t>(target.right) - target.left;
    const int64_t h = static_cast<int64_t>(target.bottom) - target.top;
    TargetRect tt = target;

    switch (row) {
    case TARGET_ROW_X:      tt.left = v; tt.right = clampCoordinate(v + w); break;
    case TARGET_ROW_Y:      tt.top = v; tt.bottom = clampCoordinate(v + h); break;
    case TARGET_ROW_WIDTH:  tt.right = clampCoordinate(static_cast<int64_t>(tt.left) + v); break;
    case TARGET_ROW_HEIGHT: tt.bottom = clampCoordinate(static_cast<int64_t>(tt.top) + v); break;
    case COMPARISON_ROW_X:
    case COMPARISON_ROW_Y: {
        const TargetRect ct = rectOfSize(row == COMPARISON_ROW_X ? v : comparison.x,
                                         row == COMPARISON_ROW_Y ? v : comparison.y, w, h);
        if (!targetClearOfComparison(tt, ct))
            return TARGET_CHANGE_OVERLAP;
        comparison.x = ct.left;
        comparison.y = ct.top;
        return TARGET_CHANGE_COMMITTED;
    }
    default:
        return TARGET_CHANGE_OUTSIDE_FRAME;
    }

    // The comparison target always takes the target's size.
    const TargetRect ct = rectOfSize(comparison.x, comparison.y,
                                     static_cast<int64_t>(tt.right) - tt.left,
                                     static_cast<int64_t>(tt.bottom) - tt.top);
    if (!targetClearOfComparison(tt, ct))
        return TARGET_CHANGE_OVERLAP;
    if (row == TARGET_ROW_WIDTH || row == TARGET_ROW_HEIGHT) {
        // A larger size must leave the comparison target in the frame, and
        // the target itself when its range had nowhere to go.
        if (ct.right > TARGET_LAST_COLUMN || ct.bottom > TARGET_LAST_ROW ||
            tt.right > TARGET_LAST_COLUMN || tt.bottom > TARGET_LAST_ROW)
            return TARGET_CHANGE_OUTSIDE_FRAME;
    }
    target = tt;
    return TARGET_CHANGE_COMMITTED;
}

// ------------------------------------------------------------ About dialog

void formatPartNumber(wchar_t* buffer, size_t capacity, const char field[32])
{
    if (capacity == 0)
        return;
    // The camera fills all 32 bytes when its part number is that long; stop
    // at the field's end or at its first zero byte, whichever comes first.
    size_t n = 0;
    while (n < 32 && field[n] != '\0' && n + 1 < capacity) {
        buffer[n] = static_cast<wchar_t>(static_cast<unsigned char>(field[n]));
        ++n;
    }
    buffer[n] = L'\0';
    if (n == 0)
        swprintf(buffer, capacity, L"%ls", L"Not Connected");
}

void formatSerialNumber(wchar_t* buffer, size_t capacity, int64_t serialNumber)
{
    swprintf(buffer, capacity, L"%lld", static_cast<long long>(serialNumber));
}

// ------------------------------------------------- Advanced Settings dialog

int32_t bodyMinimumTrackbarPosition(double celsius)
{
    const double position = std::trunc((celsius - BODY_MINIMUM_LOW_C) * 10.0);
    // The setting text can hold any number; one beyond an int would convert
    // to the far wrong end of the trackbar.
    if (std::isnan(position))
        return 0;
    if (position >= 2147483647.0)
        return INT32_MAX;
    if (position <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(position);
}

double bodyMinimumFromTrackbar(int32_t position)
{
    return position / 10.0 + BODY_MINIMUM_LOW_C;
}

double celsiusToFahrenheit(double celsius)
{
    return celsius * 9 / 5 + 32;
}

double fahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32) * 5 / 9;
}

double stepToFahrenheit(double stepCelsius)
{
    return stepCelsius * 9 / 5;
}

double paletteStepOf(double baseC, double maxC)
{
    return (maxC - baseC) * 0.00390625;
}

void formatStepText(wchar_t* buffer, size_t capacity, double stepCelsius, uint32_t temperatureScale)
{
    if (temperatureScale == 0)
        swprintf(buffer, capacity, L"%.2f \u00B0 C", stepCelsius);
    else
        swprintf(buffer, capacity, L"%.2f \u00B0 F", stepToFahrenheit(stepCelsius));
}

void formatBodyMinimumSetting(wchar_t* buffer, size_t capacity, double celsius)
{
    swprintf(buffer, capacity, L"%.1f", celsius);
}

double leadingNumber(const wchar_t* text)
{
    if (text == nullptr)
        return 0.0;
    const double value = wcstod(text, nullptr);
    // "inf", "nan" and overflowing exponents are not temperatures: a range
    // built on them would put every pixel at an undefined palette index.
    return std::isfinite(value) ? value : 0.0;
}

PaletteRangeCheck checkPaletteRange(double typedBase, double typedMax, uint32_t temperatureScale,
                                    double* baseC, double* maxC)
{
    double base = typedBase;
    double max = typedMax;
    if (temperatureScale != 0) {
        base = fahrenheitToCelsius(base);
        max = fahrenheitToCelsius(max);
    }
    *baseC = base;
    *maxC = max;
    // The limit is 0.0 degrees Celsius whatever the scale shown, so the
    // check comes after the conversion.
    if (base < 0.0)
        return PALETTE_RANGE_BASE_BELOW_ZERO;
    if (base >= max)
        return PALETTE_RANGE_MAX_NOT_ABOVE_BASE;
    return PALETTE_RANGE_OK;
}

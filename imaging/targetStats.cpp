// Temperature target arithmetic and texts (see targetStats.h).
#include "imaging/targetStats.h"

#include <cwchar>

#include "imaging/palette.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

// Frame size in samples, used both for the row-major index y * COLUMNS + x and for cutting
// rectangles to the frame.
const int64_t COLUMNS = 120;
const int64_t ROWS = 160;

// Evaluated in double from left to right, so nothing is truncated; for example 36.5 gives 328.5 /
// 5 + 32 = 97.7.
double toFahrenheit(double celsius)
{
    return celsius * 9 / 5 + 32;
}

// Lines past the sixth are dropped, since text holds six rows; label and value are joined by a
// tab.
void appendLine(TargetTextLines& lines, const wchar_t* label, const wchar_t* value)
{
    if (lines.count >= 6) {
        return;
    }
    std::swprintf(lines.text[lines.count], TEMPERATURE_TEXT_CHARS, L"%ls\t%ls", label, value);
    ++lines.count;
}

} // namespace

TargetStatistics targetStatistics(const uint16_t* frame, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    // Each pixel above 0.0 raises highest and each below 200.0 lowers lowest, so these start
    // values also act as the first comparison bounds.
    TargetStatistics statistics{0.0, 200.0, 0.0, 0};
    // Rows strictly between top and bottom, columns right of the left edge up
    // to and including the right edge; both cut to the frame, so a comparison
    // target reaching column 120 (or a row beyond 159) never reads the next
    // row or past the last sample.
    const int64_t firstRow = top + 1 > 0 ? top + 1 : 0;
    // Both ends are exclusive; for example top 10, bottom 20, left 5, right 8 covers rows 11 to 19
    // and columns 6 to 8, giving 9 x 3 = 27 pixels.
    const int64_t endRow = bottom < ROWS ? bottom : ROWS;
    const int64_t firstColumn = left + 1 > 0 ? left + 1 : 0;
    const int64_t endColumn = right + 1 < COLUMNS ? right + 1 : COLUMNS;
    for (int64_t y = firstRow; y < endRow; ++y) {
        for (int64_t x = firstColumn; x < endColumn; ++x) {
            const double t = sampleCelsius(frame[y * COLUMNS + x]);
            if (t > statistics.highest) {
                statistics.highest = t;
            }
            if (t < statistics.lowest) {
                statistics.lowest = t;
            }
            // The sum is kept so that targetMean can divide it by count later.
            statistics.sum += t;
            ++statistics.count;
        }
    }
    return statistics;
}

double targetMean(const TargetStatistics& statistics)
{
    // The zero check avoids a division by zero; for example sum 735.0 over count 20 gives 36.75.
    return statistics.count > 0 ? statistics.sum / statistics.count : 0.0;
}

void formatTemperatureText(wchar_t* text, size_t capacity, double celsius, uint32_t temperatureScale)
{
    // Only 0 selects Celsius, and any other value selects Fahrenheit; for example 37.0 prints
    // "98.60 ° F ".
    if (temperatureScale == 0) {
        std::swprintf(text, capacity, L"%.2f \u00B0 C ", celsius);
    } else {
        std::swprintf(text, capacity, L"%.2f \u00B0 F ", toFahrenheit(celsius));
    }
}

void formatTemperatureDifferenceText(wchar_t* text, size_t capacity, double celsius, uint32_t temperatureScale)
{
    if (temperatureScale == 0) {
        std::swprintf(text, capacity, L"%.2f \u00B0 C ", celsius);
    } else {
        // A difference has no +32 offset; for example a 2.0 °C difference prints "3.60 ° F ".
        std::swprintf(text, capacity, L"%.2f \u00B0 F ", celsius * 9 / 5);
    }
}

void formatNoTemperatureText(wchar_t* text, size_t capacity, uint32_t temperatureScale)
{
    std::swprintf(text, capacity, temperatureScale == 0 ? L"-- \u00B0 C " : L"-- \u00B0 F ");
}

// Copies the global target and display settings into one struct, so buildTargetTextLines reads
// only its argument.
TargetOverlaySettings currentTargetOverlaySettings()
{
    TargetOverlaySettings settings;
    settings.left = temperatureTargetRect.left;
    settings.top = temperatureTargetRect.top;
    settings.right = temperatureTargetRect.right;
    settings.bottom = temperatureTargetRect.bottom;
    settings.comparisonX = comparisonTarget.x;
    settings.comparisonY = comparisonTarget.y;
    settings.displayTargetHigh = displayTargetHigh;
    settings.displayTargetLow = displayTargetLow;
    settings.displayTargetAvg = displayTargetAvg;
    settings.displayComparisonTarget = displayComparisonTarget;
    settings.displayDeltaValues = displayDeltaValues;
    settings.temperatureScale = temperatureScale;
    return settings;
}

void buildTargetTextLines(const uint16_t* frame, const TargetOverlaySettings& settings, TargetTextLines& lines)
{
    // Both counts are reset on every call, so lines from an earlier build no longer count even
    // though their text stays in the buffer.
    lines.count = 0;
    lines.targetCount = 0;
    // displayDeltaValues alone produces no lines; one of these four flags must be set.
    if (settings.displayTargetHigh == 0 && settings.displayTargetLow == 0 && settings.displayTargetAvg == 0 &&
        settings.displayComparisonTarget == 0) {
        return;
    }
    const uint32_t scale = settings.temperatureScale;
    wchar_t value[TEMPERATURE_TEXT_CHARS];

    // Measured once and shared by the High, Low and Avg lines; the High and Low lines print the
    // fields as they are, even when count is 0.
    const TargetStatistics target =
        targetStatistics(frame, settings.left, settings.top, settings.right, settings.bottom);
    if (settings.displayTargetHigh != 0) {
        formatTemperatureText(value, TEMPERATURE_TEXT_CHARS, target.highest, scale);
        appendLine(lines, L"High:", value);
    }
    if (settings.displayTargetLow != 0) {
        formatTemperatureText(value, TEMPERATURE_TEXT_CHARS, target.lowest, scale);
        appendLine(lines, L"Low:", value);
    }
    if (settings.displayTargetAvg != 0) {
        if (target.count > 0) {
            formatTemperatureText(value, TEMPERATURE_TEXT_CHARS, targetMean(target), scale);
        } else {
            formatNoTemperatureText(value, TEMPERATURE_TEXT_CHARS, scale);
        }
        appendLine(lines, L"Avg:", value);
    }
    // Recorded before any comparison line is added, so lines from targetCount to count - 1 belong
    // to the comparison.
    lines.targetCount = lines.count;

    if (settings.displayComparisonTarget == 0) {
        return;
    }
    // The comparison target has the target's size.
    const int64_t cx = settings.comparisonX;
    const int64_t cy = settings.comparisonY;
    // The width and height are taken in 64 bits so the subtraction cannot overflow int32; for
    // example target (10, 20, 30, 50) with comparison at (60, 70) measures (60, 70, 80, 100).
    const TargetStatistics comparison =
        targetStatistics(frame, cx, cy, cx + (static_cast<int64_t>(settings.right) - settings.left),
                         cy + (static_cast<int64_t>(settings.bottom) - settings.top));
    const bool delta = settings.displayDeltaValues != 0;
    if (settings.displayTargetHigh != 0) {
        if (delta) {
            TsDbg(1, L"temperatureDelta: %f\n", target.highest - comparison.highest);
            // The shown value is comparison minus target, so a positive value means the comparison
            // is warmer; for example highs of 36.2 and 37.0 print "0.80 ° C ".
            formatTemperatureDifferenceText(value, TEMPERATURE_TEXT_CHARS, comparison.highest - target.highest,
                                            scale);
            appendLine(lines, L"High \u0394:", value);
        } else {
            formatTemperatureText(value, TEMPERATURE_TEXT_CHARS, comparison.highest, scale);
            appendLine(lines, L"High :", value);
        }
    }
    if (settings.displayTargetLow != 0) {
        if (delta) {
            formatTemperatureDifferenceText(value, TEMPERATURE_TEXT_CHARS, comparison.lowest - target.lowest, scale);
            appendLine(lines, L"Low \u0394:", value);
        } else {
            formatTemperatureText(value, TEMPERATURE_TEXT_CHARS, comparison.lowest, scale);
            appendLine(lines, L"Low:", value);
        }
    }
    if (settings.displayTargetAvg != 0) {
        // The comparison mean always needs pixels, and the target's mean is needed only in delta
        // mode; for example a delta with a target of no pixels prints "--".
        const bool means = comparison.count > 0 && (!delta || target.count > 0);
        if (!means) {
            formatNoTemperatureText(value, TEMPERATURE_TEXT_CHARS, scale);
        } else if (delta) {
            formatTemperatureDifferenceText(value, TEMPERATURE_TEXT_CHARS, targetMean(comparison) - targetMean(target),
                                            scale);
        } else {
            formatTemperatureText(value, TEMPERATURE_TEXT_CHARS, targetMean(comparison), scale);
        }
        // The label follows the mode, so the Avg line reads "Avg Δ:" only in delta mode.
        appendLine(lines, delta ? L"Avg \u0394:" : L"Avg:", value);
    }
}

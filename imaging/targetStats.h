// Temperature target arithmetic: the highest, lowest and mean temperature inside
// the temperature target and the comparison target, the temperature texts
// ("%.2f ° C " / "%.2f ° F "), and the value lines that the target overlay
// lists at the picture's top left. The rectangles and the lines are drawn by
// the Windows side.
#pragma once

#include <cstddef>
#include <cstdint>

#include "workstation/appState.h"

// Pixels of a rectangle (left L, top T, right R, bottom B): rows T + 1 to
// B - 1 and columns L + 1 to R, cut to the frame (columns 0 to 119, rows 0 to
// 159), so a rectangle reaching column 120 or row 160 is measured over its
// part on the frame. Without pixels the start values stay: highest 0.0,
// lowest 200.0, count 0.
struct TargetStatistics {
    double highest;
    double lowest;
    double sum;
    int32_t count;
};
TargetStatistics targetStatistics(const uint16_t* frame, int64_t left, int64_t top, int64_t right, int64_t bottom);

// The mean; only meaningful when count is not 0 (0.0 otherwise).
double targetMean(const TargetStatistics& statistics);

const size_t TEMPERATURE_TEXT_CHARS = 256;

// "%.2f ° C " with the value in Celsius when temperatureScale is 0, else
// "%.2f ° F " with celsius x 9 / 5 + 32.
void formatTemperatureText(wchar_t* text, size_t capacity, double celsius, uint32_t temperatureScale);

// The same for a difference: in Fahrenheit only multiplied by 9 / 5.
void formatTemperatureDifferenceText(wchar_t* text, size_t capacity, double celsius, uint32_t temperatureScale);

// "-- ° C " or "-- ° F ": a mean over no pixels.
void formatNoTemperatureText(wchar_t* text, size_t capacity, uint32_t temperatureScale);

// What the target overlay reads of the settings.
struct TargetOverlaySettings {
    int32_t left, top, right, bottom;   // temperatureTargetRect
    int32_t comparisonX, comparisonY;   // comparisonTarget (same size as the target)
    uint32_t displayTargetHigh;
    uint32_t displayTargetLow;
    uint32_t displayTargetAvg;
    uint32_t displayComparisonTarget;
    uint32_t displayDeltaValues;
    uint32_t temperatureScale;
};
TargetOverlaySettings currentTargetOverlaySettings();

// The value lines in drawing order: the target's (light grey on black) and
// then, when the comparison is shown, the comparison's (red on light grey).
struct TargetTextLines {
    int32_t count;
    int32_t targetCount;   // lines 0 to targetCount - 1 are the target's
    wchar_t text[6][TEMPERATURE_TEXT_CHARS];
};

// Builds the lines ("High:\t...", "Low:\t...", "Avg:\t...", then "High :\t..."
// or "High Δ:\t..." and so on for the comparison). No line when none of the
// four display flags is set. In delta mode the High line writes
// "temperatureDelta: %f\n". A mean over no pixels reads "--" in place of the
// number, and so does an Avg difference when either mean is missing.
void buildTargetTextLines(const uint16_t* frame, const TargetOverlaySettings& settings, TargetTextLines& lines);

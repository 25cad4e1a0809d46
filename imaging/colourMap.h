// Colour mapping: turns 16-bit temperature samples (0.01 K) into the pixels of
// a 24-bit bottom-up bitmap through the active palette, under the automatic or
// the fixed palette range, the Test Background view and White Cold Pixel; and
// paints the 40 x 256 palette legend. Plain memory in, pixels out: the bitmap
// handles and the legend control belong to the Windows side.
#pragma once

#include <cstdint>

#include "imaging/palette.h"

// Everything the mapping reads, gathered so that a test or a benchmark can
// map a frame without touching the settings.
struct ColourMapSettings {
    uint32_t testBackground;     // 1: two-colour test view; other than 0 and 1: no pixel written
    uint32_t paletteAutoRange;   // non-zero: automatic range; 0: fixed range
    uint32_t whiteColdPixel;     // 1: palette index 0 is drawn white
    double bodyTemperatureMinimumC;
    double rangeLow;             // automatic range (tempRangeLow, High, Step)
    double rangeHigh;
    double rangeStep;
    double paletteBaseC;         // fixed range
    double paletteMaxC;
    double paletteStepC;
    const PaletteEntry* palette; // 256 entries
};

// The settings as the shared variables hold them now.
ColourMapSettings currentColourMapSettings();

// Palette index of one temperature (degrees Celsius) under the palette rules
// (Test Background aside). Always 0 to 255: a range whose width cannot be
// divided into 256 steps (a typed range of absurd size, "nan" or "inf" in the
// range texts) gives 0 rather than an index beyond the palette.
int paletteIndexForTemperature(double celsius, const ColourMapSettings& settings);

// Maps width x height samples (row-major, top row first) into destination,
// rows bottom-up at exactly 3 x width bytes, blue, green, red. The result is
// pixel for pixel that of applying paletteIndexForTemperature to each sample;
// the work is done once per distinct sample value through a lookup table.
void mapFrameToRgb24(uint8_t* destination, const uint16_t* source, int32_t width, int32_t height,
                     const ColourMapSettings& settings);

// The redraw's conversion of a frame, with the shared settings and range.
void Y16_to_RGB24(uint8_t* destination, const uint16_t* source, int32_t width, int32_t height);

const int32_t LEGEND_WIDTH = 40;
const int32_t LEGEND_HEIGHT = 256;

// Paints the palette legend (LEGEND_WIDTH x LEGEND_HEIGHT, bottom-up, blue,
// green, red): bitmap row r from the bottom shows palette entry r, the
// bottom row white when whiteColdPixel is 1.
void paintPaletteLegend(uint8_t* bits, const PaletteEntry* palette, uint32_t whiteColdPixel);

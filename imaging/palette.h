// The six built-in palettes (256 entries of red, green, blue each), the palette
// in use, and the automatic palette range of the current frame (`tempRange`).
// Palettes are numbered as the "Y16 Palette" setting stores them (the
// PALETTE_* constants); the tables lie in memory in another order, so look a
// palette up with paletteForIndex, never with paletteTables[paletteIndex].
// Portable: the range message to the main window goes through
// tempRangeChangedHook, which the Windows side sets.
#pragma once

#include <cstddef>
#include <cstdint>

struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

const uint32_t PALETTE_GRAYSCALE = 0;
const uint32_t PALETTE_FUSION = 1;
const uint32_t PALETTE_GLOBOW = 2;
const uint32_t PALETTE_RAINBOW = 3;
const uint32_t PALETTE_IRON_BLACK = 4;
const uint32_t PALETTE_VELMORA = 5;
const uint32_t PALETTE_COUNT = 6;

const int PALETTE_ENTRIES = 256;

// The tables in their memory order: Velmora, Iron Black, Rainbow, Globow,
// Grayscale, Fusion. Constant after static initialisation.
extern PaletteEntry paletteTables[PALETTE_COUNT][256];

// Position in paletteTables of each palette index (PALETTE_GRAYSCALE first).
extern const uint32_t palettePosition[PALETTE_COUNT];

// The table of a palette index, or nullptr when the index is not 0 to 5.
const PaletteEntry* paletteForIndex(uint32_t paletteIndex);

// The palette that every drawing in palette colours reads. Starts as Iron Black.
extern const PaletteEntry* volatile currentPalette;

// Automatic range of the last frame drawn, degrees Celsius: at or below
// tempRangeLow is palette index 0, at or above tempRangeHigh index 255, and
// tempRangeStep is one 256th of the width. Written only by tempRange.
extern double tempRangeLow;
extern double tempRangeHigh;
extern double tempRangeStep;

// Called by tempRange after each computation while the automatic range is in
// use (paletteAutoRange 1); the Windows side posts WM_TEMPRANGE_CHANGED to the
// main window from it. nullptr: nobody is told.
using TempRangeChangedHook = void (*)();
extern TempRangeChangedHook tempRangeChangedHook;

// The temperature of a sample: (v - 27315) as a signed whole number, divided
// by 100.0 (a division, so every routine gets the very same double).
inline double sampleCelsius(uint16_t v)
{
    return static_cast<double>(static_cast<int32_t>(v) - 27315) / 100.0;
}

struct TempRangeResult {
    double low;
    double high;
    double step;
};

// The automatic range of `count` samples: the coldest and warmest temperature
// strictly above the body minimum, or low = high = the body minimum when there
// is none (or when the coldest of them is 105.0 degrees or warmer).
TempRangeResult computeTempRange(const uint16_t* frame, size_t count, double bodyTemperatureMinimumC);

// Computes the range of appFrameBuffer into tempRangeLow, tempRangeHigh and
// tempRangeStep, and calls tempRangeChangedHook while paletteAutoRange is 1.
void tempRange();

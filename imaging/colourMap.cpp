// Colour mapping of temperature frames and the palette legend.
//
// Each pixel's colour follows from its sample alone, and the palette index
// never falls as the sample rises. So instead of dividing a double for each of
// the 307,200 pixels of the enlarged frame, the mapping settles the colour of
// every sample value between the frame's coldest and warmest sample once, by
// halving intervals (where both ends have the same index, every value between
// has it too), and then looks each pixel up. The colours are the same, pixel
// for pixel, as those of the rule applied to each pixel.
#include "imaging/colourMap.h"

#include <cstring>
#include <mutex>

#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

// Colour classes: the palette indices 0 to 255, and the white of the Test
// Background view above them.
const int CLASS_TEST_WHITE = 256;

// Packed as the bytes blue, green, red (and one unused byte), in memory order.
inline uint32_t packColour(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<uint32_t>(blue) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(red) << 16);
}

const uint32_t PACKED_WHITE = 0x00FFFFFFu;

int sampleClass(uint16_t v, const ColourMapSettings& settings)
{
    const double t = sampleCelsius(v);
    if (settings.testBackground == 1) {
        return t >= settings.bodyTemperatureMinimumC ? CLASS_TEST_WHITE : 0;
    }
    return paletteIndexForTemperature(t, settings);
}

uint32_t classColour(int colourClass, const ColourMapSettings& settings)
{
    if (colourClass == CLASS_TEST_WHITE) {
        return PACKED_WHITE;
    }
    // White Cold Pixel does not apply to the Test Background view.
    if (colourClass == 0 && settings.whiteColdPixel == 1 && settings.testBackground != 1) {
        return PACKED_WHITE;
    }
    const PaletteEntry& e = settings.palette[colourClass];
    return packColour(e.red, e.green, e.blue);
}

// Sample value -> packed colour, valid from `first` to `last` after a build.
struct ColourLookup {
    uint32_t colour[65536];
    int16_t colourClass[65536];
};

// Classes of the values strictly between lo and hi, whose classes are known.
void fillClasses(ColourLookup& lookup, uint32_t lo, uint32_t hi, const ColourMapSettings& settings)
{
    while (hi - lo > 1) {
        const int classLo = lookup.colourClass[lo];
        const int classHi = lookup.colourClass[hi];
        if (classLo == classHi) {
            for (uint32_t v = lo + 1; v < hi; ++v) {
                lookup.colourClass[v] = static_cast<int16_t>(classLo);
            }
            return;
        }
        const uint32_t middle = lo + (hi - lo) / 2;
        lookup.colourClass[middle] = static_cast<int16_t>(sampleClass(static_cast<uint16_t>(middle), settings));
        fillClasses(lookup, lo, middle, settings);
        lo = middle;
    }
}

void buildLookup(ColourLookup& lookup, uint16_t first, uint16_t last, const ColourMapSettings& settings)
{
    lookup.colourClass[first] = static_cast<int16_t>(sampleClass(first, settings));
    lookup.colourClass[last] = static_cast<int16_t>(sampleClass(last, settings));
    fillClasses(lookup, first, last, settings);

    uint32_t classColours[CLASS_TEST_WHITE + 1];
    for (int k = 0; k <= CLASS_TEST_WHITE; ++k) {
        classColours[k] = classColour(k, settings);
    }
    for (uint32_t v = first; v <= last; ++v) {
        lookup.colour[v] = classColours[lookup.colourClass[v]];
    }
}

// One lookup table (384 KB) kept for the process, so the conversion of a frame
// allocates nothing; the lock keeps a second caller from sharing it mid-build.
ColourLookup sharedLookup;
std::mutex sharedLookupLock;

} // namespace

ColourMapSettings currentColourMapSettings()
{
    ColourMapSettings settings;
    settings.testBackground = testBackground;
    settings.paletteAutoRange = paletteAutoRange;
    settings.whiteColdPixel = whiteColdPixel;
    settings.bodyTemperatureMinimumC = bodyTemperatureMinimumC;
    settings.rangeLow = tempRangeLow;
    settings.rangeHigh = tempRangeHigh;
    settings.rangeStep = tempRangeStep;
    settings.paletteBaseC = paletteBaseC;
    settings.paletteMaxC = paletteMaxC;
    settings.paletteStepC = paletteStepC;
    settings.palette = currentPalette;
    return settings;
}

int paletteIndexForTemperature(double celsius, const ColourMapSettings& settings)
{
    double t = celsius;
    double low;
    double high;
    double step;
    if (settings.paletteAutoRange != 0) {
        low = settings.rangeLow;
        high = settings.rangeHigh;
        step = settings.rangeStep;
    } else {
        // Below the body minimum nothing is body: it takes the coldest colour.
        if (t <= settings.bodyTemperatureMinimumC) {
            t = settings.paletteBaseC;
        }
        low = settings.paletteBaseC;
        high = settings.paletteMaxC;
        step = settings.paletteStepC;
    }
    // In this order, so that a range without width or a reversed range never
    // reaches the division.
    if (t <= low) {
        return 0;
    }
    if (t >= high) {
        return 255;
    }
    const double steps = (t - low) / step;
    // Within an ordinary range the quotient lies in 0 to 256 (exclusive). A
    // range typed as "nan", "inf" or of a width that swallows the temperature
    // (a base of -1e20, say) can give NaN, a negative number or exactly 256:
    // such a quotient is kept inside the palette.
    if (!(steps >= 0.0)) {
        return 0;
    }
    if (steps >= 255.0) {
        return 255;
    }
    return static_cast<int>(steps);
}

void mapFrameToRgb24(uint8_t* destination, const uint16_t* source, int32_t width, int32_t height,
                     const ColourMapSettings& settings)
{
    // A Test Background value other than 0 and 1 (only a hand-edited store
    // holds one) converts nothing: the bitmap keeps its last picture.
    if (settings.testBackground != 0 && settings.testBackground != 1) {
        return;
    }
    if (width <= 0 || height <= 0 || settings.palette == nullptr) {
        return;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Coldest and warmest sample. Compared as signed numbers (the top bit
    // flipped), which the processor's vector instructions handle directly.
    int16_t lowest = INT16_MAX;
    int16_t highest = INT16_MIN;
    for (size_t i = 0; i < count; ++i) {
        const int16_t v = static_cast<int16_t>(source[i] ^ 0x8000u);
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    const uint16_t first = static_cast<uint16_t>(static_cast<uint16_t>(lowest) ^ 0x8000u);
    const uint16_t last = static_cast<uint16_t>(static_cast<uint16_t>(highest) ^ 0x8000u);

    std::lock_guard<std::mutex> hold(sharedLookupLock);
    ColourLookup& lookup = sharedLookup;
    buildLookup(lookup, first, last, settings);
    const uint32_t* colour = lookup.colour;

    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int32_t r = 0; r < height; ++r) {
        const uint16_t* in = source + static_cast<size_t>(r) * static_cast<size_t>(width);
        // Source row r goes to bitmap row height - 1 - r: the bitmap is bottom-up.
        uint8_t* out = destination + static_cast<size_t>(height - 1 - r) * rowBytes;
        int32_t x = 0;
        // Four pixels as three 32-bit words (little-endian: blue, green, red of
        // the first pixel, then the blue of the second, and so on).
        for (; x + 4 <= width; x += 4) {
            const uint32_t c0 = colour[in[x]];
            const uint32_t c1 = colour[in[x + 1]];
            const uint32_t c2 = colour[in[x + 2]];
            const uint32_t c3 = colour[in[x + 3]];
            const uint32_t w0 = c0 | (c1 << 24);
            const uint32_t w1 = (c1 >> 8) | (c2 << 16);
            const uint32_t w2 = (c2 >> 16) | (c3 << 8);
            // One store per word: gathering them in an array first would make
            // the compiler copy it through the stack in pieces it cannot forward.
            uint8_t* pixels = out + static_cast<size_t>(x) * 3;
            std::memcpy(pixels, &w0, 4);
            std::memcpy(pixels + 4, &w1, 4);
            std::memcpy(pixels + 8, &w2, 4);
        }
        for (; x < width; ++x) {
            const uint32_t c = colour[in[x]];
            uint8_t* pixel = out + static_cast<size_t>(x) * 3;
            pixel[0] = static_cast<uint8_t>(c);
            pixel[1] = static_cast<uint8_t>(c >> 8);
            pixel[2] = static_cast<uint8_t>(c >> 16);
        }
    }
}

void Y16_to_RGB24(uint8_t* destination, const uint16_t* source, int32_t width, int32_t height)
{
    TsDbg(0, L"Y16_to_RGB24\n");
    mapFrameToRgb24(destination, source, width, height, currentColourMapSettings());
}

void paintPaletteLegend(uint8_t* bits, const PaletteEntry* palette, uint32_t whiteColdPixel)
{
    for (int32_t r = 0; r < LEGEND_HEIGHT; ++r) {
        PaletteEntry e = palette[r];
        if (r == 0 && whiteColdPixel == 1) {
            e = PaletteEntry{255, 255, 255};
        }
        uint8_t* row = bits + static_cast<size_t>(r) * LEGEND_WIDTH * 3;
        for (int32_t x = 0; x < LEGEND_WIDTH; ++x) {
            row[x * 3] = e.blue;
            row[x * 3 + 1] = e.green;
            row[x * 3 + 2] = e.red;
        }
    }
}

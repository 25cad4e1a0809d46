// The six built-in palettes, the palette in use, and the automatic palette
// range. Velmora and Iron Black follow their integer knot rules exactly;
// Rainbow, Globow and Fusion are straight lines between their telling entries.
// The tables are built by the compiler, so the checks below fail the build if
// a rule is broken.
#include "imaging/palette.h"

#include <cstring>

#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

struct Knot {
    int entry;
    int value;
};

struct PaletteSet {
    PaletteEntry table[PALETTE_COUNT][256];
};

// Memory positions of the tables.
const int POSITION_VELMORA = 0;
const int POSITION_IRON_BLACK = 1;
const int POSITION_RAINBOW = 2;
const int POSITION_GLOBOW = 3;
const int POSITION_GRAYSCALE = 4;
const int POSITION_FUSION = 5;

// Between consecutive knots p:a and q:b, entry i is the straight line rounded
// to the nearest whole number, halves upwards: (2 (a n + (b - a) d) + n) / 2n
// with n = q - p and d = i - p. The numerator never goes negative, so the
// integer division rounds down as the rule wants.
constexpr int roundedKnotValue(const Knot* knots, int count, int i)
{
    for (int k = 0; k + 1 < count; ++k) {
        if (i >= knots[k].entry && i <= knots[k + 1].entry) {
            const int n = knots[k + 1].entry - knots[k].entry;
            const int d = i - knots[k].entry;
            const int a = knots[k].value;
            const int b = knots[k + 1].value;
            return (2 * (a * n + (b - a) * d) + n) / (2 * n);
        }
    }
    return 0;
}

// Velmora: knots every 64 entries and a closing knot at 256, just past the
// table; (a x 64 + (b - a) x (i - p)) / 64 rounded down.
constexpr int velmoraValue(const int (&knots)[5], int i)
{
    const int p = (i / 64) * 64;
    const int a = knots[i / 64];
    const int b = knots[i / 64 + 1];
    return (a * 64 + (b - a) * (i - p)) / 64;
}

constexpr int VELMORA_RED[5] = {0, 128, 0, 232, 255};
constexpr int VELMORA_GREEN[5] = {0, 96, 224, 232, 0};
constexpr int VELMORA_BLUE[5] = {64, 224, 240, 0, 0};

constexpr Knot IRON_RED[] = {{0, 255}, {127, 0}, {128, 0}, {143, 31}, {160, 116}, {175, 186},
                             {176, 189}, {191, 223}, {208, 239}, {240, 255}, {255, 255}};
constexpr Knot IRON_GREEN[] = {{0, 255}, {127, 0}, {144, 0}, {160, 1}, {175, 7}, {190, 52}, {193, 60},
                               {207, 109}, {208, 112}, {223, 167}, {227, 182}, {240, 227}, {255, 255}};
constexpr Knot IRON_BLUE[] = {{0, 255}, {127, 0}, {128, 9}, {143, 118}, {145, 121}, {160, 136},
                              {175, 141}, {176, 137}, {191, 59}, {192, 49}, {207, 12}, {224, 13},
                              {239, 30}, {240, 39}, {254, 235}, {255, 24}};

// Telling entries of the three smooth palettes, at entries 0, 32, ..., 224, 255.
constexpr int CURVE_ENTRIES[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
constexpr int RAINBOW[9][3] = {{1, 3, 74},      {0, 61, 154},    {0, 113, 223},
                               {67, 171, 60},   {212, 215, 3},   {253, 174, 19},
                               {251, 33, 59},   {251, 101, 112}, {255, 233, 208}};
constexpr int GLOBOW[9][3] = {{0, 4, 3},       {97, 12, 13},    {198, 30, 39},
                              {240, 45, 37},   {244, 132, 31},  {251, 233, 3},
                              {248, 238, 75},  {254, 244, 174}, {253, 254, 255}};
constexpr int FUSION[9][3] = {{17, 18, 48},    {68, 45, 140},   {148, 39, 142},
                              {200, 21, 127},  {225, 76, 34},   {242, 121, 34},
                              {249, 180, 25},  {251, 223, 28},  {255, 253, 238}};

constexpr int curveValue(const int (&curve)[9][3], int channel, int i)
{
    Knot knots[9] = {};
    for (int k = 0; k < 9; ++k) {
        knots[k] = Knot{CURVE_ENTRIES[k], curve[k][channel]};
    }
    return roundedKnotValue(knots, 9, i);
}

constexpr PaletteEntry entry(int red, int green, int blue)
{
    return PaletteEntry{static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
}

template <size_t R, size_t G, size_t B>
constexpr PaletteEntry ironEntry(const Knot (&red)[R], const Knot (&green)[G], const Knot (&blue)[B], int i)
{
    return entry(roundedKnotValue(red, static_cast<int>(R), i), roundedKnotValue(green, static_cast<int>(G), i),
                 roundedKnotValue(blue, static_cast<int>(B), i));
}

constexpr PaletteSet buildPalettes()
{
    PaletteSet set{};
    for (int i = 0; i < 256; ++i) {
        set.table[POSITION_VELMORA][i] = entry(velmoraValue(VELMORA_RED, i), velmoraValue(VELMORA_GREEN, i),
                                               velmoraValue(VELMORA_BLUE, i));
        set.table[POSITION_IRON_BLACK][i] = ironEntry(IRON_RED, IRON_GREEN, IRON_BLUE, i);
        set.table[POSITION_RAINBOW][i] =
            entry(curveValue(RAINBOW, 0, i), curveValue(RAINBOW, 1, i), curveValue(RAINBOW, 2, i));
        set.table[POSITION_GLOBOW][i] =
            entry(curveValue(GLOBOW, 0, i), curveValue(GLOBOW, 1, i), curveValue(GLOBOW, 2, i));
        set.table[POSITION_GRAYSCALE][i] = entry(i, i, i);
        set.table[POSITION_FUSION][i] =
            entry(curveValue(FUSION, 0, i), curveValue(FUSION, 1, i), curveValue(FUSION, 2, i));
    }
    return set;
}

constexpr PaletteSet BUILT_PALETTES = buildPalettes();

constexpr bool sameEntry(const PaletteEntry& e, int red, int green, int blue)
{
    return e.red == red && e.green == green && e.blue == blue;
}

static_assert(sameEntry(BUILT_PALETTES.table[POSITION_VELMORA][0], 0, 0, 64), "Velmora entry 0");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_VELMORA][255], 254, 3, 0), "Velmora entry 255");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_IRON_BLACK][0], 255, 255, 255), "Iron Black entry 0");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_IRON_BLACK][127], 0, 0, 0), "Iron Black entry 127");
static_assert(BUILT_PALETTES.table[POSITION_IRON_BLACK][254].blue == 235, "Iron Black entry 254");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_IRON_BLACK][255], 255, 255, 24), "Iron Black entry 255");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_RAINBOW][96], 67, 171, 60), "Rainbow entry 96");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_GLOBOW][255], 253, 254, 255), "Globow entry 255");
static_assert(sameEntry(BUILT_PALETTES.table[POSITION_FUSION][0], 17, 18, 48), "Fusion entry 0");

// Dynamic copy into the shared (non-const) array; nothing reads the palettes
// during static initialisation.
struct PaletteTablesInit {
    PaletteTablesInit() { std::memcpy(paletteTables, BUILT_PALETTES.table, sizeof paletteTables); }
};

} // namespace

PaletteEntry paletteTables[PALETTE_COUNT][256];
static PaletteTablesInit paletteTablesInit;

const uint32_t palettePosition[PALETTE_COUNT] = {
    POSITION_GRAYSCALE, POSITION_FUSION, POSITION_GLOBOW, POSITION_RAINBOW, POSITION_IRON_BLACK, POSITION_VELMORA,
};

const PaletteEntry* volatile currentPalette = paletteTables[POSITION_IRON_BLACK];

const PaletteEntry* paletteForIndex(uint32_t paletteIndex)
{
    if (paletteIndex >= PALETTE_COUNT) {
        return nullptr;
    }
    return paletteTables[palettePosition[paletteIndex]];
}

double tempRangeLow = 0.0;
double tempRangeHigh = 0.0;
double tempRangeStep = 0.0;

TempRangeChangedHook tempRangeChangedHook = nullptr;

TempRangeResult computeTempRange(const uint16_t* frame, size_t count, double bodyTemperatureMinimumC)
{
    // A sample takes part when its temperature is strictly above the body
    // minimum. sampleCelsius rises with the sample, so those are exactly the
    // samples at or above one raw threshold: find it once, then the frame
    // needs only whole-number comparisons. The outcome is that of comparing
    // every sample's temperature.
    uint32_t threshold = 0;
    uint32_t beyond = 65536;
    while (threshold < beyond) {
        const uint32_t middle = (threshold + beyond) / 2;
        if (sampleCelsius(static_cast<uint16_t>(middle)) > bodyTemperatureMinimumC) {
            beyond = middle;
        } else {
            threshold = middle + 1;
        }
    }

    double low = 105.0;
    double high = bodyTemperatureMinimumC;
    if (threshold <= 65535 && count > 0) {
        // Two reductions the processor's vector instructions do directly: the
        // warmest sample overall (warm when at or above the threshold), and the
        // coldest distance above the threshold, counted modulo 65536 so that a
        // sample below the threshold counts as farther than any warm one.
        // Compared as signed numbers with the top bit flipped.
        const uint16_t base = static_cast<uint16_t>(threshold);
        int16_t warmestSigned = INT16_MIN;
        int16_t nearestSigned = INT16_MAX;
        for (size_t i = 0; i < count; ++i) {
            const int16_t v = static_cast<int16_t>(static_cast<uint16_t>(frame[i] ^ 0x8000u));
            warmestSigned = v > warmestSigned ? v : warmestSigned;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint16_t above = static_cast<uint16_t>(frame[i] - base);
            const int16_t d = static_cast<int16_t>(static_cast<uint16_t>(above ^ 0x8000u));
            nearestSigned = d < nearestSigned ? d : nearestSigned;
        }
        const uint16_t warmest = static_cast<uint16_t>(static_cast<uint16_t>(warmestSigned) ^ 0x8000u);
        const uint16_t coldest =
            static_cast<uint16_t>((static_cast<uint16_t>(nearestSigned) ^ 0x8000u) + base);
        if (warmest >= threshold) {
            const double coldestC = sampleCelsius(coldest);
            const double warmestC = sampleCelsius(warmest);
            if (coldestC < low) {
                low = coldestC;
            }
            if (warmestC > high) {
                high = warmestC;
            }
        }
    }
    // No sample above the minimum, or all of them at 105 degrees or warmer.
    if (low == 105.0) {
        low = bodyTemperatureMinimumC;
    }
    return TempRangeResult{low, high, (high - low) * 0.00390625};
}

void tempRange()
{
    const TempRangeResult range = computeTempRange(appFrameBuffer, FRAME_PIXELS, bodyTemperatureMinimumC);
    tempRangeLow = range.low;
    tempRangeHigh = range.high;
    tempRangeStep = range.step;
    if (paletteAutoRange == 1 && tempRangeChangedHook != nullptr) {
        tempRangeChangedHook();
    }
    TsDbg(0, L"tempRange: low - %2.1f, high - %2.1f\n", range.low, range.high);
}

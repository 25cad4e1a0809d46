// Palettes, the automatic palette range and the colour mapping of frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/colourMap.h"
#include "imaging/palette.h"
#include "workstation/appState.h"
#include "workstation/settings.h"

namespace {

// An expected colour in red, green, blue order, held as ints so it compares directly with the
// palette's channel fields.
struct Rgb {
    int red, green, blue;
};

// Checks one palette entry channel by channel, labelling each failure with what.
void expectEntry(const PaletteEntry& e, Rgb rgb, const char* what)
{
    EXPECT_EQ(e.red, rgb.red) << what;
    EXPECT_EQ(e.green, rgb.green) << what;
    EXPECT_EQ(e.blue, rgb.blue) << what;
}

// Settings at their defaults (fixed range 20.0 to 40.0, body minimum 29.44,
// Iron Black) before and after each test, so the shared variables stay tidy.
class ImagingDefaults : public ::testing::Test {
protected:
    // Resetting both before and after keeps a test's changes to the shared settings from reaching
    // whatever test runs next.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Reloads the defaults and recomputes the settings that follow from them. It then picks the
    // palette for the reloaded index, zeroes the stored range and drops any hook a test installed.
    static void reset()
    {
        AppLoadDefaults();
        computeDerivedSettings();
        currentPalette = paletteForIndex(paletteIndex);
        tempRangeLow = tempRangeHigh = tempRangeStep = 0.0;
        tempRangeChangedHook = nullptr;
    }
};

// The range as the rule states it: every sample's temperature compared.
TempRangeResult literalTempRange(const std::vector<uint16_t>& frame, double bodyMin)
{
    // low starts at 105.0 and high at the body minimum; only samples strictly above the minimum
    // take part.
    double low = 105.0;
    double high = bodyMin;
    for (uint16_t v : frame) {
        // A raw sample is hundredths of a degree above -273.15, so 30259 gives 29.44.
        const double t = static_cast<double>(static_cast<int>(v) - 27315) / 100.0;
        if (t > bodyMin) {
            if (t < low) low = t;
            if (t > high) high = t;
        }
    }
    // When nothing lowered low, including when every warm sample is at or above 105.0, low falls
    // back to the minimum. With no warm samples at all, high also stays there, giving a zero step.
    if (low == 105.0) low = bodyMin;
    // The step spreads the width over 256 palette entries (0.00390625 is 1/256).
    return TempRangeResult{low, high, (high - low) * 0.00390625};
}

// The mapping as the rule states it, one double division per pixel. Only
// called with ranges for which the division lands on the palette.
void literalMapping(uint8_t* out, const uint16_t* in, int width, int height, const ColourMapSettings& s)
{
    // Output rows are bottom-up: source row r goes to output row height - 1 - r, with three bytes
    // per pixel in blue, green, red order.
    for (int r = 0; r < height; ++r) {
        uint8_t* row = out + static_cast<size_t>(height - 1 - r) * width * 3;
        for (int x = 0; x < width; ++x) {
            double t = static_cast<double>(static_cast<int>(in[r * width + x]) - 27315) / 100.0;
            PaletteEntry c;
            // testBackground 1 draws two colours: white at or above the body minimum and palette
            // entry 0 below it, ignoring whiteColdPixel.
            if (s.testBackground == 1) {
                c = t >= s.bodyTemperatureMinimumC ? PaletteEntry{255, 255, 255} : s.palette[0];
            } else {
                int i;
                // Any nonzero paletteAutoRange uses the automatic range, whose ends are clamped
                // before the truncating division.
                if (s.paletteAutoRange != 0) {
                    if (t <= s.rangeLow) i = 0;
                    else if (t >= s.rangeHigh) i = 255;
                    else i = static_cast<int>((t - s.rangeLow) / s.rangeStep);
                } else {
                    // In the fixed range, anything at or below the body minimum is moved to the
                    // base, so it lands on index 0 whether the base lies above or below the
                    // minimum.
                    if (t <= s.bodyTemperatureMinimumC) t = s.paletteBaseC;
                    if (t <= s.paletteBaseC) i = 0;
                    else if (t >= s.paletteMaxC) i = 255;
                    else i = static_cast<int>((t - s.paletteBaseC) / s.paletteStepC);
                }
                // whiteColdPixel 1 turns only index 0 white.
                c = (i == 0 && s.whiteColdPixel == 1) ? PaletteEntry{255, 255, 255} : s.palette[i];
            }
            row[x * 3] = c.blue;
            row[x * 3 + 1] = c.green;
            row[x * 3 + 2] = c.red;
        }
    }
}

// The same conversion as in the hot-zone tests: raw(20.0) is 29315.
uint16_t raw(double celsius)
{
    return static_cast<uint16_t>(std::lround(celsius * 100.0) + 27315);
}

} // namespace

TEST(Palettes, IndicesSelectTheirTables)
{
    // Memory order Velmora, Iron Black, Rainbow, Globow, Grayscale, Fusion.
    const uint32_t expectedPosition[6] = {4, 5, 3, 2, 1, 0};
    // expectedPosition holds six positions, so PALETTE_COUNT must not exceed six. By the memory
    // order above, indices 0 to 5 select Grayscale, Fusion, Globow, Rainbow, Iron Black and
    // Velmora.
    for (uint32_t i = 0; i < PALETTE_COUNT; ++i) {
        EXPECT_EQ(paletteForIndex(i), paletteTables[expectedPosition[i]]) << i;
    }
    // Any index from 6 up, including the largest unsigned value, gives a null pointer.
    EXPECT_EQ(paletteForIndex(6), nullptr);
    EXPECT_EQ(paletteForIndex(0xFFFFFFFFu), nullptr);
}

TEST(Palettes, RuleEntries)
{
    const PaletteEntry* velmora = paletteForIndex(PALETTE_VELMORA);
    const PaletteEntry* iron = paletteForIndex(PALETTE_IRON_BLACK);
    const PaletteEntry* gray = paletteForIndex(PALETTE_GRAYSCALE);
    expectEntry(velmora[0], {0, 0, 64}, "Velmora 0");
    // The Velmora knots are checked at 0, 64, 192 and 255, with one entry between knots.
    expectEntry(velmora[64], {128, 96, 224}, "Velmora knot 64");
    // Between knots 64 and 128, 36 entries in: (a x 64 + (b - a) x 36) / 64 rounded down.
    expectEntry(velmora[100], {56, 168, 233}, "Velmora 100");
    expectEntry(velmora[192], {232, 232, 0}, "Velmora knot 192");
    expectEntry(velmora[255], {254, 3, 0}, "Velmora 255");

    expectEntry(iron[0], {255, 255, 255}, "Iron Black 0");
    // Iron Black runs from white at 0 to black at 127, then rises towards yellow-white at 255.
    expectEntry(iron[127], {0, 0, 0}, "Iron Black 127");
    // Blue halfway between 143:118 and 145:121 is 119.5: halves round up.
    EXPECT_EQ(iron[144].blue, 120);
    // Red 7 of 15 entries from 128:0 to 143:31 is 14.47: nearest is 14.
    EXPECT_EQ(iron[135].red, 14);
    EXPECT_EQ(iron[254].blue, 235);
    expectEntry(iron[255], {255, 255, 24}, "Iron Black 255");

    // Grayscale entry i is i in every channel.
    for (int i = 0; i < 256; ++i) {
        expectEntry(gray[i], {i, i, i}, "Grayscale");
    }
}

TEST(Palettes, SmoothCurvesPassThroughTheirTellingEntries)
{
    // The telling entries are every 32nd entry plus the last, and each table must match the listed
    // colours exactly there.
    const int entries[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    const Rgb rainbow[9] = {{1, 3, 74},    {0, 61, 154},  {0, 113, 223},  {67, 171, 60},  {212, 215, 3},
                            {253, 174, 19}, {251, 33, 59}, {251, 101, 112}, {255, 233, 208}};
    const Rgb globow[9] = {{0, 4, 3},       {97, 12, 13},   {198, 30, 39},  {240, 45, 37},  {244, 132, 31},
                           {251, 233, 3},   {248, 238, 75}, {254, 244, 174}, {253, 254, 255}};
    const Rgb fusion[9] = {{17, 18, 48},   {68, 45, 140},  {148, 39, 142}, {200, 21, 127}, {225, 76, 34},
                           {242, 121, 34}, {249, 180, 25}, {251, 223, 28}, {255, 253, 238}};
    struct Curve {
        uint32_t index;
        const Rgb* points;
    };
    const Curve curves[] = {{PALETTE_RAINBOW, rainbow}, {PALETTE_GLOBOW, globow}, {PALETTE_FUSION, fusion}};
    for (const Curve& curve : curves) {
        const PaletteEntry* table = paletteForIndex(curve.index);
        for (int k = 0; k < 9; ++k) {
            expectEntry(table[entries[k]], curve.points[k], "telling entry");
        }
        // Smooth: between telling entries each channel moves monotonically,
        // never by more than the whole step between them.
        for (int k = 0; k + 1 < 9; ++k) {
            for (int i = entries[k]; i < entries[k + 1]; ++i) {
                const int channels[3][2] = {{table[i].red, table[i + 1].red},
                                            {table[i].green, table[i + 1].green},
                                            {table[i].blue, table[i + 1].blue}};
                const int ends[3] = {curve.points[k + 1].red - curve.points[k].red,
                                     curve.points[k + 1].green - curve.points[k].green,
                                     curve.points[k + 1].blue - curve.points[k].blue};
                for (int ch = 0; ch < 3; ++ch) {
                    const int step = channels[ch][1] - channels[ch][0];
                    // Each single step must be zero or move the same way as the whole span between
                    // its two telling entries.
                    EXPECT_TRUE(step == 0 || (step > 0) == (ends[ch] > 0)) << curve.index << " entry " << i;
                }
            }
        }
    }
}

// The palette in use as the program starts, before any test or fixture has
// chosen one. The pointer is a constant that the loader sets, so it can be
// read here; the tables themselves are only compared once the tests run.
const PaletteEntry* const paletteAtStart = currentPalette;

TEST_F(ImagingDefaults, CurrentPaletteStartsAsIronBlack)
{
    EXPECT_EQ(paletteIndex, PALETTE_IRON_BLACK);
    // ASSERT stops the test before the entry reads if the starting pointer is another table or
    // null.
    ASSERT_EQ(paletteAtStart, paletteForIndex(PALETTE_IRON_BLACK));
    // Iron Black by its colours, not only by its slot: white at 0, black at
    // 127, yellow-white at 255.
    expectEntry(paletteAtStart[0], {255, 255, 255}, "start 0");
    expectEntry(paletteAtStart[127], {0, 0, 0}, "start 127");
    expectEntry(paletteAtStart[255], {255, 255, 24}, "start 255");
}

TEST(TempRange, Cases)
{
    // The body minimum 29.44 is raw 30259.
    const double bodyMin = 29.44;
    struct Case {
        const char* name;
        std::vector<uint16_t> samples;
        double low, high;
    };
    // In raw terms, 30500 is 31.85, 30400 is 30.85, 31315 is 40.0 and 30900 is 35.85, while 29000
    // and 0 lie below the minimum. Further, 37815 is exactly 105.0, 38000 is 106.85, 65535 is
    // 382.2 and 30260 is 29.45; the empty case passes a count of zero.
    const Case cases[] = {
        {"all below the minimum", {29000, 29315, 20000}, bodyMin, bodyMin},
        // 30259 is exactly 29.44 degrees: not strictly above, takes no part.
        {"at the minimum", {30259, 30259}, bodyMin, bodyMin},
        {"one value above", {30500, 20000, 30500}, 31.85, 31.85},
        {"spread", {29000, 30400, 31315, 30900, 0}, 30.85, 40.0},
        // Samples at or above 105.0 never lower `low`: it falls back to the minimum.
        {"all warm ones at 105", {37815, 38000, 20000}, bodyMin, 106.85},
        {"full scale", {65535, 30260, 0}, 29.45, 382.2},
        {"empty", {}, bodyMin, bodyMin},
    };
    for (const Case& c : cases) {
        const TempRangeResult r = computeTempRange(c.samples.data(), c.samples.size(), bodyMin);
        EXPECT_DOUBLE_EQ(r.low, c.low) << c.name;
        EXPECT_DOUBLE_EQ(r.high, c.high) << c.name;
        // Whatever the case, the step is the width times 1/256.
        EXPECT_DOUBLE_EQ(r.step, (r.high - r.low) * 0.00390625) << c.name;
    }
}

TEST(TempRange, SameAsComparingEverySample)
{
    // A fixed seed makes any failure repeat.
    std::mt19937 random(7);
    // Some minima lie below every sample (-300, since raw 0 is -273.15), one lies above every
    // sample (400), one equals the 105.0 starting value, and one is NaN, against which no
    // comparison holds.
    const double minima[] = {29.44, 32.3, -300.0, 0.0, 400.0, NAN, 105.0, 30.0};
    for (double bodyMin : minima) {
        for (int round = 0; round < 20; ++round) {
            std::vector<uint16_t> frame(FRAME_PIXELS);
            // Even rounds spread over every 16-bit value. Odd rounds keep a 2000-unit band
            // starting at 29000 + round × 100, around the minimum.
            const int spread = round % 2 == 0 ? 65536 : 2000;
            const int base = round % 2 == 0 ? 0 : 29000 + round * 100;
            for (uint16_t& v : frame) {
                v = static_cast<uint16_t>(base + static_cast<int>(random() % spread));
            }
            const TempRangeResult fast = computeTempRange(frame.data(), frame.size(), bodyMin);
            const TempRangeResult slow = literalTempRange(frame, bodyMin);
            // Bit for bit, NaN included.
            EXPECT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << bodyMin << " round " << round;
        }
    }
}

namespace {
// Counts calls of tempRangeChangedHook; the test sets it to 0 before use.
int hookCalls = 0;
void countHook()
{
    ++hookCalls;
}
} // namespace

TEST_F(ImagingDefaults, TempRangeStoresAndTellsOnlyWhileAutomatic)
{
    // 25 degrees is below the default minimum 29.44, so only the two warm samples count.
    std::fill(appFrameBuffer, appFrameBuffer + FRAME_PIXELS, raw(25.0));
    appFrameBuffer[100] = raw(31.0);
    appFrameBuffer[200] = raw(35.5);
    tempRangeChangedHook = countHook;
    hookCalls = 0;

    paletteAutoRange = 1;
    // tempRange reads appFrameBuffer and stores its result into tempRangeLow, tempRangeHigh and
    // tempRangeStep.
    tempRange();
    EXPECT_DOUBLE_EQ(tempRangeLow, 31.0);
    EXPECT_DOUBLE_EQ(tempRangeHigh, 35.5);
    EXPECT_DOUBLE_EQ(tempRangeStep, 4.5 / 256);
    // The hook is called once while paletteAutoRange is 1.
    EXPECT_EQ(hookCalls, 1);

    // The fixed range still computes the automatic one, but tells nobody; so
    // does a value other than 1, which the mapping treats as automatic.
    appFrameBuffer[200] = raw(36.0);
    paletteAutoRange = 0;
    tempRange();
    // The range is stored even with the fixed range.
    EXPECT_DOUBLE_EQ(tempRangeHigh, 36.0);
    paletteAutoRange = 2;
    tempRange();
    // Neither 0 nor 2 calls the hook, so the count stays at 1.
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(ImagingDefaults, FixedRangeIndicesOfTheDefaults)
{
    paletteAutoRange = 0;
    // The default fixed range is 20.0 to 40.0 over 256 entries: 20 / 256 = 0.078125.
    ASSERT_DOUBLE_EQ(paletteStepC, 0.078125);
    const ColourMapSettings s = currentColourMapSettings();
    struct Case {
        uint16_t sample;
        int index;
    };
    // 30.00 gives 10 / 0.078125 = 128, and 30.44 gives 133.6, truncated to 133. 60.00 is past the
    // 40.0 top, so it gets 255.
    const Case cases[] = {
        {30315, 128},  // 30.00 degrees
        {30359, 133},  // 30.44
        {29315, 0},    // 20.00, below the body minimum
        {33315, 255},  // 60.00
        {30259, 0},    // exactly the body minimum
        {30260, 120},  // just above it: (29.45 - 20) / 0.078125 = 120.96
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paletteIndexForTemperature(sampleCelsius(c.sample), s), c.index) << c.sample;
    }
    // Below the minimum is index 0 even when the base lies higher or lower.
    ColourMapSettings low = s;
    low.paletteBaseC = 0.0;
    low.paletteStepC = (40.0 - 0.0) * 0.00390625;
    EXPECT_EQ(paletteIndexForTemperature(25.0, low), 0);
    EXPECT_EQ(paletteIndexForTemperature(30.0, low), 192);
}

TEST_F(ImagingDefaults, AutomaticRangeEnds)
{
    ColourMapSettings s = currentColourMapSettings();
    s.paletteAutoRange = 1;
    s.rangeLow = 30.0;
    s.rangeHigh = 35.12;
    // The step is 5.12 / 256 = 0.02. 30.01 gives 0.5, truncated to 0; 30.03 gives 1.5, so 1; 35.11
    // gives 255.5, so 255; and 32.56 gives 128.
    s.rangeStep = (s.rangeHigh - s.rangeLow) * 0.00390625;
    EXPECT_EQ(paletteIndexForTemperature(30.0, s), 0);
    EXPECT_EQ(paletteIndexForTemperature(35.12, s), 255);
    EXPECT_EQ(paletteIndexForTemperature(30.01, s), 0);
    EXPECT_EQ(paletteIndexForTemperature(30.03, s), 1);
    EXPECT_EQ(paletteIndexForTemperature(35.11, s), 255);
    EXPECT_EQ(paletteIndexForTemperature(32.56, s), 128);
}

TEST_F(ImagingDefaults, RangesThatCannotBeDividedStayOnThePalette)
{
    ColourMapSettings s = currentColourMapSettings();
    s.paletteAutoRange = 0;
    struct Case {
        const char* name;
        double base, max;
        double t;
        int index;
    };
    // Every temperature here is above the body minimum. A zero width gives step 0, and 35.0, past
    // the max, gets 255. With the base above the max, a temperature at or below the base gets 0
    // and one above both gets 255. NaN or infinite ends make the quotient NaN or 0, and each such
    // case expects 0.
    const Case cases[] = {
        {"no width", 30.0, 30.0, 35.0, 255},
        {"reversed, below the base", 40.0, 20.0, 30.0, 0},
        {"reversed, above the base", 40.0, 20.0, 45.0, 255},
        // 50 - (-1e20) rounds to the width itself: the quotient is exactly 256.
        {"width swallows the temperature", -1e20, 50.0, 49.99, 255},
        {"nan base", NAN, 40.0, 35.0, 0},
        {"nan max", 20.0, NAN, 35.0, 0},
        {"infinite max", 20.0, INFINITY, 35.0, 0},
        {"infinitely low base", -INFINITY, 40.0, 35.0, 0},
    };
    for (const Case& c : cases) {
        s.paletteBaseC = c.base;
        s.paletteMaxC = c.max;
        // The step follows each case's ends, so a zero width gives step 0, and infinite or NaN
        // ends give infinite or NaN steps.
        s.paletteStepC = (c.max - c.base) * 0.00390625;
        EXPECT_EQ(paletteIndexForTemperature(c.t, s), c.index) << c.name;
    }
}

TEST_F(ImagingDefaults, FrameAllBelowTheMinimumIsIndexZeroWithoutDivision)
{
    std::vector<uint16_t> frame(FRAME_PIXELS, raw(25.0));
    // Exactly 29.44 is not strictly above the minimum, so no sample counts: low equals high and
    // the step is 0.
    frame[7] = raw(29.44);
    const TempRangeResult range = computeTempRange(frame.data(), frame.size(), bodyTemperatureMinimumC);
    EXPECT_EQ(range.low, range.high);
    EXPECT_EQ(range.step, 0.0);

    ColourMapSettings s = currentColourMapSettings();
    s.paletteAutoRange = 1;
    s.rangeLow = range.low;
    s.rangeHigh = range.high;
    s.rangeStep = range.step;
    s.palette = paletteForIndex(PALETTE_VELMORA);
    // The buffer is prefilled with 0xAA, so any byte the mapping skipped would fail the
    // comparison.
    std::vector<uint8_t> out(FRAME_PIXELS * 3, 0xAA);
    for (uint32_t white : {0u, 1u}) {
        s.whiteColdPixel = white;
        mapFrameToRgb24(out.data(), frame.data(), FRAME_WIDTH, FRAME_HEIGHT, s);
        // Every sample is at or below rangeLow, so every pixel gets index 0. Velmora entry 0 {0,
        // 0, 64} is written blue first as 64, 0, 0, or white when whiteColdPixel is 1.
        const uint8_t expected[3] = {static_cast<uint8_t>(white ? 255 : 64), static_cast<uint8_t>(white ? 255 : 0),
                                     static_cast<uint8_t>(white ? 255 : 0)};
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], expected[i % 3]) << "white " << white << " byte " << i;
        }
    }
}

TEST_F(ImagingDefaults, BitmapRowsAreBottomUpBlueGreenRed)
{
    // 2 rows of 3: the first source row becomes the last bitmap row in memory.
    const uint16_t frame[6] = {raw(20.0), raw(60.0), raw(30.0), raw(60.0), raw(20.0), raw(60.0)};
    ColourMapSettings s = currentColourMapSettings();
    s.paletteAutoRange = 0;
    s.palette = paletteForIndex(PALETTE_VELMORA);
    uint8_t out[18];
    mapFrameToRgb24(out, frame, 3, 2, s);
    // Velmora entry 255 {254, 3, 0} is written as 0, 3, 254, and entry 128 gives 240, 224, 0.
    const uint8_t expected[18] = {
        0, 3, 254, 64, 0, 0, 0, 3, 254,   // bottom row: 60, 20, 60 degrees
        64, 0, 0, 0, 3, 254, 240, 224, 0, // top row: 20, 60, 30 (index 128)
    };
    EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);

    // Width 480: the top picture row is the last 1440 bytes.
    std::vector<uint16_t> big(480 * 640, raw(20.0));
    std::fill(big.begin(), big.begin() + 480, raw(60.0));
    std::vector<uint8_t> bits(480 * 640 * 3);
    mapFrameToRgb24(bits.data(), big.data(), 480, 640, s);
    // size - 1440 + 2 is the red byte of the top row's first pixel, Velmora 255's 254. Three bytes
    // before the row, size - 1443, is the blue byte of the last pixel of the row below, Velmora
    // 0's 64.
    EXPECT_EQ(bits[bits.size() - 1440 + 2], 254);
    EXPECT_EQ(bits[bits.size() - 1440 - 1 - 2], 64);
}

TEST_F(ImagingDefaults, TestBackgroundDrawsTwoColours)
{
    // 29.43 is below the minimum, and 29.44 is at it, which counts as warm; raw 0 is -273.15.
    std::vector<uint16_t> frame = {raw(20.0), raw(29.43), raw(29.44), raw(35.0), raw(90.0), 0};
    ColourMapSettings s = currentColourMapSettings();
    s.testBackground = 1;
    s.whiteColdPixel = 1;  // does not apply here
    s.palette = paletteForIndex(PALETTE_RAINBOW);
    std::vector<uint8_t> out(frame.size() * 3);
    mapFrameToRgb24(out.data(), frame.data(), 6, 1, s);
    const bool white[6] = {false, false, true, true, true, false};
    for (int i = 0; i < 6; ++i) {
        const uint8_t* p = &out[i * 3];
        if (white[i]) {
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << i;
        } else {
            // Rainbow entry 0 {1, 3, 74} is written blue first.
            EXPECT_TRUE(p[0] == 74 && p[1] == 3 && p[2] == 1) << i;  // Rainbow entry 0
        }
    }
    // Iron Black's entry 0 is white too: the whole picture is white.
    s.palette = paletteForIndex(PALETTE_IRON_BLACK);
    mapFrameToRgb24(out.data(), frame.data(), 6, 1, s);
    for (uint8_t b : out) {
        EXPECT_EQ(b, 255);
    }
}

TEST_F(ImagingDefaults, UnknownTestBackgroundValueLeavesThePicture)
{
    std::vector<uint16_t> frame(12, raw(35.0));
    std::vector<uint8_t> out(36, 0x5C);
    // Y16_to_RGB24 takes its settings from the globals; the fixture resets testBackground
    // afterwards.
    testBackground = 2;
    // With testBackground 2 no byte is written, so the 0x5C fill remains.
    Y16_to_RGB24(out.data(), frame.data(), 4, 3);
    for (uint8_t b : out) {
        EXPECT_EQ(b, 0x5C);
    }
}

TEST_F(ImagingDefaults, LookupMappingEqualsTheRuleOnRandomFrames)
{
    std::mt19937 random(11);
    const int width = 120;
    const int height = 160;
    std::vector<uint16_t> frame(width * height);
    std::vector<uint8_t> fast(frame.size() * 3);
    std::vector<uint8_t> slow(frame.size() * 3);
    for (int round = 0; round < 4; ++round) {
        // Rounds 0 and 1: a body-like spread; 2: every possible sample; 3: a
        // narrow band, so neighbouring samples straddle palette steps.
        for (uint16_t& v : frame) {
            switch (round) {
            case 0:
            case 1: v = static_cast<uint16_t>(29000 + random() % 1500); break;
            case 2: v = static_cast<uint16_t>(random() % 65536); break;
            default: v = static_cast<uint16_t>(30300 + random() % 40); break;
            }
        }
        // The automatic range comes from each round's frame.
        const TempRangeResult range = computeTempRange(frame.data(), frame.size(), bodyTemperatureMinimumC);
        for (uint32_t palette = 0; palette < PALETTE_COUNT; ++palette) {
            // 3 stands for any nonzero value, which both mappings treat as automatic.
            for (uint32_t autoRange : {0u, 1u, 3u}) {
                for (uint32_t white : {0u, 1u}) {
                    for (uint32_t test : {0u, 1u}) {
                        ColourMapSettings s = currentColourMapSettings();
                        s.palette = paletteForIndex(palette);
                        s.paletteAutoRange = autoRange;
                        s.whiteColdPixel = white;
                        s.testBackground = test;
                        s.rangeLow = range.low;
                        s.rangeHigh = range.high;
                        s.rangeStep = range.step;
                        if (round == 1) {
                            // Another fixed range and body minimum.
                            s.paletteBaseC = 27.5;
                            s.paletteMaxC = 33.25;
                            s.paletteStepC = (33.25 - 27.5) * 0.00390625;
                            s.bodyTemperatureMinimumC = 30.1;
                        }
                        // ASSERT stops at the first mismatch, and the message names the settings
                        // combination.
                        mapFrameToRgb24(fast.data(), frame.data(), width, height, s);
                        literalMapping(slow.data(), frame.data(), width, height, s);
                        ASSERT_EQ(fast, slow) << "round " << round << " palette " << palette << " auto "
                                              << autoRange << " white " << white << " test " << test;
                    }
                }
            }
        }
    }
}

TEST_F(ImagingDefaults, LookupMappingEqualsTheRuleOnAWholeUpscaledFrame)
{
    std::mt19937 random(5);
    // The frame is 480 by 640, with samples 28500-30999 (11.85 to 36.84 degrees) and the automatic
    // range taken from the frame.
    std::vector<uint16_t> frame(480 * 640);
    for (uint16_t& v : frame) {
        v = static_cast<uint16_t>(28500 + random() % 2500);
    }
    const TempRangeResult range = computeTempRange(frame.data(), frame.size(), bodyTemperatureMinimumC);
    ColourMapSettings s = currentColourMapSettings();
    s.paletteAutoRange = 1;
    s.rangeLow = range.low;
    s.rangeHigh = range.high;
    s.rangeStep = range.step;
    std::vector<uint8_t> fast(frame.size() * 3);
    std::vector<uint8_t> slow(frame.size() * 3);
    mapFrameToRgb24(fast.data(), frame.data(), 480, 640, s);
    literalMapping(slow.data(), frame.data(), 480, 640, s);
    EXPECT_EQ(fast, slow);
}

TEST(PaletteLegend, RowsShowTheEntriesFromTheBottom)
{
    const PaletteEntry* palette = paletteForIndex(PALETTE_VELMORA);
    // The legend is LEGEND_WIDTH samples wide and LEGEND_HEIGHT rows tall, three bytes each.
    std::vector<uint8_t> bits(LEGEND_WIDTH * LEGEND_HEIGHT * 3);
    // whiteColdPixel takes 0, 1 and 2; only 1 whitens entry 0.
    for (uint32_t white : {0u, 1u, 2u}) {
        paintPaletteLegend(bits.data(), palette, white);
        for (int r = 0; r < LEGEND_HEIGHT; ++r) {
            // Row r, counted from the start of memory and so from the bottom of a bottom-up
            // bitmap, shows palette entry r in blue, green, red order.
            PaletteEntry e = palette[r];
            if (r == 0 && white == 1) {
                e = PaletteEntry{255, 255, 255};
            }
            for (int x = 0; x < LEGEND_WIDTH; ++x) {
                const uint8_t* p = &bits[(r * LEGEND_WIDTH + x) * 3];
                ASSERT_TRUE(p[0] == e.blue && p[1] == e.green && p[2] == e.red)
                    << "white " << white << " row " << r << " x " << x;
            }
        }
    }
}

// Temperature target statistics, temperature texts and the overlay's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/targetStats.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

using Frame = std::vector<uint16_t>;

uint16_t raw(double celsius)
{
    // Converts Celsius to the frame's raw unit, hundredths of a kelvin: the value is rounded to
    // whole hundredths and then offset by 27315. So raw(30.0) is 3000 + 27315 = 30315, and
    // raw(-20.0) is 25315.
    return static_cast<uint16_t>(std::lround(celsius * 100.0) + 27315);
}

std::wstring temperatureText(double celsius, uint32_t scale)
{
    wchar_t text[TEMPERATURE_TEXT_CHARS];
    // The wstring is built from the buffer up to its first zero, so formatTemperatureText has to
    // terminate the text within TEMPERATURE_TEXT_CHARS.
    formatTemperatureText(text, TEMPERATURE_TEXT_CHARS, celsius, scale);
    return text;
}

std::wstring differenceText(double celsius, uint32_t scale)
{
    wchar_t text[TEMPERATURE_TEXT_CHARS];
    // The cases below show that a difference converts to Fahrenheit by the factor 1.8 alone,
    // without the 32 offset: 1.5 becomes 2.70.
    formatTemperatureDifferenceText(text, TEMPERATURE_TEXT_CHARS, celsius, scale);
    return text;
}

std::vector<std::wstring> lines(const Frame& frame, const TargetOverlaySettings& settings, int* targetCount = nullptr)
{
    TargetTextLines out;
    buildTargetTextLines(frame.data(), settings, out);
    if (targetCount != nullptr) *targetCount = out.targetCount;
    // Only the first out.count entries of the fixed array are returned, so unused slots never
    // reach the comparisons. targetCount tells how many of those lines belong to the target rather
    // than to the comparison.
    return std::vector<std::wstring>(out.text, out.text + out.count);
}

TargetOverlaySettings defaultTarget()
{
    // Value-initialised, so every display flag starts at zero; the tests then turn flags on one at
    // a time. The rectangle is 90,20 to 100,30, the comparison corner is 90,60, and scale 1 is
    // Fahrenheit.
    TargetOverlaySettings s{};
    s.left = 90;
    s.top = 20;
    s.right = 100;
    s.bottom = 30;
    s.comparisonX = 90;
    s.comparisonY = 60;
    s.temperatureScale = 1;
    return s;
}

std::vector<std::wstring> capturedLines;
void captureLine(const wchar_t* line)
{
    // Filled only while captureLine is the debug sink. Tests clear it first and put the previous
    // sink back after the call.
    capturedLines.emplace_back(line);
}

} // namespace

TEST(TargetStatistics, DefaultTargetCoversRows21To29Columns91To100)
{
    // Everything outside the expected pixels is far hotter or colder, so any
    // pixel read outside them would move the highest or the lowest.
    Frame f(120 * 160, raw(80.0));
    // Rows 20 and 30 and columns 90 and 101 are set to -20 degrees, and every other pixel to 80.
    // Reading any of them would pull the lowest down or push the highest up. The pixels counted
    // are columns left+1 to right and rows top+1 to bottom-1.
    for (int x = 0; x < 120; ++x) f[20 * 120 + x] = f[30 * 120 + x] = raw(-20.0);
    for (int y = 21; y <= 29; ++y) {
        f[y * 120 + 90] = raw(-20.0);
        f[y * 120 + 101] = raw(-20.0);
        // Every row climbs by 0.5 per column, from 30.0 at column 91 to 34.5 at column 100. The
        // mean is therefore (30.0 + 34.5) / 2 = 32.25.
        for (int x = 91; x <= 100; ++x) f[y * 120 + x] = raw(30.0 + (x - 91) * 0.5);
    }
    const TargetStatistics s = targetStatistics(f.data(), 90, 20, 100, 30);
    EXPECT_EQ(s.count, 90);
    EXPECT_DOUBLE_EQ(s.highest, 34.5);
    EXPECT_DOUBLE_EQ(s.lowest, 30.0);
    EXPECT_NEAR(targetMean(s), 32.25, 1e-9);
}

TEST(TargetStatistics, RectanglesWithoutPixelsKeepTheStartValues)
{
    const Frame f(120 * 160, raw(30.0));
    // Each rectangle is empty. Top 20 with bottom 21 leaves rows 21..20, none at all; right equal
    // to or left of left leaves no column. The last three lie wholly past column 119, past row
    // 159, or left of column 0.
    const int64_t rects[][4] = {{90, 20, 100, 20}, {90, 20, 100, 21}, {90, 20, 90, 30}, {90, 20, 80, 30},
                                {120, 20, 130, 30}, {90, 159, 100, 170}, {-10, 20, -1, 30}};
    for (const auto& r : rects) {
        const TargetStatistics s = targetStatistics(f.data(), r[0], r[1], r[2], r[3]);
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.highest, 0.0);
        // The start values, highest 0.0 and lowest 200.0, stay untouched. targetMean gives 0.0 for
        // a count of zero rather than dividing by it.
        EXPECT_EQ(s.lowest, 200.0);
        EXPECT_EQ(targetMean(s), 0.0);
    }
    // A target below 0 degrees still shows the start value 0.00 as its highest.
    const Frame cold(120 * 160, raw(-5.0));
    // Every sample here is -5.0, below the start value 0.0, so nothing replaces it.
    EXPECT_EQ(targetStatistics(cold.data(), 90, 20, 100, 30).highest, 0.0);
}

TEST(TargetStatistics, RectanglesReachingPastTheFrameAreCut)
{
    // Hot first columns of every row: a rectangle whose right edge is column
    // 120 must not take column 0 of the row below, nor read past row 159.
    Frame f(120 * 160, raw(30.0));
    // Only column 0 is hot. A rectangle that ran on past column 119 would wrap into column 0 of
    // the next row and report 90 as its highest.
    for (int y = 0; y < 160; ++y) f[y * 120] = raw(90.0);
    TargetStatistics s = targetStatistics(f.data(), 110, 150, 120, 160);
    EXPECT_EQ(s.count, 9 * 9);  // rows 151-159, columns 111-119
    EXPECT_EQ(s.highest, 30.0);
    // Extreme bounds clip to the whole frame, so all 19200 pixels count, column 0 included.
    s = targetStatistics(f.data(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(s.count, 120 * 160);
    EXPECT_EQ(s.highest, 90.0);
}

TEST(TemperatureTexts, CelsiusFahrenheitAndDifferences)
{
    struct Case {
        double value;
        uint32_t scale;
        bool difference;
        const wchar_t* text;
    };
    // Temperatures convert as C x 1.8 + 32, for example 200.0 to 392.00. Differences convert as C
    // x 1.8, for example -2.25 to -4.05. Each text has two decimals, a degree sign between spaces,
    // the unit letter and a trailing space.
    const Case cases[] = {
        {30.0, 1, false, L"86.00 \u00B0 F "},
        {30.0, 0, false, L"30.00 \u00B0 C "},
        {30.0, 7, false, L"86.00 \u00B0 F "},  // any scale but 0 is Fahrenheit
        {1.5, 1, true, L"2.70 \u00B0 F "},
        {1.5, 0, true, L"1.50 \u00B0 C "},
        {-2.25, 1, true, L"-4.05 \u00B0 F "},
        {0.0, 1, false, L"32.00 \u00B0 F "},
        {200.0, 1, false, L"392.00 \u00B0 F "},
        {-20.0, 0, false, L"-20.00 \u00B0 C "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.difference ? differenceText(c.value, c.scale) : temperatureText(c.value, c.scale), c.text)
            << c.value;
    }
}

TEST(TargetLines, TargetAndComparison)
{
    Frame f(120 * 160, raw(25.0));
    for (int y = 21; y <= 29; ++y) {
        for (int x = 91; x <= 100; ++x) f[y * 120 + x] = raw(30.0);
    }
    // The comparison average comes out at exactly 28.5. The comparison rectangle, placed at
    // comparisonX, comparisonY, must therefore lie within rows 61..69 and columns 91..100, with no
    // pixel of the 25.0 background.
    for (int y = 61; y <= 69; ++y) {
        for (int x = 91; x <= 100; ++x) f[y * 120 + x] = raw(28.5);
    }
    TargetOverlaySettings s = defaultTarget();
    EXPECT_TRUE(lines(f, s).empty());  // no flag: nothing

    s.displayTargetHigh = 1;
    // One flag gives one line: label, colon, tab, then the text.
    EXPECT_EQ(lines(f, s), std::vector<std::wstring>{L"High:\t86.00 \u00B0 F "});

    // High and Avg alone: lines 1 and 2 for the target, 3 and 4 for the comparison.
    s.displayTargetAvg = 1;
    s.displayComparisonTarget = 1;
    s.temperatureScale = 0;
    int targetCount = 0;
    // The comparison's High label carries a space before its colon, unlike the target's.
    // targetCount counts only the target's two lines.
    EXPECT_EQ(lines(f, s, &targetCount),
              (std::vector<std::wstring>{L"High:\t30.00 \u00B0 C ", L"Avg:\t30.00 \u00B0 C ",
                                         L"High :\t28.50 \u00B0 C ", L"Avg:\t28.50 \u00B0 C "}));
    EXPECT_EQ(targetCount, 2);

    // Delta mode: comparison minus target, with its minus sign; the debug
    // line has the opposite sign.
    s.displayTargetLow = 1;
    s.displayDeltaValues = 1;
    s.temperatureScale = 1;
    // The sink is swapped only around the call and restored before any expectation, so later
    // output goes to the usual sink even when an expectation fails.
    const DebugSink saved = debugSink;
    capturedLines.clear();
    debugSink = captureLine;
    const std::vector<std::wstring> delta = lines(f, s);
    debugSink = saved;
    // Each delta is comparison minus target, 28.5 - 30.0 = -1.5, shown as -2.70 F. The single
    // debug line carries the opposite sign in Celsius with six decimals.
    EXPECT_EQ(delta, (std::vector<std::wstring>{L"High:\t86.00 \u00B0 F ", L"Low:\t86.00 \u00B0 F ",
                                                L"Avg:\t86.00 \u00B0 F ", L"High \u0394:\t-2.70 \u00B0 F ",
                                                L"Low \u0394:\t-2.70 \u00B0 F ", L"Avg \u0394:\t-2.70 \u00B0 F "}));
    ASSERT_EQ(capturedLines.size(), 1u);
    EXPECT_EQ(capturedLines[0], L"temperatureDelta: 1.500000\n");

    // Only the comparison flag: the rectangle is drawn by the caller, no line.
    TargetOverlaySettings only = defaultTarget();
    only.displayComparisonTarget = 1;
    EXPECT_TRUE(lines(f, only).empty());
}

TEST(TargetLines, EmptyRectangleShowsDefinedTexts)
{
    const Frame f(120 * 160, raw(30.0));
    TargetOverlaySettings s = defaultTarget();
    // With zero height the target holds no pixel. The comparison, which shares the target's size,
    // holds none either.
    s.bottom = s.top;  // zero height, as a bottom-edge drag allows
    s.displayTargetHigh = s.displayTargetLow = s.displayTargetAvg = 1;
    s.temperatureScale = 0;
    EXPECT_EQ(lines(f, s), (std::vector<std::wstring>{L"High:\t0.00 \u00B0 C ", L"Low:\t200.00 \u00B0 C ",
                                                      L"Avg:\t-- \u00B0 C "}));
    s.temperatureScale = 1;
    s.displayComparisonTarget = 1;
    s.displayDeltaValues = 1;
    const DebugSink saved = debugSink;
    debugSink = captureLine;
    const std::vector<std::wstring> delta = lines(f, s);
    debugSink = saved;
    // Both rectangles keep the start values 0.00 and 200.00, so High and Low deltas are 0.00, and
    // every average shows "--".
    EXPECT_EQ(delta, (std::vector<std::wstring>{L"High:\t32.00 \u00B0 F ", L"Low:\t392.00 \u00B0 F ",
                                                L"Avg:\t-- \u00B0 F ", L"High \u0394:\t0.00 \u00B0 F ",
                                                L"Low \u0394:\t0.00 \u00B0 F ", L"Avg \u0394:\t-- \u00B0 F "}));
}

TEST(TargetLines, ReadsTheSettings)
{
    // Settings are globals shared with other tests. They are reset before and after, so the
    // displayTargetHigh change does not leak out.
    AppLoadDefaults();
    displayTargetHigh = 1;
    const TargetOverlaySettings s = currentTargetOverlaySettings();
    EXPECT_EQ(s.left, 90);
    EXPECT_EQ(s.top, 20);
    EXPECT_EQ(s.right, 100);
    EXPECT_EQ(s.bottom, 30);
    EXPECT_EQ(s.comparisonX, 90);
    EXPECT_EQ(s.comparisonY, 60);
    EXPECT_EQ(s.displayTargetHigh, 1u);
    EXPECT_EQ(s.temperatureScale, 1u);
    AppLoadDefaults();
}

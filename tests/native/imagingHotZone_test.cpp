// Hot-zone comparison arithmetic: zone temperatures, geometry, arrow rows and
// what an indicator shows.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "imaging/hotZone.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

using Frame = std::vector<uint16_t>;

// Converts degrees Celsius to a raw sample: hundredths of a degree plus 27315, rounded to the
// nearest unit. So raw(25.0) is 29815, and raw 0 reads back as -273.15.
uint16_t raw(double celsius)
{
    return static_cast<uint16_t>(std::lround(celsius * 100.0) + 27315);
}

// Temperature = column number (degrees), the same on every row.
Frame columnFrame()
{
    // Frames here are 120 samples wide and 160 rows tall, stored row by row.
    Frame f(120 * 160);
    // The index modulo 120 is the column, so the sample at column x reads exactly x degrees on
    // every row. A mean or a maximum then reveals which columns were read.
    for (int i = 0; i < 120 * 160; ++i) f[i] = raw(i % 120);
    return f;
}

// Four spine points, all at column 60. Consecutive pairs bound the three segments, rows 31-60,
// 60-117 and 117-156, and the debug lines below print the points in order as C1, T1, L1 and S1.
const SpinePoint DEFAULT_POINTS[4] = {{60, 31}, {60, 60}, {60, 117}, {60, 156}};

// With offset 2 and width 30, a zone around a spine at column 60 covers columns 28-57 on the left
// (60 - 2 - 30) and 62-91 on the right (60 + 2). Both difference flags are on, so measuring and
// indicating are not skipped.
HotZoneSettings defaultSettings()
{
    HotZoneSettings s{};
    s.offset = 2;
    s.width = 30;
    s.algorithm = 0;
    s.hotZoneMultiplier = 50;
    s.arrowPaletteMultiplier = 50;
    s.arrowPaletteBase = 0;
    s.displayDifferenceArrows = 1;
    s.displayDifferencePercentage = 1;
    return s;
}

// Collects every line sent to debugSink while a CaptureDebugLines is alive. It is shared by
// captureLine and the guard, and is cleared whenever a new guard starts.
std::vector<std::wstring> capturedLines;
void captureLine(const wchar_t* line)
{
    capturedLines.emplace_back(line);
}

// Redirects debugSink to captureLine for the guard's lifetime. The default member initializer
// saves the previous sink before the constructor body replaces it, and the destructor puts it
// back, so lines printed after a scoped block go to the usual sink again.
struct CaptureDebugLines {
    DebugSink saved = debugSink;
    CaptureDebugLines()
    {
        capturedLines.clear();
        debugSink = captureLine;
    }
    ~CaptureDebugLines() { debugSink = saved; }
};

} // namespace

TEST(HotZone, DefaultZonesOfTheFirstSegment)
{
    // Cold everywhere but the expected left zone (rows 31-59, columns 28-57):
    // a mean of exactly the warm value over 870 pixels means every pixel read
    // was in it and none was missed.
    const HotZoneGeometry g = hotZoneGeometry(DEFAULT_POINTS[0], DEFAULT_POINTS[1], 2, 30);
    // The left zone starts offset plus width left of the spine (60 - 2 - 30 = 28), and the right
    // zone starts offset past it (62). A vertical spine gives the same column at top and bottom.
    EXPECT_EQ(g.leftTopX, 28);
    EXPECT_EQ(g.leftBottomX, 28);
    EXPECT_EQ(g.rightTopX, 62);
    EXPECT_EQ(g.rightBottomX, 62);
    EXPECT_EQ(g.topRow, 31);
    // The bottom row is the second point's row, 60, but the zones filled and counted below cover
    // rows 31-59 only. That is 29 rows of 30 columns, so the bottom row itself is not read.
    EXPECT_EQ(g.bottomRow, 60);

    struct Zone {
        int64_t first;
        int columnFrom, columnTo;
    };
    // Each zone is checked on its own frame where only that zone's block is warm. A start column
    // one off would bring in a 25-degree column and pull the mean below 33.
    for (const Zone& z : {Zone{g.leftTopX, 28, 57}, Zone{g.rightTopX, 62, 91}}) {
        Frame f(120 * 160, raw(25.0));
        for (int y = 31; y <= 59; ++y) {
            for (int x = z.columnFrom; x <= z.columnTo; ++x) f[y * 120 + x] = raw(33.0);
        }
        // The arguments are the frame, the zone's top point, its bottom point, the width and the
        // algorithm. Algorithm 0 gives the mean of all pixels read.
        const ZoneTemperature t =
            zoneTemperature(f.data(), static_cast<int32_t>(z.first), 31, static_cast<int32_t>(z.first), 60, 30, 0);
        EXPECT_EQ(t.pixels, 29 * 30);
        EXPECT_DOUBLE_EQ(t.celsius, 33.0);
    }
}

TEST(HotZone, FirstColumnsOfSlantedZones)
{
    // Width 1 over the column frame: each row reads the temperature of its
    // first column, so the mean and the warmest tell where the rows started.
    const Frame f = columnFrame();
    struct Case {
        int p1x, p1y, p2x, p2y;
        double mean, warmest;
        int pixels;
    };
    // Each row starts at p1x moved towards p2x in proportion to its row, rounded down. For
    // example, from 10 to 13 over 10 rows, row 4 is 10 + 3 × 4 / 10 = 11.2, so column 11; this
    // gives the listed starts and a mean of 109 / 10 = 10.9.
    const Case cases[] = {
        {10, 0, 10, 10, 10.0, 10.0, 10},   // straight: every row at 10
        {10, 0, 20, 10, 14.5, 19.0, 10},   // 10, 11, ..., 19
        {20, 0, 10, 10, 15.5, 20.0, 10},   // 20, 19, ..., 11
        {10, 0, 13, 10, 10.9, 12.0, 10},   // 10,10,10,10,11,11,11,12,12,12
    };
    for (const Case& c : cases) {
        const ZoneTemperature mean = zoneTemperature(f.data(), c.p1x, c.p1y, c.p2x, c.p2y, 1, 0);
        // Algorithm 2 takes the warmest pixel, here the start column of the row that moved
        // furthest right.
        const ZoneTemperature warmest = zoneTemperature(f.data(), c.p1x, c.p1y, c.p2x, c.p2y, 1, 2);
        EXPECT_NEAR(mean.celsius, c.mean, 1e-9) << c.p1x << "->" << c.p2x;
        EXPECT_DOUBLE_EQ(warmest.celsius, c.warmest) << c.p1x << "->" << c.p2x;
        // Width 1 and ten rows give one pixel per row, whichever way the zone leans.
        EXPECT_EQ(mean.pixels, c.pixels);
    }
}

TEST(HotZone, WarmestTen)
{
    const Frame f = columnFrame();
    // Four pixels (rows 5-6, columns 10-11): six slots stay at -273.15.
    const ZoneTemperature four = zoneTemperature(f.data(), 10, 5, 10, 7, 2, 1);
    EXPECT_EQ(four.pixels, 4);
    EXPECT_NEAR(four.celsius, (10 + 11 + 10 + 11 - 6 * 273.15) / 10, 1e-9);

    // Columns 0-29 on three rows: each value three times, so the ten warmest
    // are 29, 29, 29, 28, 28, 28, 27, 27, 27, 26 (an equal value does not
    // push out its twin, a greater one does).
    const ZoneTemperature many = zoneTemperature(f.data(), 0, 0, 0, 3, 30, 1);
    EXPECT_EQ(many.pixels, 90);
    // 3 × 29 + 3 × 28 + 3 × 27 + 26 = 278, and 278 / 10 = 27.8.
    EXPECT_NEAR(many.celsius, 27.8, 1e-9);

    // Rising then falling values.
    Frame g(120 * 160, raw(0.0));
    const double values[12] = {5, 40, 7, 39, 8, 38, 9, 37, 10, 36, 11, 35};
    for (int i = 0; i < 12; ++i) g[i] = raw(values[i]);
    // Values arriving after the ten slots are full must still replace the coolest one. Here 5 and
    // 7 are pushed out by later values, leaving 40 down to 35 and 11 down to 8.
    EXPECT_NEAR(zoneTemperature(g.data(), 0, 0, 0, 1, 12, 1).celsius, (40 + 39 + 38 + 37 + 36 + 35 + 11 + 10 + 9 + 8) / 10.0,
                1e-9);
    // Algorithm values beyond 1 behave as the warmest pixel.
    EXPECT_DOUBLE_EQ(zoneTemperature(g.data(), 0, 0, 0, 1, 12, 7).celsius, 40.0);
    EXPECT_DOUBLE_EQ(zoneTemperature(g.data(), 0, 0, 0, 1, 12, -1).celsius, 40.0);
}

TEST(HotZone, ZonesWithoutPixelsGiveAbsoluteZero)
{
    const Frame f = columnFrame();
    struct Case {
        const char* name;
        int p1x, p1y, p2x, p2y, width;
    };
    // Each case makes an empty zone: equal top and bottom rows, reversed rows, no columns, or
    // every column or row lying off the frame.
    const Case cases[] = {
        {"no rows", 10, 20, 10, 20, 30},
        {"upside down", 10, 30, 10, 20, 30},
        {"width 0", 10, 20, 10, 40, 0},
        {"negative width", 10, 20, 10, 40, -5},
        {"above the frame", 10, -50, 10, -1, 30},
        {"below the frame", 10, 160, 10, 200, 30},
        {"right of the frame", 120, 20, 130, 40, 30},
        {"left of the frame", -40, 20, -31, 40, 30},
    };
    for (const Case& c : cases) {
        for (int algorithm = 0; algorithm <= 2; ++algorithm) {
            // All three algorithms must report no pixels and absolute zero. So even the mean, with
            // nothing to divide by, reports -273.15 rather than a non-number.
            const ZoneTemperature t = zoneTemperature(f.data(), c.p1x, c.p1y, c.p2x, c.p2y, c.width, algorithm);
            EXPECT_EQ(t.pixels, 0) << c.name << " algorithm " << algorithm;
            EXPECT_DOUBLE_EQ(t.celsius, -273.15) << c.name << " algorithm " << algorithm;
        }
    }
}

TEST(HotZone, ReadsStayOnTheFrame)
{
    // Warm samples at the end of each row and the start of the next: a zone
    // hanging over the left or right border must not take them.
    Frame f(120 * 160, raw(25.0));
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 5; ++x) f[y * 120 + x] = raw(40.0);
        for (int x = 115; x < 120; ++x) f[y * 120 + x] = raw(40.0);
    }
    // Columns -10 to 1 are clipped to 0-1 on rows 20 and 21: four samples, all from the warm left
    // border.
    const ZoneTemperature left = zoneTemperature(f.data(), -10, 20, -10, 22, 12, 0);   // columns 0-1 on
    EXPECT_EQ(left.pixels, 2 * 2);
    EXPECT_DOUBLE_EQ(left.celsius, 40.0);
    // Columns 100-129 are clipped to 100-119: 15 cool and 5 warm samples per row, mean (375 + 200)
    // / 20 = 28.75.
    const ZoneTemperature right = zoneTemperature(f.data(), 100, 20, 100, 22, 30, 0);  // columns 100-119
    EXPECT_EQ(right.pixels, 2 * 20);
    EXPECT_DOUBLE_EQ(right.celsius, (15 * 25.0 + 5 * 40.0) / 20);
    // Near the top and bottom only the rows on the frame count.
    EXPECT_EQ(zoneTemperature(f.data(), 50, -3, 50, 2, 10, 0).pixels, 2 * 10);
    EXPECT_EQ(zoneTemperature(f.data(), 50, 155, 50, 400, 10, 0).pixels, 5 * 10);
    // Extreme settings and points: nothing beyond the frame, no overflow.
    const int32_t extremes[] = {INT32_MIN, -1, 0, 119, 159, INT32_MAX};
    for (int32_t a : extremes) {
        for (int32_t b : extremes) {
            for (int algorithm = 0; algorithm <= 2; ++algorithm) {
                const ZoneTemperature t = zoneTemperature(f.data(), a, a, b, b, INT32_MAX, algorithm);
                EXPECT_LE(t.pixels, 120 * 160);
                EXPECT_TRUE(std::isfinite(t.celsius));
            }
        }
    }
}

// avgParallelogram takes its width and algorithm from the globals hotZoneWidth and
// hotZoneAlgorithm, and reads appFrameBuffer. So the column frame is copied there first, and the
// two settings are put back afterwards.
TEST(HotZone, AvgParallelogramReadsTheSettings)
{
    const Frame f = columnFrame();
    std::copy(f.begin(), f.end(), appFrameBuffer);
    const uint32_t savedWidth = hotZoneWidth;
    const uint32_t savedAlgorithm = hotZoneAlgorithm;
    hotZoneWidth = 4;
    hotZoneAlgorithm = HOTZONE_WARMEST_PIXEL;
    // Width 4 reads columns 10-13 on rows 0-4: warmest 13, mean (10 + 11 + 12 + 13) / 4 = 11.5.
    EXPECT_DOUBLE_EQ(avgParallelogram(10, 0, 10, 5), 13.0);
    hotZoneAlgorithm = HOTZONE_AVERAGE_ALL;
    EXPECT_DOUBLE_EQ(avgParallelogram(10, 0, 10, 5), 11.5);
    hotZoneWidth = savedWidth;
    hotZoneAlgorithm = savedAlgorithm;
}

TEST(HotSpotArrows, FirstStillPlacesArrowsMidSegment)
{
    const Frame f = columnFrame();
    // rows holds each segment's arrow row between calls and is updated in place. Starting at 0,
    // outside every segment, every arrow goes to its segment's middle.
    int32_t rows[3] = {0, 0, 0};
    HotSpotSegment segments[3];
    ASSERT_TRUE(measureHotSpotSegments(f.data(), DEFAULT_POINTS, defaultSettings(), rows, segments));
    // Middles are rounded down: (31 + 60) / 2 = 45.5 gives 45, (60 + 117) / 2 gives 88, and (117 +
    // 156) / 2 gives 136. Each expected y is four times its row plus five.
    const int expectedRows[3] = {45, 88, 136};
    const int expectedY[3] = {185, 357, 549};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(segments[s].row, expectedRows[s]);
        EXPECT_EQ(rows[s], expectedRows[s]);
        EXPECT_EQ(segments[s].displayY, expectedY[s]);
        EXPECT_TRUE(segments[s].drawable);
        // Columns 28-57 and 62-91 of the column frame.
        EXPECT_NEAR(segments[s].leftAvg, 42.5, 1e-9);
        EXPECT_NEAR(segments[s].rightAvg, 76.5, 1e-9);
    }

    // T1 dragged down a few rows: the C1-T1 arrow keeps its row while it is
    // still inside; a row outside its segment moves to the new middle.
    SpinePoint moved[4] = {DEFAULT_POINTS[0], {60, 66}, DEFAULT_POINTS[2], DEFAULT_POINTS[3]};
    ASSERT_TRUE(measureHotSpotSegments(f.data(), moved, defaultSettings(), rows, segments));
    EXPECT_EQ(rows[0], 45);
    EXPECT_EQ(rows[1], 88);
    // With T1 at row 40, row 45 falls outside 31-40 and moves to (31 + 40) / 2 = 35.5, rounded
    // down to 35. Row 88 is still inside 40-117.
    moved[1] = SpinePoint{60, 40};
    ASSERT_TRUE(measureHotSpotSegments(f.data(), moved, defaultSettings(), rows, segments));
    EXPECT_EQ(rows[0], 35);
    EXPECT_EQ(rows[1], 88);
    // The arguments are the current row, the top row and the bottom row; an empty segment's middle
    // is its top row.
    EXPECT_EQ(hotZoneArrowRow(50, 50, 50), 50);  // an empty segment: its top row
    EXPECT_EQ(hotZoneArrowRow(7, INT32_MIN, INT32_MAX), 7);
    // The bottom row itself counts as outside, so INT32_MAX moves to the middle of the whole int
    // range. That middle is (INT32_MIN + INT32_MAX) / 2 = -0.5, rounded down rather than towards
    // zero, giving -1.
    EXPECT_EQ(hotZoneArrowRow(INT32_MAX, INT32_MIN, INT32_MAX), -1);
}

TEST(HotSpotArrows, NothingMeasuredWithoutPointsOrFlags)
{
    const Frame f = columnFrame();
    int32_t rows[3] = {0, 0, 0};
    HotSpotSegment segments[3];
    {
        // The points of a program start after the redraw's fix-up.
        const SpinePoint unset[4] = {{1, 1}, {1, 0}, {1, 1}, {1, 0}};
        CaptureDebugLines capture;
        // The call returns false before measuring and writes one debug line listing all four
        // points.
        EXPECT_FALSE(measureHotSpotSegments(f.data(), unset, defaultSettings(), rows, segments));
        ASSERT_EQ(capturedLines.size(), 1u);
        EXPECT_EQ(capturedLines[0], L"drawHotSpotArrows: C1 = 1, 1, T1 = 1, 0, L1 = 1, 1, S1 = 1, 0\n");
    }
    {
        HotZoneSettings off = defaultSettings();
        off.displayDifferenceArrows = 0;
        off.displayDifferencePercentage = 0;
        CaptureDebugLines capture;
        // With both flags off the call also returns false, with its own single debug line.
        EXPECT_FALSE(measureHotSpotSegments(f.data(), DEFAULT_POINTS, off, rows, segments));
        ASSERT_EQ(capturedLines.size(), 1u);
        EXPECT_EQ(capturedLines[0], L"drawHotSpotArrows: displayDifferenceArrows=0  displayDifferencePercentage=0\n");
    }
    EXPECT_EQ(rows[0], 0);  // untouched when nothing is measured

    // A segment with an empty zone is measured but not drawable.
    HotZoneSettings narrow = defaultSettings();
    narrow.width = 0;
    // Width 0 still measures and returns true, but the zones hold no pixels.
    ASSERT_TRUE(measureHotSpotSegments(f.data(), DEFAULT_POINTS, narrow, rows, segments));
    EXPECT_FALSE(segments[0].drawable);
    EXPECT_EQ(segments[0].leftPixels, 0);
}

TEST(HotZoneIndicator, Cases)
{
    struct Case {
        const char* name;
        double left, right;
        int32_t lengthMultiplier, paletteMultiplier, paletteBase;
        bool draw;
        bool leftWarmer;
        // percent, colourIndex and length are the expected outputs; a percent of -1 marks cases
        // whose percentage is not compared.
        int percent, colourIndex, length;
    };
    // Half of big's negative keeps the sum positive while the percentage dwarfs any 32-bit
    // integer.
    const double big = 1e300;
    // In the finite cases the expected numbers follow three rules. percent is the whole part of
    // |left - right| / ((left + right) / 2) × 100, colourIndex is percent × palette multiplier +
    // base kept to 0-255, and length is percent × length multiplier kept to 0-233. For example,
    // 1.81 / 30.095 gives 6 %, so 300 is kept at 255 and at 233; a percentage of 0 is not drawn.
    const Case cases[] = {
        {"30.0 against 29.7: just over 1 %", 30.0, 29.7, 50, 50, 0, true, true, 1, 50, 50},
        {"right warmer", 29.7, 30.0, 50, 50, 0, true, false, 1, 50, 50},
        {"equal", 30.0, 30.0, 50, 50, 0, false, false, 0, 0, 0},
        {"below 1 %", 30.0, 29.8, 50, 50, 0, false, false, 0, 33, 0},
        {"6 % with multiplier 50: index 300 kept at 255", 31.0, 29.19, 50, 50, 0, true, true, 6, 255, 233},
        {"5 %: length 250 kept at 233", 30.75, 29.25, 50, 50, 0, true, true, 5, 250, 233},
        {"huge multipliers", 31.0, 29.0, INT32_MAX, INT32_MAX, INT32_MAX, true, true, 6, 255, 233},
        {"negative multipliers", 31.0, 29.0, -50, -50, 0, true, true, 6, 0, 0},
        {"base far below", 31.0, 29.0, 50, 50, INT32_MIN, true, true, 6, 0, 233},
        {"base beyond the palette", 31.0, 29.0, 50, 50, 1000, true, true, 6, 255, 233},
        {"sum 0: no percentage", 10.0, -10.0, 50, 50, 0, false, false, 0, 255, 0},
        {"both exactly 0", 0.0, 0.0, 50, 50, 0, false, false, 0, 0, 0},
        {"not a number", NAN, 30.0, 50, 50, 0, false, false, 0, 0, 0},
        {"percentage beyond 32 bits", 1.0, -0.999999, 50, 50, 0, true, true, -1, 255, 233},
        {"huge temperatures", big, -big / 2, 50, 50, 0, true, true, -1, 255, 233},
    };
    for (const Case& c : cases) {
        HotZoneSettings s = defaultSettings();
        s.hotZoneMultiplier = c.lengthMultiplier;
        s.arrowPaletteMultiplier = c.paletteMultiplier;
        s.arrowPaletteBase = c.paletteBase;
        const HotZoneIndicator i = hotZoneIndicator(c.left, c.right, s);
        EXPECT_EQ(i.draw, c.draw) << c.name;
        // Even undrawn cases must keep the index and the length within their ranges.
        EXPECT_GE(i.colourIndex, 0) << c.name;
        EXPECT_LE(i.colourIndex, 255) << c.name;
        EXPECT_GE(i.length, 0) << c.name;
        EXPECT_LE(i.length, 233) << c.name;
        if (c.draw) {
            EXPECT_EQ(i.leftWarmer, c.leftWarmer) << c.name;
            if (c.percent >= 0) {
                EXPECT_EQ(i.percent, c.percent) << c.name;
            }
            EXPECT_EQ(i.colourIndex, c.colourIndex) << c.name;
            EXPECT_EQ(i.length, c.length) << c.name;
        }
    }
}

TEST(HotZoneIndicator, NothingWhenBothFlagsAreOff)
{
    HotZoneSettings s = defaultSettings();
    s.displayDifferenceArrows = 0;
    s.displayDifferencePercentage = 0;
    CaptureDebugLines capture;
    // The first call logs the flags line. The second, with the defaults but both averages 0, logs
    // its own line, so exactly two lines are captured.
    EXPECT_FALSE(hotZoneIndicator(35.0, 30.0, s).draw);
    EXPECT_EQ(hotZoneIndicator(0.0, 0.0, defaultSettings()).draw, false);
    ASSERT_EQ(capturedLines.size(), 2u);
    EXPECT_EQ(capturedLines[0], L"drawHotZoneIndicator: displayDifferenceArrows=0  displayDifferencePercentage=0\n");
    EXPECT_EQ(capturedLines[1], L"drawHotZoneIndicator: left and right avgs both 0\n");
    // Only one flag: still drawn (the caller draws only the part whose flag is 1).
    s.displayDifferencePercentage = 1;
    EXPECT_TRUE(hotZoneIndicator(35.0, 30.0, s).draw);
}

TEST(HotZoneIndicator, ArrowShapes)
{
    // The arguments are which side is warmer, the arrow length and the arrow's centre row.
    const HotZoneArrow left = hotZoneArrow(true, 50, 185);
    // This arrow points left: its tip is at x 0, its head reaches 12 right and 12 up and down, and
    // its shaft runs 4 above and below the centre to 12 + 50 = 62.
    const ArrowPoint leftPoints[7] = {{0, 185}, {12, 173}, {12, 181}, {62, 181}, {62, 189}, {12, 189}, {12, 197}};
    const HotZoneArrow right = hotZoneArrow(false, 233, 357);
    // This arrow points right: its tip is at x 489, its head reaches back to 477, and its shaft
    // runs back by the length to 477 - 233 = 244.
    const ArrowPoint rightPoints[7] = {{489, 357}, {477, 345}, {477, 353}, {244, 353},
                                       {244, 361}, {477, 361}, {477, 369}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(left.points[i].x, leftPoints[i].x) << i;
        EXPECT_EQ(left.points[i].y, leftPoints[i].y) << i;
        EXPECT_EQ(right.points[i].x, rightPoints[i].x) << i;
        EXPECT_EQ(right.points[i].y, rightPoints[i].y) << i;
    }
    // The label box is 60 wide and 20 tall, ending at the centre row. On the left it starts 4 past
    // the head; on the right it ends at 474 and is right-aligned.
    EXPECT_EQ(left.textLeft, 16);
    EXPECT_EQ(left.textTop, 165);
    EXPECT_EQ(left.textRight, 76);
    EXPECT_EQ(left.textBottom, 185);
    EXPECT_FALSE(left.textRightAligned);
    EXPECT_EQ(right.textLeft, 414);
    EXPECT_EQ(right.textRight, 474);
    EXPECT_TRUE(right.textRightAligned);
}

// Spine landmarks (shoulder line, bottom edges) and the spine points.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/spine.h"
#include "workstation/settings.h"

namespace {

const uint16_t THRESHOLD = 30259;  // 29.44 degrees
const uint16_t COLD = 29000;
const uint16_t WARM = 31000;

struct TestFrame {
    std::vector<uint16_t> samples = std::vector<uint16_t>(120 * 160, COLD);
    // Warm columns first to last (inclusive) on row y.
    TestFrame& warm(int y, int first, int last)
    {
        for (int x = first; x <= last; ++x) samples[y * 120 + x] = WARM;
        return *this;
    }
    TestFrame& warmRows(int top, int bottom, int first, int last)
    {
        for (int y = top; y <= bottom; ++y) warm(y, first, last);
        return *this;
    }
    TestFrame& set(int x, int y, uint16_t v)
    {
        samples[y * 120 + x] = v;
        return *this;
    }
};

SpineInfo landmarks(const TestFrame& frame)
{
    SpineInfo info;
    info.topCenter = SensorPoint{99, 99};  // cleared by the search
    findSpineInfo(frame.samples.data(), THRESHOLD, info);
    return info;
}

void expectPoint(SensorPoint p, int x, int y, const char* what)
{
    EXPECT_EQ(p.x, x) << what;
    EXPECT_EQ(p.y, y) << what;
}

} // namespace

TEST(SpineLandmarks, ShoulderRowWidths)
{
    // A warm run of first..last, cold on both sides, on shoulder row 50.
    struct Case {
        const char* name;
        int first, last;
        bool accepted;
        int left, right, middle;
    };
    const Case cases[] = {
        {"62 columns: right - left 60", 30, 91, false, 0, 0, 0},
        {"63 columns: right - left 61", 30, 92, true, 31, 92, 61},
        {"widest with cold on both sides", 1, 118, true, 2, 118, 60},
        {"middle rounds down: edges 20 and 101", 19, 101, true, 20, 101, 60},
        {"reaches column 0", 0, 100, false, 0, 0, 0},
        {"reaches column 119", 20, 119, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TestFrame frame;
        frame.warm(50, c.first, c.last);
        const SpineInfo info = landmarks(frame);
        if (c.accepted) {
            expectPoint(info.shoulderLeft, c.left, 50, c.name);
            expectPoint(info.shoulderRight, c.right, 50, c.name);
            expectPoint(info.topCenter, c.middle, 50, c.name);
        } else {
            expectPoint(info.shoulderLeft, 0, 0, c.name);
            expectPoint(info.shoulderRight, 0, 0, c.name);
            expectPoint(info.topCenter, 0, 0, c.name);
        }
    }
}

TEST(SpineLandmarks, FirstAcceptableRowWinsAndOnlyColumn60Counts)
{
    TestFrame frame;
    frame.warm(41, 0, 119);            // touches both borders: rejected
    frame.warm(42, 2, 50);             // does not hold column 60
    frame.warm(42, 70, 118);           // nor does this one
    frame.warm(43, 40, 80);            // too narrow (39)
    frame.warm(47, 10, 110);           // the first acceptable row
    frame.warm(60, 5, 115);            // never examined
    const SpineInfo info = landmarks(frame);
    expectPoint(info.shoulderLeft, 11, 47, "left");
    expectPoint(info.shoulderRight, 110, 47, "right");
    expectPoint(info.topCenter, 60, 47, "middle");
}

TEST(SpineLandmarks, ShoulderRowsAreOnly40To79)
{
    TestFrame frame;
    frame.warm(39, 10, 110).warm(80, 10, 110);
    expectPoint(landmarks(frame).topCenter, 0, 0, "rows 39 and 80");
    frame.warm(79, 10, 110);
    expectPoint(landmarks(frame).topCenter, 60, 79, "row 79");
}

TEST(SpineLandmarks, BottomRowEdges)
{
    TestFrame frame;
    frame.warm(45, 10, 111);  // shoulders: left 11, right 111, middle 61
    frame.warm(156, 20, 100); // cold at 19 and 101
    SpineInfo info = landmarks(frame);
    expectPoint(info.topCenter, 61, 45, "top");
    expectPoint(info.bottomLeft, 21, 156, "bottom left");
    expectPoint(info.bottomCenter, 60, 156, "bottom middle");

    // A cold sample under the middle, or a run reaching the border: no bottom.
    TestFrame cold = frame;
    cold.set(61, 156, COLD);
    info = landmarks(cold);
    expectPoint(info.topCenter, 61, 45, "top stays");
    expectPoint(info.bottomLeft, 0, 0, "cold middle");
    TestFrame border = frame;
    border.warm(156, 0, 100);
    expectPoint(landmarks(border).bottomLeft, 0, 0, "border");

    // Without shoulders the bottom row is not searched.
    TestFrame noShoulders;
    noShoulders.warm(156, 20, 100);
    expectPoint(landmarks(noShoulders).bottomLeft, 0, 0, "no shoulders");
}

TEST(SpineLandmarks, BottomMiddleRoundsDown)
{
    // Shoulders with their middle on column 61; on the bottom row a warm run
    // of first..last that holds it. The edges are first + 1 and last.
    struct Case {
        const char* name;
        int first, last;
        int left, middle;
    };
    const Case cases[] = {
        {"one warm column: edges 62 and 61, the middle on the warm column", 61, 61, 62, 61},
        {"two warm columns: edges on the same column", 61, 62, 62, 62},
        {"three warm columns", 60, 62, 61, 61},
        {"four warm columns, odd span rounds down", 60, 63, 61, 62},
    };
    for (const Case& c : cases) {
        TestFrame frame;
        frame.warm(45, 10, 111);
        frame.warm(156, c.first, c.last);
        const SpineInfo info = landmarks(frame);
        ASSERT_EQ(info.topCenter.x, 61) << c.name;
        expectPoint(info.bottomLeft, c.left, 156, c.name);
        expectPoint(info.bottomCenter, c.middle, 156, c.name);
    }
}

TEST(SpineLandmarks, FindRowEdges)
{
    TestFrame frame;
    frame.warm(156, 20, 100);
    struct Case {
        int x, row;
        int left, right;
    };
    const Case cases[] = {
        {60, 156, 21, 100}, {20, 156, 21, 100}, {19, 156, 0, 0}, {60, 155, 0, 0},
        // Off the frame: no edges, nothing read.
        {-1, 156, 0, 0},    {120, 156, 0, 0},   {60, 160, 0, 0}, {60, -1, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t left = 7;
        int32_t right = 7;
        findRowEdges(frame.samples.data(), THRESHOLD, c.x, c.row, left, right);
        EXPECT_EQ(left, c.left) << c.x << "," << c.row;
        EXPECT_EQ(right, c.right) << c.x << "," << c.row;
    }
    // A cold column just left of the start: the left edge is one past the start.
    frame.warm(100, 60, 110);
    int32_t l = 0;
    int32_t r = 0;
    findRowEdges(frame.samples.data(), THRESHOLD, 60, 100, l, r);
    EXPECT_EQ(l, 61);
    EXPECT_EQ(r, 110);

    // A single warm column: left edge one past it, right edge on it.
    frame.set(5, 10, WARM);
    int32_t left = 0;
    int32_t right = 0;
    findRowEdges(frame.samples.data(), THRESHOLD, 5, 10, left, right);
    EXPECT_EQ(left, 6);
    EXPECT_EQ(right, 5);
}

TEST(SpinePoints, DefaultsWhenNothingIsFound)
{
    // Column 60 cold on every shoulder row, however warm the rest.
    TestFrame frame;
    frame.warmRows(40, 79, 0, 59).warmRows(40, 79, 61, 119).warmRows(150, 159, 10, 110);
    SpineInfo info = landmarks(frame);
    SpinePoint c1, t1, l1, s1;
    calcSpineData(info, c1, t1, l1, s1);
    expectPoint(c1, 60, 31, "C1");
    expectPoint(t1, 60, 60, "T1");
    expectPoint(l1, 60, 117, "L1");
    expectPoint(s1, 60, 156, "S1");
    // The defaults are written into the landmarks too.
    expectPoint(info.shoulderLeft, 30, 60, "shoulder left");
    expectPoint(info.shoulderRight, 90, 60, "shoulder right");
    expectPoint(info.bottomLeft, 35, 156, "bottom left");
}

TEST(SpinePoints, TiltedSpine)
{
    SpineInfo info{};
    info.shoulderLeft = SensorPoint{20, 45};
    info.shoulderRight = SensorPoint{102, 45};
    info.topCenter = SensorPoint{61, 45};
    info.bottomLeft = SensorPoint{30, 156};
    info.bottomCenter = SensorPoint{58, 156};
    SpinePoint c1, t1, l1, s1;
    calcSpineData(info, c1, t1, l1, s1);
    expectPoint(t1, 61, 45, "T1");
    expectPoint(s1, 58, 156, "S1");
    expectPoint(l1, 59, 111, "L1");  // 61 - 66 x 3/111 = 59.2, truncated
    expectPoint(c1, 61, 12, "C1");

    // Leaning the other way: L1 between T1 and S1, rounded toward zero.
    info.topCenter = SensorPoint{55, 45};
    info.bottomCenter = SensorPoint{62, 156};
    calcSpineData(info, c1, t1, l1, s1);
    expectPoint(l1, 59, 111, "L1 leaning right");  // 55 + 66 x 7/111 = 59.16
}

TEST(SpinePoints, OnlyBottomDefaultsWhenShouldersAreFound)
{
    TestFrame frame;
    frame.warm(45, 10, 111);
    SpineInfo info = landmarks(frame);
    SpinePoint c1, t1, l1, s1;
    calcSpineData(info, c1, t1, l1, s1);
    expectPoint(t1, 61, 45, "T1 found");
    expectPoint(s1, 60, 156, "S1 default");
}

TEST(SpinePoints, GlobalsFromTheFrame)
{
    TestFrame frame;
    frame.warm(45, 10, 111).warm(156, 20, 100);
    std::copy(frame.samples.begin(), frame.samples.end(), appFrameBuffer);
    const uint16_t savedThreshold = bodyTemperatureMinimumRaw;
    bodyTemperatureMinimumRaw = THRESHOLD;
    findSpineInfo();
    calcSpineData();
    bodyTemperatureMinimumRaw = savedThreshold;
    expectPoint(T1, 61, 45, "T1");
    expectPoint(S1, 60, 156, "S1");
    expectPoint(L1, 60, 111, "L1");   // 61 - 66 x 1/111 = 60.4
    expectPoint(C1, 61, 12, "C1");
    C1 = T1 = L1 = S1 = SpinePoint{0, 0};
}

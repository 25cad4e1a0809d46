// dialogMath_test.cpp - placement of the secondary dialogs, the Temperature
// Target trackbars and their checks, the body-minimum trackbar, the
// Celsius / Fahrenheit texts and the palette range check.
#include "workstation/dialogMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "workstation/debugPrint.h"

namespace {

// ---------------------------------------------------------------- placement

struct PlacementCase {
    const char* name;
    DialogRect parent;
    int32_t width, height;
    int32_t screenWidth, screenHeight;
    int32_t x, y;
};

TEST(DialogPlacement, FollowsTheFirstRuleThatHolds)
{
    const PlacementCase cases[] = {
        {"right of the parent", {20, 20, 1020, 720}, 400, 300, 1920, 1080, 1020, 20},
        {"left of the parent", {900, 100, 1600, 800}, 400, 300, 1920, 1080, 500, 100},
        {"no side fits, more room right", {100, 0, 1800, 1000}, 400, 300, 1920, 1080, 1520, 0},
        {"no side fits, more room left", {130, 0, 1810, 1000}, 400, 300, 1920, 1080, 0, 0},
        {"no side fits, equal room", {110, 0, 1810, 1000}, 400, 300, 1920, 1080, 1520, 0},
        {"too low, moved up", {20, 500, 1020, 900}, 400, 800, 1920, 1080, 1020, 280},
        {"taller than the screen", {20, 500, 1020, 900}, 400, 1200, 1920, 1080, 1020, 0},
        // Exact edges: the horizontal tests are strict, the vertical one not.
        {"ends exactly on the right edge", {600, 20, 1520, 720}, 400, 300, 1920, 1080, 200, 20},
        {"one pixel short of the right edge", {600, 20, 1519, 720}, 400, 300, 1920, 1080, 1519, 20},
        {"left room exactly the width", {400, 20, 1600, 720}, 400, 300, 1920, 1080, 0, 20},
        {"left room one pixel more", {401, 20, 1600, 720}, 400, 300, 1920, 1080, 1, 20},
        {"ends exactly on the bottom edge", {20, 780, 1020, 900}, 400, 300, 1920, 1080, 1020, 780},
        {"one pixel past the bottom edge", {20, 781, 1020, 900}, 400, 300, 1920, 1080, 1020, 780},
        {"exactly the screen's height", {20, 5, 1020, 900}, 400, 1080, 1920, 1080, 1020, 0},
        // A parent partly off the screen passes its coordinates on.
        {"parent off the left and top", {-300, -50, 700, 650}, 400, 300, 1920, 1080, 700, -50},
    };
    for (const PlacementCase& c : cases) {
        const DialogRect dialog = {3000, 3000, 3000 + c.width, 3000 + c.height};
        const DialogPoint p = dialogPlacement(c.parent, dialog, c.screenWidth, c.screenHeight);
        EXPECT_EQ(c.x, p.x) << c.name;
        EXPECT_EQ(c.y, p.y) << c.name;
    }
}

// ------------------------------------------------------ Temperature Target

const TargetRect defaultTarget = {90, 20, 100, 30};
const SensorPoint defaultComparison = {90, 60};

TEST(TargetTrackbars, DefaultTargetOpensWithTheseRanges)
{
    TargetTrackbarState s[TARGET_ROW_COUNT];
    targetTrackbarStates(defaultTarget, defaultComparison, s);
    const struct { int row; int32_t minimum, maximum, position; } want[] = {
        {TARGET_ROW_X, 0, 436, 360},
        {TARGET_ROW_Y, 0, 596, 80},
        {TARGET_ROW_WIDTH, 4, 116, 40},
        {TARGET_ROW_HEIGHT, 4, 556, 40},
        {COMPARISON_ROW_X, 0, 436, 360},
        {COMPARISON_ROW_Y, 0, 596, 240},
    };
    for (const auto& w : want) {
        EXPECT_EQ(w.minimum, s[w.row].minimum) << "row " << w.row;
        EXPECT_EQ(w.maximum, s[w.row].maximum) << "row " << w.row;
        EXPECT_EQ(w.position, s[w.row].position) << "row " << w.row;
        EXPECT_EQ(w.position, s[w.row].value) << "row " << w.row;
    }
}

TEST(TargetTrackbars, WideningNarrowsBothXRangesByFortyPositions)
{
    TargetRect target = defaultTarget;
    SensorPoint comparison = defaultComparison;
    // Width 10 -> 20 sensor pixels; the comparison target moves out of the way
    // first so that the larger target stays clear of it.
    comparison = {10, 60};
    ASSERT_EQ(TARGET_CHANGE_COMMITTED, applyTargetTrackbar(TARGET_ROW_X, 4 * 40, target, comparison));
    ASSERT_EQ(TARGET_CHANGE_COMMITTED, applyTargetTrackbar(TARGET_ROW_WIDTH, 80, target, comparison));
    EXPECT_EQ(60, target.right);
    TargetTrackbarState s[TARGET_ROW_COUNT];
    targetTrackbarStates(target, comparison, s);
    EXPECT_EQ(436 - 40, s[TARGET_ROW_X].maximum);
    EXPECT_EQ(436 - 40, s[COMPARISON_ROW_X].maximum);
    EXPECT_EQ(80, s[TARGET_ROW_WIDTH].value);
}

TEST(TargetTrackbars, ZeroSizeTargetNeverGivesAReversedRange)
{
    TargetTrackbarState s[TARGET_ROW_COUNT];
    // Zero width and height in the middle: the edits show 0, the thumbs rest
    // on the start of the range.
    targetTrackbarStates({50, 60, 50, 60}, {0, 0}, s);
    EXPECT_EQ(0, s[TARGET_ROW_WIDTH].value);
    EXPECT_EQ(4, s[TARGET_ROW_WIDTH].position);
    EXPECT_EQ(0, s[TARGET_ROW_HEIGHT].value);
    EXPECT_EQ(4, s[TARGET_ROW_HEIGHT].position);
    // Zero size on the last column and row: the range would end at 0.
    targetTrackbarStates({119, 159, 119, 159}, {0, 0}, s);
    for (int row = 0; row < TARGET_ROW_COUNT; ++row) {
        EXPECT_LE(s[row].minimum, s[row].maximum) << "row " << row;
        EXPECT_GE(s[row].position, s[row].minimum) << "row " << row;
        EXPECT_LE(s[row].position, s[row].maximum) << "row " << row;
    }
    EXPECT_EQ(4, s[TARGET_ROW_WIDTH].maximum);
    // Its only position would widen it past the frame: refused.
    TargetRect target = {119, 159, 119, 159};
    SensorPoint comparison = {0, 0};
    EXPECT_EQ(TARGET_CHANGE_OUTSIDE_FRAME,
              applyTargetTrackbar(TARGET_ROW_WIDTH, s[TARGET_ROW_WIDTH].position, target, comparison));
    EXPECT_EQ(119, target.right);
}

struct TargetChangeCase {
    const char* name;
    TargetTrackbarRow row;
    int32_t position;
    TargetChangeResult result;
    TargetRect target;       // after the change
    SensorPoint comparison;  // after the change
};

TEST(TargetTrackbars, ChangesFromTheDefaultTargets)
{
    const TargetChangeCase cases[] = {
        {"Y to row 49", TARGET_ROW_Y, 196, TARGET_CHANGE_COMMITTED, {90, 49, 100, 59}, {90, 60}},
        {"Y to row 50 touches the comparison", TARGET_ROW_Y, 200, TARGET_CHANGE_OVERLAP,
         {90, 20, 100, 30}, {90, 60}},
        {"line step up keeps the value", TARGET_ROW_X, 361, TARGET_CHANGE_COMMITTED,
         {90, 20, 100, 30}, {90, 60}},
        {"line step down lowers by one", TARGET_ROW_X, 359, TARGET_CHANGE_COMMITTED,
         {89, 20, 99, 30}, {90, 60}},
        {"page step up", TARGET_ROW_X, 364, TARGET_CHANGE_COMMITTED, {91, 20, 101, 30}, {90, 60}},
        {"page step down", TARGET_ROW_X, 356, TARGET_CHANGE_COMMITTED, {89, 20, 99, 30}, {90, 60}},
        {"width to 5", TARGET_ROW_WIDTH, 20, TARGET_CHANGE_COMMITTED, {90, 20, 95, 30}, {90, 60}},
        {"height to 40 touches the comparison", TARGET_ROW_HEIGHT, 160, TARGET_CHANGE_OVERLAP,
         {90, 20, 100, 30}, {90, 60}},
        {"height to 39 ends on row 59", TARGET_ROW_HEIGHT, 156, TARGET_CHANGE_COMMITTED,
         {90, 20, 100, 59}, {90, 60}},
        {"comparison to row 31", COMPARISON_ROW_Y, 124, TARGET_CHANGE_COMMITTED,
         {90, 20, 100, 30}, {90, 31}},
        {"comparison to row 30 touches", COMPARISON_ROW_Y, 120, TARGET_CHANGE_OVERLAP,
         {90, 20, 100, 30}, {90, 60}},
        {"comparison to column 0", COMPARISON_ROW_X, 0, TARGET_CHANGE_COMMITTED,
         {90, 20, 100, 30}, {0, 60}},
    };
    for (const TargetChangeCase& c : cases) {
        TargetRect target = defaultTarget;
        SensorPoint comparison = defaultComparison;
        EXPECT_EQ(c.result, applyTargetTrackbar(c.row, c.position, target, comparison)) << c.name;
        EXPECT_EQ(c.target.left, target.left) << c.name;
        EXPECT_EQ(c.target.top, target.top) << c.name;
        EXPECT_EQ(c.target.right, target.right) << c.name;
        EXPECT_EQ(c.target.bottom, target.bottom) << c.name;
        EXPECT_EQ(c.comparison.x, comparison.x) << c.name;
        EXPECT_EQ(c.comparison.y, comparison.y) << c.name;
    }
}

std::vector<std::wstring> debugLines;

void collectLine(const wchar_t* line)
{
    debugLines.emplace_back(line);
}

TEST(TargetTrackbars, RefusedRowFiftyNamesTheCorner)
{
    const DebugSink saved = debugSink;
    debugSink = collectLine;
    debugLines.clear();
    TargetRect target = defaultTarget;
    SensorPoint comparison = defaultComparison;
    const TargetChangeResult result = applyTargetTrackbar(TARGET_ROW_Y, 200, target, comparison);
    debugSink = saved;
    EXPECT_EQ(TARGET_CHANGE_OVERLAP, result);
    ASSERT_EQ(1u, debugLines.size());
    EXPECT_EQ(L"invalid bottom left\n", debugLines[0]);
}

TEST(TargetTrackbars, SizeChangeMustKeepTheComparisonInTheFrame)
{
    // The comparison target sits on the right edge; widening the target
    // would push it past column 119 although the target itself has room.
    TargetRect target = {10, 20, 20, 30};
    SensorPoint comparison = {109, 100};
    EXPECT_EQ(TARGET_CHANGE_OUTSIDE_FRAME, applyTargetTrackbar(TARGET_ROW_WIDTH, 4 * 11, target, comparison));
    EXPECT_EQ(20, target.right);
    EXPECT_EQ(TARGET_CHANGE_COMMITTED, applyTargetTrackbar(TARGET_ROW_WIDTH, 4 * 9, target, comparison));
    EXPECT_EQ(19, target.right);

    comparison = {60, 149};
    target = {10, 20, 20, 30};
    EXPECT_EQ(TARGET_CHANGE_OUTSIDE_FRAME, applyTargetTrackbar(TARGET_ROW_HEIGHT, 4 * 11, target, comparison));
    EXPECT_EQ(TARGET_CHANGE_COMMITTED, applyTargetTrackbar(TARGET_ROW_HEIGHT, 4 * 10, target, comparison));
    EXPECT_EQ(30, target.bottom);
}

TEST(TargetTrackbars, OverlappingTargetsOnlyAcceptAChangeThatSeparatesThem)
{
    // Read that way from an old exam: the comparison target covers the target.
    TargetRect target = {40, 40, 50, 50};
    SensorPoint comparison = {42, 42};
    EXPECT_EQ(TARGET_CHANGE_OVERLAP, applyTargetTrackbar(TARGET_ROW_X, 4 * 41, target, comparison));
    EXPECT_EQ(TARGET_CHANGE_OVERLAP, applyTargetTrackbar(COMPARISON_ROW_X, 4 * 45, target, comparison));
    EXPECT_EQ(42, comparison.x);
    EXPECT_EQ(TARGET_CHANGE_COMMITTED, applyTargetTrackbar(COMPARISON_ROW_X, 4 * 51, target, comparison));
    EXPECT_EQ(51, comparison.x);
}

void dropLine(const wchar_t*) {}

bool withinReach(int32_t value)
{
    return value >= -1000000 && value <= 1000000;
}

// Targets read from the registry or an exam file may hold any 32-bit value.
// Opening the dialog and moving any thumb must stay defined arithmetic (the
// sanitizers stop the test on an overflow); every range, thumb and shown value
// stays within +/- 1,000,000, and so does every coordinate a change computes.
TEST(TargetTrackbars, ExtremeStoredTargetsStayDefinedAndWithinReach)
{
    const DebugSink saved = debugSink;
    debugSink = dropLine;
    const int32_t extremes[] = {INT32_MIN, -1000001, 0, 119, 600000000, INT32_MAX};
    const SensorPoint comparisons[] = {{INT32_MIN, INT32_MIN}, {0, 0}, {60, 600000000}, {INT32_MAX, INT32_MAX}};
    for (int32_t left : extremes)
        for (int32_t right : extremes)
            for (int32_t top : extremes)
                for (int32_t bottom : extremes)
                    for (const SensorPoint& stored : comparisons) {
        const TargetRect storedTarget = {left, top, right, bottom};
        TargetTrackbarState s[TARGET_ROW_COUNT];
        targetTrackbarStates(storedTarget, stored, s);
        for (int row = 0; row < TARGET_ROW_COUNT; ++row) {
            SCOPED_TRACE(testing::Message() << "target " << left << "," << top << "," << right << ","
                                            << bottom << " comparison " << stored.x << "," << stored.y
                                            << " row " << row);
            ASSERT_TRUE(withinReach(s[row].minimum) && withinReach(s[row].maximum) && withinReach(s[row].value));
            ASSERT_LE(s[row].minimum, s[row].position);
            ASSERT_LE(s[row].position, s[row].maximum);
            for (int32_t position : {s[row].minimum, s[row].maximum, s[row].position, INT32_MIN, INT32_MAX}) {
                TargetRect target = storedTarget;
                SensorPoint comparison = stored;
                applyTargetTrackbar(static_cast<TargetTrackbarRow>(row), position, target, comparison);
                // A field is either kept as stored or computed within reach.
                ASSERT_TRUE(target.left == left || withinReach(target.left)) << position;
                ASSERT_TRUE(target.top == top || withinReach(target.top)) << position;
                ASSERT_TRUE(target.right == right || withinReach(target.right)) << position;
                ASSERT_TRUE(target.bottom == bottom || withinReach(target.bottom)) << position;
                ASSERT_TRUE(comparison.x == stored.x || withinReach(comparison.x)) << position;
                ASSERT_TRUE(comparison.y == stored.y || withinReach(comparison.y)) << position;
            }
        }
    }
    debugSink = saved;

    // Far beyond the frame on the right: the X ranges have nowhere to go, the
    // width edit shows the size at its cap, and a width that fits is taken.
    TargetTrackbarState s[TARGET_ROW_COUNT];
    TargetRect target = {0, 0, 600000000, 10};
    SensorPoint comparison = {0, 100};
    targetTrackbarStates(target, comparison, s);
    EXPECT_EQ(0, s[TARGET_ROW_X].maximum);
    EXPECT_EQ(0, s[COMPARISON_ROW_X].maximum);
    EXPECT_EQ(476, s[TARGET_ROW_WIDTH].maximum);
    EXPECT_EQ(1000000, s[TARGET_ROW_WIDTH].value);
    EXPECT_EQ(TARGET_CHANGE_COMMITTED, applyTargetTrackbar(TARGET_ROW_WIDTH, 40, target, comparison));
    EXPECT_EQ(10, target.right);
}

// ------------------------------------------------------------------ About

TEST(AboutTexts, PartNumberReadsNoFurtherThanItsField)
{
    wchar_t text[64];
    char field[32] = {};
    formatPartNumber(text, 64, field);
    EXPECT_EQ(std::wstring(L"Not Connected"), text);

    memcpy(field, "500-0771-01", 11);
    formatPartNumber(text, 64, field);
    EXPECT_EQ(std::wstring(L"500-0771-01"), text);

    // All 32 bytes used, no terminator: the field is followed by bytes that
    // must not show (AddressSanitizer would also catch a read past a lone
    // 32-byte array).
    struct {
        char field[32];
        char after[8];
    } full;
    memset(full.field, 'A', 32);
    memcpy(full.after, "OVERRUN", 8);
    formatPartNumber(text, 64, full.field);
    EXPECT_EQ(std::wstring(32, L'A'), text);
    char* lone = new char[32];
    memset(lone, 'B', 32);
    formatPartNumber(text, 64, lone);
    EXPECT_EQ(std::wstring(32, L'B'), text);
    delete[] lone;

    // A small buffer cuts the text, still terminated.
    formatPartNumber(text, 5, full.field);
    EXPECT_EQ(std::wstring(L"AAAA"), text);
}

TEST(AboutTexts, SerialNumberIsSignedDecimal)
{
    const struct { int64_t serial; const wchar_t* text; } cases[] = {
        {0, L"0"},
        {1234567890123LL, L"1234567890123"},
        {-42, L"-42"},
        {INT64_MAX, L"9223372036854775807"},
    };
    for (const auto& c : cases) {
        wchar_t text[64];
        formatSerialNumber(text, 64, c.serial);
        EXPECT_EQ(std::wstring(c.text), text);
    }
}

// ------------------------------------------------------ Advanced Settings

TEST(BodyMinimumTrackbar, PositionsAndThresholds)
{
    EXPECT_EQ(34, bodyMinimumTrackbarPosition(29.44));
    EXPECT_EQ(0, bodyMinimumTrackbarPosition(26.0));
    // Truncated toward zero, not clamped: the trackbar clamps.
    EXPECT_EQ(-10, bodyMinimumTrackbarPosition(25.0));
    EXPECT_EQ(-5, bodyMinimumTrackbarPosition(25.45));
    // A setting text far outside any temperature (the registry holds what it
    // was given) still puts the thumb at the matching end, never the other.
    const struct { double celsius; bool high; } extremes[] = {
        {5.0e9, true}, {1.0e300, true}, {HUGE_VAL, true}, {-5.0e9, false}, {-HUGE_VAL, false}, {NAN, false},
    };
    for (const auto& e : extremes) {
        const int32_t position = bodyMinimumTrackbarPosition(e.celsius);
        if (e.high)
            EXPECT_GE(position, BODY_MINIMUM_TRACKBAR_MAX) << e.celsius;
        else
            EXPECT_LE(position, 0) << e.celsius;
    }

    const struct { int32_t position; const wchar_t* setting; uint16_t raw; } cases[] = {
        {0, L"26.0", 29915},
        {35, L"29.5", 30265},
        {63, L"32.3", 30544},  // 32.3 x 100 is just below 3230: truncated
        {81, L"34.1", 30725},  // the right end lies beyond its label's 34.00
    };
    for (const auto& c : cases) {
        const double celsius = bodyMinimumFromTrackbar(c.position);
        wchar_t text[16];
        formatBodyMinimumSetting(text, 16, celsius);
        EXPECT_EQ(std::wstring(c.setting), text) << c.position;
        EXPECT_EQ(c.raw, bodyMinimumRawFromCelsius(celsius)) << c.position;
    }
    EXPECT_EQ(81, BODY_MINIMUM_TRACKBAR_MAX);
}

TEST(TemperatureTexts, CelsiusAndFahrenheit)
{
    const struct { double celsius; uint32_t scale; const wchar_t* temperature; } cases[] = {
        {29.44, 0, L"29.44 \u00B0 C "},
        {29.44, 1, L"84.99 \u00B0 F "},
        {20.0, 1, L"68.00 \u00B0 F "},
        {40.0, 1, L"104.00 \u00B0 F "},
        {26.0, 7, L"78.80 \u00B0 F "},  // any non-zero scale is Fahrenheit
        {34.0, 1, L"93.20 \u00B0 F "},
        {-17.5, 0, L"-17.50 \u00B0 C "},
    };
    for (const auto& c : cases) {
        wchar_t text[64];
        formatTemperatureText(text, 64, c.celsius, c.scale);
        EXPECT_EQ(std::wstring(c.temperature), text) << c.celsius;
    }

    const double step = paletteStepOf(20.0, 40.0);
    EXPECT_DOUBLE_EQ(0.078125, step);
    wchar_t text[64];
    formatStepText(text, 64, step, 0);
    EXPECT_EQ(std::wstring(L"0.08 \u00B0 C"), text);
    formatStepText(text, 64, step, 1);
    EXPECT_EQ(std::wstring(L"0.14 \u00B0 F"), text);

    // The text shown reads back as the same temperature.
    formatTemperatureText(text, 64, 20.0, 1);
    EXPECT_NEAR(20.0, fahrenheitToCelsius(leadingNumber(text)), 1e-12);
}

TEST(LeadingNumber, TakesTheNumberAtTheStart)
{
    const struct { const wchar_t* text; double value; } cases[] = {
        {L"20.00 \u00B0 C ", 20.0},
        {L"  -3.5abc", -3.5},
        {L"1e2", 100.0},
        {L"", 0.0},
        {L"abc", 0.0},
        {L"\u00B0 20", 0.0},
        {L"nan", 0.0},
        {L"inf", 0.0},
        {L"1e999", 0.0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].value, leadingNumber(cases[i].text)) << "case " << i;
    EXPECT_EQ(0.0, leadingNumber(nullptr));
}

TEST(PaletteRangeCheck, ConvertsBeforeChecking)
{
    const struct {
        const char* name;
        double base, max;
        uint32_t scale;
        PaletteRangeCheck result;
        double baseC, maxC;
    } cases[] = {
        {"Celsius range", 20.0, 40.0, 0, PALETTE_RANGE_OK, 20.0, 40.0},
        {"Fahrenheit range", 68.0, 104.0, 1, PALETTE_RANGE_OK, 20.0, 40.0},
        {"Celsius base below 0", -0.5, 40.0, 0, PALETTE_RANGE_BASE_BELOW_ZERO, -0.5, 40.0},
        {"Celsius base of 0", 0.0, 40.0, 0, PALETTE_RANGE_OK, 0.0, 40.0},
        // 10 degrees Fahrenheit is -12.2 degrees Celsius: refused, although
        // the number typed is positive.
        {"Fahrenheit base below freezing", 10.0, 104.0, 1, PALETTE_RANGE_BASE_BELOW_ZERO,
         (10.0 - 32) * 5 / 9, 40.0},
        {"Fahrenheit freezing point", 32.0, 104.0, 1, PALETTE_RANGE_OK, 0.0, 40.0},
        {"base equal to max", 30.0, 30.0, 0, PALETTE_RANGE_MAX_NOT_ABOVE_BASE, 30.0, 30.0},
        {"base above max", 35.0, 30.0, 1, PALETTE_RANGE_MAX_NOT_ABOVE_BASE,
         (35.0 - 32) * 5 / 9, (30.0 - 32) * 5 / 9},
        {"negative base is reported first", -5.0, -10.0, 0, PALETTE_RANGE_BASE_BELOW_ZERO, -5.0, -10.0},
    };
    for (const auto& c : cases) {
        double baseC = -1000, maxC = -1000;
        EXPECT_EQ(c.result, checkPaletteRange(c.base, c.max, c.scale, &baseC, &maxC)) << c.name;
        EXPECT_DOUBLE_EQ(c.baseC, baseC) << c.name;
        EXPECT_DOUBLE_EQ(c.maxC, maxC) << c.name;
    }
}

}  // namespace

// Tests of the mouse readout, the overlay hover test and the drag arithmetic
// (imaging/mouseEdit), driven through the shared variables as the main window
// drives them.
#include "imaging/mouseEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

// Drives mouseEditStep the way the main window does: each test sets the shared globals (frame
// buffer, display state, target rectangle, comparison target, the spine points C1, T1, L1 and S1,
// hit state and drag flag), moves the mouse, then reads the returned MouseEditOutcome and the
// globals it changed. A hover sets hitState and the grab offsets, and a later move with
// mouseDragging set applies a drag to the item hitState names, so every drag hovers first. Debug
// lines are collected here so tests can check why a change was refused. Sensor pixels are shown
// four times larger, as 480 x 640 display pixels.
std::vector<std::wstring> debugLines;

// Installed as debugSink, so each debug line the code under test prints is stored for logged() to
// search.
void captureLine(const wchar_t* line) {
    debugLines.emplace_back(line);
}

// Needs an exact whole-line match, including the trailing newline.
bool logged(const wchar_t* line) {
    for (const auto& l : debugLines) {
        if (l == line) return true;
    }
    return false;
}

// Every test starts from the same layout, and the sink is put back afterwards because debugSink is
// a global that outlives the test.
class MouseEdit : public ::testing::Test {
protected:
    void SetUp() override {
        savedSink = debugSink;
        debugSink = captureLine;
        debugLines.clear();
        // A zero frame buffer reads as 0 K, so readouts show -273.15 C.
        std::memset(appFrameBuffer, 0, sizeof appFrameBuffer);
        // Preview mode, where spine points are not hit-tested.
        displayState = DISPLAY_PREVIEW;
        temperatureScale = 0;
        // The default target: display (360, 80) - (400, 120).
        temperatureTargetRect = {90, 20, 100, 30};
        // Comparison target well away from it: display (40, 400) - (80, 440).
        comparisonTarget = {10, 100};
        // Shown, so the comparison target can be hovered; tests that need it hidden clear this.
        displayComparisonTarget = 1;
        // At display column 240 on rows 120, 240, 400 and 560, top to bottom in the order C1, T1,
        // L1, S1.
        C1 = {60, 30};
        T1 = {60, 60};
        L1 = {60, 100};
        S1 = {60, 140};
        // Nothing hovered, no drag and no readout shown, so the first move acts as a fresh entry
        // into the image.
        hitState = HIT_NONE;
        mouseDragging = 0;
        displayMouseInfo = 0;
        targetGrabOffset = {0, 0};
        comparisonGrabOffset = {0, 0};
    }
    void TearDown() override { debugSink = savedSink; }

    // One mouse move at image position (x, y); negative values lie left of or
    // above the image.
    MouseEditOutcome moveTo(int x, int y) {
        // Adds the image offset so that (0, 0) is the image's top-left pixel; (-1, y) becomes
        // client x 14, one left of the image.
        mouseX = static_cast<uint16_t>(x + IMAGE_CLIENT_OFFSET);
        mouseY = static_cast<uint16_t>(y + IMAGE_CLIENT_OFFSET);
        MouseEditOutcome out;
        mouseEditStep(out);
        return out;
    }

    // Hover over (hx, hy), press, then drag to (x, y).
    MouseEditOutcome drag(int hx, int hy, int x, int y) {
        moveTo(hx, hy);
        // Setting the flag after the hover makes the next move a drag of whatever hitState the
        // hover chose.
        mouseDragging = 1;
        return moveTo(x, y);
    }

    // The sink in place before the test, put back by TearDown.
    DebugSink savedSink = nullptr;
};

TEST_F(MouseEdit, ClientPositionsMapOntoTheImageWithItsBorders) {
    struct Case { int mx, my; bool inside; const wchar_t* readout; };
    // Client 15 is image 0 and 494 is 479, so the image spans 480 columns and 640 rows; one step
    // outside on any side gives no readout and no redraw.
    const Case cases[] = {
        {14, 100, false, nullptr},
        {15, 100, true, L"0, 85    Temperature: -273.15 \u00B0 C "},
        {494, 100, true, L"479, 85    Temperature: -273.15 \u00B0 C "},
        {495, 100, false, nullptr},
        {100, 14, false, nullptr},
        {100, 15, true, L"85, 0    Temperature: -273.15 \u00B0 C "},
        {100, 654, true, L"85, 639    Temperature: -273.15 \u00B0 C "},
        {100, 655, false, nullptr},
        {0, 0, false, nullptr},        // wraps around below the offset
        {65535, 100, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << "," << c.my);
        // Client coordinates are set directly, bypassing moveTo, so that extreme values such as 0
        // and 65535 can be reached.
        mouseX = static_cast<uint16_t>(c.mx);
        mouseY = static_cast<uint16_t>(c.my);
        MouseEditOutcome out;
        mouseEditStep(out);
        EXPECT_EQ(out.inside, c.inside);
        EXPECT_EQ(out.redraw, c.inside);
        EXPECT_EQ(out.readoutSet, c.inside);
        // Cases outside the image leave the readout unchecked.
        if (c.readout) {
            EXPECT_EQ(std::wstring(out.readout), c.readout);
        }
    }
}

TEST_F(MouseEdit, ReadoutShowsTheTemperatureUnderTheCursorInEitherScale) {
    // Raw values are hundredths of a kelvin: raw 0 is -273.15 C or -459.67 F.
    EXPECT_EQ(std::wstring(moveTo(0, 0).readout), L"0, 0    Temperature: -273.15 \u00B0 C ");
    // A scale of 1 selects Fahrenheit.
    temperatureScale = 1;
    EXPECT_EQ(std::wstring(moveTo(0, 0).readout), L"0, 0    Temperature: -459.67 \u00B0 F ");

    // Display (7, 13) is sensor pixel (1, 3): 310.15 K = 37.00 C = 98.60 F.
    appFrameBuffer[3 * 120 + 1] = 31015;
    // The readout shows the display position rather than the sensor pixel, with two decimals.
    EXPECT_EQ(std::wstring(moveTo(7, 13).readout), L"7, 13    Temperature: 98.60 \u00B0 F ");
    temperatureScale = 0;
    EXPECT_EQ(std::wstring(moveTo(7, 13).readout), L"7, 13    Temperature: 37.00 \u00B0 C ");
    // The hottest raw value still fits the temperature text.
    appFrameBuffer[3 * 120 + 1] = 65535;
    temperatureScale = 1;
    // 655.35 K is 382.20 C or 719.96 F.
    EXPECT_EQ(std::wstring(moveTo(7, 13).readout), L"7, 13    Temperature: 719.96 \u00B0 F ");
}

TEST_F(MouseEdit, LeavingTheImageClearsTheReadoutOnce) {
    EXPECT_FALSE(moveTo(-1, 10).clearReadout);  // nothing shown yet
    // Entering the image shows the readout and sets displayMouseInfo, which a later exit clears.
    moveTo(10, 10);
    EXPECT_EQ(displayMouseInfo, 1u);
    hitState = HIT_TOP;                         // kept while outside
    // Column 480 is one past the last image column.
    MouseEditOutcome out = moveTo(480, 10);
    EXPECT_TRUE(out.clearReadout);
    EXPECT_FALSE(out.redraw);
    EXPECT_EQ(out.cursor, MOUSE_CURSOR_UNCHANGED);
    EXPECT_EQ(displayMouseInfo, 0u);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_TOP));
    // displayMouseInfo is already 0, so nothing is cleared again: the clear is sent once per exit.
    EXPECT_FALSE(moveTo(480, 10).clearReadout);
}

TEST_F(MouseEdit, HoverFindsTheTargetHandlesInTheirOrder) {
    struct Case { int x, y; uint32_t hit; MouseCursor cursor; };
    // Handles reach two pixels either side of an edge: 358 still hits the left edge at 360 but 357
    // misses, and 122 hits the bottom at 120 but 123 misses. A point within reach of both a
    // vertical and a horizontal edge is the corner, so (362, 82) is top-left while (363, 80) is
    // top.
    const Case cases[] = {
        {360, 80, HIT_TOP_LEFT, MOUSE_CURSOR_SIZE_NWSE},
        {362, 82, HIT_TOP_LEFT, MOUSE_CURSOR_SIZE_NWSE},
        {358, 78, HIT_TOP_LEFT, MOUSE_CURSOR_SIZE_NWSE},
        {363, 80, HIT_TOP, MOUSE_CURSOR_SIZE_NS},
        {358, 100, HIT_LEFT, MOUSE_CURSOR_SIZE_WE},
        {357, 100, HIT_NONE, MOUSE_CURSOR_UNCHANGED},
        {380, 100, HIT_MOVE_TARGET, MOUSE_CURSOR_SIZE_ALL},
        {359, 121, HIT_BOTTOM_LEFT, MOUSE_CURSOR_SIZE_NESW},
        {402, 78, HIT_TOP_RIGHT, MOUSE_CURSOR_SIZE_NESW},
        {400, 122, HIT_BOTTOM_RIGHT, MOUSE_CURSOR_SIZE_NWSE},
        {401, 100, HIT_RIGHT, MOUSE_CURSOR_SIZE_WE},
        {380, 122, HIT_BOTTOM, MOUSE_CURSOR_SIZE_NS},
        {380, 123, HIT_NONE, MOUSE_CURSOR_UNCHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Reset for each case, so no earlier hover carries over.
        hitState = HIT_NONE;
        MouseEditOutcome out = moveTo(c.x, c.y);
        EXPECT_EQ(hitState, c.hit);
        EXPECT_EQ(out.cursor, c.cursor);
        // Every hover inside the image asks for a redraw.
        EXPECT_TRUE(out.redraw);
    }
    // A hover inside stores the offset from the target's top-left display corner (360, 80): 20 by
    // 20.
    moveTo(380, 100);
    EXPECT_EQ(targetGrabOffset.x, 20);
    EXPECT_EQ(targetGrabOffset.y, 20);
}

TEST_F(MouseEdit, LeavingAHandleRestoresTheArrowOnce) {
    moveTo(380, 100);
    // Leaving a handle resets hitState and asks for the arrow; a further move over empty image
    // leaves the cursor alone.
    MouseEditOutcome out = moveTo(200, 300);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_NONE));
    EXPECT_EQ(out.cursor, MOUSE_CURSOR_ARROW);
    EXPECT_EQ(moveTo(201, 300).cursor, MOUSE_CURSOR_UNCHANGED);
}

TEST_F(MouseEdit, OnePixelWideTargetCountsAsItsLeftEdge) {
    temperatureTargetRect = {90, 20, 91, 30};  // L = 360, R = 364
    // At 362 both the left edge (360) and the right edge (364) are within reach. The left is tried
    // first and wins, and on the top and bottom rows the corners become top-left and bottom-left.
    moveTo(362, 100);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_LEFT));
    moveTo(362, 80);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_TOP_LEFT));
    moveTo(362, 120);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_BOTTOM_LEFT));
}

TEST_F(MouseEdit, ComparisonTargetIsGrabbedOnlyWhileShown) {
    // The comparison target spans display (40, 400) to (80, 440); (50, 410) is 10 by 10 inside it,
    // which becomes the grab offset.
    MouseEditOutcome out = moveTo(50, 410);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_MOVE_COMPARISON));
    EXPECT_EQ(out.cursor, MOUSE_CURSOR_SIZE_ALL);
    EXPECT_EQ(comparisonGrabOffset.x, 10);
    EXPECT_EQ(comparisonGrabOffset.y, 10);

    // While hidden, the comparison target is not hit-tested at all.
    displayComparisonTarget = 0;
    moveTo(50, 410);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_NONE));
}

TEST_F(MouseEdit, SpinePointsAreHitOnlyOnStillsAndInTheirOrder) {
    // C1 at display (240, 120), T1 at (240, 240).
    moveTo(240, 120);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_NONE)) << "no spine point in the preview";

    struct Case { uint32_t state; int x, y; uint32_t hit; };
    // A spine point's hit box reaches 12 pixels either side of its display position, so (252, 132)
    // hits C1 while 253 misses. Points are hit in both the captured and the imported still states.
    const Case cases[] = {
        {DISPLAY_CAPTURED_STILL, 240, 120, HIT_C1},
        {DISPLAY_CAPTURED_STILL, 252, 132, HIT_C1},
        {DISPLAY_CAPTURED_STILL, 253, 120, HIT_NONE},
        {DISPLAY_IMPORTED_STILL, 228, 240, HIT_T1},
        {DISPLAY_IMPORTED_STILL, 240, 400, HIT_L1},
        {DISPLAY_IMPORTED_STILL, 240, 560, HIT_S1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        displayState = c.state;
        hitState = HIT_NONE;
        moveTo(c.x, c.y);
        EXPECT_EQ(hitState, c.hit);
    }

    // Overlapping hit boxes go to the point tried first.
    displayState = DISPLAY_CAPTURED_STILL;
    // T1 at display (248, 132), so (244, 128) lies in both boxes, and C1 is tried first.
    T1 = {62, 33};
    moveTo(244, 128);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_C1));
    // A target handle wins over a spine point under it.
    C1 = {90, 25};
    moveTo(360, 100);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_LEFT));
    // A hidden comparison target finds the spine point beneath it.
    displayComparisonTarget = 0;
    // C1 at display (48, 420), inside the hidden comparison rectangle.
    C1 = {12, 105};
    moveTo(50, 420);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_C1));
}

TEST_F(MouseEdit, SpinePointDragsKeepTheTopToBottomOrder) {
    displayState = DISPLAY_CAPTURED_STILL;
    // C1 on row 30, T1 on row 60: C1 goes down to display row 237, not 238.
    MouseEditOutcome out = drag(240, 120, 100, 237);
    EXPECT_EQ(out.cursor, MOUSE_CURSOR_SIZE_ALL);
    EXPECT_EQ(C1.x, 25);
    EXPECT_EQ(C1.y, 59);
    // This move is refused as a whole: x stays 25 instead of becoming 26, and the cursor is left
    // alone, but the image still redraws.
    out = moveTo(104, 238);
    EXPECT_EQ(out.cursor, MOUSE_CURSOR_UNCHANGED);
    EXPECT_TRUE(out.redraw);
    EXPECT_EQ(C1.x, 25);
    EXPECT_EQ(C1.y, 59);
    // Ends the drag so the next drag starts from a fresh hover.
    mouseDragging = 0;

    // T1 dragged up stops at display row 123, stored as C1's row 30.
    C1 = {60, 30};
    // T1 at display (240, 240) pulled up to row 122 is refused; row 123 is accepted and 123 / 4
    // gives 30.
    drag(240, 240, 240, 122);
    EXPECT_EQ(T1.y, 60);
    moveTo(240, 123);
    EXPECT_EQ(T1.y, 30);
    mouseDragging = 0;

    // S1 has no lower limit but the image's; a point may go to column 0.
    drag(240, 560, 0, 639);
    // (0, 639) gives sensor (0, 159), the last row.
    EXPECT_EQ(S1.x, 0);
    EXPECT_EQ(S1.y, 159);
}

TEST_F(MouseEdit, DuringADragTheReadoutAndHoverStateStay) {
    // Hover at the target's inside, then drag: the readout is not set and hitState keeps
    // HIT_MOVE_TARGET.
    MouseEditOutcome out = drag(380, 100, 200, 200);
    EXPECT_FALSE(out.readoutSet);
    EXPECT_EQ(hitState, static_cast<uint32_t>(HIT_MOVE_TARGET));
}

TEST_F(MouseEdit, EdgeAndCornerDragsStoreSensorPixels) {
    struct Case { int hx, hy, x, y; TargetRect expected; bool changed; };
    // Sensor values are display / 4 rounded down: (443, 7) gives right 110 and top 1. Bottom edges
    // may meet the top as right edges meet the left, while top and left edges stop one pixel
    // short. 363 and 362 both divide to 90, yet only 363 is accepted, so the limit is checked in
    // display pixels. A refused move changes neither the rectangle nor the cursor.
    const Case cases[] = {
        // A right edge can shrink the target to no width; a left edge keeps one pixel.
        {400, 100, 363, 100, {90, 20, 90, 30}, true},
        {400, 100, 362, 100, {90, 20, 100, 30}, false},
        {360, 100, 397, 100, {99, 20, 100, 30}, true},
        {360, 100, 398, 100, {90, 20, 100, 30}, false},
        {380, 80, 380, 117, {90, 29, 100, 30}, true},
        {380, 120, 380, 83, {90, 20, 100, 20}, true},
        {360, 80, 300, 50, {75, 12, 100, 30}, true},
        {360, 120, 301, 203, {75, 20, 100, 50}, true},
        {400, 80, 443, 7, {90, 1, 110, 30}, true},
        {400, 120, 479, 639, {90, 20, 119, 159}, true},
    };
    // With the comparison target hidden, only the image borders limit these drags.
    displayComparisonTarget = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hx << "," << c.hy << " -> " << c.x << "," << c.y);
        comparisonTarget = {0, 140};  // display (0, 560): out of the way
        temperatureTargetRect = {90, 20, 100, 30};
        hitState = HIT_NONE;
        mouseDragging = 0;
        MouseEditOutcome out = drag(c.hx, c.hy, c.x, c.y);
        EXPECT_EQ(temperatureTargetRect.left, c.expected.left);
        EXPECT_EQ(temperatureTargetRect.top, c.expected.top);
        EXPECT_EQ(temperatureTargetRect.right, c.expected.right);
        EXPECT_EQ(temperatureTargetRect.bottom, c.expected.bottom);
        EXPECT_EQ(out.cursor != MOUSE_CURSOR_UNCHANGED, c.changed);
        EXPECT_TRUE(out.redraw);
    }
}

TEST_F(MouseEdit, TargetMoveStopsAtTheImageBorders) {
    comparisonTarget = {10, 100};
    drag(380, 100, 459, 100);  // gx = 20: 459 - 20 + 40 = 479
    // The right edge lands on column 479, sensor 119, so the left edge is 109.
    EXPECT_EQ(temperatureTargetRect.left, 109);
    EXPECT_EQ(temperatureTargetRect.right, 119);
    EXPECT_EQ(temperatureTargetRect.top, 20);
    EXPECT_EQ(temperatureTargetRect.bottom, 30);
    // The accepted move prints this line.
    EXPECT_TRUE(logged(L"TTC:\n"));
    // One column further would take the right edge past 479: the move is refused and the cursor is
    // left alone.
    MouseEditOutcome out = moveTo(460, 100);
    EXPECT_EQ(out.cursor, MOUSE_CURSOR_UNCHANGED);
    EXPECT_EQ(temperatureTargetRect.left, 109);

    moveTo(19, 19);  // would put the corner at (-1, -1)
    EXPECT_EQ(temperatureTargetRect.left, 109);
    moveTo(20, 619);  // 619 - 20 + 40 = 639: the last row
    // Left 20 - 20 = 0; the bottom is 639 / 4 = 159, and the top 149 keeps the height of 10 sensor
    // pixels.
    EXPECT_EQ(temperatureTargetRect.left, 0);
    EXPECT_EQ(temperatureTargetRect.top, 149);
    EXPECT_EQ(temperatureTargetRect.bottom, 159);
}

TEST_F(MouseEdit, ComparisonMoveKeepsClearOfTheTargetAndTheBorders) {
    // Grab the comparison target at (50, 410): offset (10, 10).
    drag(50, 410, 110, 110);
    EXPECT_EQ(comparisonTarget.x, 25);
    EXPECT_EQ(comparisonTarget.y, 25);
    // Onto the target: refused, the check box stays enabled.
    MouseEditOutcome out = moveTo(350, 80);
    EXPECT_EQ(out.comparisonCheck, COMPARISON_CHECK_ENABLE);
    EXPECT_EQ(comparisonTarget.x, 25);
    // Right border: 449 - 10 + 40 = 479 is the last column.
    moveTo(449, 300);
    // 449 - 10 = 439, sensor 109.
    EXPECT_EQ(comparisonTarget.x, 109);
    // 450 would put the right edge at 480, past the image.
    moveTo(450, 300);
    EXPECT_EQ(comparisonTarget.x, 109);
}

TEST(TargetCornerTest, CornersInsideOrOnTheEdgeAreRefused) {
    struct Case { TargetRect tt; bool clear; const wchar_t* line; };
    // Each case is a target rectangle, tested for a corner inside or on this comparison rectangle;
    // the debug line names the corner that refused it.
    const TargetRect ct = {50, 50, 60, 60};
    const Case cases[] = {
        {{40, 40, 50, 50}, false, L"invalid bottom right\n"},
        {{40, 40, 49, 49}, true, nullptr},
        {{60, 60, 70, 70}, false, L"invalid top left\n"},
        {{61, 60, 71, 70}, true, nullptr},
        {{55, 40, 65, 50}, false, L"invalid bottom left\n"},
        {{45, 55, 55, 65}, false, L"invalid top right\n"},
        {{50, 50, 60, 60}, false, L"invalid top left\n"},
        {{30, 30, 80, 80}, true, nullptr},  // covers it without a corner inside
    };
    // This test runs without the fixture, so it swaps the sink itself and puts it back at the end.
    DebugSink saved = debugSink;
    debugSink = captureLine;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tt.left << "," << c.tt.top);
        debugLines.clear();
        // A corner on the border counts as inside, as (50, 50) and (60, 60) show, while one pixel
        // off is clear. Only corners are checked, so a target that encloses the rectangle passes.
        EXPECT_EQ(targetClearOfComparison(c.tt, ct), c.clear);
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        }
    }
    debugSink = saved;
}

TEST_F(MouseEdit, ShownComparisonTargetRefusesATouchingTarget) {
    comparisonTarget = {100, 20};  // display (400, 80) - (440, 120), touching
    drag(380, 80, 380, 60);
    EXPECT_EQ(temperatureTargetRect.top, 20) << "corner (400, 60) lies on the comparison's edge";
    // Either corner's line satisfies the check.
    EXPECT_TRUE(logged(L"invalid top right\n") || logged(L"invalid bottom right\n"));

    mouseDragging = 0;
    comparisonTarget = {101, 20};  // neighbouring column passes
    drag(380, 80, 380, 60);
    // The top edge moves to display 60, sensor 15.
    EXPECT_EQ(temperatureTargetRect.top, 15);
}

TEST_F(MouseEdit, ShownComparisonTargetOutsideTheImageRefusesTheChange) {
    comparisonTarget = {110, 140};  // display (440, 560)
    // Widening the target to 41 display pixels would push the comparison
    // rectangle to column 481.
    ComparisonCheck check = COMPARISON_CHECK_UNTOUCHED;
    // Calls applyTargetDrag directly with the display rectangles, as a right-edge drag to column
    // 401.
    hitState = HIT_RIGHT;
    TargetRect tt = targetDisplayRect();
    TargetRect ct = comparisonDisplayRect();
    EXPECT_FALSE(applyTargetDrag(401, 100, tt, ct, check));
    EXPECT_EQ(check, COMPARISON_CHECK_ENABLE);
    EXPECT_TRUE(logged(L"invalid borders\n"));
    // ct comes back holding the refused position, with the right edge at 481.
    EXPECT_EQ(ct.right, 481);
}

TEST_F(MouseEdit, HiddenComparisonTargetMovesToTheFirstFreeCorner) {
    struct Case { TargetRect tt; SensorPoint expected; };
    // Each case moves the target on top of the hidden comparison target, which must then move to
    // an image corner (sensor x 0 or 109, y 0 or 149) and report the check enabled.
    const Case cases[] = {
        {{20, 100, 60, 140}, {109, 0}},
        {{200, 200, 240, 240}, {0, 0}},
        {{100, 10, 140, 50}, {0, 149}},
        {{10, 10, 50, 50}, {109, 149}},
    };
    displayComparisonTarget = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tt.left << "," << c.tt.top);
        // Move the target there with the comparison target right under it.
        comparisonTarget = {c.tt.left / 4, c.tt.top / 4};
        temperatureTargetRect = {0, 0, 10, 10};
        hitState = HIT_MOVE_TARGET;
        targetGrabOffset = {0, 0};
        TargetRect tt = targetDisplayRect();
        TargetRect ct = {c.tt.left, c.tt.top, c.tt.right, c.tt.bottom};
        ComparisonCheck check = COMPARISON_CHECK_UNTOUCHED;
        EXPECT_TRUE(applyTargetDrag(static_cast<uint16_t>(c.tt.left),
                                    static_cast<uint16_t>(c.tt.top), tt, ct, check));
        EXPECT_EQ(check, COMPARISON_CHECK_ENABLE);
        EXPECT_EQ(comparisonTarget.x, c.expected.x);
        EXPECT_EQ(comparisonTarget.y, c.expected.y);
    }
}

TEST_F(MouseEdit, NoFreeCornerDisablesTheComparisonCheckUntilAValidChange) {
    displayComparisonTarget = 0;
    comparisonTarget = {30, 40};
    temperatureTargetRect = {1, 1, 100, 30};
    // Bottom-right corner to (470, 630): the target leaves no corner free.
    MouseEditOutcome out = drag(400, 120, 470, 630);
    // The drag is accepted (470 / 4 = 117, 630 / 4 = 157), but with no free corner the comparison
    // target stays at (30, 40) and the check is disabled.
    EXPECT_EQ(out.comparisonCheck, COMPARISON_CHECK_DISABLE);
    EXPECT_EQ(temperatureTargetRect.right, 117);
    EXPECT_EQ(temperatureTargetRect.bottom, 157);
    EXPECT_EQ(comparisonTarget.x, 30);
    EXPECT_EQ(comparisonTarget.y, 40);

    // Shrink it back clear of the comparison target: enabled again.
    out = moveTo(60, 60);
    EXPECT_EQ(out.comparisonCheck, COMPARISON_CHECK_ENABLE);
    EXPECT_EQ(temperatureTargetRect.right, 15);
    EXPECT_EQ(temperatureTargetRect.bottom, 15);
}

} // namespace

// Points and rectangles read from the registry or an exam file may hold any
// 32-bit value: hovering and dragging over them must stay defined arithmetic
// (the sanitizers stop the test on an overflow) and find no handle far off the
// image.
TEST_F(MouseEdit, ExtremeStoredCoordinatesStayDefined) {
    // Mixes the 32-bit limits with moderate values, so every edge and point sees both signs and
    // both directions of overflow.
    const int32_t extremes[] = {INT32_MIN, -1000000, -1, 0, 1000000, INT32_MAX};
    for (int32_t a : extremes) {
        for (int32_t b : extremes) {
            SCOPED_TRACE(testing::Message() << a << "," << b);
            // Corners are also swapped, so left may exceed right and top may exceed bottom.
            temperatureTargetRect = {a, b, b, a};
            comparisonTarget = {b, a};
            C1 = {a, a};
            T1 = {b, a};
            L1 = {a, b};
            S1 = {b, b};
            displayState = DISPLAY_CAPTURED_STILL;
            // Each hit state from HIT_NONE to HIT_MOVE_COMPARISON gets a hover at the image
            // centre, then is forced back with the drag flag set for two drag moves to opposite
            // parts of the image.
            for (uint32_t state = HIT_NONE; state <= HIT_MOVE_COMPARISON; ++state) {
                hitState = state;
                mouseDragging = 0;
                moveTo(240, 320);
                hitState = state;
                mouseDragging = 1;
                moveTo(100, 600);
                moveTo(479, 0);
            }
            mouseDragging = 0;
            hitState = HIT_NONE;
            // Only when both values are at a limit do all stored positions lie far off the image,
            // so only then must a hover at the centre find no handle.
            const bool farOff = (a == INT32_MIN || a == INT32_MAX) && (b == INT32_MIN || b == INT32_MAX);
            if (farOff) {
                moveTo(240, 320);
                EXPECT_EQ(hitState, HIT_NONE);
            }
        }
    }
}

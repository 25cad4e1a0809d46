// mouseEdit.cpp - what a mouse move over the image means: the temperature
// readout, which overlay handle lies under the cursor, and the edit of that
// overlay while the left button is held.
//
// The shared variables hold sensor pixels; the tests here run in display pixels
// (4 per sensor pixel). Nothing here touches a window: mouseEditStep reports the
// cursor, readout, check box and redraw it wants in a MouseEditOutcome.
#include "imaging/mouseEdit.h"

#include <cstdlib>
#include <cwchar>

#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

// Set by hoverTest and only read while dragging, so a drag keeps the handle found on the last
// hover before the button went down. HIT_NONE means nothing is under the cursor.
uint32_t hitState = HIT_NONE;
// Cursor position inside the target rectangle in display pixels, taken at hover time, so a move
// keeps the cursor on the same spot of the rectangle.
GrabOffset targetGrabOffset = {0, 0};
GrabOffset comparisonGrabOffset = {0, 0};
// 1 while the cursor was last seen over the image, so leaving the image asks for the readout to be
// cleared only once.
uint32_t displayMouseInfo = 0;
uint16_t mouseX = 0;
uint16_t mouseY = 0;
// Non-zero makes mouseEditStep run a drag step instead of the hover test and readout.
uint32_t mouseDragging = 0;

namespace {

// Handles are grabbed within this many display pixels of a corner or edge,
// spine points within SPINE_REACH of their centre.
constexpr int HANDLE_REACH = 2;
// 12 display pixels is three sensor pixels either way of a spine point.
constexpr int SPINE_REACH = 12;

// Inclusive: with reach 2, a to b differences from -2 to 2 match, a band five pixels wide.
bool near(int a, int b, int reach) {
    return std::abs(a - b) <= reach;
}

// Inclusive at both ends; when lo exceeds hi no value matches.
bool between(int lo, int v, int hi) {
    return lo <= v && v <= hi;
}

// A null result tells dragStep that the state is a target handle rather than a spine point.
SpinePoint* spinePointOf(uint32_t state) {
    switch (state) {
    case HIT_C1: return &C1;
    case HIT_T1: return &T1;
    case HIT_L1: return &L1;
    case HIT_S1: return &S1;
    default: return nullptr;
    }
}

// Relocates a hidden comparison target to the first image corner where it does
// not cover the candidate target. Returns false when no corner is free.
bool relocateComparison(const TargetRect& tt) {
    // w and h are the target's size in display pixels; each free flag checks that a strip of that
    // size fits on one side of the target.
    const int w = tt.right - tt.left;
    const int h = tt.bottom - tt.top;
    const bool leftFree = w < tt.left;
    const bool rightFree = IMAGE_DISPLAY_WIDTH - w > tt.right;
    const bool topFree = h < tt.top;
    const bool bottomFree = IMAGE_DISPLAY_HEIGHT - h > tt.bottom;
    // Sensor column or row that puts the comparison target against the far edge: a gap of 100
    // display pixels gives 100 / 4 - 1 = 24.
    const int farX = (IMAGE_DISPLAY_WIDTH - w) / 4 - 1;
    const int farY = (IMAGE_DISPLAY_HEIGHT - h) / 4 - 1;
    // Corners are tried top left, top right, bottom left, bottom right, and the first with room on
    // both axes wins. Only the corner is set; the size follows the target through
    // comparisonDisplayRect.
    if (leftFree && topFree) {
        comparisonTarget.x = 0;
        comparisonTarget.y = 0;
    } else if (rightFree && topFree) {
        comparisonTarget.x = farX;
        comparisonTarget.y = 0;
    } else if (leftFree && bottomFree) {
        comparisonTarget.x = 0;
        comparisonTarget.y = farY;
    } else if (rightFree && bottomFree) {
        comparisonTarget.x = farX;
        comparisonTarget.y = farY;
    } else {
        // comparisonTarget is left where it was.
        return false;
    }
    return true;
}

// Hover test: the first matching rule wins. Returns the new cursor, or
// MOUSE_CURSOR_UNCHANGED when nothing matched and nothing was hovered before.
MouseCursor hoverTest(int x, int y, const TargetRect& t, const TargetRect& c) {
    // Corners are tested before edges, so a point within 2 pixels of a corner takes the diagonal
    // cursor although it also lies on an edge; target handles come before the comparison target,
    // which comes before the spine points.
    uint32_t hit = HIT_NONE;
    if (near(x, t.left, HANDLE_REACH) && near(y, t.top, HANDLE_REACH)) {
        hit = HIT_TOP_LEFT;
    } else if (near(x, t.left, HANDLE_REACH) && near(y, t.bottom, HANDLE_REACH)) {
        hit = HIT_BOTTOM_LEFT;
    } else if (near(x, t.right, HANDLE_REACH) && near(y, t.top, HANDLE_REACH)) {
        hit = HIT_TOP_RIGHT;
    } else if (near(x, t.right, HANDLE_REACH) && near(y, t.bottom, HANDLE_REACH)) {
        hit = HIT_BOTTOM_RIGHT;
    } else if (between(t.left, x, t.right) && near(y, t.top, HANDLE_REACH)) {
        hit = HIT_TOP;
    } else if (between(t.left, x, t.right) && near(y, t.bottom, HANDLE_REACH)) {
        hit = HIT_BOTTOM;
    } else if (near(x, t.left, HANDLE_REACH) && between(t.top, y, t.bottom)) {
        hit = HIT_LEFT;
    } else if (near(x, t.right, HANDLE_REACH) && between(t.top, y, t.bottom)) {
        hit = HIT_RIGHT;
    } else if (between(t.left, x, t.right) && between(t.top, y, t.bottom)) {
        // Recorded on every hover over the interior, so it is current when the button goes down.
        targetGrabOffset = {x - t.left, y - t.top};
        hit = HIT_MOVE_TARGET;
    } else if (displayComparisonTarget == 1 && between(c.left, x, c.right) &&
               between(c.top, y, c.bottom)) {
        comparisonGrabOffset = {x - c.left, y - c.top};
        hit = HIT_MOVE_COMPARISON;
    } else if (displayState == DISPLAY_CAPTURED_STILL ||
               displayState == DISPLAY_IMPORTED_STILL) {
        // Spine points can be grabbed only on a captured or imported still; the loop stops at the
        // first point in reach, C1 first.
        const SpinePoint* points[4] = {&C1, &T1, &L1, &S1};
        const uint32_t states[4] = {HIT_C1, HIT_T1, HIT_L1, HIT_S1};
        for (int i = 0; i < 4 && hit == HIT_NONE; ++i) {
            if (near(x, displayPixels(points[i]->x), SPINE_REACH) &&
                near(y, displayPixels(points[i]->y), SPINE_REACH)) {
                hit = states[i];
            }
        }
    }
    if (hit != HIT_NONE) {
        hitState = hit;
        return cursorForHitState(hit);
    }
    // Leaving a hovered handle restores the arrow once; later empty moves leave the cursor alone.
    if (hitState != HIT_NONE) {
        hitState = HIT_NONE;
        return MOUSE_CURSOR_ARROW;
    }
    return MOUSE_CURSOR_UNCHANGED;
}

// The condition a drag move must meet in its state before anything changes.
bool dragConditionHolds(int x, int y, const TargetRect& t, const TargetRect& c) {
    // Spine points keep their order from top to bottom with more than 2 display pixels between
    // neighbours: with T1 shown on row 120, C1 can be dragged only to rows up to 117.
    switch (hitState) {
    case HIT_C1: return y < displayPixels(T1.y) - 2;
    case HIT_T1: return y > displayPixels(C1.y) + 2 && y < displayPixels(L1.y) - 2;
    case HIT_L1: return y > displayPixels(T1.y) + 2 && y < displayPixels(S1.y) - 2;
    case HIT_S1: return y > displayPixels(L1.y) + 2;
    // Each resize keeps the rectangle at least 3 display pixels wide or high on the dragged axis.
    case HIT_TOP_LEFT: return x < t.right - 2 && y < t.bottom - 2;
    case HIT_BOTTOM_LEFT: return x < t.right - 2 && y > t.top + 2;
    case HIT_TOP_RIGHT: return x > t.left + 2 && y < t.bottom - 2;
    case HIT_BOTTOM_RIGHT: return x > t.left + 2 && y > t.top + 2;
    case HIT_LEFT: return x < t.right - 2;
    case HIT_RIGHT: return x > t.left + 2;
    case HIT_TOP: return y < t.bottom - 2;
    case HIT_BOTTOM: return y > t.top + 2;
    // A move is taken only when the whole moved rectangle stays on the image, the far edge
    // strictly inside.
    case HIT_MOVE_TARGET: {
        const int left = x - targetGrabOffset.x;
        const int top = y - targetGrabOffset.y;
        return left >= 0 && left + (t.right - t.left) < IMAGE_DISPLAY_WIDTH &&
               top >= 0 && top + (t.bottom - t.top) < IMAGE_DISPLAY_HEIGHT;
    }
    case HIT_MOVE_COMPARISON: {
        const int left = x - comparisonGrabOffset.x;
        const int top = y - comparisonGrabOffset.y;
        return left >= 0 && left + (c.right - c.left) < IMAGE_DISPLAY_WIDTH &&
               top >= 0 && top + (c.bottom - c.top) < IMAGE_DISPLAY_HEIGHT;
    }
    // HIT_NONE and unknown states never change anything.
    default: return false;
    }
}

// One drag step in the state found before the button went down.
void dragStep(uint16_t ux, uint16_t uy, const TargetRect& t, const TargetRect& c,
              MouseEditOutcome& out) {
    const int x = ux;
    const int y = uy;
    if (!dragConditionHolds(x, y, t, c)) {
        return;
    }
    // Display pixels become sensor pixels by integer division: x 123 puts the point on column 30.
    if (SpinePoint* p = spinePointOf(hitState)) {
        p->x = x / 4;
        p->y = y / 4;
        out.cursor = cursorForHitState(hitState);
        return;
    }
    // The rectangles are checked as display-pixel copies; the shared sensor rectangle is written
    // only after applyTargetDrag accepts the step. out.comparisonCheck is written even when it
    // does not.
    TargetRect tt = t;
    TargetRect ct = c;
    if (!applyTargetDrag(ux, uy, tt, ct, out.comparisonCheck)) {
        return;
    }
    out.cursor = cursorForHitState(hitState);
    // The new edges come from the cursor, not from the checked copies: x 203 becomes column 50.
    switch (hitState) {
    case HIT_TOP_LEFT:
        temperatureTargetRect.left = x / 4;
        temperatureTargetRect.top = y / 4;
        break;
    case HIT_BOTTOM_LEFT:
        temperatureTargetRect.left = x / 4;
        temperatureTargetRect.bottom = y / 4;
        break;
    case HIT_TOP_RIGHT:
        temperatureTargetRect.right = x / 4;
        temperatureTargetRect.top = y / 4;
        break;
    case HIT_BOTTOM_RIGHT:
        temperatureTargetRect.right = x / 4;
        temperatureTargetRect.bottom = y / 4;
        break;
    case HIT_LEFT: temperatureTargetRect.left = x / 4; break;
    case HIT_RIGHT: temperatureTargetRect.right = x / 4; break;
    case HIT_TOP: temperatureTargetRect.top = y / 4; break;
    case HIT_BOTTOM: temperatureTargetRect.bottom = y / 4; break;
    case HIT_MOVE_TARGET: {
        TsDbg(1, L"TTC:\n");
        // Size is taken in sensor pixels before the move, so moving never changes the rectangle's
        // size.
        const int32_t width = temperatureTargetRect.right - temperatureTargetRect.left;
        const int32_t height = temperatureTargetRect.bottom - temperatureTargetRect.top;
        temperatureTargetRect.left = (x - targetGrabOffset.x) / 4;
        temperatureTargetRect.right = temperatureTargetRect.left + width;
        temperatureTargetRect.top = (y - targetGrabOffset.y) / 4;
        temperatureTargetRect.bottom = temperatureTargetRect.top + height;
        break;
    }
    case HIT_MOVE_COMPARISON:
        // Only the corner moves; the comparison target's size always follows the target's.
        comparisonTarget.x = (x - comparisonGrabOffset.x) / 4;
        comparisonTarget.y = (y - comparisonGrabOffset.y) / 4;
        break;
    default: break;
    }
}

} // namespace

// False when any of the target's four corners lies inside the comparison rectangle, edges
// included; each case writes a debug line naming the corner.
bool targetClearOfComparison(const TargetRect& tt, const TargetRect& ct) {
    if (between(ct.left, tt.left, ct.right)) {
        if (between(ct.top, tt.top, ct.bottom)) {
            TsDbg(1, L"invalid top left\n");
            return false;
        }
        if (between(ct.top, tt.bottom, ct.bottom)) {
            TsDbg(1, L"invalid bottom left\n");
            return false;
        }
    }
    if (between(ct.left, tt.right, ct.right)) {
        if (between(ct.top, tt.top, ct.bottom)) {
            TsDbg(1, L"invalid top right\n");
            return false;
        }
        if (between(ct.top, tt.bottom, ct.bottom)) {
            TsDbg(1, L"invalid bottom right\n");
            return false;
        }
    }
    return true;
}

// Applies the drag to the display-pixel copies for the current hitState, then rebuilds the
// comparison rectangle at the target's size before judging the result.
bool applyTargetDrag(uint16_t ux, uint16_t uy, TargetRect& tt, TargetRect& ct,
                     ComparisonCheck& comparisonCheck) {
    const int x = ux;
    const int y = uy;
    switch (hitState) {
    case HIT_TOP_LEFT: tt.left = x; tt.top = y; break;
    case HIT_BOTTOM_LEFT: tt.left = x; tt.bottom = y; break;
    case HIT_TOP_RIGHT: tt.right = x; tt.top = y; break;
    case HIT_BOTTOM_RIGHT: tt.right = x; tt.bottom = y; break;
    case HIT_LEFT: tt.left = x; break;
    case HIT_RIGHT: tt.right = x; break;
    case HIT_TOP: tt.top = y; break;
    case HIT_BOTTOM: tt.bottom = y; break;
    case HIT_MOVE_TARGET: {
        const int w = tt.right - tt.left;
        const int h = tt.bottom - tt.top;
        tt.left = x - targetGrabOffset.x;
        tt.top = y - targetGrabOffset.y;
        tt.right = tt.left + w;
        tt.bottom = tt.top + h;
        break;
    }
    case HIT_MOVE_COMPARISON:
        ct.left = x - comparisonGrabOffset.x;
        ct.top = y - comparisonGrabOffset.y;
        break;
    default: break;
    }
    // The comparison target always has the target's size.
    ct.right = ct.left + (tt.right - tt.left);
    ct.bottom = ct.top + (tt.bottom - tt.top);
    TsDbg(1, L"tt.left: %d, tt.top: %d, tt.right: %d, tt.bottom: %d\n",
          tt.left, tt.top, tt.right, tt.bottom);
    TsDbg(1, L"ct.left: %d, ct.top: %d, ct.right: %d, ct.bottom: %d\n",
          ct.left, ct.top, ct.right, ct.bottom);

    bool valid;
    // The comparison target must lie wholly on the image, its right and bottom edges strictly
    // inside.
    if (ct.left < 0 || ct.top < 0 || ct.right >= IMAGE_DISPLAY_WIDTH ||
        ct.bottom >= IMAGE_DISPLAY_HEIGHT) {
        TsDbg(1, L"invalid borders\n");
        valid = false;
    } else {
        valid = targetClearOfComparison(tt, ct);
    }
    // A valid layout is taken and the comparison check box is enabled.
    if (valid) {
        comparisonCheck = COMPARISON_CHECK_ENABLE;
        return true;
    }
    // A shown comparison target blocks the change: the step is refused and the check box stays
    // enabled.
    if (displayComparisonTarget != 0) {
        comparisonCheck = COMPARISON_CHECK_ENABLE;
        return false;
    }
    // Hidden comparison target: the practitioner's change wins and the
    // comparison target makes room, or stays put with its check box disabled
    // when the target leaves no corner free.
    comparisonCheck = relocateComparison(tt) ? COMPARISON_CHECK_ENABLE
                                             : COMPARISON_CHECK_DISABLE;
    return true;
}

// The shared target rectangle is in sensor pixels; hit tests and drag checks work on this
// display-pixel version.
TargetRect targetDisplayRect() {
    return {displayPixels(temperatureTargetRect.left), displayPixels(temperatureTargetRect.top),
            displayPixels(temperatureTargetRect.right), displayPixels(temperatureTargetRect.bottom)};
}

// Placed at comparisonTarget with exactly the target's width and height.
TargetRect comparisonDisplayRect() {
    const TargetRect t = targetDisplayRect();
    const int32_t left = displayPixels(comparisonTarget.x);
    const int32_t top = displayPixels(comparisonTarget.y);
    return {left, top, left + (t.right - t.left), top + (t.bottom - t.top)};
}

// Moves and spine points take the four-way cursor, corners the diagonal one of their axis, edges
// the one-axis one, anything else the arrow.
MouseCursor cursorForHitState(uint32_t state) {
    switch (state) {
    case HIT_C1:
    case HIT_T1:
    case HIT_L1:
    case HIT_S1:
    case HIT_MOVE_TARGET:
    case HIT_MOVE_COMPARISON: return MOUSE_CURSOR_SIZE_ALL;
    case HIT_TOP_LEFT:
    case HIT_BOTTOM_RIGHT: return MOUSE_CURSOR_SIZE_NWSE;
    case HIT_BOTTOM_LEFT:
    case HIT_TOP_RIGHT: return MOUSE_CURSOR_SIZE_NESW;
    case HIT_LEFT:
    case HIT_RIGHT: return MOUSE_CURSOR_SIZE_WE;
    case HIT_TOP:
    case HIT_BOTTOM: return MOUSE_CURSOR_SIZE_NS;
    default: return MOUSE_CURSOR_ARROW;
    }
}

// raw is in hundredths of a kelvin: 31015 gives 37.00 degrees Celsius, or 98.60 when scale is not
// 0.
void formatReadoutTemperature(uint16_t raw, uint32_t scale, wchar_t* text, size_t count) {
    const double celsius = (static_cast<int>(raw) - 27315) / 100.0;
    if (scale == 0) {
        std::swprintf(text, count, L"%.2f \u00B0 C ", celsius);
    } else {
        std::swprintf(text, count, L"%.2f \u00B0 F ", celsius * 9 / 5 + 32);
    }
}

// Every field of the outcome is reset first, so the caller sees only what this move asks for.
void mouseEditStep(MouseEditOutcome& out) {
    out.inside = false;
    out.clearReadout = false;
    out.readoutSet = false;
    out.readout[0] = L'\0';
    out.cursor = MOUSE_CURSOR_UNCHANGED;
    out.comparisonCheck = COMPARISON_CHECK_UNTOUCHED;
    out.redraw = false;

    // Left of or above the image the subtraction wraps to a large value.
    const uint16_t x = static_cast<uint16_t>(mouseX - IMAGE_CLIENT_OFFSET);
    const uint16_t y = static_cast<uint16_t>(mouseY - IMAGE_CLIENT_OFFSET);
    if (x >= IMAGE_DISPLAY_WIDTH || y >= IMAGE_DISPLAY_HEIGHT) {
        if (displayMouseInfo == 1) {
            out.clearReadout = true;
            displayMouseInfo = 0;
        }
        return;
    }
    out.inside = true;
    displayMouseInfo = 1;
    // Both rectangles are worked out once per move and shared by the hover test and the drag step.
    const TargetRect t = targetDisplayRect();
    const TargetRect c = comparisonDisplayRect();

    if (mouseDragging != 0) {
        dragStep(x, y, t, c, out);
    } else {
        wchar_t temperature[16];
        // Display pixels are divided by 4 into a row of the 120-column frame: display point 203,
        // 81 reads sample 20 x 120 + 50 = 2450.
        formatReadoutTemperature(appFrameBuffer[(y / 4) * 120 + x / 4], temperatureScale,
                                 temperature, 16);
        // The readout shows display coordinates, not sensor pixels.
        std::swprintf(out.readout, 256, L"%d, %d    Temperature: %ls", x, y, temperature);
        out.readoutSet = true;
        out.cursor = hoverTest(x, y, t, c);
    }
    // A redraw is asked for on every move over the image, even when a drag step changed nothing.
    out.redraw = true;
}

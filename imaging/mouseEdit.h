// mouseEdit.h - hover test, readout text and drag arithmetic for the image
// overlays (spine points, temperature target, comparison target).
//
// Everything here is portable: it works on the shared variables and on plain
// rectangles in display pixels, and reports what the window should do (cursor,
// readout text, check box 1134, redraw) in a MouseEditOutcome. The Windows glue
// (imaging/win/mouseEdit.cpp, processMouseMove) only carries those out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "workstation/settings.h"

// Hover and drag state of the overlays (`hitState`).
enum : uint32_t {
    HIT_NONE = 0,
    HIT_C1 = 1,
    HIT_T1 = 2,
    HIT_L1 = 3,
    HIT_S1 = 4,
    HIT_TOP_LEFT = 5,
    HIT_BOTTOM_LEFT = 6,
    HIT_TOP_RIGHT = 7,
    HIT_BOTTOM_RIGHT = 8,
    HIT_LEFT = 9,
    HIT_RIGHT = 10,
    HIT_TOP = 11,
    HIT_BOTTOM = 12,
    HIT_MOVE_TARGET = 13,
    HIT_MOVE_COMPARISON = 14,
};

// Which of the shared cursors a state shows; MOUSE_CURSOR_UNCHANGED leaves it.
enum MouseCursor : int {
    MOUSE_CURSOR_UNCHANGED = -1,
    MOUSE_CURSOR_ARROW = 0,
    MOUSE_CURSOR_SIZE_ALL,
    MOUSE_CURSOR_SIZE_NS,
    MOUSE_CURSOR_SIZE_WE,
    MOUSE_CURSOR_SIZE_NWSE,
    MOUSE_CURSOR_SIZE_NESW,
};

// What to do with check box 1134 "Display Comparison Target".
enum ComparisonCheck : int {
    COMPARISON_CHECK_UNTOUCHED = 0,
    COMPARISON_CHECK_ENABLE = 1,
    COMPARISON_CHECK_DISABLE = 2,
};

struct GrabOffset {
    int32_t x, y;
};

// Image geometry in display pixels: the image starts 15 client pixels right of
// and below the main window's corner (image window at 10, image at 5 in it).
constexpr int IMAGE_CLIENT_OFFSET = 15;
constexpr int IMAGE_DISPLAY_WIDTH = 480;
constexpr int IMAGE_DISPLAY_HEIGHT = 640;

extern uint32_t hitState;               // one of the HIT_ values
extern GrabOffset targetGrabOffset;     // cursor relative to the target's corner
extern GrabOffset comparisonGrabOffset; // cursor relative to the comparison's corner
extern uint32_t displayMouseInfo;       // 1 while the readout shows a position

// Main window mouse state (written by the main window procedure).
extern uint16_t mouseX, mouseY;         // client coordinates of the last move
extern uint32_t mouseDragging;          // 1 while a handle is dragged

// Rectangles (left, top, right, bottom) of the target and comparison target
// are TargetRect: display pixels while editing with the mouse, sensor pixels in
// the Temperature Target dialog.

// The corner test: true when no corner of `tt` lies inside `ct`, edges
// included. Both rectangles in the same unit.
bool targetClearOfComparison(const TargetRect& tt, const TargetRect& ct);

// Checks a proposed target change for the drag state `hitState` at image
// position (x, y); `tt` and `ct` hold the current target and comparison
// rectangles in display pixels and are changed into the candidates. May move a
// hidden comparison target out of the way. Returns true when the caller is to
// apply the change; `comparisonCheck` says whether check box 1134 is enabled or
// disabled (it is always one of the two afterwards).
bool applyTargetDrag(uint16_t x, uint16_t y, TargetRect& tt, TargetRect& ct,
                     ComparisonCheck& comparisonCheck);

// The current overlays in display pixels.
TargetRect targetDisplayRect();
TargetRect comparisonDisplayRect();

// Cursor shown for a hit state (arrow for HIT_NONE).
MouseCursor cursorForHitState(uint32_t state);

// "%.2f ° C " / "%.2f ° F " of a raw frame value (0.01 K) in the given scale.
void formatReadoutTemperature(uint16_t raw, uint32_t scale, wchar_t* text, size_t count);

struct MouseEditOutcome {
    bool inside;                 // the position lies on the image
    bool clearReadout;           // text 1019 is to be emptied
    bool readoutSet;             // text 1019 is to become `readout`
    wchar_t readout[256];
    MouseCursor cursor;          // cursor to set
    ComparisonCheck comparisonCheck;
    bool redraw;                 // signal a redraw
};

// One mouse move at client position (mouseX, mouseY): readout and hover test,
// or one drag step while `mouseDragging` is set. Changes the shared overlay
// variables and reports the window's share of the work in `out`.
void mouseEditStep(MouseEditOutcome& out);

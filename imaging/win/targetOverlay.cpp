// Draws the temperature target and the comparison target. First overlay of
// every redraw (live and still), on a picture whose background mode is still
// the default opaque one: the value lines rely on that.
#include "imaging/win/targetOverlay.h"

#include "imaging/targetStats.h"
#include "imaging/win/overlayDraw.h"
#include "workstation/appState.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

// A rectangle's outline: from the top-left corner to the top-right,
// bottom-right, bottom-left and back.
static void drawRectanglePath(HDC picture, int left, int top, int right, int bottom)
{
    MoveToEx(picture, left, top, nullptr);
    LineTo(picture, right, top);
    LineTo(picture, right, bottom);
    LineTo(picture, left, bottom);
    LineTo(picture, left, top);
}

void drawTemperatureTarget(HDC picture)
{
    TsDbg(0, L"displayTemperatureTarget = %d\n", displayTemperatureTarget);
    // The settings are read once into a local copy, so every coordinate below comes from one
    // consistent set.
    const TargetOverlaySettings settings = currentTargetOverlaySettings();
    const bool valueShown =
        settings.displayTargetHigh != 0 || settings.displayTargetLow != 0 || settings.displayTargetAvg != 0;
    // With no value line and no comparison target nothing is drawn, and no pen or font has been
    // selected yet that would need restoring.
    if (!valueShown && settings.displayComparisonTarget == 0)
        return;

    // In 64 bits, so the difference and its later multiplication by 4 cannot overflow int for any
    // stored corners.
    const int64_t width = static_cast<int64_t>(settings.right) - settings.left;
    const int64_t height = static_cast<int64_t>(settings.bottom) - settings.top;
    const int64_t left4 = 4 * static_cast<int64_t>(settings.left);
    const int64_t top4 = 4 * static_cast<int64_t>(settings.top);
    const int64_t right4 = 4 * static_cast<int64_t>(settings.right);
    const int64_t bottom4 = 4 * static_cast<int64_t>(settings.bottom);
    // Each corner is scaled by 4 from the picture's origin: a left of 10 with destX 5 gives 5 + 40
    // = 45.
    const int targetLeft = pictureCoordinate(destX + left4);
    const int targetTop = pictureCoordinate(destY + top4);
    const int targetRight = pictureCoordinate(destX + right4);
    const int targetBottom = pictureCoordinate(destY + bottom4);
    // Midpoint of the scaled edges: left4 40 and right4 100 give 40 + 30 = 70, before destX is
    // added.
    const int crossX = pictureCoordinate(destX + left4 + (right4 - left4) / 2);
    const int crossY = pictureCoordinate(destY + top4 + (bottom4 - top4) / 2);
    const int comparisonLeft = displayX(settings.comparisonX);
    const int comparisonTop = displayY(settings.comparisonY);
    // The comparison rectangle takes the target's size, 4 display pixels per sensor pixel,
    // measured from its own corner.
    const int comparisonRight = pictureCoordinate(comparisonLeft + 4 * width);
    const int comparisonBottom = pictureCoordinate(comparisonTop + 4 * height);

    HGDIOBJ oldPen = SelectObject(picture, hPenOutline);
    // Each shape is stroked twice. The first pass uses hPenOutline. The second goes over it with
    // hPenWhite, or with hPenComparison for the comparison rectangle, after which white is
    // selected again.
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1)
            SelectObject(picture, hPenWhite);
        if (valueShown) {
            MoveToEx(picture, crossX, targetTop, nullptr);
            LineTo(picture, crossX, targetBottom);
            MoveToEx(picture, targetLeft, crossY, nullptr);
            LineTo(picture, targetRight, crossY);
            drawRectanglePath(picture, targetLeft, targetTop, targetRight, targetBottom);
        }
        if (settings.displayComparisonTarget != 0) {
            if (pass == 1)
                SelectObject(picture, hPenComparison);
            drawRectanglePath(picture, comparisonLeft, comparisonTop, comparisonRight, comparisonBottom);
            if (pass == 1)
                SelectObject(picture, hPenWhite);
        }
    }

    HGDIOBJ oldFont = SelectObject(picture, hFontOverlay);
    TargetTextLines lines;
    buildTargetTextLines(appFrameBuffer, settings, lines);
    SetTextColor(picture, RGB(240, 240, 240));
    SetBkColor(picture, RGB(0, 0, 0));
    // The first line's box is at (5, 6) and lineHeight + 2 tall, and each later line moves down
    // lineHeight + 4, so a lineHeight of 12 gives tops 6, 22 and 38.
    RECT rect = {5, 6, 200, lineHeight + 8};
    for (int i = 0; i < lines.count; i++) {
        // Lines from index targetCount on are drawn red on light grey: a targetCount of 2 out of 4
        // lines gives two light lines, then two red ones.
        if (i == lines.targetCount) {
            SetTextColor(picture, RGB(240, 0, 0));
            SetBkColor(picture, RGB(240, 240, 240));
        }
        drawOverlayText(picture, lines.text[i], rect, 0);
        rect.top += lineHeight + 4;
        rect.bottom += lineHeight + 4;
    }
    SelectObject(picture, oldFont);
    SelectObject(picture, oldPen);
}

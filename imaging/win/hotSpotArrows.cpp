// Arrows and percentage texts of the hot-zone comparison. The arrow is drawn
// twice with the same fill (black 3-pixel border, then white 1-pixel line);
// the text uses the picture's default font on a transparent background.
#include "imaging/win/hotSpotArrows.h"

#include <cwchar>

#include "imaging/hotZone.h"
#include "imaging/palette.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

void drawHotSpotArrows(HDC picture)
{
    HotSpotSegment segments[3];
    // When measuring fails, no segment is drawn.
    if (!measureHotSpotSegments(segments))
        return;
    for (const HotSpotSegment& segment : segments) {
        if (segment.drawable)
            drawHotZoneIndicator(picture, segment.leftAvg, segment.rightAvg, segment.displayY);
    }
}

void drawHotZoneIndicator(HDC picture, double leftAvg, double rightAvg, int y)
{
    const HotZoneIndicator indicator = hotZoneIndicator(leftAvg, rightAvg);
    if (!indicator.draw)
        return;
    // The arrow's points and text box are computed from the warmer side, the length and the row y.
    const HotZoneArrow arrow = hotZoneArrow(indicator.leftWarmer, indicator.length, y);

    const PaletteEntry fill = currentPalette[indicator.colourIndex];
    // A new brush is made on every call and deleted at the end.
    HBRUSH brush = CreateSolidBrush(RGB(fill.red, fill.green, fill.blue));
    HGDIOBJ oldBrush = SelectObject(picture, brush);
    HGDIOBJ oldPen = SelectObject(picture, hPenOutline);

    // Arrows are drawn only when the setting equals exactly 1; both outlines use the same fill.
    if (displayDifferenceArrows == 1) {
        POINT points[7];
        for (int i = 0; i < 7; i++) {
            points[i].x = arrow.points[i].x;
            points[i].y = arrow.points[i].y;
        }
        Polygon(picture, points, 7);
        SelectObject(picture, hPenWhite);
        Polygon(picture, points, 7);
    }

    if (displayDifferencePercentage == 1) {
        wchar_t text[32];
        // %% prints a literal percent sign; for example 12 gives "+12%".
        swprintf(text, 32, L"+%d%%\n", indicator.percent);
        // Dark text is used on the Iron Black palette and light text on every other palette.
        SetTextColor(picture, paletteIndex == PALETTE_IRON_BLACK ? RGB(16, 16, 16) : RGB(240, 240, 240));
        SetBkMode(picture, TRANSPARENT);
        RECT rect = {arrow.textLeft, arrow.textTop, arrow.textRight, arrow.textBottom};
        DrawTextW(picture, text, -1, &rect, arrow.textRightAligned ? DT_VCENTER | DT_RIGHT : DT_VCENTER);
    }

    // The brush is deselected before DeleteObject, since a brush still selected into the picture
    // must not be deleted.
    SelectObject(picture, oldPen);
    SelectObject(picture, oldBrush);
    DeleteObject(brush);
}

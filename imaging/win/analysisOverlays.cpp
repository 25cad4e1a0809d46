// Spine line, hot-zone outlines, exam guide, timestamp and palette caption.
// The spine labels are drawn in the picture's own default font; the guide,
// the timestamp and the caption in the overlay font.
#include "imaging/win/analysisOverlays.h"

#include <cwchar>

#include "imaging/hotZone.h"
#include "imaging/palette.h"
#include "imaging/win/overlayDraw.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

// Indexed by dayOfWeek, with 0 for Sunday through 6 for Saturday.
static const wchar_t* const dayNames[7] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
// Entry 0 is empty so that month 1 maps to "Jan".
static const wchar_t* const monthNames[13] = {L"",    L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                              L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

void drawSpineData(HDC picture)
{
    if (displaySpine == 0)
        return;
    // The previous pen and brush are kept so that they can be selected back at the end.
    HGDIOBJ oldPen = SelectObject(picture, hPenOutline);
    // The white brush fills the circles, so they cover the part of the line inside them.
    HGDIOBJ oldBrush = SelectObject(picture, GetStockObject(WHITE_BRUSH));
    TsDbg(0, L"drawSpineData:\n");

    const SpinePoint points[4] = {C1, T1, L1, S1};
    static const wchar_t* const labels[4] = {L"C1", L"T1", L"L1", L"S1"};
    // An x of 0 marks a point that was not found; the line is drawn only when all four points are
    // present.
    if (points[0].x != 0 && points[1].x != 0 && points[2].x != 0 && points[3].x != 0) {
        TsDbg(0, L"drawSpineData: 1\n");
        POINT display[4];
        for (int i = 0; i < 4; i++) {
            display[i].x = displayX(points[i].x);
            display[i].y = displayY(points[i].y);
        }
        SetTextColor(picture, RGB(0, 0, 0));
        SetBkMode(picture, TRANSPARENT);
        // Each pass draws the line and then the circles over it; labels come only in the second
        // pass, so no later Ellipse paints over them.
        for (int pass = 0; pass < 2; pass++) {
            if (pass == 1)
                SelectObject(picture, hPenWhite);
            Polyline(picture, display, 4);
            for (int i = 0; i < 4; i++) {
                // A 32 x 32 box centred on the point serves both as the circle's bounds and as the
                // rectangle its label is centred in.
                RECT box = {display[i].x - 16, display[i].y - 16, display[i].x + 16, display[i].y + 16};
                Ellipse(picture, box.left, box.top, box.right, box.bottom);
                if (pass == 1)
                    DrawTextW(picture, labels[i], -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
            }
        }
    }
    SelectObject(picture, oldBrush);
    SelectObject(picture, oldPen);
}

// One zone outline: a closed path of one move and four lines.
static void drawZoneOutline(HDC picture, int64_t topFirstX, int64_t bottomFirstX, int32_t width, int32_t topRow,
                            int32_t bottomRow)
{
    const int top = displayY(topRow);
    // The bottom edge sits one picture pixel above the top of bottomRow.
    const int bottom = pictureCoordinate(static_cast<int64_t>(displayY(bottomRow)) - 1);
    // Draws a quadrilateral: the top edge starts at topFirstX and the bottom edge at bottomFirstX,
    // both width wide, so the outline slants when the two differ.
    MoveToEx(picture, displayX(topFirstX), top, nullptr);
    LineTo(picture, displayX(topFirstX + width), top);
    LineTo(picture, displayX(bottomFirstX + width), bottom);
    LineTo(picture, displayX(bottomFirstX), bottom);
    LineTo(picture, displayX(topFirstX), top);
}

static void drawSegmentOutlines(HDC picture, SpinePoint a, SpinePoint b, int32_t offset, int32_t width)
{
    // One geometry gives the zone left and right of segment a–b, both sharing the same rows and
    // width.
    const HotZoneGeometry zone = hotZoneGeometry(a, b, offset, width);
    drawZoneOutline(picture, zone.leftTopX, zone.leftBottomX, width, zone.topRow, zone.bottomRow);
    drawZoneOutline(picture, zone.rightTopX, zone.rightBottomX, width, zone.topRow, zone.bottomRow);
}

void drawHotZoneRegions(HDC picture)
{
    TsDbg(0, L"drawHotZoneRegions: C1 = %d, %d, T1 = %d, %d, L1 = %d, %d, S1 = %d, %d\n", C1.x, C1.y, T1.x, T1.y,
          L1.x, L1.y, S1.x, S1.y);
    if (displayHotZoneRegions == 0)
        return;
    HGDIOBJ oldPen = SelectObject(picture, hPenOutline);
    const int32_t offset = static_cast<int32_t>(hotZoneOffset);
    const int32_t width = static_cast<int32_t>(hotZoneWidth);
    // The C1–T1 zones need both points, T1–L1 also needs L1, and L1–S1 also needs S1; each test
    // looks at y only.
    if (C1.y != 0 && T1.y != 0) {
        for (int pass = 0; pass < 2; pass++) {
            if (pass == 1)
                SelectObject(picture, hPenWhite);
            drawSegmentOutlines(picture, C1, T1, offset, width);
            if (L1.y != 0)
                drawSegmentOutlines(picture, T1, L1, offset, width);
            if (L1.y != 0 && S1.y != 0)
                drawSegmentOutlines(picture, L1, S1, offset, width);
        }
    }
    SelectObject(picture, oldPen);
    TsDbg(0, L"drawHotZoneRegions: done\n");
}

void drawExamGuide(HDC picture)
{
    // A raw exam draws no guide.
    if (examType == EXAM_RAW)
        return;
    HGDIOBJ oldPen = SelectObject(picture, hPenOutline);
    HGDIOBJ oldFont = SelectObject(picture, hFontOverlay);
    // The guide runs one pixel left of the middle of the destination rectangle, from its top row
    // to its last row.
    const int x = destX + destWidth / 2 - 1;
    for (int pass = 0; pass < 2; pass++) {
        if (pass == 1)
            SelectObject(picture, hPenWhite);
        MoveToEx(picture, x, destY, nullptr);
        LineTo(picture, x, destY + destHeight - 1);
    }
    SetTextColor(picture, RGB(255, 255, 255));
    SetBkColor(picture, RGB(0, 0, 0));
    SetBkMode(picture, OPAQUE);
    // Two 22-pixel label bands: one starting 20 pixels below the top, the other starting 40 pixels
    // above the bottom.
    RECT top = {destX, destY + 20, destX + destWidth - 1, destY + 42};
    DrawTextW(picture, L"C1", -1, &top, DT_CENTER);
    RECT bottom = {destX, destY + destHeight - 40, destX + destWidth, destY + destHeight - 18};
    // Only a full-spine exam labels the bottom "S1"; every other guided exam labels it "T1".
    DrawTextW(picture, examType == EXAM_FULL_SPINE ? L"S1" : L"T1", -1, &bottom, DT_CENTER);
    SelectObject(picture, oldFont);
    SelectObject(picture, oldPen);
}

void formatTimestampText(const ExamTime& time, wchar_t* text, size_t capacity)
{
    const wchar_t* day = time.dayOfWeek < 7 ? dayNames[time.dayOfWeek] : L"";
    const wchar_t* month = time.month < 13 ? monthNames[time.month] : L"";
    wchar_t clock[32];
    // The line break ends the clock part, so the date goes on a second line; for example 9, 5, 3
    // gives "09:05:03".
    swprintf(clock, 32, L"%02d:%02d:%02d\n", time.hour, time.minute, time.second);
    // %4d pads the year to at least four columns.
    swprintf(text, capacity, L"%ls%ls %ls %d, %4d", clock, day, month, time.day, time.year);
}

void drawTimestamp(HDC picture)
{
    TsDbg(0, L"drawTimestamp\n");
    // A year of 0 counts as no exam time, so nothing is drawn; nothing is drawn either when the
    // timestamp setting is off.
    if (examTime.year == 0 || timestamp == 0)
        return;
    wchar_t text[256];
    formatTimestampText(examTime, text, 256);
    TsDbg(0, L"timestamp: %ls\n", text);
    HGDIOBJ oldFont = SelectObject(picture, hFontOverlay);
    SetTextColor(picture, RGB(240, 240, 240));
    SetBkMode(picture, OPAQUE);
    SetBkColor(picture, RGB(0, 0, 0));
    // The rectangle is two lines tall plus 10 pixels, enough for the clock line and the date line.
    RECT rect = {5, 600, 205, 2 * lineHeight + 610};
    const int result = drawOverlayText(picture, text, rect, 0);
    TsDbg(0, L"DrawTextEx: %d\n", result);
    SelectObject(picture, oldFont);
}

void drawPaletteSelection(HDC picture)
{
    TsDbg(0, L"drawPaletteSelection\n");
    static const wchar_t* const captions[PALETTE_COUNT] = {
        L"Palette Selection: Grayscale", L"Palette Selection: Fusion",     L"Palette Selection: Globow",
        L"Palette Selection: Rainbow",   L"Palette Selection: Iron Black", L"Palette Selection: Velmora"};
    // An index past the caption table draws no caption.
    if (paletteIndex >= PALETTE_COUNT)
        return;
    HGDIOBJ oldFont = SelectObject(picture, hFontOverlay);
    SetTextColor(picture, RGB(240, 240, 240));
    SetBkMode(picture, OPAQUE);
    SetBkColor(picture, RGB(0, 0, 0));
    // The caption is right-aligned within columns 250 to 485, one line tall.
    RECT rect = {250, 620, 485, lineHeight + 630};
    const int result = drawOverlayText(picture, captions[paletteIndex], rect, DT_RIGHT);
    TsDbg(0, L"DrawTextEx: %d\n", result);
    SelectObject(picture, oldFont);
}

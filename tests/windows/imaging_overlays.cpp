// The overlay routines one by one, drawn into a 490 x 650 DIB section under
// Wine with the real pens and font: what each draws where, what it leaves
// alone when its setting is off, and that it hands the picture back with
// the pen, brush and font it found.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "imaging/hotZone.h"
#include "imaging/palette.h"
#include "imaging/win/analysisOverlays.h"
#include "imaging/win/hotSpotArrows.h"
#include "imaging/win/paletteLegend.h"
#include "imaging/win/targetOverlay.h"
#include "redrawSupport.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

namespace {

// Reference colours for borders, fills and labels; pixels are compared with them as exact COLORREF
// values.
const COLORREF BLACK = RGB(0, 0, 0);
const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF GREY = RGB(128, 128, 128);  // the test picture's ground
// The whole picture, so untouched() counts every pixel still grey, and a count of 490 * 650 means
// nothing was drawn.
const RECT WHOLE = {0, 0, 490, 650};

class Overlays : public ::testing::Test {
protected:
    // The four points are set explicitly after the reset, at sensor column 60 and rows 31, 60, 117
    // and 156, so each test starts from the same points even though tests assign them.
    void SetUp() override
    {
        resetRedrawState();
        C1 = {60, 31};
        T1 = {60, 60};
        L1 = {60, 117};
        S1 = {60, 156};
        picture = createTestPicture(GREY);
    }
    void TearDown() override { deleteTestPicture(picture); }

    // Reads one pixel of the DIB section as a COLORREF, so it compares directly with the constants
    // above.
    COLORREF at(int x, int y) const { return testPicturePixel(picture, x, y); }
    // Counts the pixels still GREY. A routine that draws anything other than grey lowers the
    // count.
    int untouched() const { return countPixels(picture, WHOLE, GREY); }

    TestPicture picture;
};

// Left half warmer than the right by about 6 per cent on every row.
void leftWarmerFrame()
{
    // Columns below 60 read 34.0 degrees and the rest 32.0, so the step falls on column 60, where
    // all four points stand, and the left side is the warmer one.
    for (int y = 0; y < FRAME_HEIGHT; y++)
        for (int x = 0; x < FRAME_WIDTH; x++)
            appFrameBuffer[y * FRAME_WIDTH + x] = celsiusRaw(x < 60 ? 34.0 : 32.0);
}

// Turns on every analysis overlay and the delta values and loads the left-warmer frame, so each
// routine has something to draw. The cases below then rule out one thing at a time.
void allOn()
{
    showAllAnalysisOverlays();
    displayDeltaValues = 1;
    leftWarmerFrame();
}

// Pairs each routine with its name so that a failed expectation says which routine broke.
struct Routine {
    const char* name;
    void (*draw)(HDC);
};
const Routine routines[] = {
    {"drawTemperatureTarget", drawTemperatureTarget}, {"drawHotSpotArrows", drawHotSpotArrows},
    {"drawHotZoneRegions", drawHotZoneRegions},       {"drawSpineData", drawSpineData},
    {"drawTimestamp", drawTimestamp},                 {"drawPaletteSelection", drawPaletteSelection},
    {"drawExamGuide", drawExamGuide},
};

}  // namespace

TEST(TimestampText, FormatsTimeLineBreakAndDate)
{
    struct Case {
        ExamTime time;
        const wchar_t* text;
    };
    // Fields run year, month, weekday, day, hour, minute, second, millisecond. In the first case,
    // month 1 gives "Jan", weekday 1 gives "Mon", and day 5 is padded to " 5". Milliseconds never
    // appear.
    const Case cases[] = {
        {{2026, 1, 1, 5, 9, 5, 3, 0}, L"09:05:03\nMon Jan 5, 2026"},
        {{2025, 12, 6, 31, 23, 59, 59, 999}, L"23:59:59\nSat Dec 31, 2025"},
        {{2026, 0, 0, 5, 0, 0, 0, 0}, L"00:00:00\nSun  5, 2026"},       // month 0 has no name
        {{999, 7, 3, 14, 12, 0, 0, 0}, L"12:00:00\nWed Jul 14,  999"},  // padded to four
        // Out of the tables (a hand-made exam file): no name, nothing read beyond.
        {{2026, 13, 7, 5, 9, 5, 3, 0}, L"09:05:03\n  5, 2026"},
        {{2026, 65535, 65535, 65535, 65535, 65535, 65535, 0}, L"65535:65535:65535\n  65535, 2026"},
    };
    for (const Case& c : cases) {
        wchar_t text[256];
        // 256 wide characters leave room even for the longest case, where three 65535 values widen
        // the time.
        formatTimestampText(c.time, text, 256);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(Overlays, EveryRoutineSelectsBackWhatItFound)
{
    allOn();
    // The pen, brush and font are unusual ones, so a routine that leaves its own object or a stock
    // object selected cannot match them by chance.
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HFONT font = CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, L"Tahoma");
    HGDIOBJ oldPen = SelectObject(picture.dc, pen);
    HGDIOBJ oldBrush = SelectObject(picture.dc, brush);
    HGDIOBJ oldFont = SelectObject(picture.dc, font);
    for (const Routine& routine : routines) {
        const int before = untouched();
        routine.draw(picture.dc);
        // Each routine must also lower the grey count, so a routine that returns early cannot pass
        // merely by restoring the objects.
        EXPECT_LT(untouched(), before) << routine.name << " drew nothing";
        EXPECT_EQ(GetCurrentObject(picture.dc, OBJ_PEN), pen) << routine.name;
        EXPECT_EQ(GetCurrentObject(picture.dc, OBJ_BRUSH), brush) << routine.name;
        EXPECT_EQ(GetCurrentObject(picture.dc, OBJ_FONT), font) << routine.name;
    }
    // The original objects go back first, because DeleteObject does not free a pen, brush or font
    // that is still selected into a DC.
    SelectObject(picture.dc, oldPen);
    SelectObject(picture.dc, oldBrush);
    SelectObject(picture.dc, oldFont);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

TEST_F(Overlays, NothingIsDrawnWhenASettingOrPointRulesItOut)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        void (*draw)(HDC);
    };
    // Each case turns one setting off or moves one point onto row or column 0, starting from
    // everything on.
    const std::vector<Case> cases = {
        {"spine off", [] { displaySpine = 0; }, drawSpineData},
        {"spine with L1 at x 0", [] { L1.x = 0; }, drawSpineData},
        {"zones off", [] { displayHotZoneRegions = 0; }, drawHotZoneRegions},
        {"zones with T1 on row 0", [] { T1.y = 0; }, drawHotZoneRegions},
        {"raw exam", [] { examType = EXAM_RAW; }, drawExamGuide},
        {"timestamp off", [] { timestamp = 0; }, drawTimestamp},
        {"exam time of year 0", [] { examTime.year = 0; }, drawTimestamp},
        {"palette index 6", [] { paletteIndex = 6; }, drawPaletteSelection},
        {"no target flag", [] { displayTargetHigh = displayTargetLow = displayTargetAvg = displayComparisonTarget = 0; },
         drawTemperatureTarget},
        {"arrows with S1 on row 0", [] { S1.y = 0; }, drawHotSpotArrows},
        {"arrows and texts off", [] { displayDifferenceArrows = displayDifferencePercentage = 0; }, drawHotSpotArrows},
        {"equal sides", [] { fillFrame(celsiusRaw(33.0)); }, drawHotSpotArrows},
    };
    for (const Case& c : cases) {
        // Setup is rebuilt for each case because every set() changes global state. The picture is
        // shared across cases, so one case that draws would also spoil the counts that follow it.
        resetRedrawState();
        C1 = {60, 31};
        T1 = {60, 60};
        L1 = {60, 117};
        S1 = {60, 156};
        allOn();
        c.set();
        c.draw(picture.dc);
        // The routine must leave every pixel of the picture grey.
        EXPECT_EQ(untouched(), 490 * 650) << c.what;
    }
}

TEST_F(Overlays, HotZoneOutlinesStopWhereThePointsDo)
{
    displayHotZoneRegions = 1;
    // With L1 on row 0, only the C1-T1 outline may be drawn; neither outline that touches L1
    // should appear.
    L1.y = 0;
    drawHotZoneRegions(picture.dc);
    // Points at rows 31 and 60 land on display rows 129 and 245; the edge is checked one row above
    // 245.
    EXPECT_EQ(at(180, 129), WHITE);  // C1-T1 top edge
    EXPECT_EQ(at(180, 244), WHITE);  // its bottom edge
    EXPECT_EQ(at(117, 300), GREY);   // no T1-L1 side
    EXPECT_EQ(at(117, 500), GREY);   // no L1-S1 side

    // A fresh picture, so marks from the first drawing cannot satisfy the checks below.
    deleteTestPicture(picture);
    picture = createTestPicture(GREY);
    L1 = {60, 117};
    drawHotZoneRegions(picture.dc);
    // T1-L1 ends on the last display row of sensor row 116; L1-S1 on 155.
    EXPECT_EQ(at(117, 300), WHITE);
    EXPECT_EQ(at(180, 472), WHITE);
    // Rows 472 and 473 are both white, so the two outlines meet without a grey row between them.
    EXPECT_EQ(at(180, 473), WHITE);  // L1-S1 begins on the next row
    EXPECT_EQ(at(117, 600), WHITE);
    EXPECT_EQ(at(180, 628), WHITE);
    // Row 630 is grey, so the L1-S1 outline stops at S1's row and does not run on.
    EXPECT_EQ(at(180, 630), GREY);
}

TEST_F(Overlays, SpineLineAndLabelledCircles)
{
    displaySpine = 1;
    drawSpineData(picture.dc);
    // Line C1 (245, 129) to T1 (245, 245): white with a black border.
    EXPECT_EQ(at(245, 190), WHITE);
    // The line is one pixel wide at x 245, with a black pixel on each side of it.
    EXPECT_EQ(at(244, 190), BLACK);
    EXPECT_EQ(at(246, 190), BLACK);
    // Circle centres for points at rows 31, 60, 117 and 156.
    const int circles[4] = {129, 245, 473, 629};
    for (int y : circles) {
        // Radius 16, filled white, a black label in the middle.
        EXPECT_EQ(at(245 - 12, y), WHITE) << y;
        EXPECT_EQ(at(245 - 20, y), GREY) << y;
        // A 20 by 16 box around the centre. More than five black pixels there means a label was
        // written.
        RECT label = {235, y - 8, 255, y + 8};
        EXPECT_GT(countPixels(picture, label, BLACK), 5) << y;
    }
}

TEST_F(Overlays, IndicatorOfOnePerCentOnTheLeft)
{
    // 30.0 against 29.7 is 1.005 per cent: colour index 50, shaft 50 long.
    displayDifferenceArrows = 1;
    displayDifferencePercentage = 1;
    const int y = 185;
    drawHotZoneIndicator(picture.dc, 30.0, 29.7, y);
    const PaletteEntry entry = currentPalette[50];
    const COLORREF fill = RGB(entry.red, entry.green, entry.blue);
    EXPECT_EQ(at(0, y), WHITE);
    // Colours are compared as text, so a failure prints a readable colour.
    EXPECT_EQ(colourText(at(40, y)), colourText(fill));
    EXPECT_EQ(colourText(at(58, y)), colourText(fill));
    EXPECT_EQ(at(68, y), GREY);
    EXPECT_EQ(at(40, y + 5), BLACK);  // the shaft's border
    EXPECT_EQ(at(40, y + 7), GREY);
    // "+1%" on the left, dark on Iron Black.
    RECT text = {16, y - 20, 76, y};
    EXPECT_GT(countPixels(picture, text, RGB(16, 16, 16)), 5);
    // The cooler right side is left untouched.
    EXPECT_EQ(at(480, y), GREY);
}

TEST_F(Overlays, IndicatorOnTheRightWithTextOrArrowAlone)
{
    struct Case {
        uint32_t arrows, texts, palette;
        bool arrowDrawn;
        COLORREF textColour;
    };
    // The arrow and the text are switched independently. The text is dark on Iron Black and light
    // on Rainbow and Grayscale.
    const Case cases[] = {
        {1, 0, PALETTE_IRON_BLACK, true, RGB(16, 16, 16)},
        {0, 1, PALETTE_IRON_BLACK, false, RGB(16, 16, 16)},
        {0, 1, PALETTE_RAINBOW, false, RGB(240, 240, 240)},
        {1, 1, PALETTE_GRAYSCALE, true, RGB(240, 240, 240)},
    };
    const int y = 357;
    for (const Case& c : cases) {
        deleteTestPicture(picture);
        picture = createTestPicture(GREY);
        displayDifferenceArrows = c.arrows;
        displayDifferencePercentage = c.texts;
        paletteIndex = c.palette;
        currentPalette = paletteForIndex(c.palette);
        drawHotZoneIndicator(picture.dc, 29.0, 31.0, y);  // right warmer by 6.9 per cent
        // With the right side warmer, the arrow's tip reaches the last column, 489.
        EXPECT_EQ(at(489, y) == WHITE, c.arrowDrawn);
        EXPECT_EQ(at(300, y) != GREY, c.arrowDrawn);  // a shaft of 233 ends at 244
        // The cooler left edge stays grey in every case.
        EXPECT_EQ(at(0, y), GREY);
        RECT text = {414, y - 20, 474, y};
        const int textPixels = countPixels(picture, text, c.textColour);
        // The text count is checked only when texts are on; the area beyond the text is checked in
        // every case.
        if (c.texts) {
            EXPECT_GT(textPixels, 5) << c.palette;
        }
        RECT beyond = {474, y - 20, 490, y - 12};  // right-aligned, ending at 474
        EXPECT_EQ(countPixels(picture, beyond, c.textColour), 0);
    }
}

TEST_F(Overlays, ExamGuideLabelsByExamType)
{
    examType = EXAM_FULL_SPINE;
    drawExamGuide(picture.dc);
    // A white line at x 244, bordered by black at x 243.
    EXPECT_EQ(at(244, 300), WHITE);
    EXPECT_EQ(at(243, 300), BLACK);
    EXPECT_EQ(at(244, 643), WHITE);
    EXPECT_EQ(at(244, 644), BLACK);  // the white line leaves its end point to the border
    RECT top = {200, 25, 290, 47};
    EXPECT_GT(countPixels(picture, top, WHITE), 20);
    RECT bottom = {200, 605, 290, 627};
    // The bottom label's pixels are kept so they can be compared with those of the cervical exam.
    std::vector<COLORREF> fullSpine;
    for (int y = bottom.top; y < bottom.bottom; y++)
        for (int x = bottom.left; x < bottom.right; x++)
            fullSpine.push_back(at(x, y));

    deleteTestPicture(picture);
    picture = createTestPicture(GREY);
    examType = EXAM_CERVICAL_SPINE;
    drawExamGuide(picture.dc);
    std::vector<COLORREF> cervical;
    for (int y = bottom.top; y < bottom.bottom; y++)
        for (int x = bottom.left; x < bottom.right; x++)
            cervical.push_back(at(x, y));
    EXPECT_NE(fullSpine, cervical);  // "S1" and "T1"
    EXPECT_GT(countPixels(picture, bottom, WHITE), 20);
}

TEST_F(Overlays, TimestampAndCaptionStayInTheirRectangles)
{
    // A fixed exam time makes the text, and so its extent, known in advance.
    examTime = ExamTime{2026, 1, 1, 5, 9, 5, 3, 0};
    drawTimestamp(picture.dc);
    // Two text lines high, with margins.
    RECT stamp = {5, 600, 205, 2 * lineHeight + 610};
    EXPECT_GT(countPixels(picture, stamp, RGB(240, 240, 240)), 20);
    EXPECT_GT(countPixels(picture, stamp, BLACK), 100);
    const int outside = 490 * 650 - (stamp.right - stamp.left) * (stamp.bottom - stamp.top);
    // Every grey pixel lost lies inside the stamp's rectangle: the untouched count equals the
    // pixels outside it plus the grey ones inside.
    EXPECT_EQ(untouched(), outside + countPixels(picture, stamp, GREY));

    deleteTestPicture(picture);
    picture = createTestPicture(GREY);
    paletteIndex = PALETTE_VELMORA;
    drawPaletteSelection(picture.dc);
    RECT caption = {250, 620, 485, lineHeight + 630};
    EXPECT_GT(countPixels(picture, caption, RGB(240, 240, 240)), 20);
    // Right-aligned: the text reaches the right margin, not the left edge.
    RECT rightEnd = {440, 620, 484, lineHeight + 630};
    EXPECT_GT(countPixels(picture, rightEnd, RGB(240, 240, 240)), 5);
    // The five rightmost columns of the bottom 50 rows stay grey, so the right-aligned caption
    // stops at its margin.
    EXPECT_EQ(countPixels(picture, RECT{485, 600, 490, 650}, GREY), 5 * 50);
}

TEST_F(Overlays, TargetLinesStandInOneColumnWithoutGaps)
{
    // High and Avg alone with the comparison: lines 1 and 2 the target's
    // (light grey on black), lines 3 and 4 the comparison's (red on light grey).
    displayTargetHigh = 1;
    displayTargetAvg = 1;
    displayComparisonTarget = 1;
    fillFrame(celsiusRaw(33.0));
    drawTemperatureTarget(picture.dc);
    // Text lines are lineHeight + 4 apart, starting at y 6; each line's box is lineHeight + 2
    // tall.
    auto line = [](int i) { return RECT{5, 6 + i * (lineHeight + 4), 200, lineHeight + 8 + i * (lineHeight + 4)}; };
    for (int i = 0; i < 2; i++) {
        EXPECT_GT(countPixels(picture, line(i), BLACK), 100) << i;
        EXPECT_EQ(countPixels(picture, line(i), RGB(240, 0, 0)), 0) << i;
    }
    for (int i = 2; i < 4; i++) {
        EXPECT_GT(countPixels(picture, line(i), RGB(240, 240, 240)), 100) << i;
        EXPECT_GT(countPixels(picture, line(i), RGB(240, 0, 0)), 5) << i;
    }
    // The fifth slot is entirely grey, 195 wide by lineHeight + 2 tall. So exactly four lines are
    // drawn, and the missing Low line leaves no gap.
    EXPECT_EQ(countPixels(picture, line(4), GREY), 195 * (lineHeight + 2));
}

TEST(PaletteLegend, PaintsTheActivePaletteAndHandsTheBitmapToItsControl)
{
    struct Case {
        uint32_t palette, whiteColdPixel;
    };
    const Case cases[] = {{PALETTE_VELMORA, 1}, {PALETTE_RAINBOW, 0}};
    for (const Case& c : cases) {
        resetRedrawState();
        paletteIndex = c.palette;
        currentPalette = paletteForIndex(c.palette);
        whiteColdPixel = c.whiteColdPixel;
        // The control's image is cleared first, so the STM_GETIMAGE check below can only find a
        // bitmap that displayPaletteLegend set.
        SendDlgItemMessageW(ghWnd, IDC_PALETTE_LEGEND, STM_SETIMAGE, IMAGE_BITMAP, 0);
        displayPaletteLegend(ghWnd);
        // Bottom-up rows of 40 pixels: row 0 is the bottom ("Cold").
        auto legendPixel = [](int x, int rowFromBottom) {
            // The DIB is 24-bit and stored bottom-up, with bytes in blue, green, red order; the
            // row stride comes from dibStride(40).
            const uint8_t* p = legendDib.bits + rowFromBottom * dibStride(40) + 3 * x;
            return RGB(p[2], p[1], p[0]);
        };
        // With whiteColdPixel set, the bottom row is white instead of palette entry 0.
        const PaletteEntry bottom = c.whiteColdPixel ? PaletteEntry{255, 255, 255} : currentPalette[0];
        const PaletteEntry top = currentPalette[255];
        const PaletteEntry middle = currentPalette[128];
        // Both edge columns are checked, so each row must be filled across its full width of 40.
        for (int x : {0, 39}) {
            EXPECT_EQ(legendPixel(x, 0), RGB(bottom.red, bottom.green, bottom.blue));
            EXPECT_EQ(legendPixel(x, 255), RGB(top.red, top.green, top.blue));
            EXPECT_EQ(legendPixel(x, 128), RGB(middle.red, middle.green, middle.blue));
        }
        const LRESULT shown = SendDlgItemMessageW(ghWnd, IDC_PALETTE_LEGEND, STM_GETIMAGE, IMAGE_BITMAP, 0);
        EXPECT_EQ(reinterpret_cast<HBITMAP>(shown), legendDib.bitmap);
    }
}

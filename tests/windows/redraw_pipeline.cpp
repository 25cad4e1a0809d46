// The redraw pipeline under Wine: displayImage composes the real picture
// bitmaps with the real pens and font; the tests read the composed pixels
// (bmpFileDib for a still, the image window for the live preview) and the
// controls of a small host window that stands in for the main window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <thread>
#include <vector>

#include "imaging/hotZone.h"
#include "imaging/palette.h"
#include "imaging/win/redraw.h"
#include "redrawSupport.h"
#include "resources/resource.h"
#include "testSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/uiWait.h"

namespace {

const COLORREF BLACK = RGB(0, 0, 0);
const COLORREF WHITE = RGB(255, 255, 255);

class Redraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        captureDebugLines();
        resetRedrawState();
    }
};

struct Spot {
    int x, y;
    COLORREF colour;
};

void expectSpots(const std::vector<Spot>& spots, COLORREF (*read)(int, int))
{
    for (const Spot& spot : spots)
        EXPECT_EQ(colourText(read(spot.x, spot.y)), colourText(spot.colour)) << "at (" << spot.x << ", " << spot.y
                                                                             << ")";
}

int countDebugLines(const std::wstring& line)
{
    int count = 0;
    for (const auto& l : capturedDebugLines())
        if (l == line)
            count++;
    return count;
}

// A first redraw of a captured still, as the capture thread does it after
// freezing the frame.
void redrawFreshStill()
{
    displayState = DISPLAY_CAPTURED_STILL;
    capturePaused = 1;
    captureRequested = 1;
    newFrame = 1;
    displayImage();
}

}  // namespace

TEST_F(Redraw, StillIsComposedAtFiveFiveInsideABlackBorder)
{
    // Hot top rows on a cold frame, so the orientation shows: the frame's first
    // row must be at the top of the picture.
    paletteIndex = PALETTE_GRAYSCALE;
    currentPalette = paletteForIndex(paletteIndex);
    paletteAutoRange = 0;
    fillFrame(celsiusRaw(22.0));
    for (int i = 0; i < 10 * FRAME_WIDTH; i++)
        appFrameBuffer[i] = celsiusRaw(45.0);
    redrawFreshStill();

    const COLORREF hot = RGB(255, 255, 255);  // index 255 of Grayscale
    const COLORREF cold = RGB(0, 0, 0);       // below the body minimum: index 0
    expectSpots({{0, 0, BLACK}, {4, 4, BLACK}, {489, 649, BLACK}, {485, 300, BLACK}, {300, 645, BLACK},
                 {5, 5, hot}, {484, 5, hot}, {5, 40, hot}, {100, 300, cold}, {484, 644, cold}, {2, 20, BLACK},
                 {487, 20, BLACK}},
                bmpFilePixel);
    // Every image pixel away from the overlays is the colour picture's pixel.
    for (int y = 0; y < 600; y += 37)
        for (int x = 0; x < 480; x += 41)
            ASSERT_EQ(bmpFilePixel(5 + x, 5 + y), upscalePixel(x, y)) << x << ", " << y;
}

TEST_F(Redraw, BmpFileRowsArePaddedToFourBytes)
{
    // 490 pixels of 3 bytes are 1470 bytes; the section's rows are 1472 apart.
    // A vertical mark at one column must stay in that column on every row.
    displaySpine = 0;
    examType = EXAM_FULL_SPINE;
    displayState = DISPLAY_IMPORTED_STILL;  // draws the exam guide at x 244 on a still
    C1 = {60, 31};
    T1 = {60, 60};
    L1 = {60, 117};
    S1 = {60, 156};
    displayImage();
    EXPECT_EQ(dibStride(490), 1472);
    for (int y = 60; y < 590; y += 53)
        EXPECT_EQ(colourText(bmpFilePixel(244, y)), colourText(WHITE)) << "row " << y;
}

TEST_F(Redraw, PostCaptureStepRunsOncePerCapture)
{
    fillFrame(celsiusRaw(22.0));  // no body: the default spine points
    examSaved = 1;
    beepEnabled = 1;
    importStillPending = 1;
    const int calcBefore = countDebugLines(L"calcSpineData: defaults\n");
    redrawFreshStill();

    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_TRUE(hostControlEnabled(IDC_SAVE_TO_FILE));
    EXPECT_TRUE(hostControlEnabled(IDC_CAPTURE_DELAY));
    EXPECT_FALSE(hostControlEnabled(IDC_SEND));
    EXPECT_FALSE(hostControlEnabled(IDC_COPY_TO_CLIPBOARD));
    EXPECT_EQ(emailNote[0], L'\0');
    EXPECT_EQ(captureRequested, 0u);
    EXPECT_EQ(importStillPending, 1u) << "an import's request is taken by the capture thread or the import";
    EXPECT_EQ(beepEnabled, 0u);
    EXPECT_EQ(examSaved, 0u);
    EXPECT_EQ(C1.x, 60);
    EXPECT_EQ(C1.y, 31);
    EXPECT_EQ(T1.y, 60);
    EXPECT_EQ(L1.y, 117);
    EXPECT_EQ(S1.y, 156);
    EXPECT_EQ(countDebugLines(L"calcSpineData: defaults\n") - calcBefore, 1);

    // Later redraws of the same still (a drag, a setting) leave the controls.
    SetDlgItemTextW(ghWnd, IDC_CAPTURE, L"untouched");
    EnableWindow(GetDlgItem(ghWnd, IDC_SEND), TRUE);
    wcscpy(emailNote, L"kept");
    C1 = {55, 30};
    displayImage();
    displayImage();
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"untouched");
    EXPECT_TRUE(hostControlEnabled(IDC_SEND));
    EXPECT_STREQ(emailNote, L"kept");
    EXPECT_EQ(C1.x, 55);
    EXPECT_EQ(countDebugLines(L"calcSpineData: defaults\n") - calcBefore, 1);
}

TEST_F(Redraw, NoPostCaptureStepWithoutAHeldStill)
{
    // Without a camera the picture is drawn as a captured still while nothing
    // is held; a capture request waiting for a camera then stands. Redraws of
    // that picture are no still's first: the exam stage stays closed until
    // the still is held.
    const int calcBefore = countDebugLines(L"calcSpineData: defaults\n");
    displayState = DISPLAY_CAPTURED_STILL;
    capturePaused = 0;
    captureRequested = 1;
    examSaved = 1;
    for (int redraw = 0; redraw < 2; redraw++)
        displayImage();
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_FALSE(hostControlEnabled(IDC_SAVE_TO_FILE));
    EXPECT_TRUE(hostControlEnabled(IDC_SEND));
    EXPECT_EQ(captureRequested, 1u);
    EXPECT_EQ(examSaved, 1u);
    EXPECT_EQ(countDebugLines(L"calcSpineData: defaults\n") - calcBefore, 0);

    // The still, once held, has its first redraw.
    redrawFreshStill();
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_TRUE(hostControlEnabled(IDC_SAVE_TO_FILE));
    EXPECT_EQ(captureRequested, 0u);
    EXPECT_EQ(countDebugLines(L"calcSpineData: defaults\n") - calcBefore, 1);
}

TEST_F(Redraw, TestBackgroundDrawsTwoColoursAndPostponesTheCapture)
{
    paletteIndex = PALETTE_GRAYSCALE;
    currentPalette = paletteForIndex(paletteIndex);
    fillSyntheticBack();
    displayTargetHigh = 1;
    displaySpine = 1;
    std::memset(bmpFileDib.bits, 0x5A, static_cast<size_t>(dibStride(490)) * 650);
    testBackground = 1;
    redrawFreshStill();

    EXPECT_EQ(captureRequested, 1u);
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Capture Still");
    EXPECT_FALSE(hostControlEnabled(IDC_SAVE_TO_FILE));
    for (int i = 0; i < dibStride(490) * 650; i++)
        ASSERT_EQ(bmpFileDib.bits[i], 0x5A) << "byte " << i;
    // The window shows only white (at or above the body minimum) and palette
    // entry 0 (black in Grayscale): no target, no spine marks.
    TestPicture shown = copyImageWindow();
    RECT image = {5, 5, 485, 645};
    const int white = countPixels(shown, image, WHITE);
    const int black = countPixels(shown, image, BLACK);
    deleteTestPicture(shown);
    EXPECT_GT(white, 1000);
    EXPECT_GT(black, 1000);
    EXPECT_EQ(white + black, 480 * 640);

    // Switched off: the next redraw of the still performs the capture step.
    testBackground = 0;
    newFrame = 1;
    displayImage();
    EXPECT_EQ(captureRequested, 0u);
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_NE(bmpFileDib.bits[0], 0x5A);
}

TEST_F(Redraw, RedrawWithoutNewFrameReusesTheColourPicture)
{
    paletteAutoRange = 0;  // fixed 20.0 to 40.0
    fillFrame(celsiusRaw(30.0));
    newFrame = 1;
    displayState = DISPLAY_CAPTURED_STILL;
    displayImage();
    EXPECT_EQ(newFrame, 0u);
    const COLORREF first = bmpFilePixel(100, 300);

    fillFrame(celsiusRaw(38.0));
    displayImage();
    EXPECT_EQ(colourText(bmpFilePixel(100, 300)), colourText(first));

    newFrame = 1;
    displayImage();
    EXPECT_NE(colourText(bmpFilePixel(100, 300)), colourText(first));
    EXPECT_EQ(bmpFilePixel(100, 300), upscalePixel(95, 295));
}

TEST_F(Redraw, DefaultSpineGivesTheLeftAndRightOutlinesOfC1T1)
{
    displayHotZoneRegions = 1;
    fillFrame(celsiusRaw(22.0));
    redrawFreshStill();
    // Corners white, with black on both sides of each edge.
    expectSpots({{117, 129, WHITE}, {237, 129, WHITE}, {237, 244, WHITE}, {117, 244, WHITE},
                 {253, 129, WHITE}, {373, 129, WHITE}, {373, 244, WHITE}, {253, 244, WHITE},
                 {180, 129, WHITE}, {180, 128, BLACK}, {180, 130, BLACK},
                 {117, 200, WHITE}, {116, 200, BLACK}, {118, 200, BLACK},
                 {237, 200, WHITE}, {236, 200, BLACK}, {238, 200, BLACK},
                 {180, 244, WHITE}, {180, 243, BLACK},  // 245 is the top of the next segment
                 {300, 129, WHITE}, {300, 128, BLACK}, {300, 130, BLACK}},
                bmpFilePixel);
}

TEST_F(Redraw, ArrowsLieOnTheMiddleRowsOfTheSegments)
{
    // Default spine points; left warmer on C1-T1 and L1-S1, right on T1-L1,
    // by about 6 per cent: index 255 and the longest shaft.
    displayDifferenceArrows = 1;
    for (int y = 0; y < FRAME_HEIGHT; y++)
        for (int x = 0; x < FRAME_WIDTH; x++) {
            const bool middle = y >= 60 && y < 117;
            const bool warm = (x < 60) != middle;
            appFrameBuffer[y * FRAME_WIDTH + x] = celsiusRaw(warm ? 34.0 : 32.0);
        }
    redrawFreshStill();
    EXPECT_EQ(arrowRow[0], 45);
    EXPECT_EQ(arrowRow[1], 88);
    EXPECT_EQ(arrowRow[2], 136);

    const PaletteEntry top = currentPalette[255];
    const COLORREF fill = RGB(top.red, top.green, top.blue);
    expectSpots({{0, 185, WHITE}, {489, 357, WHITE}, {0, 549, WHITE},
                 {100, 185, fill}, {489 - 100, 357, fill}, {100, 549, fill},
                 {240, 185, fill}, {249, 357, fill},
                 // the head is 24 high, the shaft 8
                 {9, 181, fill}, {100, 178, upscalePixel(95, 173)}},
                bmpFilePixel);
    // Nothing on the other side.
    EXPECT_EQ(bmpFilePixel(489, 185), BLACK);
    EXPECT_EQ(bmpFilePixel(0, 357), BLACK);
}

TEST_F(Redraw, ExamGuideOnPreviewAndImportedStillButNotOnCapturedStill)
{
    examType = EXAM_CERVICAL_SPINE;
    C1 = {60, 31};
    T1 = {60, 60};
    L1 = {60, 117};
    S1 = {60, 156};
    fillFrame(celsiusRaw(33.0));

    displayState = DISPLAY_PREVIEW;
    displayImage();
    expectSpots({{244, 300, WHITE}, {243, 300, BLACK}, {245, 300, BLACK}, {244, 5, WHITE}, {244, 643, WHITE}},
                imageWindowPixel);

    displayState = DISPLAY_CAPTURED_STILL;
    displayImage();
    EXPECT_EQ(bmpFilePixel(244, 300), upscalePixel(239, 295));

    displayState = DISPLAY_IMPORTED_STILL;
    importStillPending = 1;
    const int importedBefore = countDebugLines(L"display imported still\n");
    displayImage();
    expectSpots({{244, 300, WHITE}, {243, 300, BLACK}, {245, 300, BLACK}}, bmpFilePixel);
    EXPECT_EQ(importStillPending, 1u) << "an import's request is taken by the capture thread or the import";
    EXPECT_EQ(countDebugLines(L"display imported still\n") - importedBefore, 1);
}

TEST_F(Redraw, PreviewLeavesTheStillPictureAndMovesTheProgressBar)
{
    std::memset(bmpFileDib.bits, 0x33, static_cast<size_t>(dibStride(490)) * 650);
    displayState = DISPLAY_PREVIEW;
    captureRequested = 1;
    captureDelay = 5;
    captureDelayCountdown = 3;
    displayImage();
    EXPECT_EQ(SendDlgItemMessageW(ghWnd, IDC_PROGRESS, PBM_GETPOS, 0, 0), 2);
    EXPECT_EQ(bmpFileDib.bits[1000], 0x33);
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Capture Still");

    captureRequested = 0;
    captureDelayCountdown = 1;
    displayImage();
    EXPECT_EQ(SendDlgItemMessageW(ghWnd, IDC_PROGRESS, PBM_GETPOS, 0, 0), 2);
}

TEST_F(Redraw, SpinePointFixUp)
{
    struct Case {
        SpinePoint in[4];
        SpinePoint out[4];
    };
    const Case cases[] = {
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 1}, {1, 0}, {1, 1}, {1, 0}}},
        {{{60, 31}, {60, 80}, {60, 80}, {60, 81}}, {{60, 31}, {60, 80}, {60, 81}, {60, 82}}},
        {{{60, 31}, {60, 31}, {0, 100}, {60, 156}}, {{60, 31}, {60, 32}, {1, 100}, {60, 156}}},
        {{{60, 31}, {60, 60}, {60, 117}, {60, 156}}, {{60, 31}, {60, 60}, {60, 117}, {60, 156}}},
    };
    for (const Case& c : cases) {
        C1 = c.in[0];
        T1 = c.in[1];
        L1 = c.in[2];
        S1 = c.in[3];
        displayState = DISPLAY_PREVIEW;
        displayImage();
        const SpinePoint got[4] = {C1, T1, L1, S1};
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(got[i].x, c.out[i].x) << "point " << i;
            EXPECT_EQ(got[i].y, c.out[i].y) << "point " << i;
        }
    }
    // Test Background skips the fix-up.
    C1 = T1 = L1 = S1 = SpinePoint{0, 0};
    testBackground = 1;
    displayImage();
    EXPECT_EQ(C1.x, 0);
    EXPECT_EQ(T1.y, 0);
}

TEST_F(Redraw, TargetWithCrossAndComparisonInItsRedPass)
{
    displayTargetHigh = 1;
    displayComparisonTarget = 1;
    fillFrame(celsiusRaw(33.0));
    displayState = DISPLAY_CAPTURED_STILL;
    displayImage();
    const COLORREF red = RGB(192, 0, 0);
    expectSpots({{365, 85, WHITE}, {405, 85, WHITE}, {405, 125, WHITE}, {365, 125, WHITE},
                 {385, 100, WHITE}, {384, 100, BLACK}, {386, 100, BLACK},
                 {370, 105, WHITE}, {370, 104, BLACK}, {370, 106, BLACK},
                 {385, 105, WHITE},
                 // comparison (90, 60), 10 x 10: (365, 245) to (405, 285)
                 {365, 250, red}, {364, 250, BLACK}, {366, 250, BLACK},
                 {385, 245, red}, {405, 270, red}, {385, 285, red},
                 {385, 265, upscalePixel(380, 260)}},
                bmpFilePixel);
    // The value lines: the target's on black, the comparison's on light grey.
    RECT first = {5, 6, 200, lineHeight + 8};
    RECT second = {5, 6 + lineHeight + 4, 200, 2 * lineHeight + 12};
    EXPECT_GT(countBmpFilePixels(first, RGB(240, 240, 240)), 10);
    EXPECT_GT(countBmpFilePixels(second, RGB(240, 240, 240)), 100);
    EXPECT_GT(countBmpFilePixels(second, RGB(240, 0, 0)), 10);
}

TEST_F(Redraw, ComparisonAloneDrawsNoTargetAndNoLine)
{
    displayComparisonTarget = 1;
    fillFrame(celsiusRaw(33.0));
    displayState = DISPLAY_CAPTURED_STILL;
    displayImage();
    EXPECT_EQ(bmpFilePixel(385, 105), upscalePixel(380, 100));
    EXPECT_EQ(bmpFilePixel(365, 85), upscalePixel(360, 80));
    EXPECT_EQ(bmpFilePixel(365, 250), RGB(192, 0, 0));
    RECT first = {5, 6, 200, lineHeight + 8};
    EXPECT_EQ(countBmpFilePixels(first, RGB(240, 240, 240)), 0);
}

TEST_F(Redraw, TemperatureRangeIsAnnouncedOnlyWithTheAutomaticRange)
{
    MSG msg;
    while (PeekMessageW(&msg, ghWnd, WM_TEMPRANGE_CHANGED, WM_TEMPRANGE_CHANGED, PM_REMOVE)) {
    }
    paletteAutoRange = 1;
    displayImage();
    EXPECT_TRUE(PeekMessageW(&msg, ghWnd, WM_TEMPRANGE_CHANGED, WM_TEMPRANGE_CHANGED, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, ghWnd, WM_TEMPRANGE_CHANGED, WM_TEMPRANGE_CHANGED, PM_REMOVE));
    paletteAutoRange = 0;
    displayImage();
    EXPECT_FALSE(PeekMessageW(&msg, ghWnd, WM_TEMPRANGE_CHANGED, WM_TEMPRANGE_CHANGED, PM_REMOVE));
}

TEST_F(Redraw, TestBackgroundLeavesTheRangeAndTellsNobody)
{
    // A frame whose automatic range is 31.0 to 35.5 degrees, and a range left
    // from an earlier frame. With Test Background the range is not computed,
    // so it stays and nothing is announced; without it the same redraw finds
    // the new range and announces it.
    fillFrame(celsiusRaw(25.0));
    appFrameBuffer[100] = celsiusRaw(31.0);
    appFrameBuffer[200] = celsiusRaw(35.5);
    paletteAutoRange = 1;
    MSG msg;
    while (PeekMessageW(&msg, ghWnd, WM_TEMPRANGE_CHANGED, WM_TEMPRANGE_CHANGED, PM_REMOVE)) {
    }
    struct Case {
        uint32_t testBackground;
        double low, high;
        bool announced;
    };
    for (Case c : {Case{1, 20.0, 40.0, false}, Case{0, 31.0, 35.5, true}}) {
        tempRangeLow = 20.0;
        tempRangeHigh = 40.0;
        tempRangeStep = 20.0 / 256;
        testBackground = c.testBackground;
        newFrame = 1;
        displayImage();
        EXPECT_DOUBLE_EQ(tempRangeLow, c.low) << c.testBackground;
        EXPECT_DOUBLE_EQ(tempRangeHigh, c.high) << c.testBackground;
        EXPECT_DOUBLE_EQ(tempRangeStep, (c.high - c.low) / 256) << c.testBackground;
        EXPECT_EQ(c.announced, PeekMessageW(&msg, ghWnd, WM_TEMPRANGE_CHANGED, WM_TEMPRANGE_CHANGED, PM_REMOVE) != 0)
            << c.testBackground;
    }
}

TEST_F(Redraw, ComposedStillOfASyntheticBackIsSavedAsPng)
{
    fillSyntheticBack();
    showAllAnalysisOverlays();
    redrawFreshStill();
    // Shoulders at row 40 give T1 there; the picture is that of an imported
    // still too, so the exam guide is on.
    EXPECT_EQ(T1.y, 40);
    displayState = DISPLAY_IMPORTED_STILL;
    displayImage();
    // Some white and some arrow colour, and the picture saved for a look.
    RECT whole = {0, 0, 490, 650};
    EXPECT_GT(countBmpFilePixels(whole, WHITE), 1000);
    EXPECT_TRUE(savePicturePng(bmpFileDib.bitmap, L"redraw_composed_still.png"));
}

TEST_F(Redraw, CaptureThreadRedrawFinishesWhileTheWindowThreadWaitsForIt)
{
    // The post-capture step updates controls of this (window) thread from the
    // redraw's thread; a wait that serves sent messages lets it through.
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    displayState = DISPLAY_CAPTURED_STILL;
    capturePaused = 1;
    captureRequested = 1;
    std::thread capture([done] {
        displayImage();
        SetEvent(done);
    });
    const DWORD waited = waitServingMessages(done, 5000);
    capture.join();
    CloseHandle(done);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(hostControlText(IDC_CAPTURE), L"Start New Exam");
    EXPECT_TRUE(hostControlEnabled(IDC_SAVE_TO_FILE));
    EXPECT_FALSE(hostControlEnabled(IDC_SEND));
}

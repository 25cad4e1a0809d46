// Hot-zone comparison arithmetic: the temperature of one zone beside the spine
// (avgParallelogram, three algorithms), the geometry of a segment's two zones,
// the arrow row of each segment, and what one indicator shows (percentage,
// colour index, arrow length, side, the arrow's points and text box). The
// drawing itself is done by the Windows side from these numbers.
//
// Reads of the frame never leave it: a zone row outside rows 0 to 159 gives no
// pixels, and the run of each row is cut to columns 0 to 119 (a zone partly
// beside the picture is measured over the part that is on it, never over
// pixels of the neighbouring row).
#pragma once

#include <cstdint>

#include "workstation/appState.h"

// The settings that the comparison reads, as signed 32-bit numbers.
struct HotZoneSettings {
    int32_t offset;                  // hotZoneOffset
    int32_t width;                   // hotZoneWidth
    int32_t algorithm;               // hotZoneAlgorithm; other than 0 and 1 acts as 2
    int32_t hotZoneMultiplier;       // arrow length per percent
    int32_t arrowPaletteMultiplier;  // palette entries per percent
    int32_t arrowPaletteBase;
    uint32_t displayDifferenceArrows;      // arrows drawn when 1
    uint32_t displayDifferencePercentage;  // texts drawn when 1
};

// The settings as the shared variables hold them now.
HotZoneSettings currentHotZoneSettings();

// Temperature of one zone and the number of frame pixels it was taken over.
// With no pixels (no rows on the frame, width 0 or less) every algorithm gives
// -273.15, the value that an empty zone has under the warmest-pixel rules, so
// the result is always a finite number; `pixels` 0 tells the caller that it
// means nothing.
struct ZoneTemperature {
    double celsius;
    int32_t pixels;
};

// Zone with first column p1x on its top row p1y and p2x on row p2y (the row
// after its last); each row is `width` columns from its first column, which
// moves from p1x towards p2x as the rows go down.
ZoneTemperature zoneTemperature(const uint16_t* frame, int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y,
                                int32_t width, int32_t algorithm);

// The same over appFrameBuffer with hotZoneWidth and hotZoneAlgorithm.
double avgParallelogram(int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y);

// First columns of the two zones of a segment from A (upper) to B (lower), at
// A's row and at B's row; both zones cover rows a.y to b.y - 1. 64-bit, since
// the settings may hold any value.
struct HotZoneGeometry {
    int64_t leftTopX;
    int64_t leftBottomX;
    int64_t rightTopX;
    int64_t rightBottomX;
    int32_t topRow;
    int32_t bottomRow;
};
HotZoneGeometry hotZoneGeometry(SensorPoint a, SensorPoint b, int32_t offset, int32_t width);

// The sensor row of each segment's arrow (C1-T1, T1-L1, L1-S1); 0 at start-up,
// kept for the life of the process, written only while drawing the arrows.
extern int32_t arrowRow[3];

// The arrow row of a segment: `storedRow` while it lies on rows topRow to
// bottomRow - 1, else the segment's middle row topRow + (bottomRow - topRow) / 2.
int32_t hotZoneArrowRow(int32_t storedRow, int32_t topRow, int32_t bottomRow);

// One segment as drawHotSpotArrows measures it.
struct HotSpotSegment {
    double leftAvg;
    double rightAvg;
    int32_t leftPixels;
    int32_t rightPixels;
    int32_t row;        // sensor row of the arrow
    int32_t displayY;   // picture row of the arrow's axis: 5 + 4 x row
    bool drawable;      // false: a zone has no pixels, so the segment shows nothing
};

// Steps of drawHotSpotArrows before the indicators: false (with its debug
// line) when T1, L1 or S1 has y 0 or both display flags are 0. Otherwise
// measures the three segments C1-T1, T1-L1, L1-S1 (left zone first) and
// updates the arrow rows in `arrowRows`.
bool measureHotSpotSegments(const uint16_t* frame, const SpinePoint points[4], const HotZoneSettings& settings,
                            int32_t arrowRows[3], HotSpotSegment segments[3]);

// The same over appFrameBuffer, C1..S1, the settings and arrowRow.
bool measureHotSpotSegments(HotSpotSegment segments[3]);

// What one indicator shows.
struct HotZoneIndicator {
    bool draw;                 // false: nothing at all for this pair
    bool leftWarmer;           // arrow and text on the left (leftAvg > rightAvg)
    double percentDifference;  // |left - right| / mean x 100
    int32_t percent;           // the percentage truncated, for "+%d%%\n"
    int32_t colourIndex;       // palette entry of the fill, 0 to 255
    int32_t length;            // shaft length in picture pixels, 0 to 233
};

// Decides an indicator (writes the indicator's debug lines). Nothing is drawn
// when both display flags are 0, both temperatures are exactly 0.0, the
// percentage is not a finite number (a pair whose sum is 0), or it is below 1.
HotZoneIndicator hotZoneIndicator(double leftAvg, double rightAvg, const HotZoneSettings& settings);
HotZoneIndicator hotZoneIndicator(double leftAvg, double rightAvg);

// The seven points of the arrow polygon (tip on the picture's edge) and the
// rectangle of its percentage text, for the arrow axis at picture row y.
struct ArrowPoint {
    int32_t x;
    int32_t y;
};
struct HotZoneArrow {
    ArrowPoint points[7];
    int32_t textLeft;
    int32_t textTop;
    int32_t textRight;
    int32_t textBottom;
    bool textRightAligned;
};
HotZoneArrow hotZoneArrow(bool leftWarmer, int32_t length, int32_t y);

// Hot-zone comparison arithmetic (see hotZone.h). The settings and spine points
// can hold any 32-bit value (the registry, an exam file and the settings
// dialogs store what they are given), so the geometry is worked out in 64 bits
// and every read of the frame is cut to its 120 columns and 160 rows here, at
// the point of use.
#include "imaging/hotZone.h"

#include <cmath>
#include <cstdlib>

#include "imaging/palette.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

const int64_t COLUMNS = 120;
const int64_t ROWS = 160;
const int32_t WARMEST_SLOTS = 10;
const int32_t LONGEST_SHAFT = 233;

// First column of row y of a zone: p1x on the top row, moving towards p2x by
// |p2x - p1x| x (y - p1y) / (p2y - p1y) rounded down (both factors are not
// negative). y lies on p1y to p2y - 1, so the quotient is below |p2x - p1x|;
// the product can exceed 64 bits for extreme settings, hence 128.
int64_t zoneFirstColumn(int64_t p1x, int64_t p1y, int64_t p2x, int64_t p2y, int64_t y)
{
    if (p1x == p2x) {
        return p1x;
    }
    const unsigned __int128 spread = static_cast<unsigned __int128>(p2x > p1x ? p2x - p1x : p1x - p2x);
    const unsigned __int128 down = static_cast<unsigned __int128>(y - p1y);
    const unsigned __int128 height = static_cast<unsigned __int128>(p2y - p1y);
    const int64_t d = static_cast<int64_t>(spread * down / height);
    return p2x > p1x ? p1x + d : p1x - d;
}

// Picture rows of arrows are kept within half the 32-bit range, so that the
// arrow's points (y - 20 to y + 12) are whole 32-bit numbers even for spine
// points far off the picture; such an arrow is off the picture either way.
int32_t pictureRow(int64_t v)
{
    const int64_t limit = INT32_MAX / 2;
    if (v > limit) {
        return static_cast<int32_t>(limit);
    }
    if (v < -limit) {
        return static_cast<int32_t>(-limit);
    }
    return static_cast<int32_t>(v);
}

// A double truncated toward zero and kept within lo to hi; NaN gives lo.
int32_t truncatedWithin(double v, int32_t lo, int32_t hi)
{
    if (!(v >= lo)) {
        return lo;
    }
    if (v >= hi) {
        return hi;
    }
    return static_cast<int32_t>(v);
}

ZoneTemperature zoneTemperature64(const uint16_t* frame, int64_t p1x, int64_t p1y, int64_t p2x, int64_t p2y,
                                  int32_t width, int32_t algorithm)
{
    double sum = 0.0;
    int32_t count = 0;
    uint16_t slots[WARMEST_SLOTS] = {};
    int32_t replace = 0;
    uint16_t maximum = 0;

    // Rows off the frame give no pixels, and each row's run is cut to columns
    // 0 to 119: a zone beside the picture is measured over its part on it.
    const int64_t firstRow = p1y > 0 ? p1y : 0;
    const int64_t endRow = p2y < ROWS ? p2y : ROWS;
    if (width > 0) {
        for (int64_t y = firstRow; y < endRow; ++y) {
            const int64_t x = zoneFirstColumn(p1x, p1y, p2x, p2y, y);
            TsDbg(0, L"x: %d, y: %d, p1x: %d, p1y: %d, p2x: %d, p2y: %d\n", static_cast<int>(x),
                  static_cast<int>(y), static_cast<int>(p1x), static_cast<int>(p1y), static_cast<int>(p2x),
                  static_cast<int>(p2y));
            const int64_t from = x > 0 ? x : 0;
            const int64_t to = x + width < COLUMNS ? x + width : COLUMNS;
            const uint16_t* row = frame + y * COLUMNS;
            for (int64_t c = from; c < to; ++c) {
                const uint16_t v = row[c];
                ++count;
                if (algorithm == 0) {
                    sum += sampleCelsius(v);
                } else if (algorithm == 1) {
                    if (v > slots[replace]) {
                        slots[replace] = v;
                        // The next slot to replace is the smallest; of equal
                        // smallest ones the lowest-numbered.
                        replace = 0;
                        for (int32_t s = 1; s < WARMEST_SLOTS; ++s) {
                            if (slots[s] < slots[replace]) {
                                replace = s;
                            }
                        }
                    }
                } else if (v > maximum) {
                    maximum = v;
                }
            }
        }
    }

    ZoneTemperature result;
    result.pixels = count;
    if (algorithm == 0) {
        // The mean of no pixels is taken as absolute zero, what the other two
        // algorithms give for an empty zone; pixels 0 marks it as meaningless.
        result.celsius = count > 0 ? sum / count : sampleCelsius(0);
        TsDbg(0, L"avgParallelogram: sum - %f, count - %d\n", sum, count);
    } else if (algorithm == 1) {
        // Unfilled slots hold 0 and count as -273.15 degrees.
        double slotSum = 0.0;
        for (int32_t s = 0; s < WARMEST_SLOTS; ++s) {
            slotSum += sampleCelsius(slots[s]);
        }
        result.celsius = slotSum / WARMEST_SLOTS;
        TsDbg(0, L"avgParallelogram: sum - %f, count - %d\n", slotSum, WARMEST_SLOTS);
    } else {
        result.celsius = sampleCelsius(maximum);
        TsDbg(0, L"avgParallelogram: sum - %f, count - %d\n", result.celsius, 1);
    }
    return result;
}

} // namespace

int32_t arrowRow[3] = {0, 0, 0};

HotZoneSettings currentHotZoneSettings()
{
    HotZoneSettings settings;
    settings.offset = static_cast<int32_t>(hotZoneOffset);
    settings.width = static_cast<int32_t>(hotZoneWidth);
    settings.algorithm = static_cast<int32_t>(hotZoneAlgorithm);
    settings.hotZoneMultiplier = static_cast<int32_t>(hotZoneMultiplier);
    settings.arrowPaletteMultiplier = static_cast<int32_t>(arrowPaletteMultiplier);
    settings.arrowPaletteBase = static_cast<int32_t>(arrowPaletteBase);
    settings.displayDifferenceArrows = displayDifferenceArrows;
    settings.displayDifferencePercentage = displayDifferencePercentage;
    return settings;
}

ZoneTemperature zoneTemperature(const uint16_t* frame, int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y,
                                int32_t width, int32_t algorithm)
{
    return zoneTemperature64(frame, p1x, p1y, p2x, p2y, width, algorithm);
}

double avgParallelogram(int32_t p1x, int32_t p1y, int32_t p2x, int32_t p2y)
{
    const int32_t width = static_cast<int32_t>(hotZoneWidth);
    TsDbg(0, L"avgParallelogram: p1x - %d, p1y - %d, p2x - %d, p2y - %d, width - %d\n", p1x, p1y, p2x, p2y, width);
    return zoneTemperature64(appFrameBuffer, p1x, p1y, p2x, p2y, width, static_cast<int32_t>(hotZoneAlgorithm))
        .celsius;
}

HotZoneGeometry hotZoneGeometry(SensorPoint a, SensorPoint b, int32_t offset, int32_t width)
{
    HotZoneGeometry g;
    g.leftTopX = static_cast<int64_t>(a.x) - offset - width;
    g.leftBottomX = static_cast<int64_t>(b.x) - offset - width;
    g.rightTopX = static_cast<int64_t>(a.x) + offset;
    g.rightBottomX = static_cast<int64_t>(b.x) + offset;
    g.topRow = a.y;
    g.bottomRow = b.y;
    return g;
}

int32_t hotZoneArrowRow(int32_t storedRow, int32_t topRow, int32_t bottomRow)
{
    if (storedRow < topRow || storedRow >= bottomRow) {
        // Between the two rows, so it fits 32 bits again.
        return static_cast<int32_t>(static_cast<int64_t>(topRow) +
                                    (static_cast<int64_t>(bottomRow) - topRow) / 2);
    }
    return storedRow;
}

bool measureHotSpotSegments(const uint16_t* frame, const SpinePoint points[4], const HotZoneSettings& settings,
                            int32_t arrowRows[3], HotSpotSegment segments[3])
{
    const SpinePoint& c1 = points[0];
    const SpinePoint& t1 = points[1];
    const SpinePoint& l1 = points[2];
    const SpinePoint& s1 = points[3];
    if (t1.y == 0 || l1.y == 0 || s1.y == 0) {
        TsDbg(1, L"drawHotSpotArrows: C1 = %d, %d, T1 = %d, %d, L1 = %d, %d, S1 = %d, %d\n", c1.x, c1.y, t1.x, t1.y,
              l1.x, l1.y, s1.x, s1.y);
        return false;
    }
    TsDbg(0, L"drawHotSpotArrows: displayDifferenceArrows=%d  displayDifferencePercentage=%d\n",
          settings.displayDifferenceArrows, settings.displayDifferencePercentage);
    if (settings.displayDifferenceArrows == 0 && settings.displayDifferencePercentage == 0) {
        TsDbg(1, L"drawHotSpotArrows: displayDifferenceArrows=%d  displayDifferencePercentage=%d\n", 0, 0);
        return false;
    }

    for (int s = 0; s < 3; ++s) {
        const SpinePoint& a = points[s];
        const SpinePoint& b = points[s + 1];
        const HotZoneGeometry g = hotZoneGeometry(a, b, settings.offset, settings.width);
        const ZoneTemperature left =
            zoneTemperature64(frame, g.leftTopX, a.y, g.leftBottomX, b.y, settings.width, settings.algorithm);
        const ZoneTemperature right =
            zoneTemperature64(frame, g.rightTopX, a.y, g.rightBottomX, b.y, settings.width, settings.algorithm);
        HotSpotSegment& segment = segments[s];
        segment.leftAvg = left.celsius;
        segment.rightAvg = right.celsius;
        segment.leftPixels = left.pixels;
        segment.rightPixels = right.pixels;
        segment.row = hotZoneArrowRow(arrowRows[s], a.y, b.y);
        arrowRows[s] = segment.row;
        segment.displayY = pictureRow(5 + 4 * static_cast<int64_t>(segment.row));
        // A zone without pixels has no temperature: its segment shows nothing.
        segment.drawable = left.pixels > 0 && right.pixels > 0;
    }
    return true;
}

bool measureHotSpotSegments(HotSpotSegment segments[3])
{
    const SpinePoint points[4] = {C1, T1, L1, S1};
    return measureHotSpotSegments(appFrameBuffer, points, currentHotZoneSettings(), arrowRow, segments);
}

HotZoneIndicator hotZoneIndicator(double leftAvg, double rightAvg, const HotZoneSettings& settings)
{
    HotZoneIndicator indicator{};
    if (settings.displayDifferenceArrows == 0 && settings.displayDifferencePercentage == 0) {
        TsDbg(1, L"drawHotZoneIndicator: displayDifferenceArrows=%d  displayDifferencePercentage=%d\n", 0, 0);
        return indicator;
    }
    if (leftAvg == 0.0 && rightAvg == 0.0) {
        TsDbg(1, L"drawHotZoneIndicator: left and right avgs both 0\n");
        return indicator;
    }

    const double delta = std::fabs(leftAvg - rightAvg);
    const double percentDifference = delta / ((rightAvg + leftAvg) * 0.5) * 100.0;
    indicator.percentDifference = percentDifference;
    indicator.percent = std::isnan(percentDifference) ? 0 : truncatedWithin(percentDifference, INT32_MIN, INT32_MAX);

    // The colour index stays on the palette whatever the settings: the product
    // is taken in doubles (no 32-bit overflow), NaN gives 0.
    const double product = std::trunc(static_cast<double>(settings.arrowPaletteMultiplier) * percentDifference);
    indicator.colourIndex = truncatedWithin(product + settings.arrowPaletteBase, 0, 255);

    TsDbg(0, L"percentDifference: %d %%, delta - %.2f, leftAvg - %.2f, rightAvg - %.2f\n", indicator.percent, delta,
          leftAvg, rightAvg);

    // A pair whose sum is 0 has no percentage (infinite or NaN): no indicator.
    if (!std::isfinite(percentDifference) || percentDifference < 1.0) {
        return indicator;
    }
    indicator.length =
        truncatedWithin(static_cast<double>(settings.hotZoneMultiplier) * percentDifference, 0, LONGEST_SHAFT);
    indicator.leftWarmer = leftAvg > rightAvg;
    indicator.draw = true;
    return indicator;
}

HotZoneIndicator hotZoneIndicator(double leftAvg, double rightAvg)
{
    return hotZoneIndicator(leftAvg, rightAvg, currentHotZoneSettings());
}

HotZoneArrow hotZoneArrow(bool leftWarmer, int32_t length, int32_t y)
{
    HotZoneArrow arrow;
    if (leftWarmer) {
        const ArrowPoint points[7] = {{0, y},           {12, y - 12},          {12, y - 4}, {12 + length, y - 4},
                                      {12 + length, y + 4}, {12, y + 4}, {12, y + 12}};
        for (int i = 0; i < 7; ++i) {
            arrow.points[i] = points[i];
        }
        arrow.textLeft = 16;
        arrow.textRight = 76;
        arrow.textRightAligned = false;
    } else {
        const ArrowPoint points[7] = {{489, y},           {477, y - 12},          {477, y - 4}, {477 - length, y - 4},
                                      {477 - length, y + 4}, {477, y + 4}, {477, y + 12}};
        for (int i = 0; i < 7; ++i) {
            arrow.points[i] = points[i];
        }
        arrow.textLeft = 414;
        arrow.textRight = 474;
        arrow.textRightAligned = true;
    }
    arrow.textTop = y - 20;
    arrow.textBottom = y;
    return arrow;
}

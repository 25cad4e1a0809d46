// Spine landmarks and spine points of a still.
//
// A warm run is the stretch of samples at or above the body minimum that holds
// a start column. Its left edge is the first cold column to the left plus 2
// (one column inside the run) and its right edge the last warm column; a run
// that reaches the border of the frame has no edge there, so the row yields
// nothing. All searches stay on the frame's 120 columns and 160 rows.
#include "imaging/spine.h"

#include <cstdlib>

#include "workstation/debugPrint.h"
#include "workstation/settings.h"

namespace {

const int32_t COLUMNS = 120;
const int32_t ROWS = 160;
const int32_t CENTRE_COLUMN = 60;
const int32_t FIRST_SHOULDER_ROW = 40;
const int32_t LAST_SHOULDER_ROW = 79;
const int32_t BOTTOM_ROW = 156;
const int32_t NARROWEST_BODY = 61;
const int32_t WIDEST_BODY = 118;

inline bool isWarm(const uint16_t* frame, uint16_t threshold, int32_t x, int32_t y)
{
    return frame[y * COLUMNS + x] >= threshold;
}

// Edges of the warm run through column x of row y (x on the frame); false when
// the run reaches column 0 or 119.
bool runEdges(const uint16_t* frame, uint16_t threshold, int32_t x, int32_t y, int32_t& left, int32_t& right)
{
    int32_t coldLeft = -1;
    for (int32_t c = x - 1; c >= 0; --c) {
        if (!isWarm(frame, threshold, c, y)) {
            coldLeft = c;
            break;
        }
    }
    if (coldLeft < 0) {
        return false;
    }
    int32_t coldRight = -1;
    for (int32_t c = x + 1; c < COLUMNS; ++c) {
        if (!isWarm(frame, threshold, c, y)) {
            coldRight = c;
            break;
        }
    }
    if (coldRight < 0) {
        return false;
    }
    left = coldLeft + 2;
    right = coldRight - 1;
    return true;
}

// The middle column between two edges, the half rounded down. The edges of a
// run of one warm column lie the wrong way round (right one less than left):
// rounding down then lands on the warm column itself, where truncation would
// give the cold one beside it.
int32_t middleColumn(int32_t left, int32_t right)
{
    const int32_t span = right - left;
    return left + (span >= 0 ? span / 2 : -((1 - span) / 2));
}

} // namespace

SpineInfo spineInfo;

void findRowEdges(const uint16_t* frame, uint16_t bodyTemperatureMinimumRaw, int32_t x, int32_t row,
                  int32_t& left, int32_t& right)
{
    left = 0;
    right = 0;
    // The start column comes from the shoulder line and the row is fixed, so
    // both lie on the frame; anything else has no edges.
    if (x < 0 || x >= COLUMNS || row < 0 || row >= ROWS) {
        return;
    }
    if (!isWarm(frame, bodyTemperatureMinimumRaw, x, row)) {
        return;
    }
    int32_t l = 0;
    int32_t r = 0;
    if (runEdges(frame, bodyTemperatureMinimumRaw, x, row, l, r)) {
        left = l;
        right = r;
    }
}

void findSpineInfo(const uint16_t* frame, uint16_t bodyTemperatureMinimumRaw, SpineInfo& info)
{
    TsDbg(0, L"findSpineInfo\n");
    info = SpineInfo{};

    bool found = false;
    for (int32_t y = FIRST_SHOULDER_ROW; y <= LAST_SHOULDER_ROW && !found; ++y) {
        if (!isWarm(frame, bodyTemperatureMinimumRaw, CENTRE_COLUMN, y)) {
            continue;
        }
        int32_t left = 0;
        int32_t right = 0;
        if (!runEdges(frame, bodyTemperatureMinimumRaw, CENTRE_COLUMN, y, left, right)) {
            continue;
        }
        const int32_t width = right - left;
        if (width >= NARROWEST_BODY && width <= WIDEST_BODY) {
            info.shoulderLeft = SensorPoint{left, y};
            info.shoulderRight = SensorPoint{right, y};
            info.topCenter = SensorPoint{middleColumn(left, right), y};
            found = true;
        }
    }
    TsDbg(0, L"findSpineInfo: shoulders: l - %d, %d, r - %d, %d\n", info.shoulderLeft.x, info.shoulderLeft.y,
          info.shoulderRight.x, info.shoulderRight.y);

    if (found) {
        int32_t l = 0;
        int32_t r = 0;
        findRowEdges(frame, bodyTemperatureMinimumRaw, info.topCenter.x, BOTTOM_ROW, l, r);
        if (l != 0 && r != 0) {
            info.bottomLeft = SensorPoint{l, BOTTOM_ROW};
            info.bottomCenter = SensorPoint{middleColumn(l, r), BOTTOM_ROW};
        }
    }
}

void findSpineInfo()
{
    findSpineInfo(appFrameBuffer, bodyTemperatureMinimumRaw, spineInfo);
}

void calcSpineData(SpineInfo& info, SpinePoint& c1, SpinePoint& t1, SpinePoint& l1, SpinePoint& s1)
{
    TsDbg(0, L"calcSpineData\n");
    c1 = SpinePoint{0, 0};
    t1 = SpinePoint{0, 0};
    l1 = SpinePoint{0, 0};
    s1 = SpinePoint{0, 0};

    TsDbg(1, L"calcSpineData: defaults\n");
    if (info.shoulderLeft.y == 0) {
        info.shoulderLeft = SensorPoint{30, 60};
        info.shoulderRight = SensorPoint{90, 60};
        info.topCenter = SensorPoint{60, 60};
    }
    if (info.bottomLeft.y == 0) {
        info.bottomLeft = SensorPoint{35, 156};
        info.bottomCenter = SensorPoint{60, 156};
    }

    t1 = info.topCenter;
    s1 = info.bottomCenter;

    // T1 lies on rows 40 to 79 and S1 on row 156, so dy is never 0.
    const int32_t dx = std::abs(t1.x - s1.x);
    const int32_t dy = std::abs(t1.y - s1.y);
    const double tangent = static_cast<double>(dx) / static_cast<double>(dy);
    TsDbg(0, L"spineTangent: %.6f, x - %d, y - %d\n", tangent, dx, dy);

    const int32_t r = ((s1.y - t1.y) * 3) / 5;
    l1.y = t1.y + r;
    if (t1.x > s1.x) {
        l1.x = static_cast<int32_t>(t1.x - r * tangent);
    } else {
        l1.x = static_cast<int32_t>(r * tangent + t1.x);
    }

    c1.x = t1.x;
    c1.y = t1.y + ((l1.y - s1.y) * 3) / 4;

    TsDbg(0, L"    C: %d, %d, T: %d, %d, L: %d, %d, S: %d, %d\n", c1.x, c1.y, t1.x, t1.y, l1.x, l1.y, s1.x, s1.y);
}

void calcSpineData()
{
    calcSpineData(spineInfo, C1, T1, L1, S1);
}

// Spine landmarks and spine points. The warm body outline is found with a plain
// threshold (the body temperature minimum): the shoulder line on rows 40 to 79
// and the body's edges on row 156. calcSpineData turns those landmarks into the
// spine points C1, T1, L1 and S1 of a freshly captured still.
#pragma once

#include <cstdint>

#include "workstation/appState.h"

// Landmarks in sensor pixels; (0, 0) means not found.
struct SpineInfo {
    SensorPoint bottomCenter;
    SensorPoint bottomLeft;
    SensorPoint topCenter;
    SensorPoint shoulderRight;
    SensorPoint shoulderLeft;
};

// The landmarks of the last redraw (capture thread only).
extern SpineInfo spineInfo;

// Edges of the warm run that holds column x on one row of a 120 x 160 frame.
// Both outputs 0 when (x, row) is cold, off the frame, or the run reaches
// column 0 or 119; else left is the run's second warm column (the first cold
// column to the left, plus 2) and right its last warm column.
void findRowEdges(const uint16_t* frame, uint16_t bodyTemperatureMinimumRaw, int32_t x, int32_t row,
                  int32_t& left, int32_t& right);

// Clears `info` and refills it from the frame: the first shoulder row from the
// top whose run through column 60 is 61 to 118 wide (right - left), then the
// edges of row 156 below the shoulders' middle.
void findSpineInfo(const uint16_t* frame, uint16_t bodyTemperatureMinimumRaw, SpineInfo& info);

// The redraw's step: appFrameBuffer and bodyTemperatureMinimumRaw into spineInfo.
void findSpineInfo();

// Fills missing landmarks of `info` with the defaults and derives the spine
// points: T1 the shoulders' middle, S1 the bottom middle, L1 three fifths of
// the way from T1 to S1 on the line between them, C1 above T1 by three
// quarters of the distance from L1 to S1.
void calcSpineData(SpineInfo& info, SpinePoint& c1, SpinePoint& t1, SpinePoint& l1, SpinePoint& s1);

// The first redraw of a captured still: spineInfo into C1, T1, L1, S1.
void calcSpineData();

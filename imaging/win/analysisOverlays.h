// The analysis marks of a still and the exam guide: the spine line with its
// labelled circles, the hot-zone outlines, the exam guide (centre line with
// "C1" and "S1"/"T1"), the timestamp and the palette caption. Each routine
// draws into the composed 490 x 650 picture, selects back what it selected,
// and draws in two passes (black 3-pixel outline, then white 1-pixel line).
#pragma once

#include <windows.h>

#include <cstddef>

#include "workstation/appState.h"

void drawSpineData(HDC picture);
void drawHotZoneRegions(HDC picture);
void drawExamGuide(HDC picture);
void drawTimestamp(HDC picture);
void drawPaletteSelection(HDC picture);

// The timestamp text: "hh:mm:ss", a line break, then "Ddd Mmm d, yyyy". A
// day of the week or a month outside the name tables (an imported file may
// hold one) gives a name of no characters.
void formatTimestampText(const ExamTime& time, wchar_t* text, size_t capacity);

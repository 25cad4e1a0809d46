// Cost of one redraw under Wine, for the figures of the live preview (9
// camera frames a second) and of a drag (one redraw per mouse move). Not a
// test: the cases are disabled so that the test run skips them; run them on
// an optimised build with
//   wt_redraw_benchmark.exe --gtest_also_run_disabled_tests
// Each case prints the mean, median, fastest and slowest of its redraws in
// wall-clock microseconds, and the thread's processor time per redraw over
// all rounds (less disturbed by a busy machine), and asserts nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "imaging/win/redraw.h"
#include "redrawSupport.h"
#include "workstation/appState.h"
#include "workstation/settings.h"

namespace {

void measure(const char* name, const std::function<void()>& prepare)
{
    const int rounds = 300;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> micros;
    auto threadTime = [] {
        FILETIME created, exited, kernel, user;
        GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
        return (static_cast<double>(kernel.dwLowDateTime) + kernel.dwHighDateTime * 4294967296.0 +
                user.dwLowDateTime + user.dwHighDateTime * 4294967296.0) / 10.0;  // microseconds
    };
    double cpuStart = 0;
    for (int i = 0; i < rounds + 20; i++) {
        if (i == 20)
            cpuStart = threadTime();
        prepare();
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        displayImage();
        GdiFlush();
        QueryPerformanceCounter(&end);
        if (i >= 20)  // the first redraws warm the caches and Wine's surfaces
            micros.push_back((end.QuadPart - start.QuadPart) * 1e6 / frequency.QuadPart);
    }
    const double cpuPerRedraw = (threadTime() - cpuStart) / rounds;
    double sum = 0;
    for (double m : micros)
        sum += m;
    std::sort(micros.begin(), micros.end());
    std::printf("%-44s mean %8.1f us  median %8.1f us  min %8.1f us  max %8.1f us  cpu %8.1f us\n", name,
                sum / micros.size(), micros[micros.size() / 2], micros.front(), micros.back(), cpuPerRedraw);
}

class RedrawBenchmark : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetRedrawState();
        fillSyntheticBack();
        C1 = {60, 6};
        T1 = {60, 40};
        L1 = {60, 112};
        S1 = {60, 156};
    }
};

}  // namespace

TEST_F(RedrawBenchmark, DISABLED_LivePreviewFrame)
{
    // Every camera frame: range, landmarks, upscale, colour mapping,
    // composition with the target and the exam guide, copy to the window.
    examType = EXAM_FULL_SPINE;
    displayTargetHigh = 1;
    displayState = DISPLAY_PREVIEW;
    measure("live preview frame (new frame)", [] { newFrame = 1; });
}

TEST_F(RedrawBenchmark, DISABLED_StillAfterAColouringChange)
{
    showAllAnalysisOverlays();
    displayState = DISPLAY_CAPTURED_STILL;
    measure("still, all overlays, new colours", [] { newFrame = 1; });
}

TEST_F(RedrawBenchmark, DISABLED_StillDuringADrag)
{
    // A drag redraws without converting the frame again.
    showAllAnalysisOverlays();
    displayState = DISPLAY_CAPTURED_STILL;
    int step = 0;
    measure("still, all overlays, drag (no conversion)", [&step] {
        newFrame = 0;
        T1.x = 58 + (step++ % 5);  // the point moves a little each time
    });
}

TEST_F(RedrawBenchmark, DISABLED_StillCompositionAlone)
{
    // The frame of the redraw without any overlay: memory picture, the
    // colour picture drawn into it, the copy into bmpFileDib and the window.
    displayState = DISPLAY_CAPTURED_STILL;
    paletteIndex = 6;  // no caption
    timestamp = 0;
    measure("still, no overlay, no conversion", [] { newFrame = 0; });
}


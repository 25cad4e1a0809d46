// The per-frame conversion of the live preview, step by step and whole: the
// automatic range, the shoulder search, the 4x upscale and the colour mapping
// of 307,200 pixels. Compared in the same run with the mapping written as one
// double division per pixel, and with OpenCV's resize (INTER_LINEAR) and LUT
// on the same frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "imaging/colourMap.h"
#include "imaging/palette.h"
#include "imaging/spine.h"
#include "imaging/upscale.h"

#ifdef TRIVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

const double BODY_MINIMUM = 29.44;
const uint16_t BODY_MINIMUM_RAW = 30259;

// A back in front of a cooler room: 22 degrees around a warm body whose
// temperature varies between about 31 and 35 degrees, with sensor noise.
std::vector<uint16_t> makeFrame(unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 8.0);
    std::vector<uint16_t> frame(120 * 160);
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 120; ++x) {
            const bool body = y > 30 && x > 12 + (y < 50 ? 50 - y : 0) / 2 && x < 108 - (y < 50 ? 50 - y : 0) / 2;
            double c = 22.0;
            if (body) {
                c = 31.0 + 4.0 * std::sin(x * 0.05) * std::cos(y * 0.03) * std::cos(y * 0.03);
            }
            frame[y * 120 + x] = static_cast<uint16_t>(std::lround(c * 100.0 + 27315 + noise(random)));
        }
    }
    return frame;
}

struct Fixture {
    std::vector<uint16_t> frame = makeFrame(42);
    std::vector<uint16_t> upscaled = std::vector<uint16_t>(UPSCALE_PIXELS);
    std::vector<uint8_t> bits = std::vector<uint8_t>(UPSCALE_PIXELS * 3);
    ColourMapSettings settings{};

    Fixture()
    {
        const TempRangeResult range = computeTempRange(frame.data(), frame.size(), BODY_MINIMUM);
        settings.testBackground = 0;
        settings.paletteAutoRange = 1;
        settings.whiteColdPixel = 0;
        settings.bodyTemperatureMinimumC = BODY_MINIMUM;
        settings.rangeLow = range.low;
        settings.rangeHigh = range.high;
        settings.rangeStep = range.step;
        settings.paletteBaseC = 20.0;
        settings.paletteMaxC = 40.0;
        settings.paletteStepC = 20.0 * 0.00390625;
        settings.palette = paletteForIndex(PALETTE_IRON_BLACK);
        scaleTemperatureImage(frame.data(), upscaled.data());
    }
};

// The mapping as first written: a double division for every pixel.
void literalMapping(uint8_t* destination, const uint16_t* source, int width, int height, const ColourMapSettings& s)
{
    for (int r = 0; r < height; ++r) {
        uint8_t* out = destination + static_cast<size_t>(height - 1 - r) * width * 3;
        for (int x = 0; x < width; ++x) {
            const double t = static_cast<double>(static_cast<int>(source[r * width + x]) - 27315) / 100.0;
            int i;
            if (t <= s.rangeLow) i = 0;
            else if (t >= s.rangeHigh) i = 255;
            else i = static_cast<int>((t - s.rangeLow) / s.rangeStep);
            const PaletteEntry& c = s.palette[i];
            out[0] = c.blue;
            out[1] = c.green;
            out[2] = c.red;
            out += 3;
        }
    }
}

void BM_TempRange(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        TempRangeResult r = computeTempRange(f.frame.data(), f.frame.size(), BODY_MINIMUM);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_TempRange);

void BM_FindSpineInfo(benchmark::State& state)
{
    Fixture f;
    SpineInfo info;
    for (auto _ : state) {
        findSpineInfo(f.frame.data(), BODY_MINIMUM_RAW, info);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_FindSpineInfo);

void BM_Upscale(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        scaleTemperatureImage(f.frame.data(), f.upscaled.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Upscale);

// The mapping of one upscaled frame by `map`, from the fixture as `prepare`
// leaves it.
template <typename Map, typename Prepare>
void mapFrames(benchmark::State& state, Map map, Prepare prepare)
{
    Fixture f;
    prepare(f);
    for (auto _ : state) {
        map(f.bits.data(), f.upscaled.data(), UPSCALE_WIDTH, UPSCALE_HEIGHT, f.settings);
        benchmark::ClobberMemory();
    }
}

void BM_MapLookup(benchmark::State& state)
{
    mapFrames(state, mapFrameToRgb24, [](Fixture&) {});
}
BENCHMARK(BM_MapLookup);

// The table's worst case: a dead pixel at 0 and a saturated one at 65535
// stretch it over every possible sample.
void BM_MapLookupFullSpan(benchmark::State& state)
{
    mapFrames(state, mapFrameToRgb24, [](Fixture& f) {
        f.upscaled[0] = 0;
        f.upscaled[1] = 65535;
    });
}
BENCHMARK(BM_MapLookupFullSpan);

void BM_MapLiteralPerPixel(benchmark::State& state)
{
    mapFrames(state, literalMapping, [](Fixture&) {});
}
BENCHMARK(BM_MapLiteralPerPixel);

// The whole conversion of one live frame: range, shoulders, upscale, mapping
// (by `map`). Alternates two frames so the automatic range changes every time.
template <typename Map>
void convertFrames(benchmark::State& state, Map map)
{
    Fixture f;
    const std::vector<uint16_t> frames[2] = {makeFrame(1), makeFrame(2)};
    SpineInfo info;
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint16_t>& frame = frames[n++ & 1];
        const TempRangeResult r = computeTempRange(frame.data(), frame.size(), BODY_MINIMUM);
        f.settings.rangeLow = r.low;
        f.settings.rangeHigh = r.high;
        f.settings.rangeStep = r.step;
        findSpineInfo(frame.data(), BODY_MINIMUM_RAW, info);
        scaleTemperatureImage(frame.data(), f.upscaled.data());
        map(f.bits.data(), f.upscaled.data(), UPSCALE_WIDTH, UPSCALE_HEIGHT, f.settings);
        benchmark::ClobberMemory();
    }
}

void BM_FrameConversion(benchmark::State& state)
{
    convertFrames(state, mapFrameToRgb24);
}
BENCHMARK(BM_FrameConversion);

// The same with the per-pixel division in place of the lookup.
void BM_FrameConversionLiteralMapping(benchmark::State& state)
{
    convertFrames(state, literalMapping);
}
BENCHMARK(BM_FrameConversionLiteralMapping);

#ifdef TRIVANE_BENCH_OPENCV
// OpenCV on the same frame, one thread: resize the 16-bit frame 4x
// (INTER_LINEAR); then LUT. LUT takes 8-bit input and a table with as many
// channels as the input, so the pair needs the range scaling (one convertTo)
// and a grey-to-three-channel copy before the 256-entry BGR table applies.
void BM_OpenCvResize(benchmark::State& state)
{
    Fixture f;
    cv::setNumThreads(1);
    cv::Mat source(160, 120, CV_16UC1, f.frame.data());
    cv::Mat enlarged;
    for (auto _ : state) {
        cv::resize(source, enlarged, cv::Size(480, 640), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(enlarged.data);
    }
}
BENCHMARK(BM_OpenCvResize);

void BM_OpenCvResizeThenLut(benchmark::State& state)
{
    Fixture f;
    cv::setNumThreads(1);
    cv::Mat source(160, 120, CV_16UC1, f.frame.data());
    cv::Mat table(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = f.settings.palette[i];
        table.at<cv::Vec3b>(0, i) = cv::Vec3b(e.blue, e.green, e.red);
    }
    const double alpha = 1.0 / (100.0 * f.settings.rangeStep);
    const double beta = -(273.15 + f.settings.rangeLow) / f.settings.rangeStep;
    cv::Mat enlarged;
    cv::Mat indices;
    cv::Mat indices3;
    cv::Mat colours;
    for (auto _ : state) {
        cv::resize(source, enlarged, cv::Size(480, 640), 0, 0, cv::INTER_LINEAR);
        enlarged.convertTo(indices, CV_8U, alpha, beta);
        cv::cvtColor(indices, indices3, cv::COLOR_GRAY2BGR);
        cv::LUT(indices3, table, colours);
        benchmark::DoNotOptimize(colours.data);
    }
}
BENCHMARK(BM_OpenCvResizeThenLut);
#endif

} // namespace

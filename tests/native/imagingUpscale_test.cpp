// 4x enlargement of the temperature frame: the worked block, the edges, and the
// result of the three passes as written, on random frames.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/upscale.h"

namespace {

using Frame = std::vector<uint16_t>;

Frame upscale(const Frame& frame)
{
    // Prefilled with 0xBEEF so that any output pixel scaleTemperatureImage leaves unwritten stands
    // out instead of passing as zero.
    Frame out(UPSCALE_PIXELS, 0xBEEF);
    scaleTemperatureImage(frame.data(), out.data());
    return out;
}

// The three passes and the bottom edge, as the rule writes them.
Frame threePasses(const Frame& s)
{
    Frame u(UPSCALE_PIXELS, 0);
    auto U = [&u](int y, int x) -> uint16_t& { return u[y * 480 + x]; };
    // U indexes the 480-wide output and S the 120-wide source. S widens samples to uint32_t, so 3
    // * a + b and the four-corner sums cannot overflow 16 bits even at 65535.
    auto S = [&s](int r, int c) -> uint32_t { return s[r * 120 + c]; };
    for (int r = 0; r < 160; ++r) {
        for (int c = 0; c < 119; ++c) {
            const uint32_t a = S(r, c), b = S(r, c + 1);
            U(4 * r, 4 * c) = static_cast<uint16_t>(a);
            // Pass one puts source row r on output row 4r and fills between columns c and c+1 with
            // 3:1, 1:1 and 1:3 weights, each truncated. For example, 100 and 200 give 100, 125,
            // 150, 175.
            U(4 * r, 4 * c + 1) = static_cast<uint16_t>((3 * a + b) / 4);
            U(4 * r, 4 * c + 2) = static_cast<uint16_t>((a + b) / 2);
            U(4 * r, 4 * c + 3) = static_cast<uint16_t>((a + 3 * b) / 4);
        }
        // Column 119 has no right neighbour, so its sample fills output columns 476 to 479.
        for (int x = 476; x < 480; ++x) U(4 * r, x) = static_cast<uint16_t>(S(r, 119));
    }
    auto between = [&](int y, int above, int below) {
        for (int c = 0; c < 119; ++c) {
            const uint32_t A = U(above, 4 * c), B = U(above, 4 * c + 4), C = U(below, 4 * c),
                           D = U(below, 4 * c + 4);
            U(y, 4 * c) = static_cast<uint16_t>((A + C) / 2);
            // Inner columns blend the four corners A, B (above) and C, D (below) at columns 4c and
            // 4c+4, weighted toward the nearer column. They use the already truncated values of
            // the rows above and below.
            U(y, 4 * c + 1) = static_cast<uint16_t>((3 * (A + C) + B + D) / 8);
            U(y, 4 * c + 2) = static_cast<uint16_t>((A + B + C + D) / 4);
            U(y, 4 * c + 3) = static_cast<uint16_t>((3 * (B + D) + A + C) / 8);
        }
        for (int x = 476; x < 480; ++x) {
            U(y, x) = static_cast<uint16_t>((static_cast<uint32_t>(U(above, x)) + U(below, x)) / 2);
        }
    };
    // Pass two fills rows 4r+2 halfway between source rows. Pass three then fills each odd row
    // 1..635 from its even neighbours, so it must run after pass two. Rows 637..639 lie below the
    // last source row and copy row 636.
    for (int r = 0; r < 159; ++r) between(4 * r + 2, 4 * r, 4 * r + 4);
    for (int m = 0; m < 318; ++m) between(2 * m + 1, 2 * m, 2 * m + 2);
    for (int y = 637; y < 640; ++y) {
        for (int x = 0; x < 480; ++x) U(y, x) = U(636, x);
    }
    return u;
}

} // namespace

TEST(Upscale, WorkedBlock)
{
    // 100 200 / 300 400 at rows 10-11, columns 30-31 of a frame.
    Frame frame(120 * 160, 0);
    frame[10 * 120 + 30] = 100;
    frame[10 * 120 + 31] = 200;
    frame[11 * 120 + 30] = 300;
    frame[11 * 120 + 31] = 400;
    const Frame u = upscale(frame);
    const uint16_t block[4][4] = {
        {100, 125, 150, 175}, {150, 175, 200, 225}, {200, 225, 250, 275}, {250, 275, 300, 325}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Source sample 10,30 lands at output row 40, column 120. Row 42 blends 100, 200, 300
            // and 400: 200, (1200 + 600) / 8 = 225, 250, (1800 + 400) / 8 = 275. Row 41 then
            // averages rows 40 and 42.
            EXPECT_EQ(u[(40 + y) * 480 + 120 + x], block[y][x]) << y << "," << x;
        }
    }
}

TEST(Upscale, UniformFramesStayUniform)
{
    // With 65535 as input, any sum that wrapped in 16 bits would show up as a changed pixel.
    for (uint16_t value : {uint16_t{0}, uint16_t{30315}, uint16_t{65535}}) {
        const Frame u = upscale(Frame(120 * 160, value));
        for (size_t i = 0; i < u.size(); ++i) {
            ASSERT_EQ(u[i], value) << i;
        }
    }
}

TEST(Upscale, RoundsDownBetweenNeighbours)
{
    // Columns alternate 0 and 1 on every row: between them only zeros.
    Frame frame(120 * 160);
    // Between 0 and 1 every weight truncates to zero: (0 + 1) / 4, (0 + 1) / 2 and (3 + 0) / 4 are
    // all 0.
    for (int i = 0; i < 120 * 160; ++i) frame[i] = static_cast<uint16_t>((i % 120) % 2);
    const Frame u = upscale(frame);
    for (int c = 0; c < 119; ++c) {
        for (int k = 1; k < 4; ++k) {
            EXPECT_EQ(u[4 * c + k], 0) << c << "+" << k;
        }
    }
}

TEST(Upscale, EdgesRepeatTheLastSample)
{
    // A fixed seed keeps the frame, and so any failure, the same on every run.
    std::mt19937 random(3);
    Frame frame(120 * 160);
    for (uint16_t& v : frame) v = static_cast<uint16_t>(random());
    const Frame u = upscale(frame);
    for (int y = 0; y < 640; ++y) {
        const uint16_t* row = &u[y * 480];
        if (y % 4 == 0) {
            // Source rows: exact samples at every fourth column, the last
            // sample repeated in columns 476 to 479.
            for (int c = 0; c < 120; ++c) ASSERT_EQ(row[4 * c], frame[(y / 4) * 120 + c]);
            for (int x = 476; x < 480; ++x) ASSERT_EQ(row[x], frame[(y / 4) * 120 + 119]);
        }
        // Every output row, whether a source row or a blended one, ends in four equal values.
        for (int x = 477; x < 480; ++x) ASSERT_EQ(row[x], row[476]) << y;
    }
    for (int y = 637; y < 640; ++y) {
        for (int x = 0; x < 480; ++x) ASSERT_EQ(u[y * 480 + x], u[636 * 480 + x]);
    }
}

TEST(Upscale, SameAsTheThreePassesOnRandomFrames)
{
    std::mt19937 random(1);
    for (int round = 0; round < 6; ++round) {
        Frame frame(120 * 160);
        for (uint16_t& v : frame) {
            switch (round % 3) {
            case 0: v = static_cast<uint16_t>(random()); break;                          // anything
            // Round 1 keeps samples within 7 of 65535 to stress the widened sums. Round 2 stays in
            // a narrow body-like range, where truncation errors are relatively larger.
            case 1: v = random() % 2 ? 65535 : static_cast<uint16_t>(65535 - random() % 8); break;  // near the top
            default: v = static_cast<uint16_t>(29000 + random() % 1500); break;          // a body
            }
        }
        ASSERT_EQ(upscale(frame), threePasses(frame)) << "round " << round;
    }
}

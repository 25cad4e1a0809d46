// 4x bilinear enlargement of the temperature frame.
//
// The interpolation runs conceptually in three passes: the source rows (every
// fourth output row), the middle rows between two source rows (from the four
// corner samples only), and the odd rows between those (from the rounded
// corner values that the first two passes stored); the last source column and
// row are repeated. Every interpolated row therefore comes from one vector of
// 120 column sums P (the two corner values above and below each source column,
// unrounded): with a = P[c] and b = P[c + 1], the four outputs of column c are
//     a / 2,  (3a + b) / 8,  (a + b) / 4,  (a + 3b) / 8
// and the last four outputs are P[119] / 2. A source row is the case P = 2 S
// (the same quotients as (3a + b) / 4 and (a + b) / 2 of one row), a middle row
// P = S[r] + S[r + 1], an odd row the sum of the corner values of the rows
// above and below it. So each output row costs one pass over 120 sums; the
// results are those of the three passes, value for value, rounded down.
#include "imaging/upscale.h"

#include <cstddef>

#include "workstation/debugPrint.h"

namespace {

const int32_t SOURCE_WIDTH = 120;
const int32_t SOURCE_HEIGHT = 160;

// One output row from its 120 column sums. Sums of two 16-bit values need 17
// bits and a + 3b at most 19: unsigned 32-bit never overflows.
inline void expandRow(const uint32_t* sums, uint16_t* out)
{
    for (int32_t c = 0; c < SOURCE_WIDTH - 1; ++c) {
        const uint32_t a = sums[c];
        const uint32_t b = sums[c + 1];
        out[4 * c] = static_cast<uint16_t>(a >> 1);
        out[4 * c + 1] = static_cast<uint16_t>((3 * a + b) >> 3);
        out[4 * c + 2] = static_cast<uint16_t>((a + b) >> 2);
        out[4 * c + 3] = static_cast<uint16_t>((a + 3 * b) >> 3);
    }
    const uint16_t edge = static_cast<uint16_t>(sums[SOURCE_WIDTH - 1] >> 1);
    for (int32_t x = 4 * (SOURCE_WIDTH - 1); x < UPSCALE_WIDTH; ++x) {
        out[x] = edge;
    }
}

} // namespace

void scaleTemperatureImage(const uint16_t* frame, uint16_t* upscaled)
{
    TsDbg(0, L"scaleTemperatureImage: scaleFactor - %d\n", UPSCALE_FACTOR);

    // corners[j & 1]: the values at columns 0, 4, ..., 476 of output row 2j,
    // kept for the odd row below it. Even j is source row j / 2; odd j the
    // middle row, (S[r][c] + S[r + 1][c]) / 2. Rows 0 to 635 come from the
    // loop, row 636 (the last source row) and its copies after it.
    uint32_t corners[2][SOURCE_WIDTH];
    uint32_t sums[SOURCE_WIDTH];

    for (int32_t c = 0; c < SOURCE_WIDTH; ++c) {
        corners[0][c] = frame[c];
    }
    for (int32_t j = 0; j < 2 * (SOURCE_HEIGHT - 1); ++j) {
        const uint32_t* above = corners[j & 1];
        uint32_t* below = corners[(j + 1) & 1];
        const int32_t r = j / 2;
        uint16_t* evenRow = upscaled + static_cast<size_t>(2 * j) * UPSCALE_WIDTH;
        if ((j & 1) == 0) {
            // Source row r; the corners of the middle row under it follow.
            const uint16_t* src = frame + r * SOURCE_WIDTH;
            const uint16_t* next = src + SOURCE_WIDTH;
            for (int32_t c = 0; c < SOURCE_WIDTH; ++c) {
                sums[c] = 2u * src[c];
                below[c] = (static_cast<uint32_t>(src[c]) + next[c]) >> 1;
            }
        } else {
            // Middle row between source rows r and r + 1: unrounded sums.
            const uint16_t* src = frame + r * SOURCE_WIDTH;
            const uint16_t* next = src + SOURCE_WIDTH;
            for (int32_t c = 0; c < SOURCE_WIDTH; ++c) {
                sums[c] = static_cast<uint32_t>(src[c]) + next[c];
                below[c] = next[c];
            }
        }
        expandRow(sums, evenRow);
        // The odd row 2j + 1 between the corner rows 2j and 2j + 2.
        for (int32_t c = 0; c < SOURCE_WIDTH; ++c) {
            sums[c] = above[c] + below[c];
        }
        expandRow(sums, evenRow + UPSCALE_WIDTH);
    }

    // Row 636 is the last source row; rows 637 to 639 repeat it.
    const uint16_t* last = frame + (SOURCE_HEIGHT - 1) * SOURCE_WIDTH;
    for (int32_t c = 0; c < SOURCE_WIDTH; ++c) {
        sums[c] = 2u * last[c];
    }
    uint16_t* row636 = upscaled + static_cast<size_t>(4 * (SOURCE_HEIGHT - 1)) * UPSCALE_WIDTH;
    expandRow(sums, row636);
    for (int32_t y = 4 * (SOURCE_HEIGHT - 1) + 1; y < UPSCALE_HEIGHT; ++y) {
        uint16_t* row = upscaled + static_cast<size_t>(y) * UPSCALE_WIDTH;
        for (int32_t x = 0; x < UPSCALE_WIDTH; ++x) {
            row[x] = row636[x];
        }
    }
}

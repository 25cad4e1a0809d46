// The clockwise turn of a camera sample into the portrait frame. See
// frameRotation.h.
#include "camera/frameRotation.h"

#include <cstring>

void rotateSampleClockwise(const uint8_t* sample, uint16_t* frame)
{
    // The media buffer carries no alignment promise, so each value is copied
    // bytewise; the compiler turns it into a plain load.
    for (int r = 0; r < SAMPLE_HEIGHT; r++) {
        const uint8_t* row = sample + r * SAMPLE_WIDTH * 2;
        uint16_t* column = frame + (SAMPLE_HEIGHT - 1 - r);
        for (int c = 0; c < SAMPLE_WIDTH; c++) {
            uint16_t value;
            std::memcpy(&value, row + c * 2, 2);
            column[c * SAMPLE_HEIGHT] = value;
        }
    }
}

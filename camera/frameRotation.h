// The turn of a camera sample into the program's portrait frame. The camera
// delivers 160 columns x 120 rows (landscape); the program works on 120 x 160
// (portrait), turned 90 degrees clockwise: sample row r, column c goes to
// frame pixel x = 119 - r, y = c, that is index 120 c + (119 - r).
#pragma once

#include <cstdint>

const int SAMPLE_WIDTH = 160;
const int SAMPLE_HEIGHT = 120;
const int SAMPLE_BYTES = SAMPLE_WIDTH * SAMPLE_HEIGHT * 2;

// The rotation setting: 1 = 90 degrees clockwise, the only value in use.
const uint32_t ROTATION_CLOCKWISE = 1;

// Reads the 38400 bytes of sample (16-bit little-endian values, row-major, no
// alignment assumed) once, in their own order, and writes every one of the
// 19200 frame values once.
void rotateSampleClockwise(const uint8_t* sample, uint16_t* frame);

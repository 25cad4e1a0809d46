// 4x bilinear enlargement of the 120 x 160 temperature frame to 480 x 640, in
// integer arithmetic (unsigned sums, divisions by shifts, rounding down), done
// before the colours are chosen so that the picture interpolates temperatures,
// not colours.
#pragma once

#include <cstdint>

const int32_t UPSCALE_FACTOR = 4;
const int32_t UPSCALE_WIDTH = 480;
const int32_t UPSCALE_HEIGHT = 640;
const int32_t UPSCALE_PIXELS = UPSCALE_WIDTH * UPSCALE_HEIGHT;

// frame: 120 x 160 samples, row-major, top row first. upscaled: 480 x 640
// values, every one written. Sample (r, c) lands unchanged at (4r, 4c); the
// values between are interpolated towards the next sample; the last source
// column and row are repeated to the right and below.
// displayImage calls it as scaleTemperatureImage(appFrameBuffer, upscaleBuffer).
void scaleTemperatureImage(const uint16_t* frame, uint16_t* upscaled);

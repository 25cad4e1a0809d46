// Support of the redraw and overlay tests: a small host window with the
// main-window controls that the redraw touches (1011, 1017, 1026, 1141, 1142,
// the progress bar 1084, the legend 1046) and the image window, the shared
// pens, font and picture bitmaps made as at start-up, but no capture thread,
// so a test calls displayImage itself. Also synthetic frames and pixel
// readers of the composed picture.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Makes the host window and the shared drawing objects once per process and
// sets ghWnd, hInst and hWndImage.
void redrawTestSetUp();

// Default settings, palette Iron Black, spine points (0, 0), flags cleared,
// exam time cleared, the arrow rows 0, the controls back to the capture stage.
void resetRedrawState();

// Frames, 0.01 K. celsiusRaw(30.0) is 30315.
uint16_t celsiusRaw(double celsius);
void fillFrame(uint16_t value);
// A warm body outline (head, shoulders, trunk) on a cool background.
void fillSyntheticBack();

// A full-spine exam with every analysis overlay and target line shown (not the
// delta values), timed 09:05:03 on Monday 5 January 2026.
void showAllAnalysisOverlays();

// Pixels as RGB() values. bmpFilePixel reads bmpFileDib (490 x 650, rows of
// dibStride(490) bytes, bottom-up); upscalePixel the 480 x 640 colour picture;
// imageWindowPixel what the image window shows.
COLORREF bmpFilePixel(int x, int y);
COLORREF upscalePixel(int x, int y);
COLORREF imageWindowPixel(int x, int y);

// A 490 x 650 24-bit DIB section in a memory context, for drawing an overlay
// routine alone; filled with one colour.
struct TestPicture {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    uint8_t* bits;
};
TestPicture createTestPicture(COLORREF fill);
void deleteTestPicture(TestPicture& picture);
// A copy of what the image window shows (490 x 650 from its corner).
TestPicture copyImageWindow();
COLORREF testPicturePixel(const TestPicture& picture, int x, int y);
// Pixels of one colour inside [left, right) x [top, bottom).
int countPixels(const TestPicture& picture, RECT area, COLORREF colour);
int countBmpFilePixels(RECT area, COLORREF colour);

// Text of a control of the host window.
std::wstring hostControlText(int id);
bool hostControlEnabled(int id);

// Writes a 24-bit DIB section's pixels as a PNG file (GDI+); false on failure.
bool savePicturePng(HBITMAP bitmap, const wchar_t* path);

std::wstring colourText(COLORREF colour);

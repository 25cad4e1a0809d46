// See redrawSupport.h.
#include "redrawSupport.h"
#include "testSupport.h"

#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/hotZone.h"
#include "imaging/palette.h"
#include "resources/resource.h"
#include "workstation/appState.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"
#include "workstation/win/initTrivane.h"

// Non-null once set up, which makes redrawTestSetUp do its work only once per process.
static HWND hostWindow = nullptr;

static HWND makeChild(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width,
                      int height, int id)
{
    // A child's control id travels in the HMENU parameter, which is what lets
    // GetDlgItem(hostWindow, id) find these controls.
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, hostWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hInst, nullptr);
}

void redrawTestSetUp()
{
    if (hostWindow != nullptr)
        return;
    // The progress bar and standard control classes must be registered before windows of those
    // classes are created.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    hInst = GetModuleHandleW(nullptr);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = hInst;
    windowClass.lpszClassName = L"RedrawTestHost";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&windowClass);
    hostWindow = CreateWindowExW(0, L"RedrawTestHost", L"Redraw test", WS_POPUP | WS_VISIBLE, 0, 0, 760, 700,
                                 nullptr, nullptr, hInst, nullptr);
    // Code that looks up main-window controls through ghWnd finds these children of the host.
    ghWnd = hostWindow;

    makeChild(L"BUTTON", L"Capture Still", BS_PUSHBUTTON, 520, 10, 120, 24, IDC_CAPTURE);
    makeChild(L"BUTTON", L"Save to File", BS_PUSHBUTTON, 520, 40, 120, 24, IDC_SAVE_TO_FILE);
    makeChild(L"EDIT", L"0", WS_BORDER, 520, 70, 40, 20, IDC_CAPTURE_DELAY);
    makeChild(L"BUTTON", L"Send", BS_PUSHBUTTON, 520, 100, 120, 24, IDC_SEND);
    makeChild(L"BUTTON", L"Copy To Clipboard", BS_PUSHBUTTON, 520, 130, 120, 24, IDC_COPY_TO_CLIPBOARD);
    makeChild(PROGRESS_CLASSW, L"", 0, 520, 160, 120, 16, IDC_PROGRESS);
    makeChild(L"STATIC", L"", SS_BITMAP, 660, 10, 40, 256, IDC_PALETTE_LEGEND);
    // The image window has no control id and is reached only through hWndImage.
    hWndImage = CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 10, 10,
                                492, 652, hostWindow, nullptr, hInst, nullptr);

    // Drawing objects and pictures as start-up makes them.
    createOverlayPensAndFont(hostWindow);
    HDC screen = GetDC(hostWindow);
    // The legend picture is 40 x 256, the same size as the legend control made above.
    createDibSection(legendDib, screen, 40, 256);
    ReleaseDC(hostWindow, screen);
    createImageBitmaps();
    upscaleBuffer = static_cast<uint16_t*>(std::malloc(UPSCALE_BUFFER_BYTES));
    // The progress bar runs from 0 to 10.
    SendDlgItemMessageW(hostWindow, IDC_PROGRESS, PBM_SETRANGE32, 0, 10);
}

void resetRedrawState()
{
    // Set-up comes first, so a test may call the reset without having set up.
    redrawTestSetUp();
    AppLoadDefaults();
    computeDerivedSettings();
    // The palette follows the index that the defaults just loaded.
    currentPalette = paletteForIndex(paletteIndex);
    C1 = T1 = L1 = S1 = SpinePoint{0, 0};
    resetCaptureState();
    displayState = DISPLAY_CAPTURED_STILL;
    newFrame = 1;
    examTime = ExamTime{};
    arrowRow[0] = arrowRow[1] = arrowRow[2] = 0;
    wcscpy(emailNote, L"note");
    SetDlgItemTextW(hostWindow, IDC_CAPTURE, L"Capture Still");
    EnableWindow(GetDlgItem(hostWindow, IDC_SAVE_TO_FILE), FALSE);
    EnableWindow(GetDlgItem(hostWindow, IDC_CAPTURE_DELAY), FALSE);
    EnableWindow(GetDlgItem(hostWindow, IDC_SEND), TRUE);
    EnableWindow(GetDlgItem(hostWindow, IDC_COPY_TO_CLIPBOARD), TRUE);
    SendDlgItemMessageW(hostWindow, IDC_PROGRESS, PBM_SETPOS, 0, 0);
    // celsiusRaw(22.0) is 29515, so every pixel starts at 22 °C.
    fillFrame(celsiusRaw(22.0));
}

uint16_t celsiusRaw(double celsius)
{
    // Raw values are hundredths of a kelvin: 22.0 gives lround(2200.0) + 27315 = 29515. Only
    // -273.15 to 382.20 °C fits in 16 bits.
    return static_cast<uint16_t>(std::lround(celsius * 100.0) + 27315);
}

void fillFrame(uint16_t value)
{
    for (int i = 0; i < FRAME_PIXELS; i++)
        appFrameBuffer[i] = value;
}

void fillSyntheticBack()
{
    for (int y = 0; y < FRAME_HEIGHT; y++) {
        for (int x = 0; x < FRAME_WIDTH; x++) {
            // The background is 22.0 at row 0 and rises by 0.01 per row, so it reaches 22.5 at row
            // 50.
            double t = 22.0 + 0.01 * y;  // cool background, a little warmer towards the floor
            // The head is an ellipse centred at (60, 17) with radii 13 across and 15 down.
            const double headX = (x - 60) / 13.0;
            const double headY = (y - 17) / 15.0;
            bool body = headX * headX + headY * headY <= 1.0;
            if (y >= 28 && y < 40 && x >= 52 && x < 68)
                body = true;  // neck
            if (y >= 40) {
                // From row 40 the trunk is 72 wide up to row 59, then narrows by one on each side
                // every 25 rows. Row 110 gives a half-width of 36 - 2 = 34, so x runs from 26 to
                // 93.
                const int halfWidth = 36 - (y < 60 ? 0 : (y - 60) / 25);
                body = body || (x >= 60 - halfWidth && x < 60 + halfWidth);
            }
            if (body) {
                // Warm skin, cooler along the spine, the left side of the
                // upper and lower back warmer, the right side of the middle.
                t = 33.0 - 0.6 * std::exp(-(x - 60) * (x - 60) / 18.0);
                if (x < 60 && (y < 60 || y >= 117))
                    t += 1.5;
                if (x >= 60 && y >= 60 && y < 117)
                    t += 1.2;
                t += 0.3 * std::sin(y / 9.0) * std::cos(x / 11.0);
            }
            appFrameBuffer[y * FRAME_WIDTH + x] = celsiusRaw(t);
        }
    }
}

static COLORREF pixelOf(const uint8_t* bits, int width, int height, int x, int y)
{
    // DIB rows are stored bottom-up, so row y lies at height - 1 - y. Each pixel takes 3 bytes in
    // blue, green, red order, hence the swap.
    const uint8_t* p = bits + static_cast<size_t>(height - 1 - y) * dibStride(width) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

COLORREF bmpFilePixel(int x, int y)
{
    return pixelOf(bmpFileDib.bits, 490, 650, x, y);
}

COLORREF upscalePixel(int x, int y)
{
    return pixelOf(upscaleDib.bits, 480, 640, x, y);
}

TestPicture copyImageWindow()
{
    TestPicture copy = createTestPicture(RGB(1, 2, 3));
    HDC windowDc = GetDC(hWndImage);
    // GetDC gives the client area, and its top-left 490 x 650 is copied.
    BitBlt(copy.dc, 0, 0, 490, 650, windowDc, 0, 0, SRCCOPY);
    ReleaseDC(hWndImage, windowDc);
    // GdiFlush makes batched GDI drawing land in the DIB before its bits are read through the
    // pointer.
    GdiFlush();
    return copy;
}

COLORREF imageWindowPixel(int x, int y)
{
    // Each call makes and frees a whole copy; to read many pixels, call copyImageWindow once.
    TestPicture copy = copyImageWindow();
    COLORREF colour = testPicturePixel(copy, x, y);
    deleteTestPicture(copy);
    return colour;
}

TestPicture createTestPicture(COLORREF fill)
{
    TestPicture picture = {};
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = 490;
    // The positive height makes the DIB bottom-up, the layout that pixelOf expects.
    header.bmiHeader.biHeight = 650;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    picture.bitmap = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
    picture.bits = static_cast<uint8_t*>(bits);
    picture.dc = CreateCompatibleDC(nullptr);
    // The context's original bitmap is kept so deleteTestPicture can reselect it before deleting
    // the DIB.
    picture.oldBitmap = SelectObject(picture.dc, picture.bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, 490, 650};
    FillRect(picture.dc, &all, brush);
    DeleteObject(brush);
    GdiFlush();
    return picture;
}

void deleteTestPicture(TestPicture& picture)
{
    SelectObject(picture.dc, picture.oldBitmap);
    DeleteDC(picture.dc);
    DeleteObject(picture.bitmap);
    // Clearing the struct leaves no dangling handles in the caller's copy.
    picture = TestPicture{};
}

COLORREF testPicturePixel(const TestPicture& picture, int x, int y)
{
    GdiFlush();
    return pixelOf(picture.bits, 490, 650, x, y);
}

static int countIn(const uint8_t* bits, RECT area, COLORREF colour)
{
    int count = 0;
    // The area is not clipped, so callers must keep it within 490 x 650.
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++)
            if (pixelOf(bits, 490, 650, x, y) == colour)
                count++;
    return count;
}

int countPixels(const TestPicture& picture, RECT area, COLORREF colour)
{
    GdiFlush();
    return countIn(picture.bits, area, colour);
}

int countBmpFilePixels(RECT area, COLORREF colour)
{
    return countIn(bmpFileDib.bits, area, colour);
}

std::wstring hostControlText(int id)
{
    wchar_t text[128] = {};
    GetDlgItemTextW(hostWindow, id, text, 128);
    return text;
}

bool hostControlEnabled(int id)
{
    return IsWindowEnabled(GetDlgItem(hostWindow, id)) != FALSE;
}

bool savePicturePng(HBITMAP bitmap, const wchar_t* path)
{
    static ULONG_PTR token = 0;
    // GDI+ starts on the first call and its token is kept; a failed start leaves the token at 0,
    // so the next call tries again.
    if (token == 0) {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
            return false;
    }
    // The PNG encoder of GDI+.
    static const CLSID pngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    // No palette is given, as a 24-bit DIB needs none; the Bitmap is deleted after saving, whether
    // or not the save worked.
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromHBITMAP(bitmap, nullptr);
    if (image == nullptr)
        return false;
    const bool saved = image->Save(path, &pngEncoder, nullptr) == Gdiplus::Ok;
    delete image;
    return saved;
}

void showAllAnalysisOverlays()
{
    examType = EXAM_FULL_SPINE;
    displaySpine = 1;
    displayHotZoneRegions = 1;
    displayDifferenceArrows = 1;
    displayDifferencePercentage = 1;
    displayTargetHigh = displayTargetLow = displayTargetAvg = 1;
    displayComparisonTarget = 1;
    examTime = ExamTime{2026, 1, 1, 5, 9, 5, 3, 0};
}

std::wstring colourText(COLORREF colour)
{
    wchar_t text[32];
    // RGB(1, 2, 3) gives "(1, 2, 3)"; the count of 32 bounds the write.
    swprintf(text, 32, L"(%u, %u, %u)", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

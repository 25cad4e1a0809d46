// Helpers of the overlay routines; see overlayDraw.h.
#include "imaging/win/overlayDraw.h"

#include "workstation/appState.h"
#include "workstation/win/appHandles.h"

int pictureCoordinate(int64_t value)
{
    return clampCoordinate(value);
}

int displayX(int64_t sensorX)
{
    // Four display pixels per sensor pixel, counted from the picture's origin: column 10 with
    // destX 5 gives 5 + 40 = 45.
    return pictureCoordinate(destX + 4 * sensorX);
}

int displayY(int64_t sensorY)
{
    return pictureCoordinate(destY + 4 * sensorY);
}

int drawOverlayText(HDC picture, const wchar_t* text, RECT rect, UINT extraFlags)
{
    DRAWTEXTPARAMS params = {};
    params.cbSize = sizeof(DRAWTEXTPARAMS);
    params.iTabLength = 3;
    params.iLeftMargin = 1;
    params.iRightMargin = 1;
    // Length -1 means the text runs to its terminator; the rectangle is a copy, so nothing
    // DrawTextExW does to it reaches the caller's.
    return DrawTextExW(picture, const_cast<wchar_t*>(text), -1, &rect, DT_EXPANDTABS | DT_TABSTOP | extraFlags,
                       &params);
}

// The palette legend beside the image: the active palette painted into
// legendDib (coldest at the bottom beside "Cold", warmest at the top beside
// "Hot") and handed to the legend control 1046 of the main window.
#include "imaging/win/paletteLegend.h"

#include "imaging/colourMap.h"
#include "imaging/palette.h"
#include "resources/resource.h"
#include "workstation/debugPrint.h"
#include "workstation/settings.h"
#include "workstation/win/appHandles.h"

void displayPaletteLegend(HWND hWnd)
{
    TsDbg(1, L"displayPaletteLegend\n");
    if (legendDib.bits != nullptr)
        paintPaletteLegend(legendDib.bits, currentPalette, whiteColdPixel);
    // The capture thread calls this too; the message then waits for the
    // user-interface thread (which serves sent messages while it waits for
    // this thread), with a time limit all the same.
    HWND control = GetDlgItem(hWnd, IDC_PALETTE_LEGEND);
    if (control != nullptr) {
        DWORD_PTR previous = 0;
        SendMessageTimeoutW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(legendDib.bitmap),
                            SMTO_NORMAL | SMTO_ABORTIFHUNG, 2000, &previous);
    }
}

// The program's entry: start, then the message loop until the main window is gone.
#include <windows.h>

#include "workstation/win/programEntry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int exitCode = 0;
    if (!startProgram(instance, &exitCode))
        return exitCode;
    return runMessageLoop();
}

// See sound.h. Without an audio device PlaySound fails at once; nothing waits.
#include "workstation/win/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include "workstation/win/appHandles.h"

void playWaveResource(int resourceId)
{
    PlaySoundW(MAKEINTRESOURCEW(resourceId), hInst, SND_RESOURCE | SND_ASYNC);
}

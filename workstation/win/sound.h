// The program's three sounds are WAVE resources, played asynchronously.
#pragma once

void playWaveResource(int resourceId);

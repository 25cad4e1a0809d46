// Mouse readout and overlay editing over the image window.
#pragma once

void processMouseMove();

// The redraw pipeline: turns the current frame into the composed picture and
// copies it to the image window. Capture thread only.
#pragma once

void displayImage();

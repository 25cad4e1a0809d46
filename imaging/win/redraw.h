// The redraw pipeline: turns the current frame into the composed picture and
// copies it to the image window. Capture thread only.
#pragma once

void displayImage();

// Called on the capture thread once a still's overlays are drawn, right before
// its picture is kept for the exam's .bmp. Null (the default) does nothing; a
// test holds the thread there.
using StillComposedHook = void (*)();
extern StillComposedHook stillComposedHook;

// "Copy To Clipboard": the exam picture (.bmp) last saved or imported, put on
// the clipboard as a bitmap, with a message box telling the result.
#pragma once

// Returns true when the bitmap is on the clipboard.
bool copyExamToClipboard();

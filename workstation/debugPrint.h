// The program's one debug print. Every subsystem writes its trace lines through
// TsDbg, from any thread. On Windows the lines go to the debugger output; the
// native build sends the same lines to stderr.
#pragma once

// Formats a wide line (C runtime wide formatting; write %ls for wide and %hs
// for narrow text) and sends it as it stands. Level 0 prints nothing.
void TsDbg(int level, const wchar_t* format, ...);

// Where finished lines go. Constant-initialised to stderr; the Windows build
// points it at OutputDebugStringW during static initialisation. Tests may
// replace it to capture lines.
using DebugSink = void (*)(const wchar_t* line);
extern DebugSink debugSink;
void debugSinkStderr(const wchar_t* line);

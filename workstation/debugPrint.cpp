// TsDbg: formats into a 512-character stack buffer, or a heap buffer for longer
// lines, and hands the finished line to the debug sink. It keeps no state, so
// any thread may call it without a lock.
#include "workstation/debugPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

void debugSinkStderr(const wchar_t* line)
{
    std::fprintf(stderr, "%ls", line);
}

DebugSink debugSink = debugSinkStderr;

static const size_t STACK_LINE = 512;
static const size_t LONGEST_LINE = 1 << 20;

void TsDbg(int level, const wchar_t* format, ...)
{
    if (level == 0 || format == nullptr)
        return;

    wchar_t stackLine[STACK_LINE];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(stackLine, STACK_LINE, format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < STACK_LINE) {
        debugSink(stackLine);
        return;
    }

    // The line does not fit (the C library answers -1 or a count at or past
    // the limit, depending on the runtime): grow a heap buffer until it does.
    for (size_t size = STACK_LINE * 2; size <= LONGEST_LINE; size *= 2) {
        wchar_t* heapLine = static_cast<wchar_t*>(std::malloc(size * sizeof(wchar_t)));
        if (heapLine == nullptr) {
            debugSink(L"TsDbg: Memory Allocation Error!\n");
            return;
        }
        va_start(args, format);
        n = std::vswprintf(heapLine, size, format, args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < size) {
            debugSink(heapLine);
            std::free(heapLine);
            return;
        }
        std::free(heapLine);
    }
    // A line the formatting rejects, or one of over a million characters.
    debugSink(L"TsDbg: format error\n");
}

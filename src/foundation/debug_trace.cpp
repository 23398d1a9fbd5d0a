/*
 * Formats trace lines into a fixed stack buffer and passes them to one atomically swapped sink.
 */
#include "foundation/debug_trace.h"

#include <atomic>
#include <cstdio>

#include "foundation/seams.h"

namespace {
std::atomic<DebugTraceSink> g_sink{nullptr};
}  // namespace

QARN_SEAM("SetDebugTraceSink", [] { return g_sink.load() == nullptr; });

DebugTraceSink SetDebugTraceSink(DebugTraceSink sink) { return g_sink.exchange(sink); }

void DebugTraceV(const char* format, va_list args) {
    // Loaded once, so a concurrent swap to null cannot come between the test and the call.
    DebugTraceSink sink = g_sink.load();
    if (!sink) return;
    char line[1024];
    vsnprintf(line, sizeof line, format, args);
    sink(line);
}

void DebugTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugTraceV(format, args);
    va_end(args);
}

/*
 * Formats each trace line on the stack and hands it to a sink held in an atomic pointer, which may
 * be swapped while lines are written.
 */
#include "dictionary/engine_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void StderrSink(const char* line) { std::fprintf(stderr, "qarn-dic: %s\n", line); }

std::atomic<EngineLogSink> g_sink{&StderrSink};

}  // namespace

void EngineLog(const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_sink.load()(line);
}

EngineLogSink SetEngineLogSink(EngineLogSink sink) {
    EngineLogSink old = g_sink.exchange(sink ? sink : &StderrSink);
    // The built-in sink reads as null, which restores it when passed back in.
    return old == &StderrSink ? nullptr : old;
}

// DebugTrace: the developer trace that the foundation's helpers write when
// something unusual but non-fatal happens (a worker that will not stop, a
// library still held at release, a full queue). Traces are for diagnosis
// only; no behaviour depends on them.
//
// The text goes to one process-wide sink. The default sink drops it; the log
// module installs its own at start-up, and tests install one to observe
// traces. Threads: DebugTrace may be called from any thread; the sink must be
// safe to call concurrently. SetDebugTraceSink is meant for start-up and for
// tests, not for switching while other threads trace.
#pragma once

#include <cstdarg>

// Receives one trace line (UTF-8, no line end).
using DebugTraceSink = void (*)(const char* text);

// Installs `sink` (null: drop traces) and answers the previous one.
DebugTraceSink SetDebugTraceSink(DebugTraceSink sink);

// printf-style, C library rules; the line is cut at 1023 bytes.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceV(const char* format, va_list args);

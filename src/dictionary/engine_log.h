// EngineLog: the trace lines of the dictionary engine ("empty link list -
// linkage error", "orglen=%d complen=%d", ...). The lines go to a sink that
// the application sets to its persistent log; by default they go to stderr.
//
// Threads: the sink is replaced only at start-up or inside tests; writing
// lines is safe from any thread (each line is formatted on the caller's
// stack and handed over whole).
#pragma once

using EngineLogSink = void (*)(const char* line);

// printf-style line (8-bit text); longer lines are cut at 4095 bytes.
void EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (null restores the default); answers the previous one.
EngineLogSink SetEngineLogSink(EngineLogSink sink);

// The two log files of the program, in the private temporary folder: the
// trace log (the application empties "qarn_tlog.txt" at each start) and the
// persistent log ("qarn_nlog.txt", appended to). Each open log has a ring of
// records and its own writer thread at idle priority, so a printf call only
// formats and copies; the file is written later.
//
// A line in the file is "%7d.%03d:" (seconds and milliseconds since the log
// was opened, taken when the line was queued) + the text + CR LF. A line that
// does not fit in the ring is dropped; lines still queued when the log is
// closed are written before the writer ends. Log files are made with mode
// 0600 (they hold the words users look up).
//
// Ownership: each log object is shared by its global slot and by callers in
// the middle of a printf; Close forgets it, waits for the writer to drain the
// ring and end, and the last user frees it.
// Threads: every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kLogRingSize = 65536;
inline constexpr size_t kLogLineMax = 1024;

// True when the log is open (also when it already was; its settings stay).
// ring_size 0 gives 8192 bytes. append false empties the file.
bool OpenTraceLog(const char* file_name, size_t ring_size, bool append);
bool OpenDebugLog(const char* file_name, size_t ring_size, bool append);
void CloseTraceLog();
void CloseDebugLog();
bool IsTraceLogOpen();
bool IsDebugLogOpen();

// printf-style with the program's own format rules (strings.h), at most 1024
// characters; nothing happens while the log is closed.
void TraceLogPrintf(const char* format, ...);
void DebugLogPrintf(const char* format, ...);
// The persistent log and, when one is known, the debug monitor; nothing at
// all while the persistent log is closed.
void DebugLogMonPrintf(const char* format, ...);
// Queues an already formatted text (cut at 1024 bytes).
void TraceLogWrite(const char* text);
void DebugLogWrite(const char* text);

// Sends the foundation's developer traces (DebugTrace, debug_trace.h) to
// the trace log; start-up calls it once the log is open.
void RouteDebugTraceToLog();

// The clock of the time stamps in milliseconds (monotonic). Tests install a
// fake before opening a log; null restores the steady clock.
using LogClock = int64_t (*)();
void SetLogClock(LogClock clock);

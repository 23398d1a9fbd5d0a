/*
 * Formats log lines on the calling thread and passes them through a ring to one writer thread per
 * open log, which adds the time prefix and writes the file. Two slots hold the trace and debug
 * logs as shared pointers; a caller copies the pointer under the slot's lock and queues without
 * that lock, so a close meanwhile cannot free the log beneath it. Inside a log, one lock guards
 * the ring and the stopping flag, and a second keeps two stops from joining the writer at once.
 */
#include "foundation/logs.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/debug_monitor.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/log_ring.h"
#include "foundation/strings.h"

namespace {

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<LogClock> g_clock{nullptr};

int64_t NowMs() {
    // One load serves both the test and the call, so a switch to null in between does no harm.
    LogClock clock = g_clock.load();
    return clock ? clock() : SteadyMs();
}

void LowerThreadPriority() {
    // Idle scheduling where the system allows it, else the lowest nice
    // value; logging must never compete with the user interface.
    sched_param param{};
    // On Linux a nice value belongs to a thread, so 0 here lowers the calling thread, not the
    // whole process.
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) != 0) setpriority(PRIO_PROCESS, 0, 19);
}

class LogFile {
public:
    LogFile(int fd, size_t ring_size) : fd_(fd), ring_(ring_size), start_ms_(NowMs()) {
        // Started in the body, once every member the loop uses has been initialised.
        writer_ = std::thread([this] { WriterLoop(); });
    }
    // Destroying a joinable std::thread ends the program, so the destructor stops too; after an
    // earlier Stop there is nothing left to join.
    ~LogFile() { Stop(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Queue(const char* text, size_t n) {
        // text[n] is the first byte left out. If a three-byte character starts at 1023, byte 1024
        // is a continuation byte, so n moves back to 1023 and the character is dropped whole.
        if (n > kLogLineMax) {
            n = kLogLineMax;
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // keep UTF-8 whole
        }
        // Milliseconds since opening fit 32 bits for about 49 days, then the stamp starts again
        // from 0.
        uint32_t stamp = static_cast<uint32_t>(NowMs() - start_ms_);
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (stopping_ || !ring_.Push(stamp, text, n)) return;
        }
        wake_.notify_one();
    }

    // Writes what is queued, then ends the writer and closes the file.
    void Stop() {
        {
            // Set under the lock so that the writer cannot miss it between testing its condition
            // and going to sleep.
            std::lock_guard<std::mutex> lock(lock_);
            stopping_ = true;
        }
        wake_.notify_one();
        // The writer drains the queue before it ends; it leaves idle
        // scheduling for that (where the system lets it), so shut-down does
        // not wait behind busy threads.
        std::lock_guard<std::mutex> join_lock(join_lock_);
        if (writer_.joinable()) {
            sched_param param{};
            pthread_setschedparam(writer_.native_handle(), SCHED_OTHER, &param);
            writer_.join();
        }
    }

private:
    void WriterLoop() {
        LowerThreadPriority();
        std::string text;
        std::string line;
        for (;;) {
            uint32_t stamp = 0;
            {
                std::unique_lock<std::mutex> lock(lock_);
                wake_.wait(lock, [this] { return stopping_ || !ring_.Empty(); });
                // The record leaves the ring under the lock, but formatting and writing happen
                // after its release, so a slow disk does not hold up Queue.
                if (!ring_.Pop(&stamp, &text)) break;  // stopping with nothing left
            }
            char prefix[32];
            // Stamp 12345 gives "12" padded to seven places, then ".345:". The largest stamp has
            // seven digits of seconds, so the prefix stays at 12 characters.
            int n = std::snprintf(prefix, sizeof prefix, "%7u.%03u:", stamp / 1000, stamp % 1000);
            line.assign(prefix, n);
            line += text;
            line += "\r\n";
            WriteFull(fd_, line.data(), line.size());  // a failed write is not reported
        }
        Fio().Close(fd_);
        fd_ = -1;
    }

    int fd_;
    std::mutex lock_;
    std::condition_variable wake_;
    LogRing ring_;
    bool stopping_ = false;
    int64_t start_ms_;
    std::mutex join_lock_;
    std::thread writer_;
};

struct LogSlot {
    std::mutex lock;
    std::shared_ptr<LogFile> log;
};

LogSlot g_trace;
LogSlot g_debug;

std::shared_ptr<LogFile> Current(LogSlot& slot) {
    std::lock_guard<std::mutex> lock(slot.lock);
    return slot.log;
}

bool Open(LogSlot& slot, const char* file_name, size_t ring_size, bool append) {
    // Held through the whole opening, so two threads cannot both create a log for one slot.
    std::lock_guard<std::mutex> lock(slot.lock);
    if (slot.log) return true;
    __tnstrA path = MakeTempPathA(file_name);
    if (path.IsEmpty() || !file_name || !file_name[0]) return false;
    unsigned flags = kFioRead | kFioWrite | kFioCreate | (append ? 0u : kFioTruncate);
    int fd = Fio().Open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    if (Fio().Seek(fd, 0, kFioSeekEnd) < 0) {
        Fio().Close(fd);
        return false;
    }
    slot.log = std::make_shared<LogFile>(fd, ring_size);
    return true;
}

void Close(LogSlot& slot) {
    std::shared_ptr<LogFile> log;
    {
        // Emptying the slot first lets new callers find the log closed at once instead of waiting
        // on this lock while the writer drains.
        std::lock_guard<std::mutex> lock(slot.lock);
        log = std::move(slot.log);
    }
    if (log) log->Stop();
}

void QueueFormatted(LogSlot& slot, const char* format, va_list args) {
    std::shared_ptr<LogFile> log = Current(slot);
    // Tested before formatting, so a closed log costs no formatting work.
    if (!log) return;
    __tnstrA text = VFormatStrA(format, args);
    log->Queue(text.c_str(), text.Length());
}

void QueueText(LogSlot& slot, const char* text) {
    std::shared_ptr<LogFile> log = Current(slot);
    if (log && text) log->Queue(text, SafeStrLen(text));
}

}  // namespace

bool OpenTraceLog(const char* file_name, size_t ring_size, bool append) {
    return Open(g_trace, file_name, ring_size, append);
}
bool OpenDebugLog(const char* file_name, size_t ring_size, bool append) {
    return Open(g_debug, file_name, ring_size, append);
}
void CloseTraceLog() { Close(g_trace); }
void CloseDebugLog() { Close(g_debug); }
bool IsTraceLogOpen() { return Current(g_trace) != nullptr; }
bool IsDebugLogOpen() { return Current(g_debug) != nullptr; }

void TraceLogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    QueueFormatted(g_trace, format, args);
    va_end(args);
}

void DebugLogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    QueueFormatted(g_debug, format, args);
    va_end(args);
}

void DebugLogMonPrintf(const char* format, ...) {
    std::shared_ptr<LogFile> log = Current(g_debug);
    if (!log) return;
    va_list args;
    va_start(args, format);
    __tnstrA text = VFormatStrA(format, args);
    va_end(args);
    // The monitor gets the text before it is queued, so a line the ring drops is still sent there.
    DbgSendText(text.c_str(), std::min(text.Length(), kLogLineMax));
    log->Queue(text.c_str(), text.Length());
}

void TraceLogWrite(const char* text) { QueueText(g_trace, text); }
void DebugLogWrite(const char* text) { QueueText(g_debug, text); }

// An open log keeps the start time it took from the old clock, so a change then would skew its
// stamps.
void SetLogClock(LogClock clock) { g_clock.store(clock); }

// TraceLogWrite looks up the slot at each call, so the sink may outlive the log; its lines are
// then discarded.
void RouteDebugTraceToLog() { SetDebugTraceSink(&TraceLogWrite); }

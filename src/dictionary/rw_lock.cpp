#include "dictionary/rw_lock.h"

#include "foundation/debug_trace.h"

namespace {

// The reader sides this thread holds, per lock. A thread rarely holds more
// than a couple of dictionaries at once, so a short table is enough; a lock
// that does not fit is simply not tracked (no detection, no harm). A slot
// keeps its lock after the count falls to 0, so that the next hold of the
// same lock (a walk takes one per step) finds it at once; a slot whose count
// is 0 is free for any lock.
struct OwnRead {
    const TReadWriteLock* lock;
    int32_t count;
};
constexpr int kTracked = 16;
thread_local OwnRead t_reads[kTracked];

int32_t* OwnSlot(const TReadWriteLock* lock, bool create) {
    OwnRead* free_slot = nullptr;
    for (auto& r : t_reads) {
        if (r.lock == lock) return &r.count;
        if (r.count == 0 && !free_slot) free_slot = &r;
    }
    if (!create || !free_slot) return nullptr;
    free_slot->lock = lock;
    free_slot->count = 0;
    return &free_slot->count;
}

void DropOwnRead(const TReadWriteLock* lock) {
    for (auto& r : t_reads) {
        if (r.lock == lock) {
            if (r.count > 0) --r.count;
            return;
        }
    }
}

}  // namespace

void TReadWriteLock::ReadLock() {
    if (writer_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        ++writer_reads_;
        return;
    }
    // The usual way in touches only the count. The count is raised before
    // the writer flag is read, and a writer raises its flag before it reads
    // the count (all sequentially consistent): so either the reader sees the
    // flag and goes the slow way, or the writer sees the reader and waits.
    readers_.fetch_add(1);
    if (writing_.load()) {
        LeaveCount();
        // Behind the writer: its entry lock lets the reader in once the
        // writer is done, or at once on the writer's own thread.
        std::lock_guard<std::recursive_mutex> entry(entry_lock_);
        readers_.fetch_add(1);
    }
    if (int32_t* own = OwnSlot(this, true)) ++*own;
}

void TReadWriteLock::ReadUnlock() {
    if (writer_reads_ > 0 && writer_.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
        --writer_reads_;
        return;
    }
    DropOwnRead(this);
    LeaveCount();
}

void TReadWriteLock::LeaveCount() {
    // A writer waits for the last reader to leave: it is woken under the
    // lock of its wait, so that the wake-up cannot fall between its test of
    // the count and its sleep.
    if (readers_.fetch_sub(1) == 1 && writing_.load()) {
        std::lock_guard<std::mutex> count(count_lock_);
        no_readers_.notify_all();
    }
}

bool TReadWriteLock::WriteLock() {
    // A thread inside as a writer already may ask again (nested edits); one
    // that holds only reader sides would wait for itself.
    int32_t* own = OwnSlot(this, false);
    if (own && *own > 0) {
        if (entry_lock_.try_lock()) {
            if (write_depth_ > 0) {
                ++write_depth_;
                return true;
            }
            entry_lock_.unlock();
        }
        DebugTrace("TReadWriteLock: writer side refused, the thread holds the reader side");
        return false;
    }
    entry_lock_.lock();
    if (write_depth_++ == 0) {
        writing_.store(true);
        // With the flag up, a reader that comes now steps back: no reader
        // inside means none can enter (the usual case of an edit).
        if (readers_.load() != 0) {
            std::unique_lock<std::mutex> count(count_lock_);
            no_readers_.wait(count, [this] { return readers_.load() == 0; });
        }
        writer_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    return true;
}

void TReadWriteLock::WriteUnlock() {
    if (--write_depth_ == 0) {
        if (writer_reads_ > 0) {
            // Reads that outlive the write become ordinary ones, counted as
            // any reader's (still behind the flag, so no writer misses them).
            readers_.fetch_add(writer_reads_);
            if (int32_t* own = OwnSlot(this, true)) *own += writer_reads_;
            writer_reads_ = 0;
        }
        writer_.store(std::thread::id(), std::memory_order_relaxed);
        writing_.store(false);
    }
    entry_lock_.unlock();
}

int32_t TReadWriteLock::ReaderCount() const { return readers_.load(); }

int32_t TReadWriteLock::OwnReads() const {
    int32_t* own = OwnSlot(this, false);
    const int32_t inside = writer_.load(std::memory_order_relaxed) == std::this_thread::get_id() ? writer_reads_ : 0;
    return (own ? *own : 0) + inside;
}

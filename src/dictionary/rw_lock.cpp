#include "dictionary/rw_lock.h"

#include "foundation/debug_trace.h"

namespace {

// The reader sides this thread holds, per lock. A thread rarely holds more
// than a couple of dictionaries at once, so a short table is enough; a lock
// that does not fit is simply not tracked (no detection, no harm).
struct OwnRead {
    const TReadWriteLock* lock;
    int32_t count;
};
constexpr int kTracked = 16;
thread_local OwnRead t_reads[kTracked];

int32_t* OwnSlot(const TReadWriteLock* lock, bool create) {
    OwnRead* empty = nullptr;
    for (auto& r : t_reads) {
        if (r.lock == lock) return &r.count;
        if (!r.lock && !empty) empty = &r;
    }
    if (!create || !empty) return nullptr;
    empty->lock = lock;
    empty->count = 0;
    return &empty->count;
}

void DropOwnRead(const TReadWriteLock* lock) {
    for (auto& r : t_reads) {
        if (r.lock == lock) {
            if (--r.count <= 0) r = OwnRead{nullptr, 0};
            return;
        }
    }
}

}  // namespace

void TReadWriteLock::ReadLock() {
    std::lock_guard<std::recursive_mutex> entry(entry_lock_);
    {
        std::lock_guard<std::mutex> count(count_lock_);
        ++readers_;
    }
    if (int32_t* own = OwnSlot(this, true)) ++*own;
}

void TReadWriteLock::ReadUnlock() {
    DropOwnRead(this);
    std::lock_guard<std::mutex> count(count_lock_);
    if (--readers_ == 0) no_readers_.notify_all();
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
        std::unique_lock<std::mutex> count(count_lock_);
        no_readers_.wait(count, [this] { return readers_ == 0; });
    }
    return true;
}

void TReadWriteLock::WriteUnlock() {
    --write_depth_;
    entry_lock_.unlock();
}

int32_t TReadWriteLock::ReaderCount() const {
    std::lock_guard<std::mutex> count(count_lock_);
    return readers_;
}

int32_t TReadWriteLock::OwnReads() const {
    int32_t* own = OwnSlot(this, false);
    return own ? *own : 0;
}

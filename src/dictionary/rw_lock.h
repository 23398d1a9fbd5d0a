// TReadWriteLock: the reader/writer lock of one dictionary object. Searches
// and reads take the reader side, every edit the writer side; many readers
// may be inside at once, a writer keeps everybody else out for its whole
// operation and starts only once the readers already inside have left.
// autolock<TReadWriteLockR> and autolock<TReadWriteLockW> are the scope
// guards that take and release a side.
//
// Threads: any thread. The entry lock is recursive, so a writer's own
// searches take the reader side without blocking. A thread that holds only
// the reader side and asks for the writer side would wait for itself
// forever; that request is refused (the writer guard reports it through
// locked() == false and a trace) instead of deadlocking.
// A reader that meets no writer touches only an atomic count; only a
// writer, and the readers that come while one is in or waiting, take the
// entry lock. The writer's own reads (an edit searches for its key first)
// touch neither: it keeps every other thread out already.
// Invariant: outside the moment a reader takes to step back for a writer,
// the reader count equals the reader sides held by threads other than the
// writer; a thread's own reader holds are counted per lock in thread-local
// storage, the writer's taken while it is inside in writer_reads_.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class TReadWriteLock {
public:
    TReadWriteLock() = default;
    ~TReadWriteLock() = default;
    TReadWriteLock(const TReadWriteLock&) = delete;
    TReadWriteLock& operator=(const TReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    // False (nothing taken) when the calling thread holds the reader side
    // without the writer side: waiting would never end.
    bool WriteLock();
    void WriteUnlock();

    int32_t ReaderCount() const;
    // Reader sides the calling thread holds on this lock.
    int32_t OwnReads() const;

private:
    // Lowers the reader count, waking a writer that waits for the last one.
    void LeaveCount();

    // Held by a writer for its whole operation; readers take it only while
    // a writer is in or waiting.
    std::recursive_mutex entry_lock_;
    std::mutex count_lock_;  // the writer's wait for the readers to leave
    std::condition_variable no_readers_;
    std::atomic<int32_t> readers_{0};
    // A writer is in or waits for the readers inside to leave.
    std::atomic<bool> writing_{false};
    // Writer sides the owning thread holds (touched only by the holder of
    // the entry lock).
    int32_t write_depth_ = 0;
    // The thread inside as the writer, the default id when none is. Only
    // that thread stores its own id (and takes it away again), so a thread
    // that loads it, even relaxed, finds its own id exactly when it is
    // the writer.
    std::atomic<std::thread::id> writer_{};
    // Reader sides the writer took while inside (touched only by it).
    int32_t writer_reads_ = 0;
};

class TReadWriteLockR {};
class TReadWriteLockW {};

template <class Side>
class autolock;

template <>
class autolock<TReadWriteLockR> {
public:
    explicit autolock(TReadWriteLock* lock) : lock_(lock) {
        if (lock_) lock_->ReadLock();
    }
    ~autolock() {
        if (lock_) lock_->ReadUnlock();
    }
    autolock(const autolock&) = delete;
    autolock& operator=(const autolock&) = delete;

private:
    TReadWriteLock* lock_;
};

template <>
class autolock<TReadWriteLockW> {
public:
    explicit autolock(TReadWriteLock* lock) : lock_(lock) {
        if (lock_ && !lock_->WriteLock()) lock_ = nullptr;
    }
    ~autolock() {
        if (lock_) lock_->WriteUnlock();
    }
    autolock(const autolock&) = delete;
    autolock& operator=(const autolock&) = delete;
    // False when the writer side was refused (the thread holds the reader
    // side); the caller must not change the dictionary then.
    bool locked() const { return lock_ != nullptr; }

private:
    TReadWriteLock* lock_;
};

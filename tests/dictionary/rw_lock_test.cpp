// The reader/writer lock: readers share, a writer waits for the readers
// inside and keeps new ones out, a writer's own reads pass, and a reader
// asking for the writer side is refused instead of waiting for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "dictionary/rw_lock.h"

namespace {

using namespace std::chrono_literals;

TEST(ReadWriteLock, ReadersShareAndAWriterWaitsForTheLastOne) {
    TReadWriteLock lock;
    std::atomic<bool> written{false};
    std::thread writer;
    {
        autolock<TReadWriteLockR> first(&lock);
        std::thread second([&] {
            autolock<TReadWriteLockR> r(&lock);
            EXPECT_EQ(lock.ReaderCount(), 2);  // both inside at once
        });
        second.join();
        writer = std::thread([&] {
            autolock<TReadWriteLockW> w(&lock);
            EXPECT_TRUE(w.locked());
            written = true;
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(written.load());
    }  // `first` leaves here
    writer.join();
    EXPECT_TRUE(written.load());
}

TEST(ReadWriteLock, AReaderWaitsForTheWriter) {
    TReadWriteLock lock;
    std::atomic<bool> read{false};
    std::thread reader;
    {
        autolock<TReadWriteLockW> w(&lock);
        reader = std::thread([&] {
            autolock<TReadWriteLockR> r(&lock);
            read = true;
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(read.load());
    }
    reader.join();
    EXPECT_TRUE(read.load());
}

TEST(ReadWriteLock, WritersOwnReadsAndNestedWritesPass) {
    TReadWriteLock lock;
    autolock<TReadWriteLockW> w(&lock);
    ASSERT_TRUE(w.locked());
    {
        autolock<TReadWriteLockR> r(&lock);
        autolock<TReadWriteLockW> again(&lock);  // an edit inside the search inside the edit
        EXPECT_TRUE(again.locked());
    }
    EXPECT_EQ(lock.ReaderCount(), 0);
}

TEST(ReadWriteLock, AWritersReadThatOutlivesTheWriteKeepsOtherWritersOut) {
    TReadWriteLock lock;
    ASSERT_TRUE(lock.WriteLock());
    lock.ReadLock();  // the writer's own read
    EXPECT_EQ(lock.OwnReads(), 1);
    lock.WriteUnlock();  // the read goes on as anybody's
    EXPECT_EQ(lock.OwnReads(), 1);
    EXPECT_EQ(lock.ReaderCount(), 1);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        autolock<TReadWriteLockW> w(&lock);
        written = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(written.load());
    lock.ReadUnlock();
    writer.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(lock.ReaderCount(), 0);
}

TEST(ReadWriteLock, AReaderAskingForTheWriterSideIsRefused) {
    TReadWriteLock lock;
    {
        autolock<TReadWriteLockR> r(&lock);
        autolock<TReadWriteLockW> w(&lock);
        EXPECT_FALSE(w.locked());
        EXPECT_EQ(lock.OwnReads(), 1);
    }
    autolock<TReadWriteLockW> w(&lock);
    EXPECT_TRUE(w.locked());
}

TEST(ReadWriteLock, ReadersAndWritersNeverMeetUnderLoad) {
    // Readers (some reading twice, as a writer's own searches do not) and
    // writers race: a writer is alone inside, a reader never sees one.
    TReadWriteLock lock;
    std::atomic<int> readers{0}, writers{0}, faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                if ((i + t) % 5 == 0) {
                    autolock<TReadWriteLockW> w(&lock);
                    if (writers.fetch_add(1) != 0 || readers.load() != 0) faults.fetch_add(1);
                    {
                        autolock<TReadWriteLockR> own(&lock);  // the writer's own read
                    }
                    writers.fetch_sub(1);
                } else {
                    autolock<TReadWriteLockR> r(&lock);
                    readers.fetch_add(1);
                    if (writers.load() != 0) faults.fetch_add(1);
                    readers.fetch_sub(1);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(lock.ReaderCount(), 0);
}

}  // namespace

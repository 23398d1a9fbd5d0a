// The reader/writer lock: readers share, a writer waits for the readers
// inside and keeps new ones out, a writer's own reads pass, and a reader
// asking for the writer side is refused instead of waiting for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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

}  // namespace

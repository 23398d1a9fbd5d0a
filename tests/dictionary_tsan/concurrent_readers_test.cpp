// Eight reader threads look up and walk one dictionary through cursors of
// their own while a writer inserts and erases, each side under its half of
// the dictionary's reader/writer lock. Built and run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../dictionary/dic_session.h"
#include "../dictionary/dic_test_util.h"

namespace {

// Padding to seven digits makes text order equal number order, which the walk's key comparison
// relies on: 9 gives "w0000009", which sorts before "w0000010".
std::string Key(uint32_t n) {
    char k[16];
    std::snprintf(k, sizeof k, "w%07u", n);
    return k;
}

TEST(ConcurrentReaders, ReadersAndAWriterShareADictionary) {
    TempFolder tmp;
    DicSession s;
    ASSERT_EQ(s.Create(tmp.File16("c.dic")), 0);
    // Only even numbers are stored, 10000 entries in all, so the readers' random probes meet both
    // present and absent words from the start.
    for (uint32_t i = 0; i < 20000; i += 2) ASSERT_EQ(s.Put(Key(i), u"entry text"), 0);
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, writes{0}, faults{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            std::mt19937 rng(t);
            AllSearchParam cursor;
            Japa entry;
            __tnstrbufA key;
            while (!stop.load(std::memory_order_relaxed)) {
                // The hold lasts one whole iteration, so the cursor that Search and Jump leave
                // behind is still valid for the calls that follow; the writer gets its turn
                // between iterations.
                autolock<TReadWriteLockR> hold(s.dic.lock());
                std::string probe = Key(rng() % 20000);
                const auto* k = reinterpret_cast<const uint8_t*>(probe.c_str());
                int r = s.dic.Search(k, false, &cursor);
                // A result of 1 has to stand at the probe or after it; an earlier key counts as a
                // fault just like a negative result.
                if (r < 0 || (r == 1 && std::string(reinterpret_cast<char*>(cursor.found.key)) < probe)) ++faults;
                if (r == 1 && s.dic.ReadRecord(&entry, &cursor) < 0) ++faults;
                if (s.dic.Jump(k, false, true, &cursor) < 0) ++faults;
                std::string last;
                // Only a step of 1 yields a key and counts towards the 50. Other non-negative
                // results go round again, -2 ends the walk, and any other negative result is a
                // fault.
                for (int n = 0; n < 50;) {
                    int step = s.dic.NextRecord(&key, nullptr, &cursor);
                    if (step == -2) break;
                    if (step < 0) {
                        ++faults;
                        break;
                    }
                    if (step == 1) {
                        // Keys must rise strictly, so a repeated key is a fault as well as a
                        // backward one. The empty start value lets the first key pass.
                        if (std::string(key.c_str()) <= last) ++faults;
                        last = key.c_str();
                        ++n;
                    }
                }
                ++reads;
            }
        });
    }
    std::thread writer([&] {
        std::mt19937 rng(99);
        while (!stop.load(std::memory_order_relaxed)) {
            autolock<TReadWriteLockW> hold(s.dic.lock());
            uint32_t n = rng() % 20000;
            // Odd draws insert and even draws erase: 7 puts "w0000007", 8 erases "w0000008". Draws
            // repeat, so replacing a present word and erasing an absent one must not give a
            // negative result either.
            int r = n % 2 ? s.Put(Key(n), u"added") : s.Erase(Key(n));
            if (r < 0) ++faults;
            ++writes;
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    stop = true;
    // All threads are joined before the counters are judged and the dictionary is closed; the
    // check of the file then reads it with no user left.
    for (auto& r : readers) r.join();
    writer.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(writes.load(), 0);
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(CheckDictionaryFile(tmp.File("c.dic")), "");
}

TEST(ConcurrentReaders, FullTextWalksShareTheTableOfPlainBlocks) {
    // Readers search the same text through the whole dictionary, each walk
    // under one hold of the reader side, while a writer adds and erases
    // entries without it: the walks mark and read the dictionary's table of
    // plain blocks together, and every walk finds the same hits.
    TempFolder tmp;
    DicSession s;
    ASSERT_EQ(s.Create(tmp.File16("f.dic")), 0);
    int expected = 0;
    for (uint32_t i = 0; i < 6000; i += 2) {
        // Every hundredth stored entry holds the word: 0, 200, ... 5800, which makes 30 expected
        // hits.
        const bool holds = i % 200 == 0;
        ASSERT_EQ(s.Put(Key(i), holds ? u"a needle here" : u"entry text"), 0);
        expected += holds;
    }
    std::atomic<bool> stop{false};
    std::atomic<long> walks{0}, faults{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&] {
            AllSearchParam cursor;
            __tnstrW word;
            while (!stop.load(std::memory_order_relaxed)) {
                autolock<TReadWriteLockR> hold(s.dic.lock());
                if (!s.dic.StartSearch(u"needle", 0x3, nullptr, &cursor)) {
                    ++faults;
                    break;
                }
                int hits = 0;
                for (int r; (r = s.dic.NextWord(&word, nullptr, &cursor)) != -2;) {
                    if (r < 0) {
                        ++faults;
                        break;
                    }
                    // Steps that return 0 or another non-negative value are passed over without
                    // counting as hits.
                    hits += r == 1;
                }
                if (hits != expected) ++faults;
                ++walks;
            }
        });
    }
    std::thread writer([&] {
        std::mt19937 rng(7);
        for (int n = 0; n < 200 && !stop.load(std::memory_order_relaxed); ++n) {
            {
                // The inner block ends this hold before the pause below; sleeping with the lock
                // held would shut the readers out.
                autolock<TReadWriteLockW> hold(s.dic.lock());
                // The number is always odd, from 1 to 5999, while the entries stored above are
                // even. The writer therefore never touches an entry with the searched word, and
                // the hit count stays exact.
                uint32_t k = 1 + 2 * (rng() % 3000);
                if ((n % 2 ? s.Put(Key(k), u"added") : s.Erase(Key(k))) < 0) ++faults;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    for (auto& r : readers) r.join();
    writer.join();
    EXPECT_EQ(faults.load(), 0);
    // With six readers, more than six walks means that at least one of them searched again.
    EXPECT_GT(walks.load(), 6);
    ASSERT_EQ(s.Close(), 0);
}

}  // namespace

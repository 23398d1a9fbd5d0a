// The worker that runs a cursor's walk on its own thread: the same hits as
// the walk on the calling thread, and stopping that neither hangs, cuts a
// record short nor loses queued hits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dic_session.h"
#include "dic_test_util.h"
#include "dictionary/all_search_thread.h"
#include "dictionary/hit_batch.h"
#include "dictionary/kstr.h"
#include "platform/event_wait.h"

namespace {

class AllSearchThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(s.Create(tmp.File16("t.dic")), 0);
        // Enough records for several data blocks.
        for (int i = 0; i < 600; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "k%04d", i);
            keys.emplace_back(key);
            ASSERT_EQ(s.Put(key, u"entry " + std::u16string(key, key + 5) + u" with some text to fill blocks"), 0);
        }
    }

    // Steps the worker to its end, collecting hits as the GUI thread does.
    std::vector<std::string> Collect(AllSearchParam& cursor, bool forward, std::vector<std::u16string>* texts = nullptr) {
        std::vector<std::string> hits;
        __tnstrbufA key;
        Japa entry;
        for (;;) {
            int r = s.dic.ThreadedStep(&key, &entry, &cursor, forward);
            if (r == 1) {
                hits.emplace_back(key.c_str());
                if (texts) texts->emplace_back(entry.translation.c_str());
            }
            if (r == -1 || r == -2) {
                last_answer = r;
                break;
            }
            if (r < 0) cursor.worker->WaitReady(1000);
        }
        return hits;
    }

    TempFolder tmp;
    DicSession s;
    std::vector<std::string> keys;
    int last_answer = 0;
};

TEST_F(AllSearchThreadTest, ThreadedWalkYieldsTheHitsOfTheDirectWalkInOrder) {
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    std::vector<std::u16string> texts;
    EXPECT_EQ(Collect(cursor, true, &texts), keys);
    EXPECT_EQ(last_answer, -2);
    ASSERT_EQ(texts.size(), keys.size());
    EXPECT_EQ(texts[17], u"entry k0017 with some text to fill blocks");
    EXPECT_TRUE(cursor.worker->Finished());

    // After its end the next start makes a new thread: backward from the end.
    ASSERT_EQ(s.dic.Jump(nullptr, true, true, &cursor), 0);
    std::vector<std::string> back = Collect(cursor, false);
    EXPECT_EQ(std::vector<std::string>(back.rbegin(), back.rend()), keys);
}

TEST_F(AllSearchThreadTest, AChangedDictionaryEndsTheWorkerWithError44) {
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    ASSERT_TRUE(cursor.EnsureWorker(&s.dic, true));
    ASSERT_TRUE(cursor.worker->WaitReady(5000));
    {
        // The worker walks on: the change takes the writer side, as edits do.
        autolock<TReadWriteLockW> writing(s.dic.lock());
        ASSERT_EQ(s.Put("k0000a", u"new"), 0);
    }
    __tnstrbufA key;
    std::vector<std::string> hits;
    int r;
    while ((r = cursor.worker->Fetch(&key, nullptr)) != -1 && r != -2) {
        if (r == 1) hits.emplace_back(key.c_str());
        if (r < 0) cursor.worker->WaitReady(1000);
    }
    EXPECT_EQ(r, -1);
    EXPECT_EQ(s.dic.error(), 44);
    // The hits found before the change, in order, then the error.
    ASSERT_FALSE(hits.empty());
    EXPECT_LE(hits.size(), static_cast<size_t>(AllSearchThread::kQueueDepth) + 1);
    EXPECT_EQ(hits, std::vector<std::string>(keys.begin(), keys.begin() + static_cast<long>(hits.size())));
    // Set up again, the cursor walks the changed dictionary.
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    EXPECT_EQ(Collect(cursor, true).size(), keys.size() + 1);
}

TEST_F(AllSearchThreadTest, StoppingAWaitingWorkerEndsItAtOnce) {
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    ASSERT_TRUE(cursor.EnsureWorker(&s.dic, true));
    ASSERT_TRUE(cursor.worker->WaitReady(5000));  // first step done; waits for go
    auto before = std::chrono::steady_clock::now();
    cursor.StopThread(true);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_TRUE(cursor.worker->Finished());
    EXPECT_EQ(cursor.worker->State(), 1);
    // Setting the cursor up again stops any worker first; a new start works.
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    EXPECT_EQ(Collect(cursor, true), keys);
}

TEST_F(AllSearchThreadTest, StoppingARunningStepWaitsForItsEnd) {
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    std::atomic<bool> stopped{false};
    std::thread stopper;
    {
        // The writer side keeps the first step waiting for its reader lock.
        autolock<TReadWriteLockW> writing(s.dic.lock());
        ASSERT_TRUE(cursor.EnsureWorker(&s.dic, true));
        EXPECT_FALSE(cursor.worker->WaitReady(50));
        stopper = std::thread([&] {
            cursor.StopThread(true);
            stopped = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(stopped.load());
        EXPECT_EQ(cursor.worker->State(), AllSearchThread::kStepRunning);
    }
    stopper.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_TRUE(cursor.worker->Finished());
    EXPECT_EQ(cursor.worker->State(), 1);  // the step ran to its hit
}

TEST_F(AllSearchThreadTest, AStartAfterAStopWithoutWaitingRunsANewWorker) {
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    ASSERT_TRUE(cursor.EnsureWorker(&s.dic, true));
    ASSERT_TRUE(cursor.worker->WaitReady(5000));  // hits wait, none fetched
    cursor.StopThread(false);
    // The stopped worker is not taken for a running one: a new one goes on
    // after the queued hits, which are handed out first; nothing is lost.
    std::vector<std::string> rest = Collect(cursor, true);
    EXPECT_EQ(last_answer, -2);
    EXPECT_EQ(rest, keys);
}

TEST_F(AllSearchThreadTest, AStepAfterTheWalkEndedReportsItsEndWithoutWalkingAgain) {
    // The GUI thread steps on while the worker has already ended (no hit):
    // its answer waits for the step, and no new worker walks from the end
    // again (each would find the end once more, and the step would see only
    // workers starting up).
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(u"no such text", 0x3, nullptr, &cursor));
    ASSERT_TRUE(cursor.EnsureWorker(&s.dic, true));
    PollUntil([&] { return cursor.worker->Finished(); });
    ASSERT_TRUE(cursor.worker->Finished());
    __tnstrbufA key;
    EXPECT_EQ(s.dic.ThreadedStep(&key, nullptr, &cursor, true), -2);
    // Asked to go the other way, the walk runs again: back over every record.
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    EXPECT_EQ(Collect(cursor, true).size(), keys.size());
    ASSERT_TRUE(cursor.worker->Finished());
    std::vector<std::string> back = Collect(cursor, false);
    EXPECT_EQ(last_answer, -2);
    EXPECT_EQ(back.size(), keys.size());
}

TEST_F(AllSearchThreadTest, BatchesHandOutTheWordsInOrderWithTheLastKey) {
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    std::vector<std::u16string> words;
    __tnstrbufA last;
    int r;
    for (;;) {
        HitBatch batch;
        // A few at a time: batches end inside and across the worker's queue.
        r = s.dic.ThreadedHits(&batch, 5, 7, &last, &cursor, true);
        if (r > 0) {
            ASSERT_EQ(batch.Count(), r);
            for (int k = 0; k < r; ++k) {
                EXPECT_EQ(batch.Dictionary(k), 7);
                words.emplace_back(batch.Word(k), batch.Length(k));
            }
            // The key of the batch's last hit, which the worker decoded.
            EXPECT_EQ(std::string(last.c_str()), keys[words.size() - 1]);
            continue;
        }
        if (r == -1 || r == -2) break;
        cursor.worker->WaitReady(1000);
    }
    EXPECT_EQ(r, -2);
    ASSERT_EQ(words.size(), keys.size());
    // Each the word of its key, as a step decodes it.
    for (size_t k = 0; k < keys.size(); ++k) {
        kstr key(reinterpret_cast<const uint8_t*>(keys[k].c_str()), s.dic.code_context());
        EXPECT_EQ(words[k], std::u16string(key.GetWide()));
    }
}

TEST_F(AllSearchThreadTest, ABatchWalkRunsAheadOfTheTakerAndStepsAndBatchesShareTheQueuedHits) {
    // Nobody takes a hit: the batch walk's queue holds all 600, so the
    // worker reaches the end by itself instead of waiting for room.
    AllSearchParam batchCursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &batchCursor));
    ASSERT_TRUE(batchCursor.EnsureWorker(&s.dic, true, false, true));
    PollUntil([&] { return batchCursor.worker->Finished(); });
    EXPECT_TRUE(batchCursor.worker->Finished());
    EXPECT_GE(batchCursor.worker->Depth(), 600);
    EXPECT_LE(batchCursor.worker->Depth(), AllSearchThread::kBatchQueueDepth);

    // A step walk stopped with hits queued, then taken on in batches, then
    // in steps again: the queue keeps its depth while it holds hits, and
    // every key comes once, in order.
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    ASSERT_TRUE(cursor.EnsureWorker(&s.dic, true));
    ASSERT_TRUE(cursor.worker->WaitReady(5000));
    cursor.StopThread(true);
    EXPECT_EQ(cursor.worker->Depth(), AllSearchThread::kQueueDepth);
    // Each key's word, as a step decodes it.
    auto word_of = [&](const std::string& key) {
        kstr k(reinterpret_cast<const uint8_t*>(key.c_str()), s.dic.code_context());
        return std::u16string(k.GetWide());
    };
    std::vector<std::u16string> got;
    __tnstrbufA last;
    while (got.size() < 300) {
        HitBatch batch;
        const int r = s.dic.ThreadedHits(&batch, 7, 0, &last, &cursor, true);
        ASSERT_NE(r, -1);
        ASSERT_NE(r, -2);
        for (int k = 0; k < r; ++k) got.emplace_back(batch.Word(k), batch.Length(k));
        if (r <= 0) cursor.worker->WaitReady(1000);
    }
    cursor.StopThread(true);
    for (const std::string& key : Collect(cursor, true)) got.push_back(word_of(key));
    EXPECT_EQ(last_answer, -2);
    std::vector<std::u16string> want;
    for (const std::string& key : keys) want.push_back(word_of(key));
    EXPECT_EQ(got, want);
}

TEST_F(AllSearchThreadTest, ABatchQueueGrowsAroundHitsThatWrapItsEndAndKeepsTheirOrder) {
    // A few hits are taken first, so that the queue's start has moved on
    // when it fills and grows: the hits that wrapped past its end must come
    // out after the others, in walk order.
    AllSearchParam cursor;
    ASSERT_TRUE(s.dic.StartSearch(nullptr, 4, nullptr, &cursor));
    auto word_of = [&](const std::string& key) {
        kstr k(reinterpret_cast<const uint8_t*>(key.c_str()), s.dic.code_context());
        return std::u16string(k.GetWide());
    };
    std::vector<std::u16string> got;
    __tnstrbufA last;
    auto take = [&](int most) {
        HitBatch batch;
        const int r = s.dic.ThreadedHits(&batch, most, 0, &last, &cursor, true);
        for (int k = 0; k < r; ++k) got.emplace_back(batch.Word(k), batch.Length(k));
        return r;
    };
    while (got.size() < 40) {
        if (take(40 - static_cast<int>(got.size())) <= 0) cursor.worker->WaitReady(1000);
    }
    PollUntil([&] { return cursor.worker->Finished(); });
    ASSERT_TRUE(cursor.worker->Finished());
    EXPECT_GT(cursor.worker->Depth(), AllSearchThread::kQueueDepth);
    int r;
    while ((r = take(50)) != -1 && r != -2)
        if (r <= 0) cursor.worker->WaitReady(1000);
    EXPECT_EQ(r, -2);
    std::vector<std::u16string> want;
    for (const std::string& key : keys) want.push_back(word_of(key));
    EXPECT_EQ(got, want);
}

TEST(AllSearchThreadState, BeforeTheFirstStart) {
    AllSearchThread worker(nullptr, nullptr);
    EXPECT_EQ(worker.State(), AllSearchThread::kBeforeStart);
    EXPECT_TRUE(worker.Finished());
    EXPECT_FALSE(worker.WaitReady(0));
    worker.Stop(true);  // nothing to stop
}

}  // namespace

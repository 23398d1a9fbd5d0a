/*
 * Exercises a bounded first-in, first-out queue of pointers and a variant whose WaitPut and
 * WaitGet wait for room or for a message. The messages are small numbers cast to pointers, so
 * nothing is allocated, owned or dereferenced. Lower time limits prove that a wait took place;
 * upper ones are wide, since a busy machine may be late.
 */
#include "foundation/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/trace_capture.h"
#include "platform/event_wait.h"

namespace {

using namespace std::chrono_literals;

void* Msg(intptr_t n) { return reinterpret_cast<void*>(n); }
intptr_t Num(void* m) { return reinterpret_cast<intptr_t>(m); }

TEST(TMessageQueue, RefusesWhenFullAndPeeksFromTheOldest) {
    TMessageQueue q(3);
    EXPECT_TRUE(q.Put(Msg(1)));
    EXPECT_TRUE(q.Put(Msg(2)));
    EXPECT_TRUE(q.Put(Msg(3)));
    EXPECT_FALSE(q.Put(Msg(4)));
    EXPECT_EQ(Num(q.Peek(0)), 1);
    EXPECT_EQ(Num(q.Peek(2)), 3);
    EXPECT_EQ(q.Peek(3), nullptr);
    EXPECT_EQ(q.Peek(-1), nullptr);
    void* m = nullptr;
    EXPECT_TRUE(q.Get(&m));
    EXPECT_EQ(Num(m), 1);
    EXPECT_TRUE(q.Put(Msg(4)));
    EXPECT_EQ(Num(q.Peek(0)), 2);
}

// Twelve messages pass through three places, so places are used again. The first message is number
// 0, a null pointer: whether Get found something must be read from its result, not from m.
TEST(TMessageQueue, IndexesWrapAndOrderHolds) {
    TMessageQueue q(3);
    void* m = nullptr;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.Put(Msg(round * 10 + i)));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(q.Get(&m));
            EXPECT_EQ(Num(m), round * 10 + i);
        }
    }
    EXPECT_FALSE(q.Get(&m));
    TMessageQueue none(0);
    EXPECT_FALSE(none.Put(Msg(1)));
}

// Counts Put attempts made by WaitPut.
class CountingQueue : public TSemMessageQueue {
public:
    using TSemMessageQueue::TSemMessageQueue;
    // WaitPut reaches this override through the virtual call, so its tries are counted here.
    bool Put(void* message) override {
        ++attempts;
        return TSemMessageQueue::Put(message);
    }
    int attempts = 0;
};

// One try is made at once and one more per started 10 ms of timeout: 25 gives 1 + 3 = 4 tries, 1
// gives 2 and 0 gives 1. The number in the trace leaves out the first try.
struct WaitPutCase {
    int timeout;
    int attempts;
    const char* trace;
};

class WaitPutAttempts : public ::testing::TestWithParam<WaitPutCase> {};

TEST_P(WaitPutAttempts, RetriesEveryTenMillisecondsThenTraces) {
    TraceCapture traces;
    CountingQueue q(1);
    // The qualified call goes round the counter, so attempts is still 0 when WaitPut starts.
    ASSERT_TRUE(q.TSemMessageQueue::Put(Msg(1)));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.WaitPut(Msg(2), GetParam().timeout));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(q.attempts, GetParam().attempts);
    // A pause of 10 ms follows each try, the last one too: even timeout 0 takes at least 10 ms.
    EXPECT_GE(waited, std::chrono::milliseconds(10 * GetParam().attempts));
    EXPECT_EQ(traces.CountContaining(GetParam().trace), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitPutAttempts,
                         ::testing::Values(WaitPutCase{25, 4, "TSemMessageQueue::WaitPut() - error : 3"},
                                           WaitPutCase{0, 1, "TSemMessageQueue::WaitPut() - error : 0"},
                                           WaitPutCase{1, 2, "TSemMessageQueue::WaitPut() - error : 1"}));

TEST(TSemMessageQueue, WaitPutSucceedsOnceTheConsumerMakesRoom) {
    TSemMessageQueue q(1);
    ASSERT_TRUE(q.Put(Msg(1)));
    std::thread consumer([&] {
        std::this_thread::sleep_for(30ms);
        void* m;
        EXPECT_TRUE(q.WaitGet(&m, kEventWaitMs));
    });
    // -1 sets no time limit; the second message gets in once the consumer has taken the first,
    // after about 30 ms.
    EXPECT_TRUE(q.WaitPut(Msg(2), -1));
    consumer.join();
    EXPECT_EQ(Num(q.Peek(0)), 2);
}

TEST(TSemMessageQueue, WaitGetWaitsOnlyWhenEmpty) {
    TSemMessageQueue q(4);
    void* m = nullptr;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.WaitGet(&m, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
    q.Put(Msg(1));
    q.Put(Msg(2));
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(q.WaitGet(&m, 0));
    EXPECT_EQ(Num(m), 1);
    EXPECT_TRUE(q.WaitGet(&m, 0));  // re-armed: no wait for the second
    EXPECT_EQ(Num(m), 2);
    EXPECT_FALSE(q.WaitGet(&m, 20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST(TSemMessageQueue, ManyProducersOneConsumerLoseNothing) {
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    TSemMessageQueue q(32);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&q, p] {
            // Numbers run from 1 to 2000 with 500 in a row per producer, so (n - 1) / 500 gives
            // the producer back: 500 belongs to 0, 501 to 1. With only 32 places the producers
            // depend on the consumer making room.
            for (int i = 0; i < kEach; ++i) ASSERT_TRUE(q.WaitPut(Msg(1 + p * kEach + i), -1));
        });
    }
    std::vector<int> seen(kProducers * kEach + 1, 0);
    std::vector<int> last(kProducers, 0);
    for (int got = 0; got < kProducers * kEach; ++got) {
        void* m = nullptr;
        ASSERT_TRUE(q.WaitGet(&m, kEventWaitMs));
        int n = static_cast<int>(Num(m));
        ++seen[n];
        int p = (n - 1) / kEach;
        EXPECT_GT(n, last[p]);  // each producer's messages arrive in order
        last[p] = n;
    }
    for (auto& t : producers) t.join();
    for (int n = 1; n <= kProducers * kEach; ++n) ASSERT_EQ(seen[n], 1) << n;
    void* m;
    EXPECT_FALSE(q.Get(&m));
}

TEST(TSemMessageQueue, NonWaitingGetTakesInOrder) {
    TSemMessageQueue q(2);
    void* m = nullptr;
    EXPECT_FALSE(q.Get(&m));
    q.Put(Msg(5));
    q.Put(Msg(6));
    EXPECT_FALSE(q.Put(Msg(7)));
    EXPECT_TRUE(q.Get(&m));
    EXPECT_EQ(Num(m), 5);
    EXPECT_TRUE(q.Get(&m));
    EXPECT_EQ(Num(m), 6);
    EXPECT_FALSE(q.Get(&m));
}

}  // namespace

// TMessageQueue: a bounded first-in first-out ring of message pointers.
// TSemMessageQueue: the same, safe for many producer threads and one
// consumer, with waiting forms of Put and Get.
//
// The queues store pointers only and never own the messages: who frees them
// is the producers' and the consumer's agreement (a worker usually frees
// each message after handling it, and treats a null message as "stop").
// Messages left in a queue at destruction are not freed.
//
// Threads: TMessageQueue is not synchronised. TSemMessageQueue changes its
// ring under a lock; any number of threads may Put or WaitPut; one consumer
// takes messages with WaitGet or with Get, not with both at once (each form
// consumes the "may hold a message" signal its own way).
#pragma once

#include <condition_variable>
#include <mutex>

class TMessageQueue {
public:
    explicit TMessageQueue(int capacity);
    virtual ~TMessageQueue();
    TMessageQueue(const TMessageQueue&) = delete;
    TMessageQueue& operator=(const TMessageQueue&) = delete;

    // False when full (RefuseWhenFull) or without slots; else the message
    // becomes the newest.
    virtual bool Put(void* message);
    // False when empty; else takes the oldest message.
    virtual bool Get(void** message);
    virtual bool RefuseWhenFull() const { return true; }
    // The i-th message from the oldest (0), null out of range; takes nothing.
    void* Peek(int i) const;
    int Count() const { return count; }
    int Capacity() const { return capacity; }

protected:
    int capacity;
    void** slots;
    int read_index = 0;
    int write_index = 0;
    int count = 0;
};

class TSemMessageQueue : public TMessageQueue {
public:
    explicit TSemMessageQueue(int capacity);
    ~TSemMessageQueue() override;

    bool Put(void* message) override;
    bool Get(void** message) override;
    // Put with retries every 10 ms: timeout_ms < 0 without limit, 0 a single
    // attempt, else (timeout_ms + 9) / 10 + 1 attempts; a trace and false
    // when every attempt was refused.
    bool WaitPut(void* message, int timeout_ms);
    // Waits up to timeout_ms (< 0: without limit) for a message and takes it;
    // false only when the time ran out with the queue empty.
    bool WaitGet(void** message, int timeout_ms);

private:
    // A signal of count at most 1 ("the queue may hold a message").
    void Signal();
    bool WaitSignal(int timeout_ms);

    std::mutex signal_mutex_;
    std::condition_variable signal_cv_;
    bool signalled_ = false;
    std::mutex ring_lock_;
};

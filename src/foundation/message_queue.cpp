/*
 * Keeps message pointers in a circular array and adds a locked form whose consumer can sleep until
 * a message arrives. Producers change the ring under ring_lock_ and raise signalled_ after
 * releasing it, so the two mutexes are never held together. WaitGet sleeps on the flag, takes one
 * message and raises the flag again while others remain.
 */
#include "foundation/message_queue.h"

#include <chrono>
#include <new>
#include <thread>

#include "foundation/debug_trace.h"

// A capacity of zero or less, or a failed allocation, ends as capacity 0; Put then refuses at its
// first test, before the modulo could divide by zero.
TMessageQueue::TMessageQueue(int capacity_in) : capacity(capacity_in > 0 ? capacity_in : 0) {
    slots = capacity ? new (std::nothrow) void*[capacity] : nullptr;
    if (!slots) capacity = 0;
}

TMessageQueue::~TMessageQueue() { delete[] slots; }

bool TMessageQueue::Put(void* message) {
    if (capacity == 0 || (count >= capacity && RefuseWhenFull())) return false;
    if (count >= capacity) {
        // Overwrite the oldest (only for queues that do not refuse).
        read_index = (read_index + 1) % capacity;
        // Makes room for the increment below, so a full ring stays at count == capacity.
        --count;
    }
    slots[write_index] = message;
    write_index = (write_index + 1) % capacity;
    ++count;
    return true;
}

bool TMessageQueue::Get(void** message) {
    if (count == 0) return false;
    *message = slots[read_index];
    read_index = (read_index + 1) % capacity;
    --count;
    return true;
}

void* TMessageQueue::Peek(int i) const {
    if (i < 0 || i >= count) return nullptr;
    // With capacity 4 and read_index 3, Peek(2) reads slot (3 + 2) % 4 = 1.
    return slots[(read_index + i) % capacity];
}

TSemMessageQueue::TSemMessageQueue(int capacity_in) : TMessageQueue(capacity_in) {}

TSemMessageQueue::~TSemMessageQueue() = default;

void TSemMessageQueue::Signal() {
    std::lock_guard<std::mutex> hold(signal_mutex_);
    signalled_ = true;
    signal_cv_.notify_one();
}

bool TSemMessageQueue::WaitSignal(int timeout_ms) {
    std::unique_lock<std::mutex> hold(signal_mutex_);
    auto set = [this] { return signalled_; };
    if (timeout_ms < 0) {
        signal_cv_.wait(hold, set);
    } else if (!signal_cv_.wait_for(hold, std::chrono::milliseconds(timeout_ms), set)) {
        return false;
    }
    signalled_ = false;
    return true;
}

bool TSemMessageQueue::Put(void* message) {
    bool put;
    {
        std::lock_guard<std::mutex> hold(ring_lock_);
        put = TMessageQueue::Put(message);
    }
    Signal();
    return put;
}

bool TSemMessageQueue::Get(void** message) {
    bool empty_now;
    {
        std::lock_guard<std::mutex> hold(ring_lock_);
        if (!TMessageQueue::Get(message)) return false;
        empty_now = count == 0;
    }
    if (empty_now) WaitSignal(0);
    return true;
}

bool TSemMessageQueue::WaitGet(void** message, int timeout_ms) {
    // A producer signals after it unlocks the ring, so a signal can arrive
    // for a message that an earlier WaitGet already took: such an empty wake
    // goes back to waiting for the rest of the time instead of answering
    // "nothing" early.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        int left = timeout_ms;
        if (timeout_ms >= 0) {
            auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // A passed deadline must become 0, a plain poll; a negative value would make
            // WaitSignal wait without limit.
            left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
        }
        if (!WaitSignal(left)) return false;
        bool got;
        bool more;
        {
            std::lock_guard<std::mutex> hold(ring_lock_);
            got = TMessageQueue::Get(message);
            more = count > 0;
        }
        // The flag is one bit however many Puts raised it. After three Puts and one WaitGet two
        // messages remain, and without this the next WaitGet could sleep beside them.
        if (more) Signal();
        if (got) return true;
        if (timeout_ms >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
    }
}

bool TSemMessageQueue::WaitPut(void* message, int timeout_ms) {
    // Rounds up to 10 ms steps: 25 gives (25 + 9) / 10 = 3, and as attempt 0 counts too, Put is
    // tried four times.
    long tries = timeout_ms < 0 ? -1 : (static_cast<long>(timeout_ms) + 9) / 10;
    for (long attempt = 0; tries < 0 || attempt <= tries; ++attempt) {
        if (Put(message)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    DebugTrace("TSemMessageQueue::WaitPut() - error : %d", static_cast<int>(tries));
    return false;
}

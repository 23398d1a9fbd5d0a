// TWebSearchCounter: the progress of one pop-up search's web-dictionary
// requests, shared by the search, its result window and the web workers.
// Every holder keeps one reference; the holder that drops the last one
// deletes it (TWebSearchCounterDestructor).
//
// Threads: any; counts and references change only under the lock.
#pragma once

#include <mutex>

class TWebSearchCounter {
public:
    TWebSearchCounter() = default;
    TWebSearchCounter(const TWebSearchCounter&) = delete;
    TWebSearchCounter& operator=(const TWebSearchCounter&) = delete;

    TWebSearchCounter* AddRef();
    // Requests started and still outstanding.
    void Start(int requests);
    void Finish();
    void Read(int* total, int* remaining);
    int References();

private:
    friend void TWebSearchCounterDestructor(TWebSearchCounter* counter);
    ~TWebSearchCounter() = default;

    std::mutex lock_;
    int refs_ = 1;
    int total_ = 0;
    int remaining_ = 0;
};

// Drops one reference; null does nothing.
void TWebSearchCounterDestructor(TWebSearchCounter* counter);

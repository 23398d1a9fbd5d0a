// TWebSearchCounter: the progress of one search's web-dictionary requests,
// shared by the language processor's web-search threads that make it, the
// word list and pop-up search that show it, and their result windows. One
// class for every holder (the processors hand it out through
// TWebSearchCounter**). Every holder keeps one reference; the holder that
// drops the last one (Release, or TWebSearchCounterDestructor) deletes it.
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
    // Drops one reference; the last one deletes the counter.
    void Release();
    // Requests started and still outstanding.
    void Start(int requests);
    void Finish();
    void Read(int* total, int* remaining);
    int References();

private:
    ~TWebSearchCounter() = default;

    std::mutex lock_;
    int refs_ = 1;
    int total_ = 0;
    int remaining_ = 0;
};

// Drops one reference; null does nothing.
void TWebSearchCounterDestructor(TWebSearchCounter* counter);

/*
 * Keeps one search's total and outstanding request counts together with its number of holders, all
 * under one mutex.
 */
#include "langproc/web_search_counter.h"

TWebSearchCounter* TWebSearchCounter::AddRef() {
    std::lock_guard<std::mutex> hold(lock_);
    ++refs_;
    return this;
}

void TWebSearchCounter::Start(int requests) {
    std::lock_guard<std::mutex> hold(lock_);
    total_ += requests;
    remaining_ += requests;
}

void TWebSearchCounter::Finish() {
    std::lock_guard<std::mutex> hold(lock_);
    // Stops at zero, so a surplus finish cannot make the count negative.
    if (remaining_ > 0) --remaining_;
}

void TWebSearchCounter::Read(int* total, int* remaining) {
    std::lock_guard<std::mutex> hold(lock_);
    if (total) *total = total_;
    if (remaining) *remaining = remaining_;
}

int TWebSearchCounter::References() {
    std::lock_guard<std::mutex> hold(lock_);
    return refs_;
}

void TWebSearchCounter::Release() {
    bool last = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        last = --refs_ == 0;
    }
    // Runs after the inner block, because the mutex is a member and must be unlocked before it is
    // destroyed.
    if (last) delete this;
}

void TWebSearchCounterDestructor(TWebSearchCounter* counter) {
    if (counter) counter->Release();
}

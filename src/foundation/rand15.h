// Rand15: the seedable pseudo-random generator that formulas written for a
// 15-bit generator assume (the version checks' 0-48 hour delay, the
// vocabulary test's draws): numbers 0 to 0x7FFF from a linear congruential
// sequence (state = state * 214013 + 2531011; the number is bits 16 to 30
// of the state), so one seed always gives the same numbers.
//
// Threads: an object is used by one thread; there is no shared instance.
#pragma once

#include <cstdint>

class Rand15 {
public:
    static constexpr int kMax = 0x7FFF;

    explicit Rand15(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_;
};

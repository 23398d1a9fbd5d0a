// __mustr: a short-lived view over a caller's text, 8-bit (ANSI code page)
// or UTF-16, that hands out the other form on request. The other form is
// converted once, on the first request, and owned by the view until it is
// destroyed. __mstr is the 8-bit-only sibling.
//
// Ownership: the source is the caller's and must outlive the view; pointers
// from ToNarrow / ToWide are valid while both live.
// Threads: one thread at a time.
#pragma once

#include <cstddef>

class __mustr {
public:
    explicit __mustr(const char* text);
    explicit __mustr(const char16_t* text);
    ~__mustr();
    __mustr(const __mustr&) = delete;
    __mustr& operator=(const __mustr&) = delete;

    // Never null; what the ANSI code page cannot hold becomes '?'.
    const char* ToNarrow();
    const char16_t* ToWide();
    // Source length in code units (bytes or UTF-16 units).
    size_t Length() const { return length_; }

private:
    const void* source_;
    void* converted_ = nullptr;
    size_t length_;
    int kind_;  // 1: the source is 8-bit, 2: UTF-16
};

class __mstr {
public:
    explicit __mstr(const char* text);
    __mstr(const __mstr&) = delete;
    __mstr& operator=(const __mstr&) = delete;
    const char* ToNarrow() const { return source_; }
    size_t Length() const { return length_; }

private:
    const char* source_;
    size_t length_;
};

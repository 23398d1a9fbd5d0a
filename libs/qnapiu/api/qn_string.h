// _QNString: the string object of the interface, one owned UTF-16 buffer,
// always NUL-terminated and never null once made (an empty string holds
// only the NUL). Made and freed only through the library.
//
// Threads: one thread at a time.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

struct _QNString {
    char16_t* text = nullptr;
    size_t length = 0;

    ~_QNString() { delete[] text; }
    // A copy of exactly n units of `source` (none when null); false without
    // memory, the old text then kept.
    bool Assign(const char16_t* source, size_t n) {
        if (!source) n = 0;
        auto* copy = new (std::nothrow) char16_t[n + 1];
        if (!copy) return false;
        if (n) std::memcpy(copy, source, n * sizeof(char16_t));
        copy[n] = u'\0';
        delete[] text;
        text = copy;
        length = n;
        return true;
    }
};

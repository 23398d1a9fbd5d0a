// DicSet: a set of the dictionaries of one open group, passed by value:
// four 32-bit words of bits (bit i of word i/32 selects dictionary i, so at
// most 128) and one trailing flag byte that group operations pass on
// without looking at it. Stored per-dictionary flags of a group use the
// same words.
//
// Invariant: none beyond the layout; bits past a group's dictionary count
// are ignored by whoever reads the set.
#pragma once

#include <cstdint>

struct DicSet {
    static constexpr int kMaxDics = 128;

    uint32_t bits[4] = {0, 0, 0, 0};
    uint8_t flag = 0;

    // Every dictionary selected, flag byte 0.
    static DicSet All() {
        DicSet s;
        for (uint32_t& w : s.bits) w = 0xFFFFFFFFu;
        return s;
    }
    bool Has(int i) const { return i >= 0 && i < kMaxDics && (bits[i / 32] >> (i % 32)) & 1u; }
    void Set(int i, bool on) {
        if (i < 0 || i >= kMaxDics) return;
        uint32_t bit = 1u << (i % 32);
        bits[i / 32] = on ? bits[i / 32] | bit : bits[i / 32] & ~bit;
    }
    bool operator==(const DicSet& other) const = default;
};

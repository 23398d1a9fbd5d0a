// Fuzz target: the BOCU-1 decoder on any bytes with any output capacity.
// The first two bytes of an input give the capacity in units (0-65535),
// the rest are the BOCU-1 bytes. Every entry point decodes them: with an
// input end and without one (up to a NUL), into a caller's buffer of
// exactly capacity + 1 units and into one of its own, with and without a
// mapping function, the string form, and the walk. Any
// write past a buffer, a count above the capacity, a cursor outside the
// input, or two entry points that disagree is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/encodings.h"

namespace {

uint32_t SameCodePoint(uint32_t c) { return c; }

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int capacity = data[0] | (data[1] << 8);
    // The bytes in a block of their own, so that reading past them is seen.
    const size_t n = size - 2;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[n + 1]);
    std::memcpy(bytes.get(), data + 2, n);
    bytes[n] = 0;
    const uint8_t* const begin = bytes.get();
    const uint8_t* const end = begin + n;

    // Decoding stops at the first 00 whatever the end, so every form decodes
    // the bytes before it alike: into two units a byte at most. (The text
    // may hold a unit 0 of its own, from the one-byte form of U+0000.)
    const size_t text_bytes = std::strlen(reinterpret_cast<const char*>(begin));
    const int most = static_cast<int>(2 * text_bytes);
    std::unique_ptr<char16_t[]> whole(new char16_t[2 * text_bytes + 1]);
    const uint8_t* cursor = begin;
    int units = -1;
    Bocu1Decode(&cursor, end, most, whole.get(), &units, nullptr);
    Require(units >= 0 && units <= most && whole[units] == 0);
    const size_t whole_units = static_cast<size_t>(units);
    const uint8_t* nul = nullptr;
    std::unique_ptr<char16_t[]> string(Bocu1DecodeString(begin, &nul));
    Require(string && nul == begin + text_bytes);
    Require(std::memcmp(string.get(), whole.get(), (whole_units + 1) * sizeof(char16_t)) == 0);

    std::unique_ptr<char16_t[]> out(new char16_t[static_cast<size_t>(capacity) + 1]);
    for (CodeMapFunc map : {static_cast<CodeMapFunc>(nullptr), &SameCodePoint}) {
        for (bool bounded : {true, false}) {
            cursor = begin;
            units = -1;
            Bocu1Decode(&cursor, bounded ? end : kNoEndB, capacity, out.get(), &units, map);
            Require(units >= 0 && units <= capacity && out[units] == 0);
            // Left after the last byte taken; a 00 is taken, also the one
            // past the end that stops the unbounded form.
            Require(cursor >= begin && cursor <= (bounded ? end : end + 1));
            const size_t k = static_cast<size_t>(units);
            // The longest prefix of the whole text that fits, whole characters only.
            Require(k <= whole_units && std::memcmp(out.get(), whole.get(), k * sizeof(char16_t)) == 0);
            if (k < whole_units) {
                const bool pair = whole[k] >= 0xD800 && whole[k] <= 0xDBFF && whole[k + 1] >= 0xDC00 && whole[k + 1] <= 0xDFFF;
                Require(k + (pair ? 2 : 1) > static_cast<size_t>(capacity));
            }
        }
    }
    cursor = begin;
    units = -1;
    std::unique_ptr<char16_t[]> made(Bocu1Decode(&cursor, end, capacity, nullptr, &units, nullptr));
    Require(made && units >= 0 && units <= capacity && made[units] == 0);
    Require(std::memcmp(made.get(), whole.get(), static_cast<size_t>(units) * sizeof(char16_t)) == 0);

    // The walk, towards a byte the capacity picks and towards the text's end,
    // stays inside the input.
    for (size_t t : {static_cast<size_t>(capacity) % (text_bytes + 1), text_bytes}) {
        const uint8_t* walked = begin;
        int32_t prev = 0x40, last = -1;
        Bocu1Walk(&walked, begin + t, end, &prev, &last);
        Require(walked >= begin && walked <= end);
    }
    return 0;
}

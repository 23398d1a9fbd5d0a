// BocuNeedle: a byte pre-filter for substring tests over BOCU-1 text, so
// that a full-text search looks at the stored bytes of a field and decodes
// only the few places where the search text may stand.
//
// BOCU-1 codes each code point against the state left by the one before
// it, and that state depends only on that code point (spaces leave it
// alone). So once the first code point of the search text is past, the rest
// of the text has one byte form wherever it stands: every occurrence of the
// text in a field shows those bytes. Folding case gives each unit a few
// variants; the needle keeps, for each byte, the set of bytes the variants
// give, over the longest stretch where that set is small and the state is
// the same for all variants. A text that yields no such stretch (one code
// point, surrogates, control characters) gives no needle.
//
// The needle is a necessary condition only: callers confirm a candidate by
// decoding the part of the field around it (see SegmentAround). That holds
// for text as the encoder writes it; a field with reset bytes inside a word
// (which no encoder writes) is not searched through them.
//
// Threads: built once per search, then only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BocuNeedle {
public:
    static constexpr int kMaxBytes = 32;
    static constexpr int kMaxVariants = 4;

    // Builds the needle of the first `length` units of `pattern`, folding
    // case as the case-insensitive finder does (CharLowerW on both sides)
    // when `no_case`. False (and no needle) when the text gives none.
    bool Build(const char16_t* pattern, size_t length, bool no_case);
    void Clear() { length_ = 0; }
    bool usable() const { return length_ > 0; }
    int length() const { return length_; }
    // The needle is the one byte form of all the text after its first unit
    // (`first_unit()`), matched as it stands: the text stands at a place the
    // needle shows exactly when decoding the field up to that place ends on
    // a character boundary with the first unit (and no reset byte between).
    bool covers_tail() const { return tail_; }
    char16_t first_unit() const { return first_unit_; }
    // For a needle that covers its text's tail: false when the bytes before
    // `at` (a place of the needle at or after `begin`, before which nothing
    // is looked at) cannot end the first unit in any state. In some state
    // the unit takes one byte, or a form of two to four bytes whose lead
    // stands that far before `at`; every state gives one of them. An FF
    // right before may be a reset byte after the unit, and is let through.
    bool FirstMayStand(const uint8_t* begin, const uint8_t* at) const {
        const ptrdiff_t room = at - begin;
        if (room < 1) return false;
        if (at[-1] == 0xFF || InSet(first_forms_[0], at[-1])) return true;
        // A longer form shows its lead byte and the byte after it.
        for (int k = 1; k < 4 && k < room; ++k)
            if (InSet(first_forms_[k], at[-1 - k]) && FirstPair(k - 1, at[-1 - k], at[-k])) return true;
        return false;
    }
    // A byte that only a control character (which sets the state to the
    // ASCII one) can be: no lead byte is below 21, and trail bytes use only
    // the controls 01-06, 10-19 and 1C-1F. Decoding may start after it in
    // the state a field starts in.
    static bool IsStateReset(uint8_t b) { return (b >= 0x07 && b <= 0x0F) || b == 0x1A || b == 0x1B; }
    // The place after the last reset byte in [from, at), or `from` without
    // one.
    static const uint8_t* AfterLastReset(const uint8_t* from, const uint8_t* at);

    // Whether the needle's bytes stand at `at` (with room for them), and,
    // with `begin`, the first unit may stand before (FirstMayStand).
    bool Accepts(const uint8_t* at, const uint8_t* begin) const {
        return Matches(at) && (!begin || !tail_ || FirstMayStand(begin, at));
    }
    // Bit k set: the byte may stand at position k of the needle.
    uint32_t Positions(uint8_t b) const { return positions_[b]; }
    // The first place in [from, end) where the needle's bytes stand, or
    // null. With `begin` (at most `from`) a needle that covers its text's
    // tail passes over the places where the first unit cannot stand before
    // it (FirstMayStand with `begin`).
    const uint8_t* Find(const uint8_t* from, const uint8_t* end, const uint8_t* begin = nullptr) const;

    // The stretch of [begin, end) around [at, at + count) between bytes that
    // can only be control characters: decoding starts there in the state
    // the whole field's decoding has, and a search text without control
    // characters never crosses such a byte.
    // The literal texts one of which every match of a regular expression
    // holds: for each top-level alternative its longest run of plain
    // characters outside groups and classes and not under a quantifier.
    // False when the pattern is beyond this reading (escapes, inline
    // options) or an alternative has no such run of two units.
    static bool RequiredLiterals(const char16_t* pattern, std::vector<std::u16string>* out);
    // True when no match of the expression can hold a control character or
    // depend on the text around it: the pattern has no control character,
    // no '.', anchor, escape, negated or named class, and no group opened
    // by "(?" or "(*". Such a match lies between two reset bytes of a field
    // (see SegmentAround).
    static bool StaysBetweenResets(const char16_t* pattern);
    // For an expression without such literals: the longest run of plain
    // ASCII characters and classes of them (as "[0-9a-f]") outside groups
    // and not under a quantifier, in a pattern of one alternative; each
    // position as the set of its units. False when there is none of two
    // positions or the pattern is beyond this reading.
    static bool RequiredClassRun(const char16_t* pattern, std::vector<std::u16string>* out);
    // Builds the needle of such a run: every unit is ASCII, so each
    // position after the first has one byte per unit. False when no
    // position after the first has few enough units to anchor the scan.
    bool BuildClasses(const std::vector<std::u16string>& sets);

    static void SegmentAround(const uint8_t* begin, const uint8_t* end, const uint8_t* at, size_t count,
                              const uint8_t** out_begin, const uint8_t** out_end);

private:
    using ByteSet = uint64_t[4];
    static bool InSet(const ByteSet& set, uint8_t b) { return (set[b >> 6] >> (b & 63)) & 1; }
    bool Matches(const uint8_t* at) const;
    bool Allowed(int k, uint8_t b) const { return InSet(allowed_[k], b); }
    // The first place p + k, for the bits k of `mask` from the lowest, that
    // Accepts takes; null when none does.
    const uint8_t* FirstAccepted(const uint8_t* p, uint64_t mask, const uint8_t* begin) const {
        for (; mask; mask &= mask - 1) {
            const uint8_t* at = p + __builtin_ctzll(mask);
            if (Accepts(at, begin)) return at;
        }
        return nullptr;
    }
    // Fills first_forms_, first_pairs_ and first_one_ for the first unit `u`.
    void CollectFirstForms(char16_t u);
    bool FirstPair(int k, uint8_t lead, uint8_t next) const {
        const size_t bit = size_t{lead} << 8 | next;
        return (first_pairs_[static_cast<size_t>(k) * kPairWords + (bit >> 6)] >> (bit & 63)) & 1;
    }
    // Fills positions_ from allowed_.
    void CollectPositions();
    // The 32-place vector scan where the processor has it: a match, or
    // null with *from moved to where the scan stopped.
    const uint8_t* FindWide(const uint8_t** from, const uint8_t* stop, const uint8_t* begin) const;

    int length_ = 0;
    // The two positions the vector scan tests first: those whose bytes are
    // the least common in text.
    int anchor_[2] = {0, 0};
    // Every position allows one byte only: `values_[k][0]`.
    bool exact_ = false;
    bool tail_ = false;
    char16_t first_unit_ = 0;
    uint8_t exact_bytes_[kMaxBytes] = {};
    // Byte values allowed at each position, as a list (first and last
    // positions, for the vector scan) and as a 256-bit set.
    uint8_t values_[kMaxBytes][kMaxVariants] = {};
    uint8_t value_count_[kMaxBytes] = {};
    ByteSet allowed_[kMaxBytes] = {};
    // first_forms_[0]: the bytes the first unit takes as a one-byte form;
    // [k]: the lead bytes of its (k + 1)-byte forms, over every state.
    ByteSet first_forms_[4] = {};
    // The one-byte forms of the first unit when there are one or two
    // (first_one_count_); 0: none, or more.
    uint8_t first_one_[2] = {};
    int first_one_count_ = 0;
    // For the forms of two, three and four bytes (k = 0, 1, 2), the pairs
    // of their lead and the byte after it: a bit set of 64K bits each,
    // made with first_forms_ (so it is there whenever first_forms_ holds a
    // longer form), for a needle that covers its text's tail.
    static constexpr size_t kPairWords = 65536 / 64;
    std::vector<uint64_t> first_pairs_;
    uint32_t positions_[256] = {};
};

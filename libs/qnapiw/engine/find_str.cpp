/*
 * Searches CP932 text for byte strings and cuts it apart at markers and separators. The FindStr
 * constructor prepares two pattern copies, each with its skip table, and Find takes the pair for
 * exact or folded search. Find works on bytes and may report a match that begins at a trail byte,
 * whereas FindDbcs steps through whole characters with CharAt. The bracket, separator and katakana
 * tests take the codes CharAt yields, and RemoveAnnotations uses them to see where an annotation
 * ends.
 */
#include "engine/find_str.h"

#include <algorithm>
#include <cstring>

#include "engine/japa.h"
#include "foundation/codepage.h"

namespace qnapiw {
namespace {

inline uint8_t Lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// Filled once, on the first call; the array is static, so the pointer stays valid.
const bool* LeadTable() {
    static const auto table = [] {
        static bool t[256];
        for (int i = 0; i < 256; ++i) t[i] = IsDbcsLeadByte(kCp932, static_cast<uint8_t>(i));
        return t;
    }();
    return table;
}

// Both tables pair by position. Entries 0 to 5 are single-byte codes and the rest double-byte,
// which IsFullWidthOpeningBracket relies on. 0x7B stands at 2 and 5, and a lookup answers 2.
constexpr uint16_t kOpening[16] = {0x28,   0x5B,   0x7B,   0xA2,   0x3C,   0x7B,   0x8169, 0x816B,
                                   0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179, 0x8183};
constexpr uint16_t kClosing[16] = {0x29,   0x5D,   0x7D,   0xA3,   0x3E,   0x7D,   0x816A, 0x816C,
                                   0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x8184};

// `from` must not be empty. The search goes on behind the inserted text, so a replacement is never
// replaced again.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

bool IsLeadByte(uint8_t b) { return LeadTable()[b]; }

// i must be below length, as text[i] is read before any check. The bytes 0x81 0x69 give 0x8169 and
// a length of 2.
uint16_t CharAt(const uint8_t* text, size_t length, size_t i, size_t* bytes) {
    if (IsLeadByte(text[i]) && i + 1 < length && text[i + 1] != 0) {
        *bytes = 2;
        return static_cast<uint16_t>(text[i] << 8 | text[i + 1]);
    }
    *bytes = 1;
    return text[i];
}

// The fold flag and the method called later must agree: without it folded_ keeps its capitals,
// which FindFolded's lowered text can never equal.
FindStr::FindStr(std::string_view s, bool fold) {
    n_ = std::min(s.size(), kMaxPattern);
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    // Table entries are bytes: with a 256-byte pattern the default is 0,
    // and the search still moves on by the matched part plus one.
    std::memset(skip_a_, static_cast<int>(n_ & 0xFF), sizeof skip_a_);
    std::memset(skip_b_, static_cast<int>(n_ & 0xFF), sizeof skip_b_);
    std::memcpy(pattern_, p, n_);
    pattern_[n_] = 0;
    if (!fold) {
        // An entry is the distance from a byte's last place to the pattern's end. The final byte
        // is left out, as its distance would be 0. For "abcab" this gives a = 1, c = 2, b = 3 and
        // 5 for the rest.
        for (size_t i = 0; i + 1 < n_; ++i) skip_a_[p[i]] = skip_b_[p[i]] = static_cast<uint8_t>(n_ - i - 1);
        std::memcpy(folded_, pattern_, n_ + 1);
        return;
    }
    // In pattern_ just the single-byte letters are lowered and double-byte characters stay as they
    // are.
    for (size_t i = 0; i < n_;) {
        size_t bytes;
        CharAt(p, n_, i, &bytes);
        if (bytes == 1) {
            if (i + 1 < n_) skip_a_[Lower(p[i])] = static_cast<uint8_t>(n_ - i - 1);
            pattern_[i] = Lower(p[i]);
        } else {
            if (i + 1 < n_) skip_a_[p[i]] = static_cast<uint8_t>(n_ - i - 1);
            if (i + 2 < n_) skip_a_[p[i + 1]] = static_cast<uint8_t>(n_ - i - 2);
        }
        i += bytes;
    }
    // folded_ is lowered byte by byte, trail bytes included, because Find lowers the text the same
    // way without knowing where characters begin.
    for (size_t j = 0; j < n_; ++j) {
        folded_[j] = Lower(p[j]);
        if (j + 1 < n_) skip_b_[folded_[j]] = static_cast<uint8_t>(n_ - j - 1);
    }
    folded_[n_] = 0;
}

template <bool kFold>
const uint8_t* FindStr::Find(const uint8_t* text, size_t length) const {
    if (n_ == 0 || length < n_) return nullptr;
    const uint8_t* pat = kFold ? folded_ : pattern_;
    const uint8_t* skip = kFold ? skip_b_ : skip_a_;
    auto at = [](uint8_t c) { return kFold ? Lower(c) : c; };
    if (n_ == 1) {
        for (size_t i = 0; i < length; ++i)
            if (at(text[i]) == pat[0]) return text + i;
        return nullptr;
    }
    const uint8_t* end = text + length;
    const uint8_t* q = text + n_ - 1;
    while (q < end) {
        size_t m = 0;
        while (m < n_ && at(q[-static_cast<ptrdiff_t>(m)]) == pat[n_ - 1 - m]) ++m;
        if (m == n_) return q - (n_ - 1);
        // m is below n_ here, so miss lies inside the window. Adding m + 1 alone puts the window's
        // end at q + 1, so the search advances even for a skip of 0. For "abcab" with one byte
        // matched and a miss on "x", the skip of 5 moves q on by 4.
        const uint8_t* miss = q - m;
        q = miss + std::max<size_t>(m + 1, skip[at(*miss)]);
    }
    return nullptr;
}

const uint8_t* FindStr::FindFolded(const uint8_t* text, size_t length) const { return Find<true>(text, length); }
const uint8_t* FindStr::FindExact(const uint8_t* text, size_t length) const { return Find<false>(text, length); }

const char* FindDbcs(const char* text, const char* pattern, size_t k) {
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    const auto* p = reinterpret_cast<const uint8_t*>(pattern);
    size_t n = std::strlen(text);
    // This test comes first, so an empty text gives null even for k = 0.
    if (n == 0 || n < k) return nullptr;
    if (k == 0) return text;
    bool letter = (p[0] | 0x20) >= 'a' && (p[0] | 0x20) <= 'z';
    for (size_t i = 0; i + k <= n;) {
        size_t bytes;
        CharAt(t, n, i, &bytes);
        // A quick filter ahead of the full comparison. t[i + 1] is readable because k is at least
        // 2 there and i + k does not pass n.
        bool candidate = t[i] == p[0] && (letter || k < 2 || t[i + 1] == p[1]);
        if (candidate) {
            size_t a = 0;
            while (a < k) {
                size_t pb, tb;
                uint16_t pc = CharAt(p, k, a, &pb);
                uint16_t tc = CharAt(t, n, i + a, &tb);
                // A lead byte that ends the pattern counts alone, so it does not match the same
                // byte where it starts a pair in the text.
                if (pc != tc || pb != tb) break;
                a += pb;
            }
            if (a >= k) return text + i;
        }
        // Stepping by whole characters keeps trail bytes from starting a match: "i" (0x69) is not
        // found inside 0x81 0x69.
        i += bytes;
    }
    return nullptr;
}

bool IsSeparator(uint16_t c) { return c == 0 || c == 0x2C || c == 0xA1 || c == 0xA4 || (c >= 0x8140 && c <= 0x8144); }
bool IsWordDelimiter(uint16_t c) {
    return IsSeparator(c) || c == 9 || c == 10 || c == 13 || c == 0x3B || c == 0x8147;
}
int FindOpeningBracket(uint16_t c) {
    for (int i = 0; i < 16; ++i)
        if (kOpening[i] == c) return i;
    return -1;
}
int FindClosingBracket(uint16_t c) {
    for (int i = 0; i < 16; ++i)
        if (kClosing[i] == c) return i;
    return -1;
}
bool IsFullWidthOpeningBracket(uint16_t c) { return FindOpeningBracket(c) >= 6; }
bool IsKatakana(uint16_t c) { return c >= 0x8340 && c <= 0x8396; }

void RemoveAnnotations(std::string& text, std::string_view marker, std::string_view second, bool katakana) {
    if (marker.empty()) return;
    // Each pass erases at least the marker found and searches again from the front, so the loop
    // ends. With marker "[" the text "cat[x,dog" becomes "catdog".
    for (;;) {
        size_t at = text.find(marker);
        size_t mlen = marker.size();
        if (at == std::string::npos && !second.empty()) {
            at = text.find(second);
            mlen = second.size();
        }
        if (at == std::string::npos) return;
        const auto* t = reinterpret_cast<const uint8_t*>(text.data());
        size_t n = text.size();
        size_t i = at + mlen;
        while (i < n) {
            size_t bytes;
            uint16_t c = CharAt(t, n, i, &bytes);
            // Has to come before IsSeparator, which accepts 0 as well: the NUL stays in the text,
            // while a separator is erased with the annotation.
            if (c == 0) break;
            if (IsSeparator(c)) {
                size_t after = i + bytes;
                size_t nb;
                if (katakana && after < n && IsKatakana(CharAt(t, n, after, &nb))) {
                    i = after;
                    continue;
                }
                i = after;
                break;
            }
            if (IsFullWidthOpeningBracket(c) && c != 0x8173) break;
            i += bytes;
        }
        text.erase(at, i - at);
    }
}

// The body is cleared before the text is copied, so `text` must not view the body's own strings.
void SplitImportedText(std::string_view text, Japa& body, bool split_example, bool convert_breaks) {
    body.Clear();
    std::string translation(text), example;
    size_t at = split_example ? translation.find(" / ") : std::string::npos;
    if (at != std::string::npos) {
        // Splits once: "cat / a / b" gives "cat" and "a / b". The example is taken before the
        // translation is cut short.
        example = translation.substr(at + 3);
        translation.resize(at);
    }
    if (convert_breaks) {
        ReplaceAll(translation, " \\ ", "\r\n");
        ReplaceAll(example, " \\ ", "\r\n");
    }
    body.translation = std::move(translation);
    body.example = std::move(example);
}

}  // namespace qnapiw

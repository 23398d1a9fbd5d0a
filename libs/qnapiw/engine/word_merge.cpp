/*
 * Supplies the shared word-list merge with its view of CP932 text: how bytes become character
 * codes and back, and which codes separate, bracket or lead. Two merges go out through one
 * constant table. The word merge normalises both texts by the merge options and then decodes them;
 * the exact merge passes its texts on untouched. Nothing here keeps state between calls.
 */
#include "engine/word_merge.h"

#include <vector>

#include "engine/aux_files.h"
#include "qnapi/word_list_merge.h"

namespace qnapiw {

namespace {

constexpr uint32_t kSingleByte = 0x02;

// The full-width space 0x8140 separates words but the ASCII space does not, so "ice cream" stays
// one word.
bool IsDelimiter(uint16_t c) { return c == 0 || c == 0x2C || c == 0xA1 || c == 0xA4 || (c >= 0x8140 && c <= 0x8144); }

// Runs parallel to kClose, an opening code and its closing code sharing an index; the tests below
// look only for membership.
constexpr uint16_t kOpen[] = {0x28, 0x5B, 0x7B, 0xA2, 0x3C, 0x7B, 0x8169, 0x816B,
                              0x816D, 0x816F, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179, 0x8183};
constexpr uint16_t kClose[] = {0x29, 0x5D, 0x7D, 0xA3, 0x3E, 0x7D, 0x816A, 0x816C,
                               0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178, 0x817A, 0x8184};

template <bool kSingle>
struct Cp932Codes {
    using Code = uint16_t;
    using Text = std::string;
    static std::string Question() { return "?"; }
    static std::vector<uint16_t> Decode(const std::string& text) {
        std::vector<uint16_t> codes;
        codes.reserve(text.size());
        for (size_t i = 0; i < text.size();) {
            size_t n = 1;
            // The cast to uint8_t keeps bytes from 0x80 up from sign-extending into codes above
            // 0xFF, which Encode would write as two bytes.
            codes.push_back(kSingle ? static_cast<uint8_t>(text[i]) : Cp932CodeAt(text, i, &n));
            i += n;
        }
        return codes;
    }
    static std::string Encode(const std::vector<uint16_t>& codes) {
        std::string out;
        out.reserve(codes.size());
        for (uint16_t c : codes) {
            if (c > 0xFF) out.push_back(static_cast<char>(c >> 8));
            out.push_back(static_cast<char>(c & 0xFF));
        }
        return out;
    }
    // Must agree with the bytes Encode writes for a code, since the merge limits are in bytes.
    static size_t Units(uint16_t c) { return c > 0xFF ? 2 : 1; }
    // Wider than the set NormaliseForMerge collapses: tabs, line ends and semicolons are not
    // turned into commas there.
    static bool IsItemDelimiter(uint16_t c) {
        return IsDelimiter(c) || c == '\t' || c == '\n' || c == '\r' || c == 0x3B || c == 0x8147;
    }
    static bool IsOpenBracket(uint16_t c) {
        for (uint16_t o : kOpen)
            if (o == c) return true;
        return false;
    }
    static bool IsCloseBracket(uint16_t c) {
        for (uint16_t o : kClose)
            if (o == c) return true;
        return false;
    }
    static bool IsLeader(uint16_t c) { return c == 0x8160 || c == 0x8163 || c == 0x8164; }
};

template <bool kSingle>
int MergeWords(const std::string& dst, const std::string& src, size_t limit, std::string* out) {
    return qnapi::WordListMerge<Cp932Codes<kSingle>>::Words(dst, src, limit, out);
}

const MergeLists kLists{
    [](const std::string& dst, const std::string& src, size_t limit, uint32_t flags_a, uint32_t flags_b,
       std::string* out) {
        const bool single = flags_a & kSingleByte;
        const std::string a = NormaliseForMerge(dst, flags_b, single);
        const std::string b = NormaliseForMerge(src, flags_b, single);
        return single ? MergeWords<true>(a, b, limit, out) : MergeWords<false>(a, b, limit, out);
    },
    [](const std::string& dst, const std::string& src, char separator, size_t limit, std::string* out) {
        return qnapi::WordListMerge<Cp932Codes<false>>::Exact(dst, src, std::string(1, separator), limit, out);
    },
};

}  // namespace

const MergeLists& LegacyMergeLists() { return kLists; }

std::string NormaliseForMerge(const std::string& text, uint32_t options, bool single_byte) {
    if (single_byte || !(options & 0x11)) return text;
    std::string out;
    out.reserve(text.size());
    // A delimiter run is held back until a kept character follows, so a run at the end vanishes
    // while one at the start leaves a comma: "a", 0x8141, 0x8140, "b", "," gives "a,b".
    bool pending = false;
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        uint16_t c = Cp932CodeAt(text, i, &n);
        i += n;
        // Done before the delimiter test, so with 0x01 also set the new comma joins the run around
        // it.
        if ((options & 0x10) && (c == 0x819F || c == 0x819C)) c = ',';
        if (options & 0x01) {
            if (c == 0x8160 || c == 0x8163 || c == 0x8164) c = 0x8160;
            if (IsDelimiter(c)) {
                pending = true;
                continue;
            }
            if (pending) out.push_back(',');
            pending = false;
            if (const uint8_t half = HalfWidthOf(c)) c = half;
        }
        if (c > 0xFF) out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

}  // namespace qnapiw

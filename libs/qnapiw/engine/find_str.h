// The search-string matcher of the legacy engine and the small helpers for
// CP932 text around it: FindStr (Boyer-Moore with the bad-character rule
// over 8-bit text, exact or with ASCII letters folded), a double-byte-aware
// substring search, the character classes of the text formats, the removal
// of annotations from a translation and the split of an imported line.
//
// Character codes are 16-bit: a single byte as itself, a double-byte
// character as lead × 256 + trail (lead bytes as the foundation's CP932
// helper tells them).
//
// Threads: a FindStr is read-only after construction; the helpers are
// stateless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qnapiw {

class Japa;

bool IsLeadByte(uint8_t b);
// The code at text[i] and its byte length (a lead byte before a NUL or the
// end counts alone).
uint16_t CharAt(const uint8_t* text, size_t length, size_t i, size_t* bytes);

class FindStr {
public:
    static constexpr size_t kMaxPattern = 256;
    // A longer string is cut to its first 256 bytes.
    FindStr(std::string_view pattern, bool fold_case);
    // Position of the first match in text[0, length), or null.
    const uint8_t* FindFolded(const uint8_t* text, size_t length) const;
    const uint8_t* FindExact(const uint8_t* text, size_t length) const;
    size_t length() const { return n_; }

private:
    template <bool kFold>
    const uint8_t* Find(const uint8_t* text, size_t length) const;

    size_t n_ = 0;
    uint8_t pattern_[kMaxPattern + 1] = {0};
    uint8_t folded_[kMaxPattern + 1] = {0};
    uint8_t skip_a_[256];
    uint8_t skip_b_[256];
};

// First position of `pattern` (k bytes) in the NUL-terminated text that
// starts on a character boundary and matches character by character; the
// text itself for k = 0, null when absent.
const char* FindDbcs(const char* text, const char* pattern, size_t k);

bool IsSeparator(uint16_t code);
bool IsWordDelimiter(uint16_t code);
// Position in the bracket tables (an opening bracket and its closing one
// share it), -1 when the code is none.
int FindOpeningBracket(uint16_t code);
int FindClosingBracket(uint16_t code);
bool IsFullWidthOpeningBracket(uint16_t code);
bool IsKatakana(uint16_t code);

// Removes every annotation that starts with `marker` (or, once the marker
// no longer occurs, with `second`, when given): from the marker to a NUL,
// to just after a separator (a separator followed by katakana does not end
// it when `katakana_continues`), or to just before a full-width opening
// bracket other than 0x8173.
void RemoveAnnotations(std::string& text, std::string_view marker, std::string_view second, bool katakana_continues);

// Fills an entry from one imported line: with `split_example` the part
// before the first " / " is the translation and the rest the example; with
// `convert_breaks` every " \ " becomes CR LF.
void SplitImportedText(std::string_view text, Japa& body, bool split_example, bool convert_breaks);

// The separators of the text formats.
inline constexpr std::string_view kFieldSeparator = " /// ";
inline constexpr std::string_view kMergeSeparator = ",";

}  // namespace qnapiw

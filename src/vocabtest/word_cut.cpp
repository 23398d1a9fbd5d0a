/*
 * Scans its text once from left to right and only asks whether a character is in the opening or
 * the closing set, so kinds may mix: "(x]" counts as a pair. The cuts return copies, while the
 * display form is a view into the argument and must not outlive that text.
 */
#include "vocabtest/word_cut.h"

namespace {

// Each opening bracket with the closing bracket of the same pair, in the
// order of the table.
constexpr char16_t kOpen[] = u"([{\uFF62<\uFF08\u3014\uFF3B\uFF5B\u3008\u300A\u300C\u300E\u3010\uFF1C";
constexpr char16_t kClose[] = u")]}\uFF63>\uFF09\u3015\uFF3D\uFF5D\u3009\u300B\u300D\u300F\u3011\uFF1E";
static_assert(sizeof(kOpen) == sizeof(kClose));

bool InSet(const char16_t* set, char16_t c) {
    for (const char16_t* p = set; *p; ++p)
        if (*p == c) return true;
    return false;
}

}  // namespace

bool IsTestOpenBracket(char16_t c) { return InSet(kOpen, c); }
bool IsTestCloseBracket(char16_t c) { return InSet(kClose, c); }

std::u16string CutTrailingBrackets(std::u16string_view word) {
    size_t cut = std::u16string_view::npos;
    int depth = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        if (IsTestOpenBracket(c)) {
            ++depth;
            // Holds the first bracket of the trailing run. "ab(c)(d)" is cut at 2 and gives "ab",
            // but in "ab (c) (d)" the space between the pairs resets the cut, so only "(d)" goes.
            if (cut == std::u16string_view::npos) cut = i;
        } else if (IsTestCloseBracket(c)) {
            if (depth > 0)
                --depth;
            else
                cut = std::u16string_view::npos;
        } else if (depth == 0) {
            cut = std::u16string_view::npos;
        }
    }
    // A word that is nothing but a bracketed part, such as "(x)", comes out empty, so callers have
    // to test for that.
    return std::u16string(word.substr(0, cut == std::u16string_view::npos ? word.size() : cut));
}

std::u16string CategoryOf(std::u16string_view translation) {
    size_t start = std::u16string_view::npos;
    for (size_t i = 0; i < translation.size(); ++i) {
        const char16_t c = translation[i];
        if (IsTestOpenBracket(c)) {
            // In "a (b [c] d)" the inner bracket moves the start, so the result is "c".
            start = i + 1;
        } else if (IsTestCloseBracket(c) && start != std::u16string_view::npos) {
            return std::u16string(translation.substr(start, i - start));
        }
    }
    return {};
}

std::u16string_view DisplayForm(std::u16string_view word) {
    const size_t tab = word.find(u'\t');
    return tab == std::u16string_view::npos ? word : word.substr(tab + 1);
}

/*
 * Walks a text run by run and looks each candidate up in a dictionary group, first as an exact
 * headword, then by longest match. A match may cover only the front of a run, and the scan then
 * goes on inside it.
 */
#include "groups/unknown_words.h"

#include <unicode/uchar.h>

#include <string>

#include "groups/multi_qarn.h"
#include "langproc/match_info.h"
#include "langproc/word_char.h"

int MatchDictionaryWord(MultiQarn* group, const char16_t* word, uint32_t flags, MatchArray* matches) {
    if (!group || !word || !*word) return 0;
    int length = static_cast<int>(std::char_traits<char16_t>::length(word));
    if (group->CheckPrefix(word) == 3) {
        if (matches) matches->Add(new MATCHINFO(word, 0, 1));
        return length;
    }
    TLangProc* processor = group->GetLangProc();
    if (!processor) return 0;
    // For example, flags 0x31 become 0x40000001: three bits are cleared, one is set and the rest
    // pass through.
    uint32_t search_flags = (flags & ~(0x10u | 0x20u | 0x20000u)) | 0x40000000u;
    MatchArray own;
    return processor->SearchLongest(group, word, nullptr, 0, search_flags, matches ? matches : &own);
}

int FindNextUnknownWord(MultiQarn* group, uint32_t flags, const char16_t* text, int* position, int* length) {
    if (!text || !position) return -1;
    int n = static_cast<int>(std::char_traits<char16_t>::length(text));
    int pos = *position < 0 ? 0 : *position;
    while (pos < n) {
        char16_t c = text[pos];
        if (!IsWordChar(c)) {
            ++pos;
            continue;
        }
        int end = pos;
        while (end < n && IsWordChar(text[end])) ++end;
        if (u_isdigit(c)) {
            pos = end;
            continue;
        }
        if (!u_isalpha(c)) {
            ++pos;
            continue;
        }
        std::u16string word(text + pos, text + end);
        int matched = MatchDictionaryWord(group, word.c_str(), flags, nullptr);
        // If "catdog" matches for 3 characters, "dog" is looked up next. Zero and negative answers
        // both make the rest unknown, as does a null group.
        if (matched > 0) {
            pos += matched;
            continue;
        }
        if (length) *length = end - pos;
        *position = end;
        return pos;
    }
    *position = pos;
    return -1;
}

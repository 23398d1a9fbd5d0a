// The bracket pairs of annotated headwords and translations, and the two
// cuts made with them: the trailing bracketed part of a headword (so a
// spelling question asks "word " for "word {x}") and the category of a
// translation (the text inside its first bracket pair), which groups the
// answers of a multiple-choice question. One table serves both.
#pragma once

#include <string>
#include <string_view>

bool IsTestOpenBracket(char16_t c);
bool IsTestCloseBracket(char16_t c);

// The headword without its trailing bracketed part (or run of them, or an
// unclosed one), cut at the opening bracket; a space before it stays.
std::u16string CutTrailingBrackets(std::u16string_view word);

// The text inside the first bracket pair: every opening bracket restarts
// it, the first closing bracket after one ends it; empty without a pair.
std::u16string CategoryOf(std::u16string_view translation);

// The display form of a headword: the part after its first TAB, else all.
std::u16string_view DisplayForm(std::u16string_view word);

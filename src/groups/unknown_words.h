// The spell-check step: the next word of a text that no dictionary of a
// group knows, for the inter-process spell check and the editor's reading
// aids.
//
// MatchDictionaryWord: the length of `word` when it is an exact headword of
// the group (a match of the word itself is appended to `matches` when
// given), else the length the group's language processor's longest-match
// search finds for it (0 for none, -1 for a dictionary error).
// FindNextUnknownWord: from *position on, skips what is not a word, words
// that start with a digit and words the group knows (past the matched
// length); answers the start of the first unknown word, with its length in
// *length and *position just past it, or -1 when none is left.
//
// Threads: whoever may use the group (its cursor lock serialises lookups).
#pragma once

#include <cstdint>

class MultiQarn;
class MatchArray;

int MatchDictionaryWord(MultiQarn* group, const char16_t* word, uint32_t flags, MatchArray* matches);
int FindNextUnknownWord(MultiQarn* group, uint32_t flags, const char16_t* text, int* position, int* length);

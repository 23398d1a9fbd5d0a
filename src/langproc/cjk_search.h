// The character-by-character longest-match search that the processors run
// on Chinese and Japanese text (no spaces between words): from each start
// offset up to the position, the longest run of characters that is a
// headword of the group (or, with the numbered-headword flag, begins
// numbered headwords) and reaches beyond the position.
//
// Threads: every group query is made under the dictionary-access lock.
#pragma once

#include <cstdint>

class MatchArray;
class TLangProc;
class TLangProcGroup;

// Answers the length of the best match from its start, 0 for none, -1 when
// the group failed. filter_numbered: numbered headwords with a long tail
// are left out (the standard processor); false keeps them all.
int CjkLongestMatch(TLangProc* proc, TLangProcGroup* group, const char16_t* text, int pos, uint32_t flags,
                    MatchArray& matches, bool filter_numbered);

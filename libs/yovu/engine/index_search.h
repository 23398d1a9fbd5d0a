// The word-search index of a subbook: a B-tree of 2048-byte pages
// (intermediate pages of greatest keys, leaf pages of plain or grouped
// entries; docs/epwing-books.md). IndexSearch collects the exact matches of
// a key; IncSearch and AllSearch walk the leaves from a key on, one hit a
// call, resumable through the caller's EBSearchInfo.
//
// Bounds: every entry is checked against its page before it is read; the
// tree search and the walk go at most 8 levels deep and read at most a
// fixed number of pages per call, so a page that names itself, or a cycle
// of pages, ends the search with an error instead of a hang.
//
// Threads: one thread at a time (the reader's stream).
#pragma once

#include <cstdint>
#include <string>

#include "yovu.h"

namespace yovu {

class EPWing;

// 0 equal; -1 the entry begins with the key; 1 the key begins with the
// entry; otherwise twice the sign of the byte comparison.
int CompareKey(const uint8_t* key, int key_length, const uint8_t* entry, int entry_length);

// A search text (Shift-JIS, "[XXXX]" for a code) in the book's key form;
// false when it cannot be converted.
bool ConvertSearchString(const char* text, std::string& key, bool jis);

// The index start page for the key, or -1; stores the key into the state
// when one is given.
int64_t PrepareKey(EPWing& reader, EBSearchInfo* state, const char* text, std::string& key);

void IndexSearch(EPWing& reader, const char* text, EBData* hits);
bool IncSearch(EPWing& reader, EBSearchInfo* state, const char* text, EBData* hits);
bool AllSearch(EPWing& reader, EBSearchInfo* state, EBData* hits, bool start);
// The whole-index walk of the default index: every entry once, in the
// tree's order, each handed to the reader's hit handler (OnHit) with a null
// hit list. Start prepares the state at the index root (false without an
// index); each Step answers 1 when the handler answered true, 0 at the end
// of the index, -1 on a damaged page. The state keeps no keys.
bool StartIndexWalk(EPWing& reader, EBSearchInfo* state);
int StepIndexWalk(EPWing& reader, EBSearchInfo* state);
// Frees the state's keys (a walk that ended, or a host done with it).
void ReleaseSearchState(EBSearchInfo* state);

}  // namespace yovu

// HighlightDic: what the engine, the groups and the word-list view use of a
// dictionary's highlight words, the marker-pen marks the user puts on words
// of an entry's translation (kind 1) and example (kind 2). The marks live in
// a companion highlight file of each dictionary; the entry renderer's HLDic
// (render/hl_dic.h) is the one implementation. The dictionary library links
// no rendering code: start-up installs the maker (SetHighlightDicMaker).
//
// Keys are the owning dictionary's headword keys as text. Positions are
// character indexes into the field's text; a mark overlaps the range
// [pos, pos + length] when its position is at most pos + length and pos is
// before its position plus its word's length.
//
// Ownership: a Qarn owns its HighlightDic (at most one) and deletes it when
// it goes. Threads: GUI thread; the highlight dictionary inside is a shared
// dictionary object with the engine's locking.
#pragma once

#include "dictionary/multi_word.h"
#include "foundation/strings.h"

class HighlightDic : public MultiWordHighlight {
public:
    static constexpr int kTranslation = 1;
    static constexpr int kExample = 2;

    // Set by the group on all its dictionaries while search results are
    // written out: background-colour font tags are then written as spans.
    virtual void SetSpanMode(bool on) = 0;
    virtual bool AddMark(const char16_t* key, int kind, int pos, const char16_t* tag, const char16_t* word) = 0;
    // Removes every mark of the kind overlapping the range; true when one went.
    virtual bool RemoveMarks(const char16_t* key, int kind, int pos, int length) = 0;
    virtual bool IsMarked(const char16_t* key, int kind, int pos, int length) = 0;
    // The first overlapping mark's tag text and word.
    virtual bool FindMark(const char16_t* key, int kind, int pos, int length, __tnstrW* tag, __tnstrW* word) = 0;
};

struct HighlightDicMaker {
    // Loads the dictionary's highlight file when there is one; null else.
    HighlightDic* (*load)(const char16_t* dic_name, const char16_t* id_text) = nullptr;
    // The same, creating the file first when it is missing.
    HighlightDic* (*create)(const char16_t* dic_name, const char16_t* id_text) = nullptr;
};
void SetHighlightDicMaker(const HighlightDicMaker& maker);
const HighlightDicMaker& GetHighlightDicMaker();

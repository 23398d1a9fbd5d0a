// DicLangProc: what the dictionary engine and the converter need of a
// language processor, so that neither depends on the processors themselves:
// a reference held while a search uses the processor, the folding of texts
// through its search table (language normalisation of full-text searches),
// the mapping of a text through its main table (the key form a typed text
// searches with), and the key text under which a dictionary stores a
// headword. The processors (TLangProc) implement it; a dictionary gets its
// processor through the hooks of IndexData::SetLangProcHooks.
//
// Ownership: references are counted by the processors' registry; a holder
// gives each one back with Release.
// Threads: folding and key forming may run on search workers while the GUI
// thread uses the processor, so implementations work without shared
// mutable state.
#pragma once

#include "foundation/strings.h"

class DicLangProc {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    // Folds the NUL-terminated `text` in place; the new terminating NUL, or
    // null (text unchanged) when there is no search table.
    virtual char16_t* NormalizeForSearch(char16_t* text) = 0;
    // The text mapped unit by unit through the main table (units mapping to
    // 0 dropped): the key part under which MakeKey stores it. A processor
    // without a main table keeps the text.
    virtual __tnstrW Normalize(const char16_t* text) { return __tnstrW(text ? text : u""); }
    // The key text of a headword ("key TAB word"); a word that holds a TAB
    // already is one. A processor without key forming keeps the word.
    virtual __tnstrW MakeKey(const char16_t* word) { return __tnstrW(word ? word : u""); }

protected:
    ~DicLangProc() = default;
};

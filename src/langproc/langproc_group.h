// TLangProcGroup: what a language processor asks of the dictionary group it
// searches - the headword queries of the longest-match and candidate
// searches, and the irregular-form forwarders. The dictionary group
// (MultiQarn) implements it; tests use an in-memory fake. Every query runs
// over all of the group's dictionaries.
//
// Ownership: the group outlives every search that is given it.
// Threads: a search may run on the pop-up worker thread while the GUI thread
// uses the same group; the standard processor holds the dictionary-access
// lock (LockDicAccess) around each query, the Czech, Russian and Ukrainian
// processors do not, so an implementation must be safe for that.
#pragma once

#include "foundation/string_list.h"
#include "foundation/strings.h"

class TLangProc;

class TLangProcGroup {
public:
    virtual ~TLangProcGroup() = default;

    // The group's processor (the processor of its first dictionary), or null.
    virtual TLangProc* GetLangProc() = 0;

    // Prefix state of `text` among the headwords: 3 some headword's key
    // equals it (next character NUL or TAB), 2 a headword continues it with
    // " ", "|" or "s", 1 one continues it otherwise, 0 none begins with it,
    // -1 a dictionary error (GetError, GetErrorDic tell which).
    virtual int CheckPrefix(const char16_t* text) = 0;
    // Appends the distinct headwords made of `text`, "#" and more; true when
    // any were collected.
    virtual bool CollectHashWords(const char16_t* text, tnstrW_vec& words) = 0;
    // Appends the distinct headwords whose key part (up to NUL, TAB or "#")
    // equals `key`, at most 500 per dictionary; true when any were collected.
    virtual bool CollectWords(const char16_t* key, tnstrW_vec& words) = 0;

    // The group's processor's OpenIrregularForms / LookupIrregular.
    virtual bool OpenIrregularForms() = 0;
    virtual bool LookupIrregular(const char16_t* word, __tnstrW& form) = 0;

    // Error number of the dictionary that failed last (else the group's own)
    // and that dictionary's index in the group, -1 when none.
    virtual int GetError() = 0;
    virtual int GetErrorDic() = 0;
};

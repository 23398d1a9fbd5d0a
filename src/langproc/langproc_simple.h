// Processors for dictionaries that need no language processing:
// TLangProcSimple stores words exactly as typed and finds nothing in running
// text; TLangProcSimpleOld is the same under a second registration.
// No tables, no form files. Threads: stateless; safe from any thread.
#pragma once

#include "langproc/langproc_base.h"

class TLangProcSimple : public TLangProcBase {
public:
    bool Open() override { return true; }
    const char16_t* GetLocaleName() override { return u"en-US"; }
    __tnstrW MakeKey(const char16_t* word) override { return __tnstrW(word); }
    __tnstrW Normalize(const char16_t*) override { return __tnstrW(); }
    int SearchCandidates(COMPARE_STRUCT*, const char16_t*, int, char16_t*, MatchArray*) override { return 0; }
    int SearchLongest(TLangProcGroup*, const char16_t*, const char16_t*, int, uint32_t, MatchArray*) override {
        return 0;
    }
};

class TLangProcSimpleOld : public TLangProcSimple {};

// The standard processor family.
// TLangProcStdSub loads the character tables: the main table
// "DefLangProc.ctt" (key forming) and names "SrchPat.ctt" as the search
// table, both in the "LangProc" folder of the program folder; it answers -1
// to both searches and is only ever the base of TLangProcStd.
// TLangProcStd is the English (and, with options, German) processor, locale
// "en-US"; it takes the profile's irregular-form files into its list. Its
// candidate search (langproc_std_search.cpp) and rule engine
// (langproc_std_rules.*) reduce inflected forms; its longest-match search
// (search_longest.cpp) finds the longest headword at a text position. It
// owns the bookkeeping of the web searches started after a lookup
// (TSearchLongestWordExt, web_search_ext.h).
// TLangProcStd0 reorders printable ASCII in dictionary keys through its key
// character map (digits, capitals, small letters, then punctuation);
// TLangProcGen is the standard processor under its own id.
//
// Threads: as TLangProc.
#pragma once

#include <memory>

#include "langproc/langproc_base.h"

class TSearchLongestWordExt;

class TLangProcStdSub : public TLangProcBase {
public:
    bool Open() override;
    int SearchCandidates(COMPARE_STRUCT*, const char16_t*, int, char16_t*, MatchArray*) override { return -1; }
    int SearchLongest(TLangProcGroup*, const char16_t*, const char16_t*, int, uint32_t, MatchArray*) override {
        return -1;
    }
};

class TLangProcStd : public TLangProcStdSub {
public:
    TLangProcStd();
    ~TLangProcStd() override;

    bool IsBusy() override;
    const char16_t* GetLocaleName() override { return u"en-US"; }
    int SearchCandidates(COMPARE_STRUCT* cs, const char16_t* text, int pos, char16_t* phrase,
                         MatchArray* out) override;
    int SearchLongest(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos,
                      uint32_t flags, MatchArray* matches) override;
    int StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request, MatchArray* matches,
                       uint32_t* thread_id, TWebSearchCallback callback, void* data,
                       TWebSearchCounter** counter) override;
    int WebSearchCommand(int command, intptr_t arg) override;
    __tnstrW GetSearchText(const char16_t* text) override { return __tnstrW(text); }
    bool SplitBigrams(const char16_t* text, tnstrW_vec& list) override;
    // Adds the profile's two irregular-form files (resolved again only
    // after a settings change), then opens the list.
    bool OpenIrregularForms() override;

    // Forms the candidate of one rule combination `flags` for the current
    // word of `cs` and confirms it in the group; false only when the lookup
    // failed.
    static bool CompareStd(TLangProc* proc, COMPARE_STRUCT& cs, uint32_t flags);

private:
    std::unique_ptr<TSearchLongestWordExt> web_;
};

class TLangProcStd0 : public TLangProcStd {
public:
    TLangProcStd0();
    static uint32_t CodeToKey(uint32_t code);
    static uint32_t KeyToCode(uint32_t key);
};

class TLangProcGen : public TLangProcStd {};

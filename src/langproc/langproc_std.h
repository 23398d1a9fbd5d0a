// The standard processor family.
// TLangProcStdSub loads the character tables: the main table
// "DefLangProc.ctt" (key forming) and names "SrchPat.ctt" as the search
// table, both in the "LangProc" folder of the program folder; it answers -1
// to both searches and is only ever the base of TLangProcStd.
// TLangProcStd is the English (and, with options, German) processor, locale
// "en-US"; it takes the profile's irregular-form files into its list. Its
// candidate and longest-match searches are not part of it yet: it answers
// -1 to them as TLangProcStdSub does.
// TLangProcStd0 reorders printable ASCII in dictionary keys through its key
// character map (digits, capitals, small letters, then punctuation);
// TLangProcGen is the standard processor under its own id.
//
// Threads: as TLangProc.
#pragma once

#include "langproc/langproc_base.h"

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
    const char16_t* GetLocaleName() override { return u"en-US"; }
    __tnstrW GetSearchText(const char16_t* text) override { return __tnstrW(text); }
    // Adds the profile's two irregular-form files, then opens the list.
    bool OpenIrregularForms() override;
};

class TLangProcStd0 : public TLangProcStd {
public:
    TLangProcStd0();
    static uint32_t CodeToKey(uint32_t code);
    static uint32_t KeyToCode(uint32_t key);
};

class TLangProcGen : public TLangProcStd {};

// SearchCommonStruct: one search condition of a page's search state (its
// main condition or its second one) made ready to test texts: the pattern,
// whether case is ignored (mode bit 0x800), the regular expression when the
// state has one, and normalisation through the language processor's search
// table (mode bit 0x10000, only with a processor). The search driver tests
// each hit's translation with it, entry drawing finds the hits to
// emphasise, and the edit helpers' find command uses it line by line
// (TTextMatcher).
//
// ShowSearchError: the error box for what Prepare answered.
//
// Ownership: the matcher borrows the state's text and expression (the
// state must outlive it), owns its finder and buffers, and holds a
// reference on the processor while it normalises.
// Threads: one thread at a time (the GUI thread for the page's uses).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/regexp_chain.h"
#include "foundation/strings.h"
#include "foundation/text_matcher.h"

class SrchStat;
class TLangProc;
class mtFindStr;

class SearchCommonStruct : public TTextMatcher {
public:
    // Answers of Prepare.
    static constexpr int kReady = 1;
    static constexpr int kCompileError = -1;
    static constexpr int kNoRegExp = -2;

    // The state's second condition with `second`, else its main one.
    SearchCommonStruct(const SrchStat& state, TLangProc* processor, bool second);
    ~SearchCommonStruct() override;
    SearchCommonStruct(const SearchCommonStruct&) = delete;
    SearchCommonStruct& operator=(const SearchCommonStruct&) = delete;

    // A new plain pattern (the finder is made again).
    void SetPattern(const char16_t* text, bool ignore_case);
    // With `compile` and an expression: kNoRegExp when the library cannot
    // be had, kCompileError (errorCode set) when the expression does not
    // compile. Otherwise kReady.
    int Prepare(bool compile);
    // The first hit in `text` (normalised first when asked): with an
    // expression, of the expression for `key` (0: the condition's own; else
    // the first link whose field is 0 or `key`; none: no match), its start
    // and length in matchPos and matchValue2; else of the pattern, its start
    // in matchPos.
    bool Match(const char16_t* text, int key);

    // The text as the condition sees it: a normalised copy (valid until the
    // next call; *length becomes its length) or `text` itself.
    const char16_t* Subject(const char16_t* text, size_t* length);
    // The first occurrence of the pattern in subject[from, length); its
    // start in *at.
    bool FindFrom(const char16_t* subject, size_t length, size_t from, int* at) const;

    // TTextMatcher: the first hit in line[start..).
    bool Match(std::u16string_view line, int start, int* offset, int* length) override;
    int PatternLength() const override { return patternLength; }

    const char16_t* pattern = nullptr;   // the text in use (the state's or normPattern)
    __tnstrW normPattern;
    RegexHitList matches;
    bool ignoreCase = false;
    bool useRegExp = false;
    bool normalise = false;
    QarnRegExp* regExp = nullptr;        // the state's, not owned
    int matchPos = 0;
    int errorCode = 0;
    int patternLength = 0;
    int matchValue2 = 0;
    std::unique_ptr<mtFindStr> finder;
    TLangProc* langProc = nullptr;       // referenced while normalising
    __tnstrW normText;

private:
    void MakeFinder();
    QarnRegExp* ExpressionFor(int key) const;
};

// Result kNoRegExp: box 0x100002B6; kCompileError: box 0x100002B7 + code;
// both under caption 0x100002E8 with the error icon, answering true. Any
// other result shows nothing and answers false.
bool ShowSearchError(void* owner, int result, int code);

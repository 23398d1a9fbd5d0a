// TBregonig: a regular expression evaluated by the run-time loaded
// regular-expression library ("bregonig.dll", the BREGEXP interface of
// bregexp_api.h). A link of a QarnRegExp chain (regexp_chain.h).
//
// Regs: a builder through which the search dialogs set up a chain, one
// builder per term; RegexMatch and RegexCapture: one-call helpers.
//
// Library use: every TBregonig holds at most one use of the library, from
// its successful Load to its Unload (the destructor unloads); the library is
// loaded with the first use and freed with the last, under the loader's
// lock. A missing library, or one lacking a required entry point, makes Load
// false and leaves the feature unavailable; nothing else fails.
//
// Threads: expressions are made and loaded on one thread; a loaded,
// compiled expression is then used by one thread at a time (worker threads
// get clones).
#pragma once

#include <memory>

#include "foundation/bregexp_api.h"
#include "foundation/regexp_chain.h"
#include "foundation/string_list.h"

class TBregonig : public QarnRegExp {
public:
    TBregonig() = default;
    ~TBregonig() override;

    bool Load() override;
    bool Unload() override;
    // This object holds a use of the loaded library.
    bool IsLoaded() const override;
    bool Compile(const char16_t* pattern) override;
    using GenericRexp::Search;
    bool Search(const char16_t* text, size_t length, size_t from) override;
    bool GetMatchRange(int* length, int* start) override;
    bool Captures(const char16_t* pattern, const char16_t* text, tnstrW_vec& list) override;
    std::unique_ptr<GenericRexp> NewInstance() const override;
    int GetError() const override;

    // The library file the next first Load opens: a bare name is looked for
    // beside the program; "bregonig.dll" by default. Set before any use.
    static void SetLibraryName(const char16_t* name);
    // Uses held by all expressions of the process.
    static int LibraryUsers();

private:
    void FreeCompiled();

    bool loaded = false;
    BREGEXP* compiled = nullptr;
    int match_start = 0;
    int match_end = 0;
};

// One builder per term of a chain: the expression of the term (owned while
// the builder holds it), the next builder (owned), the term's connector and
// negation.
class Regs {
public:
    Regs() = default;
    ~Regs();
    Regs(const Regs&) = delete;
    Regs& operator=(const Regs&) = delete;

    // This builder's expression, made and loaded when it has none; null
    // when the library cannot be loaded.
    TBregonig* NewExpression();
    bool IsValid() const { return expression != nullptr; }
    TBregonig* Expression() const { return expression.get(); }
    void Free() { expression.reset(); }
    // Frees the expression unless `keep`; sets or clears the ignore-case
    // option of a kept one.
    void SetIgnoreCase(bool keep, bool on);

    Regs* Next() const { return next.get(); }
    void SetNext(std::unique_ptr<Regs> builder);
    bool connector = false;  // joined to the builder before by OR
    bool negate = false;

    // Links the expressions of this builder and the ones after it into one
    // chain (each gets its builder's connector and negation; builders
    // without an expression are left out) and hands the whole chain to the
    // caller: the builders hold no expression afterwards, so the chain has
    // one owner. Null when no builder has an expression.
    std::unique_ptr<QarnRegExp> BuildChain();

private:
    std::unique_ptr<TBregonig> expression;
    std::unique_ptr<Regs> next;
};

// A one-link chain without options, compiled and matched once; false when
// the library is unavailable or the pattern does not compile or match.
bool RegexMatch(const char16_t* text, const char16_t* pattern);
// The texts of the groups of the first hit of `pattern` in `text`; null
// when the library is unavailable, the pattern does not compile or the text
// does not match.
std::unique_ptr<tnstrW_vec> RegexCapture(const char16_t* text, const char16_t* pattern, bool ignore_case);

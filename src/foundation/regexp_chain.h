// GenericRexp: one link of a chain of regular expressions joined by AND or
// OR, each link optionally negated (a search condition such as "one pattern
// AND NOT another"). The matching engine is the subclass's (TBregonig,
// regexp_binding.h); this class evaluates the chain and collects hits.
//
// QarnRegExp: the dictionary-search form of a link; it also names the
// record field the link applies to (0 every field, 1 headword,
// 2 translation, 32 example, 128 pronunciation), so that one chain can hold
// terms for several fields and a field's test evaluates only its links, and
// it may declare itself unfit for the emphasis of hits.
//
// Evaluation is strictly left to right with no precedence: the first AND
// after a failed link decides false, the first OR after a successful link
// decides true. Whether a hit list is given never changes the answer; with
// one, the chain goes on past a deciding OR only to collect hits.
//
// Ownership: a link owns the rest of the chain (next). Hits are owned by the
// caller's list. Threads: a chain is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/flex_array.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"

// One hit: start and length in UTF-16 units from the start of the text.
struct RegexHit {
    int32_t start = 0;
    int32_t length = 0;
};
using RegexHitList = FlexObjectArray<RegexHit>;

// Deletes a singly linked chain owned through `next` link by link, so that
// a long chain does not recurse in its destructors.
template <typename T>
void DeleteChainIteratively(std::unique_ptr<T> head, std::unique_ptr<T> T::*next) {
    while (head) {
        std::unique_ptr<T> after = std::move((*head).*next);
        head = std::move(after);
    }
}

class GenericRexp {
public:
    static constexpr unsigned kIgnoreCase = 1;

    GenericRexp() = default;
    virtual ~GenericRexp();
    GenericRexp(const GenericRexp&) = delete;
    GenericRexp& operator=(const GenericRexp&) = delete;

    // Takes one use of the engine for this object; Unload gives it back.
    virtual bool Load() = 0;
    virtual bool Unload() = 0;
    virtual bool IsLoaded() const = 0;

    // Compiles every link from this one on with its own pattern; this link,
    // or null at the first link that does not compile.
    virtual GenericRexp* CompileChain();
    // Stores this link's pattern and compiles the chain from here on.
    virtual GenericRexp* SetPattern(const char16_t* pattern);
    // Evaluates the chain over a NUL-terminated text, or one of `length`
    // units. With a hit list, the hits of every successful, non-negated
    // link are appended.
    virtual bool Match(const char16_t* text, RegexHitList* hits, int field_id);
    bool Match(const char16_t* text, size_t length, RegexHitList* hits, int field_id);
    // The first hit of the first link (through Next) whose matched flag is
    // set; false when there is none.
    virtual bool GetMatch(int* length, int* start, int field_id);
    // Appends the texts of groups 1..n of the first hit of `text` (empty
    // texts for groups that took no part), compiling `pattern` first when
    // given. False when compiling or matching fails.
    virtual bool Captures(const char16_t* pattern, const char16_t* text, tnstrW_vec& list) = 0;
    virtual bool Compile(const char16_t* pattern) = 0;
    // Searches [from, length) of the text (what lies before `from` is still
    // seen by anchors); on success keeps the hit for GetMatchRange.
    virtual bool Search(const char16_t* text, size_t length, size_t from) = 0;
    bool Search(const char16_t* text);
    // The kept hit.
    virtual bool GetMatchRange(int* length, int* start) = 0;
    // A new, unloaded object of the same kind.
    virtual std::unique_ptr<GenericRexp> NewInstance() const = 0;
    // The link evaluated after this one for a field (the base ignores the
    // field and answers the next link).
    virtual GenericRexp* Next(int field_id);
    // The error number of the last failure: 1 engine unavailable, 9 pattern
    // rejected.
    virtual int GetError() const = 0;

    // A copy of the chain from this link on, loaded and compiled; null when
    // a copy cannot load the engine.
    std::unique_ptr<GenericRexp> Clone() const;

    void SetOption(unsigned bits, bool on);
    unsigned Options() const { return options; }
    const __tnstrW& Pattern() const { return pattern; }
    bool Matched() const { return matched; }
    // Set: joined to the link before by OR; clear: by AND.
    bool IsOr() const { return connector; }
    void SetOr(bool value) { connector = value; }
    bool IsNegated() const { return negate; }
    void SetNegate(bool value) { negate = value; }
    GenericRexp* NextLink() const { return next.get(); }
    void SetNext(std::unique_ptr<GenericRexp> link);
    std::unique_ptr<GenericRexp> TakeNext() { return std::move(next); }

protected:
    // A loaded copy of this one link (options, pattern, connector, negate
    // and whatever the subclass adds), not yet compiled, without next.
    virtual std::unique_ptr<GenericRexp> CloneLink() const;

private:
    void CollectHits(const char16_t* text, size_t length, RegexHitList& hits);

    __tnstrW pattern;
    bool matched = false;
    unsigned options = 0;
    bool connector = false;
    bool negate = false;
    std::unique_ptr<GenericRexp> next;
};

class QarnRegExp : public GenericRexp {
public:
    int fieldId = 0;

    // The first link after this one whose fieldId is 0 or `field_id`.
    GenericRexp* Next(int field_id) override;
    QarnRegExp* NextForField(int field_id) const;
    // The first link from `link` on (itself included) whose fieldId is 0 or
    // `field_id`; null when none.
    static QarnRegExp* FindFieldNode(QarnRegExp* link, int field_id);
    // GenericRexp::Clone with every link's fieldId (and the head's
    // emphasis declaration) kept.
    std::unique_ptr<QarnRegExp> Clone() const;

    // The expression declares that what it matches is no place to emphasise
    // in a hit's text (a chain whose every link is negated finds entries by
    // what they lack): a search state given it draws its hits plain.
    bool UnfitForEmphasis() const { return unfitForEmphasis; }
    void SetUnfitForEmphasis(bool value) { unfitForEmphasis = value; }

protected:
    std::unique_ptr<GenericRexp> CloneLink() const override;

private:
    bool unfitForEmphasis = false;
};

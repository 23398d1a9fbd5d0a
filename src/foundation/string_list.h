// Owning lists of strings over FlexObjectArray.
//
// tnstrT_vec<S, C>: owns its strings (S = __tnstrW or __tnstrA, C their
// character type), step 16, 16 pointer slots inside the object, so short
// lists never touch the heap for their slots. tnstrW_vec is the UTF-16 form
// used for file lists and word lists.
//
// HistoryArray: a bounded, most-recent-last list of texts: adding a text that
// is already there moves it to the end; adding beyond the maximum drops the
// oldest. Flag bit 0 makes the comparisons ignore case. Subclasses decide
// what part of an item is compared (MakeKey).
//
// Threads: not synchronised; one thread at a time.
#pragma once

#include "foundation/flex_array.h"
#include "foundation/strings.h"

template <typename S, typename C>
class tnstrT_vec : public InlineFlexObjectArray<S, 16> {
public:
    tnstrT_vec() : InlineFlexObjectArray<S, 16>(true) {}

    using InlineFlexObjectArray<S, 16>::Add;
    using InlineFlexObjectArray<S, 16>::Insert;
    // Appends / inserts a copy of `text` (null: the empty string); -1 when
    // the list refuses it.
    int Add(const C* text) {
        S* s = new S(text);
        if (this->Add(s) != 0) {
            delete s;
            return -1;
        }
        return 0;
    }
    int Insert(int index, const C* text) {
        S* s = new S(text);
        if (this->Insert(index, s) != 0) {
            delete s;
            return -1;
        }
        return 0;
    }
    // The text of item i; the empty text for a null item.
    const C* Text(int i) const {
        static const C kEmpty[1] = {};
        S* s = this->Item(i);
        return s ? s->c_str() : kEmpty;
    }
};

using tnstrW_vec = tnstrT_vec<__tnstrW, char16_t>;
using tnstrA_vec = tnstrT_vec<__tnstrA, char>;

// Plain UTF-16 code-unit order of two NUL-terminated texts (null = empty):
// case-sensitive, no locale; the order of the sorted string tables.
int CompareUnitsW(const char16_t* a, const char16_t* b);

// Clears `target` (deleting its strings) and appends a copy of each string of
// `source`; answers the new count.
int AssignStringArray(tnstrW_vec& target, const tnstrW_vec& source);

class HistoryArray : public tnstrW_vec {
public:
    enum : uint32_t { kIgnoreCase = 1u << 0 };

    explicit HistoryArray(int maximum);

    uint32_t Flags() const { return flags; }
    void SetFlags(uint32_t value) { flags = value; }

    // Index of the first item whose key equals the key of `text` (with
    // kIgnoreCase through CompareNoCaseW); -1 when none. Null and empty
    // texts are equal.
    virtual int Find(const char16_t* text);
    // The part of an item's text that comparisons see; the whole text here.
    virtual __tnstrW MakeKey(const char16_t* text);

    // Moves an equal item to the end and replaces it by `item`, or appends
    // `item`, dropping the oldest item when the list is full. Takes `item`
    // on success; on -1 the caller keeps it.
    int Add(__tnstrW* item);
    // The same with a copy of `text`.
    int Add(const char16_t* text);

protected:
    uint32_t flags = 0;
};

// TBiPool: a set of UTF-16 texts kept in ascending code-unit order (plain,
// case-sensitive, no locale) so that a text is found by binary search.
// TBiPoolJ: the same with one value text a key, a sorted text map (the
// irregular-form lists of the language processors: form -> base form).
//
// Ownership: both lists own copies of every text put in.
// Invariants: keys strictly ascending (no two equal); in TBiPoolJ the value
// of key i is value i and both lists have the same count.
// Threads: not synchronised; readers may share a pool nobody changes.
#pragma once

#include "foundation/string_list.h"

class TBiPool {
public:
    // Storage reserved for `n` entries.
    explicit TBiPool(int n);
    virtual ~TBiPool();
    TBiPool(const TBiPool&) = delete;
    TBiPool& operator=(const TBiPool&) = delete;

    // Index of the key equal to `text`, else where it would be inserted.
    virtual int LowerBound(const char16_t* text) const;
    // Index of the equal key, or -1.
    int Find(const char16_t* text) const;
    // Puts a key (no value list here); its index, or -1 when it cannot grow.
    int Add(const char16_t* text);

    int Count() const { return keys.Count(); }
    const tnstrW_vec& Keys() const { return keys; }
    const char16_t* Key(int i) const { return keys.Text(i); }

    // Plain code-unit order of two NUL-terminated texts (null = empty).
    static int Compare(const char16_t* a, const char16_t* b);

protected:
    tnstrW_vec keys;
};

class TBiPoolJ : public TBiPool {
public:
    explicit TBiPoolJ(int n);

    // Puts `key` with `value`, replacing the value of an equal key; answers
    // the key's index, or -1 when the lists cannot grow (nothing changed).
    int Set(const char16_t* key, const char16_t* value);
    // Appends both texts at the end; the caller keeps the order.
    int Append(const char16_t* key, const char16_t* value);

    const tnstrW_vec& Values() const { return values; }
    const char16_t* Value(int i) const { return values.Text(i); }

private:
    tnstrW_vec values;
};

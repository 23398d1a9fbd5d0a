/*
 * Holds texts sorted so that LowerBound serves both lookup and insertion: Find, Add and Set take
 * its index and then test whether the key there is equal. Set keeps keys and values in step,
 * removing a new key again when its value cannot be stored.
 */
#include "foundation/string_pool.h"

TBiPool::TBiPool(int n) { keys.Reserve(n); }

TBiPool::~TBiPool() = default;

int TBiPool::Compare(const char16_t* a, const char16_t* b) { return CompareUnitsW(a, b); }

int TBiPool::LowerBound(const char16_t* text) const {
    // The list holds pointers, so item is the address of a slot, and that slot must hold a
    // non-null string.
    auto compare = [](const void* key, const void* item) {
        return CompareUnitsW(static_cast<const char16_t*>(key), (*static_cast<__tnstrW* const*>(item))->c_str());
    };
    void** base = keys.Items();
    const void* at = FlexBinarySearch(text ? text : u"", base, keys.Count(), sizeof(void*), compare);
    return static_cast<int>(static_cast<void* const*>(at) - base);
}

int TBiPool::Find(const char16_t* text) const {
    int i = LowerBound(text);
    return i < keys.Count() && Compare(keys.Text(i), text) == 0 ? i : -1;
}

int TBiPool::Add(const char16_t* text) {
    int i = LowerBound(text);
    if (i < keys.Count() && Compare(keys.Text(i), text) == 0) return i;
    return keys.Insert(i, text) == 0 ? i : -1;
}

TBiPoolJ::TBiPoolJ(int n) : TBiPool(n) { values.Reserve(n); }

// The order is not checked: a key appended out of place would mislead later binary searches.
int TBiPoolJ::Append(const char16_t* key, const char16_t* value) {
    if (keys.Add(key) != 0) return -1;
    if (values.Add(value) != 0) {
        keys.Delete(keys.Count() - 1);
        return -1;
    }
    return keys.Count() - 1;
}

int TBiPoolJ::Set(const char16_t* key, const char16_t* value) {
    int i = LowerBound(key);
    if (i == keys.Count()) return Append(key, value);
    if (Compare(keys.Text(i), key) == 0) {
        values.Item(i)->tnstrAssign(value ? value : u"");
        return i;
    }
    // With keys go and see, the new key run goes to index 1 in both lists.
    if (keys.Insert(i, key) != 0) return -1;
    if (values.Insert(i, value) != 0) {
        keys.Delete(i);
        return -1;
    }
    return i;
}

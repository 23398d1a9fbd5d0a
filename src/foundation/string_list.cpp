/*
 * Compares and copies texts and keeps a bounded history with the newest text last; both Add forms
 * go through Find, so MakeKey decides what counts as the same text.
 */
#include "foundation/string_list.h"

int CompareUnitsW(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    // Units widen to int, so the difference cannot overflow: "ab" against "abc" gives 0 - 99.
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int AssignStringArray(tnstrW_vec& target, const tnstrW_vec& source) {
    // Clearing comes first, so source must be a different list from target.
    target.Clear();
    for (int i = 0; i < source.Count(); ++i) target.Add(source.Text(i));
    return target.Count();
}

HistoryArray::HistoryArray(int maximum) { max_count = maximum; }

__tnstrW HistoryArray::MakeKey(const char16_t* text) { return __tnstrW(text); }

int HistoryArray::Find(const char16_t* text) {
    __tnstrW key = MakeKey(text);
    for (int i = 0; i < count; ++i) {
        __tnstrW other = MakeKey(Text(i));
        bool equal = (flags & kIgnoreCase) ? CompareNoCaseW(key.c_str(), other.c_str()) == 0
                                           : key.view() == other.view();
        if (equal) return i;
    }
    return -1;
}

int HistoryArray::Add(__tnstrW* item) {
    int i = Find(item ? item->c_str() : nullptr);
    if (i >= 0) {
        // Adding b to a, b, c gives a, c, b, with the new item in place of the old b.
        MoveToEnd(i);
        return Replace(count - 1, item);
    }
    return AddLimited(item);
}

int HistoryArray::Add(const char16_t* text) {
    __tnstrW* item = new __tnstrW(text);
    if (Add(item) != 0) {
        delete item;
        return -1;
    }
    return 0;
}

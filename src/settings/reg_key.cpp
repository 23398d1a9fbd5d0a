/*
 * Builds the compound operations of a settings key from the virtual primitives that a back end
 * supplies: lists, rectangles, number arrays, split 64-bit values, recursive deletion and copying.
 * Lists and rectangles become one separated string, while arrays and split numbers spread over
 * several values with suffixed names. Writing and reading must therefore agree on separators and
 * suffixes, because nothing in the store records them. In the numeric list and array readers, the
 * caller's buffer supplies the defaults for absent elements.
 */
#include "settings/reg_key.h"

#include <string>
#include <vector>

#include "foundation/debug_trace.h"
#include "platform/registry.h"
#include "settings/reg_key_r.h"

namespace {

__tnstrW WithSuffix(const char16_t* name, const char16_t* suffix) {
    __tnstrW s(name);
    s.tnstrAppend(suffix);
    return s;
}

__tnstrW WithNumber(const char16_t* name, int i) {
    std::string digits = std::to_string(i);
    __tnstrW s(name);
    s.tnstrAppend(std::u16string(digits.begin(), digits.end()).c_str());
    return s;
}

}  // namespace

// The digits gather in an unsigned number, so overflow wraps instead of being undefined:
// "4294967295" gives -1. Parsing stops quietly at the first other character, so " -12px" gives
// -12, and null counts as empty text.
int ParseDecimalInt(const char16_t* text) {
    std::u16string_view t(text ? text : u"");
    size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    uint32_t v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) v = v * 10 + static_cast<uint32_t>(t[i] - u'0');
    return static_cast<int>(negative ? 0u - v : v);
}

// The terminating NUL closes the last piece just as a separator does, so "a,,b" gives "a", "" and
// "b", and "a," gives "a" and "".
void SplitStringList(const char16_t* text, tnstrW_vec& list, char16_t separator) {
    list.Clear();
    if (!text || !text[0]) return;
    const char16_t* start = text;
    for (const char16_t* p = text;; ++p) {
        if (*p == separator || *p == 0) {
            __tnstrW item;
            item.tnstrAssign(start, static_cast<size_t>(p - start));
            list.Add(item.c_str());
            if (*p == 0) break;
            start = p + 1;
        }
    }
}

bool TRegKey::DeleteKey(const char16_t* name) {
    if (name && name[0]) {
        TRegKey* child = OpenKey(name, false);
        if (!child) return false;
        // DeleteSubKey takes only a key without sub-keys, so the child is emptied from the bottom
        // up first: its values, then its sub-keys through the nameless call, which comes back here
        // for each of them.
        child->DeleteValue(nullptr);
        child->DeleteKey(nullptr);
        delete child;
        return DeleteSubKey(name);
    }
    tnstrW_vec children;
    // The names are collected before anything is deleted, so the loop does not depend on an
    // enumeration that changes under it.
    EnumKeys(children);
    bool ok = true;
    for (int i = 0; i < children.Count(); ++i) ok = DeleteKey(children.Text(i)) && ok;
    return ok;
}

int64_t TRegKey::ReadInt64Split(const char16_t* name, int64_t def) {
    // The low half is held unsigned, since a half such as 0x80000000 reads as a negative int and
    // would otherwise spread its sign over the high half. Each half falls back to its own part of
    // def separately.
    uint32_t low = static_cast<uint32_t>(ReadInteger(name, static_cast<int>(static_cast<uint32_t>(def))));
    int high = ReadInteger(WithSuffix(name, u"H32"), static_cast<int>(static_cast<uint64_t>(def) >> 32));
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

bool TRegKey::WriteInt64Split(const char16_t* name, int64_t value) {
    uint64_t v = static_cast<uint64_t>(value);
    bool ok = WriteInteger(name, static_cast<int>(static_cast<uint32_t>(v)));
    // For 0x100000002 the plain name holds 2 and the "H32" name holds 1. The high half is written
    // even when the low one failed.
    return WriteInteger(WithSuffix(name, u"H32"), static_cast<int>(static_cast<uint32_t>(v >> 32))) && ok;
}

// A back end that does not override this answers false with an empty list.
bool TRegKey::ReadMultiString(const char16_t* name, tnstrW_vec& list) {
    list.Clear();
    return false;
}

// The result is true even when the value is absent; a missing value and an empty one both give an
// empty list.
bool TRegKey::ReadStringList(const char16_t* name, tnstrW_vec& list, char16_t separator) {
    __tnstrW text = ReadString(name, u"");
    SplitStringList(text.c_str(), list, separator);
    return true;
}

// Nothing is escaped, so an item that contains the separator comes back as several items.
bool TRegKey::WriteStringList(const char16_t* name, const tnstrW_vec& list, char16_t separator) {
    std::u16string joined;
    for (int i = 0; i < list.Count(); ++i) {
        if (i) joined.push_back(separator);
        joined += list.Text(i);
    }
    return WriteString(name, joined.c_str());
}

bool TRegKey::WriteIntList(const char16_t* name, const int* values, int count) {
    std::u16string joined;
    for (int i = 0; i < count; ++i) {
        if (i) joined.push_back(u',');
        std::string d = std::to_string(values[i]);
        joined.append(d.begin(), d.end());
    }
    return WriteString(name, joined.c_str());
}

bool TRegKey::ReadIntList(const char16_t* name, int* values, int count) {
    tnstrW_vec pieces;
    ReadStringList(name, pieces, u',');
    // Elements beyond the stored pieces keep what the caller put there: "5,7" read with a count of
    // 4 changes only the first two. An empty piece gives 0.
    for (int i = 0; i < count && i < pieces.Count(); ++i) {
        values[i] = ParseDecimalInt(pieces.Text(i));
    }
    return true;
}

bool TRegKey::ReadRect(const char16_t* name, RegRect& rect) {
    // The current sides go in as defaults, so a short or missing value leaves the remaining sides
    // as they were.
    int v[4] = {rect.left, rect.top, rect.right, rect.bottom};
    bool ok = ReadIntList(name, v, 4);
    rect = RegRect{v[0], v[1], v[2], v[3]};
    return ok;
}

bool TRegKey::WriteRect(const char16_t* name, const RegRect& rect) {
    int v[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return WriteIntList(name, v, 4);
}

bool TRegKey::ReadIntArray(const char16_t* name, int* values, int n) {
    for (int i = 0; i < n; ++i) {
        // For the name "Pos" the elements are "Pos", "Pos1", "Pos2" and so on.
        __tnstrW value_name = i == 0 ? __tnstrW(name) : WithNumber(name, i);
        if (ValueExists(value_name)) values[i] = ReadInteger(value_name, values[i]);
    }
    return true;
}

bool TRegKey::WriteIntArray(const char16_t* name, const int* values, int n) {
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        __tnstrW value_name = i == 0 ? __tnstrW(name) : WithNumber(name, i);
        ok = WriteInteger(value_name, values[i]) && ok;
    }
    return ok;
}

bool TRegKey::CopyTo(TRegKey* target) {
    tnstrW_vec names;
    if (!EnumValues(names)) return false;
    bool ok = true;
    // The cast relies on IsRegistry being true for TRegKeyR objects alone. Values from any other
    // key carry no type and are copied as text.
    auto* raw = IsRegistry() ? static_cast<TRegKeyR*>(this) : nullptr;
    for (int i = 0; i < names.Count(); ++i) {
        const char16_t* name = names.Text(i);
        if (!raw) {
            ok = target->WriteString(name, ReadString(name, u"")) && ok;
            continue;
        }
        uint32_t type = kRegNone;
        if (!raw->QueryValue(name, &type, nullptr)) {
            DebugTrace("%s:%s:%d", "qnprof", "CopyRegistry", __LINE__);
            continue;
        }
        // Only plain strings and 32-bit numbers cross over; another type is traced and passed by
        // without changing the result.
        if (type == kRegSz) {
            ok = target->WriteString(name, ReadString(name, u"")) && ok;
        } else if (type == kRegDword) {
            ok = target->WriteInteger(name, ReadInteger(name, 0)) && ok;
        } else {
            DebugTrace("%s:%s:%d", "qnprof", "CopyRegistry", __LINE__);
        }
    }
    return ok;
}

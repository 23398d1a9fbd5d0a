// TRegKey: one key of the settings store, with named values (strings,
// 32-bit and 64-bit integers, multi-strings) and sub-keys. Two back ends
// answer the same calls alike: TRegKeyR over the per-user settings tree
// (platform/registry.h) and TRegKeyIni over one section of an INI file
// (reg_key_ini.h). Callers learn which one they hold only by IsRegistry.
//
// Ownership: a key returned by CreateKey or OpenKey belongs to the caller,
// who deletes it. Keys hold no reference to their parent.
// Threads: a key object is used by one thread at a time; the stores below
// serialise their own state, so different key objects may be used from
// different threads.
// Failures are answers: null keys, false, or the caller's default.
#pragma once

#include <cstdint>

#include "foundation/string_list.h"
#include "foundation/strings.h"

struct RegRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class TRegKey {
public:
    virtual ~TRegKey() = default;

    virtual bool IsRegistry() const = 0;
    virtual TRegKey* CreateKey(const char16_t* name) = 0;
    virtual TRegKey* OpenKey(const char16_t* name, bool readOnly) = 0;
    virtual void Close() = 0;
    virtual bool Flush() = 0;
    virtual bool KeyExists(const char16_t* name) = 0;
    virtual bool ValueExists(const char16_t* name) = 0;
    // Both clear the list first.
    virtual bool EnumKeys(tnstrW_vec& list) = 0;
    virtual bool EnumValues(tnstrW_vec& list) = 0;
    // Null or empty name: every value of the key (sub-keys stay).
    virtual bool DeleteValue(const char16_t* name) = 0;
    // Deletes the named sub-key with everything below it; without a name,
    // every sub-key of this key.
    virtual bool DeleteKey(const char16_t* name);
    virtual __tnstrW ReadString(const char16_t* name, const char16_t* def) = 0;
    // A null text deletes the value.
    virtual bool WriteString(const char16_t* name, const char16_t* text) = 0;
    virtual int ReadInteger(const char16_t* name, int def) = 0;
    virtual bool WriteInteger(const char16_t* name, int value) = 0;
    virtual int64_t ReadInt64(const char16_t* name, int64_t def) = 0;
    virtual bool WriteInt64(const char16_t* name, int64_t value) = 0;
    // Two 32-bit integer values: `name` (low half) and `name` + "H32".
    virtual int64_t ReadInt64Split(const char16_t* name, int64_t def);
    virtual bool WriteInt64Split(const char16_t* name, int64_t value);
    virtual bool ReadMultiString(const char16_t* name, tnstrW_vec& list);
    // Deletes one sub-key that has no sub-keys of its own.
    virtual bool DeleteSubKey(const char16_t* name) = 0;

    // Items joined by `separator`; empty pieces are kept.
    bool ReadStringList(const char16_t* name, tnstrW_vec& list, char16_t separator);
    bool WriteStringList(const char16_t* name, const tnstrW_vec& list, char16_t separator);
    // Decimal numbers joined by commas.
    bool WriteIntList(const char16_t* name, const int* values, int count);
    bool ReadIntList(const char16_t* name, int* values, int count);
    bool ReadRect(const char16_t* name, RegRect& rect);
    bool WriteRect(const char16_t* name, const RegRect& rect);
    // Element 0 is `name`, element i the name followed by i.
    bool ReadIntArray(const char16_t* name, int* values, int n);
    bool WriteIntArray(const char16_t* name, const int* values, int n);
    bool ReadInt4(const char16_t* name, int* values) { return ReadIntArray(name, values, 4); }
    bool WriteInt4(const char16_t* name, const int* values) { return WriteIntArray(name, values, 4); }
    // Copies every value of this key (not its sub-keys) into `target`.
    bool CopyTo(TRegKey* target);
};

// The profile reader's integer: optional sign, decimal digits up to the
// first other character, 32-bit wrap-around; no digits gives 0.
int ParseDecimalInt(const char16_t* text);

// Splits `text` at each `separator` into `list` (cleared first); an empty
// text gives no items.
void SplitStringList(const char16_t* text, tnstrW_vec& list, char16_t separator);

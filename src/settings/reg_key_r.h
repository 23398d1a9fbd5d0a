// TRegKeyR: a settings key in the per-user settings tree (RegistryStore of
// platform/registry.h), behaving as a key of the registry does: values keep
// their types, a read does not check the type (a 32-bit read of a longer
// value answers the default), sub-keys enumerate in folded-name order, and
// only an empty key can be deleted by DeleteSubKey.
//
// Ownership: the object owns its handle (store and path); after Close the
// handle is gone and only deletion is allowed. The store outlives every key.
// Threads: one thread at a time per object; the store is thread-safe.
#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"
#include "settings/reg_key.h"

class TRegKeyR : public TRegKey {
public:
    // A handle on `path` below the root of `store` (the root itself when
    // empty), as RegOpenKeyEx would give it.
    TRegKeyR(RegistryStore& store, const std::u16string& path, bool readOnly = false);
    ~TRegKeyR() override;

    // Opens (or with `create` creates) a path below the store's root; null
    // when it does not exist or cannot be made.
    static TRegKeyR* OpenRoot(RegistryStore& store, const char16_t* path, bool create);

    bool IsRegistry() const override { return true; }
    TRegKey* CreateKey(const char16_t* name) override;
    TRegKey* OpenKey(const char16_t* name, bool readOnly) override;
    void Close() override;
    bool Flush() override;
    bool KeyExists(const char16_t* name) override;
    bool ValueExists(const char16_t* name) override;
    bool EnumKeys(tnstrW_vec& list) override;
    bool EnumValues(tnstrW_vec& list) override;
    bool DeleteValue(const char16_t* name) override;
    __tnstrW ReadString(const char16_t* name, const char16_t* def) override;
    bool WriteString(const char16_t* name, const char16_t* text) override;
    int ReadInteger(const char16_t* name, int def) override;
    bool WriteInteger(const char16_t* name, int value) override;
    int64_t ReadInt64(const char16_t* name, int64_t def) override;
    bool WriteInt64(const char16_t* name, int64_t value) override;
    bool ReadMultiString(const char16_t* name, tnstrW_vec& list) override;
    bool DeleteSubKey(const char16_t* name) override;

    // The raw value: its type and bytes, whatever their size.
    bool QueryValue(const char16_t* name, uint32_t* type, std::vector<uint8_t>* data);
    bool SetValue(const char16_t* name, uint32_t type, const uint8_t* data, size_t size);
    bool IsOpen() const { return open_; }
    RegistryStore& Store() const { return *store_; }
    const std::u16string& Path() const { return path_; }

private:
    std::u16string Child(const char16_t* name) const;

    RegistryStore* store_;
    std::u16string path_;
    bool read_only_;
    bool open_ = true;
};

// UTF-16 text as the bytes of a string value (with its NUL), and back (up to
// the first NUL; an odd last byte is dropped).
std::vector<uint8_t> RegStringBytes(const char16_t* text);
std::u16string RegBytesString(const std::vector<uint8_t>& data);

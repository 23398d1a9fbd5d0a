#include "settings/reg_key_r.h"

namespace {

std::u16string Name(const char16_t* name) { return name ? std::u16string(name) : std::u16string(); }

}  // namespace

std::vector<uint8_t> RegStringBytes(const char16_t* text) {
    std::vector<uint8_t> out;
    size_t n = SafeStrLen(text);
    out.reserve(2 * n + 2);
    for (size_t i = 0; i <= n; ++i) {
        char16_t c = i < n ? text[i] : u'\0';
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

std::u16string RegBytesString(const std::vector<uint8_t>& data) {
    std::u16string out;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

TRegKeyR::TRegKeyR(RegistryStore& store, const std::u16string& path, bool readOnly)
    : store_(&store), path_(path), read_only_(readOnly) {}

TRegKeyR::~TRegKeyR() { Close(); }

TRegKeyR* TRegKeyR::OpenRoot(RegistryStore& store, const char16_t* path, bool create) {
    std::u16string p = Name(path);
    int r = create ? store.CreateKey(p) : store.KeyExists(p);
    return r == kRegOk ? new TRegKeyR(store, p) : nullptr;
}

std::u16string TRegKeyR::Child(const char16_t* name) const {
    std::u16string n = Name(name);
    if (path_.empty()) return n;
    if (n.empty()) return path_;
    return path_ + u"\\" + n;
}

TRegKey* TRegKeyR::CreateKey(const char16_t* name) {
    if (!open_ || read_only_) return nullptr;
    std::u16string child = Child(name);
    if (store_->CreateKey(child) != kRegOk) return nullptr;
    return new TRegKeyR(*store_, child, false);
}

TRegKey* TRegKeyR::OpenKey(const char16_t* name, bool readOnly) {
    if (!open_) return nullptr;
    std::u16string child = Child(name);
    if (store_->KeyExists(child) != kRegOk) return nullptr;
    return new TRegKeyR(*store_, child, readOnly);
}

void TRegKeyR::Close() { open_ = false; }

bool TRegKeyR::Flush() { return open_ && store_->Flush() == kRegOk; }

bool TRegKeyR::KeyExists(const char16_t* name) { return open_ && store_->KeyExists(Child(name)) == kRegOk; }

bool TRegKeyR::ValueExists(const char16_t* name) {
    return open_ && store_->QueryValue(path_, Name(name), nullptr, nullptr) == kRegOk;
}

bool TRegKeyR::EnumKeys(tnstrW_vec& list) {
    list.Clear();
    if (!open_) return false;
    std::u16string name;
    for (uint32_t i = 0; store_->EnumKey(path_, i, &name) == kRegOk; ++i) list.Add(name.c_str());
    return true;
}

bool TRegKeyR::EnumValues(tnstrW_vec& list) {
    list.Clear();
    if (!open_) return false;
    RegValueInfo value;
    for (uint32_t i = 0; store_->EnumValue(path_, i, &value) == kRegOk; ++i) list.Add(value.name.c_str());
    return true;
}

bool TRegKeyR::DeleteValue(const char16_t* name) {
    if (!open_ || read_only_) return false;
    if (name && name[0]) return store_->DeleteValue(path_, name) == kRegOk;
    // Names first, then deletion: deleting while enumerating shifts indexes.
    std::vector<std::u16string> names;
    RegValueInfo value;
    for (uint32_t i = 0; store_->EnumValue(path_, i, &value) == kRegOk; ++i) names.push_back(value.name);
    RegistryStore::DeferCommits batch(*store_);
    bool ok = true;
    for (const std::u16string& n : names) ok = store_->DeleteValue(path_, n) == kRegOk && ok;
    return ok;
}

bool TRegKeyR::QueryValue(const char16_t* name, uint32_t* type, std::vector<uint8_t>* data) {
    return open_ && store_->QueryValue(path_, Name(name), type, data) == kRegOk;
}

bool TRegKeyR::SetValue(const char16_t* name, uint32_t type, const uint8_t* data, size_t size) {
    return open_ && !read_only_ && store_->SetValue(path_, Name(name), type, data, size) == kRegOk;
}

__tnstrW TRegKeyR::ReadString(const char16_t* name, const char16_t* def) {
    std::vector<uint8_t> data;
    if (!QueryValue(name, nullptr, &data)) return __tnstrW(def);
    std::u16string text = RegBytesString(data);
    return __tnstrW(std::u16string_view(text));
}

bool TRegKeyR::WriteString(const char16_t* name, const char16_t* text) {
    if (!text) return open_ && !read_only_ && (store_->DeleteValue(path_, Name(name)) == kRegOk || !ValueExists(name));
    std::vector<uint8_t> bytes = RegStringBytes(text);
    return SetValue(name, kRegSz, bytes.data(), bytes.size());
}

int TRegKeyR::ReadInteger(const char16_t* name, int def) {
    std::vector<uint8_t> data;
    if (!QueryValue(name, nullptr, &data) || data.size() > 4) return def;
    uint32_t v = 0;
    for (size_t i = 0; i < data.size(); ++i) v |= static_cast<uint32_t>(data[i]) << (8 * i);
    // A shorter value fills only the low bytes of the default, as a query
    // into the caller's integer does.
    uint32_t mask = data.empty() ? 0u : (0xFFFFFFFFu >> (8 * (4 - data.size())));
    v = (v & mask) | (static_cast<uint32_t>(def) & ~mask);
    return static_cast<int>(v);
}

bool TRegKeyR::WriteInteger(const char16_t* name, int value) {
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
    return SetValue(name, kRegDword, bytes, 4);
}

int64_t TRegKeyR::ReadInt64(const char16_t* name, int64_t def) {
    std::vector<uint8_t> data;
    if (!QueryValue(name, nullptr, &data) || data.size() != 8) return def;
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(data[i]) << (8 * i);
    return static_cast<int64_t>(v);
}

bool TRegKeyR::WriteInt64(const char16_t* name, int64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    return SetValue(name, kRegQword, bytes, 8);
}

bool TRegKeyR::ReadMultiString(const char16_t* name, tnstrW_vec& list) {
    list.Clear();
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (!QueryValue(name, &type, &data) || type != kRegMultiSz) return false;
    std::u16string item;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c != 0) {
            item.push_back(c);
            continue;
        }
        if (item.empty()) break;
        list.Add(item.c_str());
        item.clear();
    }
    if (!item.empty()) list.Add(item.c_str());  // a value without its closing NUL
    return true;
}

bool TRegKeyR::DeleteSubKey(const char16_t* name) {
    if (!open_ || read_only_ || !name || !name[0]) return false;
    return store_->DeleteKey(Child(name)) == kRegOk;
}

#include "settings/reg_profile.h"

#include <cerrno>

#include "foundation/debug_trace.h"
#include "foundation/file_io.h"
#include "settings/reg_key_ini.h"
#include "settings/reg_key_r.h"

namespace {

// An INI settings file is UTF-16LE with a mark: give a new or empty file
// the mark FF FE. Failing here is not an error; later writes report it.
void EnsureUnicodeIni(const __tnstrW& path) {
    int fd = Fio().Open(path.ToUtf8(), kFioRead | kFioWrite | kFioCreate, 0600);
    if (fd < 0) return;
    FileStatInfo info{};
    if (Fio().Stat(fd, &info) == 0 && info.size == 0) {
        static const uint8_t kMark[2] = {0xFF, 0xFE};
        if (WriteFull(fd, kMark, 2) == 0) Fio().Flush(fd);
    }
    Fio().Close(fd);
}

}  // namespace

TRegProfile::TRegProfile(const char16_t* registryPath) : registry_path_(registryPath) {}

TRegProfile::~TRegProfile() { TRegProfile::Close(); }

void TRegProfile::SetRegistryStore(RegistryStore* store) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    store_ = store;
}

bool TRegProfile::SetIniPath(const char16_t* path) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (root_) return false;
    ini_path_ = path;
    return true;
}

bool TRegProfile::IsOpen() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return root_ != nullptr;
}

TRegKey* TRegProfile::RootKey() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return root_.get();
}

__tnstrW TRegProfile::CurrentSectionName() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return section_name_;
}

bool TRegProfile::Open(const char16_t* section, bool create) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return OpenLocked(section, create);
}

bool TRegProfile::OpenRootLocked(bool create) {
    if (!root_) {
        if (!ini_path_.IsEmpty()) {
            EnsureUnicodeIni(ini_path_);
            root_ = std::make_unique<TRegKeyIni>(ini_path_, u"");
        } else {
            RegistryStore& store = store_ ? *store_ : RegistryStore::CurrentUser();
            TRegKeyR* key = TRegKeyR::OpenRoot(store, registry_path_, create);
            if (!key) return false;
            root_.reset(key);
        }
        OnOpen();
    }
    return true;
}

bool TRegProfile::OpenLocked(const char16_t* section, bool create) {
    if (!OpenRootLocked(create)) return false;
    if (!section || !section[0]) {
        CloseSection();
        return true;
    }
    if (section_key_ && section_name_.view() == std::u16string_view(section)) {
        section_thread_ = std::this_thread::get_id();
        return true;
    }
    section_name_ = section;
    section_key_ = nullptr;
    owns_section_key_ = false;
    section_thread_ = std::this_thread::get_id();
    // A section selected before reuses its key object (so alternating
    // selections do not pile up keys); CreateKey still runs, so a section
    // deleted meanwhile is made again.
    TRegKey* fresh = root_->CreateKey(section);
    if (!fresh) return false;
    TRegKey* key = nullptr;
    for (auto& [name, kept] : section_keys_) {
        if (name.view() == std::u16string_view(section)) key = kept.get();
    }
    if (key) {
        delete fresh;
    } else {
        section_keys_.emplace_back(__tnstrW(section), std::unique_ptr<TRegKey>(fresh));
        key = fresh;
    }
    section_key_ = key;
    owns_section_key_ = true;
    return true;
}

void TRegProfile::CloseSection() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The key object itself lives on until Close: another thread may still
    // hold the pointer SelectSection gave it.
    section_key_ = nullptr;
    owns_section_key_ = false;
    section_name_.Clear();
}

void TRegProfile::Close() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    CloseSection();
    section_keys_.clear();
    if (root_) root_->Close();
    root_.reset();
}

TRegKey* TRegProfile::SelectSection(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return OpenLocked(name, true) ? section_key_ : nullptr;
}

TRegKey* TRegProfile::CreateKey(const char16_t* name) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return OpenRootLocked(true) ? root_->CreateKey(name) : nullptr;
}

TRegKey* TRegProfile::OpenKey(const char16_t* name, bool readOnly) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return OpenRootLocked(true) ? root_->OpenKey(name, readOnly) : nullptr;
}

TRegKey* TRegProfile::CurrentKeyLocked(const char16_t* section) {
    if (section) return OpenLocked(section, true) ? section_key_ : nullptr;
    if (section_key_ && section_thread_ != std::this_thread::get_id()) {
        DebugTrace("%s:%s:%d", "profile", "TRegProfile::CurrentKey", __LINE__);
        return nullptr;
    }
    return section_key_;
}

int TRegProfile::ReadInteger(const char16_t* section, const char16_t* name, int def) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    TRegKey* key = CurrentKeyLocked(section);
    return key ? key->ReadInteger(name, def) : def;
}

__tnstrW TRegProfile::ReadString(const char16_t* section, const char16_t* name, const char16_t* def) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    TRegKey* key = CurrentKeyLocked(section);
    return key ? key->ReadString(name, def) : __tnstrW(def);
}

bool TRegProfile::WriteInteger(const char16_t* section, const char16_t* name, int value) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    TRegKey* key = CurrentKeyLocked(section);
    return key && key->WriteInteger(name, value);
}

bool TRegProfile::WriteString(const char16_t* section, const char16_t* name, const char16_t* text) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    TRegKey* key = CurrentKeyLocked(section);
    return key && key->WriteString(name, text);
}

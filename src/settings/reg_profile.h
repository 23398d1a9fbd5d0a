// TRegProfile: the root of one settings store, either a key path below the
// per-user settings tree or one INI file (a non-empty INI path). It opens the
// store on demand, keeps one current section (a first-level key) for quick
// reads and writes, and hands out further keys. RegProfile2 sits between it
// and the application profile and adds nothing.
//
// Ownership: the profile owns its root key and every section key it made;
// SelectSection's answer stays valid until Close (a later selection does not
// delete it, so a pointer held by another thread never dangles). Keys from
// CreateKey/OpenKey belong to the caller.
// Threads: every call takes the profile's lock. The current section is
// per-profile state: a call with a null section name works on the section
// that the same thread selected last; from a thread that did not make the
// current selection it is refused (reads answer the default, writes fail)
// and traced, since another thread may switch sections under it. Calls that
// name their section are atomic and safe from any thread.
// Invariant: the INI path changes only while the profile is closed.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "settings/reg_key.h"

class TRegProfile {
public:
    explicit TRegProfile(const char16_t* registryPath);
    virtual ~TRegProfile();
    TRegProfile(const TRegProfile&) = delete;
    TRegProfile& operator=(const TRegProfile&) = delete;

    // Called once after the root has been opened.
    virtual void OnOpen() {}

    bool Open(const char16_t* section, bool create);
    void Close();
    void CloseSection();
    // Open(name, true); the answer belongs to the profile.
    TRegKey* SelectSection(const char16_t* name);
    // The root's CreateKey / OpenKey, opening the root (with create) when it
    // is closed; the caller owns the answer. Null when the root cannot be
    // opened (or, for OpenKey on the settings tree, no such key).
    TRegKey* CreateKey(const char16_t* name);
    TRegKey* OpenKey(const char16_t* name, bool readOnly);

    // section null: the current section (see Threads above).
    int ReadInteger(const char16_t* section, const char16_t* name, int def);
    __tnstrW ReadString(const char16_t* section, const char16_t* name, const char16_t* def);
    bool WriteInteger(const char16_t* section, const char16_t* name, int value);
    bool WriteString(const char16_t* section, const char16_t* name, const char16_t* text);

    bool IsOpen();
    TRegKey* RootKey();  // null while closed; owned by the profile
    const __tnstrW& IniPath() const { return ini_path_; }
    // Only while closed; answers false (and changes nothing) when open.
    bool SetIniPath(const char16_t* path);
    const __tnstrW& RegistryPath() const { return registry_path_; }
    __tnstrW CurrentSectionName();
    // The store that registry storage uses; the current user's by default.
    void SetRegistryStore(RegistryStore* store);

protected:
    // The section key usable by this thread, or null (traced) when another
    // thread made the current selection. Caller holds mutex_.
    TRegKey* CurrentKeyLocked(const char16_t* section);
    bool OpenLocked(const char16_t* section, bool create);
    bool OpenRootLocked(bool create);

    std::recursive_mutex mutex_;

private:
    __tnstrW ini_path_;
    __tnstrW registry_path_;
    __tnstrW section_name_;
    std::unique_ptr<TRegKey> root_;
    TRegKey* section_key_ = nullptr;
    bool owns_section_key_ = false;
    std::vector<std::pair<__tnstrW, std::unique_ptr<TRegKey>>> section_keys_;  // kept until Close
    std::thread::id section_thread_;
    RegistryStore* store_ = nullptr;
};

class RegProfile2 : public TRegProfile {
public:
    explicit RegProfile2(const char16_t* registryPath) : TRegProfile(registryPath) {}
    ~RegProfile2() override = default;
};

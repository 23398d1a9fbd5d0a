// Profiles for the wizards' tests: each Profile is a settings tree of its
// own in a folder of the test home, with its dictionary folder and working
// folder inside that folder, made current by Use(); the application's group
// list is re-read from it. Helpers make real dictionaries and stored groups.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "dictionary/qarn.h"
#include "foundation/folders.h"
#include "groups/dic_group.h"
#include "inet/skylex_dll.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/temp_home.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

inline std::u16string U16(const std::string& s) { return Utf8ToU16(s); }
inline std::string U8(const __tnstrW& s) { return s.ToUtf8(); }

class Profile {
public:
    explicit Profile(const std::string& folder) : folder_(FreshFolder(folder)) {
        std::filesystem::create_directories(folder_ + "/dic");
        std::filesystem::create_directories(folder_ + "/work");
        store_ = std::make_unique<RegistryStore>(folder_ + "/registry");
    }
    // The profile goes back to the user's (test home's) store.
    ~Profile() {
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(nullptr);
        AppGroups().ReadGroupDicList();
    }
    void Use() {
        IniStore::Instance().Forget("");
        AppProfile().SetRegistryStore(store_.get());
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().Open(nullptr, true);
        AppProfile().WriteString(u"Common", u"DictionaryPath", U16(folder_ + "/dic").c_str());
        AppProfile().WriteString(u"Common", u"WorkingPath", U16(folder_ + "/work").c_str());
        AppGroups().ReadGroupDicList();
    }
    const std::string& folder() const { return folder_; }
    RegistryStore* Store() const { return store_.get(); }
    std::string DicFolder() const { return folder_ + "/dic"; }
    std::string SwdFolder() const { return AppProfile().GetSwdPath(false).ToUtf8(); }
    std::unique_ptr<TRegKey> Key(const char16_t* path) { return std::unique_ptr<TRegKey>(AppProfile().CreateKey(path)); }
    std::unique_ptr<TRegKey> GroupKey(const std::u16string& name) {
        return std::unique_ptr<TRegKey>(Key(u"Group")->CreateKey(name.c_str()));
    }

private:
    std::string folder_;
    std::unique_ptr<RegistryStore> store_;
};

// A native dictionary with one entry per word.
inline bool MakeDictionary(const std::string& path, std::initializer_list<const char16_t*> words = {u"apple"}) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    Qarn* q = FindOrNewQarn(U16(path).c_str());
    if (!q) return false;
    bool ok = q->Create(U16(path).c_str(), u"", 0, 9, -1) == 0;
    for (const char16_t* w : words) {
        Japa entry;
        entry.SetText(u"an entry", false);
        ok = ok && q->Record(w, &entry, false) == 0;
    }
    q->Close();
    q->Release();
    return ok;
}

inline bool OpensAsDictionary(const std::string& path) {
    Qarn* q = FindOrNewQarn(U16(path).c_str());
    bool ok = q && q->Open(U16(path).c_str(), QarnBase::kReadOnly) == 0;
    if (ok) q->Close();
    if (q) q->Release();
    return ok;
}

// Stores a group of the given files in the current profile; its index.
inline int StoreGroup(const std::u16string& name, std::initializer_list<std::string> files) {
    tnstrW_vec list;
    for (const std::string& f : files) list.Add(U16(f).c_str());
    DicNames names;
    names.SetNames(list);
    return AppGroups().Add(new DicGroup(name.c_str()), names);
}

// Every file below a folder, as paths relative to it.
inline std::set<std::string> WalkFiles(const std::string& root) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_directory()) files.insert(std::filesystem::relative(it->path(), root).string());
    }
    return files;
}

// Points the HTTP library at the build's copy.
inline void UseBuiltHttpLibrary() { TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll"); }

/*
 * Finds and opens the program's settings storage and answers settings, folders and file paths from
 * it. SetIniMode chooses the storage, GetCommonKey opens it on first need, and the getters and
 * setters go through that key or a named section. Paths under the settings file's folder are
 * stored relative to it by MakeIniRelative and made full again by MakeIniAbsolute, so that folder
 * can be moved with its contents. mutex_ guards the common key, the mode and the cached flags; it
 * is recursive because the locked methods call one another. The input flags are globals, loaded
 * and saved apart from those caches.
 */
#include "settings/qn_profile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "platform/protected_secret.h"
#include "settings/reg_key_ini.h"
#include "settings/string_lists.h"

// Both words hold one bit per mask that callers pass to GetInputFlags; at start only bit 0 of
// IMECtrl is set.
uint32_t IMECtrl = 1;
uint32_t Zen2Han = 0;

namespace {

constexpr char16_t kRegistryPath[] = u"Software\\Velmora\\QARN2";

// An empty path stays empty: a slash added to it would name the root folder.
void AddSlash(__tnstrW& path) {
    if (!path.IsEmpty() && path.view().back() != u'/') path.tnstrAppend(u"/");
}

__tnstrW Join(const char16_t* folder, const char16_t* name) {
    __tnstrW s(folder);
    AddSlash(s);
    s.tnstrAppend(name);
    return s;
}

// Keeps the trailing slash, which the prefix test in MakeIniRelative relies on: "/a/b.ini" gives
// "/a/", and a name without a slash gives an empty folder.
__tnstrW FolderOf(const char16_t* path) {
    std::u16string_view v(path ? path : u"");
    size_t slash = v.rfind(u'/');
    if (slash == std::u16string_view::npos) return __tnstrW();
    return __tnstrW(v.substr(0, slash + 1));
}

// One level; an existing folder or a failure is fine: callers' file
// operations report what matters.
void MakeFolder(const __tnstrW& path) { ::mkdir(path.ToUtf8().c_str(), 0777); }

bool IsFull(std::u16string_view p) { return !p.empty() && p.front() == u'/'; }

// $HOME, else the account's home folder; empty when neither is known.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // pw_dir points into buffer, so it must be copied into the returned string before this
    // function ends.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// Every missing folder of `path` (a full path) with mode 0700, as the
// desktop's base-folder rules ask of the folders a program makes there.
void MakeFolders(const std::string& path) {
    // Starts at 1 to pass over the root: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);  // EEXIST is fine
}

// "$HOME/..." or "/..." from a user-dirs line's quoted value.
std::string ExpandUserDir(std::string value, const std::string& home) {
    // With home "/home/u", "$HOME/Docs" loses its first five characters and becomes
    // "/home/u/Docs".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
}

// A failed open, stat or read and a file of 65536 bytes or more all give empty text, which the
// caller takes as having no entry.
std::string ReadSmallFile(const std::string& path) {
    int fd = Fio().Open(path, kFioRead);
    if (fd < 0) return {};
    std::string text;
    FileStatInfo info{};
    if (Fio().Stat(fd, &info) == 0 && info.size > 0 && info.size < 65536) {
        text.resize(static_cast<size_t>(info.size));
        if (PReadFull(fd, text.data(), text.size(), 0) != 0) text.clear();
    }
    Fio().Close(fd);
    return text;
}

}  // namespace

// Tries the environment variable, then the line in user-dirs.dirs, then the fallback under HOME.
// The first that yields a value is final: when its folder does not exist the result is empty and
// the later ones are not tried.
__tnstrW GetXdgUserFolder(const char* variable, const char* fallback) {
    std::string found;
    const char* home_env = std::getenv("HOME");
    std::string home = home_env ? home_env : "";
    std::string key = std::string(variable) + "=\"";
    if (const char* value = std::getenv(variable); value && value[0] == '/') {
        found = value;
    } else {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        std::string dirs = (config && config[0] == '/') ? std::string(config) : home + "/.config";
        std::string text = ReadSmallFile(dirs + "/user-dirs.dirs");
        size_t at = text.find(key);
        // The key must begin a line, so a commented-out entry or a longer name ending in it does
        // not match.
        if (at != std::string::npos && (at == 0 || text[at - 1] == '\n')) {
            size_t begin = at + key.size();
            size_t end = text.find('"', begin);
            if (end != std::string::npos) found = ExpandUserDir(text.substr(begin, end - begin), home);
        }
        if (found.empty() && !home.empty() && fallback) found = home + "/" + fallback;
    }
    if (found.empty() || found.front() != '/') return __tnstrW();
    __tnstrW out(found.c_str(), true);
    if (!IsDirectory(out)) return __tnstrW();
    AddSlash(out);
    return out;
}

__tnstrW GetMyDocumentsFolder() { return GetXdgUserFolder("XDG_DOCUMENTS_DIR", "Documents"); }

__tnstrW GetXdgDataHome() {
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        folder = data;
    } else {
        const std::string home = HomeFolder();
        if (!home.empty()) folder = home + "/.local/share";
    }
    if (folder.empty()) return __tnstrW();
    __tnstrW out(folder.c_str(), true);
    AddSlash(out);
    return out;
}

__tnstrW GetUserQarnFolder(bool create) {
    __tnstrW folder;
    if (__tnstrW docs = GetMyDocumentsFolder(); !docs.IsEmpty()) {
        folder = Join(docs, u"Qarn");
        // One level is enough here, since a non-empty answer of GetMyDocumentsFolder is a folder
        // that exists.
        if (create) MakeFolder(folder);
    } else if (__tnstrW data = GetXdgDataHome(); !data.IsEmpty()) {
        folder = Join(data, u"Qarn");
        if (create) MakeFolders(folder.ToUtf8());
    } else {
        // No home at all: the private temporary folder still keeps one
        // user's files from every other's.
        folder = Join(GetTempFolder(), u"Qarn");
        if (create) MakeFolder(folder);
    }
    AddSlash(folder);
    return folder;
}

QnProfile& AppProfile() {
    // Never deleted, so its destructor does not run and code running at process exit can still
    // call it.
    static QnProfile* profile = new QnProfile();  // lives until the process ends
    return *profile;
}

QnProfile::QnProfile() : RegProfile2(kRegistryPath) {}

QnProfile::~QnProfile() { Close(); }

void QnProfile::Close() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Keys handed out by GetCommonKey are dead after this, so callers must not hold one across
    // Close, SetIniMode or ReadIniModeSetting.
    delete common_key_;
    common_key_ = nullptr;
    TRegProfile::Close();
    NoteSettingsChanged();
}

void QnProfile::OnOpen() {
    NoteSettingsChanged();
    GetCommonKey();
}

TRegKey* QnProfile::GetCommonKey() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!common_key_) {
        if (!RootKey() && !Open(nullptr, true)) return nullptr;
        // Opening can reach OnOpen, which calls this method again and makes the key; without the
        // second test that key would be replaced and leaked.
        if (!common_key_) common_key_ = CreateKey(u"Common");
    }
    return common_key_;
}

void QnProfile::SetIniMode(int mode, const char16_t* iniPath) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    Close();
    mode_ = mode;
    // Values cached from the previous storage do not hold for the new one.
    flags_loaded_ = false;
    // The defaults are restored too, because LoadFlags passes the fields as read defaults: an old
    // value would otherwise stand in for one the new storage lacks.
    auto_down_ = 1;
    old_mem_ = 0;
    web_window_ = 1;
    wheel_scroll_ = 0;
    on_demand_access_ = 1;
    dic_check_ = 0;
    epwing_first_ = 0;
    google_trans_key_valid_ = -1;
    if (mode == 0) {
        SetIniPath(u"");
    } else if (iniPath && iniPath[0]) {
        SetIniPath(iniPath);
    } else if (mode == 3) {
        // The folder is made so that the settings file can be.
        SetIniPath(Join(GetUserQarnFolder(true), u"qarnu.ini"));
    } else {
        std::u16string_view reg = RegistryPath().view();
        size_t cut = reg.rfind(u'\\');
        __tnstrW name(reg.substr(cut == std::u16string_view::npos ? 0 : cut + 1));
        name.tnstrAppend(u".ini");
        SetIniPath(Join(ProgramFolder(), name));
    }
    NoteSettingsChanged();
}

int QnProfile::GetIniMode() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return mode_;
}

// IniMode sets the mode and its default file; IniFile, when present, then replaces the path and
// leaves the mode. A missing IniMode passes the present mode back, which still closes the profile
// and resets its path and caches.
void ReadIniModeSetting(const char16_t* configPath) {
    if (!configPath || !FileExists(configPath)) return;
    QnProfile& profile = AppProfile();
    TRegKeyIni setup(configPath, u"Setup");
    profile.SetIniMode(setup.ReadInteger(u"IniMode", profile.GetIniMode()), nullptr);
    __tnstrW file = setup.ReadString(u"IniFile", u"");
    if (!file.IsEmpty()) {
        // A relative name is taken beside "config.ini", the folder the
        // program ran from when it was written.
        if (!IsFull(file.view())) file = Join(FolderOf(configPath), file);
        profile.Close();
        profile.SetIniPath(file);
        profile.NoteSettingsChanged();
    }
}

__tnstrW QnProfile::IniFolder() { return FolderOf(IniPath()); }

// With the settings file in "/home/u/q/", "/home/u/q/dic/a" becomes "dic/a", while "/home/u/q2/a"
// comes back unchanged. The comparison is by text and case-sensitive.
__tnstrW QnProfile::MakeIniRelative(const char16_t* path) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!path || !path[0] || IniPath().IsEmpty()) return __tnstrW(path);
    __tnstrW folder = IniFolder();
    std::u16string_view p(path), f(folder.view());
    // Component-wise: the folder (with its trailing '/') must lead the path.
    if (!f.empty() && p.size() >= f.size() && p.compare(0, f.size(), f) == 0) {
        // Extra slashes must go: from "/home/u/q//dic" the rest would be "/dic", which
        // MakeIniAbsolute takes for a full path.
        std::u16string_view rest = p.substr(f.size());
        while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
        return __tnstrW(rest);
    }
    // The folder itself, written without its slash, is one unit shorter than f; it is stored as
    // ".", which MakeIniAbsolute turns back into the folder.
    if (!f.empty() && p.size() + 1 == f.size() && f.compare(0, p.size(), p) == 0) return __tnstrW(u".");
    return __tnstrW(path);
}

// Undoes MakeIniRelative: full paths pass unchanged, and other names are put under the settings
// file's folder. Empty text, and any path while there is no settings file, also passes through.
__tnstrW QnProfile::MakeIniAbsolute(const char16_t* path) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!path || !path[0] || IniPath().IsEmpty() || IsFull(path)) return __tnstrW(path);
    if (std::u16string_view(path) == u".") return IniFolder();
    return Join(IniFolder(), path);
}

bool QnProfile::WritePath(const char16_t* name, const char16_t* path, TRegKey* key) {
    TRegKey* target = key ? key : GetCommonKey();
    const bool written = target && target->WriteString(name, MakeIniRelative(path));
    NoteSettingsChanged();
    return written;
}

// The default takes the same way as a stored value, so a relative default also lands under the
// settings file's folder.
__tnstrW QnProfile::ReadPath(const char16_t* name, const char16_t* def, TRegKey* key) {
    TRegKey* source = key ? key : GetCommonKey();
    if (!source) return MakeIniAbsolute(def);
    __tnstrW stored = source->ReadString(name, def);
    return MakeIniAbsolute(stored);
}

// Without a key the list goes to the profile's current key, not to the common section that
// WritePath uses.
bool QnProfile::WritePathList(const char16_t* name, const tnstrW_vec& list, char16_t separator, TRegKey* key) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    TRegKey* target = key ? key : CurrentKeyLocked(nullptr);
    if (!target) return false;
    tnstrW_vec stored;
    for (int i = 0; i < list.Count(); ++i) stored.Add(MakeIniRelative(list.Text(i)).c_str());
    return target->WriteStringList(name, stored, separator);
}

// The list is emptied before the key is looked up, so a false result leaves no old entries; true
// means only that a key was there, not that a list was stored.
bool QnProfile::ReadPathList(const char16_t* name, tnstrW_vec& list, char16_t separator, TRegKey* key) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    list.Clear();
    TRegKey* source = key ? key : CurrentKeyLocked(nullptr);
    if (!source) return false;
    tnstrW_vec stored;
    source->ReadStringList(name, stored, separator);
    for (int i = 0; i < stored.Count(); ++i) list.Add(MakeIniAbsolute(stored.Text(i)).c_str());
    return true;
}

// A configured folder wins and is returned without being made, even with create. Otherwise mode 3
// or an empty settings path gives the user's folder, where beside_ini plays no part, so
// dictionaries and working files share it; other modes use a subfolder beside the settings file.
__tnstrW QnProfile::DefaultFolder(const char16_t* setting, const char16_t* beside_ini, bool create) {
    __tnstrW configured = ReadPath(setting, u"");
    if (!configured.IsEmpty()) {
        AddSlash(configured);
        return configured;
    }
    if (IniPath().IsEmpty() || GetIniMode() == 3) return GetUserQarnFolder(create);
    __tnstrW folder = Join(IniFolder(), beside_ini);
    if (create) MakeFolder(folder);
    AddSlash(folder);
    return folder;
}

__tnstrW QnProfile::GetDictionaryPath(bool create) { return DefaultFolder(u"DictionaryPath", u"dic", create); }

__tnstrW QnProfile::GetWorkingPath(bool create) { return DefaultFolder(u"WorkingPath", u"setup", create); }

__tnstrW QnProfile::GetWorkingPathSetting() { return ReadPath(u"WorkingPath", u""); }

bool QnProfile::IsWorkingPathValid() {
    __tnstrW setting = GetWorkingPathSetting();
    return setting.IsEmpty() || FileExists(setting) || IsDirectory(setting);
}

bool QnProfile::SetDictionaryPath(const char16_t* path) { return WritePath(u"DictionaryPath", path); }

bool QnProfile::SetWorkingPath(const char16_t* path) { return WritePath(u"WorkingPath", path); }

// create is passed on to GetWorkingPath, since MakeFolder makes one level and needs the parent to
// exist.
__tnstrW QnProfile::GetLangProcPath(bool create) {
    __tnstrW folder = Join(GetWorkingPath(create), u"LangProc");
    if (create) MakeFolder(folder);
    AddSlash(folder);
    return folder;
}

__tnstrW QnProfile::GetSwdPath(bool create) {
    __tnstrW folder = Join(GetWorkingPath(create), u"SWD");
    if (create) MakeFolder(folder);
    AddSlash(folder);
    return folder;
}

// With force the working-folder path is returned whether or not the file exists; without it a
// missing file falls back to the program folder, where its existence is not tested. Even a lookup
// may make the working folder.
__tnstrW QnProfile::FindSettingFile(const char16_t* name, bool force) {
    __tnstrW path = Join(GetWorkingPath(true), name);
    if (!force && !FileExists(path)) return Join(ProgramFolder(), name);
    return path;
}

__tnstrW QnProfile::GetLabelFilePath(bool force) { return FindSettingFile(GetResText(0x100000B1), force); }

__tnstrW QnProfile::GetProgramFolder() { return ProgramFolder(); }

__tnstrW QnProfile::GetProgramPath() { return ProgramFolder(); }

__tnstrW QnProfile::GetProgramFolderFile() { return Join(ProgramFolder(), GetResText(0x100000B0)); }

__tnstrW QnProfile::GetBookmarkFilePath() {
    __tnstrW name = ReadString(u"PSBookmark", u"BookmarkName", u"PSBookmark.txt");
    // A bare file name belongs to the working folder; one with a slash is used as it stands.
    if (name.view().find(u'/') == std::u16string_view::npos) return FindSettingFile(name, true);
    return name;
}

__tnstrW QnProfile::GetIrregDicPath(bool force) { return FindSettingFile(GetResText(0x100000B4), force); }

__tnstrW QnProfile::GetIrregDicPath2(bool force) { return FindSettingFile(GetResText(0x100000B5), force); }

__tnstrW QnProfile::GetCzechWordListPath(bool force) { return FindSettingFile(u"CzechTWL.txt", force); }

__tnstrW QnProfile::GetDefaultFontName() {
    // The texts behind 0x10000099 name the font of the current systems; the
    // "+ 1" variant stands for systems newer than major version 5, which is
    // every system this build runs on.
    return __tnstrW(GetResText(0x10000099 + 1));
}

__tnstrW QnProfile::GetDefaultPronFontName() { return __tnstrW(GetResText(0x1000009B)); }

// Does its reads once until SetIniMode clears flags_loaded_; each field's present value serves as
// the default for a missing setting.
void QnProfile::LoadFlags() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (flags_loaded_) return;
    // Any nonzero value becomes 1; a plain cast to uint8_t would turn 256 into 0.
    auto read = [](int v) -> uint8_t { return v != 0 ? 1 : 0; };
    auto_down_ = read(ReadInteger(u"Network", u"AutoDown", auto_down_));
    if (TRegKey* common = GetCommonKey()) {
        old_mem_ = read(common->ReadInteger(u"OldMem", old_mem_));
        web_window_ = read(common->ReadInteger(u"WebWindow", web_window_));
        wheel_scroll_ = read(common->ReadInteger(u"WheelScroll", wheel_scroll_));
        on_demand_access_ = read(common->ReadInteger(u"OnDemandAccess", on_demand_access_));
        epwing_first_ = read(common->ReadInteger(u"EPWINGFirst", epwing_first_));
    }
    dic_check_ = read(ReadInteger(u"Backup", u"DicCheck", dic_check_));
    flags_loaded_ = true;
}

bool QnProfile::CachedFlag(uint8_t* flag) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    LoadFlags();
    return *flag != 0;
}

void QnProfile::SetCachedFlag(uint8_t* flag, const char16_t* section, const char16_t* name, bool on) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Loaded before the comparison: on_demand_access_ starts as 1, so with a stored 0 a call with
    // true would otherwise look like no change and leave the 0 in storage.
    LoadFlags();
    if ((*flag != 0) == on) return;
    *flag = on ? 1 : 0;
    if (section) {
        WriteInteger(section, name, *flag);
    } else if (TRegKey* common = GetCommonKey()) {
        common->WriteInteger(name, *flag);
    }
}

bool QnProfile::GetAutoDown() { return CachedFlag(&auto_down_); }
bool QnProfile::GetOldMem() { return CachedFlag(&old_mem_); }
bool QnProfile::GetWebWindow() { return CachedFlag(&web_window_); }
bool QnProfile::GetWheelScroll() { return CachedFlag(&wheel_scroll_); }
bool QnProfile::GetOnDemandAccess() { return CachedFlag(&on_demand_access_); }
bool QnProfile::GetDicCheck() { return CachedFlag(&dic_check_); }

bool QnProfile::GetEPWINGFirst() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return epwing_first_ != 0;
}

void QnProfile::SetOldMem(bool on) { SetCachedFlag(&old_mem_, nullptr, u"OldMem", on); }
void QnProfile::SetWheelScroll(bool on) { SetCachedFlag(&wheel_scroll_, nullptr, u"WheelScroll", on); }
void QnProfile::SetOnDemandAccess(bool on) { SetCachedFlag(&on_demand_access_, nullptr, u"OnDemandAccess", on); }
void QnProfile::SetDicCheck(bool on) { SetCachedFlag(&dic_check_, u"Backup", u"DicCheck", on); }

namespace {

// Goes to the key at each call instead of a cached field, and gives def when there is no common
// key.
int CommonInt(QnProfile& p, const char16_t* name, int def) {
    TRegKey* common = p.GetCommonKey();
    return common ? common->ReadInteger(name, def) : def;
}

}  // namespace

bool QnProfile::IsDebug() { return CommonInt(*this, u"Debug", 0) != 0; }
bool QnProfile::GetVUPNotify() { return ReadInteger(u"Version", u"VUPNotify", 1) != 0; }
int QnProfile::GetTextFileBOM() { return CommonInt(*this, u"TextFileBOM", 1); }
int QnProfile::GetTextFileCode() { return CommonInt(*this, u"TextFileCode", 0); }
bool QnProfile::GetOleFull() { return CommonInt(*this, u"OleFull", 0) != 0; }
bool QnProfile::GetAltEnter() { return CommonInt(*this, u"AltEnter", 0) != 0; }
bool QnProfile::GetTaskTray() { return CommonInt(*this, u"TaskTray", 0) != 0; }
bool QnProfile::GetUseGoogleTTS() { return CommonInt(*this, u"UseGoogleTTS", 0) != 0; }

// The key is kept sealed for the user (SecretProtector); a key that an
// older edition stored in the clear still reads, and is sealed at once.
__tnstrW QnProfile::GetGoogleTransKey() {
    TRegKey* common = GetCommonKey();
    if (!common) return __tnstrW();
    const std::string stored = common->ReadString(u"GoogleTransKey", u"").ToUtf8();
    if (stored.empty()) return __tnstrW();
    if (SecretProtector::IsProtected(stored)) {
        std::vector<uint8_t> bytes;
        if (!SecretProtector::CurrentUser().Unprotect(stored, &bytes)) return __tnstrW();
        return __tnstrW(Utf8ToU16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).c_str());
    }
    const std::u16string clear = Utf8ToU16(stored);
    // Overwrites the clear text in the storage; the caller still gets the key from the local copy.
    SetGoogleTransKey(clear.c_str());
    return __tnstrW(clear.c_str());
}

void QnProfile::SetGoogleTransKey(const char16_t* key) {
    TRegKey* common = GetCommonKey();
    if (!common) return;
    // Null or empty text is stored as an empty value, which GetGoogleTransKey reads as no key.
    const std::string utf8 = U16ToUtf8(key ? key : u"");
    // Never the clear text: a key that cannot be sealed is not kept.
    const std::string sealed = utf8.empty() ? std::string() : SecretProtector::CurrentUser().Protect(utf8.data(), utf8.size());
    common->WriteString(u"GoogleTransKey", Utf8ToU16(sealed).c_str());
}

bool QnProfile::GetGoogleTransKeyValid() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (google_trans_key_valid_ < 0) google_trans_key_valid_ = CommonInt(*this, u"GoogleTransKeyValid", 0) ? 1 : 0;
    return google_trans_key_valid_ != 0;
}

void QnProfile::SetGoogleTransKeyValid(bool valid) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (GetGoogleTransKeyValid() == valid) return;
    google_trans_key_valid_ = valid ? 1 : 0;
    if (TRegKey* common = GetCommonKey()) common->WriteInteger(u"GoogleTransKeyValid", google_trans_key_valid_);
}

int QnProfile::GetInputFlags(uint32_t mask) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Bit 1 stands for IMECtrl and bit 0 for Zen2Han: with IMECtrl 1 and Zen2Han 0, mask 1 gives 2
    // and mask 2 gives 0. SetInputFlags takes which in the same bits.
    return ((IMECtrl & mask) ? 2 : 0) + ((Zen2Han & mask) ? 1 : 0);
}

// Changes memory only; SaveInputFlags brings the words to storage. A which of 3 changes both
// words.
void QnProfile::SetInputFlags(uint32_t mask, int which, bool on) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (which & 2) IMECtrl = on ? (IMECtrl | mask) : (IMECtrl & ~mask);
    if (which & 1) Zen2Han = on ? (Zen2Han | mask) : (Zen2Han & ~mask);
}

void SaveInputFlags() {
    if (TRegKey* common = AppProfile().GetCommonKey()) {
        // A word with its top bit set is stored as a negative number and gets the same bits back
        // in LoadInputFlags.
        common->WriteInteger(u"Zen2Han", static_cast<int>(Zen2Han));
        common->WriteInteger(u"IMECtrl", static_cast<int>(IMECtrl));
    }
}

void LoadInputFlags() {
    if (TRegKey* common = AppProfile().GetCommonKey()) {
        Zen2Han = static_cast<uint32_t>(common->ReadInteger(u"Zen2Han", static_cast<int>(Zen2Han)));
        IMECtrl = static_cast<uint32_t>(common->ReadInteger(u"IMECtrl", static_cast<int>(IMECtrl)));
    }
}

void SaveDefFile() {
    if (TRegKey* common = AppProfile().GetCommonKey()) {
        HistoryGroupArray& history = GlobalFileHistory();
        // The last history entry is the one kept; LoadDefFile adds it to the history again, unless
        // it is empty.
        common->WriteString(u"DefFile", history.Count() ? history.Text(history.Count() - 1) : nullptr);
    }
    SaveInputFlags();
}

void LoadDefFile() {
    if (TRegKey* common = AppProfile().GetCommonKey()) {
        __tnstrW file = common->ReadString(u"DefFile", u"");
        if (!file.IsEmpty()) GlobalFileHistory().Add(file.c_str());
    }
    LoadInputFlags();
}

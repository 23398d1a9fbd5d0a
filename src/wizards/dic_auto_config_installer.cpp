/*
 * Reads a group configuration, unpacked from a package or lying loose in a folder, and carries it
 * out: files are copied, the group is stored, and fonts and setup details are written to its key.
 * OpenPackage or OpenConfig must succeed before Install; whether unzip is set afterwards tells the
 * later steps which of the two kinds they deal with. The order of dictionaries in the file ties
 * everything together, as dicNames, dicStates and the numbered server addresses share one index.
 * Failures return false with the code in error, and steps already completed are not undone.
 */
#include "wizards/dic_auto_config_installer.h"

#include <stdlib.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cstring>

#include "conversion/zip_archive.h"
#include "dictionary/qarn.h"
#include "dictionary/shared_dic_client.h"
#include "foundation/debug_monitor.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "groups/dic_group.h"
#include "inet/temp_dic.h"
#include "langproc/langproc_man.h"
#include "settings/program_version.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_ini.h"
#include "wizards/default_group.h"

namespace {

constexpr uint8_t kNewDicType = 9;
constexpr int kMaxBackups = 9999;

// The target folder may not exist yet, so the nearest parent that statvfs accepts is measured
// instead. The result is -1 when none is found, which ExtractPackage takes as unknown.
int64_t FileSystemFreeSpace(const std::string& folder) {
    std::string probe = folder;
    while (!probe.empty()) {
        struct statvfs st;
        // f_bavail counts blocks open to ordinary users, in units of f_frsize. Both are widened
        // first so that the product is computed in 64 bits.
        if (statvfs(probe.c_str(), &st) == 0) return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
        // Starting one character before the end skips a trailing slash: "/a/b/c/" becomes "/a/b",
        // and "/a" becomes "/".
        size_t slash = probe.find_last_of('/', probe.size() > 1 ? probe.size() - 2 : 0);
        if (slash == std::string::npos) break;
        probe.resize(slash == 0 ? 1 : slash);
    }
    return -1;
}

// Shared by every installer in the process; null means the file system itself is asked.
std::atomic<TDicAutoConfigInstaller::FreeSpaceProbe> g_free_space{nullptr};

bool HasSoName(const char16_t* name) {
    std::u16string n(name ? name : u"");
    for (char16_t& c : n) c = CharLowerW(c);
    // Accepts "libx.so" and versioned names such as "libx.so.1" in any letter case. A bare ".so"
    // is too short for the first test, and "notes.sort" fits neither.
    return (n.size() > 3 && n.compare(n.size() - 3, 3, u".so") == 0) || n.find(u".so.") != std::u16string::npos;
}

std::unique_ptr<TRegKey> Own(TRegKey* key) { return std::unique_ptr<TRegKey>(key); }

// Copies one value from the file's key into the profile's key, when the
// file has it.
void CopyText(TRegKey* from, TRegKey* to, const char16_t* name) {
    // When the file lacks the value, whatever the profile already holds under that name stays.
    if (from->ValueExists(name)) to->WriteString(name, from->ReadString(name, u""));
}
void CopyInteger(TRegKey* from, TRegKey* to, const char16_t* name) {
    if (from->ValueExists(name)) to->WriteInteger(name, from->ReadInteger(name, 0));
}

// The stored group's dictionary list.
bool ReadStoredGroup(const char16_t* group_name, DicNames& names) {
    SelGroupArray& groups = AppGroups();
    int n = groups.FindName(group_name);
    DicGroup group;
    return n >= 0 && groups.Read(n, group, names, false) != 0;
}

}  // namespace

void TDicAutoConfigInstaller::SetFreeSpaceProbe(FreeSpaceProbe probe) { g_free_space.store(probe); }

// The flag becomes deleteConfig: a configuration unpacked from a package goes with the object,
// while a loose one belongs to the user and must stay. It therefore has to match the Open method
// called later.
TDicAutoConfigInstaller::TDicAutoConfigInstaller(bool from_package) : TDicAutoConfigCommon(kInstaller, from_package) {}

// The archive is closed before the base destructor removes the unpacked files and their folder.
TDicAutoConfigInstaller::~TDicAutoConfigInstaller() { unzip.reset(); }

// --- Reading ------------------------------------------------------------------

bool TDicAutoConfigInstaller::OpenPackage(const char16_t* package_path, const char16_t* entry_name) {
    error = kAcOk;
    unzip.reset();
    readMePath.Clear();
    deleteReadMe = 0;
    addedLibraries.Clear();
    unzip = std::make_unique<TUnzip>();
    if (!unzip->Open(package_path)) return Fail(MapZipError(unzip->Error()));

    // The folder is made once per object and used again if another package is opened.
    if (privateFolder.IsEmpty()) {
        std::string pattern = GetTempFolder().ToUtf8() + "qnsetup-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a
        // null character.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) return Fail(kAcCannotOpen);
        privateFolder = PathFromNative(buffer.data());
    }

    packageSize = 0;
    tnstrW_vec entry_names;
    int64_t config_index = -1;
    std::u16string config_name;
    ZipEntry entry;
    while (unzip->NextItem(entry)) {
        packageSize += static_cast<int64_t>(entry.size);
        std::u16string bare = TUnzip::BareName(entry.name.view());
        // An entry with no file-name part, such as a folder, cannot be the configuration or a
        // dictionary.
        if (bare.empty()) continue;
        entry_names.Add(bare.c_str());
        if (CompareNoCaseW(bare.c_str(), entry_name) == 0) {
            config_index = entry.index;  // the last one wins
            config_name = bare;
        }
    }
    if (config_index < 0) return Fail(kAcNoConfig);
    if (!ExtractEntry(config_index, privateFolder)) return false;
    // Uses the spelling found in the archive, because the entry was unpacked under it. With
    // "QNSETUP.INI" in the package, the requested lower-case name would miss the file where case
    // matters.
    configPath = CombinePath(privateFolder, config_name.c_str());

    if (!ReadConfig(&entry_names)) return Fail(kAcBadConfig);
    if (!readMePath.IsEmpty()) {
        int64_t index = unzip->FindItem(readMePath);
        if (index < 0) return Fail(kAcNoReadMe);
        if (!unzip->ExtractItemAs(index, privateFolder, readMePath)) return Fail(MapZipError(unzip->Error()));
        // Until here readMePath is the bare name from the configuration; from now on it is the
        // unpacked copy. deleteReadMe is set only after this, so the destructor deletes our copy
        // and not some file that merely has that name.
        readMePath = CombinePath(privateFolder, readMePath);
        deleteReadMe = 1;
    }
    for (int i = 0; i < addFiles.Count(); ++i) {
        int64_t index = unzip->FindItem(addFiles.Text(i));
        // Libraries are only noted here, so that consent can be asked before Install. An added
        // file absent from the package is not refused until ExtractAddFiles.
        if (index >= 0 && IsLibraryEntry(index, addFiles.Text(i))) addedLibraries.Add(addFiles.Text(i));
    }
    AppGroups().ReadGroupDicList();
    return true;
}

bool TDicAutoConfigInstaller::OpenConfig(const char16_t* path) {
    error = kAcOk;
    unzip.reset();
    readMePath.Clear();
    configPath = path;
    if (!ReadConfig(nullptr)) return Fail(kAcBadConfig);
    AppGroups().ReadGroupDicList();
    return true;
}

// entry_names lists the bare names in the package; null means a loose file, so no dictionary gets
// state 0. On false, some fields already hold values from the refused file and must not be used.
bool TDicAutoConfigInstaller::ReadConfig(const tnstrW_vec* entry_names) {
    dicNames.Clear();
    dicStates.clear();
    addFiles.Clear();
    fontsRead = 0;
    if (configPath.IsEmpty() || !FileExists(configPath) || IsDirectory(configPath)) return false;
    TRegKeyIni root(configPath, u"");
    auto setup = Own(root.OpenKey(u"Setup", true));
    auto groups = Own(root.OpenKey(u"Group", true));
    if (!setup || !groups) return false;

    upgradeKey = setup->ReadString(u"UpgradeKey", u"");
    version = setup->ReadString(u"Version", u"");
    copyright = setup->ReadString(u"Copyright", u"");
    readMePath = setup->ReadString(u"ReadMe", u"");
    dicUrl = setup->ReadString(u"DicUrl", u"");
    tnstrW_vec pieces;
    SplitStringList(setup->ReadString(u"UserAddFiles", u""), pieces, u'\t');
    for (int i = 0; i < pieces.Count(); ++i) {
        // Doubled or trailing tabs give empty pieces: "a.txt", tab, tab, "b.txt" yields two files.
        if (!pieces.Text(i)[0]) continue;
        if (!IsBareFileName(pieces.Text(i))) return false;
        addFiles.Add(pieces.Text(i));
    }
    // The current ownFonts serves as the default, so a file without FontUniq leaves the choice as
    // it was.
    ownFonts = setup->ReadInteger(u"FontUniq", ownFonts) != 0 ? 1 : 0;
    groupName = setup->ReadString(u"GroupName", u"");
    // groupName may be changed before Install, but the section in the file keeps its name.
    // Everything read from the file later must go through groupNameInFile.
    groupNameInFile = groupName;
    if (groupName.IsEmpty() || !IsSafeGroupFolder(groupName)) return false;
    if (!readMePath.IsEmpty() && !IsBareFileName(readMePath)) return false;

    DicGroup group;
    DicNames names;
    ReadGroupDics(groupNameInFile, group, names, false, groups.get());
    if (names.Count() == 0 || names.Count() > kMaxGroupDics) return false;
    for (int i = 0; i < names.Count(); ++i) {
        __tnstrW name = names[i]->name;
        int state = 1;
        // A leading '*' marks the common dictionary folder: "*eng.dic" gives state 2 and the name
        // "eng.dic". It must come off before the name check and the comparison with the package
        // entries.
        if (name.c_str()[0] == u'*') {
            state = 2;
            name = __tnstrW(name.c_str() + 1);
        }
        if (!IsBareFileName(name)) return false;
        if (entry_names) {
            for (int e = 0; e < entry_names->Count(); ++e) {
                if (CompareNoCaseW(entry_names->Text(e), name) == 0) {
                    // Being in the package outranks the '*' mark, so such a dictionary goes to the
                    // install folder.
                    state = 0;
                    break;
                }
            }
        }
        dicNames.Add(name.c_str());
        dicStates.push_back(state);
    }
    auto own = Own(groups->OpenKey(groupNameInFile, true));
    for (int k = 0; k < kFontItemCount; ++k) fontKinds[k] = ReadFontKind(own.get(), kFontItems[k]);
    fontsRead = 1;
    return true;
}

bool TDicAutoConfigInstaller::IsLibraryEntry(int64_t index, const char16_t* name) {
    if (HasSoName(name)) return true;
    unsigned char head[4] = {0, 0, 0, 0};
    // The content is checked too, so a library under a harmless name is still noticed; an entry
    // shorter than four bytes is not one. The literal is split because 'E' is a hexadecimal digit
    // and would otherwise be read as part of the \x7f escape.
    return unzip->ReadHead(index, head, sizeof head) == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0;
}

bool TDicAutoConfigInstaller::IsAddedLibrary(const char16_t* name) const {
    for (int i = 0; i < addedLibraries.Count(); ++i)
        if (CompareNoCaseW(addedLibraries.Text(i), name) == 0) return true;
    return false;
}

// --- Questions --------------------------------------------------------------

bool TDicAutoConfigInstaller::IsOutsidePackage(int i) const {
    return i >= 0 && i < static_cast<int>(dicStates.size()) && dicStates[static_cast<size_t>(i)] > 0;
}

bool TDicAutoConfigInstaller::GroupExists() { return !groupName.IsEmpty() && AppGroups().FindName(groupName) >= 0; }

void TDicAutoConfigInstaller::ReadInstalled(__tnstrW* installed_version, __tnstrW* key, __tnstrW* path) {
    std::unique_ptr<TRegKey> section(AppProfile().CreateKey(u"Group"));
    std::unique_ptr<TRegKey> group;
    // The key is tested first and opened only if present, so a group that is not installed gives
    // empty texts for each value asked for.
    if (section && !groupName.IsEmpty() && section->KeyExists(groupName)) group.reset(section->OpenKey(groupName, true));
    if (installed_version) *installed_version = group ? group->ReadString(u"Version", u"") : __tnstrW();
    if (key) *key = group ? group->ReadString(u"UpgradeKey", u"") : __tnstrW();
    if (path) *path = group ? AppProfile().ReadPath(u"InstalledPath", u"", group.get()) : __tnstrW();
}

__tnstrW TDicAutoConfigInstaller::GetInstalledVersion() {
    __tnstrW v;
    ReadInstalled(&v, nullptr, nullptr);
    return v;
}

__tnstrW TDicAutoConfigInstaller::GetInstalledUpgradeKey() {
    __tnstrW k;
    ReadInstalled(nullptr, &k, nullptr);
    return k;
}

__tnstrW TDicAutoConfigInstaller::GetInstalledPath() {
    __tnstrW p;
    ReadInstalled(nullptr, nullptr, &p);
    return p;
}

// A configuration without an upgrade key fits any installation. One with a key needs exactly the
// same text in the stored group, letter case included.
bool TDicAutoConfigInstaller::UpgradeKeyMatches() {
    if (upgradeKey.IsEmpty()) return true;
    __tnstrW installed = GetInstalledUpgradeKey();
    return !installed.IsEmpty() && installed.view() == upgradeKey.view();
}

bool TDicAutoConfigInstaller::IsNewerVersion() {
    if (!UpgradeKeyMatches()) return false;
    __tnstrW installed = GetInstalledVersion();
    // With either version unknown the package counts as newer, so the upgrade is not held back.
    // Otherwise only -1 from the comparison does, and equal versions answer false.
    if (version.IsEmpty() || installed.IsEmpty()) return true;
    return CompareVersionText(installed, version) == -1;
}

__tnstrW TDicAutoConfigInstaller::GetInstallFolder() {
    // A chosen folder is used exactly as given; the group name is appended only to the default
    // dictionary folder.
    if (!installFolder.IsEmpty()) return installFolder;
    __tnstrW folder = AppProfile().GetDictionaryPath(true);
    return groupName.IsEmpty() ? folder : CombinePath(folder, groupName);
}

void TDicAutoConfigInstaller::SetInstallFolder(const char16_t* folder) { installFolder = folder; }

// Returns false only for a bad index. If existing is given, it receives the position of the stored
// dictionary with the same path, or -1 when there is none or the stored group cannot be read.
bool TDicAutoConfigInstaller::GetDestinationPath(int i, const char16_t* folder, __tnstrW& path, int* existing) {
    if (existing) *existing = -1;
    if (i < 0 || i >= dicNames.Count()) return false;
    path = CombinePath(folder, dicNames.Text(i));
    if (existing && GroupExists()) {
        DicNames kept;
        if (!ReadStoredGroup(groupName, kept)) return true;
        for (int j = 0; j < kept.Count(); ++j) {
            __tnstrW full = kept[j]->FullPath();
            if (CompareNoCaseW(full, path) == 0) {
                // The stored spelling replaces the new one, so a path that differs only in case
                // stays the same dictionary in the group.
                path = full;
                *existing = j;
                break;
            }
        }
    }
    return true;
}

// --- Installing -------------------------------------------------------------

bool TDicAutoConfigInstaller::Install() {
    error = kAcOk;
    // Checked again because groupName may have changed since ReadConfig. It must work as a folder
    // name only when a package is unpacked into the default folder, which is built from it.
    if (!IsStorableGroupName(groupName) || (unzip && installFolder.IsEmpty() && !IsSafeGroupFolder(groupName)))
        return Fail(kAcBadConfig);
    // Taken before the group is added, since GroupExists would answer true afterwards and a new
    // group would never get its fonts.
    const bool existed = GroupExists();
    if (configPath.IsEmpty() || !FileExists(configPath)) return Fail(kAcNoMemory);
    TRegKeyIni root(configPath, u"");
    auto file_groups = Own(root.OpenKey(u"Group", true));
    auto file_setup = Own(root.OpenKey(u"Setup", true));
    if (!file_groups || !file_setup) return Fail(kAcNoMemory);
    auto file_group = Own(file_groups->OpenKey(groupNameInFile, true));
    DicGroup file_def;
    DicNames working;
    ReadGroupDics(groupNameInFile, file_def, working, false, file_groups.get());
    // The file is read a second time here. A different count would make the indexes into dicNames
    // and dicStates point at the wrong dictionaries or past the end.
    if (working.Count() != dicNames.Count()) return Fail(kAcBadConfig);

    if (unzip) {
        // Unpacking comes before any change to the group store, so a full disk or a damaged
        // archive leaves the stored groups as they were.
        if (!ExtractPackage(GetInstallFolder())) return false;
    } else {
        installFolder = GetFolderPart(configPath);  // the dictionaries lie beside the file
    }

    const __tnstrW common_folder = AppProfile().GetDictionaryPath(true);
    const __tnstrW install_folder = GetInstallFolder();
    auto folder_of = [&](int i) { return dicStates[static_cast<size_t>(i)] == 2 ? common_folder : install_folder; };
    SelGroupArray& groups = AppGroups();
    int index;
    if (!existed) {
        for (int i = 0; i < working.Count(); ++i) working[i]->SetName(CombinePath(folder_of(i), dicNames.Text(i)));
        index = groups.Add(new DicGroup(groupName), working);
        if (index < 0) return Fail(kAcOther);
    } else {
        index = groups.FindName(groupName);
        DicNames kept;
        if (!ReadStoredGroup(groupName, kept)) return Fail(kAcOther);
        std::vector<bool> taken(static_cast<size_t>(kept.Count()), false);
        for (int i = 0; i < working.Count(); ++i) {
            __tnstrW path;
            int matched = -1;
            if (!GetDestinationPath(i, folder_of(i), path, &matched)) break;
            working[i]->SetName(path);
            if (matched >= 0) taken[static_cast<size_t>(matched)] = true;
        }
        DicNames merged;
        // Stored dictionaries the package does not replace come first, then all of the package's
        // own. With A, B, C stored and B, D in the package the result is A, C, B, D.
        for (int j = 0; j < kept.Count(); ++j)
            if (!taken[static_cast<size_t>(j)]) merged.Add(new DICNAME(*kept[j]));
        for (int i = 0; i < working.Count(); ++i) merged.Add(new DICNAME(*working[i]));
        // merged starts out empty, so the group's language processor has to be carried over or the
        // write would lose it.
        merged.langProcName = kept.langProcName;
        if (!groups.Write(index, merged)) return Fail(kAcOther);
    }
    groups.SetSel(index);
    // Only a new group takes the file's fonts; an upgrade keeps those the user has.
    if (!existed && !ApplyFonts(file_group.get())) return false;
    if (!WriteSetupInfo(file_setup.get())) return false;
    PrepareInetDics(file_group.get(), working);
    if (!ExtractAddFiles()) return false;
    CreateMissingDics(working);
    return true;
}

bool TDicAutoConfigInstaller::ExtractEntry(int64_t index, const char16_t* folder) {
    if (unzip->ExtractItem(index, folder)) return true;
    return Fail(MapZipError(unzip->Error()));
}

bool TDicAutoConfigInstaller::ExtractPackage(const char16_t* folder) {
    if (!unzip) return Fail(kAcOther);
    ForceDirectories(folder);
    FreeSpaceProbe probe = g_free_space.load();
    int64_t free_bytes = probe ? probe(PathToNative(folder)) : FileSystemFreeSpace(PathToNative(folder));
    // A negative free space means unknown and does not stop the installation; a package exactly as
    // large as the free space still passes.
    if (packageSize > 0 && free_bytes >= 0 && packageSize > free_bytes) return Fail(kAcWriteError);

    // Remembers where each dictionary went, so that its companions land beside it. The entry stays
    // empty for a dictionary not in the package, whose companions go to the install folder.
    std::vector<__tnstrW> used(static_cast<size_t>(dicNames.Count()));
    for (int i = 0; i < dicNames.Count(); ++i) {
        int64_t index = unzip->FindItem(dicNames.Text(i));
        if (index < 0) continue;
        __tnstrW target;
        if (!GetDestinationPath(i, folder, target)) return Fail(kAcOther);
        __tnstrW into = FileExists(target) ? GetFolderPart(target) : __tnstrW(folder);
        // Under the name the group lists, whatever the entry's case.
        if (!unzip->ExtractItemAs(index, into, dicNames.Text(i))) return Fail(MapZipError(unzip->Error()));
        used[static_cast<size_t>(i)] = into;
    }
    for (int i = 0; i < dicNames.Count(); ++i) {
        for (const char16_t* ext : {u"irg", u"twl"}) {
            __tnstrW companion = ChangeFileExt(dicNames.Text(i), ext);
            int64_t index = unzip->FindItem(companion);
            if (index < 0) continue;
            const __tnstrW& into = used[static_cast<size_t>(i)];
            if (!unzip->ExtractItemAs(index, into.IsEmpty() ? GetInstallFolder() : into, companion))
                return Fail(MapZipError(unzip->Error()));
        }
    }
    // A failure here does not stop the installation, because Install goes on reading from
    // configPath and not from this copy.
    CopyConfigWithBackup(CombinePath(folder, GetFileNamePtr(configPath)));
    if (!readMePath.IsEmpty()) {
        __tnstrW target = CombinePath(folder, GetFileNamePtr(readMePath));
        int fd = Fio().Open(PathToNative(target), kFioRead);
        if (fd >= 0) {
            // A read-me left by an earlier installation may be read-only; this makes it writable
            // so the copy below can replace it. A target that does not exist yet gives a negative
            // fd and is passed over.
            Fio().SetMode(fd, 0644);
            Fio().Close(fd);
        }
        if (!CopyFileWhole(readMePath, target)) return Fail(kAcReadMeCopy);
    }
    return true;
}

bool TDicAutoConfigInstaller::CopyConfigWithBackup(const char16_t* target) {
    int n = 0;
    __tnstrW candidate(target);
    // Looks for the first free backup name: with "qnsetup.ini" and "qnsetup.ini.001" present, the
    // old file becomes "qnsetup.ini.002". n stays 0 when the target does not exist, and then
    // nothing is renamed.
    while (FileExists(candidate)) {
        if (++n > kMaxBackups) return false;
        candidate = __tnstrW(target) + FormatStr(u".%03d", n).c_str();
    }
    if (n > 0 && Fio().Rename(PathToNative(target), PathToNative(candidate)) != 0) {
        DbgPrintf("Move error %ws %ws %d", target, candidate.c_str(), errno);
        return false;
    }
    if (!CopyFileWhole(configPath, target)) {
        DbgPrintf("Copy error %ws %ws %d", configPath.c_str(), target, errno);
        return false;
    }
    return true;
}

bool TDicAutoConfigInstaller::ApplyFonts(TRegKey* file_group) {
    auto key = Own(OpenGroupKey(groupName, nullptr));
    if (!key || !file_group) return Fail(kAcOther);
    if (ownFonts) key->WriteInteger(u"Uniq", 1);
    CopyInteger(file_group, key.get(), u"NormalSize");
    for (int n = -1; n <= 7; ++n) {
        __tnstrW use = FontValueName(u"FontUseUniq", n);
        if (!file_group->ValueExists(use)) continue;
        int value = file_group->ReadInteger(use, 0);
        key->WriteInteger(use, value);
        // A 0 is still recorded in the group, but the font values that go with it are not copied.
        if (value == 0) continue;
        CopyText(file_group, key.get(), FontValueName(u"FontName", n));
        CopyInteger(file_group, key.get(), FontValueName(u"FontCharSet", n));
        CopyInteger(file_group, key.get(), FontValueName(u"FontHeight", n));
        CopyInteger(file_group, key.get(), FontValueName(u"FontBold", n));
        CopyInteger(file_group, key.get(), FontValueName(u"Color", n));
    }
    CopyInteger(file_group, key.get(), u"NormalSize");
    CopyText(file_group, key.get(), u"TitleView");
    // Written last, so a Uniq value in the file replaces the one set from ownFonts.
    CopyInteger(file_group, key.get(), u"Uniq");
    return true;
}

// Stores what ReadInstalled returns at the next installation. ReadMe is copied from the file as a
// bare name, because readMePath may point into the private folder, which does not outlive this
// object.
bool TDicAutoConfigInstaller::WriteSetupInfo(TRegKey* file_setup) {
    auto key = Own(OpenGroupKey(groupName, nullptr));
    if (!key) return Fail(kAcOther);
    for (const char16_t* name : {u"Copyright", u"DicUrl", u"UpgradeKey", u"ReadMe", u"Version"})
        CopyText(file_setup, key.get(), name);
    if (!AppProfile().WritePath(u"InstalledPath", GetInstallFolder(), key.get())) return Fail(kAcOther);
    return true;
}

// package_dics must be in the file's order, since i selects the matching InetUrl value; the merged
// list of an upgrade would not fit.
void TDicAutoConfigInstaller::PrepareInetDics(TRegKey* file_group, const DicNames& package_dics) {
    if (!file_group) return;
    for (int i = 0; i < package_dics.Count(); ++i) {
        __tnstrW url = file_group->ReadString(IndexedValueName(u"InetUrl", i), u"");
        if (url.IsEmpty()) continue;
        bool anonymous = file_group->ReadInteger(IndexedValueName(u"InetAnonymous", i), 0) != 0;
        __tnstrW copy;
        // The copy's name is derived from the dictionary's full path, so Install has to set the
        // final paths first.
        MakeTempDicName(package_dics[i]->FullPath(), copy);
        if (Qarn* dic = OpenTempDic(copy, url)) {
            WriteInetUrlProperty(dic, url);
            WriteInetAnonymousProperty(dic, anonymous);
            CloseTempDic(dic);
        }
    }
}

bool TDicAutoConfigInstaller::ExtractAddFiles() {
    if (!unzip || addFiles.Count() == 0) return true;
    __tnstrW swd = AppProfile().GetSwdPath(true);
    for (int i = 0; i < addFiles.Count(); ++i) {
        const char16_t* name = addFiles.Text(i);
        int64_t index = unzip->FindItem(name);
        // A missing file is an error even if it is a library the user declined; a declined library
        // that is present is just skipped.
        if (index < 0) return Fail(kAcNoAddFile);
        if (IsAddedLibrary(name) && !allowLibraries) continue;  // native code waits for the user's consent
        if (!unzip->ExtractItemAs(index, swd, name)) return Fail(MapZipError(unzip->Error()));
    }
    return true;
}

void TDicAutoConfigInstaller::CreateMissingDics(const DicNames& package_dics) {
    for (int i = 0; i < package_dics.Count() && i < static_cast<int>(dicStates.size()); ++i) {
        if (dicStates[static_cast<size_t>(i)] == 0) continue;
        __tnstrW path = package_dics[i]->FullPath();
        // An existing file is kept, so installing again does not replace a dictionary the user has
        // filled.
        if (FileExists(path)) continue;
        Qarn* dic = FindOrNewQarn(path);
        if (!dic) continue;
        int64_t lang = LangProcMan().GetFirstId();
        // Close follows only a successful Create, while Release is due either way. A dictionary
        // that cannot be created is passed over and the others are still tried.
        if (dic->Create(path, u"", 0, kNewDicType, static_cast<int32_t>(lang)) == 0) dic->Close();
        dic->Release();
    }
}

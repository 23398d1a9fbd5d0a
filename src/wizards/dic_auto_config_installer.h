// TDicAutoConfigInstaller: installs one dictionary group from a
// configuration file or a distribution package: it reads the file, tells
// whether the group exists and whether this is a newer version of it,
// unpacks the delivered files into the install folder, registers the group
// (or merges into the existing one), applies its fonts, prepares the local
// copies of shared dictionaries, unpacks added files into the SWD folder,
// creates the dictionaries that were not delivered, and records what was
// installed (Group\<name>: Version, UpgradeKey, Copyright, DicUrl, ReadMe,
// InstalledPath).
//
// Safety (a package is outside input):
//   - names are checked when the file is read (dic_auto_config.h), so files
//     land only in the install folder, the common dictionary folder and the
//     SWD folder, under bare names;
//   - before anything is unpacked the package's uncompressed total is
//     checked against the free space of the install folder (error 4);
//   - every entry is checked against its CRC-32 while it is unpacked
//     (error 6) and written beside its target first, so no partial file ever
//     carries a final name;
//   - added files that are native libraries (ELF files, or names ending in
//     ".so") are listed in addedLibraries when the package is opened and
//     unpacked only when the caller sets allowLibraries (the wizard asks the
//     user first); without it they are left out and the rest installs.
// The package carries no signature; nothing else is checked.
//
// Usual order: construct; OpenPackage or OpenConfig; inspect the fields,
// GroupExists, IsNewerVersion, destinations and package size; optionally
// rename the group and set the install folder; Install; destroy. A failure
// leaves its code in `error`; what Install did before a failure stays.
//
// Ownership: owns its zip reader. Threads: one thread (GUI or start-up).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "wizards/dic_auto_config.h"

class DicNames;
class TRegKey;
class TUnzip;

class TDicAutoConfigInstaller : public TDicAutoConfigCommon {
public:
    // from_package: the configuration comes out of a package and is deleted
    // with the object.
    explicit TDicAutoConfigInstaller(bool from_package);
    ~TDicAutoConfigInstaller() override;

    bool OpenPackage(const char16_t* package_path, const char16_t* entry_name);
    bool OpenConfig(const char16_t* path);

    bool IsOutsidePackage(int i) const;
    bool GroupExists();
    bool UpgradeKeyMatches();
    bool IsNewerVersion();
    __tnstrW GetInstalledVersion();
    __tnstrW GetInstalledUpgradeKey();
    __tnstrW GetInstalledPath();
    __tnstrW GetInstallFolder();
    void SetInstallFolder(const char16_t* folder);
    // folder + dictionary name i; with `existing` wanted and the group
    // present, the group's own entry of that path (ignoring case) replaces
    // it and gives its index (else -1).
    bool GetDestinationPath(int i, const char16_t* folder, __tnstrW& path, int* existing = nullptr);
    bool Install();

    // The free bytes where a folder lies (the nearest existing folder above
    // it); a seam for tests. Null restores the file system's answer.
    using FreeSpaceProbe = int64_t (*)(const std::string& folder);
    static void SetFreeSpaceProbe(FreeSpaceProbe probe);

    std::unique_ptr<TUnzip> unzip;
    __tnstrW installFolder;
    __tnstrW groupNameInFile;
    uint8_t fontsRead = 0;
    uint8_t ownFonts = 1;
    int64_t packageSize = -1;
    tnstrW_vec addedLibraries;
    uint8_t allowLibraries = 0;

private:
    bool ReadConfig(const tnstrW_vec* entry_names);
    void ReadInstalled(__tnstrW* version, __tnstrW* key, __tnstrW* path);
    bool ExtractPackage(const char16_t* folder);
    bool CopyConfigWithBackup(const char16_t* target);
    bool ApplyFonts(TRegKey* file_group);
    bool WriteSetupInfo(TRegKey* file_setup);
    void PrepareInetDics(TRegKey* file_group, const DicNames& package_dics);
    bool ExtractAddFiles();
    void CreateMissingDics(const DicNames& package_dics);
    bool IsLibraryEntry(int64_t index, const char16_t* name);
    bool ExtractEntry(int64_t index, const char16_t* folder);
    bool IsAddedLibrary(const char16_t* name) const;
};

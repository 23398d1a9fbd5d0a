// TDicAutoConfigCommon: one dictionary configuration in memory - the group a
// configuration file ("qnsetup.ini") or a distribution package (".qni", a zip
// holding that file and the files it names) describes. The builder
// (TDicAutoConfigBuilder) and the installer (TDicAutoConfigInstaller) derive
// from it; the wizard reads and sets the fields directly.
// docs/dictionary-packages.md gives both file shapes.
//
// Error codes (field `error`) are those of AutoConfigError; MapZipError
// turns the zip reader's and writer's codes (libzip's own, and those of
// conversion/zip_archive.h) into them, in one table.
//
// Names from a configuration are outside input: dictionary, read-me and
// added-file names must be bare file names (IsBareFileName) and the group
// name a name that can stand as one folder (IsSafeGroupFolder), or the file
// is refused as unreadable (error 10). Nothing a package says can then name
// a path outside the folders the installer chose.
//
// Ownership: the object owns its texts and lists; the destructor deletes the
// configuration file and the read-me when their flags are set (and a private
// extraction folder, when the installer made one).
// Threads: one thread (the GUI thread, or start-up).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/string_list.h"
#include "foundation/strings.h"

class TRegKey;

enum AutoConfigError : int {
    kAcOk = 0,
    kAcNoZipLibrary = 1,
    kAcCannotOpen = 2,
    kAcNoMemory = 3,
    kAcWriteError = 4,
    kAcNotZip = 5,
    kAcReadError = 6,
    kAcBadFormat = 7,
    kAcNoConfig = 9,
    kAcBadConfig = 10,
    kAcNoReadMe = 12,
    kAcNoAddFile = 13,
    kAcReadMeCopy = 14,
    kAcOther = 15,
};

// The zip reader's or writer's code as an AutoConfigError.
int MapZipError(int zip_code);
// The message text of an error code (0 for 0 and unknown codes).
uint32_t AutoConfigErrorTextId(int code);

// The file-name part: after the last '\', '/' or ':'.
__tnstrW ConfigFileNamePart(const char16_t* path);
// Not empty, not "." or "..", no '/', '\', ':' and no control character.
bool IsBareFileName(const char16_t* name);
// A group name that is storable and can stand as one folder name.
bool IsSafeGroupFolder(const char16_t* name);

class TDicAutoConfigCommon {
public:
    enum Kind : int { kBase = 0, kBuilder = 1, kInstaller = 2 };
    // The five font items a configuration carries: common, headword,
    // pronunciation, translation, example.
    static constexpr int kFontItemCount = 5;
    static constexpr int kFontItems[kFontItemCount] = {-1, 2, 3, 5, 6};

    TDicAutoConfigCommon(int kind, bool delete_config);
    virtual ~TDicAutoConfigCommon();
    TDicAutoConfigCommon(const TDicAutoConfigCommon&) = delete;
    TDicAutoConfigCommon& operator=(const TDicAutoConfigCommon&) = delete;

    int kind;
    int error = kAcOk;
    uint8_t deleteConfig;
    uint8_t deleteReadMe = 0;
    __tnstrW configPath;
    __tnstrW copyright;
    __tnstrW readMePath;
    tnstrW_vec dicNames;
    // Installer: 0 in the package, 1 not, 2 not and in the common
    // dictionary folder. Builder: 0 put into the package, else leave out.
    std::vector<int> dicStates;
    __tnstrW groupName;
    __tnstrW version;
    __tnstrW upgradeKey;
    tnstrW_vec addFiles;
    __tnstrW dicUrl;
    // 0 not set, 1 face name (and character set), 2 face name and height.
    int fontKinds[kFontItemCount] = {0, 0, 0, 0, 0};

protected:
    bool Fail(int code) {
        error = code;
        return false;
    }
    // A folder of our own in which the package's files are unpacked before
    // use; removed (with what is left in it) by the destructor.
    __tnstrW privateFolder;
};

// Value names of font item n: the prefix alone for -1, else followed by n.
__tnstrW FontValueName(const char16_t* prefix, int item);
// The kind of a font item in a group key: 0 no face name, 1 a face name
// with height 0, 2 a face name and a height.
int ReadFontKind(TRegKey* key, int item);
// Numbered value name ("InetUrl3").
__tnstrW IndexedValueName(const char16_t* prefix, int index);

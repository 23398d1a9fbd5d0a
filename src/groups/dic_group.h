// Stored dictionary groups: a group is a named, ordered list of dictionary
// files with per-dictionary options, kept in the profile section "Group".
//
// DICNAME: one dictionary of a group with its options. DicNames: a group's
// dictionary list (owns its DICNAMEs) with the group's language-processor
// name. DicGroup: a group's name and its run-time id. GroupArray: the stored
// groups in their stored order (owns its DicGroups); SelGroupArray adds the
// selected index. The application holds one SelGroupArray, AppGroups().
//
// Stored form, all in section "Group" (in INI storage a sub-key is the
// section "Group/<name>"):
//   "::GroupNames::"   the group names joined by TAB;
//   <name>             the group's dictionary files joined by TAB (an older
//                      form is a multi-string value, read and then replaced
//                      by the TAB form at the next write);
//   sub-key <name>     ReadOnly/NoSearch/Inet (+1..3): DicSet words of the
//                      flags; CompPolicy: decimal list; LangProc, Uniq,
//                      UpgradeKey, Version (written elsewhere); and for
//                      dictionary i "EPWFile%d", "GTrans%d", "FLinkPath%d",
//                      "AutoWaeiName%d" (paths relative to the INI file in
//                      INI storage, except FLinkPath).
// Section "Common", value "grpsel": the selected index.
//
// A group name must be storable: not empty, no control character (a TAB
// would split the joined name list) and not the name of the list value
// itself. Insert, Modify and Rename refuse other names.
//
// Threads: GUI thread. The profile serialises the store itself; the lists
// here are not synchronised.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/flex_array.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "groups/dic_set.h"

class DicHeader;
class TRegKey;

inline constexpr int kMaxGroups = 100;
inline constexpr int kMaxGroupDics = 100;

class DICNAME {
public:
    DICNAME() = default;
    // Reduces the name (a file directly in the program folder keeps only its
    // file name); null texts are empty; autoWaeiName stays empty.
    DICNAME(const char16_t* file, bool readOnly, bool noSearch, int compPolicy, const char16_t* epwFile,
            const char16_t* gaijiTable, const char16_t* fileLinkPath, bool inet);
    DICNAME(const DICNAME&) = default;
    DICNAME& operator=(const DICNAME&) = default;

    void GetFullPath(__tnstrW& out) const;
    __tnstrW FullPath() const;
    void SetName(const char16_t* text);
    // Full paths of the fields, or empty when the field is empty.
    void GetEPWFile(__tnstrW& out) const;
    void GetGaijiTable(__tnstrW& out) const;
    void GetAutoWaeiPath(__tnstrW& out) const;
    void GetFileLinkPath(__tnstrW& out) const { out = fileLinkPath; }

    __tnstrW name;
    uint8_t readOnly = 0;
    uint8_t noSearch = 0;
    int32_t compPolicy = 1;
    uint8_t inet = 0;
    __tnstrW epwFile;
    __tnstrW gaijiTable;
    __tnstrW fileLinkPath;
    __tnstrW autoWaeiName;
    // What the group settings dialog last showed; never stored. infoSize is
    // the low 32 bits of the file size; infoConverted 1 when the numbers came
    // from the dictionary's converted copy.
    int32_t infoWords = 0;
    int32_t infoSize = 0;
    int32_t infoConverted = 0;
};

class DicNames : public FlexObjectArray<DICNAME> {
public:
    DicNames() : FlexObjectArray<DICNAME>(16, true) {}
    DicNames(const DicNames& other);
    DicNames& operator=(const DicNames& other) {
        if (this != &other) Assign(other);
        return *this;
    }

    // Empties the list and langProcName.
    void Clear();
    void Assign(const DicNames& other);
    // One default DICNAME per name.
    void SetNames(const tnstrW_vec& files);
    // The stored names of the items (scratch list, valid until the next call).
    const tnstrW_vec& MakeNameList();

    DicSet GetReadOnlyMask() const;
    DicSet GetNoSearchMask() const;
    DicSet GetInetMask() const;
    void SetReadOnlyMask(const DicSet& set);
    void SetNoSearchMask(const DicSet& set);
    void SetInetMask(const DicSet& set);
    // Index of the first item naming the same file as `path`, -1 when none.
    int FindFile(const char16_t* path) const;

    __tnstrW langProcName;

private:
    tnstrW_vec stored_names_;
};

class DicGroup {
public:
    // Each object made takes the next id of a process-wide counter from 1.
    DicGroup();
    explicit DicGroup(const char16_t* groupName);
    DicGroup(const DicGroup&) = delete;
    // Copies name and id: the copy stands for the same group.
    DicGroup& operator=(const DicGroup& other);

    // The list value, then WriteValues. key null: the profile's "Group".
    bool Write(DicNames& names, TRegKey* key = nullptr);
    // The sub-key's per-dictionary values (created when missing).
    bool WriteValues(const DicNames& names, TRegKey* groupKey);
    // Reads the sub-key's values over the items of `names` (defaults when
    // the sub-key is missing).
    void ReadValues(DicNames& names, TRegKey* groupKey);

    __tnstrW name;
    int32_t id;
};

// True when `name` can be a group's stored name (see the header comment).
bool IsStorableGroupName(const char16_t* name);

// Reads a group's dictionaries and values into names; sets group.name. With
// shortNames each item's name becomes its file name padded to 12 characters.
// 1, or 0 when the section cannot be opened. key null: the profile's "Group".
int ReadDicsOfGroup(const char16_t* groupName, DicGroup& group, DicNames& names, bool shortNames,
                    TRegKey* key = nullptr);
// Appends the stored file names of one group as they stand; 0 when the
// section cannot be opened, else 1.
int ReadDicNamesOfGroup(const char16_t* groupName, tnstrW_vec& list);
// Reads a group's dictionaries and values from `key` (the profile's "Group"
// when null, or a key the caller gives, such as the root of a dictionary
// configuration file, whose names are read as written, without the
// profile's INI-relative paths); sets group.name. With makeFull every name
// becomes its full path. True.
bool ReadGroupDics(const char16_t* groupName, DicGroup& group, DicNames& names, bool makeFull,
                   TRegKey* key = nullptr);
// The names of the stored groups in stored order, read from the profile
// (not the application's list); false when the section cannot be opened.
bool ReadStoredGroupNames(tnstrW_vec& names);
// Appends the full paths of a stored group's dictionary files; false when
// the section cannot be opened.
bool ReadGroupFileList(const char16_t* groupName, tnstrW_vec& list);
// The group's sub-key (created when missing; the caller owns it) and its
// Uniq bits; null when it cannot be opened.
TRegKey* OpenGroupKey(const char16_t* groupName, int* uniq);
// Copies every value of one group's sub-key into another's.
bool CopyGroupKey(const char16_t* from, const char16_t* to);

class GroupArray : public FlexObjectArray<DicGroup> {
public:
    enum : int { kFull = -1, kNameTaken = -2, kWriteFailed = -3, kBadName = -4 };

    GroupArray() : FlexObjectArray<DicGroup>(16, true) {}
    ~GroupArray() override = default;

    // Re-reads the group names; answers the count.
    int ReadGroupDicList();
    bool WriteGroupNames();

    // Index of the first group other than `skip` with that name ignoring
    // case; -1 for an empty name or none.
    int FindName(const char16_t* groupName, int skip = -1) const;
    // By id when it is not -1 and found, else by name.
    int Find(const DicGroup& group) const;

    // Takes `group` (deleted on failure). The index, or kFull, kNameTaken,
    // kBadName, kWriteFailed.
    int Insert(int n, DicGroup* group, DicNames& names);
    bool Write(int n, DicNames& names);
    bool Write(const DicGroup& group, DicNames& names);
    int Read(int n, DicGroup& outGroup, DicNames& outNames, bool shortNames);
    int Read(const DicGroup& group, DicNames& outNames, bool shortNames);
    // 0, kNameTaken, kBadName, or -1 for a bad index, kWriteFailed. Writes
    // under the new name only; a change of name goes through Rename.
    int Modify(int n, const DicGroup& group, DicNames& names);
    // Moves group n's stored values to the new name. True when done or when
    // the names differ only in case (nothing to do); false for a bad index,
    // an unstorable name or a failed write. The caller checks uniqueness.
    bool Rename(int n, const char16_t* newName);
    // Deletes the stored group; the caller rewrites the names afterwards.
    bool Delete(int n);

protected:
    virtual void OnListRead() {}
    virtual void OnDeleted(int n) {}
};

class SelGroupArray : public GroupArray {
public:
    int GetSel();
    void SetSel(int n);
    // Null when there is no valid selection.
    const char16_t* GetSelName();
    int ReadSel(DicNames& outNames, bool shortNames);
    int Add(DicGroup* group, DicNames& names) { return Insert(Count(), group, names); }

protected:
    void OnListRead() override;
    void OnDeleted(int n) override { SetSel(n); }

private:
    int sel_ = -2;  // -2: not read yet
};

// The application's group list.
SelGroupArray& AppGroups();

// While the group settings dialog is open it registers its working list
// (null clears). GetDicsOfCurrentGroup copies that list, else reads the
// selected group; true when the result holds a dictionary.
void SetGroupOverride(const DicNames* names);
bool GetDicsOfCurrentGroup(DicNames& outNames);

// Installation information of a group installed from a package, read from
// its key below section Group: Copyright, DicUrl, InstalledPath (a path
// value) and ReadMe, the read-me path being the installed folder joined
// with ReadMe when ReadMe is not empty. Reading never creates the key.
struct TGroupProperty {
    __tnstrW copyright;
    __tnstrW url;
    __tnstrW installedPath;
    __tnstrW readMe;
};
// False (and an empty record) when the group has no key.
bool ReadGroupProperty(const char16_t* group_name, TGroupProperty& out);

// Installer support.
bool IsUpgradeKey(const char16_t* text);
bool IsVersionText(const char16_t* text);
using GroupTextMap = std::map<std::u16string, std::u16string>;
// For every stored group, in stored order, whose UpgradeKey is valid:
// nameMap[key] = the group's name, versionMap[key] = its Version (either map
// may be null; a later group with the same key wins). Reads the stored
// group names, not the application's list, so it may run on a worker.
void CollectUpgradeKeys(GroupTextMap* nameMap, GroupTextMap* versionMap);
void GetGroupUpgradeKeys(GroupTextMap* nameMap, GroupTextMap* versionMap);

// Display texts of a dictionary header.
__tnstrW GetDicTypeText(int type, int flags);
void GetHeaderTypeText(const DicHeader& header, __tnstrW& out);
void GetDicIdText(const DicHeader& header, __tnstrW& out);

// TW32Migration: what the migration from the older edition writes, without
// its wizard: the older groups (replacing or adding this edition's), the
// label tree, the user-defined templates and the other sections, with the
// conversions of search flags and pronunciation fonts and the history
// merge. The older settings (TW32RegProfile) are only read.
//
// Irregular-form dictionaries (the older group key's "IrrDic" index) are
// taken out of every migrated group that names one: the guard is per group,
// so the result does not depend on the order of the groups.
//
// Ownership: the migration owns the older profile and its lists.
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/string_list.h"
#include "groups/dic_group.h"
#include "wizards/w32_reg_profile.h"

enum : uint32_t { W32_GROUPS = 0x01, W32_LABELS = 0x02, W32_TEMPLATES = 0x04, W32_OTHER = 0x08 };

// FormatFlag -1 (missing) writes nothing, 0 and 5 stay, 7 becomes 8, any
// other value 0; FTitle 1 writes TargetPart 512.
void ConvertSearchFlags(TRegKey* oldKey, TRegKey* newKey);
// A pronunciation font ("FontName3") whose name begins with "SIL" becomes
// the default pronunciation font with character set ("FontCharSet3") 1.
void FixPronFont(TRegKey* key);

class TW32Migration {
public:
    // Opens the older profile (store null: the current user's tree) and
    // reads its folder.
    explicit TW32Migration(RegistryStore* store = nullptr);

    // The older groups (value names of its "Group"), each with a fresh id;
    // built once.
    void BuildGroupList();
    // The nine templates' files in the older folder (empty when missing)
    // and titles; built once.
    void BuildTemplateList();
    __tnstrW GetOldTemplatePath(int index) const;

    // Each returns what the wizard reports; see the steps in the source.
    bool ExecDicGroup();
    // False at the first copy that fails: its older path and errno.
    bool CopyTemplates(__tnstrW* failedPath = nullptr, int* error = nullptr);
    bool MigrateOther();
    void MigrateHistory();

    TW32RegProfile OldProfile;
    __tnstrW OldPath;
    std::vector<std::unique_ptr<DicGroup>> OldGroups;
    std::vector<bool> GroupSel;
    bool IrrDicRemoved = false;
    bool HistoryImported = false;
    __tnstrW HistoryPath;
    tnstrW_vec TemplateTitles;
    tnstrW_vec TemplateFiles;
    std::vector<bool> TemplateSel;
};

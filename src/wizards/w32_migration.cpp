/*
 * Carries an older edition's settings, dictionary groups, templates and history from OldProfile
 * and OldPath into the present profile. BuildGroupList and BuildTemplateList list what there is;
 * GroupSel and TemplateSel mark choices by the same indexes, and ExecDicGroup and CopyTemplates
 * take over the marked entries. MigrateOther copies further sections and then brings in the
 * history. Sections are first copied as they stand and corrected afterwards, and that order
 * matters, since a later copy would undo the corrections.
 */
#include "wizards/w32_migration.h"

#include <cerrno>

#include "foundation/debug_trace.h"
#include "foundation/path_utils.h"
#include "history/history_file.h"
#include "history/que_history.h"
#include "settings/qn_profile.h"
#include "wizards/default_group.h"

namespace {

using KeyPtr = std::unique_ptr<TRegKey>;

// Group and Template are absent because ExecDicGroup and CopyTemplates copy from those themselves.
constexpr const char16_t* kOtherSections[] = {u"Common",   u"FileHistory", u"GaijiEdit", u"PronMenu",
                                              u"PSWindow", u"Search",      u"ShortCut",  u"WebSearch"};

// The older folder joined with a name as the older edition stored it.
__tnstrW InOldFolder(const __tnstrW& folder, const __tnstrW& name) { return CombinePath(folder.c_str(), name.c_str()); }

}  // namespace

void ConvertSearchFlags(TRegKey* oldKey, TRegKey* newKey) {
    if (!oldKey || !newKey) return;
    const int format = oldKey->ReadInteger(u"FormatFlag", -1);
    // Formats 0 and 5 stay, 7 becomes 8 and others, such as 3, become 0; a missing value (-1)
    // leaves the new key alone. Reading from the old key keeps a repeated run from converting the
    // 8 again.
    if (format != -1) newKey->WriteInteger(u"FormatFlag", format == 0 || format == 5 ? format : format == 7 ? 8 : 0);
    if (oldKey->ReadInteger(u"FTitle", -1) == 1) newKey->WriteInteger(u"TargetPart", 0x200);
}

void FixPronFont(TRegKey* key) {
    if (!key) return;
    const __tnstrW font = key->ReadString(u"FontName3", u"");
    if (font.view().substr(0, 3) != u"SIL") return;
    key->WriteString(u"FontName3", AppProfile().GetDefaultPronFontName().c_str());
    key->WriteInteger(u"FontCharSet3", 1);
}

TW32Migration::TW32Migration(RegistryStore* store) : OldProfile(store) {
    OldPath = OldProfile.ReadString(u"Common", u"Path", u"");
}

void TW32Migration::BuildGroupList() {
    // Filled once: GroupSel refers to these entries by index, so their order must not change after
    // the choice.
    if (!OldGroups.empty()) return;
    KeyPtr section(OldProfile.OpenKey(u"Group"));
    tnstrW_vec names;
    if (!section || !section->EnumValues(names)) return;
    for (int i = 0; i < names.Count(); ++i) OldGroups.push_back(std::make_unique<DicGroup>(names.Text(i)));
}

void TW32Migration::BuildTemplateList() {
    if (TemplateFiles.Count() > 0) return;
    for (int n = 1; n <= 9; ++n) {
        const __tnstrW name = FormatStr(u"tpl%02d.htm", n);
        // A missing file still takes a place as empty text, so index 0 remains tpl01.htm; its
        // title is the value named 0, hence n - 1 below.
        TemplateFiles.Add(FileExists(InOldFolder(OldPath, name).c_str()) ? name.c_str() : u"");
    }
    KeyPtr section(OldProfile.OpenKey(u"Template"));
    if (!section) return;
    for (int n = 1; n <= 9; ++n) TemplateTitles.Add(section->ReadString(__tnstrW(n - 1).c_str(), u"").c_str());
}

__tnstrW TW32Migration::GetOldTemplatePath(int index) const {
    if (index < 0 || index >= TemplateFiles.Count() || !TemplateFiles.Text(index)[0]) return __tnstrW();
    return InOldFolder(OldPath, __tnstrW(TemplateFiles.Text(index)));
}

bool TW32Migration::ExecDicGroup() {
    IrrDicRemoved = false;
    SelGroupArray& groups = AppGroups();
    groups.ReadGroupDicList();
    KeyPtr oldSection(OldProfile.OpenKey(u"Group"));
    for (size_t g = 0; oldSection && g < OldGroups.size(); ++g) {
        if (g >= GroupSel.size() || !GroupSel[g]) continue;
        DicGroup group(OldGroups[g]->name.c_str());
        DicNames names;
        ReadGroupDics(group.name.c_str(), group, names, false, oldSection.get());
        if (names.Count() == 0) continue;
        int irrIndex = -1;
        if (oldSection->KeyExists(group.name.c_str())) {
            KeyPtr oldKey(oldSection->OpenKey(group.name.c_str(), true));
            if (oldKey) {
                irrIndex = oldKey->ReadInteger(u"IrrDic", -1);
                KeyPtr newSection(AppProfile().CreateKey(u"Group"));
                KeyPtr newKey(newSection ? newSection->CreateKey(group.name.c_str()) : nullptr);
                if (newKey) {
                    // This raw copy must come before group.Write at the end of the loop, which
                    // writes the corrected names.
                    oldKey->CopyTo(newKey.get());
                    FixPronFont(newKey.get());
                }
            }
        }
        bool removed = false;  // per group: every group naming one loses it
        for (int i = 0; i < names.Count(); ++i) {
            DICNAME& entry = *names[i];
            // irrIndex counts in the untouched list. With A, B, C and index 1, B goes and i steps
            // back, so C comes up at 1 next; removed keeps it from being deleted too.
            if (i == irrIndex && !removed) {
                names.Delete(i);
                removed = true;
                IrrDicRemoved = true;
                --i;
                continue;
            }
            if (FileExists(entry.FullPath().c_str())) continue;
            const __tnstrW moved = InOldFolder(OldPath, entry.name);
            if (!FileExists(moved.c_str())) continue;
            entry.name = moved;
            if (!entry.fileLinkPath.IsEmpty() && !IsFullPath(entry.fileLinkPath.c_str())) {
                // A relative link is tied to the folder where the dictionary was found: for
                // C:\Old\Dic\a.dic, a link of img becomes C:\Old\Dic\img.
                const __tnstrW base = IsFullPath(entry.name.c_str()) ? GetFolderPart(entry.name.c_str()) : OldPath;
                entry.fileLinkPath = AddPathSeparator(base.c_str()) + entry.fileLinkPath.c_str();
            }
        }
        const int found = groups.FindName(group.name.c_str());
        // A group of the same name is changed in place rather than added twice; a failed change is
        // only traced and the loop goes on.
        if (found < 0) {
            auto added = std::make_unique<DicGroup>();
            *added = group;
            groups.Add(added.release(), names);
        } else if (groups.Modify(found, group, names) != 0) {
            DebugTrace("%s:%s:%d", "w32wzd", "TW32WzdModel::ExecDicGroup", 288);
        }
        group.Write(names);
    }
    if (groups.GetSel() < 0) groups.SetSel(OldProfile.ReadInteger(u"Common", u"grpsel", 0));
    return true;
}

bool TW32Migration::CopyTemplates(__tnstrW* failedPath, int* error) {
    for (int i = 0; i < 9 && i < static_cast<int>(TemplateSel.size()); ++i) {
        if (!TemplateSel[i]) continue;
        const __tnstrW from = GetOldTemplatePath(i);
        if (from.IsEmpty()) continue;
        const __tnstrW to = AppProfile().GetWorkingFile(TemplateFiles.Text(i), true);
        // Cleared so that the reported error belongs to this copy. The first failure ends the
        // method: templates copied before it stay, and the section below is not copied.
        errno = 0;
        if (!CopyFileWhole(from.c_str(), to.c_str())) {
            if (failedPath) *failedPath = from;
            if (error) *error = errno;
            return false;
        }
    }
    KeyPtr oldSection(OldProfile.OpenKey(u"Template"));
    if (oldSection) {
        KeyPtr newSection(AppProfile().CreateKey(u"Template"));
        if (newSection) oldSection->CopyTo(newSection.get());
    }
    return true;
}

bool TW32Migration::MigrateOther() {
    // Taken before the loop copies the older Common section, HistName included, into the present
    // one.
    HistoryPath = GetHistoryFileName();
    for (const char16_t* name : kOtherSections) {
        KeyPtr oldSection(OldProfile.OpenKey(name));
        if (!oldSection) continue;
        KeyPtr newSection(AppProfile().CreateKey(name));
        if (newSection) oldSection->CopyTo(newSection.get());
    }
    {
        KeyPtr common(AppProfile().CreateKey(u"Common"));
        FixPronFont(common.get());
    }
    if (KeyPtr oldSearch{OldProfile.OpenKey(u"Search")}) {
        KeyPtr newSearch(AppProfile().CreateKey(u"Search"));
        // Follows the raw copy above, so a FormatFlag copied as 7 is now replaced by 8.
        // ConvertSearchFlags accepts null keys, so a section that failed to open needs no test
        // here.
        ConvertSearchFlags(oldSearch.get(), newSearch.get());
        for (int n = 1; n <= 10 && newSearch; ++n) {
            const __tnstrW sub = FormatStr(u"M%02d", n);
            if (!oldSearch->KeyExists(sub.c_str())) continue;
            KeyPtr oldSub(oldSearch->OpenKey(sub.c_str(), true));
            KeyPtr newSub(newSearch->CreateKey(sub.c_str()));
            ConvertSearchFlags(oldSub.get(), newSub.get());
        }
    }
    MigrateHistory();
    return true;
}

void TW32Migration::MigrateHistory() {
    HistoryImported = false;
    const __tnstrW name = OldProfile.ReadString(u"Common", u"HistName", u"");
    if (name.IsEmpty()) return;
    const __tnstrW path = CombinePath(OldPath.c_str(), name.c_str());
    // The second test keeps the present history file from being imported into itself.
    if (!FileExists(path.c_str()) || PathEquals(path.c_str(), HistoryPath.c_str())) return;
    THistoryFile history(HistoryPath.c_str());
    if (!history.Import(path.c_str(), false)) return;
    HistoryImported = true;
    KeyPtr common(AppProfile().CreateKey(u"Common"));
    // The copied Common section carries the older name; this points it to the file that received
    // the import.
    if (common) common->WriteString(u"HistName", HistoryPath.c_str());
}

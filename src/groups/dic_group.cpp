/*
 * Stores dictionary groups in the profile section "Group" and reads them back. A group is spread
 * over three places there: its name in the TAB-joined list of names, its files in a value called
 * after the group, and its per-dictionary settings in a sub-key of the same name. Settings belong
 * to dictionaries by position, so the file list is read before them. GroupArray keeps the groups
 * in memory and writes the name list after a group's own values; SelGroupArray adds the stored
 * selection. Several free functions read the stored form directly, without a loaded GroupArray.
 */
#include "groups/dic_group.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "dictionary/dic_header.h"
#include "foundation/file_location.h"
#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/text_utils.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

constexpr const char16_t* kGroupSection = u"Group";
constexpr const char16_t* kGroupNamesValue = u"::GroupNames::";
constexpr char16_t kTab = u'\t';

// The per-dictionary values of a group's sub-key, by name prefix.
constexpr const char16_t* kEpwFile = u"EPWFile";
constexpr const char16_t* kGaijiTable = u"GTrans";
constexpr const char16_t* kFileLinkPath = u"FLinkPath";
constexpr const char16_t* kAutoWaeiName = u"AutoWaeiName";

// A new group object takes the next id. Ids are not stored, so a group read again from the profile
// gets a different one, and GroupArray::Find then falls back to the name.
std::atomic<int32_t> g_next_group_id{1};
const DicNames* g_group_override = nullptr;

__tnstrW Numbered(const char16_t* prefix, int i) {
    __tnstrW s(prefix);
    s.tnstrAppend(__tnstrW(i).c_str());
    return s;
}

// The section "Group" of the profile, or the caller's key.
class SectionKey {
public:
    // A key passed in stays the caller's; one created here goes into owned_ and is deleted with
    // this object. If creation fails key_ stays null, so test the object before using ->.
    explicit SectionKey(TRegKey* key) : key_(key) {
        if (!key_) {
            owned_.reset(AppProfile().CreateKey(kGroupSection));
            key_ = owned_.get();
        }
    }
    TRegKey* get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }
    TRegKey* operator->() const { return key_; }

private:
    TRegKey* key_;
    std::unique_ptr<TRegKey> owned_;
};

// An empty text is stored as no value: an existing one is deleted, and a missing one already
// counts as success. `path` chooses the profile's path writing over a plain string.
bool WriteOrDeleteValue(TRegKey* key, const char16_t* name, const __tnstrW& text, bool path) {
    if (text.IsEmpty()) {
        if (key->ValueExists(name)) return key->DeleteValue(name);
        return true;
    }
    return path ? AppProfile().WritePath(name, text, key) : key->WriteString(name, text);
}

bool InIniStorage() { return !AppProfile().IniPath().IsEmpty(); }

// A name kept bare (a file of the program folder) would read back in INI
// storage as a file beside the INI file; written full, it is stored relative
// to the INI file when it lies below it, and reduced again when read.
__tnstrW StoredPathForm(const char16_t* path) {
    // Outside INI storage, and for empty or already full paths, the text is passed on unchanged.
    // Empty must stay empty so that WriteOrDeleteValue still deletes the value.
    if (!InIniStorage() || !path || !path[0] || IsFullPath(path)) return __tnstrW(path);
    __tnstrW full;
    MakeFullPath(path, full);
    return full;
}

// "EPWFile12" -> 12 for the given prefix (ignoring case); -1 for other names.
int PerDicIndex(const char16_t* value_name, const char16_t* prefix) {
    size_t n = SafeStrLen(prefix);
    if (SafeStrLen(value_name) <= n || CompareNoCaseNW(value_name, prefix, n) != 0) return -1;
    int index = 0;
    for (const char16_t* p = value_name + n; *p; ++p) {
        // The limit is tested before the next digit is added, so index stays near a million at
        // most and cannot overflow; a name with still more digits gives -1.
        if (*p < u'0' || *p > u'9' || index > 100000) return -1;
        index = index * 10 + (*p - u'0');
    }
    return index;
}

DicSet MaskOf(const DicNames& names, uint8_t DICNAME::*flag) {
    DicSet set;
    for (int i = 0; i < names.Count() && i < DicSet::kMaxDics; ++i) set.Set(i, names[i]->*flag != 0);
    return set;
}

void ApplyMask(DicNames& names, uint8_t DICNAME::*flag, const DicSet& set) {
    for (int i = 0; i < names.Count(); ++i) names[i]->*flag = set.Has(i) ? 1 : 0;
}

bool WriteMask(TRegKey* key, const char16_t* name, const DicSet& set) {
    int words[4];
    // The cast keeps the bit pattern: a word with bit 31 set is stored as a negative int, and
    // ReadMask casts it back to the same word.
    for (int i = 0; i < 4; ++i) words[i] = static_cast<int>(set.bits[i]);
    return key->WriteInt4(name, words);
}

DicSet ReadMask(TRegKey* key, const char16_t* name) {
    int words[4] = {0, 0, 0, 0};
    key->ReadInt4(name, words);
    DicSet set;
    for (int i = 0; i < 4; ++i) set.bits[i] = static_cast<uint32_t>(words[i]);
    return set;
}

// The stored dictionary list of a group: the older multi-string form when
// the value has that type, else the TAB-joined text.
void ReadStoredList(TRegKey* key, const char16_t* groupName, tnstrW_vec& files, bool paths) {
    if (key->ReadMultiString(groupName, files)) return;
    if (paths) {
        AppProfile().ReadPathList(groupName, files, kTab, key);
    } else {
        key->ReadStringList(groupName, files, kTab);
    }
}

}  // namespace

// --- DICNAME ---------------------------------------------------------------

DICNAME::DICNAME(const char16_t* file, bool readOnly, bool noSearch, int compPolicy, const char16_t* epwFile,
                 const char16_t* gaijiTable, const char16_t* fileLinkPath, bool inet)
    : readOnly(readOnly ? 1 : 0),
      noSearch(noSearch ? 1 : 0),
      compPolicy(compPolicy),
      inet(inet ? 1 : 0),
      epwFile(epwFile),
      gaijiTable(gaijiTable),
      fileLinkPath(fileLinkPath) {
    SetName(file);
}

void DICNAME::GetFullPath(__tnstrW& out) const { MakeFullPath(name, out); }

__tnstrW DICNAME::FullPath() const {
    __tnstrW out;
    GetFullPath(out);
    return out;
}

void DICNAME::SetName(const char16_t* text) {
    name = text;
    MakeRelativePath(name);
}

namespace {
void FullOrEmpty(const __tnstrW& field, __tnstrW& out) {
    if (field.IsEmpty()) {
        out.Clear();
    } else {
        MakeFullPath(field, out);
    }
}
}  // namespace

void DICNAME::GetEPWFile(__tnstrW& out) const { FullOrEmpty(epwFile, out); }
void DICNAME::GetGaijiTable(__tnstrW& out) const { FullOrEmpty(gaijiTable, out); }
void DICNAME::GetAutoWaeiPath(__tnstrW& out) const { FullOrEmpty(autoWaeiName, out); }

// --- DicNames --------------------------------------------------------------

DicNames::DicNames(const DicNames& other) : FlexObjectArray<DICNAME>(16, true) { Assign(other); }

// langProcName belongs to the whole list, so it goes with the items. SetNames relies on this: when
// a group has no sub-key, ReadValues returns early, and the name from a previously read group must
// not remain.
void DicNames::Clear() {
    FlexObjectArray<DICNAME>::Clear();
    langProcName.Clear();
}

void DicNames::Assign(const DicNames& other) {
    Clear();
    for (int i = 0; i < other.Count(); ++i) {
        auto* copy = new DICNAME(*other[i]);
        // A non-zero result means the array did not take the item, so it is still ours to delete.
        if (Add(copy) != 0) delete copy;
    }
    langProcName = other.langProcName;
}

void DicNames::SetNames(const tnstrW_vec& files) {
    Clear();
    for (int i = 0; i < files.Count(); ++i) {
        auto* item = new DICNAME();
        item->SetName(files.Text(i));
        if (Add(item) != 0) delete item;
    }
}

// The result is a member that the next call refills, so the reference is good only until then and
// while this list lives. Filling it is why DicGroup::Write needs a non-const list.
const tnstrW_vec& DicNames::MakeNameList() {
    stored_names_.Clear();
    for (int i = 0; i < Count(); ++i) stored_names_.Add(Item(i)->name.c_str());
    return stored_names_;
}

DicSet DicNames::GetReadOnlyMask() const { return MaskOf(*this, &DICNAME::readOnly); }
DicSet DicNames::GetNoSearchMask() const { return MaskOf(*this, &DICNAME::noSearch); }
DicSet DicNames::GetInetMask() const { return MaskOf(*this, &DICNAME::inet); }
void DicNames::SetReadOnlyMask(const DicSet& set) { ApplyMask(*this, &DICNAME::readOnly, set); }
void DicNames::SetNoSearchMask(const DicSet& set) { ApplyMask(*this, &DICNAME::noSearch, set); }
void DicNames::SetInetMask(const DicSet& set) { ApplyMask(*this, &DICNAME::inet, set); }

int DicNames::FindFile(const char16_t* path) const {
    if (!path || !path[0]) return -1;
    // Stored names may be bare (program folder); compare full forms.
    __tnstrW wanted;
    MakeFullPath(path, wanted);
    for (int i = 0; i < Count(); ++i) {
        if (PathEquals(Item(i)->FullPath(), wanted)) return i;
    }
    return -1;
}

// --- DicGroup --------------------------------------------------------------

DicGroup::DicGroup() : id(g_next_group_id.fetch_add(1)) {}

DicGroup::DicGroup(const char16_t* groupName) : name(groupName), id(g_next_group_id.fetch_add(1)) {}

// The id is copied as well, so a copy handed out by GroupArray::Read still leads Find to its
// original after the original was renamed.
DicGroup& DicGroup::operator=(const DicGroup& other) {
    name = other.name;
    id = other.id;
    return *this;
}

// Characters below 0x20 are refused because TAB separates the names in the stored list: a name
// holding one would be read back as two groups. The name of the list's own value is refused in
// upper or lower case, because a group's file list is a value of the same section and would land
// on top of the names.
bool IsStorableGroupName(const char16_t* name) {
    if (!name || !name[0]) return false;
    for (const char16_t* p = name; *p; ++p) {
        if (*p < 0x20) return false;
    }
    return CompareNoCaseW(name, kGroupNamesValue) != 0;
}

bool DicGroup::Write(DicNames& names, TRegKey* key) {
    SectionKey section(key);
    if (!section) return false;
    const tnstrW_vec& stored = names.MakeNameList();
    tnstrW_vec files;
    for (int i = 0; i < stored.Count(); ++i) files.Add(StoredPathForm(stored.Text(i)).c_str());
    if (!AppProfile().WritePathList(name, files, kTab, section.get())) return false;
    return WriteValues(names, section.get());
}

bool DicGroup::WriteValues(const DicNames& names, TRegKey* groupKey) {
    if (!groupKey) return false;
    std::unique_ptr<TRegKey> sub(groupKey->CreateKey(name));
    if (!sub) return false;
    bool ok = WriteMask(sub.get(), u"ReadOnly", names.GetReadOnlyMask());
    // The write stands before `&& ok` so that it still runs after an earlier failure; the result
    // is true only when none of these writes failed.
    ok = WriteMask(sub.get(), u"NoSearch", names.GetNoSearchMask()) && ok;
    ok = WriteMask(sub.get(), u"Inet", names.GetInetMask()) && ok;
    // The cap protects the fixed policies array. Dictionaries from place kMaxGroupDics on stay in
    // the file list but get no policy and no numbered values.
    const int count = std::min(names.Count(), kMaxGroupDics);
    int policies[kMaxGroupDics];
    for (int i = 0; i < count; ++i) policies[i] = names[i]->compPolicy;
    ok = sub->WriteIntList(u"CompPolicy", policies, count) && ok;
    for (int i = 0; i < count; ++i) {
        const DICNAME& d = *names[i];
        ok = WriteOrDeleteValue(sub.get(), Numbered(kEpwFile, i), StoredPathForm(d.epwFile), true) && ok;
        ok = WriteOrDeleteValue(sub.get(), Numbered(kGaijiTable, i), StoredPathForm(d.gaijiTable), true) && ok;
        ok = WriteOrDeleteValue(sub.get(), Numbered(kFileLinkPath, i), d.fileLinkPath, false) && ok;
        ok = WriteOrDeleteValue(sub.get(), Numbered(kAutoWaeiName, i), StoredPathForm(d.autoWaeiName), true) && ok;
    }
    // Values of dictionaries the group no longer has would otherwise attach
    // themselves to dictionaries added later at those places.
    tnstrW_vec values;
    sub->EnumValues(values);
    for (int v = 0; v < values.Count(); ++v) {
        for (const char16_t* prefix : {kEpwFile, kGaijiTable, kFileLinkPath, kAutoWaeiName}) {
            // With three dictionaries "EPWFile3" gives 3 and is deleted, while "EPWFile2" stays.
            // Other names give -1 and count is at least 0, so values such as "LangProc" or "Uniq"
            // are left alone.
            if (PerDicIndex(values.Text(v), prefix) >= count) sub->DeleteValue(values.Text(v));
        }
    }
    return ok;
}

// Needs `name` set and the list already filled, because the settings are attached to existing
// items by position.
void DicGroup::ReadValues(DicNames& names, TRegKey* groupKey) {
    if (!groupKey) return;
    std::unique_ptr<TRegKey> sub(groupKey->OpenKey(name, true));
    if (!sub) return;  // every value at its default
    names.SetReadOnlyMask(ReadMask(sub.get(), u"ReadOnly"));
    names.SetNoSearchMask(ReadMask(sub.get(), u"NoSearch"));
    names.SetInetMask(ReadMask(sub.get(), u"Inet"));
    names.langProcName = sub->ReadString(u"LangProc", u"");
    int policies[kMaxGroupDics];
    std::fill(std::begin(policies), std::end(policies), 1);
    sub->ReadIntList(u"CompPolicy", policies, kMaxGroupDics);
    const int count = std::min(names.Count(), kMaxGroupDics);
    for (int i = 0; i < count; ++i) {
        DICNAME& d = *names[i];
        d.compPolicy = policies[i];
        d.epwFile = AppProfile().ReadPath(Numbered(kEpwFile, i), u"", sub.get());
        d.gaijiTable = AppProfile().ReadPath(Numbered(kGaijiTable, i), u"", sub.get());
        d.fileLinkPath = sub->ReadString(Numbered(kFileLinkPath, i), u"");
        d.autoWaeiName = AppProfile().ReadPath(Numbered(kAutoWaeiName, i), u"", sub.get());
    }
}

// --- Reading and copying stored groups -------------------------------------

namespace {
// The list value and the sub-key's values; `paths`: the list is read as
// profile paths (relative to the INI file in INI storage).
void ReadGroupInto(TRegKey* section, const char16_t* groupName, DicGroup& group, DicNames& names, bool paths) {
    // The order counts: SetNames makes the items, the name tells ReadValues which sub-key to open,
    // and ReadValues then fills the items. The group's id is not touched, so GroupArray::Read can
    // set it beforehand.
    tnstrW_vec files;
    ReadStoredList(section, groupName, files, paths);
    names.SetNames(files);
    group.name = groupName;
    group.ReadValues(names, section);
}

void ReadStoredGroupNames(TRegKey* section, tnstrW_vec& names) {
    SplitStringList(section->ReadString(kGroupNamesValue, u""), names, kTab);
}
}  // namespace

bool ReadStoredGroupNames(tnstrW_vec& names) {
    names.Clear();
    SectionKey section(nullptr);
    if (!section) return false;
    ReadStoredGroupNames(section.get(), names);
    return true;
}

int ReadDicsOfGroup(const char16_t* groupName, DicGroup& group, DicNames& names, bool shortNames, TRegKey* key) {
    SectionKey section(key);
    if (!section) return 0;
    ReadGroupInto(section.get(), groupName, group, names, true);
    if (shortNames) {
        // The formatted text replaces the name itself, so a list read with shortNames must not go
        // to Write, which would store that text as the file names. Rename therefore reads with
        // false.
        for (int i = 0; i < names.Count(); ++i) names[i]->name = FormatFileName12(names[i]->name);
    }
    return 1;
}

int ReadDicNamesOfGroup(const char16_t* groupName, tnstrW_vec& list) {
    SectionKey section(nullptr);
    if (!section) return 0;
    tnstrW_vec files;
    ReadStoredList(section.get(), groupName, files, false);
    for (int i = 0; i < files.Count(); ++i) list.Add(files.Text(i));
    return 1;
}

bool ReadGroupDics(const char16_t* groupName, DicGroup& group, DicNames& names, bool makeFull, TRegKey* key) {
    SectionKey section(key);
    // The list under a caller's own key is read as plain text; the profile's path reading serves
    // only its own section. Without a section, group and names stay as they came in. The result is
    // true in both cases.
    if (section) ReadGroupInto(section.get(), groupName, group, names, key == nullptr);
    if (makeFull) {
        for (int i = 0; i < names.Count(); ++i) names[i]->name = names[i]->FullPath();
    }
    return true;
}

bool ReadGroupFileList(const char16_t* groupName, tnstrW_vec& list) {
    SectionKey section(nullptr);
    if (!section) return false;
    DicGroup group;
    DicNames names;
    ReadGroupInto(section.get(), groupName, group, names, true);
    for (int i = 0; i < names.Count(); ++i) list.Add(names[i]->FullPath().c_str());
    return true;
}

// The returned key, null on failure, is the caller's to delete. `uniq` may be null; it receives 0
// when there is no key or no stored number.
TRegKey* OpenGroupKey(const char16_t* groupName, int* uniq) {
    SectionKey section(nullptr);
    TRegKey* key = section ? section->CreateKey(groupName) : nullptr;
    if (uniq) *uniq = key ? key->ReadInteger(u"Uniq", 0) : 0;
    return key;
}

bool ReadGroupProperty(const char16_t* group_name, TGroupProperty& out) {
    out = TGroupProperty();
    SectionKey section(nullptr);
    // An INI store opens any section: ask whether the key holds anything first.
    if (!section || !group_name || !group_name[0] || !section->KeyExists(group_name)) return false;
    std::unique_ptr<TRegKey> key(section->OpenKey(group_name, true));
    if (!key) return false;
    out.copyright = key->ReadString(u"Copyright", u"");
    out.url = key->ReadString(u"DicUrl", u"");
    out.installedPath = AppProfile().ReadPath(u"InstalledPath", u"", key.get());
    const __tnstrW readMe = key->ReadString(u"ReadMe", u"");
    if (!readMe.IsEmpty())
        out.readMe = out.installedPath.IsEmpty() ? readMe
                                                 : ResolvePath(AddPathSeparator(out.installedPath.c_str()).c_str(), readMe.c_str());
    return true;
}

bool CopyGroupKey(const char16_t* from, const char16_t* to) {
    SectionKey section(nullptr);
    if (!section) return false;
    std::unique_ptr<TRegKey> source(section->CreateKey(from));
    std::unique_ptr<TRegKey> target(section->CreateKey(to));
    return source && target && source->CopyTo(target.get());
}

// --- GroupArray ------------------------------------------------------------

int GroupArray::ReadGroupDicList() {
    FlexObjectArray<DicGroup>::Clear();
    SectionKey section(nullptr);
    __tnstrW text = section ? section->ReadString(kGroupNamesValue, u"") : __tnstrW(u"");
    TraceLogPrintf("ReadGroupDicList: %ws", text.c_str());
    std::u16string_view rest = text.view();
    // Empty pieces are skipped, so "A", TAB, TAB, "B" gives two groups. The loop ends after a
    // piece with no TAB behind it, or when nothing is left.
    while (!rest.empty()) {
        size_t tab = rest.find(kTab);
        std::u16string_view piece = rest.substr(0, tab);
        if (!piece.empty()) {
            auto* group = new DicGroup(__tnstrW(piece).c_str());
            if (FlexObjectArray<DicGroup>::Add(group) != 0) delete group;
        }
        if (tab == std::u16string_view::npos) break;
        rest.remove_prefix(tab + 1);
    }
    OnListRead();
    return Count();
}

bool GroupArray::WriteGroupNames() {
    std::u16string joined;
    for (int i = 0; i < Count(); ++i) {
        if (i) joined.push_back(kTab);
        joined += Item(i)->name.view();
    }
    TraceLogPrintf("WriteGroupNames: %ws", joined.c_str());
    SectionKey section(nullptr);
    return section && section->WriteString(kGroupNamesValue, joined.c_str());
}

// `skip` leaves one place out, so that Modify can keep a group's own name without it counting as
// taken; -1 skips none.
int GroupArray::FindName(const char16_t* groupName, int skip) const {
    if (!groupName || !groupName[0]) return -1;
    for (int i = 0; i < Count(); ++i) {
        if (i != skip && CompareNoCaseW(Item(i)->name, groupName) == 0) return i;
    }
    return -1;
}

// The id is tried first because it survives a rename. A group made by the caller, or copied before
// the list was read again, has an id unknown here and is found by its name.
int GroupArray::Find(const DicGroup& group) const {
    if (group.id != -1) {
        for (int i = 0; i < Count(); ++i) {
            if (Item(i)->id == group.id) return i;
        }
    }
    return FindName(group.name, -1);
}

int GroupArray::Insert(int n, DicGroup* group, DicNames& names) {
    TraceLogPrintf("GroupArray::Insert: ");
    // The group is taken over whatever the outcome: until release() a refusal deletes it,
    // afterwards the array holds it. The caller must not use the pointer after a refused
    // insertion.
    std::unique_ptr<DicGroup> owned(group);
    if (!group || Count() >= kMaxGroups) return kFull;
    if (FindName(group->name, -1) >= 0) return kNameTaken;
    if (!IsStorableGroupName(group->name)) return kBadName;
    if (FlexObjectArray<DicGroup>::Insert(n, group) != 0) return kFull;
    owned.release();
    // Write finds the group by its place, so it has to be in the array before it can be stored; a
    // failed write takes it out again.
    if (!Write(n, names)) {
        FlexObjectArray<DicGroup>::Delete(n);
        return kWriteFailed;
    }
    WriteGroupNames();
    return n;
}

bool GroupArray::Write(int n, DicNames& names) {
    TraceLogPrintf("GroupArray::Write: %d", n);
    if (n < 0 || n >= Count()) return false;
    return Item(n)->Write(names, nullptr);
}

bool GroupArray::Write(const DicGroup& group, DicNames& names) {
    TraceLogPrintf("GroupArray::Write: ");
    int n = Find(group);
    return n >= 0 && Item(n)->Write(names, nullptr);
}

int GroupArray::Read(int n, DicGroup& outGroup, DicNames& outNames, bool shortNames) {
    if (n < 0 || n >= Count()) return 0;
    outGroup = *Item(n);
    outNames.Clear();
    return ReadDicsOfGroup(outGroup.name, outGroup, outNames, shortNames, nullptr);
}

int GroupArray::Read(const DicGroup& group, DicNames& outNames, bool shortNames) {
    int n = Find(group);
    if (n < 0) return 0;
    DicGroup found;
    return Read(n, found, outNames, shortNames);
}

int GroupArray::Modify(int n, const DicGroup& group, DicNames& names) {
    TraceLogPrintf("GroupArray::Modify");
    if (n < 0 || n >= Count()) return -1;
    if (FindName(group.name, n) >= 0) return kNameTaken;
    if (!IsStorableGroupName(group.name)) return kBadName;
    Item(n)->name = group.name;
    if (!Write(n, names)) return kWriteFailed;
    WriteGroupNames();
    return 0;
}

bool GroupArray::Rename(int n, const char16_t* newName) {
    if (n < 0 || n >= Count()) return false;
    __tnstrW old_name = Item(n)->name;
    if (CompareNoCaseW(old_name, newName) == 0) return true;
    if (!IsStorableGroupName(newName)) return false;
    DicGroup group;
    DicNames names;
    if (!Read(n, group, names, false)) return false;
    SectionKey section(nullptr);
    if (!section) return false;
    // The sub-key holds values other subsystems own (LangProc, Uniq, the
    // installers'): they move with the group.
    CopyGroupKey(old_name, newName);
    // DicGroup::Write stores under the item's own name, so the new name is set before Write.
    // Writing after the copy also lets the values in `names` replace the copied ones.
    Item(n)->name = newName;
    // The old values go only once the new ones and the name list are
    // stored: a failed write leaves the group as it was.
    if (!Write(n, names) || !WriteGroupNames()) {
        Item(n)->name = old_name;
        section->DeleteValue(newName);
        section->DeleteKey(newName);
        WriteGroupNames();
        return false;
    }
    section->DeleteValue(old_name);
    section->DeleteKey(old_name);
    return true;
}

bool GroupArray::Delete(int n) {
    TraceLogPrintf("GroupArray::Delete: %d", n);
    if (n < 0 || n >= Count()) return false;
    SectionKey section(nullptr);
    if (section) {
        // The stored value and sub-key go first, while the item is still there to give their name.
        // OnDeleted runs last and meets the shortened list.
        section->DeleteValue(Item(n)->name);
        section->DeleteKey(Item(n)->name);
    }
    FlexObjectArray<DicGroup>::Delete(n);
    OnDeleted(n);
    return true;
}

// --- SelGroupArray ---------------------------------------------------------

int SelGroupArray::GetSel() {
    // -2 means not read yet, so the profile is asked at first need. A missing or stored -2 gives
    // place 0; another negative number is kept and means that no group is selected.
    if (sel_ == -2) {
        TRegKey* common = AppProfile().GetCommonKey();
        int stored = common ? common->ReadInteger(u"grpsel", -2) : -2;
        sel_ = stored == -2 ? 0 : stored;
    }
    return sel_;
}

void SelGroupArray::SetSel(int n) {
    // A place past the end becomes the last one: with 3 groups, 7 gives 2, and with none the
    // result is -1. Negative places are stored as given.
    sel_ = n < Count() ? n : Count() - 1;
    if (TRegKey* common = AppProfile().GetCommonKey()) common->WriteInteger(u"grpsel", sel_);
}

// The pointer leads into the group's own name, so it is good only until that group is renamed or
// removed.
const char16_t* SelGroupArray::GetSelName() {
    int sel = GetSel();
    return sel >= 0 && sel < Count() ? Item(sel)->name.c_str() : nullptr;
}

int SelGroupArray::ReadSel(DicNames& outNames, bool shortNames) {
    DicGroup group;
    return Read(GetSel(), group, outNames, shortNames);
}

void SelGroupArray::OnListRead() {
    if (GetSel() >= Count()) SetSel(0);
}

SelGroupArray& AppGroups() {
    static SelGroupArray groups;
    return groups;
}

// The list is borrowed, not copied: it must stay alive until the override is replaced or set to
// null.
void SetGroupOverride(const DicNames* names) { g_group_override = names; }

bool GetDicsOfCurrentGroup(DicNames& outNames) {
    if (g_group_override) {
        // An override settles the answer alone: an empty one gives false without falling back to
        // the selected group.
        outNames.Assign(*g_group_override);
        return outNames.Count() > 0;
    }
    SelGroupArray& groups = AppGroups();
    int sel = groups.GetSel();
    if (sel < 0 || sel >= groups.Count()) return false;
    return groups.ReadSel(outNames, false) && outNames.Count() > 0;
}

// --- Installer support and display texts -----------------------------------

namespace {
bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }
}  // namespace

bool IsUpgradeKey(const char16_t* text) {
    if (!text || SafeStrLen(text) != 18) return false;
    return std::all_of(text, text + 18, IsHexDigit);
}

bool IsVersionText(const char16_t* text) {
    bool digit = false;
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p >= u'0' && *p <= u'9') {
            digit = true;
        } else if (*p != u'.') {
            return false;
        }
    }
    // At least one digit is required: "1.20" passes, null, an empty text and "..." give false, and
    // "1.2b" has already failed at the letter.
    return digit;
}

// Works from the stored names, not from AppGroups(), so the groups in memory need not be loaded.
// Either map may be null. When two groups carry the same key, the later one in the list replaces
// the earlier.
void CollectUpgradeKeys(GroupTextMap* nameMap, GroupTextMap* versionMap) {
    SectionKey section(nullptr);
    if (!section) return;
    tnstrW_vec groups;
    ReadStoredGroupNames(section.get(), groups);
    for (int i = 0; i < groups.Count(); ++i) {
        const char16_t* name = groups.Text(i);
        if (!name[0] || !section->KeyExists(name)) continue;
        std::unique_ptr<TRegKey> sub(section->OpenKey(name, true));
        if (!sub) continue;
        __tnstrW key = sub->ReadString(u"UpgradeKey", u"");
        if (!IsUpgradeKey(key)) continue;
        if (nameMap) (*nameMap)[key.ToWideString()] = name;
        if (versionMap) (*versionMap)[key.ToWideString()] = sub->ReadString(u"Version", u"").ToWideString();
    }
}

void GetGroupUpgradeKeys(GroupTextMap* nameMap, GroupTextMap* versionMap) { CollectUpgradeKeys(nameMap, versionMap); }

__tnstrW GetDicTypeText(int type, int flags) {
    __tnstrW text;
    // The four type texts have consecutive ids, so type 2 takes 0x10000050; another type adds
    // nothing. The two flags are tested separately, so both of their texts can follow the type.
    if (type >= 0 && type <= 3) text.tnstrAppend(GetResText(0x1000004E + static_cast<uint32_t>(type)));
    if (flags & 0x01) text.tnstrAppend(GetResText(0x10000052));
    if (flags & 0x08) text.tnstrAppend(GetResText(0x10000053));
    return text;
}

void GetHeaderTypeText(const DicHeader& header, __tnstrW& out) {
    out = GetDicTypeText(header.bytes()[DicHeader::kReserved164], header.TypeFlags());
}

void GetDicIdText(const DicHeader& header, __tnstrW& out) { out = BytesToHex(header.Identifier(), 8); }

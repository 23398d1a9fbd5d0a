/*
 * Keeps one settings record per kind of test for the life of the process and moves its values to
 * and from the profile. Each record is built on first use with its own defaults and a pointer to
 * its own dictionary selection; the group record also points at the shared audio list. A load
 * passes the record's present value as the default, so it overlays what the profile holds and does
 * not reset the rest. For the group test GroupSpecific comes first, because it decides which key
 * the other values are read from or written to.
 */
#include "vocabtest/wtest_setting.h"

#include <memory>

#include "foundation/string_list.h"
#include "groups/dic_group.h"
#include "settings/qn_profile.h"

namespace {

// Separate sections keep equal value names apart: TestForm and Number occur in all three.
constexpr char16_t kGroupSection[] = u"WTest";
constexpr char16_t kHistorySection[] = u"WTestHist";
constexpr char16_t kBookmarkSection[] = u"WTestBM";

// `kind` indexes the array directly, so it must be 0 (group), 1 (history) or 2 (bookmarks). The
// array is static, which lets the records keep plain pointers into it.
TestDicSelection& SelectionFor(int kind) {
    static TestDicSelection selections[3];
    static bool made = false;
    // The masks are filled on the first call only; doing it again would wipe a selection changed
    // since then.
    if (!made) {
        made = true;
        selections[1].mask = DicSet::All();
        selections[2].mask = DicSet::All();
    }
    return selections[kind];
}

// Any nonzero number counts as true, so a stored 2 reads as true.
bool ReadBool(TRegKey* key, const char16_t* name, bool def) { return key->ReadInteger(name, def ? 1 : 0) != 0; }

// The section of the group test; `group_key` keeps the group's key open.
std::unique_ptr<TRegKey> GroupTestKey(bool group_specific, const char16_t* group_name,
                                      std::unique_ptr<TRegKey>& group_key) {
    if (group_specific && group_name && *group_name) {
        group_key.reset(OpenGroupKey(group_name, nullptr));
        // Once the group's key is open, its section is the answer even if CreateKey gives null;
        // there is no second try at the root.
        if (group_key) return std::unique_ptr<TRegKey>(group_key->CreateKey(kGroupSection));
    }
    // Reached with the flag off, with a null or empty name, or when the group's key cannot be
    // opened.
    return std::unique_ptr<TRegKey>(AppProfile().CreateKey(kGroupSection));
}

}  // namespace

WTestSetting& GroupTestSetting() {
    // SelectionFor and PlayDicList run while this record is being built, so their statics are
    // complete before it and are destroyed after it.
    static WTestSetting s = [] {
        WTestSetting v;
        v.Selection = &SelectionFor(0);
        v.RemoveSymbol = true;
        v.Learn = true;
        v.PlayDics = &PlayDicList();
        return v;
    }();
    return s;
}

WTestSetting& HistoryTestSetting() {
    static WTestSetting s = [] {
        WTestSetting v;
        v.Selection = &SelectionFor(1);
        v.DelHist = 1;
        v.Source = WTestSetting::kFromHistory;
        return v;
    }();
    return s;
}

WTestSetting& BookmarkTestSetting() {
    static WTestSetting s = [] {
        WTestSetting v;
        v.Selection = &SelectionFor(2);
        v.Source = WTestSetting::kFromBookmarks;
        v.OnlyMarked = true;
        return v;
    }();
    return s;
}

std::vector<std::u16string>& PlayDicList() {
    static std::vector<std::u16string> list;
    return list;
}

// A null key leaves the record as it was. Records without a PlayDics pointer skip the list.
void ReadGroupTestValues(TRegKey* key, WTestSetting& s) {
    if (!key) return;
    s.TestForm = key->ReadInteger(u"TestForm", s.TestForm);
    s.FMemory = ReadBool(key, u"FMemory", s.FMemory);
    s.FLevel = ReadBool(key, u"FLevel", s.FLevel);
    s.Number = key->ReadInteger(u"Number", s.Number);
    s.Level1 = key->ReadInteger(u"Level1", s.Level1);
    s.Level2 = key->ReadInteger(u"Level2", s.Level2);
    s.Order = key->ReadInteger(u"Order", s.Order);
    s.RemoveSymbol = ReadBool(key, u"RemoveSymbol", s.RemoveSymbol);
    s.Learn = ReadBool(key, u"Learn", s.Learn);
    // Without the entry the list in memory stays; with it the list is replaced, even if nothing
    // usable was read.
    if (s.PlayDics && key->ValueExists(u"PlayDics")) {
        tnstrW_vec list;
        key->ReadStringList(u"PlayDics", list, u'|');
        s.PlayDics->clear();
        // The limit counts entries read, not names kept: if 3 of the first 100 are empty, 97 are
        // kept and the 101st is not looked at.
        for (int i = 0; i < list.Count() && i < kMaxPlayDics; ++i)
            if (!list[i]->IsEmpty()) s.PlayDics->push_back(list[i]->ToWideString());
    }
}

bool WriteGroupTestValues(TRegKey* key, const WTestSetting& s) {
    if (!key) return false;
    bool ok = key->WriteInteger(u"TestForm", s.TestForm);
    // `&=` evaluates its right side even when ok is already false, so one failed write does not
    // keep the later values from being written.
    ok &= key->WriteInteger(u"FMemory", s.FMemory ? 1 : 0);
    ok &= key->WriteInteger(u"FLevel", s.FLevel ? 1 : 0);
    ok &= key->WriteInteger(u"Number", s.Number);
    ok &= key->WriteInteger(u"Level1", s.Level1);
    ok &= key->WriteInteger(u"Level2", s.Level2);
    ok &= key->WriteInteger(u"Order", s.Order);
    ok &= key->WriteInteger(u"RemoveSymbol", s.RemoveSymbol ? 1 : 0);
    ok &= key->WriteInteger(u"Learn", s.Learn ? 1 : 0);
    if (s.PlayDics) {
        tnstrW_vec list;
        for (const auto& name : *s.PlayDics) list.Add(name.c_str());
        ok &= key->WriteStringList(u"PlayDics", list, u'|');
    }
    return ok;
}

void LoadGroupTestSetting(WTestSetting& s, const char16_t* group_name) {
    int uniq = 0;
    if (group_name && *group_name) std::unique_ptr<TRegKey> probe(OpenGroupKey(group_name, &uniq));
    // uniq stays 0 without a group name, which turns the flag off. Only bit 0x80 counts: 0x81
    // gives true, 0x01 gives false.
    s.GroupSpecific = (uniq & kUniqWordTest) != 0;
    std::unique_ptr<TRegKey> group_key;
    std::unique_ptr<TRegKey> key = GroupTestKey(s.GroupSpecific, group_name, group_key);
    ReadGroupTestValues(key.get(), s);
}

bool StoreGroupTestSetting(const WTestSetting& s, const char16_t* group_name) {
    if (group_name && *group_name) {
        int uniq = 0;
        std::unique_ptr<TRegKey> group(OpenGroupKey(group_name, &uniq));
        // Only the one bit changes and the others are carried over: with the flag on, 0x01 becomes
        // 0x81; with it off, 0x81 becomes 0x01.
        const int wanted = s.GroupSpecific ? (uniq | kUniqWordTest) : (uniq & ~kUniqWordTest);
        if (group && wanted != uniq) group->WriteInteger(u"Uniq", wanted);
    }
    std::unique_ptr<TRegKey> group_key;
    // The same flag picks the place here, so the next load looks where this store wrote. Values
    // stored earlier in the other place are left there.
    std::unique_ptr<TRegKey> key = GroupTestKey(s.GroupSpecific, group_name, group_key);
    return WriteGroupTestValues(key.get(), s);
}

void LoadHistoryTestSetting(WTestSetting& s) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kHistorySection));
    if (!key) return;
    s.TestForm = key->ReadInteger(u"TestForm", s.TestForm);
    s.Number = key->ReadInteger(u"Number", s.Number);
    // Reduced to 0 or 1 whatever is stored, so a 5 comes back as 1.
    s.DelHist = key->ReadInteger(u"DelHist", s.DelHist) != 0 ? 1 : 0;
    s.Random = key->ReadInteger(u"Random", s.Random);
}

bool StoreHistoryTestSetting(const WTestSetting& s) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kHistorySection));
    if (!key) return false;
    bool ok = key->WriteInteger(u"TestForm", s.TestForm);
    ok &= key->WriteInteger(u"Number", s.Number);
    ok &= key->WriteInteger(u"DelHist", s.DelHist ? 1 : 0);
    ok &= key->WriteInteger(u"Random", s.Random);
    return ok;
}

// Source is not part of the section; it keeps the value BookmarkTestSetting gave it.
void LoadBookmarkTestSetting(WTestSetting& s) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kBookmarkSection));
    if (!key) return;
    s.TestForm = key->ReadInteger(u"TestForm", s.TestForm);
    s.Number = key->ReadInteger(u"Number", s.Number);
    s.OnlyMarked = ReadBool(key.get(), u"OnlyMarked", s.OnlyMarked);
}

bool StoreBookmarkTestSetting(const WTestSetting& s) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kBookmarkSection));
    if (!key) return false;
    bool ok = key->WriteInteger(u"TestForm", s.TestForm);
    ok &= key->WriteInteger(u"Number", s.Number);
    ok &= key->WriteInteger(u"OnlyMarked", s.OnlyMarked ? 1 : 0);
    return ok;
}

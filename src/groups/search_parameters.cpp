/*
 * Moves the search settings between the shared record and the application profile, and translates
 * search-part item bits to search-mode bits and back. Loading and saving both get their key from
 * OpenSettingsKey, and the group bits then choose which values are transferred. Loads pass the
 * record's present values as defaults, so a value that is not stored keeps what the record held.
 * The pattern lists travel separately, through HistoryArrayProf::Load and Save.
 */
#include "groups/search_parameters.h"

#include <memory>

#include "settings/qn_profile.h"
#include "settings/string_lists.h"

namespace {

constexpr char16_t kSection[] = u"Search";

struct ItemMode {
    int item;
    uint32_t mode;
};
// The two numberings overlap with different meanings: 0x1 is the translation as an item bit but
// the headword as a mode bit, so values have to be converted through this table. The modes must
// stay distinct, because PartCodeToItemBits answers the first match.
constexpr ItemMode kItemModes[] = {
    {kItemHeadword, 0x1},          {kItemTranslation, 0x2}, {kItemExample, 0x20},
    {kItemPronunciation, 0x80},    {kItemObjectTitles, 0x200}, {kItemFileLinks, 0x400},
    {kItemLinkedFiles, 0x2000000},
};

// The section, or its sub key (made when `create`); null when the sub key
// is to be read and does not exist.
std::unique_ptr<TRegKey> OpenSettingsKey(const char16_t* subKey, bool create) {
    std::unique_ptr<TRegKey> section(AppProfile().CreateKey(kSection));
    // An empty subKey means the section itself, just like null.
    if (!section || !subKey || !*subKey) return section;
    if (!create && !section->KeyExists(subKey)) return nullptr;
    return std::unique_ptr<TRegKey>(create ? section->CreateKey(subKey) : section->OpenKey(subKey, true));
}

bool ReadFlag(TRegKey& key, const char16_t* name, bool def) { return key.ReadInteger(name, def ? 1 : 0) != 0; }

}  // namespace

// For example, items 0x11 (headword 0x10 and translation 0x1) give 0x1 | 0x2 = 0x3.
uint32_t ItemBitsToMode(int items) {
    uint32_t mode = 0;
    for (const ItemMode& m : kItemModes) {
        if (items & m.item) mode |= m.mode;
    }
    return mode;
}

int PartCodeToItemBits(int code) {
    for (const ItemMode& m : kItemModes) {
        // The whole code is compared, not single bits, so a combination such as 3 finds no row and
        // ends in -1. The linked-files row serves ItemBitsToMode only.
        if (m.mode == static_cast<uint32_t>(code) && m.item != kItemLinkedFiles) return m.item;
    }
    return -1;
}

__tnstrW HistoryArrayProf::FilePath(bool forWriting) const {
    const __tnstrW name(u"SearchWord" + std::u16string(__tnstrW(number_).view()) + u".txt");
    return AppProfile().GetWorkingFile(name.c_str(), forWriting);
}

bool HistoryArrayProf::Load() {
    Clear();
    if (LoadLinesFromFile(*this, FilePath(false).c_str())) return true;
    // Drops any lines that were read before the failure, so that a false answer goes with an empty
    // list.
    Clear();
    return false;
}

bool HistoryArrayProf::Save() const { return SaveLinesToFile(*this, FilePath(true).c_str()); }

SearchWordSettings& SearchSettings() {
    static SearchWordSettings settings;
    return settings;
}

bool LoadSearchSettings(SearchWordSettings& s, int groups, const char16_t* subKey) {
    std::unique_ptr<TRegKey> key = OpenSettingsKey(subKey, false);
    if (!key) return false;
    if (groups & kSettingsFlags) {
        s.dist = ReadFlag(*key, u"Dist", s.dist);
        s.regular = ReadFlag(*key, u"Regular", s.regular);
        s.fuzzy = ReadFlag(*key, u"Fuzzy2", s.fuzzy);
        s.word = ReadFlag(*key, u"Word", s.word);
    }
    if (groups & kSettingsSelection) {
        s.allDics = ReadFlag(*key, u"AllDic", s.allDics);
        int words[4];
        // The array goes in holding the current selection, so words that ReadInt4 does not write
        // keep their bits. The casts only reinterpret the 32 bits: a word 0x80000000 passes
        // through as a negative int and comes back unchanged.
        for (int i = 0; i < 4; ++i) words[i] = static_cast<int>(s.dics.bits[i]);
        key->ReadInt4(u"DicList", words);
        for (int i = 0; i < 4; ++i) s.dics.bits[i] = static_cast<uint32_t>(words[i]);
    }
    if (groups & kSettingsAdvanced) {
        s.levelFlag = ReadFlag(*key, u"LevelFlag", s.levelFlag);
        s.level1 = key->ReadInteger(u"Level1", s.level1);
        s.level2 = key->ReadInteger(u"Level2", s.level2);
        s.memoryFlag = ReadFlag(*key, u"MemoryFlag", s.memoryFlag);
        s.memoryOn = ReadFlag(*key, u"MemoryOn", s.memoryOn);
        // memoryOff has no stored value of its own; it is derived here as the opposite of
        // memoryOn.
        s.memoryOff = !s.memoryOn;
        s.outFlag = key->ReadInteger(u"OutFlag", s.outFlag);
        s.outFile = AppProfile().ReadPath(u"OutFile", s.outFile.c_str(), key.get());
        s.formatFlag = key->ReadInteger(u"FormatFlag", s.formatFlag);
        s.templateNumber = key->ReadInteger(u"Template", s.templateNumber);
        // Negative template numbers from the profile become 0; there is no upper limit here.
        if (s.templateNumber < 0) s.templateNumber = 0;
    }
    return true;
}

bool SaveSearchSettings(const SearchWordSettings& s, int groups, const char16_t* subKey) {
    std::unique_ptr<TRegKey> key = OpenSettingsKey(subKey, true);
    if (!key) return false;
    bool ok = true;
    if (groups & kSettingsFlags) {
        // The write stands left of && so that it runs even when an earlier one failed; with the
        // operands swapped, the first failure would skip all later values.
        ok = key->WriteInteger(u"Dist", s.dist) && ok;
        ok = key->WriteInteger(u"Regular", s.regular) && ok;
        ok = key->WriteInteger(u"Fuzzy2", s.fuzzy) && ok;
        ok = key->WriteInteger(u"Word", s.word) && ok;
    }
    if (groups & kSettingsSelection) {
        ok = key->WriteInteger(u"AllDic", s.allDics ? 1 : 0) && ok;
        int words[4];
        for (int i = 0; i < 4; ++i) words[i] = static_cast<int>(s.dics.bits[i]);
        ok = key->WriteInt4(u"DicList", words) && ok;
    }
    if (groups & kSettingsAdvanced) {
        ok = key->WriteInteger(u"LevelFlag", s.levelFlag) && ok;
        ok = key->WriteInteger(u"Level1", s.level1) && ok;
        ok = key->WriteInteger(u"Level2", s.level2) && ok;
        ok = key->WriteInteger(u"MemoryFlag", s.memoryFlag) && ok;
        ok = key->WriteInteger(u"MemoryOn", s.memoryOn) && ok;
        ok = key->WriteInteger(u"OutFlag", s.outFlag) && ok;
        ok = AppProfile().WritePath(u"OutFile", s.outFile.c_str(), key.get()) && ok;
        ok = key->WriteInteger(u"FormatFlag", s.formatFlag) && ok;
        ok = key->WriteInteger(u"Template", s.templateNumber) && ok;
    }
    // Flush comes first for the same reason: the values that were written are flushed even if the
    // answer will be false.
    return key->Flush() && ok;
}

// Works on the section itself, not on a preset sub key. The third part, parts[2], is not stored
// and keeps its value.
void LoadItemSelections(SearchWordSettings& s) {
    std::unique_ptr<TRegKey> key = OpenSettingsKey(nullptr, false);
    if (!key) return;
    s.parts[0] = key->ReadInteger(u"ItemSel0", s.parts[0]);
    s.parts[1] = key->ReadInteger(u"ItemSel1", s.parts[1]);
}

bool SaveItemSelections(const SearchWordSettings& s) {
    std::unique_ptr<TRegKey> key = OpenSettingsKey(nullptr, true);
    if (!key) return false;
    const bool ok = key->WriteInteger(u"ItemSel0", s.parts[0]) && key->WriteInteger(u"ItemSel1", s.parts[1]);
    return key->Flush() && ok;
}

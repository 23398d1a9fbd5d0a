// The settings of the main window's full-text search: the three pattern
// lists (each kept in its own file "SearchWord%d.txt" in the working
// folder), the flags and the dictionary selection, the search part of each
// pattern and the advanced limits and output, kept in the profile section
// "Search" or one of its preset sub keys.
//
// HistoryArrayProf: one pattern list (at most 10, newest last) with its
// number 1 to 3. SearchWordSettings: the program's one settings record
// (SearchSettings()), which holds the three lists. SearchPatternSlot: one
// pattern as a dialog sets it up (list, search part, verb, word boundary,
// OR join), the input of TSearchUI::BuildSearchParameters.
//
// Search parts come as the item bits that the dialogs show; ItemBitsToMode
// turns them into the search-mode bits of the group search.
//
// Threads: GUI thread. The settings go through the application profile.
#pragma once

#include <cstdint>

#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "groups/dic_set.h"

// Item bits of the search parts.
inline constexpr int kItemTranslation = 0x1;
inline constexpr int kItemExample = 0x2;
inline constexpr int kItemPronunciation = 0x8;
inline constexpr int kItemHeadword = 0x10;
inline constexpr int kItemObjectTitles = 0x20;
inline constexpr int kItemFileLinks = 0x40;
inline constexpr int kItemLinkedFiles = 0x1000;

// The mode bits of item bits, bit by bit (unknown bits give nothing).
uint32_t ItemBitsToMode(int items);
// The item bits of a search command's part code (a mode bit: 1, 2, 32,
// 128, 512, 1024); -1 for any other code.
int PartCodeToItemBits(int code);

class HistoryArrayProf : public HistoryArray {
public:
    static constexpr int kMaxPatterns = 10;

    explicit HistoryArrayProf(int number) : HistoryArray(kMaxPatterns), number_(number) {}
    ~HistoryArrayProf() override = default;

    int Number() const { return number_; }
    // "SearchWord<n>.txt" in the working folder; with `forWriting` the
    // working folder's copy even when only the program folder has one.
    __tnstrW FilePath(bool forWriting) const;
    // Replaces the list by the file's lines; a missing or unreadable file
    // leaves it empty (false).
    bool Load();
    bool Save() const;
    // The newest pattern; empty for an empty list.
    const char16_t* Newest() const { return Count() > 0 ? Text(Count() - 1) : u""; }

private:
    int number_;
};

// Groups of the settings record, as LoadSearchSettings takes them.
inline constexpr int kSettingsFlags = 1;
inline constexpr int kSettingsSelection = 2;
inline constexpr int kSettingsAdvanced = 4;
inline constexpr int kSettingsAll = 7;

struct SearchWordSettings {
    HistoryArrayProf list1{1};
    bool dist = false;
    bool regular = false;
    bool fuzzy = false;
    bool word = false;
    bool allDics = true;
    DicSet dics;
    HistoryArrayProf list2{2};
    HistoryArrayProf list3{3};
    // Item bits of the search part of each pattern.
    int parts[3] = {kItemHeadword, kItemTranslation, kItemExample};
    bool levelFlag = false;
    int level1 = 1;
    int level2 = 15;
    bool memoryFlag = false;
    bool memoryOn = true;
    bool memoryOff = false;
    int outFlag = 0;
    __tnstrW outFile;
    int formatFlag = 0;
    int templateNumber = 0;

    HistoryArrayProf& List(int number) { return number == 1 ? list1 : number == 2 ? list2 : list3; }
};

// The program's record; its selection starts as every dictionary.
SearchWordSettings& SearchSettings();

// Reads or writes the groups (kSettings... bits) of the record in section
// "Search", or in its sub key `subKey` when one is named. Loading from a
// sub key that does not exist answers false and changes nothing.
bool LoadSearchSettings(SearchWordSettings& settings, int groups, const char16_t* subKey = nullptr);
bool SaveSearchSettings(const SearchWordSettings& settings, int groups, const char16_t* subKey = nullptr);
// "ItemSel0" and "ItemSel1": the search parts of the two extended slots,
// the first two parts of the record.
void LoadItemSelections(SearchWordSettings& settings);
bool SaveItemSelections(const SearchWordSettings& settings);

struct SearchPatternSlot {
    // Verbs: how the pattern must occur.
    enum : int { kContains = 0, kBeginsWith, kEndsWith, kLacks, kLacksAtStart, kLacksAtEnd };

    HistoryArrayProf* list = nullptr;
    int* part = nullptr;
    int verb = kContains;
    bool wordBoundary = false;
    // Joined to the pattern before it by OR instead of AND.
    bool orFlag = false;
};

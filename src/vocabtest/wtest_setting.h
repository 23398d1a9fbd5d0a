// WTestSetting: the settings record that a vocabulary test reads, one
// static instance per kind of test (dictionary group, search history,
// bookmarks), and their storage in the profile:
//   "WTest"      the group test: under the profile root, or under the active
//                group's key (Group\<name>) while bit 0x80 of its Uniq is set;
//   "WTestHist"  the history test, "WTestBM" the bookmark test (root).
// The selection, DelHist, Source and Random of the group test live only
// while the program runs. PlayDics (the audio dictionaries) is one list for
// the whole program, stored with the group test joined by "|".
//
// Threads: GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "groups/dic_set.h"

class TRegKey;

// The dictionaries a test draws from: the whole group (the program's
// group-wide selection then applies), or the set.
struct TestDicSelection {
    uint8_t all = 1;
    DicSet mask;
};

inline constexpr int kUniqWordTest = 0x80;

struct WTestSetting {
    enum Form { kMemorize = 0, kSpelling = 1, kListening = 2, kChoice = 3 };
    enum SourceKind { kFromGroup = 0, kFromHistory = 1, kFromBookmarks = 2 };

    int32_t TestForm = kMemorize;
    int32_t Number = 20;
    TestDicSelection* Selection = nullptr;
    bool FMemory = false;
    bool FLevel = false;
    int32_t Level1 = 1;
    int32_t Level2 = 15;
    int32_t Order = 0;  // 0 random, 1 headword order
    bool RemoveSymbol = false;
    bool Learn = false;
    bool GroupSpecific = false;
    std::vector<std::u16string>* PlayDics = nullptr;
    int32_t DelHist = 0;
    int32_t Source = kFromGroup;
    int32_t Random = 20;  // 10..100
    bool OnlyMarked = false;
};

WTestSetting& GroupTestSetting();
WTestSetting& HistoryTestSetting();
WTestSetting& BookmarkTestSetting();
// The program's audio dictionaries (file names), at most kMaxPlayDics.
std::vector<std::u16string>& PlayDicList();
inline constexpr int kMaxPlayDics = 100;

// Group test: GroupSpecific from the group's Uniq (no group: off), then
// every value read with the record's value as its default.
void LoadGroupTestSetting(WTestSetting& s, const char16_t* group_name);
// Sets or clears the group's Uniq bit from GroupSpecific, then writes.
bool StoreGroupTestSetting(const WTestSetting& s, const char16_t* group_name);
void LoadHistoryTestSetting(WTestSetting& s);
bool StoreHistoryTestSetting(const WTestSetting& s);
void LoadBookmarkTestSetting(WTestSetting& s);
bool StoreBookmarkTestSetting(const WTestSetting& s);

// The values of one record in a key (the group test's table).
void ReadGroupTestValues(TRegKey* key, WTestSetting& s);
bool WriteGroupTestValues(TRegKey* key, const WTestSetting& s);

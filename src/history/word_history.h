// Word lists read from a history: the distinct words of the file with how
// often each occurs, sorted by word or in the order they occur, and then by
// one of a few orders (count, length, source count), for the word input's
// drop-down, the history searches, the vocabulary test and the history
// dialog; the bookmark manager fills them from its tree too.
//
// TWordHistory: the list (owning its HISTFREQ items). Add keeps it sorted
// by word; TFastReadHistory fills it in file order with a map from word to
// item. TWordUrlList: each word's distinct sources, first seen first.
//
// Read flags of THistoryFile::Read (see kReadMoveToEnd...): of length,
// count and source order only the first present applies; without one the
// holes left by moved items are packed away; reverse comes last.
//
// Ownership: callers own their lists. Threads: one at a time; Read holds
// the history file's lock for the whole pass.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/flex_array.h"
#include "foundation/strings.h"

struct HISTFREQ {
    __tnstrW text;   // the word (reading-speed lists: the file path)
    int count = 0;   // occurrences (reading-speed lists: words per minute)
    __tnstrW second; // reading-speed lists: the time text
};

inline constexpr uint32_t kReadMoveToEnd = 0x0001;
inline constexpr uint32_t kReadSorted = 0x0002;
inline constexpr uint32_t kReadByCount = 0x0004;
inline constexpr uint32_t kReadByLength = 0x0008;
inline constexpr uint32_t kReadBySource = 0x0020;
inline constexpr uint32_t kReadReverse = 0x8000;

class TFastReadHistory;
class TWordUrlList;

class TWordHistory : public InlineFlexObjectArray<HISTFREQ, 16> {
public:
    TWordHistory() = default;
    ~TWordHistory() override;

    // Sorted insertion: an equal word raises its count.
    virtual void Add(const char16_t* line);
    // Hands the line to the in-order reader.
    virtual void AddFast(TFastReadHistory& reader, const char16_t* line, bool move_to_end);

    // Binary search by text: an equal item's index, or the insertion place.
    int Find(const char16_t* text) const;
    bool ReadHistory(bool sorted, bool reversed, int64_t tail_bytes);
    // Reads the search history with the word-only flag set.
    bool ReadHistoryEx(uint32_t flags, int64_t tail_bytes, TWordUrlList* urls);

    bool word_only = false;

    // True when Add counts equal texts (so a sorted read may count in file
    // order and sort once at the end); lists that keep every line say no.
    virtual bool CountsEqualTexts() const { return true; }
};

class TFastReadHistory {
public:
    explicit TFastReadHistory(TWordHistory& list) : list_(list) {}
    virtual ~TFastReadHistory() = default;
    void Add(const char16_t* line, bool move_to_end);

private:
    TWordHistory& list_;
    std::unordered_map<std::u16string, int> index_;
    std::u16string key_;  // reused for look-ups
};

class TWordUrlList {
public:
    void Add(const char16_t* word, const char16_t* source);
    void Add(std::u16string_view word, std::u16string_view source);
    // The word's sources, null when it has none.
    const std::vector<std::u16string>* Find(const char16_t* word) const;
    size_t size() const { return map_.size(); }

private:
    std::map<std::u16string, std::vector<std::u16string>> map_;
};

inline void AddWordUrl(TWordUrlList& list, const char16_t* word, const char16_t* source) { list.Add(word, source); }

// Comparisons of the orders (negative when a goes first).
int CompareFreq(const HISTFREQ& a, const HISTFREQ& b);
int CompareFreqWord(const HISTFREQ& a, const HISTFREQ& b);
int CompareLength(const HISTFREQ& a, const HISTFREQ& b);
// Sorts with one of the comparisons above.
void SortWordHistory(TWordHistory& list, int (*compare)(const HISTFREQ&, const HISTFREQ&));

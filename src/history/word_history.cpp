/*
 * Turns the lines of a history file into a list of distinct words with counts. THistoryFile::Read
 * filters the lines and passes each to one of two fillers: TWordHistory::Add, which inserts in
 * word order by binary search, or TFastReadHistory, which appends in file order and finds repeats
 * through a hash map. Moving a repeated word to the end leaves a null slot in the list, so the
 * list has to be packed before anything sorts, searches or walks it. Sources are gathered in the
 * same pass when the caller supplies a TWordUrlList.
 */
#include "history/word_history.h"

#include <algorithm>
#include <mutex>

#include "foundation/string_list.h"
#include "foundation/text_ifile.h"
#include "history/history_file.h"
#include "history/que_history.h"

namespace {

// A search-history line whose stamp field is no stamp was glued together
// by a killed append (or is not a history line at all): it is skipped.
bool StampParses(std::u16string_view line) {
    size_t tab = line.find(u'\t');
    if (tab == std::u16string_view::npos) return true;
    std::u16string_view stamp = line.substr(tab + 1);
    size_t end = stamp.find(u'\t');
    if (end != std::u16string_view::npos) stamp = stamp.substr(0, end);
    if (stamp.size() < 8 || stamp.size() > 14) return false;
    return std::all_of(stamp.begin(), stamp.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

TWordHistory::~TWordHistory() = default;

// Needs a list sorted by CompareUnitsW and free of null slots. In {ant, cat, dog} a search for
// "bee" narrows to index 1, the place to insert it; a word after "dog" gives 3, which is Count(),
// so callers must check the range and the text before using the item.
int TWordHistory::Find(const char16_t* text) const {
    int lo = 0, hi = Count();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = CompareUnitsW(Item(mid)->text.c_str(), text);
        if (c == 0) return mid;
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

void TWordHistory::Add(const char16_t* line) {
    __tnstrW text = word_only ? GetHistoryWord(line) : __tnstrW(line);
    int i = Find(text.c_str());
    if (i < Count() && CompareUnitsW(Item(i)->text.c_str(), text.c_str()) == 0) {
        ++Item(i)->count;
        return;
    }
    auto* item = new HISTFREQ{text, 1, __tnstrW()};
    // A nonzero result means the list did not take the item, so it is still ours to delete.
    if (Insert(i, item) != 0) delete item;
}

void TWordHistory::AddFast(TFastReadHistory& reader, const char16_t* line, bool move_to_end) {
    reader.Add(line, move_to_end);
}

bool TWordHistory::ReadHistory(bool sorted, bool reversed, int64_t tail_bytes) {
    return ReadHistoryEx((sorted ? kReadSorted : 0) | (reversed ? kReadReverse : 0), tail_bytes, nullptr);
}

bool TWordHistory::ReadHistoryEx(uint32_t flags, int64_t tail_bytes, TWordUrlList* urls) {
    // The flag stays set on the list after the read.
    word_only = true;
    THistoryFile& file = QarnHistory().history_file();
    // The mutex is recursive because Read locks again on the same thread.
    std::lock_guard<std::recursive_mutex> hold(file.lock());
    return file.Read(*this, flags, tail_bytes, urls);
}

// The map starts empty, so items already in the list before this reader was made are not matched.
// With move_to_end, the lines a, b, a give the slots null, b, a, with a counted twice and its
// index now 2.
void TFastReadHistory::Add(const char16_t* line, bool move_to_end) {
    const char16_t* end = line;
    while (*end && *end != u'\t') ++end;
    key_.assign(line, static_cast<size_t>(end - line));
    auto it = index_.find(key_);
    if (it == index_.end()) {
        auto* item = new HISTFREQ;
        item->text.tnstrAssign(line, static_cast<size_t>(end - line));
        item->count = 1;
        // The qualified call appends at the end; a plain Add would be the sorted insertion of
        // TWordHistory.
        if (list_.FlexObjectArray<HISTFREQ>::Add(item) != 0) {
            delete item;
            return;
        }
        index_.emplace(key_, list_.Count() - 1);
        return;
    }
    HISTFREQ* item = list_.Item(it->second);
    ++item->count;
    if (move_to_end && it->second != list_.Count() - 1) {
        // Appending comes before clearing the old slot, so a failed append leaves the item where
        // it was. The slot is nulled, not removed, because removal would shift the positions
        // stored in index_.
        if (list_.FlexObjectArray<HISTFREQ>::Add(item) != 0) return;
        list_.Items()[it->second] = nullptr;  // the hole goes with Pack
        it->second = list_.Count() - 1;
    }
}

void TWordUrlList::Add(const char16_t* word, const char16_t* source) {
    Add(std::u16string_view(word ? word : u""), std::u16string_view(source ? source : u""));
}

void TWordUrlList::Add(std::u16string_view word, std::u16string_view source) {
    std::vector<std::u16string>& sources = map_[std::u16string(word)];
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.emplace_back(source);
}

// The word must not be null here, unlike in Add. The returned pointer survives later Adds, since
// map nodes do not move, but the vector behind it may grow.
const std::vector<std::u16string>* TWordUrlList::Find(const char16_t* word) const {
    auto it = map_.find(word);
    return it == map_.end() ? nullptr : &it->second;
}

// Higher counts go first: 5 against 2 gives -3. Counts are not negative, so the subtraction cannot
// overflow.
int CompareFreq(const HISTFREQ& a, const HISTFREQ& b) { return b.count - a.count; }

int CompareFreqWord(const HISTFREQ& a, const HISTFREQ& b) {
    if (a.count != b.count) return b.count - a.count;
    return CompareUnitsW(a.text.c_str(), b.text.c_str());
}

int CompareLength(const HISTFREQ& a, const HISTFREQ& b) {
    size_t la = a.text.Length(), lb = b.text.Length();
    if (la != lb) return la < lb ? -1 : 1;
    return CompareUnitsW(a.text.c_str(), b.text.c_str());
}

void SortWordHistory(TWordHistory& list, int (*compare)(const HISTFREQ&, const HISTFREQ&)) {
    // The comparison dereferences each item, so null slots have to go first. The stable sort then
    // keeps words that compare equal in their earlier order.
    list.Pack();
    std::stable_sort(list.begin(), list.end(), [compare](const HISTFREQ* a, const HISTFREQ* b) {
        return compare(*a, *b) < 0;
    });
}

bool THistoryFile::Read(TWordHistory& list, uint32_t flags, int64_t tail_bytes, TWordUrlList* urls) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    TIFile in;
    if (in.Open(GetFileName().c_str()) != 0) return false;
    TFastReadHistory reader(list);
    if (tail_bytes > 0) {
        int64_t start = in.Tell();
        int64_t length = in.SeekEnd();
        if (length - start > tail_bytes) {
            int64_t at = length - tail_bytes;
            // Two-byte text must be entered on a unit boundary counted from start: with start 2,
            // length 1002 and a tail of 101, at is 901, which is odd from start, and becomes 902.
            // SkipLine then drops the line that was probably cut.
            if ((in.Code() == 0 || in.Code() == 1201) && (at - start) % 2) ++at;  // a whole unit
            in.Seek(at);
            in.SkipLine();
        } else {
            in.Seek(start);
        }
    }
    // For the source order: lines per source, and each word's last source.
    std::unordered_map<std::u16string, int> source_lines;
    std::unordered_map<std::u16string, std::u16string> last_source;
    // Counting lists read sorted count in file order and sort once at the
    // end: the same list as sorted insertion, without moving items per line.
    bool counting = (flags & kReadSorted) && list.CountsEqualTexts() && list.word_only;
    bool sorted = flags & kReadSorted;
    bool move_to_end = (flags & kReadMoveToEnd) && !sorted;
    std::u16string line;
    while (ReadLine(in, line) >= 0) {
        const char16_t* text = line.c_str();
        // Skips blank lines and lines whose word field is empty.
        if (!*text || *text == u'\t') continue;
        if (list.word_only && !StampParses(line)) continue;
        if (counting) reader.Add(text, false);
        else if (sorted) list.Add(text);
        else list.AddFast(reader, text, move_to_end);
        // The source counts are collected below this point, so kReadBySource needs a urls list;
        // without one every word ranks -1 and the order stays as read.
        if (!urls) continue;
        // word TAB stamp TAB source [TAB ...]
        std::u16string_view view(line);
        size_t first = view.find(u'\t');
        if (first == std::u16string_view::npos) continue;
        size_t second = view.find(u'\t', first + 1);
        if (second == std::u16string_view::npos) continue;
        std::u16string_view source = view.substr(second + 1);
        // Without a third tab, find returns npos and the rest of the line is the source.
        source = source.substr(0, source.find(u'\t'));
        if (source.empty()) continue;
        std::u16string_view word = view.substr(0, first);
        urls->Add(word, source);
        if (flags & kReadBySource) {
            ++source_lines[std::u16string(source)];
            // Overwritten on each line, so the latest source in the file decides the word's rank.
            last_source[std::u16string(word)] = source;
        }
    }
    if (counting) {
        list.Pack();
        // The words are distinct here, so an unstable sort gives only one possible order.
        std::sort(list.begin(), list.end(), [](const HISTFREQ* a, const HISTFREQ* b) {
            return CompareUnitsW(a->text.c_str(), b->text.c_str()) < 0;
        });
    }
    if (flags & kReadByLength) {
        SortWordHistory(list, CompareLength);
    } else if (flags & kReadByCount) {
        SortWordHistory(list, CompareFreq);
    } else if (flags & kReadBySource) {
        list.Pack();
        // Each item's rank once, not per comparison.
        std::unordered_map<const HISTFREQ*, int> rank;
        for (const HISTFREQ* item : list) {
            auto it = last_source.find(item->text.c_str());
            // A word whose last source occurs on 5 lines goes before one whose last source occurs
            // on 2; words without a source go to the end.
            rank[item] = it == last_source.end() ? -1 : source_lines[it->second];
        }
        std::stable_sort(list.begin(), list.end(),
                         [&](const HISTFREQ* a, const HISTFREQ* b) { return rank[a] > rank[b]; });
    } else {
        list.Pack();
    }
    if (flags & kReadReverse) list.Reverse();
    return true;
}

/*
 * Picks the next word of a test, either from the dictionaries of a group or from a word list. For
 * dictionaries, StartOrdered or StartRandom prepares the run, and NextWord then hands over to a
 * sequential or a random step and records the word found in the TestStat. That object's current
 * word is also the place from which the ordered search resumes. The list sources share
 * DrawFromList, which removes each word it returns. Dictionary searches let the window handle its
 * messages between steps and stop when a modal result appears, so a step may end without a word.
 */
#include "vocabtest/word_source.h"

#include <algorithm>

#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "dictionary/qarn_index.h"
#include "dictionary/rw_lock.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"
#include "vocabtest/test_stat.h"
#include "vocabtest/testing_model.h"
#include "history/history_main.h"
#include "vocabtest/word_cut.h"
#include "vocabtest/wtest_random.h"
#include "vocabtest/wtest_setting.h"

namespace {

constexpr uint32_t kModePlain = 4;
constexpr uint32_t kModeMemory = 12;
constexpr uint32_t kModeLevel = 64;
constexpr int kMaxK = 200;

int IndexBlocks(Qarn* d) { return d && d->index() ? d->index()->Count() : 0; }

// round(a * b / c), as the draws of a block expect.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

}  // namespace

// Number of binary digits of c: 0 for 0, 1 for 1, 3 for 5. As the weight of a dictionary it
// dampens size: 1000 blocks weigh 10 and a single block weighs 1, so small dictionaries still get
// drawn.
int BitLength(uint32_t c) {
    int n = 0;
    while (n < 32 && (uint64_t{1} << n) <= c) ++n;
    return n;
}

TWSearchDic::TWSearchDic(MultiQarn* group, TWordTestingModel* model)
    : group_(group), state_(group ? group->NewSearchParam() : nullptr), sound_(group), model_(model) {}

TWSearchDic::~TWSearchDic() = default;

// Both level digits in the order they were set: levels 2 and 5 give "25". Without the level filter
// the search text is empty.
std::u16string TWSearchDic::SearchText(const WTestSetting& s) {
    if (!s.FLevel) return {};
    return {static_cast<char16_t>(u'0' + s.Level1), static_cast<char16_t>(u'0' + s.Level2)};
}

// The mark search wins when both filters are set, so the level then has to be checked on every hit
// with LevelOutside.
uint32_t TWSearchDic::SearchMode(const WTestSetting& s) {
    return s.FMemory ? kModeMemory : s.FLevel ? kModeLevel : kModePlain;
}

void TWSearchDic::StartOrdered(const std::u16string& text, uint32_t mode) {
    tried_.clear();
    text_ = text;
    mode_ = mode;
    // The search gets a pointer into text_, a member, so the buffer outlives this call.
    if (group_ && state_) group_->InitSearch(text_.c_str(), mode_, nullptr, state_.get());
}

void TWSearchDic::StartRandom(uint32_t ticks) {
    tried_.clear();
    Rand15& random = WTestRandom();
    // The old state of the shared generator is mixed into the new seed, so two runs started with
    // the same tick value need not draw the same words.
    random.Seed(static_cast<uint32_t>(random.Next()) ^ ticks);
}

void TWSearchDic::ProcessMessages() {
    if (model_ && model_->WindowExists()) model_->ProcessMessages(false);
}

int TWSearchDic::ModalResult() { return model_ ? model_->ModalResult() : 0; }

void TWSearchDic::SetModalResult(int result) {
    if (model_) model_->SetModalResult(result);
}

void TWSearchDic::ShowCounter(int number, int limit, int collected) {
    if (model_) model_->ShowCounter(number, limit, collected);
}

// The level is the low four bits of the attribute: 0x35 has level 5. Both bounds are inclusive and
// may be set in either order.
bool TWSearchDic::LevelOutside(const WTestSetting& s, uint8_t attribute) const {
    const int level = attribute & 0x0F;
    const int low = std::min(s.Level1, s.Level2);
    const int high = std::max(s.Level1, s.Level2);
    return level < low || level > high;
}

bool TWSearchDic::HasSound(const std::u16string& word) {
    Japa entry;
    return sound_.FindSound(word.c_str(), &entry) != nullptr;
}

std::u16string TWSearchDic::HeadwordForm(const std::u16string& word) const {
    TLangProc* lp = group_ ? group_->GetLangProc() : nullptr;
    if (!lp) return word;
    return lp->MakeKey(word.c_str()).ToWideString();
}

// Returns 1 when a word was added, 0 when this call brought none, and a negative value when the
// test is over. A random step that runs out of words ends the stat but returns 0, so it is the
// following call that reports -2.
int TWSearchDic::NextWord(TestStat& stat, const WTestSetting& s) {
    if (stat.ended() || stat.collected() >= stat.limit()) return -2;
    if (!group_ || !state_) {
        stat.End(TestStat::kEndNoWord);
        return -2;
    }
    Japa entry;
    const int r = s.Order == 1 ? OrderedStep(stat, s, &entry) : RandomStep(stat, s, &entry);
    if (r < 0) {
        stat.End(r);
        return r;
    }
    if (r == 1) {
        stat.Add(stat.current, &entry);
        return 1;
    }
    return ModalResult() == kWtEnd ? -3 : 0;
}

int TWSearchDic::OrderedStep(TestStat& stat, const WTestSetting& s, Japa* entry) {
    if (group_->JumpSearch(stat.current.c_str(), false, true, state_.get()) < 0) return -1;
    // The jump may land on the word already asked, which must not be returned again. An empty
    // current word means the search has not begun, so there is nothing to skip.
    std::u16string previous = stat.current;
    bool any = !previous.empty();
    for (;;) {
        __tnstrW word;
        const int r = group_->NextSearchStep(&word, entry, stat.selection, state_.get());
        if (r == 0) {
            ProcessMessages();
            const int result = ModalResult();
            if (result == kWtEnd) return -3;
            // Another decision in the window interrupts the search without ending it. As
            // stat.current follows skipped words too, the next call goes on from the last word
            // seen and not from the last question.
            if (result != kWtNone) return 0;
            continue;
        }
        if (r != 1) return r;
        stat.current = word.ToWideString();
        if (any && stat.current == previous) continue;
        bool skip = false;
        if (s.FMemory && s.FLevel) {
            // The mark search's entry comes from one dictionary; the level
            // the test filters on is the group's.
            __tnstrW found;
            Japa merged;
            if (group_->SearchNearest(stat.current.c_str(), &found, &merged, DicSet::All()) < 0) return -1;
            skip = LevelOutside(s, merged.attribute);
            if (group_->JumpSearch(stat.current.c_str(), false, true, state_.get()) < 0) return -1;
            // After the jump the search can deliver this same word again. Without moving previous
            // along, a word outside the level range would be looked up, jumped to and found again
            // without end.
            previous = stat.current;
            any = true;
        } else if (s.FLevel) {
            skip = LevelOutside(s, entry->attribute);
        }
        if (!skip && s.TestForm == WTestSetting::kListening && !HasSound(stat.current)) skip = true;
        if (!skip && stat.Holds(stat.current)) skip = true;
        if (!skip) return 1;
    }
}

int TWSearchDic::RandomStep(TestStat& stat, const WTestSetting& s, Japa* entry) {
    struct Weight {
        int dic;
        int blocks;
        uint32_t total;
    };
    std::vector<Weight> table;
    uint32_t total = 0;
    for (int i = 0; i < group_->Count(); ++i) {
        if (!stat.selection.Has(i)) continue;
        const int c = IndexBlocks(group_->Dic(i));
        // A dictionary without index blocks would weigh 0 and could not be drawn, so it is left
        // out and does not count as a source of words.
        if (c <= 0) continue;
        total += static_cast<uint32_t>(BitLength(static_cast<uint32_t>(c)));
        table.push_back({i, c, total});
    }
    if (table.empty()) {
        stat.End(TestStat::kEndNoWord);
        return 0;
    }
    Rand15& random = WTestRandom();
    const std::u16string text = SearchText(s);
    const uint32_t mode = SearchMode(s);
    size_t repeats = 0;
    for (;;) {
        const uint32_t t = (static_cast<uint32_t>(random.Next()) * total) >> 15;
        // t lies in 0..total-1: the first running total above it gives each
        // dictionary as many of its values as its weight (one at or above
        // it would never reach a last dictionary of weight 1).
        const Weight* w = &table.back();
        // Example: dictionaries with 5 and 1 blocks weigh 3 and 1, giving running totals 3 and 4.
        // Values 0 to 2 of t choose the first, 3 the second.
        for (const Weight& item : table) {
            if (item.total > t) {
                w = &item;
                break;
            }
        }
        Qarn* d = group_->Dic(w->dic);
        AllSearchParam* cursor = state_->Cursor(w->dic);
        if (!d || !cursor) return -1;
        // This plain search only serves to find the first word at the drawn block. The same cursor
        // is restarted below with the text and mode of the test, beginning at that word.
        if (!d->StartSearch(u"", kModePlain, nullptr, cursor)) return -1;
        const int b = static_cast<int>(MulDiv(random.Next(), w->blocks, 0x7FFF));
        // Dictionary and block share one key: block 5 of dictionary 2 is 0x02000005. This stays
        // unique while block numbers are below 2^24.
        const uint32_t key = (static_cast<uint32_t>(w->dic) << 24) + static_cast<uint32_t>(b);
        if (tried_.count(key)) {
            // tried_ keeps the places that yielded nothing for the whole run. Drawing only such
            // places many times in a row is taken as a sign that no word is left; the limit grows
            // with their number, and any fresh place resets the count.
            if (++repeats >= tried_.size() + 100) {
                stat.End(TestStat::kEndNoWord);
                return 0;
            }
            continue;
        }
        repeats = 0;
        __tnstrW first;
        int r;
        {
            // The read lock covers a single step. It is released before window messages are
            // handled, as is the one in the loop below.
            autolock<TReadWriteLockR> hold(d->lock());
            r = d->SetBeforeEntry(b, cursor) ? d->NextWord(&first, nullptr, cursor) : 0;
        }
        if (r != 1) {
            tried_.insert(key);
            continue;
        }
        stat.current = first.ToWideString();
        if (!d->StartSearch(text.c_str(), mode, nullptr, cursor) ||
            d->SearchAt(stat.current.c_str(), false, true, cursor) < 0)
            return -1;
        // Chooses how many acceptable words to pass over, from 0 to 200, so that a block does not
        // always give its first one. Both 0 and 1 take the first acceptable word; if the block
        // runs out earlier, the last one collected is used.
        const int k = static_cast<int>((static_cast<uint32_t>(random.Next()) * kMaxK) / 0x7FFF);
        std::vector<std::u16string> candidates;
        Japa last;
        for (;;) {
            __tnstrW word;
            Japa hit;
            {
                autolock<TReadWriteLockR> hold(d->lock());
                r = d->NextWord(&word, &hit, cursor);
            }
            if (r == 1) {
                stat.current = word.ToWideString();
                if (s.FLevel && LevelOutside(s, hit.attribute)) continue;
                if (s.TestForm == WTestSetting::kListening && !HasSound(stat.current)) continue;
                if (s.RemoveSymbol && s.TestForm != WTestSetting::kMemorize)
                    stat.current = CutTrailingBrackets(stat.current);
                // Cutting can leave nothing, or make two headwords equal, so both tests must come
                // after the cut.
                if (stat.current.empty() || stat.Holds(stat.current)) continue;
                candidates.push_back(stat.current);
                last.Assign(hit);
                if (static_cast<int>(candidates.size()) >= k) {
                    entry->Assign(hit);
                    return 1;
                }
                continue;
            }
            ProcessMessages();
            const int result = ModalResult();
            if (result == kWtEnd) return -3;
            if (result != kWtNone) return 0;
            if (r == -1) return -1;
            // An ended search has left the block whatever its cursor says.
            if (r == 0 && cursor->entryIndex == b) continue;
            if (candidates.empty()) {
                tried_.insert(key);
                return 0;
            }
            // stat.current may have moved on to a later hit that was rejected. The last accepted
            // word is restored and its entry read afresh from the group, with the saved hit as a
            // fallback.
            if (candidates.back() != stat.current) {
                stat.current = candidates.back();
                if (group_->FindExactParam(stat.current.c_str(), entry, DicSet::All(), nullptr) != 1)
                    entry->Assign(last);
            } else {
                entry->Assign(last);
            }
            return 1;
        }
    }
}

int TWSearchDic::DrawFromList(std::vector<std::u16string>& list, TestStat& stat, const WTestSetting& s,
                              std::u16string* word) {
    Rand15& random = WTestRandom();
    while (!list.empty()) {
        // The window stays over the same most frequent words: each word
        // taken from it narrows it by one instead of letting a less
        // frequent word slide in.
        const int64_t depth = int64_t{s.Random} * std::max(stat.limit(), 0) / 5 - taken_;
        const size_t window = std::max<size_t>(1, std::min<size_t>(list.size(), static_cast<size_t>(std::max<int64_t>(depth, 1))));
        size_t index = (static_cast<size_t>(random.Next()) * window) / 0x7FFF;
        // r = 0x7FFF lands one past the window.
        if (index >= window) index = window - 1;
        const int found = group_ ? group_->Exists(list[index].c_str(), nullptr, DicSet::All()) : 0;
        if (found < 0) {
            stat.End(TestStat::kEndError);
            return -1;
        }
        // A headword kept without its display part is held under the key
        // part alone; the question keeps the word's own form.
        if (found == 0 && !GroupHoldsWord(group_, list[index].c_str())) {
            // A word the group does not hold is dropped without raising taken_, so it costs no
            // question and the window keeps its width.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        *word = HeadwordForm(list[index]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        ++taken_;
        return 1;
    }
    stat.End(TestStat::kEndNoWord);
    return -2;
}

int TWSearchDicHist::NextWord(TestStat& stat, const WTestSetting& s) {
    if (stat.ended() || stat.collected() >= stat.limit()) return -2;
    std::u16string word;
    const int r = DrawFromList(*words_, stat, s, &word);
    if (r < 0) return r;
    // List words are added without an entry, since DrawFromList only checks that the group holds
    // them.
    stat.Add(word, nullptr);
    return 0;
}

int TWSearchDicBM::NextWord(TestStat& stat, const WTestSetting& s) {
    if (stat.ended() || stat.collected() >= stat.limit()) return -2;
    std::u16string word;
    const int r = DrawFromList(*words_, stat, s, &word);
    if (r < 0) return r;
    stat.Add(word, nullptr);
    return 1;
}

/*
 * Runs a vocabulary test as a polling loop: Run takes words from the source and puts each one to
 * the user through Ask, which waits for the answer, turns it into a rating from 0 (best) to 3 and
 * hands it to WriteBack. stat_ holds the words and the counters, and known_ runs parallel to its
 * words, with 1 for those rated 0 or 1. ShowResultStep counts the zeros among the asked words, and
 * LearningProc repeats those words until all are answered in one unbroken row. Each run is
 * bracketed by Prepare and CloseRun, and model_ exists only between them.
 */
#include "vocabtest/word_test.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "dictionary/qarn.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "groups/multi_qarn.h"
#include "history/bookmark_man.h"
#include "history/que_history.h"
#include "vocabtest/testing_model.h"
#include "vocabtest/word_cut.h"
#include "vocabtest/word_source.h"
#include "vocabtest/wtest_random.h"
#include "vocabtest/wtest_setting.h"

namespace {

// Bit 5 of an entry's attribute is the memorisation mark and the low four bits are its level, so
// 0x23 is a marked word of level 3. Updates mask the byte so that neither part disturbs the other.
constexpr uint8_t kMemoryBit = 0x20;
constexpr uint32_t kMsgNoMoreWords = 0x10000091;
constexpr uint32_t kMsgAllLearned = 0x100002A1;
constexpr uint32_t kCaptionTest = 0x100002F2;
constexpr uint32_t kCaptionLearned = 0x100001D9;

// The history and the bookmarks are given this form, while dictionary writes use the headword from
// ReadEntry. The result is a temporary: its c_str() may go straight into a call, but a stored
// pointer would dangle.
std::u16string Display(const std::u16string& word) { return std::u16string(DisplayForm(word)); }

}  // namespace

// --- services ---------------------------------------------------------------

void TWordTestServices::ShowMessage(uint32_t text_id, uint32_t caption_id, unsigned flags) {
    ShowMessageById(nullptr, text_id, caption_id, flags);
}

void TWordTestServices::ShowError(int code, const char16_t* argument) {
    ShowErrorMessage(nullptr, code, argument, nullptr);
}

// Null shows nothing; Run passes null when the test has no group.
void TWordTestServices::ShowDicError(Qarn* dictionary) {
    if (dictionary) ShowErrorMessage(nullptr, dictionary->error(), dictionary->GetFileName(), nullptr);
}

void TWordTestServices::ReportAssertion(const char* file, const char* label, int line) {
    char text[256];
    // snprintf cuts a longer text to 255 characters and still terminates it.
    std::snprintf(text, sizeof text, "%s:%s:%d", file, label, line);
    const std::u16string message = Utf8ToU16(text);
    ShowMessageBox(nullptr, message.c_str(), u"Assertion failed", kMbOk | kMbIconError);
}

// Monotonic milliseconds cut to 32 bits, so the value wraps after about 49.7 days; Run uses it
// just to start the random source.
uint32_t TWordTestServices::TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool TWordTestServices::RecordHistory(const char16_t* word) { return RecordWordHistory(word, nullptr); }

bool TWordTestServices::RemoveFromHistory(const char16_t* word, bool never_again) {
    return RemoveWordFromHistory(word, true, never_again);
}

bool TWordTestServices::IsBookmarked(const char16_t* word) { return BookmarkMan().Find(word); }

bool TWordTestServices::SetBookmark(const char16_t* word, bool on) {
    BookmarkMan().SetBookmark(word, on);
    return BookmarkMan().SaveIfModified() != 0;
}

// --- the engine -------------------------------------------------------------

TWordTest::TWordTest(TWordTestServices* services, WTestSetting* setting, TWSearchDic* source)
    : services_(services),
      setting_(setting),
      source_(source),
      group_(source ? source->group() : nullptr),
      stat_(setting->TestForm, 4) {}

TWordTest::~TWordTest() {
    if (model_) CloseRun();
}

// The choice form counts only for a group test. With the history or bookmark source the same
// TestForm value is asked and reported like a plain question.
bool TWordTest::IsChoice() const {
    return setting_->Source == WTestSetting::kFromGroup && setting_->TestForm == WTestSetting::kChoice;
}

// Divides r by a step that shrinks as the span grows, so f runs from 0 to about range + 8 - d.
// With range 2 and d -2 the span is 12 and the step 2730, so r 8189 gives 2 and r 8190 gives 3. As
// d lies within -range..range, the span is at least 8 and the division cannot be by zero.
int64_t TWordTest::ShuffleDraw(int r, int range, int d) {
    const uint32_t span = static_cast<uint32_t>(range + 8 - d);
    const uint32_t step = 0x7FFFu / span;
    // Counts far apart make the step 0: the draw is then scaled directly.
    if (step == 0) return static_cast<int64_t>(static_cast<uint64_t>(r) * span / 0x7FFFu);
    return static_cast<int64_t>(static_cast<uint32_t>(r) / step);
}

bool TWordTest::Prepare(bool remedial) {
    int error = 0, failed = -1;
    const std::vector<std::u16string>& files = PlayDicList();
    // Missing audio stops only the first run of a listening test. Other forms go on silently, and
    // a remedial run reports the failure and goes on.
    if (!source_->sound().Open(files, &error, &failed) && setting_->TestForm == WTestSetting::kListening) {
        if (!remedial) {
            const char16_t* name = failed >= 0 && failed < static_cast<int>(files.size())
                                       ? files[static_cast<size_t>(failed)].c_str()
                                       : u"";
            services_->ShowError(error, name);
            return false;
        }
        services_->ReportAssertion("wtest\\wtestMain", "TWordTest::LearningProc", 392);
    }
    model_ = services_->NewModel(*setting_, &source_->sound(), IsChoice());
    if (!model_) {
        source_->sound().Close();
        return false;
    }
    source_->set_model(model_.get());
    return true;
}

// The order matters: the source's pointer to the model is cleared before the model is destroyed,
// so it never points to a dead object.
void TWordTest::CloseRun() {
    if (model_) model_->ClearWaitingText();
    source_->sound().Close();
    source_->set_model(nullptr);
    model_.reset();
}

// Searches the whole group for the nearest headword and fills `entry` from it. With no group the
// entry stays cleared and the word itself is the answer.
std::u16string TWordTest::ReadEntry(const std::u16string& word, Japa* entry, bool second_read) {
    entry->Clear();
    if (!group_) return word;
    __tnstrW found;
    DicSet all = DicSet::All();
    all.flag = 0;
    if (group_->SearchNearest(word.c_str(), &found, entry, all) < 1) return word;
    const std::u16string headword = found.ToWideString();
    if (second_read && stat_.selection.bits[0] == 0xFFFFFFFFu && stat_.selection.bits[1] == 0xFFFFFFFFu &&
        stat_.selection.bits[2] == 0xFFFFFFFFu && stat_.selection.bits[3] == 0xFFFFFFFFu) {
        __tnstrW again;
        Japa selected;
        // Only the level is taken from the second read, and only if it found the same headword:
        // 0x23 and 0x05 combine to 0x25, keeping the mark of the first read.
        if (group_->SearchNearest(word.c_str(), &again, &selected, stat_.selection) >= 1 && again.view() == found.view())
            entry->attribute = static_cast<uint8_t>((entry->attribute & 0xF0) | (selected.attribute & 0x0F));
    }
    // A question cut from its headword ("word " of "word {x}") writes to it.
    if (headword == word || CutTrailingBrackets(headword) == word) return headword;
    // The nearest headword is some other word; answering the question word keeps WriteBack from
    // marking that neighbour.
    return word;
}

// For history and bookmark tests the bookmark decides the mark bit, whatever the dictionary holds.
// WriteBack later compares the dialog's check box with this bit, so this must run before the
// question is shown.
void TWordTest::ApplyBookmarkMark(const std::u16string& word, Japa* entry) {
    if (setting_->Source == WTestSetting::kFromGroup || IsChoice()) return;
    const bool marked = services_->IsBookmarked(Display(word).c_str());
    entry->attribute = static_cast<uint8_t>(marked ? entry->attribute | kMemoryBit : entry->attribute & ~kMemoryBit);
}

void TWordTest::Run() {
    WTestSetting& s = *setting_;
    if (!Prepare(false)) return;
    if (s.Order == 1 && s.Source == WTestSetting::kFromGroup)
        source_->StartOrdered(TWSearchDic::SearchText(s), TWSearchDic::SearchMode(s));
    else
        source_->StartRandom(services_->TickCount());
    // One flag per possible question, all starting as missed; a negative Number gives an empty
    // table.
    known_.assign(static_cast<size_t>(std::max(s.Number, 0)), 0);
    stat_.SetLimit(s.Number);
    if (s.Selection) {
        stat_.selection = s.Selection->all ? services_->GroupWideSelection() : s.Selection->mask;
    }
    model_->Clear();
    model_->SetWaiting(true);
    model_->ShowCounter(stat_.asked + 1, s.Number, stat_.collected());

    bool cancelled = false;
    while (!cancelled && stat_.asked < s.Number) {
        if (source_->NextWord(stat_, s) == -3) break;
        // An ended source does not end the test at once: words already collected are still asked,
        // and only then is the end code looked at.
        if (stat_.ended() && stat_.asked >= stat_.collected()) {
            if (stat_.end_code() == TestStat::kEndCancelled) break;
            if (stat_.end_code() == TestStat::kEndNoWord) {
                services_->ShowMessage(kMsgNoMoreWords, kCaptionTest, kMbOk | kMbIconWarning);
                break;
            }
            // A dictionary error drops the whole test without a result, whereas running out of
            // words still leads to the result of what was asked.
            if (stat_.end_code() == TestStat::kEndError) {
                services_->ShowDicError(group_ ? group_->Dic(group_->GetErrorDic()) : nullptr);
                CloseRun();
                known_.clear();
                return;
            }
        }
        while (stat_.asked < stat_.collected() && stat_.asked < s.Number) {
            const int i = stat_.asked;
            model_->ShowCounter(i + 1, s.Number, stat_.collected());
            model_->ClearWaitingText();
            model_->SetWaiting(false);
            Japa entry;
            const std::u16string target = ReadEntry(stat_.Word(i), &entry, true);
            // Taken before the question, because the user may change the level in the dialog; the
            // counters use the level the word was asked at.
            const int level = entry.attribute & 0x0F;
            std::u16string category;
            std::vector<std::u16string> distractors;
            if (IsChoice()) {
                category = stat_.Category(i);
                distractors = stat_.Distractors(i);
            }
            ApplyBookmarkMark(stat_.Word(i), &entry);
            if (Ask(i, &entry, target, category, distractors, false)) {
                cancelled = true;
                break;
            }
            // Ask has removed this word from stat_, so the next word now sits at the same position
            // and `asked` must stay.
            if (model_->ModalResult() == kWtDelHist) {
                model_->SetModalResult(kWtNone);
            } else {
                ++stat_.asked;
                ++stat_.asked_by_level[level];
            }
            model_->SetWaiting(true);
        }
        if (cancelled) break;
        model_->ProcessMessages(false);
        if (model_->ModalResult() == kWtEnd) break;
        model_->SetModalResult(kWtNone);
    }
    CloseRun();
    if (stat_.asked == 0) {
        known_.clear();
        return;
    }
    // Words collected ahead but never asked must go before the result, or they would count as
    // questions.
    stat_.DropUnasked();
    int missed = 0;
    if (ShowResultStep(&missed) == kWtRemedial) LearningProc(missed);
}

bool TWordTest::Ask(int index, Japa* entry, const std::u16string& target, const std::u16string& category,
                    const std::vector<std::u16string>& distractors, bool remedial) {
    const std::u16string word = stat_.Word(index);
    if (IsChoice())
        model_->SetChoiceWord(word, *entry, category, distractors);
    else
        model_->SetWord(word, *entry);
    // Each pass waits for one dialog result. `continue` in the switch starts the wait again for
    // the same question, as after an edit or an unexpected result.
    for (;;) {
        model_->SetModalResult(kWtNone);
        int result = kWtNone;
        while (result == kWtNone) {
            model_->ProcessMessages(stat_.ended() || stat_.collected() >= stat_.limit() || remedial);
            // Collects further words while the user thinks. A remedial run skips this because its
            // list is fixed.
            if (!remedial) source_->NextWord(stat_, *setting_);
            model_->ShowCounter(stat_.asked + 1, stat_.limit(), stat_.collected());
            result = model_->ModalResult();
        }
        const int level = entry->attribute & 0x0F;
        int rating;
        switch (result) {
        case kWtEnd:
            return true;
        // A changed entry is read again, so that WriteBack compares against the new mark and level
        // instead of the old ones.
        case kWtEdit:
            if (services_->EditWord(word.c_str()) > 0) {
                Japa fresh;
                ReadEntry(word, &fresh, false);
                entry->Assign(fresh);
            }
            continue;
        // Returns without rating or write-back, and leaves the modal result standing: both callers
        // test for it to learn that the list has shrunk, then reset it.
        case kWtDelHist:
            services_->RemoveFromHistory(Display(word).c_str(), true);
            stat_.Remove(index);
            return false;
        case kWtKnown:
            ++stat_.correct;
            ++stat_.correct_by_level[level];
            // Outside the memorising form, a known word that needed a hint counts as correct but
            // rates 3, so it stays among the missed words.
            rating = setting_->TestForm == WTestSetting::kMemorize ? 0 : model_->HintCount() > 0 ? 3 : 0;
            break;
        case kWtNotKnown:
            ++stat_.wrong;
            rating = 3;
            break;
        case kWtRemembered:
            ++stat_.correct;
            ++stat_.correct_by_level[level];
            rating = 1;
            break;
        case kWtUnsure:
            ++stat_.unsure;
            rating = 2;
            break;
        case kWtChoiceNext:
            if (model_->AnswerRight()) {
                ++stat_.correct;
                rating = 1;
            } else {
                ++stat_.wrong;
                rating = 3;
            }
            break;
        default:
            continue;
        }
        WriteBack(word, target, *entry, rating);
        if (rating <= 1 && index < static_cast<int>(known_.size())) known_[static_cast<size_t>(index)] = 1;
        return false;
    }
}

// Writes only what differs from `entry`, the state before the answer, so an unchanged answer
// touches no dictionary. The mark and level go to `target`, the headword found by ReadEntry.
void TWordTest::WriteBack(const std::u16string& word, const std::u16string& target, const Japa& entry, int rating) {
    int failed = -1;
    bool changed = false;
    const bool memory = model_->MemoryChecked();
    if (group_ && memory != ((entry.attribute & kMemoryBit) != 0)) {
        const int n = memory ? group_->SetAttrAll(target.c_str(), kMemoryBit, &failed)
                             : group_->ResetAttrAll(target.c_str(), kMemoryBit, &failed);
        changed = changed || n > 0;
        if (setting_->Source != WTestSetting::kFromGroup && !IsChoice())
            services_->SetBookmark(Display(word).c_str(), memory);
    }
    const int level = model_->Level() & 0x0F;
    if (group_ && level != (entry.attribute & 0x0F)) {
        // Kept apart so that a level failure cannot overwrite an earlier failure of the mark; the
        // first one is reported.
        int level_failed = -1;
        const int n = group_->SetLevelAll(target.c_str(), static_cast<uint8_t>(level), 0x0F, DicSet::All(), &level_failed);
        changed = changed || n > 0;
        if (failed < 0) failed = level_failed;
    }
    // Dictionaries that defer their writes commit this answer now.
    for (int i = 0; changed && group_ && i < group_->Count(); ++i) {
        Qarn* d = group_->Dic(i);
        if (!d || d->write_through() || group_->IsReadOnly(i)) continue;
        // A failed flush does not stop the loop, so the remaining dictionaries still commit.
        if (!d->Flush() && failed < 0) failed = i;
    }
    // The flag is not reset by Run or LearningProc, so the remedial run stays quiet after a
    // failure shown in the main run. `failed` is set only when there is a group.
    if (failed >= 0 && !write_failure_shown_) {
        write_failure_shown_ = true;
        services_->ShowDicError(group_->Dic(failed));
    }
    // Unsure and wrong answers of a group test enter the history; LearningProc switches Learn off
    // to prevent this during repetition.
    if (setting_->Learn && setting_->Source == WTestSetting::kFromGroup && rating >= 2)
        services_->RecordHistory(Display(word).c_str());
}

int TWordTest::ShowResultStep(int* missed) {
    int count = 0;
    for (int i = 0; i < stat_.asked && i < static_cast<int>(known_.size()); ++i)
        if (!known_[static_cast<size_t>(i)]) ++count;
    *missed = count;
    // The result lends pointers to the engine's own data, which stays unchanged while the dialog
    // runs.
    TWordTestResult result{count > 0, &known_, setting_, &stat_, group_};
    if (IsChoice()) return services_->ShowChoiceResult(result);
    if (setting_->DelHist) {
        services_->SetBusyCursor(true);
        for (int i = 0; i < stat_.asked && i < static_cast<int>(known_.size()); ++i)
            if (known_[static_cast<size_t>(i)]) services_->RemoveFromHistory(Display(stat_.Word(i)).c_str(), false);
        services_->SetBusyCursor(false);
    }
    return services_->ShowResult(result);
}

// Asks the missed words in rounds. p is the length of the current row of right answers; a wrong
// answer sets it to 0 and starts a new round over all remaining words, so the loop ends by itself
// only when p reaches w. Prepare comes first so that a failed start leaves Learn untouched.
void TWordTest::LearningProc(int missed) {
    WTestSetting& s = *setting_;
    if (!Prepare(true)) return;
    int w = missed;
    stat_.SetLimitCollected(w);
    stat_.ClearCounters();
    const bool learn = s.Learn;
    s.Learn = false;
    std::vector<int> index(static_cast<size_t>(std::max(w, 0)));
    std::vector<int> failures(static_cast<size_t>(stat_.collected()), 0);
    model_->Clear();
    std::u16string last_failed;
    Rand15& random = WTestRandom();
    int p = 0;
    bool cancelled = false;
    while (p < w) {
        if (p == 0) {
            int low = 9999, high = -9999, filled = 0;
            // Collects the positions still unknown. Words known from the main run keep their 1 and
            // never enter the round.
            for (int q = 0; q < stat_.collected() && filled < w; ++q) {
                if (known_[static_cast<size_t>(q)]) continue;
                index[static_cast<size_t>(filled++)] = q;
                low = std::min(low, failures[static_cast<size_t>(q)]);
                high = std::max(high, failures[static_cast<size_t>(q)]);
            }
            w = filled;
            index.resize(static_cast<size_t>(w));
            if (w == 0) break;
            const int range = high - low;
            for (int i = 0; i + 1 < w; ++i) {
                for (int j = i + 1; j < w; ++j) {
                    const int d = failures[static_cast<size_t>(index[static_cast<size_t>(i)])] -
                                  failures[static_cast<size_t>(index[static_cast<size_t>(j)])];
                    const int64_t f = ShuffleDraw(random.Next(), range, d);
                    const int64_t h = (range + 1) / 2;
                    // A negative d means the later word has failed more often, which makes a swap
                    // likelier and brings it forward. For counts -1 and 1 the range is 2, h is 1
                    // and d is -2, so f below 3 swaps, about one draw in four; with the pair
                    // reversed d is 2 and no draw swaps. Equal counts throughout give range 0 and
                    // keep the order.
                    if (f + d - h < 0) std::swap(index[static_cast<size_t>(i)], index[static_cast<size_t>(j)]);
                }
            }
            // Avoids asking the word just missed again at once; a single remaining word has no
            // partner to swap with.
            if (w >= 2 && stat_.Word(index[0]) == last_failed) std::swap(index[0], index[1]);
        }
        const int q = index[static_cast<size_t>(p)];
        model_->ShowCounter(stat_.asked + 1, w, w);
        Japa entry;
        const std::u16string target = ReadEntry(stat_.Word(q), &entry, false);
        const int level = entry.attribute & 0x0F;
        ApplyBookmarkMark(stat_.Word(q), &entry);
        model_->SetWaiting(false);
        const std::u16string word = stat_.Word(q);
        if (Ask(q, &entry, target, u"", {}, true)) {
            cancelled = true;
            break;
        }
        if (model_->ModalResult() == kWtDelHist) {
            // The question left the list: the tables follow, so every later
            // position still names its own word.
            model_->SetModalResult(kWtNone);
            known_.erase(known_.begin() + q);
            failures.erase(failures.begin() + q);
            // Positions above the removed one move down: with q 4 and p 1, index {2, 4, 7} becomes
            // {2, 6}. p stays, as it now names the next question.
            index.erase(index.begin() + p);
            for (int& item : index)
                if (item > q) --item;
            --w;
            continue;
        }
        if (known_[static_cast<size_t>(q)]) {
            ++p;
            ++stat_.asked;
            ++stat_.asked_by_level[level];
        } else {
            last_failed = word;
            ++failures[static_cast<size_t>(q)];
            // The row is broken, so words answered right in this round become unknown again and
            // must be repeated. Their counts drop, possibly below zero, which tends to place them
            // later. For A right, then B wrong, with C unasked, the counts become -1, 1 and 0.
            for (int k = 0; k < p; ++k) {
                const int earlier = index[static_cast<size_t>(k)];
                --failures[static_cast<size_t>(earlier)];
                known_[static_cast<size_t>(earlier)] = 0;
            }
            p = 0;
            stat_.ClearCounters();
        }
    }
    s.Learn = learn;
    CloseRun();
    // Also reached when deletions emptied the list, since p and w are then both 0.
    if (!cancelled && p >= w) services_->ShowMessage(kMsgAllLearned, kCaptionLearned, kMbOk | kMbIconInformation);
}

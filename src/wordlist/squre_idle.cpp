// The idle work of a page: one related word of the sub search and two hits
// of the main search per idle round (both taken from their searches in
// batches, TSearchHits), the sub search's words collected into
// the related-word list, and the search over history or bookmark words
// into an output.
#include <QCoreApplication>

#include <algorithm>

#include "dictionary/multi_word.h"
#include "foundation/debug_monitor.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "groups/bookmark_marks.h"
#include "groups/search_hits.h"
#include "groups/srch_out_base.h"
#include "settings/qn_profile.h"
#include "wordlist/search_common.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist/squre.h"

namespace {

// Advances searches in small steps, so that the GUI thread gets back to its events. Idle runs
// SubSearchProc and then up to two SearchStep calls, steered by the state bits of subSrch and
// srch; when one of them stops, its kind bits decide whether to resume a collection, report the
// result or start a sub search. SubSearchProc filters one word, drops repeats through subWordSeen
// and hands the rest to the mediator. SearchHistoryWords instead does its whole job in one call
// and handles events between the words it writes.
constexpr int64_t kProgressEveryMs = 1000;
constexpr int64_t kThrottleMs = 500;
// A collection the list does not show pauses here; one on a single thread
// ends here.
constexpr int kSubWordsPause = 2048;
constexpr int kSubWordsMax = 10000;

// A paused search keeps kRunning set, so both bits are checked here. Tests of kRunning alone, as
// in Idle after a step, tell an ended search from a paused one.
bool Runs(const SrchStat& s) { return (s.state & SrchStat::kRunning) && !(s.state & SrchStat::kPaused); }

}  // namespace

// Returns 1 when a word passed the filters and was counted, else 0. Idle ignores the answer and
// reads subSrch.state: kRunning cleared means stopped, and a direction bit still set means more
// words may follow.
int Squre::SubSearchProc() {
    if (!Runs(subSrch) || !group) return 0;
    TSearchMediator* m = Mediator();
    if (!subSearchState) return 0;
    const bool threaded = subSearchState->threaded;
    const uint32_t directionBit = subSrch.backward ? SrchStat::kBackward : SrchStat::kForward;
    // The level is a four-bit value, so the range 0 to 15 lets every word through and needs no
    // record.
    const bool needRecord =
        subSrch.mode2 != 0 || subSrch.levelMin != 0 || subSrch.levelMax != 15 || subSrch.markFilter != 0;
    auto word = std::make_unique<__tnstrW>();
    Japa entry;
    // The words come in batches; the record of one is read only when a
    // condition on it must be checked.
    int r = subSearchState->hits.Run(*group, subSearchState, subSrch.targets, subSrch.backward, 1,
                                     [&](const char16_t* hit, size_t length, int) {
                                         word->tnstrAssign(hit, length);
                                         return TSearchHits::kNext;
                                     });
    if (r == 1 && needRecord) {
        ShowDicNamesScope names(!jMerge && dispDicName);
        // A word whose record went in the meantime is passed over.
        if (group->FindExactParam(word->c_str(), &entry, subSrch.targets, nullptr) != 1) return 0;
    }
    bool finished = false;
    int answer = 0;
    switch (r) {
    case -2:
        subSrch.state &= ~directionBit;
        // An expression search that fills the window forgets its seen words at this end, so a
        // later one can accept them again.
        if ((srch.kind & SrchStat::kKindSubWords) && (subSrch.kind & SrchStat::kKindExpression) &&
            !(subSrch.kind & SrchStat::kKindRelated))
            subWordSeen.clear();
        finished = true;
        break;
    case -1:
        subSrch.state &= ~directionBit;
        finished = true;
        break;
    case 0:
        if (threaded && SearchClockMs() - lastProgressTick > kProgressEveryMs)
            ShowProgressOf(subSearchState, subSrch.targets, subWords ? subWords->Count() : 0);
        break;
    case 1: {
        if (threaded) ShowProgressOf(subSearchState, subSrch.targets, subWords ? subWords->Count() : 0);
        // The second condition is checked against the translation and rejects a word only if
        // Prepare reports kReady. Each break below merely passes over this word; the next round
        // takes another.
        if (subSrch.mode2 != 0 && needRecord) {
            SearchCommonStruct second(subSrch, group->GetLangProc(), true);
            if (second.Prepare(false) == SearchCommonStruct::kReady && !second.Match(entry.translation.c_str(), 0))
                break;
        }
        if (needRecord) {
            MarkBookmarkedEntry(word->c_str(), entry);
            // The low four bits hold the level and 0x20 the mark: 0x23 is level 3, marked. A
            // markFilter of 1 keeps marked words, any other non-zero value keeps unmarked ones.
            const int level = entry.attribute & 0x0F;
            if (level < subSrch.levelMin || level > subSrch.levelMax) break;
            const bool marked = (entry.attribute & 0x20) != 0;
            if (subSrch.markFilter == 1 && !marked) break;
            if (subSrch.markFilter != 0 && subSrch.markFilter != 1 && marked) break;
        }
        // The key is copied now because word.release() gives the string away before subWordSeen is
        // updated.
        const std::u16string key(word->view());
        if (subWordSeen.count(key)) break;
        // Tested after the duplicate check, so a repeated word does not end a full collection.
        if (!threaded && subWords->Count() >= kSubWordsMax) {
            subSrch.state &= ~directionBit;
            finished = true;
            break;
        }
        ++subSrch.count;
        answer = 1;
        const int at = (subSrch.kind & SrchStat::kKindRelated)
                           ? m->AddSubWord(word.release(), TSearchMediator::kRankRanked)
                           : m->AddSubWord(word.release(),
                                           threaded ? TSearchMediator::kRankThreaded : TSearchMediator::kRankPlain);
        subWordSeen[key] = 1;
        if (at != TSearchMediator::kListFull) {
            if (srch.kind & SrchStat::kKindSubWords) {
                // Words the mediator put into the window draw the first
                // screen as hits of the main search would.
                if (!shown && pool.Count() > 15) ShowFirstScreen();
                if (at >= 0 && at < pool.Count() && at >= top && IsVisibleLine(at - top)) InvalidateView();
            } else if (subWords->Count() == kSubWordsPause) {
                // More words follow; the collection goes on when the list
                // comes to show them.
                subSrch.state |= directionBit;
                // Stops the run with its direction bit still set, which Idle takes as leave to
                // restart. The count is compared for equality, so a resumed collection does not
                // pause again at 2049.
                finished = true;
            }
        }
        break;
    }
    default:
        ShowAssertionFailure(u"%hs:%hs:%d", "wordlist/squre_idle.cpp", "Squre::SubSearchProc", __LINE__);
        finished = true;
        break;
    }
    if (finished) subSrch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
    return answer;
}

// Returns true when neither search had work this round, false when at least one did.
bool Squre::Idle() {
    bool answer = true;
    if (Runs(subSrch)) {
        SubSearchProc();
        // Checked straight after the step, so the end of a sub search is handled once; in the next
        // round Runs is already false.
        if (!(subSrch.state & SrchStat::kRunning)) {
            if (subSrch.kind & SrchStat::kKindRelated) {
                // A collection that paused with more words to come goes on
                // while the list shows its words.
                if ((subSrch.state & SrchStat::kForward) && (srch.kind & SrchStat::kKindSubWords))
                    Mediator()->Restart(&subSrch, subText.c_str());
                // Restart may have set kRunning again, so the status is cleared only if the
                // collection stays stopped.
                if (!(subSrch.state & SrchStat::kRunning)) ClearStatus();
            } else if (subSrch.kind & SrchStat::kKindExpression) {
                // When the main list is made of the sub search's words, the end of the expression
                // search ends the main search too, and the result can be reported below.
                if ((srch.state & SrchStat::kRunning) && (srch.kind & SrchStat::kKindSubWords))
                    srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
                if (!(srch.state & SrchStat::kRunning)) {
                    // Hits sent to an output count through srch.count, even with an empty pool.
                    const bool any = pool.Count() > 0 || (outSink && srch.count > 0);
                    ShowStatusId(any ? 0 : kMsgNotFound, subSrch.Elapsed(), subWords ? subWords->Count() : 0, -1);
                    // SubSearchProc draws the first screen only above 15 entries, so a shorter
                    // result, say 5 words, first appears here.
                    if (!shown) {
                        shown = true;
                        FixCursor(true);
                        InvalidateView();
                    }
                }
            }
        }
        answer = false;
    }
    if (Runs(srch)) {
        const int64_t now = SearchClockMs();
        // A non-zero throttleTick holds the main search back until more than 500 ms have passed:
        // set at 10000, it blocks at 10400 and lets go at 10501. It is zeroed before the step, so
        // a non-zero value afterwards means that step asked for a new wait, and the second step is
        // skipped.
        if (throttleTick == 0 || now - throttleTick > kThrottleMs) {
            throttleTick = 0;
            SearchStep(false);
            if (throttleTick == 0) SearchStep(false);
        }
        if (ListMode() && !Runs(srch) && AppProfile().ReadInteger(u"Common", u"AutoSearchAllText", 1) != 0) {
            if (subSrch.kind & SrchStat::kKindRelated) {
                // A related-word collection resumes here if it stopped below the pause count with
                // its forward bit still set.
                if (!(subSrch.state & SrchStat::kRunning) && subWords && subWords->Count() < kSubWordsPause &&
                    (subSrch.state & SrchStat::kForward))
                    Mediator()->Restart(&subSrch, subText.c_str());
            } else if (!(subSrch.kind & SrchStat::kKindExpression) && WantsSubSearch()) {
                StartSubSearch(nullptr, true);
            }
        }
        answer = false;
    }
    return answer;
}

// Returns -1 when the run is refused or the output does not open, 0 when the words cannot be read
// or there are none, else the number of entries written.
int Squre::SearchHistoryWords(const TSquHistoryRequest& request) {
    // Events are handled during the loop, so this call can be reached again while an output runs;
    // outputRunning turns the second one away.
    if (outputRunning || !request.output || !group) return -1;
    StopSearch();
    SrchOutBase* out = request.output;
    // A sink made without a page writes for the page that runs it.
    if (!out->Owner) out->Owner = this;
    if (out->Open(hwnd) < 0) return -1;
    std::vector<TWordFreq> words;
    TWordHistorySource* source = WordHistorySource();
    if (!source || !source->ReadWords(request.bookmarks, request.order, &words)) {
        ShowMessageBox(hwnd, GetResText(kMsgHistoryUnreadable), GetResText(kMsgHistoryCaption), kMbOk | kMbIconError);
        out->Close();
        return 0;
    }
    if (words.empty()) {
        out->Close();
        return 0;
    }
    // Order 1 puts the highest frequency first and equal ones by word; other orders stay as the
    // source gave them.
    if (request.order == 1) {
        std::stable_sort(words.begin(), words.end(), [](const TWordFreq& a, const TWordFreq& b) {
            if (a.freq != b.freq) return a.freq > b.freq;
            return a.word.view() < b.word.view();
        });
    }
    SetSinkItems(out);

    outputRunning = true;
    group->SetHLDicFlag(true);  // written-out entries carry their highlights as spans
    std::unique_ptr<ISearchingDlg> dialog = uiMain ? uiMain->CreateSearchingDialog(hwnd, false) : nullptr;
    if (uiMain) uiMain->EnableMain(false);
    TLangProc* processor = group->GetLangProc();
    int written = 0;
    const int total = static_cast<int>(words.size());
    for (int pos = 0; pos < total; ++pos) {
        const TWordFreq& item = words[static_cast<size_t>(pos)];
        __tnstrW key = processor ? processor->MakeKey(item.word.c_str()) : item.word;
        Japa entry;
        int found = group->FindExactParam(key.c_str(), &entry, DicSet::All(), nullptr);
        // Headwords stored without a display part are found under the key
        // part alone, or as written.
        const size_t tab = key.view().find(u'\t');
        // For the word "Abc" with key "abc<tab>Abc", the tries are the whole key, then "abc", then
        // "Abc". A key part equal to the word is left to the last try. `key` ends as the form that
        // matched, and that form is written out.
        if (found == 0 && tab != std::u16string_view::npos && key.view().substr(0, tab) != item.word.view()) {
            key = __tnstrW(key.view().substr(0, tab));
            found = group->FindExactParam(key.c_str(), &entry, DicSet::All(), nullptr);
        }
        if (found == 0 && key.view() != item.word.view()) {
            key = item.word;
            found = group->FindExactParam(key.c_str(), &entry, DicSet::All(), nullptr);
        }
        if (found != 1) continue;
        MarkBookmarkedEntry(key.c_str(), entry);
        const int level = entry.attribute & 0x0F;
        if (request.levelFilter && (level < request.levelMin || level > request.levelMax)) continue;
        const bool marked = (entry.attribute & 0x20) != 0;
        // Each exclude flag drops its own group, so with both set nothing passes.
        if (request.markFilter &&
            !((!marked && !request.excludeUnmarked) || (marked && !request.excludeMarked)))
            continue;
        // Runs backwards because a deletion shifts the later indexes, which have been visited by
        // then.
        for (int k = entry.objects.Count() - 1; k >= 0; --k)
            if (entry.objects.Get(k)->kind() == 7) entry.objects.Delete(k);
        // A refused word ends the run uncounted. The loop is left by break, not return, so that
        // the main window, the output and the highlight flag are restored below.
        if (!out->Output(key.c_str(), entry, item.freq)) break;
        ++written;
        // The percentage follows the position in the list, skipped words included: position 50 of
        // 200 shows 25.
        if (written % 10 == 0) ShowStatusId(kMsgSearching, -1, written, pos * 100 / total);
        if (dialog)
            dialog->ProcessMessages();
        else
            QCoreApplication::processEvents();
        if (dialog && dialog->IsStopped()) break;
    }
    if (uiMain) uiMain->EnableMain(true);
    if (dialog) dialog->CloseDialog();
    dialog.reset();
    out->Close();
    group->SetHLDicFlag(false);
    outputRunning = false;
    return written;
}

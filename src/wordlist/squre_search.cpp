// The search driver of a page: a search started (into the list, or run to
// its end into an output sink behind a searching dialog), its hits taken
// in batches of words (TSearchHits) and handed on one per step, each read
// as the entry shown, filtered and handed to the pool window, the fill
// finished, stopped, restarted after the group's cursors moved, and the
// status that goes with it.
//
// Everything runs on the GUI thread. A multi-threaded search keeps its
// workers in the group (the related-word state's search state); the steps
// here only read entries for the words they collected.
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

#include "dictionary/multi_word.h"
#include "foundation/debug_trace.h"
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

constexpr uint32_t kModeListWords = 0x1000004;
constexpr uint32_t kModeEveryRecord = 4;
constexpr int kErrReposition = 44;
constexpr int kErrTolerated = 15;
// Repositions one step tries before it takes error 44 as an error: a
// dictionary that answers it again and again must not hold the GUI thread.
constexpr int kMaxRepositions = 4;
// The list is drawn first once it holds more than this many entries.
constexpr int kFirstDraw = 15;
constexpr int64_t kProgressEveryMs = 1000;

bool SearchMTSetting() { return AppProfile().ReadInteger(u"Common", u"SearchMT", 1) != 0; }

}  // namespace

// --- status ---------------------------------------------------------------

void Squre::ShowStatusId(uint32_t id, int elapsed, int count, int percent) {
    statusElapsed = elapsed;
    statusPercent = percent;
    statusText.Clear();
    if (uiMain) uiMain->ShowStatusMessage(id, elapsed, count, percent);
}

void Squre::ClearStatus() {
    statusText.Clear();
    statusElapsed = -1;
    statusPercent = -1;
    if (uiMain) uiMain->SetStatus(u"", -1, -1, -1);
}

uint32_t Squre::GetStatusTextId() const {
    if ((srch.state & SrchStat::kRunning) || webSearchCounter) return kMsgSearching;
    if (subSrch.state & SrchStat::kRunning) return kMsgSubSearching;
    return 0;
}

int Squre::GetStatusCount() const {
    if ((srch.kind & SrchStat::kKindSubWords) && !(subSrch.state & SrchStat::kForward))
        return subWords ? subWords->Count() : 0;
    if (ListMode()) return -1;
    const int count = pool.Count();
    if (count < kPoolWindow) return count;
    return (top > 0 || (srch.state & SrchStat::kForward)) ? -count : count;
}

void Squre::AddTempFile(const char16_t* path) {
    if (!path || !*path) return;
    while (tempFiles.Count() >= 10) {
        RemoveOwnTempFile(tempFiles.Text(0));
        tempFiles.Delete(0);
    }
    tempFiles.Add(path);
}

void Squre::ShowPageStatus() {
    const uint32_t id = GetStatusTextId();
    if (id)
        ShowStatusId(id, -1, -1, -1);
    else
        ClearStatus();
}

void Squre::SetSinkItems(SrchOutBase* sink) const {
    // The example goes along when the page shows it; the formats that
    // write plain columns carry what the page shows.
    if (ItemShown(6)) sink->ItemMask |= SrchOutBase::kItemExample;
    if (sink->Kind == 1 || sink->Kind == 4 || sink->Kind == 20) {
        uint32_t mask = SrchOutBase::kItemHeadword | SrchOutBase::kItemTranslation;
        if (ItemShown(6)) mask |= SrchOutBase::kItemExample;
        if (ItemShown(4)) mask |= SrchOutBase::kItemLevel;
        if (ItemShown(3)) mask |= SrchOutBase::kItemPronunciation;
        sink->ItemMask = mask;
    }
}

void Squre::ShowProgressOf(TMultiAllSearchParam* state, const DicSet& targets, int count) {
    const int p = group ? group->GetProgress(targets, state) : 0;
    if (p > 0) ShowStatusId(GetStatusTextId(), -1, count, p / 100);
    lastProgressTick = static_cast<int>(SearchClockMs());
}

// --- starting ---------------------------------------------------------------

TMultiAllSearchParam* Squre::NewSearchParam(bool threaded) {
    if (!searchStates) searchStates = std::make_unique<TMultiAllSearchParams>(group.get());
    TMultiAllSearchParam* state = searchStates->Next();
    // The state comes back two searches later: the workers it was told to
    // stop then must be gone before its cursors are set up anew.
    state->StopThreads(true);
    state->threaded = threaded;
    state->SetMergeFlags(jMerge ? 2 : 4);
    return state;
}

TMultiAllSearchParam* Squre::NewSubSearchParam() {
    TMultiAllSearchParam* state = GetAllSearch();
    state->StopThreads(true);
    return state;
}

int Squre::search(const char16_t* text, uint32_t mode, const DicSet& targets, std::unique_ptr<QarnRegExp> regExp,
                  SrchOutBase* sink, int levelMin, int levelMax, int markFilter) {
    // The output search's loop owns the page until it ends.
    if (outputRunning) return -1;
    // A group closed for the time being is reopened by the frame first.
    if (!group || group->Count() == 0 || tempClosed) return -1;
    if (!text) text = u"";
    StopSearch();
    StopSubSearch();
    srch.kind = 0;
    if (searchState) searchState->StopThreads(false);
    searchState = NewSearchParam(false);
    followSearch = false;
    const bool threaded = !sink && mode != kModeEveryRecord && SearchMTSetting();
    if (threaded) {
        searchState->threaded = true;
        followSearch = true;
    }

    srch.Set(SrchStat::kKindSearch, text, mode, targets, levelMin, levelMax, markFilter);
    // A search without an expression drops the one of the search before.
    srch.SetRegExp(std::move(regExp));
    if (srch.UsesRegExp()) {
        if (!srch.RegExpReady()) {
            ShowSearchError(hwnd, SearchCommonStruct::kNoRegExp, 0);
            return -1;
        }
        if (!srch.CompileRegExp()) {
            if (srch.regExpError != kErrTolerated) {
                ShowSearchError(hwnd, SearchCommonStruct::kCompileError, srch.regExpError);
                return -1;
            }
            // An expression with nothing to match: the text alone searches.
            srch.SetRegExp(nullptr);
        }
    }

    if (sink) {
        // A sink made without a page writes for the page that runs it.
        if (!sink->Owner) sink->Owner = this;
        if (sink->Open(hwnd) < 0) return -1;
        outSink = sink;
        SetSinkItems(sink);
    }

    srch.count = 0;
    srch.limit = 0;
    srch.Start(false);
    ShowStatusId(kMsgSearching, -1, -1, -1);
    shown = false;
    ResetList();

    bool sub = false;
    if (threaded) {
        sub = SetupThreadedSearch(text, srch.mode, targets, srch.regExp.get(), levelMin, levelMax, markFilter);
        if (!sub) {
            // The companion cannot run: the search goes on in this thread.
            searchState->threaded = false;
            followSearch = false;
            srch.kind = SrchStat::kKindSearch;
        }
    }
    {
        const std::string utf8 = __tnstrW(text).ToUtf8();
        DebugTrace("%s: %s : 0x%X %d", "Squre::search", utf8.c_str(), mode, sub ? 1 : 0);
    }
    const int started = sub ? group->InitSearch(subSrch.text.c_str(), subSrch.mode, subSrch.regExp.get(), subSearchState)
                            : group->InitSearch(text, srch.mode, srch.regExp.get(), searchState);
    if (started < 0) {
        srch.state = 0;
        subSrch.state = 0;
        ClearStatus();
        if (sink) {
            sink->Close();
            outSink = nullptr;
        }
        return -1;
    }
    if (!sink) return 0;
    RunOutputSearch(sink);
    return 0;
}

void Squre::RunOutputSearch(SrchOutBase* sink) {
    outputRunning = true;
    // Written-out entries carry their highlights as spans.
    if (group) group->SetHLDicFlag(true);
    std::unique_ptr<ISearchingDlg> dialog = uiMain ? uiMain->CreateSearchingDialog(hwnd, false) : nullptr;
    if (uiMain) uiMain->EnableMain(false);
    for (;;) {
        SearchStep(false);
        if (!(srch.state & SrchStat::kRunning)) break;
        // A set limit is the most entries written: the loop ends once that
        // many were taken.
        const bool limitReached = sink->MaxHits > 0 && srch.count >= sink->MaxHits;
        if ((dialog && dialog->IsStopped()) || limitReached || sink->GetErrorCode() != 0) {
            EndSearch();
            break;
        }
        if (dialog && dialog->IsHidden() && shown) {
            ResetList();
            shown = false;
        }
        if (!(sink->Mode & SrchOutBase::kModeNothing) && pool.Count() > 0 && FillsView()) {
            flushedCount += pool.Count();
            ResetList();
        }
        srch.state |= SrchStat::kPaused;
        if (dialog)
            dialog->ProcessMessages();
        else
            QCoreApplication::processEvents();
        srch.state &= ~SrchStat::kPaused;
    }
    if (dialog) dialog->CloseDialog();
    dialog.reset();
    if (group) group->SetHLDicFlag(false);
    if (uiMain) uiMain->EnableMain(true);
    sink->Close();
    if (sink->Mode & SrchOutBase::kModeOpenAfter) {
        const __tnstrW file(sink->FileName);
        if (srch.count > 0)
            SquOpenResultFile(hwnd, file.c_str());
        else
            ShowMessageBox(hwnd, GetResText(kMsgNothingWritten), u"Qarn/Unicode", kMbOk | kMbIconInformation);
        // Written files go with the page, opened or not.
        AddTempFile(file.c_str());
    }
    InvalidateView();
    outSink = nullptr;
    flushedCount = 0;
    outputRunning = false;
}

bool Squre::AppendToSink(__tnstrW* word, Japa* entry, int dicIndex, const DicSet& targets) {
    std::unique_ptr<__tnstrW> ownedWord(word);
    std::unique_ptr<Japa> ownedEntry(entry);
    SrchOutBase* sink = outSink;
    // The whole record goes out, read again as the group merges it.
    auto full = std::make_unique<Japa>();
    {
        ShowDicNamesScope names(!jMerge && dispDicName);
        if (group->FindExactParam(ownedWord->c_str(), full.get(), targets, nullptr) != 1) full->Assign(*ownedEntry);
    }
    if (!sink->Output(ownedWord->c_str(), *full, 0)) return false;
    if (!shown) return true;
    // Drawn lists keep their screenful: the pool part of an append.
    outSink = nullptr;
    const bool answer = AppendEntry(ownedWord.release(), full.release(), dicIndex, targets);
    outSink = sink;
    return answer;
}

// --- stepping ---------------------------------------------------------------

int Squre::SearchStep(bool force) {
    if (!(srch.state & SrchStat::kRunning) || (srch.state & SrchStat::kPaused)) return 0;
    if (!group) return 0;
    TSearchMediator* m = Mediator();
    if (srch.state & SrchStat::kJumpPending) RestartSearch();
    if (!searchState) searchState = NewSearchParam(false);
    const bool backward = srch.backward;
    const bool threaded = searchState->threaded;
    const uint32_t directionBit = backward ? SrchStat::kBackward : SrchStat::kForward;
    bool finished = false;
    bool took = false;
    int repositions = 0;
    // After the user moved, a full window that took its share ends the fill.
    if (!followSearch && pool.Count() >= kPoolWindow && srch.count >= srch.limit) {
        srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
        srch.state |= directionBit;
        finished = true;
    }

    while (!finished && (pool.Count() < kPoolWindow || srch.count < srch.limit || followSearch)) {
        if (!hitWord) hitWord = std::make_unique<__tnstrW>();
        if (!hitEntry) hitEntry = std::make_unique<Japa>();
        int dictionary = -1;
        const char16_t* served = nullptr;
        const int source = m->NextSubWord(&served);
        int r;
        if (source == TSearchMediator::kNotSubWords && !ListMode()) {
            // A search's hits come in batches, words only: the entry of a
            // hit is read once the list is to show it.
            r = searchState->hits.Run(*group, searchState, srch.targets, backward, 1,
                                      [&](const char16_t* word, size_t length, int from) {
                                          hitWord->tnstrAssign(word, length);
                                          dictionary = from;
                                          return TSearchHits::kNext;
                                      });
            if (r == 1 && threaded && !backward && FindPoolIndex(hitWord->c_str()) < pool.Count()) {
                // The mediator put the word in when it came: shown already.
                continue;
            }
            if (r == 1) {
                ShowDicNamesScope names(!jMerge && dispDicName);
                // A hit whose record went in the meantime is passed over.
                if (group->FindExactParam(hitWord->c_str(), hitEntry.get(), srch.targets, nullptr) != 1) continue;
            }
        } else if (source == TSearchMediator::kNotSubWords) {
            ShowDicNamesScope names(!jMerge && dispDicName);
            r = backward ? group->PrevSearchStep(hitWord.get(), hitEntry.get(), srch.targets, searchState)
                         : group->NextSearchStep(hitWord.get(), hitEntry.get(), srch.targets, searchState);
            dictionary = searchState->words.chosen();
        } else if (source == TSearchMediator::kAtEnd) {
            r = -2;
        } else if (source == 1) {
            m->hitFlag = true;
            *hitWord = served;
            int found;
            {
                ShowDicNamesScope names(!jMerge && dispDicName);
                found = group->FindExactParam(hitWord->c_str(), hitEntry.get(), srch.targets, nullptr);
            }
            if (found != 1) continue;
            dictionary = group->OwnSearch().words.chosen();
            MarkBookmarkedEntry(hitWord->c_str(), *hitEntry);
            r = 2;
        } else {
            r = 0;
        }

        if (r == 0) {
            if (force) continue;
            const int64_t now = SearchClockMs();
            if (!threaded && !(srch.kind & SrchStat::kKindList) && !(subSrch.kind & SrchStat::kKindSubWords) &&
                now - lastProgressTick > kProgressEveryMs)
                ShowProgressOf(searchState, srch.targets, pool.Count());
            break;
        }
        if (r == -1) {
            if (group->GetError() == kErrReposition && repositions++ < kMaxRepositions) {
                const char16_t* edge = backward ? m->FirstPoolWord() : m->CurrentWord();
                if (edge) {
                    const __tnstrW at(edge);
                    group->JumpSearch(at.c_str(), backward, false, searchState);
                } else if (Qarn* failing = group->Dic(group->lastIndex)) {
                    failing->StartSearch(srch.text.c_str(), srch.mode, srch.regExp.get(),
                                         searchState->Cursor(group->lastIndex));
                }
                continue;
            }
            srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
            ClearStatus();
            finished = true;
            break;
        }
        if (r == -2) {
            // Related words may still come this way: the step only ends.
            if (m->SetDirection(backward, true)) break;
            srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused | directionBit);
            finished = true;
            break;
        }
        if (r == 1) {
            MarkBookmarkedEntry(hitWord->c_str(), *hitEntry);
            const int level = hitEntry->attribute & 0x0F;
            if (level < srch.levelMin || level > srch.levelMax) continue;
            const bool marked = (hitEntry->attribute & 0x20) != 0;
            if (srch.markFilter == 1 && !marked) continue;
            if (srch.markFilter != 0 && srch.markFilter != 1 && marked) continue;
        }

        if (!threaded && !ListMode()) ShowProgressOf(searchState, srch.targets, flushedCount + pool.Count());
        if (srch.mode2 != 0) {
            SearchCommonStruct second(srch, group->GetLangProc(), true);
            // The hit stays in hitWord and hitEntry for the next step's read.
            if (second.Prepare(false) == SearchCommonStruct::kReady &&
                !second.Match(hitEntry->translation.c_str(), 0))
                break;
        }
        ++srch.count;
        took = true;

        if (backward) {
            const int at = threaded ? FindPoolIndex(hitWord->c_str()) : 0;
            m->InsertToPool(at, hitWord.release(), hitEntry.release(), dictionary, srch.targets, true);
        } else {
            if (threaded) {
                const int at = FindPoolIndex(hitWord->c_str());
                const int before = pool.Count();
                if (at < before) {
                    // The mediator put the word in when it came: shown already.
                    --srch.count;
                    took = false;
                    hitWord.reset();
                    hitEntry.reset();
                    continue;
                }
                if (followSearch && at == before && at == kPoolWindow) {
                    // After a full window: served again once the view moves
                    // or the throttle lets a step try again.
                    m->StepBack();
                    throttleTick = static_cast<int>(SearchClockMs());
                    if (throttleTick == 0) throttleTick = 1;
                    --srch.count;
                    took = false;
                    break;
                }
                m->InsertToPool(at, hitWord.release(), hitEntry.release(), dictionary, srch.targets, false);
                if (followSearch) {
                    if (top > 0 || at < lastVisible) {
                        top = 0;
                        topOffset = 0;
                        InvalidateView();
                    } else if (at != before) {
                        RefreshLine(at);
                    }
                }
            } else if (!m->AddToPool(hitWord.release(), hitEntry.release(), dictionary, srch.targets)) {
                finished = true;
            }
            // The first screen is drawn with the hit that makes it more
            // than 15 entries.
            if (!shown && pool.Count() > kFirstDraw) ShowFirstScreen();
        }
        hitWord.reset();
        hitEntry.reset();
        if (finished || (!followSearch && pool.Count() >= kPoolWindow && srch.count >= srch.limit)) {
            srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
            srch.state |= directionBit;
            finished = true;
        }
        break;
    }

    if (finished) FinishFill();
    return took ? 1 : 0;
}

void Squre::ShowFirstScreen() {
    shown = true;
    const int count = pool.Count();
    if (count > 0) {
        int best = FindBestMatch(incText.c_str(), top);
        if (best >= count) best = count - 1;
        if (best < top) best = top;
        cursor = best - top;
    }
    FixCursor(false);
    InvalidateView();
}

void Squre::FinishFill() {
    UpdateScrollRange();
    SetScrollPos(top);
    const int elapsed = srch.Elapsed();
    if (pool.Count() == 0 && (!outSink || srch.count == 0))
        ShowStatusId(kMsgNotFound, elapsed, -1, -1);
    else
        ShowStatusId(GetStatusTextId(), elapsed, GetStatusCount(), -1);
    if (ListMode()) {
        if (!shown) InvalidateView();
        shown = true;
        FixCursor(false);
    } else if (!shown && !outSink) {
        // A search that ended with fewer hits than the first screen waits
        // for: its hits are shown now.
        shown = true;
        FixCursor(true);
        InvalidateView();
    }
}

void Squre::FixCursor(bool keepNoCursor) {
    const int count = pool.Count();
    if (count > 0 && !keepNoCursor && cursor < 0) cursor = 0;
    if (cursor >= 0 && top + cursor >= count) {
        top = 0;
        topOffset = 0;
        if (cursor >= count) cursor = count > 0 ? count - 1 : -1;
    }
}

// --- ending and restarting --------------------------------------------------

void Squre::EndSearch() {
    CancelWebSearch();
    srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
    subSrch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
    // Workers of an ended search would wait for room in their queues for
    // as long as their state lives: they are told to stop now.
    if (searchState && searchState->threaded) searchState->StopThreads(false);
    if (subSearchState && subSearchState->threaded) subSearchState->StopThreads(false);
    ClearStatus();
    shown = true;
    SetScrollPos(top);
}

void Squre::StopSearch() {
    if ((srch.state & SrchStat::kRunning) && !shown) ResetList();
    EndSearch();
}

void Squre::SetJumpToEdge() {
    const char16_t* edge = nullptr;
    if (pool.Count() > 0) edge = srch.backward ? pool.Word(0) : pool.Word(pool.Count() - 1);
    srch.SetEndWord(edge ? edge : u"");
}

void Squre::RestartSearch() {
    if (!(srch.state & SrchStat::kJumpPending)) return;
    srch.state &= ~SrchStat::kJumpPending;
    if (!group) return;
    if (!searchState) searchState = NewSearchParam(false);
    const uint32_t kind = srch.kind;
    int r;
    if ((kind & 3) == SrchStat::kKindList)
        r = group->InitSearch(srch.text.c_str(), kModeListWords, nullptr, searchState);
    else if (kind == SrchStat::kKindSearch || kind == (SrchStat::kKindSearch | SrchStat::kKindSubWords))
        r = group->InitSearch(srch.text.c_str(), srch.mode, srch.regExp.get(), searchState);
    else
        return;
    if (r >= 0) group->JumpSearch(srch.endWord.c_str(), srch.backward, false, searchState);
}

void Squre::RebuildList() {
    if (!group) return;
    // Every entry read again as the dictionary-name switch now merges it.
    ShowDicNamesScope names(!jMerge && dispDicName);
    for (int i = 0; i < pool.Count(); ++i) {
        const __tnstrW word(pool.Word(i));
        auto entry = std::make_unique<Japa>();
        if (group->FindExactParam(word.c_str(), entry.get(), srch.targets, nullptr) != 1) continue;
        MarkBookmarkedEntry(word.c_str(), *entry);
        const int dictionary = group->OwnSearch().words.chosen();
        pool.Delete(i);
        pool.Insert(i, new __tnstrW(word), entry.release(), dictionary);
    }
    CaptureForgetSelection();
    ClearHeights();
    InvalidateView();
    UpdateScrollRange();
}

void Squre::StartListMode() {
    srch.Reset();
    ShowStatusId(kMsgSearching, -1, -1, -1);
}

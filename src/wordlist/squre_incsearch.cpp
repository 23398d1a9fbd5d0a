// The incremental search of a page: the text typed into the main window's
// word input looked up as the user types, inside the pool window when the
// typed key still lies between the pool's neighbours, else by a new prefix
// walk shortened one character at a time until it finds something; and the
// sub search that a typed phrase starts beside it.
#include <algorithm>
#include <climits>
#include <cstring>

#include "dictionary/kstr.h"
#include "foundation/debug_trace.h"
#include "settings/qn_profile.h"
#include "wordlist/search_text.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist/squre.h"

namespace {

// Keys compare as unsigned bytes; a missing key sorts first.
int CompareKeys(const uint8_t* a, const uint8_t* b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
}

// The key part of a headword or key text: what comes before its TAB.
__tnstrW KeyPart(const char16_t* text) {
    const std::u16string_view all(text ? text : u"");
    return __tnstrW(all.substr(0, std::min(all.find(u'\t'), all.size())));
}

// The key bytes of a word's key part in the pool's key coding (kept in
// `holder`), so that typed key texts and stored headwords meet.
const uint8_t* KeyOf(const char16_t* word, const CodeContext* context, std::unique_ptr<kstr>& holder) {
    const __tnstrW part = KeyPart(word);
    holder = std::make_unique<kstr>(part.c_str(), context);
    return holder->GetKey();
}

}  // namespace

bool Squre::KeyBelongsToPool(const uint8_t* key, bool* below, bool* stopped) {
    *below = false;
    *stopped = false;
    const int count = pool.Count();
    std::unique_ptr<kstr> holder;
    const auto stopRunning = [&] {
        if (srch.state & SrchStat::kRunning) {
            StopSearch();
            *stopped = true;
        }
    };
    // Stopping the search may change the pool: the edge words are copied
    // before it.
    const __tnstrW first(pool.Word(0));
    const __tnstrW last(pool.Word(count - 1));
    if (CompareKeys(key, KeyOf(first.c_str(), pool.KeyContext(), holder)) < 0) {
        *below = true;
        stopRunning();
        __tnstrW before;
        if (!group->PrevWordBefore(first.c_str(), &before)) return true;  // the pool starts the list
        return CompareKeys(key, KeyOf(before.c_str(), pool.KeyContext(), holder)) > 0;
    }
    if (CompareKeys(key, KeyOf(last.c_str(), pool.KeyContext(), holder)) <= 0) return true;
    stopRunning();
    __tnstrW after;
    if (!group->NextWordAfter(last.c_str(), &after)) return true;
    const uint8_t* next = KeyOf(after.c_str(), pool.KeyContext(), holder);
    // A next word that begins with the typed key matches it better than
    // anything the window holds: the window cannot show the match.
    const size_t typedLength = std::strlen(reinterpret_cast<const char*>(key));
    if (next && std::strncmp(reinterpret_cast<const char*>(next), reinterpret_cast<const char*>(key), typedLength) == 0)
        return false;
    return CompareKeys(key, next) < 0;
}

int Squre::IncSearch(const char16_t* text, const DicSet& selection) {
    if (outputRunning) return -1;
    // A group closed for the time being is reopened by the frame first.
    if (!group || group->Count() == 0 || tempClosed) return -1;
    __tnstrW typed;
    const bool changed = text && incText.view() != std::u16string_view(text);
    if (text) {
        {
            const std::string utf8 = __tnstrW(text).ToUtf8();
            DebugTrace("incsearch: %s", utf8.c_str());
        }
        if (!*text) return -1;
        if (changed) ResetSubSearch();
        typed = text;
        incText = text;
    } else {
        if (subText.IsEmpty()) return -1;
        typed = subText;
        ResetSubSearch();
    }

    DrawScope scope(this);
    TLangProc* processor = group->GetLangProc();
    __tnstrW searchForm = processor ? processor->GetSearchText(typed.c_str()) : typed;
    if (searchForm.IsEmpty()) searchForm = typed;
    const __tnstrW keyText = processor ? processor->MakeKey(searchForm.c_str()) : searchForm;
    std::unique_ptr<kstr> typedKey;
    const uint8_t* key = KeyOf(keyText.c_str(), pool.KeyContext(), typedKey);

    if ((srch.kind & SrchStat::kKindList) && pool.Count() > 0 && key) {
        if (changed) StopSubSearch();
        const bool wasRunning = (srch.state & SrchStat::kRunning) != 0;
        bool below = false;
        bool stopped = false;
        if (KeyBelongsToPool(key, &below, &stopped)) {
            if (wasRunning && stopped) {
                if (below)
                    CheckWindowEdge(0, true);
                else
                    CheckWindowEdge(pool.Count(), false);
            }
            if (keepTop) {
                int best = FindBestMatch(typed.c_str(), 0);
                if (best >= pool.Count()) best = std::max(pool.Count() - 1, 0);  // never above an empty pool
                if (best != top || cursor != 0) {
                    top = best;
                    cursor = 0;
                    topOffset = 0;
                    InvalidateView();
                } else {
                    SetCursor(0, false);
                }
            } else {
                JumpToWord(typed.c_str());
            }
            if (!(srch.state & SrchStat::kRunning)) {
                if (WantsSubSearch())
                    StartSubSearch(nullptr, true);
                else
                    ClearStatus();
            }
            return 1;
        }
    }

    // A new search of the typed text.
    StopSearch();
    srch.targets = selection;
    shown = false;
    ResetList();
    ShowStatusId(kMsgSearching, -1, -1, -1);
    srch.Reset();
    srch.targets = selection;
    srch.text = searchForm;
    const std::u16string_view source = srch.text.IsEmpty() ? typed.view() : srch.text.view();
    std::u16string buffer(source.substr(0, CutSearchLength(source)));
    if (searchState) searchState->StopThreads(false);
    searchState = NewSearchParam(false);
    followSearch = false;
    while (!buffer.empty()) {
        if (group->InitIncSearch(buffer.c_str(), searchState) == 0 &&
            group->JumpSearch(buffer.c_str(), false, true, searchState) == 0)
            SearchStep(true);
        if (pool.Count() > 0) {
            if (shown) MoveToBest(typed.c_str(), 0);
            srch.state |= SrchStat::kBackward;
            if (WantsSubSearch()) StartSubSearch(nullptr, true);
            return 1;
        }
        buffer.resize(DropLastCharacter(buffer));
        if (!buffer.empty()) srch.SetRunningForward();
    }
    srch.state = 0;
    return 0;
}

bool Squre::WantsSubSearch() {
    if (!group || group->Count() == 0) return false;
    if (srch.kind & SrchStat::kKindSubWords) return false;
    __tnstrW input;
    if (wordInput)
        input = wordInput->GetText();
    else if (uiMain)
        input = uiMain->GetWordText();
    const std::u16string_view t = input.view();
    if (t.empty()) return false;
    if (t[0] == u'"' || t[0] == u'(') return true;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if ((t[i] == u' ' || t[i] == u'*' || t[i] == u'|') && t[i + 1] != 0) return true;
    }
    return false;
}

void Squre::StartSubSearch(const char16_t* text, bool fresh) {
    if (!group || group->Count() == 0) return;
    if (text) {
        subText = text;
    } else {
        subText = wordInput ? wordInput->GetText() : (uiMain ? uiMain->GetWordText() : __tnstrW());
    }
    TSearchMediator* m = Mediator();
    if (fresh) m->Reset();
    subWordLimit = 0;
    if (subWords) subWords->SetMaxCount(INT_MAX);
    const bool started =
        m->StartSpecialSearch(group.get(), &subSrch, incTargets, subText.c_str(), true, NewSubSearchParam());
    if (started && !(srch.state & SrchStat::kRunning)) ShowStatusId(kMsgSubSearching, -1, -1, -1);
}

void Squre::SubSearchFromWord(const char16_t* word) {
    if (!group || group->Count() == 0) return;
    Mediator();
    StartSubSearch(word ? word : u"", true);
}

void Squre::StopSubSearch() { subSrch.state &= ~(SrchStat::kRunning | SrchStat::kPaused); }

void Squre::StopSubSearchStatus() {
    StopSubSearch();
    ShowPageStatus();
}

void Squre::ResetSubSearch() {
    subSrch.kind = 0;
    subSrch.state = 0;
    if (mediator) mediator->Reset();
}

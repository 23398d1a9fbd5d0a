// The related-word search of a page (the headwords the language
// processor's longest-match search finds for a word, ahead of the hits of
// a background sub search), the companion state a multi-threaded search
// runs in, the words of a list added to the pool, and the web search and
// suggestions started for a typed word.
#include <QCoreApplication>
#include <QMetaObject>

#include <climits>

#include "dictionary/find_str.h"
#include "foundation/debug_trace.h"
#include "groups/bookmark_marks.h"
#include "langproc/match_info.h"
#include "langproc/web_search_ext.h"
#include "settings/qn_profile.h"
#include "dictionary/multi_word.h"
#include "wordlist/squ_search_ids.h"
#include "wordlist/squre.h"

namespace {

constexpr int kErrTolerated1 = 13;
constexpr int kErrTolerated2 = 15;
constexpr int kThreadedSubWords = 10000;
constexpr int kWebCancel = 3;
constexpr int kWebResults = 2;
constexpr int kWebProgress = 4;

// ASCII letters and digits, the apostrophe and every unit from 0xC0 up count; other ASCII and 0x80
// to 0xBF end a word. So "don't" is one word and "well-known" is two.
bool WordChar(char16_t c) {
    return (c < 0x80 && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) ||
           c == u'\'' || c >= 0xC0;
}

// Words of a text: each begins at a word character and runs on over word
// characters and '#'.
int CountRelatedWords(std::u16string_view text) {
    int words = 0;
    bool inWord = false;
    for (char16_t c : text) {
        // A '#' only continues a word: "C# code" counts 2, a lone "#" counts 0.
        if (WordChar(c) || (inWord && c == u'#')) {
            if (!inWord) ++words;
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return words;
}

}  // namespace

void Squre::StartSpecialSearch(const char16_t* word) {
    if (outputRunning || !group || group->Count() == 0) return;
    if (!word) word = u"";
    {
        const std::string utf8 = __tnstrW(word).ToUtf8();
        DebugTrace("%s: %s", "Squre::StartSpecialSearch", utf8.c_str());
    }
    // What the sub search has collected is kept only when the list is not yet running on sub words
    // and the word is still the one in incText. This must come before the test of subSrch.kind
    // below, which decides whether a new sub search starts.
    if ((srch.kind & SrchStat::kKindSubWords) || incText.view() != std::u16string_view(word)) ResetSubSearch();
    StopSearch();
    TSearchMediator* m = Mediator();
    shown = true;
    ResetList();
    if (!(subSrch.kind & SrchStat::kKindSubMask)) SubSearchFromWord(word);
    // An empty word, or one whose first unit is 0x2000 or above, gets no longest-match search: "a"
    // does, a word starting with kana U+3042 does not.
    const bool longest = word[0] != 0 && word[0] < 0x2000;
    if (longest) RunLongestMatch(word);

    // The pool is filled from subWords first, because the full-window test further down judges by
    // pool.Count().
    AddRelatedWords();
    m->StartWindow(0);
    // The list takes over the sub search's parameters and state, so a sub search still running
    // keeps SearchStep going. The kind copied along is replaced below.
    srch.Assign(subSrch);
    if ((subSrch.kind & SrchStat::kKindExpression) && subSrch.state == 0) {
        // AddRelatedWords reads at most kPoolWindow words, so a longer list has more to show
        // further on.
        if (subWords->Count() > kPoolWindow) srch.state |= SrchStat::kForward;
        subWordSeen.clear();
    }
    srch.kind = SrchStat::kKindSearch | SrchStat::kKindSubWords;
    // A window that is already full needs no more steps: the fill is ended here, with the forward
    // bit set as SearchStep sets it when it fills the window.
    if ((srch.state & SrchStat::kRunning) && pool.Count() > kPoolWindow - 1) {
        srch.state &= ~(SrchStat::kRunning | SrchStat::kPaused);
        srch.state |= SrchStat::kForward;
    }
    top = 0;
    topOffset = 0;
    // -1 stands for no cursor in an empty list.
    cursor = pool.Count() > 0 ? 0 : -1;
    UpdateScrollRange();
    ClearHeights();
    InvalidateView();
    ShowPageStatus();
}

void Squre::RunLongestMatch(const char16_t* word) {
    MatchArray matches;
    if (group->LangProcSearch(word, word, 0, SquPopupSearchFlags(), &matches) <= 0) return;
    TSearchMediator* m = Mediator();
    const int typedWords = CountRelatedWords(word);
    for (int i = 0; i < matches.Count(); ++i) {
        const MATCHINFO* match = matches.Item(i);
        const char16_t* headword = match->word.c_str();
        // A headword with fewer words than were typed is dropped: for "take off" (2 words), "take"
        // (1) is passed over and "take off" stays.
        if (CountRelatedWords(GetDisplayWord(headword)) < typedWords) continue;
        const std::u16string key(match->word.view());
        // A headword the sub search has already brought in loses its old place before it is added
        // again, so it is not listed twice. It may be marked as seen without being in the list,
        // hence the check of the index.
        if (subWordSeen.count(key)) {
            const int at = subWords->Find(headword, 0);
            if (at >= 0) subWords->Delete(at);
        }
        m->AddSubWordFirst(new __tnstrW(headword));
        subWordSeen[key] = 1;
    }
}

int Squre::AddRelatedWords() {
    if (!subWords) return 0;
    tnstrW_vec words;
    for (int i = 0; i < subWords->Count() && i < kPoolWindow; ++i) words.Add(subWords->Text(i));
    return AddListedWords(words, subSrch.targets, false);
}

// Looks each word up in the given dictionaries and puts those found into the pool, until the
// window is full. Returns how many were added; a word without an entry is skipped, while a failed
// lookup ends the loop and keeps what was added so far.
int Squre::AddListedWords(const tnstrW_vec& words, const DicSet& selection, bool insert) {
    if (!group) return 0;
    int added = 0;
    ShowDicNamesScope names(!jMerge && dispDicName);
    for (int i = 0; i < words.Count() && pool.Count() < kPoolWindow; ++i) {
        auto entry = std::make_unique<Japa>();
        const int r = group->FindExactParam(words.Text(i), entry.get(), selection, nullptr);
        if (r < 0) break;
        if (r == 0) continue;
        MarkBookmarkedEntry(words.Text(i), *entry);
        // The lookup just made leaves its chosen dictionary in the group's own search, so it is
        // read before the next word is looked up.
        const int dictionary = group->OwnSearch().words.chosen();
        if (insert)
            InsertEntry(pool.Count(), new __tnstrW(words.Text(i)), entry.release(), dictionary, true);
        else
            AppendEntry(new __tnstrW(words.Text(i)), entry.release(), dictionary, selection);
        ++added;
    }
    return added;
}

// Prepares subSrch and the companion state; search() then starts the group on them. On false,
// search() turns threading off and carries on with srch and searchState instead.
bool Squre::SetupThreadedSearch(const char16_t* text, uint32_t mode, const DicSet& selection,
                                const QarnRegExp* regExp, int levelMin, int levelMax, int markFilter) {
    TSearchMediator* m = Mediator();
    subSrch.targets = selection;
    NewSubSearchParam();
    const bool threaded = AppProfile().ReadInteger(u"Common", u"SearchMT", 1) != 0;
    subSearchState->threaded = threaded;
    subWordLimit = threaded ? kThreadedSubWords : 0;
    m->Reset();
    subWords->SetMaxCount(threaded ? kThreadedSubWords : INT_MAX);
    subSrch.Set(TSearchMediator::kKindExpressionSearch, text ? text : u"", mode, selection, levelMin, levelMax,
                markFilter);
    // A clone, since search() passes the expression that srch owns and both parameter sets keep
    // their own.
    subSrch.SetRegExp(regExp ? regExp->Clone() : nullptr);
    if (subSrch.UsesRegExp()) {
        if (!subSrch.RegExpReady()) return false;
        if (!subSrch.CompileRegExp()) {
            const int error = subSrch.regExpError;
            subSrch.SetRegExp(nullptr);
            // Errors 13 and 15, or an empty text, do not stop the search: the expression is
            // already dropped and the text alone is searched. Any other compile error refuses the
            // threaded search.
            if (error != kErrTolerated1 && error != kErrTolerated2 && text && *text) {
                DebugTrace("RegularExp Error:%d", error);
                return false;
            }
        }
    }
    subSrch.count = 0;
    subSrch.limit = 0;
    subSrch.Start(false);
    // With the sub-word bit set, GetStatusCount can count subWords, and a later StartSpecialSearch
    // resets the sub search. search() takes the bit off again if this method fails.
    srch.kind = SrchStat::kKindSearch | SrchStat::kKindSubWords;
    m->StartWindow(0);
    return true;
}

// --- web search and suggestions ------------------------------------------------

void Squre::ReleaseWebCounter() {
    // GetStatusTextId reports a search in progress for as long as the counter is held, so dropping
    // it also ends that status.
    if (webSearchCounter) webSearchCounter->Release();
    webSearchCounter = nullptr;
}

void Squre::CancelWebSearch() {
    if (webSearchId != -1 && group) group->WebSearchCommand(kWebCancel, webSearchId);
    // Cleared even without a group. While it is -1, OnWebSearch ignores a results event that was
    // still queued.
    webSearchId = -1;
    // The suggestions asked for the same word are as stale.
    SuggestService()->CancelSuggestFetch();
}

// The previous web search and its suggestions are ended first, even if no new one can start for
// want of a dictionary or a word.
void Squre::StartWebSearch(bool withCounter) {
    ReleaseWebCounter();
    CancelWebSearch();
    if (group && group->Count() > 0 && !incText.IsEmpty()) {
        TWebSearchRequest request;
        request.word = incText;
        uint32_t id = 0;
        TWebSearchCounter* counter = nullptr;
        // Only a return of 1 means the search started, and then the page keeps the id and counter.
        // A counter handed out without a start is released at once.
        if (group->StartWebSearch(&request, nullptr, &id, &Squre::OnWebSearchEvent, this,
                                  withCounter ? &counter : nullptr) == 1) {
            webSearchId = static_cast<int>(id);
            webSearchCounter = counter;
        } else if (counter) {
            counter->Release();
        }
    }
    TSuggestService* suggest = SuggestService();
    if (suggest->IsSuggestEnabled() && incText.Length() > 1) {
        const __tnstrW input = wordInput ? wordInput->GetText() : __tnstrW();
        // No suggestions are fetched when the input already equals the word the list stands on,
        // nor for a word of a single character.
        if (input.view() != std::u16string_view(GetCurDisplayWord()))
            suggest->StartSuggestFetch(incText.c_str(), uiMain ? uiMain->GetHandle() : nullptr, kMsgSuggestReply);
    }
}

int Squre::OnWebSearchEvent(TWebSearchThread*, int event, intptr_t value, void* data) {
    // Events come on the web-search thread: the page hears them on the GUI
    // thread, and only while it still exists.
    auto* page = static_cast<Squre*>(data);
    // A weak reference travels with the event, so the queued call can tell on the GUI thread
    // whether the page has gone in the meantime.
    std::weak_ptr<int> token = page->webToken;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [token, page, event, value] {
            if (token.lock()) page->OnWebSearch(event, value);
        },
        Qt::QueuedConnection);
    return 0;
}

void Squre::OnWebSearch(int event, intptr_t value) {
    if (event == kWebResults && webSearchId != -1 && !incText.IsEmpty()) {
        TLangProc* processor = group ? group->GetLangProc() : nullptr;
        // The list is moved to the language processor's key form of the typed word, or to the word
        // as typed when there is no processor.
        const __tnstrW form = processor ? processor->MakeKey(incText.c_str()) : incText;
        UpdateWord(form.c_str(), 0);
    } else if (event == kWebProgress && uiMain) {
        // A site's message goes to the main window's notice slot 2, the
        // slot whose click shows the message's details.
        uiMain->SetNotice(static_cast<uint32_t>(value), 2);
    }
}

/*
 * Looks a text up in the active dictionary group and shows the answer in a chain of pop-up
 * windows. Search enters RunPopupLoop, or under a parent makes one search and waits for its window
 * to go. SearchAt takes the text at the current position, DoSearch runs the worker and the web
 * search, and Fill or ShowNotFoundMenu puts up the window; Navigate prepares the next round.
 * Waiting runs nested event loops on the GUI thread, so windows, chain links and the shared
 * globals can change during a wait.
 */
#include "popup/ui/popup_search.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>

#include "desktop/associate_execute.h"
#include "desktop/safe_open.h"
#include "desktop/ui/window_utils.h"
#include "dictionary/find_str.h"
#include "dictionary/japa.h"
#include "dictionary/jlink.h"
#include "dictionary/jlink_file.h"
#include "dictionary/qn_epwing.h"
#include "foundation/logs.h"
#include "foundation/message_texts.h"
#include "foundation/ui/zorder_guard.h"
#include "groups/bookmark_marks.h"
#include "groups/multi_qarn.h"
#include "langproc/get_sentence.h"
#include "langproc/langproc.h"
#include "langproc/web_search_counter.h"
#include "langproc/web_search_ext.h"
#include "platform/desktop.h"
#include "platform/ui/app_message.h"
#include "popup/popup_hooks.h"
#include "popup/popup_options.h"
#include "popup/popup_worker.h"
#include "popup/ui/menu_window.h"
#include "popup/ui/popup_adapters.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_services.h"
#include "popup/ui/popup_window.h"
#include "wordlist/squ_key_command.h"

namespace {

// Head of the chain of open pop-ups, not owned. The destructor, Detach and the end of RunPopupLoop
// clear it, each only when it names that search.
IPopupSearch* g_root = nullptr;
int g_nesting = 0;
// Set while DoSearch waits. The wait handles events, so another search may be asked for meanwhile;
// DoSearch turns it down with 0.
bool g_busy = false;
// Cleared at the start of a launch and read at its end: when set, the launcher does not give the
// foreground back to the earlier window.
bool g_keepForeground = false;
// The event loops of the waits now running, innermost last. They are locals of WaitUntil, so each
// pointer must be taken out before its loop goes out of scope.
std::vector<QEventLoop*> g_waits;
// Called when the pop-up loop is about to wait, and again after a request that was refused.
std::function<void(TPopupSearch*)> g_loopHook;
// Serials of the web searches started; events carry them (GUI thread).
uint64_t g_webSerial = 0;
// Web-search events of the language processor.
constexpr int kWebFinished = 1;
constexpr int kWebResults = 2;
constexpr int kWebNotice = 4;
constexpr int kWebCancel = 3;
// Every search alive: a search that goes unlinks itself from all of them,
// so no parent or child link outlives the search it names.
std::vector<TPopupSearch*> g_live;

// A window that is closing counts as gone although its object still exists. QPointer turns null by
// itself when the widget is destroyed.
bool Live(const QPointer<QWidget>& w) {
    auto* form = qobject_cast<TPopupBaseWindow*>(w.data());
    return form && !form->Closing();
}

// One tab becomes one blank, so the length and the offsets into the text stay the same.
std::u16string TabsToBlanks(std::u16string s) {
    std::replace(s.begin(), s.end(), u'\t', u' ');
    return s;
}

// The pop-up's own texts (the program's text file holds other texts under
// these ids).
std::u16string ResText(uint32_t id) {
    // The texts listed here win over the text file; an id known to neither gives an empty string.
    switch (id) {
        case 0x10000130: return u"本体で検索";
        case 0x1000032E: return u"Google翻訳";
        case 0x1000012E: return u"コピー";
        case 0x1000012F: return u"編集...";
        case 0x10000135: return u"人工音声再生";
        case 0x10000134: return u"設定...";
        case 0x100001E0: return u"(見つかりません)";
        default: {
            const char16_t* t = GetResText(id);
            return t ? std::u16string(t) : std::u16string();
        }
    }
}

// Null for a null pointer and for another implementation of the interface.
TPopupSearch* AsSearch(IPopupSearch* s) { return dynamic_cast<TPopupSearch*>(s); }

}  // namespace

// Waits on the GUI thread by running event loops until `done` answers true, testing again after
// each wake. Handlers run meanwhile and may close windows or change searches, so a caller must
// check its state again afterwards.
template <class Done>
void TPopupSearch::WaitUntil(Done done) {
    while (!done()) {
        QEventLoop loop;
        g_waits.push_back(&loop);
        // A wake that came before the loop runs is seen by `done` first;
        // the timer only bounds a wake that never comes.
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
        g_waits.erase(std::find(g_waits.begin(), g_waits.end(), &loop));
    }
}

void TPopupSearch::WakeWaits() {
    // Waking every wait does no harm: one whose condition is still false starts a new loop.
    for (QEventLoop* loop : g_waits) loop->quit();
}

bool TPopupSearch::Busy() { return g_busy; }

void TPopupSearch::SetLoopHook(std::function<void(TPopupSearch*)> hook) { g_loopHook = std::move(hook); }

TPopupSearch::TPopupSearch() { g_live.push_back(this); }

TPopupSearch::~TPopupSearch() {
    CancelWebSearch();
    // From here on a queued web event finds no search with this serial and is dropped.
    g_live.erase(std::find(g_live.begin(), g_live.end(), this));
    for (TPopupSearch* s : g_live) {
        if (s->parent_ == this) s->parent_ = nullptr;
        if (s->child_ == this) s->child_ = nullptr;
    }
    // Link searches first: their windows hold this search as their parent.
    linkSearches_.clear();
    // Unlike ReleaseAdapters this destroys the adapters, so it has to follow the link searches,
    // whose windows may still refer to this search.
    DeleteAdapters();
    // A counter that Fill has handed to a window is no longer in counter_; what is left here
    // belongs to the search.
    TWebSearchCounterDestructor(counter_);
    counter_ = nullptr;
    if (g_root == this) g_root = nullptr;
}

// Takes ownership of the search passed in, which must have been made with new. Closed ones are
// dropped here so that the list does not grow with every link followed.
void TPopupSearch::AdoptLinkSearch(TPopupSearch* search) {
    // Closed link searches go; the open ones stay until this search ends.
    linkSearches_.erase(std::remove_if(linkSearches_.begin(), linkSearches_.end(),
                                       [](const std::unique_ptr<TPopupSearch>& s) { return !s->IsOpen(); }),
                        linkSearches_.end());
    linkSearches_.emplace_back(search);
}

// Takes over the owner and the flags, but not the position, the hits or the chain links.
void TPopupSearch::CopySettings(IPopupSearch* other) {
    TPopupSearch* o = AsSearch(other);
    if (!o) return;
    ownerControl = o->ownerControl;
    flags = o->flags;
    displayFlags = o->displayFlags;
}

IPopupSearch* TPopupSearch::GetRoot() { return g_root; }
IPopupSearch* GetRootPopupSearch() { return g_root; }

void SetPopupKeepForeground(bool on) { g_keepForeground = on; }

bool PopupKeepForeground() { return g_keepForeground; }

// The result window comes before the menu. An adapter whose window is closing does not count, so
// null means that nothing usable is on screen.
TPopupBaseWindowUser* TPopupSearch::ActiveAdapter() const {
    if (resultUser_ && resultUser_->GetHandle() && Live(resultWindow_)) return resultUser_;
    if (menuUser_ && menuUser_->GetHandle() && Live(menuWindow_)) return menuUser_;
    return nullptr;
}

bool TPopupSearch::IsOpen() { return Live(resultWindow_) || Live(menuWindow_); }

QWidget* TPopupSearch::GetWindowHandle() {
    if (Live(resultWindow_)) return resultWindow_;
    if (Live(menuWindow_)) return menuWindow_;
    return nullptr;
}

bool TPopupSearch::OwnsWindow(QWidget* window, bool deep, QWidget*) {
    // Tested first because GetWindowHandle gives null for a closed search, which would otherwise
    // match a null window.
    if (!window) return false;
    if (window == GetWindowHandle()) return true;
    if (!deep) return false;
    // The pop-ups opened from this one's windows (links, nested searches).
    for (IPopupSearch* c = child_; c; c = c->GetChild())
        if (c->GetWindowHandle() == window) return true;
    for (const auto& s : linkSearches_)
        if (s->GetWindowHandle() == window) return true;
    return false;
}

// Starts the sites' search for the word at the head of the text. One runs per search, so the
// earlier one is cancelled and its counter destroyed first.
void TPopupSearch::StartWebSearch(MultiQarn* group, const PopupSearchRequest& request) {
    CancelWebSearch();
    TWebSearchCounterDestructor(counter_);
    counter_ = nullptr;
    // Reset before the start, or an answer to the earlier word would end the next wait at once.
    webAnswered_ = webFinished_ = false;
    webWord_ = request.text.substr(0, static_cast<size_t>(SkipWordChars(request.text, 0)));
    // With no word no web search is started, and DoSearch then does not wait for one.
    if (webWord_.empty()) return;
    TWebSearchRequest web;
    // Points into the member webWord_, not a local, so the text outlives this call; the next start
    // cancels this search before it changes the word.
    web.word = webWord_.c_str();
    uint32_t id = 0;
    TWebSearchCounter* counter = nullptr;
    const uint64_t serial = ++g_webSerial;
    // The serial is the event's data: no pointer a late event could follow.
    if (group->StartWebSearch(&web, nullptr, &id, &TPopupSearch::OnWebSearchEvent,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(serial)), &counter) == 1) {
        // Events are queued to the GUI thread instead of being handled on the search thread, so an
        // early one does not read these fields while they are being set.
        webSearchStarted_ = true;
        webSearchId_ = id;
        webSerial_ = serial;
        counter_ = counter;
    } else if (counter) {
        // A start that failed may still have given out a counter. It is released here and counter_
        // stays null.
        counter->Release();
    }
}

// May be called repeatedly: the flag makes the second call do nothing. Clearing it also cuts off
// late events, since OnWebSearchEvent looks only for searches with the flag set.
void TPopupSearch::CancelWebSearch() {
    if (!webSearchStarted_) return;
    webSearchStarted_ = false;
    if (MultiQarn* group = GetActiveDicGroup()) group->WebSearchCommand(kWebCancel, webSearchId_);
}

int TPopupSearch::OnWebSearchEvent(TWebSearchThread*, int event, intptr_t value, void* data) {
    // On the web-search thread: the search hears the event on the GUI
    // thread, when it is still the one that started it.
    const auto serial = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to queue to, and the event is dropped.
    if (!app) return 0;
    QMetaObject::invokeMethod(
        app,
        [serial, event, value] {
            // Serials are counted up and not used twice, so at most one search matches. Looking
            // through g_live keeps a deleted search from being touched.
            for (TPopupSearch* s : g_live) {
                if (s->webSearchStarted_ && s->webSerial_ == serial) {
                    s->OnWebSearch(event, value);
                    break;
                }
            }
        },
        Qt::QueuedConnection);
    return 0;
}

// Runs on the GUI thread. A notice is just passed on and wakes nobody; finished and results are
// noted in flags which the wait in DoSearch tests.
void TPopupSearch::OnWebSearch(int event, intptr_t value) {
    if (event == kWebNotice) {
        auto& s = PopupServices();
        if (s.setNotice) s.setNotice(static_cast<uint32_t>(value), 2);
        return;
    }
    if (event == kWebFinished) webFinished_ = true;
    if (event == kWebResults) webAnswered_ = true;
    WakeWaits();
    // While DoSearch waits, it takes the answer itself.
    if (event != kWebResults || inDoSearch_ || !IsOpen()) return;
    if (Live(menuWindow_) && menuUser_) {
        // The not-found menu searches its text again: the site's answer is
        // in the group's dictionaries now.
        if (retriedFor_ == request_.text) return;
        // Remembered so that further answers for the same text do not make the menu search it
        // again.
        retriedFor_ = request_.text;
        menuUser_->SetResult(3);
        if (QObject* owner = menuUser_->GetOwner()) PostAppMessage(owner, kMsgPopupUpdate, 1, 0);
        WakeWaits();
    } else if (Live(resultWindow_) && resultUser_ && linkKind >= 0 && linkKind <= 2 && hits_.Count() > 0) {
        // The shown entry with the site's answer added.
        auto entry = std::make_unique<Japa>();
        // Link kinds 0 to 2 are those Fill loads from the dictionaries, so the same load for the
        // current hit now finds the site's answer too.
        LoadHitEntry(currentHit_, entry.get());
        resultUser_->SetEntry(entry.release());
        PostAppMessage(resultWindow_.data(), kMsgPopupUpdate, 0, 0);
    }
}

// Closes whatever is open and tells whether there was anything, which CloseAllPopupSearches uses
// to stop. The adapters stay, but the hits are gone afterwards.
bool TPopupSearch::Close() {
    CancelWebSearch();
    bool closed = false;
    for (QPointer<QWidget>* w : {&resultWindow_, &menuWindow_}) {
        if (Live(*w)) {
            closed = true;
            (*w)->close();
        }
    }
    hits_.Clear();
    return closed;
}

// Gives up both adapters but not their windows. resultWindow_ may therefore still be live while
// resultUser_ is null, a state that Fill handles on its own.
void TPopupSearch::ReleaseAdapters() {
    for (TPopupBaseWindowUser** user :
         {reinterpret_cast<TPopupBaseWindowUser**>(&resultUser_), reinterpret_cast<TPopupBaseWindowUser**>(&menuUser_)}) {
        if (!*user) continue;
        // The window may stay on screen; it no longer reaches this search.
        (*user)->SetPopupSearch(nullptr);
        (*user)->Release();
        *user = nullptr;
    }
}

void TPopupSearch::DeleteAdapters() {
    delete resultUser_;
    resultUser_ = nullptr;
    delete menuUser_;
    menuUser_ = nullptr;
}

// Separates the search from its windows, which may stay open: no web events, no place as root and
// no adapters remain.
void TPopupSearch::Detach() {
    CancelWebSearch();
    if (g_root == this) g_root = nullptr;
    ReleaseAdapters();
}

// Either pointer may be null. The first hit shown has the highest index, so with 3 hits
// currentHit_ is 2 and remaining is 3; one step forward gives 2, and no hits give 0.
void TPopupSearch::GetHitCounter(int* remaining, int* total) {
    const int n = hits_.Count();
    if (total) *total = n;
    if (remaining) *remaining = n ? currentHit_ + 1 : 0;
}

// Answers 0 when no window is open, which looks the same as a window without flags.
uint32_t TPopupSearch::GetWindowFlags() {
    if (TPopupBaseWindowUser* a = ActiveAdapter()) return a->GetFlags();
    return 0;
}

void TPopupSearch::SetWindowFlags(uint32_t bits) {
    if (TPopupBaseWindowUser* a = ActiveAdapter()) a->SetFlags(bits);
}

std::u16string TPopupSearch::GetWord() {
    TPopupBaseWindowUser* a = ActiveAdapter();
    return a ? a->GetWord() : std::u16string();
}

void TPopupSearch::AdjustSize() {
    if (TPopupBaseWindowUser* a = ActiveAdapter()) a->AdjustSize();
}

// Blocks until the pop-up is gone and returns the length of the last search made at this object's
// position. `context` is the whole text that contains `text`; without it the text is its own
// context.
int TPopupSearch::Search(const std::u16string& text, uint8_t flagByte, int positionOffset,
                         const std::u16string* context, std::u16string* wordOut, bool clickSearch,
                         const std::u16string& url, const std::u16string& sentence, int sentenceOffset) {
    const std::u16string& whole = context ? *context : text;
    int start = 0;
    if (context) {
        start = static_cast<int>(whole.size() - std::min(whole.size(), text.size()));
        if (whole.compare(static_cast<size_t>(start), std::u16string::npos, text) != 0) {
            const size_t at = whole.find(text);
            start = at == std::u16string::npos ? 0 : static_cast<int>(at);
        }
    }
    position_.Set(whole, start);
    // A negative offset is taken as 0.
    positionOffset_ = std::max(0, positionOffset);
    request_ = PopupSearchRequest{};
    request_.hasContext = context != nullptr;
    request_.flagByte = flagByte;
    request_.sentence = sentence;
    request_.sentenceOffset = sentenceOffset;
    url_ = url;
    // Under a parent the search only hooks itself into the chain, searches once and waits; it runs
    // no pop-up loop of its own.
    if (parent_) {
        parent_->SetChild(this);
        int r = SearchAt(positionOffset_, clickSearch);
        WaitUntil([this] { return !IsOpen(); });
        // Tested again because the parent may have been destroyed during the wait; its destructor
        // sets parent_ to null.
        if (parent_) parent_->SetChild(nullptr);
        if (wordOut) *wordOut = text_;
        return r;
    }
    RunPopupLoop(wordOut, clickSearch);
    // The loop returns nothing itself; SearchAt left the length in this member.
    return lastLength_;
}

// Searches once at the current position and leaves the length in lastLength_, from which Navigate
// takes its step to the next word. The result is the matched length, the length of the skipped
// word when nothing matched, or 0 after a registration.
int TPopupSearch::SearchAt(int positionOffset, bool clickSearch) {
    // These two are removed so that a setting from an earlier round does not force or shift the
    // menu of this one.
    flags &= ~(kPsForceMenu | kPsMenuOffset);
    flags |= kPsSearchAt;
    if (clickSearch) flags |= kPsClickSearch;
    // The next window gets a new adapter; the old one must no longer lead back to this search.
    ReleaseAdapters();
    PopupSearchRequest request = request_;
    request.text = position_.TextAtCurrent();
    // The context and the caller's offset describe the start position. After a step to another
    // word the search gets the bare text and offset 0.
    const bool atStart = position_.Current() == position_.Start();
    request.hasContext = request_.hasContext && atStart;
    request.context = request.hasContext ? position_.Whole() : std::u16string();
    request.contextOffset = request.hasContext ? position_.Current() : 0;
    // Put back on both ways out, so that the next round opens its window at the same place.
    const int savedX = x, savedY = y;
    int r = DoSearch(ownerControl, parent_, request, atStart ? positionOffset : 0, GetPopupSearchFlags() | 0x20F, url_);
    position_.NoteCurrent();
    if (r <= 0) {
        // In register mode a text without a match is handed over from the start position to its
        // end, and the length is 0.
        if (flags & kPsRegister) {
            auto& s = PopupServices();
            if (s.registerWord) s.registerWord(position_.Whole().substr(position_.Start()));
            x = savedX;
            y = savedY;
            return lastLength_ = 0;
        }
        // With no match the word under the position still needs a length to step over: if it
        // starts at 4 and SkipWordChars answers 9, r is 5.
        r = SkipWordChars(position_.Whole(), position_.Current()) - position_.Current();
    }
    x = savedX;
    y = savedY;
    return lastLength_ = r;
}

// Runs the worker and the web search side by side, keeps a "Searching..." window up meanwhile, and
// then shows the entry or the not-found menu. Returns the worker's match length; 0 also stands for
// no group, a search already running, a window closed during the wait, or the menu.
int TPopupSearch::DoSearch(QObject* owner, IPopupSearch* parent, const PopupSearchRequest& request,
                           int positionOffset, uint32_t searchFlags, const std::u16string& url) {
    MultiQarn* group = GetActiveDicGroup();
    if (!group || g_busy) return 0;
    // The windows shown below read the profile once.
    PopupProfileScope profile;
    // The worker fills hits_ until it reports finished.
    PrePopupSearchThread thread;
    // Belongs to this thread, so the worker's queued wake runs here and not on the worker. That
    // matters because WakeWaits goes through g_waits without a lock.
    QObject waker;
    PrePopupSearchThread::Request job;
    job.group = group;
    job.text = request.text;
    job.context = request.context;
    job.has_context = request.hasContext;
    job.context_offset = request.contextOffset;
    job.position = positionOffset;
    job.search_flags = searchFlags;
    job.engine_flags = flags;
    job.hits = &hits_;
    thread.Start(std::move(job), [&waker] {
        QMetaObject::invokeMethod(&waker, [] { TPopupSearch::WakeWaits(); }, Qt::QueuedConnection);
    });
    // A window still open from before is kept; otherwise a suspended placeholder is shown, which
    // Fill later fills and resumes.
    if (!Live(resultWindow_)) {
        delete resultUser_;
        resultUser_ = new TPopupWindowUser(ownerComponent);
        resultUser_->SetPosition(x, y);
        resultUser_->SetWord(u"Searching...", true);
        resultUser_->SetSuspended(true);
        if (flags & kPsNoActivate) resultUser_->ShowNoActivate();
        else resultUser_->Show();
        resultWindow_ = resultUser_->GetHandle();
    }
    StartWebSearch(group, request);
    // Each override cursor needs its own restore, so no return may come between here and
    // restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    g_busy = true;
    inDoSearch_ = true;
    // Closing the window does not end this wait: the worker is a local object and still writes to
    // hits_.
    WaitUntil([&thread] { return thread.Finished(); });
    const int result = thread.Result();
    // Nothing found here: the web-dictionary sites may still answer; the
    // "Searching..." window stays until they did or gave up.
    if (webSearchStarted_ && hits_.Count() == 0 && result != -1) {
        // Ends on an answer, on the finished event, when the user closes the window, or when there
        // is no busy language processor left that could bring an answer.
        WaitUntil([this] {
            if (webAnswered_ || webFinished_ || !Live(resultWindow_)) return true;
            MultiQarn* g = GetActiveDicGroup();
            TLangProc* proc = g ? g->GetLangProc() : nullptr;
            return !proc || !proc->IsBusy();
        });
        // A site's answer is kept in the site's dictionary under the word's
        // key: the word is the hit.
        if (webAnswered_ && hits_.Count() == 0 && GetActiveDicGroup())
            hits_.Add(new MATCHINFO(webWord_.c_str(), 0, 1));
    }
    inDoSearch_ = false;
    g_busy = false;
    QApplication::restoreOverrideCursor();
    // The user closed the window or the worker answered -1: nothing is shown, and the counter has
    // no window that could take it over.
    if (!Live(resultWindow_) || result == -1) {
        TWebSearchCounterDestructor(counter_);
        counter_ = nullptr;
        return 0;
    }
    ownerControl = owner;
    parent_ = parent;
    request_ = request;
    request_.text = TabsToBlanks(request.text);
    text_ = request_.text;
    // kPsForceMenu leads to the menu even when there are hits.
    if ((result == 0 && hits_.Count() == 0) || (flags & kPsForceMenu)) {
        // Removes the "Searching..." window, clears the hits and cancels the web search;
        // ShowNotFoundMenu starts a new one for its own text.
        Close();
        if (flags & kPsNoMenu) return 0;
        ShowNotFoundMenu(request_);
        return 0;
    }
    if (flags & (kPsSearchAt | kPsHistoryWanted)) flags |= kPsRecordHistory;
    if (hits_.Count() == 0) return 0;
    // The last hit is the one Fill shows first, so the window's word is taken from it. text_ keeps
    // the text that was searched.
    request_.text = hits_.Last()->word.ToWideString();
    Fill(parent, false, url);
    const std::u16string display = GetDisplayWordStr(hits_.Last()->word.c_str()).ToWideString();
    // The part of the shown word that matched: a result of 4 with "booking" gives "book". The max
    // matters because a negative number would become a huge size and take the whole word.
    matched_ = display.substr(0, static_cast<size_t>(std::max(result, 0)));
    // Still 0 when only a web site had the answer, although the entry is on screen; SearchAt then
    // measures the word in the text itself.
    return result;
}

// Fills the entry for one hit and answers whether the dictionaries had it. Without a group or for
// an index with no hit the entry is left as it was; for an unknown word it holds the hit's note or
// the not-found text.
bool TPopupSearch::LoadHitEntry(int index, Japa* entry) {
    MultiQarn* group = GetActiveDicGroup();
    const MATCHINFO* hit = hits_.Item(index);
    if (!group || !hit) return false;
    TLangProc* proc = group->GetLangProc();
    // The dictionaries are asked by key; without a language processor the word itself has to
    // serve.
    const __tnstrW key = proc ? proc->MakeKey(hit->word.c_str()) : hit->word;
    const int found = group->FindExactParam(key.c_str(), entry, DicSet::All(), nullptr);
    if (found == 1) {
        const std::u16string k = key.ToWideString();
        // If the key has a tab, bookmarks are looked up by what follows it: "abc\tABC" is marked
        // as "ABC".
        const size_t tab = k.find(u'\t');
        MarkBookmarkedEntry(tab == std::u16string::npos ? k.c_str() : k.c_str() + tab + 1, *entry);
    } else {
        entry->Clear();
        if (hit->note.Length() == 0) entry->translation = ResText(0x100001E0).c_str();
    }
    // A note goes below the translation after a line break. For a word not found it takes the
    // place of the not-found text.
    if (hit->note.Length() != 0) {
        std::u16string t = entry->translation.ToWideString();
        t += u"\n";
        t += hit->note.view();
        entry->translation = t.c_str();
    }
    return found == 1;
}

// Puts the current request on screen. It joins the chain of open pop-ups, builds the entry that
// linkKind asks for, then makes or reuses the result window and hands everything over to it. hits_
// or request_ must be set before; keepPosition reuses the open window where it stands.
void TPopupSearch::Fill(IPopupSearch* parent, bool keepPosition, const std::u16string& url) {
    IPopupSearch* p = parent;
    // Without a given parent the search is attached to the last pop-up of the chain that has a
    // result window, unless that is this search itself.
    if (!p) {
        IPopupSearch* last = GetLastLivePopupSearch();
        if (last != this) p = last;
    }
    if (p) {
        p->SetChild(this);
        parent_ = p;
    }
    // The first pop-up becomes the root, from which the others are found through their child
    // links.
    if (!g_root) g_root = this;
    shownX_ = x;
    shownY_ = y;
    auto entry = std::make_unique<Japa>();
    // Link and text pop-ups come without hits. One made from the request's text keeps currentHit_
    // from becoming -1.
    if (hits_.Count() == 0) hits_.Add(new MATCHINFO(request_.text.c_str(), 0, 0));
    currentHit_ = hits_.Count() - 1;
    uint32_t display = (PopupOptions().FixPos ? 0x400000u : 0u) | (PopupOptions().FixWidth ? 0x40000u : 0u);
    // Takes bits out of the two options only; several link kinds below replace `display` as a
    // whole.
    display &= ~removedDisplayBits;
    uint32_t view = displayFlags;
    MultiQarn* group = GetActiveDicGroup();
    switch (linkKind) {
        case 0:
        case 1:
        case 2:
            LoadHitEntry(currentHit_, entry.get());
            break;
        // These three open outside the pop-up, so the function returns before a window is made. A
        // mail link gets "mailto:" in front unless it already starts with it.
        case kPsLinkWeb:
        case kPsLinkMail:
        case kPsLinkOther:
            // Outside text: the safe opener asks before anything starts a
            // program.
            SafeOpenUrl(nullptr, (linkKind == kPsLinkMail && request_.text.rfind(u"mailto:", 0) != 0
                                      ? u"mailto:" + request_.text
                                      : request_.text)
                                     .c_str());
            return;
        case kPsLinkFile:
            if (group) {
                __tnstrW name;
                // A negative index means that no dictionary of the group owns the file, and the
                // link object is then made without one.
                const int owner = ResolveFileLinkInGroup(group, &name, request_.text.c_str());
                entry->objects.Add(new JLFile(owner >= 0 ? group->Dic(owner) : nullptr, name.c_str(), 0));
                display = 0x100000;
            }
            view &= ~0x20000000u;
            break;
        case kPsLinkTextFile: {
            __tnstrW file;
            int line = 0, column = 0;
            ParseFileLineColumn(request_.text.c_str(), file, line, column);
            __tnstrW text;
            // If the file cannot be read, the window shows an empty entry.
            if (ReadTextFileLines(file.c_str(), line, text)) entry->translation = text;
            display = 0x100000;
            view &= ~0x20000000u;
            break;
        }
        case kPsLinkText:
            entry->translation = shownText_.c_str();
            display = 0x4000000;
            break;
        case kPsLinkEpwing:
            // The referenced text of the book, drawn by the reference; a
            // book no longer in the group shows an empty entry.
            for (int i = 0; group && i < group->Count(); ++i) {
                // A null linkBook matches no dictionary. The search stops at the first dictionary
                // of the book.
                if (linkBook == nullptr || AsBookDictionary(group->Dic(i)) != linkBook) continue;
                entry->objects.Add(new JLEPWing(group->Dic(i), 0, linkValue16, linkValue1));
                break;
            }
            display = 0x100000;
            view &= ~0x20000000u;
            break;
        // An unknown kind shows nothing.
        default:
            return;
    }
    if (!Live(resultWindow_)) {
        delete resultUser_;
        resultUser_ = new TPopupWindowUser(ownerComponent);
    } else if (keepPosition) {
        // -1 makes the step below leave out SetPosition, so the window stays where the user has
        // it.
        shownX_ = shownY_ = -1;
    } else if (!resultUser_) {
        // The window was released by an earlier step: it goes, a new one
        // shows this entry.
        resultWindow_->close();
        resultUser_ = new TPopupWindowUser(ownerComponent);
    }
    // Read now, because release() below gives the entry away and leaves this pointer null.
    const uint8_t attribute = entry->attribute;
    resultUser_->SetWord(request_.text, false);
    resultUser_->SetEntry(entry.release());
    if (shownX_ != -1) resultUser_->SetPosition(shownX_, shownY_);
    resultUser_->SetPopupSearch(this);
    resultUser_->SetOwner(ownerControl);
    if (flags & kPsRecordHistory) {
        resultUser_->SetRecordHistory(true);
        resultUser_->SetHistoryText(url);
    }
    // The bits the window already has are added in, so setting the flags does not lose them.
    const uint32_t windowFlags = display | (flags & 0x100BF000) | ((flags & kPsSearchAt) ? 0 : 0x800) |
                                 (keepPosition ? 0x600000u : 4u) | 0x28 | resultUser_->GetFlags();
    resultUser_->SetFlags(windowFlags);
    resultUser_->SetMemoryMark((attribute & 0x20) != 0);
    resultUser_->SetViewFlags(view);
    if (counter_) {
        // The window takes over the counter. Setting counter_ to null keeps the destructor from
        // destroying it as well.
        resultUser_->SetWebSearchCounter(counter_);
        counter_ = nullptr;
    }
    NotifyPopupHookPlugins(request_.text.c_str());
    resultWindow_ = resultUser_->GetHandle();
    // A search shows one window at a time; the handle of a former menu must not be taken for an
    // open one.
    menuWindow_ = nullptr;
    // A visible window is the placeholder or one being reused: it is resumed and laid out again
    // instead of being shown anew.
    if (resultUser_->IsVisible()) {
        resultUser_->SetSuspended(false);
        resultUser_->Prepare();
    } else if (flags & kPsNoActivate) {
        resultUser_->ShowNoActivate();
    } else {
        resultUser_->Show();
    }
}

// Opens the menu offered when a text has no entry. It also starts a web search, so that an answer
// arriving while the menu is open can make it search again through OnWebSearch. If no item gets
// added, no menu appears.
void TPopupSearch::ShowNotFoundMenu(const PopupSearchRequest& request) {
    int mx = x, my = y;
    // Moves the menu 16 pixels right and down, so 100, 200 becomes 116, 216; x and y themselves
    // are not changed.
    if (flags & kPsMenuOffset) {
        mx += 16;
        my += 16;
    }
    delete menuUser_;
    if (MultiQarn* group = GetActiveDicGroup()) StartWebSearch(group, request);
    menuUser_ = new TMenuWindowUser(ownerComponent);
    menuUser_->SetPosition(mx, my);
    menuUser_->SetOwner(ownerControl);
    menuUser_->SetPopupSearch(this);
    uint32_t display = (PopupOptions().FixPos ? 0x400000u : 0u) | (PopupOptions().FixWidth ? 0x40000u : 0u);
    display &= ~removedDisplayBits;
    // Bit 2 is left out in one case only: kPsMenuOffset without kPsForceMenu.
    if (!((flags & kPsMenuOffset) && !(flags & kPsForceMenu))) display |= 2;
    menuUser_->SetViewFlags(displayFlags);
    menuUser_->SetFlags(display | (flags & 0x27000) | ((flags & kPsSearchAt) ? 37u : 2085u) | menuUser_->GetFlags());
    auto& s = PopupServices();
    // A program that installed no mainEnabled counts as enabled. When it answers false the menu
    // stays empty and is dropped below.
    if (!s.mainEnabled || s.mainEnabled()) {
        if (!request.text.empty()) {
            menuUser_->SetWord(request.text, false);
            menuUser_->SetInitialSelection(1);
        }
        menuUser_->AddItem(ResText(0x10000130), 302, 0, u"", true);
        // At most 20 sites are listed, which keeps their commands within 1400 to 1419; three sites
        // give 1400, 1401 and 1402. Only the first two get a shortcut.
        const int sites = s.webSiteCount ? std::min(s.webSiteCount(), 20) : 0;
        for (int i = 0; i < sites; ++i)
            menuUser_->AddItem(u"\t" + (s.webSiteName ? s.webSiteName(i) : std::u16string()), 1400 + i,
                               i == 0 ? 0x77 : i == 1 ? 0x4077 : 0, u"", true);
        if (s.translationKey && !s.translationKey().empty())
            menuUser_->AddItem(ResText(0x1000032E), 160, 0x6020, u"", true);
        menuUser_->AddItem(ResText(0x1000012E), 167, 0x4045, u"", true);
        menuUser_->AddItem(ResText(0x1000012F), 168, 0x400D, u"", true);
        menuUser_->AddItem(ResText(0x10000135), 169, 0x4052, u"", true);
        menuUser_->AddItem(ResText(0x10000134), 1, 0x4047, u"", true);
    }
    if (menuUser_->GetItemCount()) {
        // Recorded before the suggestion request below, which passes this handle on.
        menuWindow_ = menuUser_->GetHandle();
        resultWindow_ = nullptr;
        // A suggestion that arrives while the menu is open is searched.
        if (s.suggest && !request.text.empty()) s.suggest(request.text, menuWindow_.data());
        if (flags & kPsNoActivate) menuUser_->ShowNoActivate();
        else menuUser_->Show();
    } else {
        // Nothing to offer: the adapter goes and the search is left without a menu.
        delete menuUser_;
        menuUser_ = nullptr;
    }
}

// Steps through the hits in the open window without a new search and wraps around at both ends.
void TPopupSearch::NextHit(bool backwards) {
    if (!resultUser_ || !Live(resultWindow_) || !GetActiveDicGroup()) return;
    const int n = hits_.Count();
    // Also keeps the remainder below from dividing by zero.
    if (n < 1) return;
    // With 3 hits and index 2 a forward step gives (2+3-1)%3 = 1 and a backward step (2+1)%3 = 0.
    // Adding n keeps index 0 from going negative: it moves on to 2.
    currentHit_ = backwards ? (currentHit_ + 1) % n : (currentHit_ + n - 1) % n;
    auto entry = std::make_unique<Japa>();
    LoadHitEntry(currentHit_, entry.get());
    // Follows the shown hit, so that GetText names the word on screen.
    text_ = hits_.Item(currentHit_)->word.ToWideString();
    resultUser_->SetMemoryMark((entry->attribute & 0x20) != 0);
    resultUser_->SetWord(text_, false);
    resultUser_->SetEntry(entry.release());
    resultUser_->ClearPlayed();
    resultUser_->Prepare();
}

void TPopupSearch::SetStopMark() {
    if (resultUser_) resultUser_->SetStopMark();
    if (menuUser_) menuUser_->SetStopMark();
}

// Answers 0 when a check was started on at least one window, and 1 when there was no window to
// check.
int TPopupSearch::StartCloseCheck() {
    int r = 1;
    for (TPopupBaseWindowUser* u : {static_cast<TPopupBaseWindowUser*>(resultUser_),
                                    static_cast<TPopupBaseWindowUser*>(menuUser_)}) {
        if (u && u->GetHandle()) {
            u->StartCheck();
            r = 0;
        }
    }
    return r;
}

// Deletes the object itself, so after true the caller must not touch it. Suited only to a search
// made with new that no unique_ptr holds, not to one on the stack.
bool TPopupSearch::DeleteIfMatch(intptr_t value) {
    if (value != tag) return false;
    delete this;
    return true;
}

// Shows a link's target without a search. The caller sets linkKind first, as Fill chooses by it.
// position_ is not set here, so on a new search Navigate refuses the steps until a word is typed.
void TPopupSearch::ShowLinkTarget(IPopupSearch* parent, const std::u16string& text, bool keepPosition) {
    PopupProfileScope profile;
    request_ = PopupSearchRequest{};
    request_.text = text;
    text_ = text;
    Fill(parent, keepPosition, u"");
}

void TPopupSearch::ShowText(QObject* owner, IPopupSearch* parent, const std::u16string& word,
                            const std::u16string& text, const std::u16string& url) {
    PopupProfileScope profile;
    ownerControl = owner;
    parent_ = parent;
    // Set for the one call of Fill and put back to 0 below, so that a later search on this object
    // loads dictionary entries again.
    linkKind = kPsLinkText;
    request_ = PopupSearchRequest{};
    request_.text = word;
    text_ = word;
    shownText_ = text;
    Fill(parent, false, url);
    linkKind = 0;
}

// Goes down the chain from `from` and returns the first request it meets, with the search it
// belongs to. At each search its own windows come before its link searches, and those before the
// child. The request is only read; Navigate clears it.
int TPopupSearch::FindNavigation(TPopupSearch* from, TPopupSearch** owner) {
    for (TPopupSearch* s = from; s; s = AsSearch(s->child_)) {
        for (TPopupBaseWindowUser* u : {static_cast<TPopupBaseWindowUser*>(s->resultUser_),
                                        static_cast<TPopupBaseWindowUser*>(s->menuUser_)}) {
            if (!u || !u->GetHandle()) continue;
            if (int r = u->GetNavigationRequest()) {
                *owner = s;
                return r;
            }
        }
        for (const auto& link : s->linkSearches_) {
            if (TPopupBaseWindowUser* u = link->ActiveAdapter()) {
                if (int r = u->GetNavigationRequest()) {
                    *owner = link.get();
                    return r;
                }
            }
        }
    }
    return 0;
}

// Prepares `target` for the next SearchAt: 1 is the next word, 2 the previous one, 3 the same
// position again and 4 the word typed into the title. False means the request cannot be met and
// the window stays open.
bool TPopupSearch::Navigate(int request, TPopupSearch* target) {
    TPopupBaseWindowUser* adapter = target->ActiveAdapter();
    // Cleared even when the request is then refused; otherwise FindNavigation would report it
    // again at once and the loop would not come to rest.
    if (adapter) adapter->SetNavigationRequest(0);
    TPopupPositionState& pos = target->position_;
    if (request == 4) {
        // The word typed into the window's title; a link or text pop-up
        // gets its position state from it too.
        const std::u16string word = adapter ? adapter->GetWord() : std::u16string();
        if (word.empty()) return false;
        if (adapter) adapter->Close();
        // Lets events queued by the close run before the next search opens its window.
        QCoreApplication::processEvents();
        // Pop-ups opened from the closed window no longer belong to the chain that is searched for
        // requests.
        target->child_ = nullptr;
        target->CancelWebSearch();
        pos.Set(word, 0);
        // The old context belongs to the text before, and kind 0 makes a link or text pop-up an
        // ordinary dictionary search.
        target->request_.hasContext = false;
        target->linkKind = 0;
        return true;
    }
    // A link or text pop-up has no position of its own to step from.
    if (!pos.IsSet()) return false;
    if (request == 1 || request == 2) {
        // The step is tried on a copy. If there is no word that way, the position and the open
        // window stay as they are.
        TPopupPositionState moved = pos;
        if (!(request == 1 ? moved.Next(target->lastLength_) : moved.Previous())) return false;
        if (adapter) adapter->Close();
        QCoreApplication::processEvents();
        target->child_ = nullptr;
        target->CancelWebSearch();
        pos = moved;
        return true;
    }
    if (request == 3) {
        if (adapter) adapter->Close();
        QCoreApplication::processEvents();
        target->child_ = nullptr;
        target->CancelWebSearch();
        return true;
    }
    return false;
}

// Runs an outermost pop-up from the first search until its windows are closed. Each round waits
// until a window of the chain asks for navigation or the anchor window goes; an accepted request
// makes the asking search current and searches again.
void TPopupSearch::RunPopupLoop(std::u16string* wordOut, bool clickSearch) {
    g_root = this;
    ++g_nesting;
    // Raised for as long as the loop runs and lowered at its end, so no return may be put in
    // between.
    ++ZOrderGuardHook();
    TPopupSearch* current = this;
    current->SearchAt(positionOffset_, clickSearch);
    while (current && current->IsOpen()) {
        // Renewed each round, so the caller receives the text of the last search that had a
        // window.
        if (wordOut) *wordOut = current->text_;
        TPopupSearch* root = AsSearch(g_root) ? AsSearch(g_root) : this;
        // The window whose end stops the wait: the root's if it has one, otherwise the current
        // search's.
        QPointer<QWidget> anchor = root->GetWindowHandle() ? root->GetWindowHandle() : current->GetWindowHandle();
        TPopupBaseWindowUser* target = current->ActiveAdapter();
        if (!target) TraceLogPrintf("target_win is NULL!");
        // Applies only to the search that started the loop, not to one that took over through
        // navigation. Focus is taken only if the option asks for it and kPsNoActivate is not set.
        if (current == this && PopupOptions().ToFront && target && target->GetHandle()) {
            if (PopupOptions().SetFocus && !(flags & kPsNoActivate)) ForceForegroundWindowGuarded(target->GetHandle(), false);
            else RaiseWindowOnce(target->GetHandle());
        }
        // A request left from before the window was ready must not count as a new one.
        if (target) target->SetNavigationRequest(0);
        if (g_loopHook) g_loopHook(current);
        int request = 0;
        TPopupSearch* requester = nullptr;
        while (true) {
            WaitUntil([&] {
                if (!Live(anchor)) return true;
                request = FindNavigation(root, &requester);
                return request != 0;
            });
            // Leaves the inner loop when the anchor is gone or the request was carried out.
            if (!request || Navigate(request, requester)) break;
            // An ignored request: the window stays and the loop waits again.
            request = 0;
            if (g_loopHook) g_loopHook(current);
        }
        if (!request) {
            // The anchor went: the loop goes on while a window of the
            // current search is still open.
            if (current->IsOpen() && Live(anchor)) continue;
            if (!current->IsOpen()) break;
            continue;
        }
        // May be a nested or a link search instead of the one that started the loop.
        current = requester;
        current->SearchAt(current->positionOffset_, clickSearch);
    }
    // Another search may have become root meanwhile, and that one is left in place.
    if (g_root == this) g_root = nullptr;
    --g_nesting;
    --ZOrderGuardHook();
    // The next pop-up takes a window made while nobody waits.
    TPopupWindow::MakeSpareSoon();
}

// --- launchers --------------------------------------------------------------

bool CanPopupSearch(const TDirectPopup*, const std::u16string& text) { return !text.empty(); }


// Runs a whole pop-up from a local search object and returns when it is finished. 0 means there
// was nothing to search; 1 says only that the launch ran, not that a word was found. `context`,
// `contextStart`, `point`, `bounds` and `resultList` may be null.
int LaunchPopupSearch(const TDirectPopup* context, const std::u16string& text, uint8_t flagByte, int positionOffset,
                      const std::u16string* contextStart, const int* point, QWidget* bounds,
                      std::vector<std::u16string>* resultList, int launchFlags, const std::u16string& url,
                      const std::u16string& sentence, int sentenceOffset) {
    // An empty text still goes on in chain mode, where it closes the pop-up under the cursor.
    if (text.empty() && !(launchFlags & kLaunchChain)) return 0;
    TPopupSearch search;
    search.flags = kPsClickSearch | kPsLauncher;
    // Registering also turns the menu off: SearchAt hands an unknown text over for registration
    // instead.
    if (launchFlags & (kLaunchRegister | kLaunchNoMenu)) search.flags |= kPsNoMenu;
    if (launchFlags & kLaunchFlag4) search.flags |= kPsFlag4;
    if (launchFlags & kLaunchRegister) search.flags |= kPsRegister;
    if (context && context->clipboardNoMenu) search.flags |= kPsNoMenu;
    search.displayFlags = GetPopupDisplayFlags();
    search.ownerControl = context ? context->ownerControl : nullptr;
    bool underCursor = false;
    if (launchFlags & kLaunchChain) {
        const QPoint c = QCursor::pos();
        if (IPopupSearch* p = FindPopupSearchAt(c.x(), c.y())) {
            underCursor = true;
            // With a parent, Search takes its short way and waits inside the parent's pop-up loop.
            search.SetParent(p);
            if (text.empty()) {
                p->Close();
                return 0;
            }
        }
    }
    if (text.empty()) return 0;
    Desktop& desktop = CurrentDesktop();
    // A given point is used as it is. Otherwise the place is worked out from the cursor and the
    // bounds widget, or else the foreground window; without either the cursor alone decides.
    if (point) {
        search.x = point[0];
        search.y = point[1];
    } else {
        const DesktopPoint c = desktop.CursorPos();
        PopupRect r;
        bool have = false;
        if (bounds) {
            const QRect g = bounds->frameGeometry();
            // Left plus width lies one past the last pixel, while QRect::right() would be one
            // less: left 10 and width 100 give 110, not 109.
            r = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
            have = true;
        } else if (DesktopWindow fg = desktop.ForegroundWindow()) {
            DesktopRect d;
            if (desktop.WindowRect(fg, &d)) {
                r = {d.left, d.top, d.right, d.bottom};
                have = true;
            }
        }
        PlaceLaunchPoint(c.x, c.y, have ? &r : nullptr, &search.x, &search.y);
    }
    // Noted before a pop-up can take the foreground, so that it can be given back at the end.
    const DesktopWindow foreground = desktop.ForegroundWindow();
    g_keepForeground = false;
    // Only collects the words into the list; Search is not called.
    if (launchFlags & kLaunchCandidates) {
        SearchCandidates(&search, text, contextStart, positionOffset, resultList);
        g_keepForeground = true;
    } else {
        std::u16string word;
        search.Search(text, flagByte, positionOffset, contextStart, &word, PopupSearchWindowSettings().ClickSearch,
                      url, sentence, sentenceOffset);
        if (resultList && !search.GetText().empty()) resultList->push_back(search.GetText());
    }
    if (g_keepForeground) {
        desktop.ActivateWindow(desktop.ForegroundWindow());
    } else if (!underCursor) {
        const DesktopWindow now = desktop.ForegroundWindow();
        // The earlier window gets the foreground back only if it is one of ours and nobody else's
        // window is in front now, so a program the user has switched to meanwhile keeps it.
        if (!now || OwnTopLevelWindow(now)) {
            if (QWidget* w = OwnTopLevelWindow(foreground)) ForceForegroundWindowGuarded(w, false);
        }
    }
    return 1;
}

// Searches from the word start that LaunchWordStart finds and passes the whole text as context.
// For "see word" with start 4 the text is "word", and Search finds offset 4 again from the two
// lengths.
int LaunchPopupSearchWord(const TDirectPopup* context, const std::u16string& text, uint8_t flagByte, const int* point,
                          QWidget* bounds, std::vector<std::u16string>* resultList, int launchFlags) {
    const int start = LaunchWordStart(text);
    if (start < 0)
        return LaunchPopupSearch(context, text, flagByte, 0, nullptr, point, bounds, resultList, launchFlags, u"", u"",
                                 0);
    return LaunchPopupSearch(context, text.substr(static_cast<size_t>(start)), flagByte, 0, &text, point, bounds,
                             resultList, launchFlags, u"", u"", 0);
}

int LaunchPopupSearchSentence(const TDirectPopup* context, const std::u16string& text, uint8_t flagByte,
                              int position, const int* point, QWidget* bounds,
                              std::vector<std::u16string>* resultList, int launchFlags, const std::u16string& url) {
    int pos = position;
    const char16_t* body = ParsePosPrefix(text.c_str(), &pos);
    // Kept because FindWordAtPos may change pos, while the sentence lookup below needs the
    // position within the body.
    const int inBody = pos;
    const char16_t* start = nullptr;
    const char16_t* word = FindWordAtPos(body, &pos, &start);
    if (!word) return 0;
    const std::u16string whole(start ? start : word);
    __tnstrW sentence;
    int offset = 0;
    MultiQarn* group = GetActiveDicGroup();
    // Without a language processor the sentence stays empty and its offset 0; the launch goes on
    // all the same.
    if (group && group->GetLangProc()) {
        TGetSentenceBuffer buffer(group->GetLangProc(), &sentence, body, inBody);
        if (buffer.GetSentence()) offset = buffer.position;
    }
    return LaunchPopupSearch(context, std::u16string(word), flagByte, pos, &whole, point, bounds, resultList,
                             launchFlags, url, sentence.ToWideString(), offset);
}

// Fills the search's hits and appends their words to the list in the same order, without making a
// window here. Returns what LongestWordSearch answers, or 0 without a group.
int SearchCandidates(TPopupSearch* search, const std::u16string& text, const std::u16string* contextStart,
                     int positionOffset, std::vector<std::u16string>* list) {
    MultiQarn* group = GetActiveDicGroup();
    if (!group) return 0;
    const std::u16string* whole = contextStart;
    const char16_t* base = whole ? whole->c_str() : nullptr;
    const char16_t* at = text.c_str();
    std::u16string joined;
    if (whole) {
        // Moves to the same text inside the context, so that `at` and `base` point into one
        // string. The text must be the end of the context: lengths 12 and 5 give start 7.
        const size_t start = whole->size() >= text.size() ? whole->size() - text.size() : 0;
        at = whole->c_str() + start;
    }
    const int r = LongestWordSearch(group, at, base, positionOffset, GetPopupSearchFlags() | 0x20F, search->flags,
                                    &search->Hits());
    if (list)
        for (const MATCHINFO* m : search->Hits()) list->push_back(m->word.ToWideString());
    return r;
}

// Follows the child links from the root and ends at the first search without an open window. Link
// searches are not looked at.
IPopupSearch* FindPopupSearchAt(int x, int y) {
    QWidget* w = QApplication::topLevelAt(QPoint(x, y));
    for (IPopupSearch* s = g_root; s && s->IsOpen(); s = s->GetChild())
        if (w && s->GetWindowHandle() == w) return s;
    return nullptr;
}

// Finds the deepest search of the chain that has a result window. One that shows only a menu is
// passed over and the walk continues; one with nothing open ends it.
IPopupSearch* GetLastLivePopupSearch() {
    IPopupSearch* last = nullptr;
    for (IPopupSearch* s = g_root; s; s = s->GetChild()) {
        auto* p = AsSearch(s);
        if (p && p->ResultAdapter() && p->ResultAdapter()->GetHandle()) last = s;
        else if (!s->IsOpen()) break;
    }
    return last;
}

// Starts at the root and stops after the first search that had a window to close.
void CloseAllPopupSearches() {
    for (IPopupSearch* s = g_root; s; s = s->GetChild())
        if (s->Close()) break;
}

const MATCHINFO* GetHitAt(TPopupSearch* search, int index) { return search ? search->Hits().Item(index) : nullptr; }
int GetHitCount(TPopupSearch* search) { return search ? search->Hits().Count() : 0; }
std::u16string GetCurrentHitWord(TPopupSearch* search) {
    // While a menu adapter exists there is no current hit to name, and the answer is empty.
    if (!search || search->MenuAdapter()) return {};
    const MATCHINFO* m = search->Hits().Item(search->CurrentHit());
    return m ? m->word.ToWideString() : std::u16string();
}
// Goes by which adapter exists, the result before the menu, and does not test whether its window
// is still open as ActiveAdapter does.
TPopupBaseWindowUser* GetActiveWindowAdapter(TPopupSearch* search) {
    if (!search) return nullptr;
    if (search->ResultAdapter()) return search->ResultAdapter();
    return search->MenuAdapter();
}
// False also when there is no adapter, so the caller can treat the key as not handled.
bool PopupKeyDown(TPopupSearch* search, int key, int shiftCode) {
    TPopupBaseWindowUser* a = GetActiveWindowAdapter(search);
    return a && a->KeyDown(key, shiftCode);
}
bool PopupCharTyped(TPopupSearch* search, char16_t ch) {
    TPopupBaseWindowUser* a = GetActiveWindowAdapter(search);
    return a && a->CharTyped(ch);
}

// IPopupSearch / TPopupSearch: one pop-up search. It takes a text and a
// position, has its worker find the longest dictionary word there through
// the active group's language processor, and shows the entry in a result
// window near the pointer, or the not-found menu. Searches opened from a
// shown pop-up (next/previous word and hit, links, typed titles) are
// chained: the root runs the pop-up loop; every further search is the
// child of the one whose window it came from.
//
// A search never touches a form: it drives its windows through the
// adapters (popup_adapters.h). A window that outlives its search is
// released (the adapter stays until the form reports its close), and the
// window's link to the search is cleared first, so neither side calls into
// the other once it is gone.
//
// Waiting: the GUI thread waits for its worker in a local event loop that
// the worker's finish wakes (a queued call); the pop-up loop waits in
// nested event loops that every close and navigation request wakes. Every
// step after a wait checks its windows again.
//
// Ownership: a launcher's search lives on its stack for the whole loop;
// link and text pop-ups are made on the heap and deleted by the window
// that shows them (DeleteIfMatch) or by their parent's destructor.
// Threads: GUI thread only, but for the worker, which only fills the hit
// list until it reports finished.
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "langproc/match_info.h"
#include "popup/popup_text.h"

class Japa;
class MultiQarn;
class QObject;
class QWidget;
class TMenuWindowUser;
class TPopupBaseWindow;
class TPopupBaseWindowUser;
class TPopupWindowUser;
class TWebSearchCounter;
class TWebSearchThread;

// Engine flags.
inline constexpr uint32_t kPsNoActivate = 0x1000;
inline constexpr uint32_t kPsClickSearch = 0x2000;
inline constexpr uint32_t kPsLauncher = 0x4000;
inline constexpr uint32_t kPsFlag4 = 0x20000;
inline constexpr uint32_t kPsSearchAt = 0x100000;
inline constexpr uint32_t kPsForceMenu = 0x200000;
inline constexpr uint32_t kPsMenuOffset = 0x400000;
inline constexpr uint32_t kPsNoMenu = 0x1000000;
inline constexpr uint32_t kPsRegister = 0x4000000;
inline constexpr uint32_t kPsHistoryWanted = 0x8000000;
inline constexpr uint32_t kPsRecordHistory = 0x10000000;

// Launch flags.
inline constexpr int kLaunchRegister = 1;
inline constexpr int kLaunchNoMenu = 2;
inline constexpr int kLaunchFlag4 = 4;
inline constexpr int kLaunchChain = 8;
inline constexpr int kLaunchCandidates = 0x10;

// Link kinds of a link pop-up.
inline constexpr int kPsLinkWeb = 3;
inline constexpr int kPsLinkMail = 5;
inline constexpr int kPsLinkFile = 6;
inline constexpr int kPsLinkTextFile = 7;
inline constexpr int kPsLinkText = 10;
inline constexpr int kPsLinkEpwing = 16;
inline constexpr int kPsLinkOther = 32;

class IPopupSearch {
public:
    virtual ~IPopupSearch() = default;
    virtual void CopySettings(IPopupSearch* other) = 0;
    virtual IPopupSearch* GetParent() = 0;
    virtual void SetParent(IPopupSearch* search) = 0;
    virtual IPopupSearch* GetRoot() = 0;
    virtual bool OwnsWindow(QWidget* window, bool deep, QWidget* except) = 0;
    virtual bool IsOpen() = 0;
    virtual QWidget* GetWindowHandle() = 0;
    virtual IPopupSearch* GetChild() = 0;
    virtual void SetChild(IPopupSearch* search) = 0;
    virtual bool Close() = 0;
    virtual void Detach() = 0;
    virtual void GetHitCounter(int* remaining, int* total) = 0;
    virtual uint32_t GetWindowFlags() = 0;
    virtual void SetWindowFlags(uint32_t bits) = 0;
    virtual std::u16string GetText() = 0;
    virtual std::u16string GetSentence() = 0;
    virtual std::u16string GetWord() = 0;
    virtual void AdjustSize() = 0;
};

struct PopupSearchRequest {
    std::u16string text;
    std::u16string context;  // the whole text, or empty with hasContext false
    bool hasContext = false;
    int contextOffset = 0;  // start of text in context
    uint8_t flagByte = 0;
    std::u16string sentence;
    int sentenceOffset = 0;
};

class TPopupSearch : public IPopupSearch {
public:
    TPopupSearch();
    ~TPopupSearch() override;
    TPopupSearch(const TPopupSearch&) = delete;
    TPopupSearch& operator=(const TPopupSearch&) = delete;

    // IPopupSearch.
    void CopySettings(IPopupSearch* other) override;
    IPopupSearch* GetParent() override { return parent_; }
    void SetParent(IPopupSearch* search) override { parent_ = search; }
    IPopupSearch* GetRoot() override;
    bool OwnsWindow(QWidget* window, bool deep, QWidget* except) override;
    bool IsOpen() override;
    QWidget* GetWindowHandle() override;
    IPopupSearch* GetChild() override { return child_; }
    void SetChild(IPopupSearch* search) override { child_ = search; }
    bool Close() override;
    void Detach() override;
    void GetHitCounter(int* remaining, int* total) override;
    uint32_t GetWindowFlags() override;
    void SetWindowFlags(uint32_t bits) override;
    std::u16string GetText() override { return text_; }
    std::u16string GetSentence() override { return request_.sentence; }
    std::u16string GetWord() override;
    void AdjustSize() override;

    // The search's own operations.
    int Search(const std::u16string& text, uint8_t flagByte, int positionOffset, const std::u16string* context,
               std::u16string* wordOut, bool clickSearch, const std::u16string& url, const std::u16string& sentence,
               int sentenceOffset);
    int DoSearch(QObject* owner, IPopupSearch* parent, const PopupSearchRequest& request, int positionOffset,
                 uint32_t searchFlags, const std::u16string& url);
    void ShowLinkTarget(IPopupSearch* parent, const std::u16string& text, bool keepPosition);
    void ShowText(QObject* owner, IPopupSearch* parent, const std::u16string& word, const std::u16string& text,
                  const std::u16string& url);
    void ShowNotFoundMenu(const PopupSearchRequest& request);
    void NextHit(bool backwards);
    void SetStopMark();
    int StartCloseCheck();
    bool DeleteIfMatch(intptr_t tag);

    // Settings the launchers and link pop-ups make.
    uint32_t flags = 0;                // engine flags
    uint32_t displayFlags = 0x2080040F;
    uint32_t removedDisplayBits = 0;
    int linkKind = 0;
    uint16_t linkValue16 = 0;
    uint32_t linkValue1 = 0, linkValue2 = 0;
    // A book link (kind 16): the subbook in linkValue16, the position in
    // linkValue1 and the book dictionary it was drawn from here (not owned;
    // used only while a dictionary of the active group is that book).
    const void* linkBook = nullptr;
    int x = 0, y = 0;
    QPointer<QObject> ownerControl;
    QWidget* ownerComponent = nullptr;
    intptr_t tag = 0;

    // Read by tests and by the windows.
    MatchArray& Hits() { return hits_; }
    int CurrentHit() const { return currentHit_; }
    const std::u16string& MatchedWord() const { return matched_; }
    TPopupWindowUser* ResultAdapter() const { return resultUser_; }
    TMenuWindowUser* MenuAdapter() const { return menuUser_; }
    const TPopupPositionState& Position() const { return position_; }
    // The adapter of the live window: the result window's, else the menu's.
    TPopupBaseWindowUser* ActiveAdapter() const;

    // The pop-up loop's wake-up: every close and navigation request calls
    // it, so that the waits look at their windows again.
    static void WakeWaits();
    // A search is waiting for its worker (a second one is refused).
    static bool Busy();
    // Link searches opened from this search's window; this search owns them.
    void AdoptLinkSearch(TPopupSearch* search);
    // Called each time the pop-up loop starts waiting for the user (tests
    // drive the windows from it); null: none.
    static void SetLoopHook(std::function<void(TPopupSearch* current)> hook);

private:
    int SearchAt(int positionOffset, bool clickSearch);
    void RunPopupLoop(std::u16string* wordOut, bool clickSearch);
    void Fill(IPopupSearch* parent, bool keepPosition, const std::u16string& url);
    bool LoadHitEntry(int index, Japa* entry);
    // The web search that goes with a search (the word at the request's
    // start), and its events on the GUI thread.
    void StartWebSearch(MultiQarn* group, const PopupSearchRequest& request);
    void CancelWebSearch();
    void OnWebSearch(int event, intptr_t value);
    static int OnWebSearchEvent(TWebSearchThread* thread, int event, intptr_t value, void* data);
    void ReleaseAdapters();
    void DeleteAdapters();
    // The request a window of the chain made, and the search it belongs to.
    static int FindNavigation(TPopupSearch* from, TPopupSearch** owner);
    bool Navigate(int request, TPopupSearch* target);
    // Waits in a nested loop until `done` answers true.
    template <class Done>
    static void WaitUntil(Done done);

    std::u16string matched_;
    std::u16string text_;
    PopupSearchRequest request_;
    int shownX_ = 0, shownY_ = 0;
    IPopupSearch* parent_ = nullptr;
    IPopupSearch* child_ = nullptr;
    TPopupWindowUser* resultUser_ = nullptr;
    TMenuWindowUser* menuUser_ = nullptr;
    MatchArray hits_;
    int currentHit_ = 0;
    QPointer<QWidget> resultWindow_;
    QPointer<QWidget> menuWindow_;
    TPopupPositionState position_;
    int positionOffset_ = 0;
    std::u16string url_;
    bool webSearchStarted_ = false;
    uint32_t webSearchId_ = 0;
    // The events of a web search name it by this serial (never reused), so
    // that a late event of an earlier one, or of a search that is gone, is
    // dropped on the GUI thread without touching anything.
    uint64_t webSerial_ = 0;
    std::u16string webWord_;
    bool webAnswered_ = false;  // a site answered the current web search
    bool webFinished_ = false;
    bool inDoSearch_ = false;   // DoSearch takes the answers of its own wait
    // The text whose not-found menu was searched again for a web answer:
    // once only, so that an answer the dictionaries cannot keep does not
    // search it again and again.
    std::u16string retriedFor_;
    TWebSearchCounter* counter_ = nullptr;
    int lastLength_ = 0;
    std::u16string shownText_;  // kind 10: the text shown as the entry
    std::vector<std::unique_ptr<TPopupSearch>> linkSearches_;
};

// Launchers (GUI thread; 1 when a pop-up search ran). `context` is the
// launch context's owner control; `bounds` the window whose rectangle
// bounds the pop-up (null: the foreground window).
struct TDirectPopup {
    QObject* ownerControl = nullptr;
    bool clipboardNoMenu = false;  // the capture's mode bit 0x80
};

bool CanPopupSearch(const TDirectPopup* context, const std::u16string& text);
int LaunchPopupSearch(const TDirectPopup* context, const std::u16string& text, uint8_t flagByte, int positionOffset,
                      const std::u16string* contextStart, const int* point, QWidget* bounds,
                      std::vector<std::u16string>* resultList, int launchFlags, const std::u16string& url,
                      const std::u16string& sentence, int sentenceOffset);
int LaunchPopupSearchWord(const TDirectPopup* context, const std::u16string& text, uint8_t flagByte, const int* point,
                          QWidget* bounds, std::vector<std::u16string>* resultList, int launchFlags);
int LaunchPopupSearchSentence(const TDirectPopup* context, const std::u16string& text, uint8_t flagByte,
                              int position, const int* point, QWidget* bounds,
                              std::vector<std::u16string>* resultList, int launchFlags, const std::u16string& url);
int SearchCandidates(TPopupSearch* search, const std::u16string& text, const std::u16string* contextStart,
                     int positionOffset, std::vector<std::u16string>* list);

IPopupSearch* FindPopupSearchAt(int x, int y);
IPopupSearch* GetLastLivePopupSearch();
void CloseAllPopupSearches();
IPopupSearch* GetRootPopupSearch();
// The keep-foreground flag of the launch under way: set by what hands the
// focus to another window of the program (a click that activates one), so
// that the launch leaves the foreground where it is when it ends.
void SetPopupKeepForeground(bool on);
bool PopupKeepForeground();
const MATCHINFO* GetHitAt(TPopupSearch* search, int index);
int GetHitCount(TPopupSearch* search);
std::u16string GetCurrentHitWord(TPopupSearch* search);
TPopupBaseWindowUser* GetActiveWindowAdapter(TPopupSearch* search);
bool PopupKeyDown(TPopupSearch* search, int key, int shiftCode);
bool PopupCharTyped(TPopupSearch* search, char16_t ch);

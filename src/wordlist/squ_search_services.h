// What the searches of a word-list page use of other parts of the program,
// as small seams that those parts fill at start-up:
// - TSuggestService: search suggestions for a typed text (the web-search
//   subsystem's); the default one is switched off and starts nothing.
// - TWordHistorySource: the words of the search history or of the
//   bookmarks with their frequencies (the history subsystem's); without one
//   the history cannot be read.
// - the opener of a result file with its associated program (the program
//   installs the safe opener's file entry); without one nothing opens.
// TSquHistoryRequest: a search over history or bookmark words into an
// output (Squre::SearchHistoryWords).
//
// Ownership: installed services are not owned and outlive the pages.
// Threads: installed once at start-up; used on the GUI thread.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/strings.h"

class QObject;
class SrchOutBase;

// The reply message of a suggestion fetch, posted to the main window.
inline constexpr uint32_t kMsgSuggestReply = 0x8230;

class TSuggestService {
public:
    virtual ~TSuggestService() = default;
    virtual bool IsSuggestEnabled() { return false; }
    // Fetches suggestions for `text`; the answer is posted to `reply` with
    // `message`.
    virtual void StartSuggestFetch(const char16_t* /*text*/, QObject* /*reply*/, uint32_t /*message*/) {}
    // Ends the fetch under way; its reply is not given.
    virtual void CancelSuggestFetch() {}
};
TSuggestService* SuggestService();
// Null restores the default; answers the previous service.
TSuggestService* SetSuggestService(TSuggestService* service);

struct TWordFreq {
    __tnstrW word;
    int freq = 0;
};

class TWordHistorySource {
public:
    virtual ~TWordHistorySource() = default;
    // The words of the bookmarks (else of the search history) read in
    // `order` (1 by frequency, 2 and 3 the history's other orders); false
    // when they cannot be read.
    virtual bool ReadWords(bool bookmarks, int order, std::vector<TWordFreq>* out) = 0;
};
// Null when none is installed.
TWordHistorySource* WordHistorySource();
TWordHistorySource* SetWordHistorySource(TWordHistorySource* source);

// Opens a result file with its associated program; false when it did not.
using SquOpenFileFn = bool (*)(QObject* owner, const char16_t* path);
SquOpenFileFn SetSquOpenResultFile(SquOpenFileFn opener);
bool SquOpenResultFile(QObject* owner, const char16_t* path);

// The search flags of the longest-match search that pop-up searches use
// (the pop-up subsystem's options); 0 until it installs its reader.
using SquFlagsFn = uint32_t (*)();
SquFlagsFn SetSquPopupSearchFlags(SquFlagsFn flags);
uint32_t SquPopupSearchFlags();

struct TSquHistoryRequest {
    bool bookmarks = false;      // else the search history
    int order = 1;               // 1 by frequency, 2 and 3 other history orders
    SrchOutBase* output = nullptr;
    bool levelFilter = false;
    int levelMin = 0;
    int levelMax = 15;
    bool markFilter = false;
    bool excludeUnmarked = false;
    bool excludeMarked = false;
};

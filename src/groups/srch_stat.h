// SrchStat: the state of one search of a word-list page: what is searched
// (text, mode bits, dictionary selection, level range, mark filter and the
// compiled expression chain), an optional second condition applied to
// the translation of each hit, the kind of search, whether it runs and in
// which direction, and its hit counters. A page keeps one for its main
// search and one for its related-word (sub) search; the search mediator
// and the search front ends set them up.
//
// Ownership: a state owns both expression chains and deletes them when
// they are replaced and with itself. Search cursors only borrow them, so a
// page restarts or stops its walks before it replaces an expression.
// Threads: GUI thread; the worker threads of a search get their own clones
// of the expressions.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/regexp_chain.h"
#include "foundation/strings.h"
#include "groups/dic_set.h"

// Search-mode bits shared by the group searches and their front ends.
inline constexpr uint32_t kSearchHeadword = 0x1;
inline constexpr uint32_t kSearchTranslation = 0x2;
inline constexpr uint32_t kSearchEvery = 0x4;
inline constexpr uint32_t kSearchExample = 0x20;
inline constexpr uint32_t kSearchLevel = 0x40;
inline constexpr uint32_t kSearchPronunciation = 0x80;
inline constexpr uint32_t kSearchObjectTitles = 0x200;
inline constexpr uint32_t kSearchFileLinks = 0x400;
inline constexpr uint32_t kSearchIgnoreCase = 0x800;
inline constexpr uint32_t kSearchPrefix = 0x1000;
inline constexpr uint32_t kSearchRegExp = 0x2000;
inline constexpr uint32_t kSearchFuzzy = 0x10000;
inline constexpr uint32_t kSearchLinkedFiles = 0x2000000;
inline constexpr uint32_t kSearchFieldPerLink = 0x4000000;

class SrchStat {
public:
    // Kind bits.
    static constexpr uint32_t kKindList = 0x01;
    static constexpr uint32_t kKindSearch = 0x02;
    static constexpr uint32_t kKindSubWords = 0x10;    // the list shows related words
    static constexpr uint32_t kKindRelated = 0x20;     // related-word search
    static constexpr uint32_t kKindExpression = 0x40;  // expression search
    static constexpr uint32_t kKindSubMask = 0x60;
    // State bits.
    static constexpr uint32_t kRunning = 0x01;  // more hits may come
    static constexpr uint32_t kPaused = 0x02;
    static constexpr uint32_t kForward = 0x04;
    static constexpr uint32_t kBackward = 0x08;
    static constexpr uint32_t kJumpPending = 0x80;  // a jump to endWord comes before the next step

    SrchStat() = default;
    ~SrchStat() = default;
    SrchStat(const SrchStat&) = delete;
    SrchStat& operator=(const SrchStat&) = delete;

    // State 0; the values as given; the second condition cleared. The
    // main expression is kept (SetRegExp replaces it).
    void Set(uint32_t kind, const char16_t* text, uint32_t mode, const DicSet& targets, int levelMin, int levelMax,
             int markFilter);
    // Replaces the main expression. Without one the mode loses the
    // regular-expression bit; with one and ignore case in the mode, every
    // link of its chain ignores case.
    void SetRegExp(std::unique_ptr<QarnRegExp> expression);
    // The same for the second condition, with its own text and mode
    // (mode 0: none).
    void SetSecond(const char16_t* text, uint32_t mode, std::unique_ptr<QarnRegExp> expression);
    void ClearSecond() { SetSecond(nullptr, 0, nullptr); }

    // Either condition has an expression and the regular-expression bit.
    bool UsesRegExp() const;
    // There is a main expression and it holds the library.
    bool RegExpReady() const;
    // Compiles each expression in use; false at the first link that does
    // not compile, with its error number in regExpError.
    bool CompileRegExp();
    // Running (not paused) in the given direction from now.
    void Start(bool backward);
    // State 0, then running forward as a list: kind 1, levels 0..15, no
    // mark filter, counts 0, no second condition.
    void Reset();
    // Exactly running and forward.
    void SetRunningForward() { state = kRunning | kForward; }
    // Records `word` when given; while running, pauses.
    void SetStatus(const char16_t* word);
    // Records `word` while running; a jump to it is pending in any case.
    void SetEndWord(const char16_t* word);
    // Milliseconds of the search clock since the last start.
    int Elapsed() const;
    // Takes over another state's values; its expressions move here.
    void Assign(SrchStat& other);
    bool MoreMayCome() const { return (state & kRunning) != 0; }
    // Hits of this search are emphasised in a field (mask: the field's
    // mode bit): a search (not a listing of every record) of that field.
    bool Emphasises(uint32_t fieldMask) const {
        return (kind & kKindSearch) && !(mode & kSearchEvery) && (mode & fieldMask);
    }

    __tnstrW text;
    DicSet targets = DicSet::All();
    int levelMin = 0;
    int levelMax = 15;
    // 0 every entry, 1 only marked entries, other values only unmarked ones.
    int markFilter = 0;
    std::unique_ptr<QarnRegExp> regExp;
    int regExpError = 0;
    // Where a finished or interrupted search stands; a pending jump goes there.
    __tnstrW endWord;
    bool emphasise = true;
    uint32_t mode = 0;
    uint32_t kind = 0;
    uint32_t state = 0;
    int count = 0;
    int limit = 0;
    __tnstrW text2;
    uint32_t mode2 = 0;
    std::unique_ptr<QarnRegExp> regExp2;
    bool emphasise2 = true;
    bool backward = false;
    // Milliseconds of the search clock at the last start.
    int64_t startClock = 0;
};

// The millisecond clock that searches read (start times, progress and
// throttling rules): the steady clock unless a test installs its own.
// Installed once, before searches run; read on the GUI thread.
using SearchClockFn = int64_t (*)();
int64_t SearchClockMs();
// Null restores the steady clock; answers the previous clock.
SearchClockFn SetSearchClock(SearchClockFn clock);

/*
 * Holds the condition, progress and direction of one search and keeps the mode bits in step with
 * the expression chains handed over. The ignore-case bit is read from the mode when a chain
 * arrives, so Set must run before SetRegExp. A chain is compiled in a separate step, and its
 * result tells whether matching can begin. Start and the status calls then change the state bits,
 * with times taken from one replaceable clock.
 */
#include "groups/srch_stat.h"

#include <chrono>

namespace {

// Only turns the option on: a link that already ignores case stays so when the mode lacks the bit.
void ApplyIgnoreCase(QarnRegExp* chain, uint32_t mode) {
    if (!chain || !(mode & kSearchIgnoreCase)) return;
    for (GenericRexp* link = chain; link; link = link->NextLink()) link->SetOption(GenericRexp::kIgnoreCase, true);
}

// Success leaves *error untouched, so go by the return value; an older error number may still
// stand there.
bool CompileLinks(QarnRegExp* chain, int* error) {
    for (GenericRexp* link = chain; link; link = link->NextLink()) {
        if (!link->Compile(link->Pattern().c_str())) {
            *error = link->GetError();
            return false;
        }
    }
    return true;
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SearchClockFn g_clock = &SteadyMs;

}  // namespace

int64_t SearchClockMs() { return g_clock(); }

// Swap clocks only between searches: Elapsed would otherwise subtract a start time of one clock
// from the time of another.
SearchClockFn SetSearchClock(SearchClockFn clock) {
    SearchClockFn old = g_clock;
    g_clock = clock ? clock : &SteadyMs;
    return old;
}

void SrchStat::Set(uint32_t kind_, const char16_t* text_, uint32_t mode_, const DicSet& targets_, int levelMin_,
                   int levelMax_, int markFilter_) {
    state = 0;
    kind = kind_;
    text = text_;
    mode = mode_;
    targets = targets_;
    levelMin = levelMin_;
    levelMax = levelMax_;
    markFilter = markFilter_;
    ClearSecond();
}

void SrchStat::SetRegExp(std::unique_ptr<QarnRegExp> expression) {
    regExp = std::move(expression);
    emphasise = true;
    if (!regExp) {
        // For example, mode 0x2801 without a chain becomes 0x801.
        mode &= ~kSearchRegExp;
        return;
    }
    ApplyIgnoreCase(regExp.get(), mode);
    if (regExp->UnfitForEmphasis()) emphasise = false;
}

void SrchStat::SetSecond(const char16_t* text_, uint32_t mode_, std::unique_ptr<QarnRegExp> expression) {
    text2 = text_;
    mode2 = mode_;
    regExp2 = std::move(expression);
    emphasise2 = true;
    if (!regExp2) {
        mode2 &= ~kSearchRegExp;
        return;
    }
    ApplyIgnoreCase(regExp2.get(), mode2);
    if (regExp2->UnfitForEmphasis()) emphasise2 = false;
}

bool SrchStat::UsesRegExp() const {
    return (regExp && (mode & kSearchRegExp)) || (regExp2 && (mode2 & kSearchRegExp));
}

bool SrchStat::RegExpReady() const { return regExp && regExp->IsLoaded(); }

bool SrchStat::CompileRegExp() {
    if (regExp && (mode & kSearchRegExp) && !CompileLinks(regExp.get(), &regExpError)) return false;
    if (regExp2 && (mode2 & kSearchRegExp) && !CompileLinks(regExp2.get(), &regExpError)) return false;
    return true;
}

void SrchStat::Start(bool backward_) {
    // Other bits survive, such as a pending jump: 0x83 started forward becomes 0x85.
    state = (state | kRunning | (backward_ ? kBackward : kForward)) & ~kPaused;
    backward = backward_;
    startClock = SearchClockMs();
}

void SrchStat::Reset() {
    // Start adds to the old bits, so they are cleared first; the state ends as 0x05.
    state = 0;
    Start(false);
    kind = kKindList;
    levelMin = 0;
    levelMax = 15;
    markFilter = 0;
    count = 0;
    limit = 0;
    ClearSecond();
}

void SrchStat::SetStatus(const char16_t* word) {
    if (word) endWord = word;
    // The running bit stays set, so MoreMayCome still answers true during a pause.
    if (state & kRunning) state |= kPaused;
}

void SrchStat::SetEndWord(const char16_t* word) {
    // While running, null empties endWord; otherwise the earlier word stays and becomes the jump's
    // goal.
    if (state & kRunning) endWord = word ? word : u"";
    state |= kJumpPending;
}

int SrchStat::Elapsed() const { return static_cast<int>(SearchClockMs() - startClock); }

void SrchStat::Assign(SrchStat& other) {
    if (&other == this) return;
    text = other.text;
    targets = other.targets;
    levelMin = other.levelMin;
    levelMax = other.levelMax;
    markFilter = other.markFilter;
    // The other state keeps its mode bits but loses its chain, which is why UsesRegExp tests both.
    regExp = std::move(other.regExp);
    regExpError = other.regExpError;
    endWord = other.endWord;
    emphasise = other.emphasise;
    mode = other.mode;
    kind = other.kind;
    state = other.state;
    count = other.count;
    limit = other.limit;
    text2 = other.text2;
    mode2 = other.mode2;
    regExp2 = std::move(other.regExp2);
    emphasise2 = other.emphasise2;
    backward = other.backward;
    startClock = other.startClock;
}

/*
 * Fills a native dictionary from the headword index of an EPWING book. ConvertEPWing holds the
 * driver, prepares a scratch copy of the dictionary and lets TEPConvert::Run drive the walk; the
 * driver calls back into BeginDocument for each document and OnIndexWord for each index word. A
 * word passes through CleanEPWingHeadword, which may split it into several parts, and AddHeadword
 * takes each part to Write. In text mode a second scratch dictionary gathers the references, while
 * the target also receives the book's text. Errors inside the callbacks are kept in error_ and
 * reported once by Run, and the finished file replaces the dictionary only at the end.
 */
#include "conversion/ep_convert.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "conversion/conversion_target.h"
#include "dictionary/dic_header.h"
#include "dictionary/dic_lang_proc.h"
#include "dictionary/japa.h"
#include "dictionary/japa_merge.h"
#include "dictionary/jlink.h"
#include "dictionary/qarn.h"
#include "dictionary/yovwif.h"
#include "foundation/codepage.h"
#include "foundation/error_messages.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "settings/qn_profile.h"

namespace {

// ---- headword cleaning (Shift-JIS characters as lead * 256 + trail)

bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The length of the character at i: 2 for a lead byte with a trail after
// it, else 1 (a final lead byte is a character of its own).
size_t CharLen(const std::string& s, size_t i) {
    // Stepping by this length from the start of the string is what keeps all the scans below in
    // step with the characters; starting in the middle could take a trail byte for a character.
    return IsLead(uint8_t(s[i])) && i + 1 < s.size() ? 2 : 1;
}
// A two-byte character becomes one number, lead first: the bytes 82 4F give 0x824F, the full-width
// zero.
unsigned CharAt(const std::string& s, size_t i) {
    return CharLen(s, i) == 2 ? unsigned(uint8_t(s[i])) << 8 | uint8_t(s[i + 1]) : uint8_t(s[i]);
}

// The first single-byte `c` at or after `from`, by characters.
size_t FindSingle(const std::string& s, char c, size_t from = 0) {
    // The scan starts at 0 even when `from` is later, so that it meets real character starts. A
    // plain byte search would find '|' (0x7C) inside the katakana with the bytes 83 7C.
    for (size_t i = 0; i < s.size(); i += CharLen(s, i))
        if (i >= from && CharLen(s, i) == 1 && s[i] == c) return i;
    return std::string::npos;
}

std::vector<size_t> CharStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) starts.push_back(i);
    return starts;
}

struct Bracket {
    unsigned open, close;
};
// ASCII and the full-width brackets of Shift-JIS.
constexpr Bracket kBrackets[] = {
    {'(', ')'},       {'[', ']'},       {'{', '}'},       {'<', '>'},       {0x8169, 0x816A}, {0x816D, 0x816E},
    {0x816F, 0x8170}, {0x816B, 0x816C}, {0x8179, 0x817A}, {0x8171, 0x8172}, {0x8173, 0x8174}, {0x8175, 0x8176},
    {0x8177, 0x8178},
};
// Opening and closing brackets are tested separately and never matched as a pair, so any closing
// kind may end any opening one.
bool IsOpening(unsigned c) {
    return std::any_of(std::begin(kBrackets), std::end(kBrackets), [c](const Bracket& b) { return b.open == c; });
}
bool IsClosing(unsigned c) {
    return std::any_of(std::begin(kBrackets), std::end(kBrackets), [c](const Bracket& b) { return b.close == c; });
}

// The ASCII blank and the full-width one (0x8140).
bool IsBlank(unsigned c) { return c == 0x20 || c == 0x8140; }
bool IsLeadingSymbol(unsigned c) {
    return (c >= 0x814C && c <= 0x8164) || (c >= 0x817B && c <= 0x818B) || c == '*' || c == '.' || c == ':' ||
           c == 0xA1 || c == 0xA4;
}
bool IsDigit(unsigned c) { return (c >= '0' && c <= '9') || (c >= 0x824F && c <= 0x8258); }
// Takes a byte, not a character: a lead byte is outside all three ranges, so a word that begins
// with a full-width letter does not count as alphanumeric.
bool IsAsciiAlnum(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Steps 3 to 10 on one part.
std::string CleanPart(std::string p, int32_t options) {
    // Leading characters.
    size_t i = 0;
    // With 0x1 only blanks are skipped; 0x2 skips blanks and symbols mixed in any order, so " *
    // word" becomes "word".
    while (i < p.size()) {
        unsigned c = CharAt(p, i);
        bool skip = ((options & 0x1) && IsBlank(c)) || ((options & 0x2) && (IsBlank(c) || IsLeadingSymbol(c)));
        if (!skip) break;
        i += CharLen(p, i);
    }
    p.erase(0, i);
    // An opening bracket in front, and the first closing one after it.
    if ((options & 0x40) && !p.empty()) {
        unsigned c = CharAt(p, 0);
        // Angle brackets are left alone here because the tag step below needs them. "(a)b" becomes
        // "ab"; with no closing bracket only the opening one goes.
        if (c != '<' && IsOpening(c)) {
            p.erase(0, CharLen(p, 0));
            for (size_t j = 0; j < p.size(); j += CharLen(p, j)) {
                unsigned d = CharAt(p, j);
                if (d != '>' && IsClosing(d)) {
                    p.erase(j, CharLen(p, j));
                    break;
                }
            }
        }
    }
    // An empty result means "no headword": the part still reaches the sink, and AddHeadword passes
    // over it.
    if ((options & 0x8) && (p.empty() || !IsAsciiAlnum(uint8_t(p[0])))) return std::string();
    if ((options & 0x10) && !p.empty()) {
        // Looks past one single-byte opening bracket, so "(" before a two-byte character is judged
        // by that character. A part whose deciding character is single-byte is dropped whole.
        size_t at = 0;
        if (CharLen(p, 0) == 1 && IsOpening(uint8_t(p[0])) && p.size() > 1) at = 1;
        if (CharLen(p, at) == 1) return std::string();
    }
    // Tags, each with a blank directly in front.
    if (options & 0x4) {
        std::string out;
        for (size_t j = 0; j < p.size();) {
            size_t n = CharLen(p, j);
            if (n == 1 && p[j] == '<') {
                size_t close = FindSingle(p, '>', j);
                // Taking the blank in front as well keeps removed tags from leaving gaps: "ab
                // <i>c" becomes "abc". A '<' that is never closed drops everything after it.
                if (!out.empty() && out.back() == ' ') out.pop_back();
                if (close == std::string::npos) break;
                j = close + 1;
                continue;
            }
            out.append(p, j, n);
            j += n;
        }
        p.swap(out);
    }
    // Applies only to a part that begins with a single-byte character, and cuts it at the first
    // two-byte one. A part that begins with a two-byte character stays whole.
    if ((options & 0x20) && !p.empty() && CharLen(p, 0) == 1) {
        for (size_t j = 0; j < p.size(); j += CharLen(p, j))
            if (CharLen(p, j) == 2) {
                p.resize(j);
                break;
            }
    }
    if (options & 0x400) {
        std::string out;
        for (size_t j = 0; j < p.size(); j += CharLen(p, j)) {
            size_t n = CharLen(p, j);
            if (n == 1 && (uint8_t(p[j]) == 0xA5 || p[j] == '=')) continue;
            out.append(p, j, n);
        }
        p.swap(out);
    }
    // Trailing characters, by whole characters from the end.
    for (;;) {
        // The starts are found again from the front on each turn, because going backwards a trail
        // byte cannot be told from a single-byte character. Blanks are cut whatever the options
        // say; with 0x200, "set 12" loses 2, 1 and then the blank, leaving "set".
        std::vector<size_t> starts = CharStarts(p);
        if (starts.empty()) break;
        unsigned c = CharAt(p, starts.back());
        bool cut = IsBlank(c) || ((options & 0x300) && c == 0x8160) || ((options & 0x200) && IsDigit(c));
        if (!cut) break;
        p.resize(starts.back());
    }
    return p;
}

// The join point of an ending ("-or" after "colour|") in the part: an
// occurrence of the ending's first character, the last one unless an
// earlier one is followed by a longer run equal to what follows in the
// ending; npos when the character does not occur.
size_t JoinPoint(const std::string& part, const std::string& ending) {
    if (ending.empty()) return std::string::npos;
    unsigned first = CharAt(ending, 0);
    size_t first_len = CharLen(ending, 0);
    size_t best = std::string::npos;
    int best_run = -1;
    for (size_t i = 0; i < part.size(); i += CharLen(part, i)) {
        // For "colour" and "or" both o's match with a run of 0, and the later one, at index 3,
        // wins through >=, so the caller builds "col" + "or" = "color".
        if (CharAt(part, i) != first) continue;
        int run = 0;
        size_t a = i + CharLen(part, i), b = first_len;
        while (a < part.size() && b < ending.size() && CharLen(part, a) == CharLen(ending, b) &&
               CharAt(part, a) == CharAt(ending, b)) {
            a += CharLen(part, a);
            b += CharLen(ending, b);
            ++run;
        }
        if (run >= best_run) {
            best_run = run;
            best = i;
        }
    }
    return best;
}

}  // namespace

int CleanEPWingHeadword(const char* headword, int32_t options, int32_t position, uint8_t* stop, EPHeadwordSink sink,
                        intptr_t value) {
    // Nothing to do is not a failure: the answer 0 is reserved for a sink that asked to stop.
    if (headword == nullptr || sink == nullptr) return 1;
    std::string whole(headword);
    std::vector<std::string> commas;
    // Option 0x80 splits at commas, and the piece after the last comma is always added, so a
    // headword without a comma gives exactly one piece.
    if (options & 0x80) {
        size_t from = 0;
        for (size_t at; (at = FindSingle(whole, ',', from)) != std::string::npos; from = at + 1)
            commas.push_back(whole.substr(from, at - from));
        commas.push_back(whole.substr(from));
    } else {
        commas.push_back(whole);
    }
    for (std::string& part : commas) {
        std::string current = part;
        // Each turn cleans and delivers what stands before the first bar, then goes on with
        // `next`. The bar is used up each time, so the loop ends: "a|b|c" gives "a", "b" and "c",
        // and "colour|-or" gives "colour" and "color".
        for (;;) {
            std::string next;
            bool more = false;
            // Without option 0x2000 no bar is looked for, and the piece is delivered in one turn
            // with its bars in it.
            size_t bar = (options & 0x2000) ? FindSingle(current, '|') : std::string::npos;
            if (bar != std::string::npos) {
                std::string rest = current.substr(bar + 1);
                size_t blanks = 0;
                while (blanks < rest.size() && rest[blanks] == ' ') ++blanks;
                rest.erase(0, blanks);
                std::string head = current.substr(0, bar);
                if (!rest.empty() && rest[0] == '-') {
                    std::string ending = rest.substr(1);
                    if (FindSingle(ending, '-') == std::string::npos) {
                        size_t join = JoinPoint(head, ending);
                        next = join == std::string::npos ? rest : head.substr(0, join) + ending;
                        more = true;
                        current = head;
                    } else if (blanks == 0) {
                        current = head + "-" + rest;   // the halves joined again, nothing follows
                    } else {
                        current = head;
                    }
                } else {
                    next = rest;
                    more = true;
                    current = head;
                }
            }
            std::string cleaned = CleanPart(current, options);
            // The sink gets every part, even one that cleaning emptied. Its false ends the whole
            // headword, including comma pieces not yet reached.
            if (!sink(cleaned.c_str(), position, stop, value)) return 0;
            if (!more) break;
            current = next;
        }
    }
    return 1;
}

// ---- the conversion

namespace {

constexpr int kErrNoDriver = 34;
constexpr int kErrNoScratch = 35;
constexpr int kErrOldDriver = 36;
constexpr int kTextModeVersion = 265;
constexpr int kMaxObjects = 20;
constexpr int kProgressStep = 64;
// 4 MiB, the amount the target and the scratch may each hold back before writing.
constexpr size_t kHeldWrites = size_t{4} << 20;
constexpr int64_t kProgressInterval = 100;   // ms

EPConvertProgressMaker g_progress_maker = nullptr;
TEPConvert* g_running = nullptr;

// Stands in when no progress maker is set or the maker gives nothing, so that the callbacks can
// use progress_ without a null test. It never cancels.
class SilentProgress : public EPConvertProgress {
public:
    void SetTitle(const char16_t*) override {}
    void SetPosition(int) override {}
    bool Pump() override { return false; }
    bool Cancelled() const override { return false; }
};

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One pass: a byte never becomes more than one UTF-16 unit.
std::u16string FromAnsi(const char* text) {
    size_t bytes = strlen(text);
    if (bytes == 0) return std::u16string();
    std::u16string out(bytes + 1, u'\0');
    int n = MultiByteToWide(kCpAnsi, text, int(bytes), out.data(), int(out.size()));
    // A negative answer from the conversion counts as zero units, so a failure gives an empty
    // text.
    out.resize(size_t(std::max(n, 0)));
    return out;
}

std::u16string WithName(const char16_t* format, const char16_t* name) {
    std::u16string text = format ? format : u"";
    // A plain replacement of the first %s rather than a formatted print, so percent signs in the
    // file name stay as they are.
    size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, name);
    return text;
}

int Box(void* owner, uint32_t text, unsigned flags, const char16_t* name = nullptr) {
    std::u16string message = name ? WithName(GetResText(text), name) : std::u16string(GetResText(text));
    return ShowMessageBox(owner, message.c_str(), GetResText(0x100002C7), flags);
}

// The reference of `subbook` at `position` among the entry's objects.
bool HasReference(const Japa& entry, uint16_t subbook, uint32_t position) {
    for (int k = 0; k < entry.objects.Count(); ++k) {
        auto* ref = dynamic_cast<JLEPWing*>(entry.objects.Get(k));
        if (ref && ref->value16() == subbook && ref->value32() == position) return true;
    }
    return false;
}

Qarn* MakeDictionary(const char16_t* path, bool create, uint32_t lang_id, int* error) {
    Qarn* q = new (std::nothrow) Qarn;
    if (q == nullptr) {
        *error = kDicErrNoMemory;
        return nullptr;
    }
    // Language 0 is passed as 0xFFFFFFFF, that is -1, which gives the new dictionary the default
    // language processor identifier.
    int rc = create ? q->Create(path, u"", 0, DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding,
                                int32_t(lang_id ? lang_id : 0xFFFFFFFFu))
                    : q->Open(path, QarnBase::kReadWrite);
    // The error number is read before Release, since the object may be gone after it. The caller
    // gets either an open dictionary or null with a number that is not 0.
    if (rc < 0) {
        *error = q->error() ? q->error() : kDicErrOther;
        q->Release();
        return nullptr;
    }
    return q;
}

// Closes and lets go of `q`; `ok` (when given) turns false when the close
// could not write out what it held.
void CloseDictionary(Qarn*& q, bool* ok = nullptr) {
    // Sets the caller's pointer to null, so closing again, as the destructor does after Run, has
    // no effect. `ok` is only ever turned to false, so an earlier failure stays recorded.
    if (q == nullptr) return;
    q->Close();
    if (ok != nullptr && q->CloseFailed()) *ok = false;
    q->Release();
    q = nullptr;
}

}  // namespace

QARN_SEAM("SetEPConvertProgressMaker", [] { return g_progress_maker == nullptr; });

void SetEPConvertProgressMaker(EPConvertProgressMaker maker) { g_progress_maker = maker; }

void LoadEPWingSettings() {
    YOVWIF& bridge = EPWingBridge();
    // The present value serves as the default, so a missing entry in the profile changes nothing.
    bridge.indexParam.options = AppProfile().ReadInteger(u"EPWING", u"Option", bridge.indexParam.options);
    __tnstrW table = AppProfile().ReadString(u"EPWING", u"Table", u"");
    std::u16string t(table.c_str());
    t.resize(std::min<size_t>(t.size(), 255));
    // The copy below writes no terminator, so the zeros provide it and also wipe the tail of a
    // longer table from before.
    std::fill(std::begin(bridge.indexParam.gaijiTable), std::end(bridge.indexParam.gaijiTable), u'\0');
    std::copy(t.begin(), t.end(), bridge.indexParam.gaijiTable);
}

void SaveEPWingSettings() {
    YOVWIF& bridge = EPWingBridge();
    AppProfile().WriteInteger(u"EPWING", u"Option", bridge.indexParam.options);
    AppProfile().WriteString(u"EPWING", u"Table", bridge.indexParam.gaijiTable);
}

// The language processor may be null; headwords are then stored as they come instead of through
// MakeKey.
TEPConvert::TEPConvert(DicLangProc* lang_proc) : lang_proc_(lang_proc) {}

TEPConvert::~TEPConvert() {
    // Both dictionaries are closed before the scratch file is removed.
    CloseDictionary(target_);
    CloseDictionary(scratch_);
    if (!scratch_name_.empty()) unlink(PathToNative(scratch_name_.c_str()).c_str());
    if (g_running == this) g_running = nullptr;
}

bool TEPConvert::MakeScratch() {
    // Run calls this once in text mode and BeginDocument again for every document, so each
    // document begins with an empty scratch. The name is made only the first time and reused
    // afterwards.
    CloseDictionary(scratch_);
    if (scratch_name_.empty()) {
        std::string folder = PathToNative(GetTempFolder().c_str());
        if (!folder.empty() && folder.back() != '/') folder += '/';
        std::string name = folder + "QNXXXXXX";
        int fd = mkstemp(name.data());
        if (fd < 0) return false;
        // Only the unique name is wanted from mkstemp; the file is removed below and created again
        // by the dictionary engine.
        close(fd);
        scratch_name_ = PathFromNative(name.c_str()).c_str();
    }
    // The name is ours (mkstemp made it, mode 0600); the dictionary takes
    // its place.
    unlink(PathToNative(scratch_name_.c_str()).c_str());
    int error = 0;
    scratch_ = MakeDictionary(scratch_name_.c_str(), true, 0, &error);
    if (scratch_ == nullptr) return false;
    scratch_->SetFastMode(false, true);
    // Nobody else reads the scratch: its writes may wait in memory.
    scratch_->file().SetWriteBack(kHeldWrites);
    return true;
}

// Answers 0 only when the walk never started. After the walk it answers 1 even on failure, so the
// caller has to look at *error as well.
int TEPConvert::Run(void* owner, const char16_t* book, const char16_t* dictionary, int* error) {
    YOVWIF& bridge = EPWingBridge();
    int open_error = 0;
    target_ = MakeDictionary(dictionary, false, 0, &open_error);
    if (target_ == nullptr) {
        if (error) *error = open_error;
        ShowErrorMessage(owner, open_error, shown_name_.empty() ? dictionary : shown_name_.c_str(), nullptr);
        return 0;
    }
    target_->SetFastMode(false, true);
    // The dictionary is a scratch file of this conversion, ours alone until
    // it ends.
    target_->file().SetWriteBack(kHeldWrites);
    text_mode_ = (bridge.indexParam.options & kEPOptionTextMode) != 0;
    if (text_mode_) {
        // The version must be above the constant: 265 is refused, 266 accepted.
        if (bridge.driver.version <= kTextModeVersion) {
            if (error) *error = kErrOldDriver;
            Box(owner, 0x10000257, kMbOk | kMbIconError);
            return 0;
        }
        if (!MakeScratch()) {
            if (error) *error = kErrNoScratch;
            Box(owner, 0x1000024C, kMbOk | kMbIconError);
            return 0;
        }
    }
    progress_ = g_progress_maker ? g_progress_maker(owner) : nullptr;
    if (!progress_) progress_ = std::make_unique<SilentProgress>();
    shown_at_ = NowMs();
    error_ = 0;
    g_running = this;
    // The driver calls are synchronous and get `this` as a plain number, so the object has to stay
    // where it is until the walk returns. A driver without the function counts as 0, which becomes
    // the no-driver error below.
    const int walked = bridge.driver.MakeEPWingIndex == nullptr
                           ? 0
                           : bridge.driver.MakeEPWingIndex(1, book, &bridge.indexParam,
                                                           reinterpret_cast<void*>(&TEPConvert::BeginDocument),
                                                           reinterpret_cast<void*>(&TEPConvert::OnIndexWord),
                                                           reinterpret_cast<intptr_t>(this));
    g_running = nullptr;
    // A book the driver could not open, or whose index broke off, is not
    // converted: what it gave is not all of it.
    const char16_t* named = shown_name_.empty() ? dictionary : shown_name_.c_str();
    // An error raised in a callback takes precedence over the driver's own answer. When the driver
    // is the cause, the message names the book instead of the dictionary.
    if (error_ == 0 && walked <= 0) {
        error_ = walked < 0 ? kDicErrRead : kErrNoDriver;
        named = book;
    }
    // The last held-back writes may fail only now, at the flush or the close, so both results are
    // joined before success is decided. An earlier error is not overwritten.
    bool flushed = target_->Flush();
    CloseDictionary(target_, &flushed);
    if (error_ == 0 && !flushed) error_ = kDicErrWrite;
    progress_->Finish(records_, added_, updated_, skipped_);
    if (error_ != 0) {
        ShowErrorMessage(owner, error_, named, nullptr);
        if (error) *error = error_;
    }
    progress_.reset();
    return 1;
}

// A static function because the driver takes plain function pointers; the object comes back
// through the last argument. It has to set the subbook before the words arrive, since Write puts
// it into every reference.
uint8_t TEPConvert::BeginDocument(const char16_t* title, int32_t subbook, intptr_t self_value) {
    auto* self = reinterpret_cast<TEPConvert*>(self_value);
    self->progress_->SetTitle(title ? title : u"");
    self->subbook_ = uint16_t(subbook);
    // -1 differs from every progress value that is shown, so the first one of the new document is
    // passed on.
    self->last_progress_ = -1;
    if (self->text_mode_ && !self->MakeScratch()) {
        self->error_ = kErrNoScratch;
        return 0;
    }
    return 1;
}

int32_t TEPConvert::OnIndexWord(EBSearchInfo* state, const char* headword, int32_t position, uint8_t* stop,
                                int32_t options, intptr_t self_value) {
    auto* self = reinterpret_cast<TEPConvert*>(self_value);
    // The driver may report the same progress for many words; only a change reaches the display,
    // clamped to 0 to 100.
    if (state != nullptr && state->currentProgress != self->last_progress_ && state->currentProgress >= 0) {
        self->last_progress_ = state->currentProgress;
        self->progress_->SetPosition(std::clamp(state->currentProgress, 0, 100));
    }
    if (self->progress_->Cancelled()) {
        *stop = 1;
        return 1;
    }
    // Shows the driver's headword before cleaning and splitting, and converts it only if the
    // display wants it.
    if (self->progress_->ShowsWords()) self->progress_->ShowWord(FromAnsi(headword).c_str());
    return CleanEPWingHeadword(headword, options, position, stop, &TEPConvert::AddHeadword, self_value);
}

bool TEPConvert::ReadBookText(int32_t position, __tnstrW& text) {
    YOVWIF& bridge = EPWingBridge();
    void* reader = bridge.indexParam.converter;
    if (reader == nullptr || bridge.driver.GetTextS == nullptr) return false;
    char16_t* block = nullptr;
    bool ok = bridge.driver.GetTextS(reader, position, &block) != 0 && block != nullptr && block[0] != 0;
    if (ok) text = block;
    // The driver's block is released on every path, also when it is empty or the call failed; free
    // accepts null.
    free(block);
    return ok;
}

bool TEPConvert::AddHeadword(const char* part, int32_t position, uint8_t* stop, intptr_t self_value) {
    auto* self = reinterpret_cast<TEPConvert*>(self_value);
    std::u16string word = FromAnsi(part);
    // Comes before the test for an empty word, so stepping also stops at parts that cleaning has
    // emptied.
    if (self->progress_->StepMode()) {
        self->progress_->SetCount(self->records_);
        if (!self->progress_->WaitStep(word.c_str())) {
            *stop = 1;
            return false;
        }
    }
    if (word.empty()) return true;
    __tnstrW headword = self->lang_proc_ ? self->lang_proc_->MakeKey(word.c_str()) : __tnstrW(word.c_str());
    __tnstrW text;
    // A position without text is passed over: it is not counted, and the walk goes on.
    if (self->text_mode_ && !self->ReadBookText(position, text)) return true;
    bool refused = false;
    // A false from Write has set error_ already; stop ends the driver's walk, and the false ends
    // the remaining parts of this headword.
    if (!self->Write(headword.c_str(), self->text_mode_ ? &text : nullptr, position, &refused)) {
        *stop = 1;
        return false;
    }
    // A refused reference does not count as a record, so records_ counts only references really
    // stored.
    if (refused) return true;
    ++self->records_;
    return self->CheckProgress(stop);
}

// Returns false only on a dictionary error. A duplicate or a full entry returns true with
// `refused` set, and the walk goes on.
bool TEPConvert::Write(const char16_t* headword, const __tnstrW* text, int32_t position, bool* refused) {
    auto fail = [&](Qarn* q) {
        error_ = q->error() ? q->error() : kDicErrWrite;
        return false;
    };
    // One lookup for a new headword: RecordNew records it, or hands the
    // stored entry back (answer 1) to be extended.
    Qarn* refs = text_mode_ ? scratch_ : target_;
    Japa entry;
    entry.objects.Add(new JLEPWing(target_, target_->IncModifyCount(), subbook_, uint32_t(position)));
    Japa stored;
    int found = refs->RecordNew(headword, &entry, &stored);
    if (found < 0) return fail(refs);
    if (found > 0) {
        // Happens when two parts of one headword clean to the same word: "set, set" split at the
        // comma gives the same reference twice, and the second is refused.
        if (HasReference(stored, subbook_, uint32_t(position))) {
            *refused = true;
            return true;
        }
        // An entry with 20 objects takes no more; the 21st reference is counted as skipped, not as
        // an error.
        if (stored.objects.Count() >= kMaxObjects) {
            ++skipped_;
            *refused = true;
            return true;
        }
        // A clone is needed because `entry` still owns its object, and text mode clones it once
        // more below.
        stored.objects.Add(entry.objects.Get(0)->CloneFor(nullptr));
        if (refs->Update(headword, &stored) < 0) return fail(refs);
    }
    if (!text_mode_) {
        ++(found > 0 ? updated_ : added_);
        return true;
    }
    // The target: the book's text as the translation, merged into what the
    // headword has there already, with the reference.
    Japa book;
    book.translation = *text;
    book.objects.Add(entry.objects.Get(0)->CloneFor(nullptr));
    Japa existing;
    int there = target_->RecordNew(headword, &book, &existing);
    if (there < 0) return fail(target_);
    if (there > 0) {
        // The merge keeps what the headword already has and adds the book's text after a line
        // break. In text mode it is this second store that decides between added and updated.
        existing.Merge(book, u"\r\n", target_, kMergeAll, nullptr);
        if (target_->Update(headword, &existing) < 0) return fail(target_);
        ++updated_;
    } else {
        ++added_;
    }
    return true;
}

bool TEPConvert::CheckProgress(uint8_t* stop) {
    int64_t now = NowMs();
    // At first the display follows the count: the 64th record, the 128th and so on. If such a
    // record comes 200 ms or more after the last mark, time mode takes over for good and the
    // display follows the clock, at most once in just over 100 ms.
    if (time_mode_ || records_ % kProgressStep == 0) {
        bool due = now - shown_at_ > kProgressInterval;
        if (!time_mode_ && now - shown_at_ >= 2 * kProgressInterval) time_mode_ = true;
        if (time_mode_ && !due) return true;
        progress_->SetCount(records_);
        // A cancel is reported only through `stop`; the function itself always returns true, as
        // cancelling is no error.
        if (progress_->Pump() || progress_->Cancelled()) *stop = 1;
        if (due) shown_at_ = now;
    }
    return true;
}

int ConvertEPWing(void* owner, const char16_t* book, const char16_t* dictionary, int* error, bool* created,
                  DicLangProc* lang_proc) {
    bool made = false;
    if (created) *created = false;
    if (error) *error = 0;
    YOVWIF& bridge = EPWingBridge();
    if (!bridge.Acquire()) {
        if (error) *error = kErrNoDriver;
        Box(owner, 0x100002C8, kMbOk | kMbIconWarning, u"YOVU.DLL");
        return 0;
    }
    // The conversion holds the driver for its duration.
    struct Hold {
        YOVWIF& bridge;
        // Declared after Acquire has succeeded, so every return below releases the driver exactly
        // once.
        ~Hold() { bridge.Release(); }
    } hold{bridge};
    bridge.indexParam.options = AppProfile().ReadInteger(u"EPWING", u"Option", bridge.indexParam.options);
    if (!FileExists(dictionary)) {
        // `made` means that the book starts a new dictionary. It stays false for an empty
        // dictionary of version 0x0400 or later, which is filled as it is, and for any existing
        // file in text mode, which is extended without a question.
        made = true;
    } else if ((bridge.indexParam.options & kEPOptionTextMode) == 0) {
        Qarn probe;
        const DicHeader* header = probe.GetHeader(dictionary, nullptr);
        if (header == nullptr || header->RecordCount() != 0 || header->Version() < 0x0400) {
            // Asked when the file holds records, has an older version or has no readable header.
            // No is the default button, and declining returns 0 with *error still 0.
            if (Box(owner, 0x100002C9, kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return 0;
            made = true;
        }
    }
    auto fail = [&](int e) {
        if (error) *error = e;
        ShowErrorMessage(owner, e, dictionary, nullptr);
        return 0;
    };
    // The dictionary is written beside itself - a new one, or a copy of the
    // one there that the book's entries join - and takes its place only
    // when the conversion ran to its end or was cancelled: a failure leaves
    // the dictionary as it was, or no new file.
    FileReplacement replacement;
    // The third argument asks for a copy of the present dictionary to start from, which is wanted
    // only when the old contents are kept.
    if (int e = PrepareNativeScratch(replacement, dictionary, !made, 0)) return fail(e);
    int run_error = 0;
    {
        TEPConvert convert(lang_proc);
        // Messages then name the user's dictionary instead of the scratch path that Run is given.
        convert.ShowAs(dictionary);
        const std::u16string scratch = Utf8ToU16(replacement.write_path());
        // Run has shown its own message by then, so this path only passes the number on and does
        // not go through `fail`, which would show a second one.
        if (convert.Run(owner, book, scratch.c_str(), &run_error) == 0 || run_error != 0) {
            if (error) *error = run_error;
            return 0;
        }
    }
    // The converter's block has ended, so its dictionaries are closed before the scratch file is
    // moved into place.
    if (int e = replacement.Commit()) return fail(e);
    // Set only after the replacement succeeded, so the caller never hears of a new dictionary that
    // is not there.
    if (created) *created = made;
    return 1;
}

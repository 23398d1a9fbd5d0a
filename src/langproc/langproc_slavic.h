// The Czech, Russian and Ukrainian processors: one family built three times
// (TLangProcCzech, TLangProcRussian, TLangProcUkrainian over
// TLangProcSlavic). They reduce inflected forms to headwords by rules whose
// data comes from the language's rule file (lct_rules.h): a longest-match
// search walks the text word by word, tries every combination of rules and
// rule data on each word, confirms the candidates in the dictionary group
// and ranks what it found (best last).
//
// Ownership: a processor owns its rule data, its tables and form lists; a
// search's state (TSlavicSearch) lives on the caller's stack for one call.
// Threads: the rule data is written only by Open, before the registry hands
// the processor out; searches run at once on the GUI thread and the pop-up
// worker thread, each in its own state, and every query to the group is
// made under the dictionary-access lock (LockDicAccess). IsBusy answers true
// while any search or web-search thread runs, so the registry does not free
// the processor under a running thread. `alt2` is an atomic flag that every
// walk rewrites. The processor owns its web-search threads' owner
// (TSearchLongestWordExt); Chinese and Japanese text goes to the standard
// processor's character search (cjk_search.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "langproc/langproc_base.h"
#include "langproc/lct_rules.h"

class MatchArray;
class TLangProcGroup;
class TSearchLongestWordExt;

// Rule bits of one candidate (the low bits of the search flags).
namespace slavic_rule {
constexpr uint32_t kHyphenDrop = 0x1;
constexpr uint32_t kHyphenBefore = 0x2;
constexpr uint32_t kHyphenAfter = 0x4;
constexpr uint32_t kHyphenSpace = 0x8;
constexpr uint32_t kPhrase = 0x10;
constexpr uint32_t kIrregular = 0x40;
constexpr uint32_t kHyphenDash = 0x200;
constexpr uint32_t kHyphenAll = 0x20F;
constexpr uint32_t kSuffix = 0x1000;
constexpr uint32_t kApostrophe = 0x8000;
constexpr uint32_t kUserForm = 0x10000;
constexpr uint32_t kHushing = 0x20000;
constexpr uint32_t kSentenceMark = 0x40000;
constexpr uint32_t kVowelDrop = 0x80000;
constexpr uint32_t kVowelInsert = 0x100000;
constexpr uint32_t kVowelChange = 0x200000;
constexpr uint32_t kConsonant = 0x400000;
constexpr uint32_t kAppend = 0x800000;
constexpr uint32_t kSuperlative = 0x1000000;
constexpr uint32_t kNegation = 0x2000000;
constexpr uint32_t kPrefix = 0x4000000;
// Search switches.
constexpr uint32_t kNumbered = 0x08000000;
constexpr uint32_t kBeforeWord = 0x10000000;
constexpr uint32_t kSteppedOver = 0x20000000;
constexpr uint32_t kFirstExact = 0x40000000;
constexpr uint32_t kWholeText = 0x80000000;
}  // namespace slavic_rule

// Argument word of one candidate: the rule data it uses.
inline uint32_t SlavicArgument(uint32_t level, uint32_t append, uint32_t prefix, uint32_t position, uint32_t map) {
    return (level & 0xFF) | (append & 0xFF) << 8 | (prefix & 0xFF) << 16 | (position & 0xF) << 24 | (map & 0xF) << 28;
}

// The state of one candidate search.
struct TSlavicSearch {
    TLangProcGroup* group = nullptr;
    uint32_t rules = 0;  // permitted rules
    bool whole_text = false;
    bool numbered = false;
    const char16_t* word = nullptr;         // start of the current word in the text
    const char16_t* furthest = nullptr;     // furthest text position any candidate consumed
    const char16_t* last_hyphen = nullptr;  // last hyphen seen by the copy
    std::u16string phrase;                  // earlier words, ending in a space, or empty
    int step = 0;                           // words stepped so far in this walk
    uint32_t current_flags = 0;             // of the base match being extended
    int phrase_words = 0;
    std::unordered_map<std::u16string, int> cache;  // candidate -> prefix answer
    MatchArray* exact = nullptr;
    MatchArray* prefix = nullptr;
    MatchArray* plain = nullptr;
    MatchArray* numbered_list = nullptr;
};

class TLangProcSlavic : public TLangProcBase {
public:
    enum class Language { kCzech, kRussian, kUkrainian };

    explicit TLangProcSlavic(Language language);
    ~TLangProcSlavic() override;

    // Reads the rule file, names "SrchPat.ctt" as the search table and
    // loads the main table; true when the main table loaded (a missing rule
    // file leaves the rules empty).
    bool Open() override;
    // True while a search runs or a web-search thread of this processor
    // does.
    bool IsBusy() override;
    const char16_t* GetLocaleName() override;
    // The word walk (Walk) with the permitted rules, switches, group and
    // prefix-answer cache of `cs`; the cache is handed back filled.
    int SearchCandidates(COMPARE_STRUCT* cs, const char16_t* text, int pos, char16_t* phrase,
                         MatchArray* out) override;
    int SearchLongest(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos, uint32_t flags,
                      MatchArray* matches) override;
    // Handed to the processor's own web-search owner.
    int StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request, MatchArray* matches,
                       uint32_t* thread_id, TWebSearchCallback callback, void* data,
                       TWebSearchCounter** counter) override;
    int WebSearchCommand(int command, intptr_t arg) override;
    __tnstrW GetSearchText(const char16_t* text) override { return __tnstrW(text); }
    bool SplitBigrams(const char16_t* text, tnstrW_vec& list) override;
    bool UsesPopupRuleBit() override { return true; }
    bool OpenIrregularForms() override;

    Language GetLanguage() const { return language_; }
    bool IsCyrillic() const { return language_ != Language::kCzech; }
    // Rule bits every search of this language may use.
    uint32_t LanguageMask() const;
    const char16_t* RuleFileName() const;
    const TLctRules& Rules() const { return rules_; }
    // Replaces the rule data by the file's (tests and tools); false when it
    // cannot be read.
    bool LoadRules(const char16_t* path);
    bool Alt2() const { return alt2_; }

    // The word walk from `text`: answers the length of the span up to the
    // last step with exact headwords, 0 for none, -1 when a lookup failed.
    int Walk(TSlavicSearch& cs, const char16_t* text, int pos, std::u16string& phrase, MatchArray* out);
    // Makes one candidate of the current word under `rules` with the data
    // `arg` selects and confirms it; false only when the group failed.
    bool CompareStd(TSlavicSearch& cs, uint32_t rules, uint32_t arg, uint32_t* result);
    // Orders the matches by this family's ranking, best last.
    static void Rank(MatchArray& matches);

private:
    class BusyScope;
    int WordSearch(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos, uint32_t flags,
                   MatchArray* matches);
    int RunCombinations(TSlavicSearch& cs);
    bool Confirm(TSlavicSearch& cs, const std::u16string& text, uint32_t rules, uint32_t result);
    int Lookup(TSlavicSearch& cs, const std::u16string& text);
    void ReadAlt2(TLangProcGroup* group);

    std::unique_ptr<TSearchLongestWordExt> web_;
    Language language_;
    TLctRules rules_;
    std::atomic<bool> alt2_{true};
    // Whether the profile's resolution added a user form list (opened with
    // the irregular forms).
    std::atomic<bool> profile_word_list_{false};
    std::atomic<int> running_{0};
};

class TLangProcCzech : public TLangProcSlavic {
public:
    TLangProcCzech() : TLangProcSlavic(Language::kCzech) {}
};

class TLangProcRussian : public TLangProcSlavic {
public:
    TLangProcRussian() : TLangProcSlavic(Language::kRussian) {}
};

class TLangProcUkrainian : public TLangProcSlavic {
public:
    TLangProcUkrainian() : TLangProcSlavic(Language::kUkrainian) {}
};

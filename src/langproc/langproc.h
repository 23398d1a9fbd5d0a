// TLangProc: the abstract language processor. A processor turns words and
// text positions of one language into the forms under which dictionaries
// store them (key texts "key TAB word") and finds the headwords that running
// text stands for. This header also holds the text-position helpers
// (JoinKeyWord, ParsePosPrefix, FindWordAtPos, GetWordAtPos).
//
// Ownership: processors are created, counted and deleted by the registry
// (langproc_man.h); callers never construct them. A processor owns its two
// character tables and its two form lists.
// Threads: a processor is shared by every dictionary and group of its
// language; the pop-up worker thread and the GUI thread use it at once.
// Key forming works in per-call storage, the main table and the key
// character map are read-only after Open, the search table is swapped under
// a lock, and the form lists lock themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "dictionary/dic_lang_proc.h"
#include "dictionary/kstr.h"
#include "foundation/encodings.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "langproc/cc_table.h"

class MatchArray;
class TLangProcGroup;  // langproc_group.h
class TLangProcProfile;
struct COMPARE_STRUCT;
struct TWebSearchRequest;
class TWebSearchThread;
class TWebSearchCounter;

// Event callback of a web search: (thread, event code, argument, data).
using TWebSearchCallback = int (*)(TWebSearchThread* thread, int code, intptr_t arg, void* data);

class TLangProc : public DicLangProc {
public:
    class TIrregDicManager;

    TLangProc();
    virtual ~TLangProc();
    TLangProc(const TLangProc&) = delete;
    TLangProc& operator=(const TLangProc&) = delete;

    // 1: loads the processor's tables and rule files; true when they loaded.
    virtual bool Open() = 0;
    // 2: true while background work (web-search threads) runs.
    virtual bool IsBusy();
    // 3: locale name such as u"en-US".
    virtual const char16_t* GetLocaleName() = 0;
    // 4: the key text of a word: the word itself when it holds a TAB, else
    // JoinKeyWord(word, Normalize(word)).
    __tnstrW MakeKey(const char16_t* word) override;
    // 5: the word mapped unit by unit through the main table, units mapping
    // to 0 dropped; the word unchanged without a main table.
    __tnstrW Normalize(const char16_t* word) override;
    // 6: folds `text` in place through the search table; answers its new
    // terminating NUL, or null (text unchanged) without text or table.
    char16_t* NormalizeForSearch(char16_t* text) override;
    // The search's reference (the registry's count, as AddRefLangProc).
    void AddRef() override;
    void Release() override;
    // 7: the main table's label; empty without a main table.
    virtual const char16_t* GetTableName();
    // 8: the word (or run of words) at `pos`; see langproc_base.h.
    virtual bool GetWordRange(const char16_t* text, int pos, int* start, int* end, int* context, bool extend,
                              int count, bool allow_non_word) = 0;
    // 9: the word span at `pos` for the list view.
    virtual bool GetWordSpan(const char16_t* text, int pos, int* start, int* end, bool extend, int count) = 0;
    // 10: index of a sentence end within the first `limit` units, or -1.
    virtual int FindSentenceEnd(const char16_t* text, int limit, bool last) = 0;
    // 11: candidate search of one longest-match step.
    virtual int SearchCandidates(COMPARE_STRUCT* cs, const char16_t* text, int pos, char16_t* phrase,
                                 MatchArray* out) = 0;
    // 12: stop words separated by ';'.
    virtual const char16_t* GetStopWords() = 0;
    // 13: longest headword span at `pos`: its length in units from `text`,
    // 0 for nothing, -1 for a dictionary error.
    virtual int SearchLongest(TLangProcGroup* group, const char16_t* text, const char16_t* context, int pos,
                              uint32_t flags, MatchArray* matches) = 0;
    // 14: answers 1 when a web-search thread was started.
    virtual int StartWebSearch(TLangProcGroup* group, const TWebSearchRequest* request, MatchArray* matches,
                               uint32_t* thread_id, TWebSearchCallback callback, void* data,
                               TWebSearchCounter** counter);
    // 15: command 3 cancels the web search of thread `arg`.
    virtual int WebSearchCommand(int command, intptr_t arg);
    // 16
    virtual __tnstrW GetSearchText(const char16_t* text);
    // 17: overlapping two-character pieces of `text`.
    virtual bool SplitBigrams(const char16_t* text, tnstrW_vec& list);
    // 18: whether pop-up searches add the rule bit 0x2000000.
    virtual bool UsesPopupRuleBit();
    // 19: opens the irregular-form list (reloading changed files).
    virtual bool OpenIrregularForms();

    // Loads the main table from `path`; false (and no main table) on failure.
    bool LoadMainTable(const char16_t* path);
    // (Re)loads the search table from the search-table path.
    bool LoadSearchTable();

    // Irregular-form list (first) and user form list (second).
    void AddWordForm(const char16_t* word, const char16_t* form);
    void AddIrregularFile(const char16_t* path);
    void AddUserFormFile(const char16_t* path);
    void CloseIrregularForms();
    bool LookupIrregular(const char16_t* word, __tnstrW& form);
    TIrregDicManager& IrregularForms() { return *irreg_; }
    TIrregDicManager& UserForms() { return *user_forms_; }

    // Key character map: applied to every character of a word before it is
    // encoded as dictionary key bytes, and after key bytes are decoded. Null
    // is identity. Dictionaries and groups keep GetCodeContext() while they
    // hold a reference to the processor.
    CodeMapFunc GetCodeToKey() const { return key_map_.to_key; }
    CodeMapFunc GetKeyToCode() const { return key_map_.from_key; }
    const CodeContext* GetCodeContext() const { return &key_map_; }

    TLangProcProfile* GetProfile() const { return profile_; }
    bool IsIrregularByWord() const { return irreg_by_word_; }
    const __tnstrW& GetMainTablePath() const { return main_path_; }
    const __tnstrW& GetSearchTablePath() const { return search_path_; }
    bool HasSearchTable() const;

protected:
    void SetSearchTablePath(const char16_t* path) { search_path_ = path; }
    void SetKeyCharMap(CodeMapFunc to_key, CodeMapFunc to_code) {
        key_map_.to_key = to_key;
        key_map_.from_key = to_code;
    }
    void SetProfile(TLangProcProfile* profile) { profile_ = profile; }
    void SetIrregularByWord(bool on) { irreg_by_word_ = on; }
    // Runs `add` (which resolves the profile's form files and adds them to
    // the lists) on the first call and again only after the profile or its
    // settings generation changed: resolving costs a settings read and
    // several file checks, and searches open the lists at every step. The
    // lists' own check of their files' times stays with every open. Calls
    // from several threads wait for the one that adds.
    void AddProfileFormFiles(TLangProcProfile* profile, const std::function<void()>& add);

private:
    TLangProcProfile* profile_ = nullptr;
    __tnstrW main_path_;
    std::unique_ptr<TLPTable> main_table_;
    CodeContext key_map_;
    __tnstrW search_path_;
    mutable std::mutex search_mutex_;
    std::shared_ptr<const TLPTable> search_table_;
    std::unique_ptr<TIrregDicManager> irreg_;
    std::unique_ptr<TIrregDicManager> user_forms_;
    bool irreg_by_word_ = false;
    std::mutex form_files_mutex_;
    bool form_files_added_ = false;  // the two below name the last addition
    TLangProcProfile* form_files_profile_ = nullptr;
    uint64_t form_files_generation_ = 0;
};

// key TAB word; word TAB word when the key is empty.
__tnstrW JoinKeyWord(const char16_t* word, const char16_t* key);

// With *pos == -1: reads the leading decimal digits into *pos (0 when there
// are none) and skips one ',' after them. Answers the text after what was
// read; any other *pos leaves both unchanged.
const char16_t* ParsePosPrefix(const char16_t* text, int* pos);

// The start of the word that holds *pos (or of the last word before it when
// it lies on a separator); *pos becomes relative to that start, and
// *context the start of the word two (else one) before it, or null. Null
// when *pos is not inside the text (nothing changed then).
const char16_t* FindWordAtPos(const char16_t* text, int* pos, const char16_t** context);

// ParsePosPrefix, then FindWordAtPos on the rest.
const char16_t* GetWordAtPos(const char16_t* text, int* pos, const char16_t** context);


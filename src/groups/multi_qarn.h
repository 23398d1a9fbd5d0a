// MultiQarn: a dictionary group opened as one searchable unit: the group's
// open dictionaries (Qarn) in group order, all of one language, the
// language processor that turns typed words into keys for all of them, and
// the group's own search state with one cursor per dictionary. Over it the
// merged word list is defined: each dictionary of a set is positioned at
// its first key not below a word; the smallest current key is the merged
// list's next word, and equal keys of several dictionaries are one merged
// entry (the lower dictionary index first). The language processors query
// the group through TLangProcGroup.
//
// Edits of one dictionary and the attribute operations across the group
// (placeholder entries "?" in the writable first dictionary that carry marks
// for words of read-only dictionaries) are in group_edits.cpp.
//
// Ownership: the group holds one reference on each of its dictionaries and
// one on its processor; closing a dictionary releases its reference, and the
// processor is released when the group becomes empty.
// Threads: the GUI thread and the pop-up search's worker use a group; the
// dictionaries' files are guarded by each dictionary's reader/writer lock.
// The lookups that use the group's own cursors (every lookup called without
// a state, and all queries of the language processors, which may come from
// the worker) take the group's cursor lock first, then a dictionary's
// reader side; edits take only the dictionary's writer side. A thread that
// walks the group at length passes a state of its own (NewSearchParam).
// Open and close on the GUI thread only.
// Results: 0 / -1 for operations, 1 / 0 / -1 for lookups; the failing
// dictionary's index is kept for GetError.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "dictionary/hit_batch.h"
#include "dictionary/qarn.h"
#include "foundation/flex_array.h"
#include "foundation/string_list.h"
#include "foundation/strings.h"
#include "groups/dic_set.h"
#include "groups/multi_search_param.h"
#include "langproc/langproc.h"
#include "langproc/langproc_group.h"

class kstr;

// The headword prefix walk that look-up while typing runs over a group.
inline constexpr uint32_t kModeHeadwordPrefix = 0x1001;

// The group's dictionaries; removing an item gives back the group's
// reference instead of deleting it.
class TMultiDicArray : public FlexObjectArray<Qarn> {
public:
    TMultiDicArray() : FlexObjectArray<Qarn>(100, true) {}
    ~TMultiDicArray() override { FreeAll(); }
    void DeleteItem(void* item) override { static_cast<Qarn*>(item)->Release(); }
};

class MultiQarn : public TLangProcGroup, public MultiWordGroup {
public:
    static constexpr int kErrTooMany = 10;
    static constexpr int kErrLanguage = 30;
    static constexpr int kMaxDics = 100;

    MultiQarn();
    ~MultiQarn() override;
    MultiQarn(const MultiQarn&) = delete;
    MultiQarn& operator=(const MultiQarn&) = delete;

    // A stand-in for a file that is missing (error 1, flag bit 0 clear);
    // none here, so the open fails.
    virtual Qarn* SubstituteDic(const char16_t* file, int index) { return nullptr; }

    // --- opening and closing ---------------------------------------------
    // index -1 appends. flags and shared id go to CreateQarn unchanged.
    int Open(int index, const char16_t* file, const char16_t* epwFile, const char16_t* gaijiTable,
             const char16_t* fileLinkPath, uint32_t flags, const char16_t* sharedId);
    Qarn* OpenDic(const char16_t* file, const char16_t* epwFile, const char16_t* gaijiTable,
                  const char16_t* fileLinkPath, int index, uint32_t flags, const char16_t* sharedId);
    int Close(int n);
    void CloseAll();
    int TempCloseAll();
    int GetError() override;
    int GetErrorDic() override { return lastIndex; }
    // A state bound to the group (the caller owns it); null when empty.
    TMultiAllSearchParam* NewSearchParam();

    int Count() const { return dics_.Count(); }
    Qarn* Dic(int i) const { return i >= 0 && i < dics_.Count() ? dics_[i] : nullptr; }
    TMultiAllSearchParam& OwnSearch() { return search_; }
    const CodeContext* codeContext() const { return codeContext_; }
    bool IsReadOnly(int i) const;

    // --- merged lookups ----------------------------------------------------
    int SearchAt(const char16_t* word, int n, AllSearchParam* cursor);
    int ReadWordAt(const char16_t* word, Japa* outEntry, int n);
    int FindFirstDic(const char16_t* word, int32_t targetFlags);
    int Exists(const char16_t* word, Japa* outEntry, DicSet set);
    int CheckPrefix(const char16_t* word, DicSet set);
    int SearchNearest(const char16_t* word, __tnstrW* outWord, Japa* outEntry, DicSet set,
                      TMultiAllSearchParam* state = nullptr);
    int FindExactParam(const char16_t* word, Japa* outEntry, DicSet set, TMultiAllSearchParam* state);
    int FindExact(const char16_t* word, Japa* outEntry, DicSet set);
    bool CollectWords(const char16_t* text, tnstrW_vec& outList, DicSet set);
    bool CollectHashWords(const char16_t* text, tnstrW_vec& outList, DicSet set);
    int CountExact(const char16_t* word, DicSet set, int32_t targetFlags);
    int FindDicOfTextPos(const char16_t* word, int field, int pos, int len, DicSet set, const char16_t* shownText,
                         int* outOffset);

    // --- stepwise searches (group_search.cpp) -----------------------------
    // A null state is the group's own. Steps answer 1 a hit, 0 none yet
    // (call again), -1 error (lastIndex names the dictionary), -2 the end.
    // Starts every dictionary's cursor; with a threaded state each cursor
    // gets its own clone of `regexp`. 0, or -1 at the first refusal.
    int InitSearch(const char16_t* text, uint32_t mode, QarnRegExp* regexp, TMultiAllSearchParam* state = nullptr);
    int InitIncSearch(const char16_t* text, TMultiAllSearchParam* state = nullptr);
    int InitAllSearch(const char16_t* text, TMultiAllSearchParam* state = nullptr);
    int JumpSearch(const char16_t* word, bool backward, bool includeWord, TMultiAllSearchParam* state = nullptr);
    int NextSearchStep(__tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state = nullptr);
    int PrevSearchStep(__tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state = nullptr);
    // The same steps, taken at once: appends the words of up to `maxHits`
    // hits to `hits`, in the order the steps give them (with their
    // dictionary and, merged, the number of dictionaries holding each), and
    // answers how many. The batch ends early where a step would answer 0,
    // so a call returns as soon as a step does; 0, -1 and -2 as the steps,
    // when it added none (-1 also after some: they stay in `hits`). With a
    // threaded state it takes every hit the workers have queued.
    int NextSearchHits(HitBatch* hits, int maxHits, DicSet set, TMultiAllSearchParam* state = nullptr);
    int PrevSearchHits(HitBatch* hits, int maxHits, DicSet set, TMultiAllSearchParam* state = nullptr);
    int NextSearch(__tnstrW* outWord, Japa* outEntry, DicSet set);
    int NextWordAfter(const char16_t* word, __tnstrW* outWord);
    int PrevWordBefore(const char16_t* word, __tnstrW* outWord);
    // Hundredths of a percent of the index blocks walked.
    int GetProgress(DicSet set, TMultiAllSearchParam* state = nullptr);
    int32_t SetMergeFlags(int32_t flags) { return search_.SetMergeFlags(flags); }

    // --- edits (group_edits.cpp) -----------------------------------------
    int Record(const char16_t* word, Japa* entry, int n);
    int Update(const char16_t* word, Japa* entry, int n);
    int UpdateRaw(const char16_t* word, Japa* entry, int n);
    int Erase(const char16_t* word, int n);
    int Rename(const char16_t* oldWord, const char16_t* newWord, int n);
    // Dictionary n's change scope (QarnBase::BeginChange / CommitChange):
    // several edits of one dictionary committed as one. CommitChange
    // answers 0, or -1 with the error kept for GetError; keep false undoes
    // the scope's edits.
    void BeginChange(int n);
    int CommitChange(int n, bool keep = true);
    uint8_t GetAttr(const char16_t* word);
    // The number of changes; with `failed`, the first writable dictionary
    // whose write failed (-1 when none did) goes there.
    int SetAttrAll(const char16_t* word, uint8_t bits, int* failed = nullptr);
    int ResetAttrAll(const char16_t* word, uint8_t bits, int* failed = nullptr);
    // Writes `level` under `mask` into the attribute byte of the word in
    // every dictionary of the set; the number of changes, `failed` as above.
    int SetLevelAll(const char16_t* word, uint8_t level, uint8_t mask, DicSet set, int* failed = nullptr);
    int ChangeAttrBits(const char16_t* word, uint8_t setBits, uint8_t clearBits, DicSet set);
    int ChangeAttrBitsAll(const char16_t* word, uint8_t setBits, uint8_t clearBits);
    int ChangeAttr(const char16_t* word, uint8_t bits, bool set, uint8_t oldAttr);
    // Erases the first dictionary's placeholder of the word when it adds
    // nothing to the read-only dictionaries; -2 when nothing was done.
    int CleanPlaceholder(const char16_t* word);

    // --- group-wide services (group_edits.cpp) ---------------------------
    int LangProcSearch(const char16_t* text, const char16_t* context, int pos, uint32_t flags, MatchArray* matches);
    int StartWebSearch(const TWebSearchRequest* request, MatchArray* matches, uint32_t* threadId,
                       TWebSearchCallback callback, void* data, TWebSearchCounter** counter);
    int WebSearchCommand(int command, intptr_t arg);
    bool OpenIrregularForms() override;
    void CloseIrregularForms();
    bool LookupIrregularForm(const char16_t* word, __tnstrW& out);
    bool ThreadUpAll();
    void ThreadDownAll();
    void SetFastMode(bool on);
    bool SetLoadFilter(uint32_t bits, bool set);
    int CountTargets(int32_t flags) const;
    int32_t GetTargetMask(int32_t flags) const;
    int FindFirstTarget(int32_t flags) const;
    int FindDicByPath(const char16_t* path) const;
    // The first dictionary whose folders (its own, its link folder, then
    // `extraFolder`) hold the linked file, never reaching out of them with
    // ".."; -1 when none does.
    int FindLinkedFile(const char16_t* name, const char16_t* extraFolder, __tnstrW& out) const;
    bool HasSpecialDic() const;
    // Services of the group's shared internet dictionaries.
    int SendPendingEdits();
    int SyncSharedDics(bool force);
    bool HasOnlineDic() const;
    int SetOnlineFlag(uint8_t value);

    // --- TLangProcGroup ----------------------------------------------------
    TLangProc* GetLangProc() override { return langProc; }
    int CheckPrefix(const char16_t* text) override { return CheckPrefix(text, DicSet::All()); }
    bool CollectHashWords(const char16_t* text, tnstrW_vec& words) override {
        return CollectHashWords(text, words, DicSet::All());
    }
    bool CollectWords(const char16_t* key, tnstrW_vec& words) override {
        return CollectWords(key, words, DicSet::All());
    }
    bool LookupIrregular(const char16_t* word, __tnstrW& form) override { return LookupIrregularForm(word, form); }

    // --- MultiWordGroup ----------------------------------------------------
    __tnstrW HeadingName(int dictionary) override;
    const CodeContext* Context(int dictionary) override;
    MultiWordHighlight* Highlight(int dictionary) override;
    // Sets the span mode of every dictionary's highlight words.
    void SetHLDicFlag(bool value);

    int error = 0;
    int lastIndex = -1;
    // Walks started by InitSearch, for diagnostics (how often typing
    // started a search of the group).
    std::atomic<int> searchStarts{0};

protected:
    // The processor's key form of a word (the word itself without one).
    __tnstrW KeyForm(const char16_t* word) const;
    const CodeContext* KeyContext() const;
    bool Selected(const DicSet& set, int i) const { return i >= 0 && i < Count() && set.Has(i); }
    bool Collect(const char16_t* text, tnstrW_vec& outList, DicSet set, bool hashOnly);
    // The state a call works on: `state`, or the group's own, which `hold`
    // then keeps locked for the rest of the call.
    TMultiAllSearchParam* StateFor(TMultiAllSearchParam* state, std::unique_lock<std::recursive_mutex>& hold);
    // The same, bound to the group's dictionaries, for calls that start a walk.
    TMultiAllSearchParam* BoundStateFor(TMultiAllSearchParam* state, std::unique_lock<std::recursive_mutex>& hold);
    int Step(bool backward, __tnstrW* outWord, Japa* outEntry, DicSet set, TMultiAllSearchParam* state);
    int StepHits(bool backward, HitBatch* hits, int maxHits, DicSet set, TMultiAllSearchParam* state);
    // One step of the merged walk: 1 with the word's key in `merged`.
    int MergedStep(bool backward, kstr& merged, Japa* outEntry, const DicSet& set, TMultiAllSearchParam& state);
    // Steps dictionary i's cursor to its next hit under its reader lock (a
    // few blocks at most): the step's answer.
    int AdvanceCursor(int i, bool backward, Japa* into, TMultiAllSearchParam& state);
    // The same for a caller that holds the dictionary's reader lock.
    static int StepCursor(Qarn* d, AllSearchParam* cursor, bool backward, Japa* into);
    // The dictionaries still in the walk (those the set leaves out are out
    // from then on), the last of them in `last`.
    int LiveCount(const DicSet& set, TMultiAllSearchParam& state, int* last);
    // The one dictionary left in the walk when it needs its next hit, else -1.
    int LoneLive(const DicSet& set, TMultiAllSearchParam& state);
    // Steps that dictionary's cursor into `hits` (at most `room`) under one
    // taking of its reader lock, while each step gives a hit with a key: the
    // hits added (-1 when memory fails), the last step's answer in `r`.
    int LoneHits(int live, bool backward, HitBatch* hits, int room, TMultiAllSearchParam& state, int* r);
    // Takes dictionary i's step answer `r` into the merge (its key and entry
    // for a hit): 1 to go on, else what the merged step answers.
    int FinishAdvance(int i, int r, const uint8_t* key, const Japa& entry, TMultiAllSearchParam& state);
    // The cursor of dictionary i when the threaded walk still takes its
    // hits (its walk block noted for the progress), else null (a dictionary
    // the set leaves out is out of the walk from then on).
    AllSearchParam* LiveCursor(int i, const DicSet& set, TMultiAllSearchParam& state);
    int ThreadedStep(__tnstrW* outWord, Japa* outEntry, const DicSet& set, TMultiAllSearchParam& state);
    int ThreadedHits(HitBatch* hits, int maxHits, const DicSet& set, TMultiAllSearchParam& state);
    // The merged word after (or before) `word`: 1 into outWord, else 0.
    int Neighbour(const char16_t* word, bool backward, __tnstrW* outWord);

    TMultiDicArray dics_;
    // Guards the cursors of search_ (see Threads above).
    std::recursive_mutex cursor_lock_;
    TMultiAllSearchParam search_;
    TLangProc* langProc = nullptr;
    const CodeContext* codeContext_ = nullptr;
};

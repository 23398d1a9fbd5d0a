/*
 * Lets a group of dictionaries answer as one. Open checks each dictionary and inserts it into the
 * group's order, and lookups over a DicSet visit its members in that order, then compare, count or
 * merge what was found. The first dictionary fixes the language that later ones must share.
 * Lookups through the group's own cursors in search_ take cursor_lock_ first and a dictionary's
 * read lock second; keep that order, or two threads can block each other. lastIndex leads GetError
 * to the dictionary that a failed call was working on.
 */
#include "groups/multi_qarn.h"

#include <cstring>
#include <set>
#include <string>

#include "dictionary/japa_merge.h"
#include "dictionary/kstr.h"
#include "dictionary/rw_lock.h"
#include "foundation/logs.h"
#include "foundation/path_utils.h"
#include "langproc/langproc_man.h"

namespace {

constexpr int kCollectHitLimit = 500;
constexpr int kCollectFewWords = 10;
constexpr int kErrFileNotFound = 1;

bool HasTab(const char16_t* text) { return text && std::u16string_view(text).find(u'\t') != std::u16string_view::npos; }

}  // namespace

// --- opening and closing ---------------------------------------------------

MultiQarn::MultiQarn() = default;

MultiQarn::~MultiQarn() {
    search_.Unbind();
    CloseAll();
    if (langProc) {
        ReleaseLangProc(langProc);
        langProc = nullptr;
    }
}

bool MultiQarn::IsReadOnly(int i) const {
    Qarn* d = Dic(i);
    return d && (d->open_mode() & QarnBase::kReadOnly) != 0;
}

Qarn* MultiQarn::OpenDic(const char16_t* file, const char16_t* epwFile, const char16_t* gaijiTable,
                         const char16_t* fileLinkPath, int index, uint32_t flags, const char16_t* sharedId) {
    // -3 lies outside the indexes GetError accepts, so a full group reports kErrTooMany and not
    // some dictionary's error.
    lastIndex = -3;
    if (Count() >= kMaxDics) {
        error = kErrTooMany;
        return nullptr;
    }
    lastIndex = index;
    Qarn* dic = CreateQarn(file, epwFile, gaijiTable, fileLinkPath, flags, sharedId, &error, 0, -1);
    if (!dic) {
        if (error == kErrFileNotFound && !(flags & kQarnReadOnly)) dic = SubstituteDic(file, index);
        if (!dic) return nullptr;
    }
    if (Count() > 0) {
        const DicHeader* first = Dic(0)->header();
        const DicHeader* mine = dic->header();
        // Only the low byte of the processor id must agree: 0x0105 and 0x0205 may share a group,
        // 0x0105 and 0x0106 may not. A missing header on either side also refuses the dictionary.
        if (!first || !mine || (first->LangProcId() & 0xFF) != (mine->LangProcId() & 0xFF)) {
            error = kErrLanguage;
            dic->Close();
            dic->Release();
            return nullptr;
        }
    }
    if (auto* proc = static_cast<TLangProc*>(dic->lang_proc())) {
        __tnstrW irregular = ChangeFileExt(file, u"irg");
        if (FileExists(irregular)) proc->AddIrregularFile(irregular);
        __tnstrW user_forms = ChangeFileExt(file, u"twl");
        if (FileExists(user_forms)) proc->AddUserFormFile(user_forms);
    }
    return dic;
}

int MultiQarn::Open(int index, const char16_t* file, const char16_t* epwFile, const char16_t* gaijiTable,
                    const char16_t* fileLinkPath, uint32_t flags, const char16_t* sharedId) {
    Qarn* dic = OpenDic(file, epwFile, gaijiTable, fileLinkPath, index, flags, sharedId);
    if (!dic) return -1;
    // The group takes its own reference, so the processor stays usable after the dictionary that
    // brought it is closed. While none has been supplied, each Open tries again.
    if (!langProc) {
        langProc = static_cast<TLangProc*>(dic->lang_proc());
        if (langProc) AddRefLangProc(langProc);
        codeContext_ = dic->code_context();
    }
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    // An index outside 0..Count() appends: with three dictionaries, -1 and 7 both become 3.
    if (index < 0 || index > Count()) index = Count();
    if (dics_.Insert(index, dic) != 0) {
        error = kDicErrNoMemory;
        dic->Close();
        dic->Release();
        return -1;
    }
    search_.Bind(this);
    return 0;
}

int MultiQarn::Close(int n) {
    // CloseAll already holds this lock when it calls here, so the mutex has to be recursive.
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    TraceLogPrintf("%s:%d", "MultiQarn::Close", 317);
    Qarn* dic = Dic(n);
    if (!dic) return -1;
    // The group's own cursors hold block buffers of this dictionary; they
    // must not outlive it.
    search_.Unbind();
    dic->Close();
    dics_.Delete(n);
    if (Count() == 0) {
        if (langProc) ReleaseLangProc(langProc);
        langProc = nullptr;
        codeContext_ = nullptr;
    } else {
        search_.Bind(this);
    }
    return 0;
}

void MultiQarn::CloseAll() {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    search_.Unbind();
    while (Count() > 0) Close(0);
}

int MultiQarn::TempCloseAll() {
    int closed = 0;
    for (Qarn* d : dics_) {
        if (d->TempClose(false)) ++closed;
    }
    return closed;
}

int MultiQarn::GetError() {
    // A dictionary's own error goes first, but only if lastIndex names a present member whose
    // error is nonzero; otherwise the group's error is returned.
    if (lastIndex >= 0 && lastIndex < Count() && Dic(lastIndex)->error() != 0) return Dic(lastIndex)->error();
    return error;
}

// The caller owns the returned state. Its cursors are separate from those in search_, so a walk
// with it leaves the group's own position alone.
TMultiAllSearchParam* MultiQarn::NewSearchParam() {
    if (Count() == 0) return nullptr;
    auto* state = new TMultiAllSearchParam(this);
    state->mergeMode = search_.mergeMode;
    state->words.set_mode(search_.words.mode());
    return state;
}

// --- helpers -----------------------------------------------------------------

__tnstrW MultiQarn::KeyForm(const char16_t* word) const {
    if (!word) return __tnstrW(u"");
    return langProc ? langProc->MakeKey(word) : __tnstrW(word);
}

const CodeContext* MultiQarn::KeyContext() const { return codeContext_ ? codeContext_ : DefaultCodeContext(); }

__tnstrW MultiQarn::HeadingName(int dictionary) {
    Qarn* d = Dic(dictionary);
    if (!d) return __tnstrW();
    if (!d->mirror_source().IsEmpty()) return d->mirror_source();
    return __tnstrW(d->GetFileName());
}

const CodeContext* MultiQarn::Context(int dictionary) {
    Qarn* d = Dic(dictionary);
    return d ? d->code_context() : KeyContext();
}

MultiWordHighlight* MultiQarn::Highlight(int dictionary) {
    Qarn* d = Dic(dictionary);
    return d ? d->GetHLDic() : nullptr;
}

void MultiQarn::SetHLDicFlag(bool value) {
    for (int i = 0; i < Count(); ++i)
        if (HighlightDic* hl = Dic(i) ? Dic(i)->GetHLDic() : nullptr) hl->SetSpanMode(value);
}

// --- merged lookups ------------------------------------------------------------

int MultiQarn::SearchAt(const char16_t* word, int n, AllSearchParam* cursor) {
    lastIndex = n;
    Qarn* d = Dic(n);
    if (!d) return -1;
    kstr key(word ? word : u"", KeyContext());
    return d->Search(key.GetKey(), false, cursor);
}

// Returns 1 for an exact match, 0 for none and -1 on failure. The word is turned into its key
// form, and the decoded key where the search landed must equal that form, since a successful
// search alone does not prove a match.
int MultiQarn::ReadWordAt(const char16_t* word, Japa* outEntry, int n) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    Qarn* d = Dic(n);
    AllSearchParam* cursor = search_.Cursor(n);
    if (!d || !cursor) {
        lastIndex = n;
        return -1;
    }
    __tnstrW text = KeyForm(word);
    // Held from the search to the end of the read, so that no writer changes the dictionary
    // between finding the position and reading its record.
    autolock<TReadWriteLockR> hold(d->lock());
    int r = SearchAt(text, n, cursor);
    if (r != 1) return r < 0 ? -1 : 0;
    kstr found(cursor->found.key, KeyContext());
    const char16_t* current = found.GetWide();
    if (!current || std::u16string_view(current) != text.view()) return 0;
    if (outEntry && d->ReadRecord(outEntry, cursor) < 0) return -1;
    return 1;
}

// Group order decides which dictionary wins. -1 stands both for no match and for a failed lookup,
// and a failure ends the scan before later dictionaries are tried.
int MultiQarn::FindFirstDic(const char16_t* word, int32_t targetFlags) {
    for (int i = 0; i < Count(); ++i) {
        if (!Dic(i)->IsTarget(targetFlags)) continue;
        int r = ReadWordAt(word, nullptr, i);
        if (r == 1) return i;
        if (r < 0) {
            lastIndex = i;
            return -1;
        }
    }
    return -1;
}

int MultiQarn::Exists(const char16_t* word, Japa* outEntry, DicSet set) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    const __tnstrW text = KeyForm(word);  // kstr does not own its source
    kstr key(text.c_str(), KeyContext());
    const uint8_t* bytes = key.GetKey();
    if (!bytes) return 0;
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i)) continue;
        // The first hit ends the scan, so later dictionaries add nothing to outEntry. A negative
        // answer counts as not found.
        if (Dic(i)->ReadKey(bytes, outEntry, search_.Cursor(i)) >= 1) return 1;
    }
    return 0;
}

// Tells how `word` continues as a headword: 3 if it is complete or a TAB follows, 2 for a space,
// '|' or 's', 1 for another character, 0 for no match and -1 on failure. Each dictionary
// contributes only the key where its search lands. For "car", the key "car" gives 3, "car park"
// and "cars" give 2, and "carbon" gives 1.
int MultiQarn::CheckPrefix(const char16_t* word, DicSet set) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    if (!word || !word[0]) return 0;
    __tnstrW text(word);
    if (!HasTab(word) && langProc) text = langProc->Normalize(word);
    // A processor whose table drops every character leaves nothing that
    // could begin a headword.
    if (text.IsEmpty()) return 0;
    kstr key(text.c_str(), KeyContext());
    const uint8_t* bytes = key.GetKey();
    if (!bytes) return -1;
    const size_t length = key.KeyLength();
    // The character after the prefix decides. Key bytes code characters
    // relative to the one before, so it is read from the decoded key.
    kstr prefix_back(bytes, KeyContext());
    const size_t units = SafeStrLen(prefix_back.GetWide());
    int result = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i)) continue;
        Qarn* d = Dic(i);
        AllSearchParam* cursor = search_.Cursor(i);
        autolock<TReadWriteLockR> hold(d->lock());
        int r = d->Search(bytes, false, cursor);
        if (r < 0) {
            // Lack of memory costs only this dictionary's answer; any other failure ends the
            // check.
            if (d->error() == kDicErrNoMemory) {
                TraceLogPrintf("!!!! DICERR_MEMORY : i=%d", i);
                continue;
            }
            lastIndex = i;
            return -1;
        }
        if (r != 1) continue;
        const uint8_t* current = cursor->found.key;
        // The length test comes first, so memcmp does not read past the end of a shorter key.
        if (std::strlen(reinterpret_cast<const char*>(current)) < length || std::memcmp(current, bytes, length) != 0)
            continue;
        kstr found(current, KeyContext());
        const char16_t* wide = found.GetWide();
        char16_t next = wide && SafeStrLen(wide) > units ? wide[units] : 0;
        // 3 cannot be bettered and returns at once; below, 2 replaces an earlier 1, but 1 never
        // replaces a 2.
        if (next == 0 || next == u'\t') return 3;
        if (next == u' ' || next == u'|' || next == u's') {
            result = 2;
        } else if (result == 0) {
            result = 1;
        }
    }
    return result;
}

int MultiQarn::SearchNearest(const char16_t* word, __tnstrW* outWord, Japa* outEntry, DicSet set,
                             TMultiAllSearchParam* state) {
    std::unique_lock<std::recursive_mutex> cursors(cursor_lock_, std::defer_lock);
    state = BoundStateFor(state, cursors);
    const int n = Count();
    state->words.Reset(n);
    state->words.set_mode(state->mergeMode);
    // -1 marks a dictionary not searched, 1 one whose search found no position, and 0 one that
    // offers a candidate. With three dictionaries, a set of 0 and 2, a hit in 0 and none in 2,
    // Take receives 0, -1, 1.
    state->states.assign(static_cast<size_t>(n), -1);
    kstr key(word ? word : u"", KeyContext());
    const uint8_t* bytes = key.GetKey();
    if (!bytes) return -1;
    Japa entry;
    for (int i = 0; i < n; ++i) {
        if (!set.Has(i)) continue;
        Qarn* d = Dic(i);
        AllSearchParam* cursor = state->Cursor(i);
        autolock<TReadWriteLockR> hold(d->lock());
        int r = d->Search(bytes, false, cursor);
        if (r < 0) {
            lastIndex = i;
            return -1;
        }
        if (r != 1) {
            state->states[static_cast<size_t>(i)] = 1;
            continue;
        }
        // The entry is reused, so it is cleared each time; without outEntry no record is read and
        // the key goes in with an empty entry.
        entry.Clear();
        if (outEntry && d->ReadRecord(&entry, cursor) < 0) {
            lastIndex = i;
            return -1;
        }
        state->words.Set(i, cursor->found.key, entry);
        state->states[static_cast<size_t>(i)] = 0;
    }
    kstr merged(KeyContext());
    int same = state->words.Take(merged, outEntry, state->states.data(), bytes, this);
    state->sameCount = same;
    if (outWord) {
        if (same > 0) {
            *outWord = merged.GetWide();
        } else {
            outWord->Clear();
        }
    }
    return same;
}

// Accepts the nearest heading only if it equals `word` as given, with no key form applied.
// outEntry goes into the nearest search, so it may be filled even when the result is 0.
int MultiQarn::FindExactParam(const char16_t* word, Japa* outEntry, DicSet set, TMultiAllSearchParam* state) {
    __tnstrW nearest;
    int r = SearchNearest(word, &nearest, outEntry, set, state);
    if (r <= 0) return r;
    return nearest.view() == std::u16string_view(word ? word : u"") ? 1 : 0;
}

int MultiQarn::FindExact(const char16_t* word, Japa* outEntry, DicSet set) {
    // A local state keeps this lookup from moving the group's own cursors. The merge mode is
    // copied because SearchNearest applies the mode of the state it gets.
    TMultiAllSearchParam state(this);
    state.mergeMode = search_.mergeMode;
    return FindExactParam(word, outEntry, set, &state);
}

// Appends to outList without clearing it; true means this call added a word. `seen` spans the
// dictionaries, so a heading found in two is added once, but words already in the list are not
// checked.
bool MultiQarn::Collect(const char16_t* text, tnstrW_vec& outList, DicSet set, bool hashOnly) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    if (!text) return false;
    const size_t length = SafeStrLen(text);
    std::set<std::u16string> seen;
    bool any = false;
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i)) continue;
        Qarn* d = Dic(i);
        AllSearchParam* cursor = search_.Cursor(i);
        autolock<TReadWriteLockR> hold(d->lock());
        if (!d->EnsureOpenForRead() || !d->StartSearch(text, kModeHeadwordPrefix, nullptr, cursor)) continue;
        int hits = 0;
        int collected = 0;
        for (;;) {
            __tnstrW word;
            int r = d->NextWord(&word, nullptr, cursor);
            if (r == 0) continue;
            if (r != 1) break;
            // Both counts start anew for each dictionary. Hit 501 ends the walk if fewer than 10
            // words were collected by then; with 10 or more it runs to the end.
            if (++hits > kCollectHitLimit && collected < kCollectFewWords) break;
            std::u16string_view w = word.view();
            char16_t next = w.size() > length ? w[length] : 0;
            // The character right after the text decides: for "bank", "bank" and "bank#2" qualify
            // and "banker" does not; with hashOnly just "bank#2" does.
            bool qualifies = hashOnly ? next == u'#' : (next == 0 || next == u'\t' || next == u'#');
            if (!qualifies || !seen.insert(std::u16string(w)).second) continue;
            outList.Add(word.c_str());
            ++collected;
            any = true;
        }
    }
    return any;
}

bool MultiQarn::CollectWords(const char16_t* text, tnstrW_vec& outList, DicSet set) {
    return Collect(text, outList, set, false);
}

bool MultiQarn::CollectHashWords(const char16_t* text, tnstrW_vec& outList, DicSet set) {
    return Collect(text, outList, set, true);
}

// Counts dictionaries, not entries: each adds at most 1, and a failure in one discards the count
// and returns -1.
int MultiQarn::CountExact(const char16_t* word, DicSet set, int32_t targetFlags) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    kstr key(word ? word : u"", KeyContext());
    const uint8_t* bytes = key.GetKey();
    if (!bytes) return -1;
    const bool whole = HasTab(word);
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i) || !Dic(i)->IsTarget(targetFlags)) continue;
        Qarn* d = Dic(i);
        autolock<TReadWriteLockR> hold(d->lock());
        int r = d->Search(bytes, false, nullptr);
        if (r < 0) {
            lastIndex = i;
            return -1;
        }
        if (r != 1) continue;
        const char* current = reinterpret_cast<const char*>(d->position()->key);
        // A word without a TAB is compared with what follows the key's first TAB, so "Bank"
        // matches the key "bank\tBank"; a word with a TAB must equal the whole key.
        if (!whole) {
            // A TAB byte only ever codes a TAB, and the character after it
            // is coded as at the start of a key.
            if (const char* tab = std::strchr(current, '\t')) current = tab + 1;
        }
        if (std::strcmp(current, reinterpret_cast<const char*>(bytes)) == 0) ++count;
    }
    return count;
}

namespace {

const __tnstrW& FieldOf(const Japa& entry, int field) { return field == 1 ? entry.translation : entry.example; }

}  // namespace

// Finds the dictionary behind a position in a merged translation (field 1) or example (2) by
// merging the entries again in group order and walking along the shown text. The range must end
// within one dictionary's part, or the result is -1. With parts "cat" and "dog" shown as
// "cat\ndog", the second part spans 4 to 7, so pos 5 with len 2 gives the second dictionary and
// offset 1. Pos 2 with len 3 ends at 5, past the first part's end at 3, and gives -1.
int MultiQarn::FindDicOfTextPos(const char16_t* word, int field, int pos, int len, DicSet set,
                                const char16_t* shownText, int* outOffset) {
    std::lock_guard<std::recursive_mutex> cursors(cursor_lock_);
    if (outOffset) *outOffset = 0;
    if (field != 1 && field != 2) return -1;
    std::u16string_view shown(shownText ? shownText : u"");
    Japa running;
    bool first = true;
    size_t at = 0;  // displayed position
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i)) continue;
        Japa entry;
        if (Dic(i)->ReadWord(word, &entry, search_.Cursor(i)) != 1) continue;
        // Whatever the merge adds beyond this length is taken as the current dictionary's part.
        const size_t before = FieldOf(running, field).Length();
        running.Merge(entry, u"\n", Dic(i), 0x7FFF0000u, nullptr);
        std::u16string_view part = FieldOf(running, field).view();
        part = before < part.size() ? part.substr(before) : std::u16string_view();
        if (!first) {
            if (!part.empty() && part.front() == u'\n') part.remove_prefix(1);
            ++at;  // the separator shown before this part
        }
        first = false;
        size_t offset = 0;
        bool reached = false;
        for (;;) {
            // Tested before the end check, so a position just behind the last character still
            // belongs to this part.
            if (static_cast<int>(at) == pos) {
                if (outOffset) *outOffset = static_cast<int>(offset);
                if (len < 1) return i;
                reached = true;
            }
            if (offset >= part.size() || at >= shown.size()) break;
            // A shown character that is not in the part moves only `at`: with part "ab" shown as
            // "a-b", position 2 gives offset 1.
            if (shown[at] == part[offset]) ++offset;
            ++at;
        }
        if (reached) return pos + len <= static_cast<int>(at) ? i : -1;
    }
    return -1;
}

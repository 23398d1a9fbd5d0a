// MultiQarn's edits of one dictionary, the attribute operations across the
// group with their placeholder entries, and the services that a group runs
// over all of its dictionaries (multi_qarn.h).
#include <cstdint>

#include "dictionary/japa.h"
#include "dictionary/linked_file_path.h"
#include "dictionary/shared_dic_client.h"
#include "foundation/file_location.h"
#include "foundation/path_utils.h"
#include "groups/multi_qarn.h"

namespace {

constexpr uint8_t kMemoryMark = 0x20;
constexpr uint8_t kMarkBits = 0xE0;

}  // namespace

// --- edits -------------------------------------------------------------------

int MultiQarn::Record(const char16_t* word, Japa* entry, int n) {
    // Set before the index is checked, so lastIndex names the requested dictionary even when the
    // answer is -1.
    lastIndex = n;
    Qarn* d = Dic(n);
    return d ? d->Record(word, entry, true) : -1;
}

int MultiQarn::Update(const char16_t* word, Japa* entry, int n) {
    if (SearchAt(word, n, nullptr) != 1) return -1;
    // A placeholder written to the first dictionary may have become needless. CleanPlaceholder
    // judges the stored entry, not the one passed in; -2 means that it erased nothing, and the
    // normal update goes on.
    if (n == 0 && !IsReadOnly(0) && entry && entry->IsPlaceholder()) {
        int r = CleanPlaceholder(word);
        if (r != -2) return r;
    }
    lastIndex = n;
    return Dic(n)->Update(word, entry);
}

// Like Update, but without the placeholder check and without setting lastIndex itself.
int MultiQarn::UpdateRaw(const char16_t* word, Japa* entry, int n) {
    if (SearchAt(word, n, nullptr) != 1) return -1;
    return Dic(n)->Update(word, entry);
}

int MultiQarn::Erase(const char16_t* word, int n) {
    lastIndex = n;
    Qarn* d = Dic(n);
    return d ? d->Erase(word) : -1;
}

int MultiQarn::Rename(const char16_t* oldWord, const char16_t* newWord, int n) {
    lastIndex = n;
    Qarn* d = Dic(n);
    return d ? d->Rename(oldWord, newWord) : -1;
}

// Reports nothing for a missing dictionary; the caller learns of it when CommitChange answers -1.
void MultiQarn::BeginChange(int n) {
    if (Qarn* d = Dic(n)) d->BeginChange();
}

int MultiQarn::CommitChange(int n, bool keep) {
    Qarn* d = Dic(n);
    if (!d) return -1;
    lastIndex = n;
    return d->CommitChange(keep) ? 0 : -1;
}

// --- attributes ----------------------------------------------------------------

uint8_t MultiQarn::GetAttr(const char16_t* word) {
    uint8_t combined = 0;
    for (Qarn* d : dics_) {
        // Attributes 0x21 and then 0x43 give 0x61: level 1 is kept and mark 0x40 is added. With
        // 0x20 first, no level is set yet, so 0x43 is taken whole and the result is 0x63.
        uint8_t a = d->GetAttr(word);
        // The level comes from the first dictionary that gives one; marks
        // are gathered from all.
        combined |= (combined & 0x0F) == 0 ? a : static_cast<uint8_t>(a & 0xF0);
    }
    return combined;
}

// Erases the first dictionary's placeholder when a read-only dictionary holds the word with the
// same marks, so that the placeholder adds nothing. Answers -2 when there is nothing to erase,
// otherwise the result of Erase. Callers must have checked that dictionary 0 is writable.
int MultiQarn::CleanPlaceholder(const char16_t* word) {
    Qarn* first = Dic(0);
    if (!first) return -2;
    Japa placeholder;
    if (first->ReadWord(word, &placeholder) != 1) return -2;
    // A placeholder with the memory mark stays, because it is the record of that mark (see
    // ChangeAttr).
    if (!placeholder.IsPlaceholder() || (placeholder.attribute & kMemoryMark)) return -2;
    for (int i = 1; i < Count(); ++i) {
        if (!IsReadOnly(i)) continue;
        Japa entry;
        if (Dic(i)->ReadWord(word, &entry) != 1) continue;
        // The level in the low four bits is left out of the comparison: entry 0x43 matches
        // placeholder 0x40.
        if ((entry.attribute & kMarkBits) == (placeholder.attribute & 0xF0)) {
            lastIndex = 0;
            return first->Erase(word);
        }
    }
    return -2;
}

// Answers the sum of the positive results. `failed` receives the index of the first writable
// dictionary that refused, or -1; a refusal by a read-only one is expected and not reported.
int MultiQarn::SetAttrAll(const char16_t* word, uint8_t bits, int* failed) {
    int changed = 0;
    if (failed) *failed = -1;
    for (int i = 0; i < Count(); ++i) {
        int r = Dic(i)->SetAttr(word, bits);
        if (r > 0) changed += r;
        if (r < 0 && failed && *failed < 0 && !IsReadOnly(i)) *failed = i;
    }
    // Changed marks may now equal those of a read-only entry. The clean-up's own result is
    // dropped, so the answer stays the change count.
    if (changed > 0 && Count() > 0 && !IsReadOnly(0)) CleanPlaceholder(word);
    return changed;
}

int MultiQarn::ResetAttrAll(const char16_t* word, uint8_t bits, int* failed) {
    int changed = 0;
    if (failed) *failed = -1;
    for (int i = 0; i < Count(); ++i) {
        int r = Dic(i)->ResetAttr(word, bits);
        if (r > 0) changed += r;
        if (r < 0 && failed && *failed < 0 && !IsReadOnly(i)) *failed = i;
    }
    if (changed > 0 && Count() > 0 && !IsReadOnly(0)) CleanPlaceholder(word);
    return changed;
}

int MultiQarn::ChangeAttrBits(const char16_t* word, uint8_t setBits, uint8_t clearBits, DicSet set) {
    int changed = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i)) continue;
        int r = Dic(i)->ChangeAttrBits(word, setBits, clearBits);
        if (r > 0) changed += r;
    }
    return changed;
}

int MultiQarn::SetLevelAll(const char16_t* word, uint8_t level, uint8_t mask, DicSet set, int* failed) {
    int changed = 0;
    if (failed) *failed = -1;
    for (int i = 0; i < Count(); ++i) {
        if (!set.Has(i)) continue;
        // The whole mask is cleared and the level set within it: level 2 with mask 0x0F passes set
        // bits 0x02 and clear bits 0x0F. This relies on the set bits winning where the two
        // overlap.
        int r = Dic(i)->ChangeAttrBits(word, static_cast<uint8_t>(level & mask), mask);
        if (r > 0) changed += r;
        if (r < 0 && failed && *failed < 0 && !IsReadOnly(i)) *failed = i;
    }
    return changed;
}

int MultiQarn::ChangeAttrBitsAll(const char16_t* word, uint8_t setBits, uint8_t clearBits) {
    int changed = ChangeAttrBits(word, setBits, clearBits, DicSet::All());
    if (changed > 0 && Count() > 0 && !IsReadOnly(0)) CleanPlaceholder(word);
    return changed;
}

// Answers the change count when a dictionary took the change, 0 when a placeholder was recorded
// instead, -2 when no placeholder applies, and -1 when recording it failed.
int MultiQarn::ChangeAttr(const char16_t* word, uint8_t bits, bool set, uint8_t oldAttr) {
    int err = set ? SetAttrAll(word, bits) : ResetAttrAll(word, bits);
    uint8_t newAttr = set ? static_cast<uint8_t>(bits | oldAttr) : static_cast<uint8_t>(oldAttr & ~bits);
    // Despite its name, err is the number of changes; 0 means that no dictionary changed, and only
    // then is a placeholder considered.
    if (err != 0) return err;
    if (Count() < 2 || bits != kMemoryMark || !set || IsReadOnly(0)) return -2;
    bool anyReadOnly = false;
    for (int i = 1; i < Count() && !anyReadOnly; ++i) anyReadOnly = IsReadOnly(i);
    if (!anyReadOnly || Dic(0)->ExistWord(word) != 0) return -2;
    // The mark of a word that only read-only dictionaries hold is kept in
    // the writable first dictionary.
    Japa placeholder;
    placeholder.translation = u"?";
    // Keeps the marks and drops the level: old attribute 0x43 with bit 0x20 set gives 0x63, stored
    // as 0x60.
    placeholder.attribute = static_cast<uint8_t>(newAttr & kMarkBits);
    lastIndex = 0;
    if (Dic(0)->Record(word, &placeholder, true) < 0) return -1;
    return 0;
}

// --- group-wide services -------------------------------------------------------

int MultiQarn::LangProcSearch(const char16_t* text, const char16_t* context, int pos, uint32_t flags,
                              MatchArray* matches) {
    // Without a language processor this search answers -1, while the web search calls below answer
    // 0.
    return langProc ? langProc->SearchLongest(this, text, context, pos, flags, matches) : -1;
}

int MultiQarn::StartWebSearch(const TWebSearchRequest* request, MatchArray* matches, uint32_t* threadId,
                              TWebSearchCallback callback, void* data, TWebSearchCounter** counter) {
    return langProc ? langProc->StartWebSearch(this, request, matches, threadId, callback, data, counter) : 0;
}

int MultiQarn::WebSearchCommand(int command, intptr_t arg) {
    return langProc ? langProc->WebSearchCommand(command, arg) : 0;
}

bool MultiQarn::OpenIrregularForms() { return langProc && langProc->OpenIrregularForms(); }

void MultiQarn::CloseIrregularForms() {
    if (langProc) langProc->CloseIrregularForms();
}

bool MultiQarn::LookupIrregularForm(const char16_t* word, __tnstrW& out) {
    return langProc && langProc->LookupIrregular(word, out);
}

// All or nothing: if dictionary 2 refuses, 1 and 0 are taken down again and the caller must not
// call ThreadDownAll. After true, ThreadDownAll is the counterpart.
bool MultiQarn::ThreadUpAll() {
    for (int i = 0; i < Count(); ++i) {
        if (Dic(i)->ThreadUp()) continue;
        while (--i >= 0) Dic(i)->ThreadDown();
        return false;
    }
    return true;
}

void MultiQarn::ThreadDownAll() {
    for (Qarn* d : dics_) d->ThreadDown();
}

void MultiQarn::SetFastMode(bool on) {
    for (Qarn* d : dics_) d->SetFastMode(!on, on);
}

bool MultiQarn::SetLoadFilter(uint32_t bits, bool set) {
    bool before = false;
    // The answer is that of the last dictionary; an empty group answers false.
    for (Qarn* d : dics_) before = d->SetLoadFilter(bits, set);
    return before;
}

int MultiQarn::CountTargets(int32_t flags) const {
    int n = 0;
    for (Qarn* d : dics_) n += d->IsTarget(flags) ? 1 : 0;
    return n;
}

int32_t MultiQarn::GetTargetMask(int32_t flags) const {
    // Starts full and loses the bits of non-targets, so bits past the dictionary count stay set.
    // With three dictionaries of which only the middle one is a target, the mask is 0xFFFFFFFA.
    uint32_t mask = 0xFFFFFFFFu;
    for (int i = 0; i < Count(); ++i) {
        if (!Dic(i)->IsTarget(flags)) mask &= ~(1u << (i % 32));
    }
    return static_cast<int32_t>(mask);
}

int MultiQarn::FindFirstTarget(int32_t flags) const {
    for (int i = 0; i < Count(); ++i) {
        if (Dic(i)->IsTarget(flags)) return i;
    }
    return -1;
}

int MultiQarn::FindDicByPath(const char16_t* path) const {
    for (int i = 0; i < Count(); ++i) {
        if (PathEquals(Dic(i)->GetFileName(), path)) return i;
    }
    return -1;
}

int MultiQarn::FindLinkedFile(const char16_t* name, const char16_t* extraFolder, __tnstrW& out) const {
    // The dictionaries' own look-up, which never leaves their folders.
    for (int i = 0; i < Count(); ++i) {
        Qarn* d = Dic(i);
        // Group order decides: the first dictionary whose look-up succeeds ends the search, and
        // its index is the answer.
        if (FindLinkedFileAmong(name, d->GetFileName(), d->link_folders().c_str(), extraFolder, 0, out)) return i;
    }
    out.Clear();
    return -1;
}

namespace {

// Null for a shared mode other than 2, and possibly for mode 2 as well, so callers test the result
// before use.
Skylex* InternetClient(Qarn* d) { return d->shared_mode() == 2 ? d->shared_client() : nullptr; }

}  // namespace

// The sum of what was sent; -1 only when nothing was sent and one failed.
int MultiQarn::SendPendingEdits() {
    int sent = 0;
    bool failed = false;
    for (Qarn* d : dics_) {
        Skylex* c = InternetClient(d);
        if (!c) continue;
        int r = c->SendPending();
        if (r > 0) sent += r;
        else if (r < 0) failed = true;
    }
    // A failure beside a success is not reported: results 3 and -1 give 3.
    return sent == 0 && failed ? -1 : sent;
}

int MultiQarn::SyncSharedDics(bool force) {
    for (Qarn* d : dics_) {
        if (Skylex* c = InternetClient(d)) c->SyncIfDue(force);
    }
    // The group's dictionary count, not the number of clients asked to sync; SetOnlineFlag answers
    // the same way.
    return Count();
}

bool MultiQarn::HasOnlineDic() const {
    for (Qarn* d : dics_) {
        Skylex* c = InternetClient(d);
        if (c && c->online) return true;
    }
    return false;
}

int MultiQarn::SetOnlineFlag(uint8_t value) {
    for (Qarn* d : dics_) {
        if (Skylex* c = InternetClient(d)) c->online = value;
    }
    return Count();
}

// Wider than the InternetClient test: any nonzero shared mode counts, with or without a client.
bool MultiQarn::HasSpecialDic() const {
    for (Qarn* d : dics_) {
        if (d->shared_mode() != 0) return true;
    }
    return false;
}

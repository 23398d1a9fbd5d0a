/*
 * Carries one edit of a dictionary entry from finding the word to storing the result.
 * EditWordDialog makes a controller through the installed factory; Edit settles the dictionary and
 * whether the entry is new, EditLocked holds the word's lock, and RunDialog shows the dialog until
 * the result is stored or the user gives up. The dialog and the controller share the working entry
 * through record_, and messages and choices go through the host. Pictures take a shorter path that
 * adds an object to an entry without the edit dialog.
 */
#include "editing/word_editor.h"

#include <cstring>

#include "dictionary/find_str.h"
#include "dictionary/kstr.h"
#include "foundation/seams.h"
#include "groups/multi_qarn.h"
#include "langproc/langproc.h"

// While set, new words default to FixedDicIndex instead of dictionary 0, and Edit asks for a
// dictionary when the word's first one is another.
bool FixedDicFlag = false;
int FixedDicIndex = 0;

namespace {
TJEditorHost* g_host = nullptr;
TJEditorFactory g_factory = nullptr;

// Attribute bit for an entry whose texts were edited. RunDialog sets it if the host wants marking,
// and clears it when it adds an entry.
constexpr int kTextsChanged = 0x40;
constexpr int kErrTooLong = 29;
constexpr int kMsgChangedSame = 0x10000230;
constexpr int kMsgChangedOther = 0x10000231;
constexpr int kMsgChangedAgain = 0x1000022F;
constexpr int kMsgEntryGone = 0x10000232;
constexpr int kMsgEmptyWord = 0x10000228;
constexpr int kErrLongKey = 27;

// Without a processor the word is its own key, as a new word is stored.
__tnstrW HeadwordOf(MultiQarn* group, const char16_t* word) {
    if (TLangProc* proc = group->GetLangProc()) return proc->MakeKey(word);
    // A tab means key and word are joined already, so the text is taken as it stands.
    if (std::u16string_view(word).find(u'\t') != std::u16string_view::npos) return __tnstrW(word);
    return JoinKeyWord(word, nullptr);
}

// Compares the three texts alone; a caller that cares about level, marks or objects must test them
// itself.
bool SameTexts(const Japa& a, const Japa& b) {
    return a.translation.view() == b.translation.view() && a.example.view() == b.example.view() &&
           a.pronunciation.view() == b.pronunciation.view();
}

// Objects must belong to the dictionary they are written to, so this runs before the write.
void SetObjectsOwner(Japa& entry, MultiQarn* group, int index) {
    if (Qarn* dic = group->Dic(index)) entry.objects.SetOwner(dic);
}
}  // namespace

QARN_SEAM("SetJEditorHost", [] { return g_host == nullptr; });
QARN_SEAM("SetJEditorFactory", [] { return g_factory == nullptr; });

TJEditorHost* GetJEditorHost() { return g_host; }
// Returns the previous host so that a caller can put it back. Hosts are borrowed, not deleted
// here.
TJEditorHost* SetJEditorHost(TJEditorHost* host) {
    TJEditorHost* old = g_host;
    g_host = host;
    return old;
}
void SetJEditorFactory(TJEditorFactory factory) { g_factory = factory; }

TJEditor::TJEditor(void* owner, TJEditorHost* host) : owner_(owner), host_(host) {
    // The record points into this object, so what the dialog stores lands directly in working_,
    // word_ and keyword_. A copied controller would still point at the members of the first. Level
    // and memory mark are plain values, which RunDialog converts from and to the attribute byte.
    record_.word = &word_;
    record_.keyword = &keyword_;
    record_.pronunciation = &working_.pronunciation;
    record_.translation = &working_.translation;
    record_.example = &working_.example;
    record_.objects = &working_.objects;
}

TJEditor::~TJEditor() = default;

void TJEditor::Notice(const char16_t* headword) {
    if (owner_) host_->Notify(owner_, headword);
}

// Index -1 means search the group. Returns 0 when nothing was changed, else the result of
// RunDialog.
int TJEditor::Edit(const char16_t* word, int n, const Japa* initial, bool choose) {
    group_ = host_->ActiveGroup();
    if (!group_ || !word) return 0;
    const __tnstrW h = HeadwordOf(group_, word);
    if (group_->Count() == 1) choose = false;
    Japa entry;
    // The initial texts are used just here, so an entry found in a dictionary keeps its own.
    auto startNew = [&](int index) {
        state_ = kNew;
        entry.Clear();
        if (initial) entry.Assign(*initial);
        return EditLocked(h.c_str(), entry, index);
    };
    // A given dictionary is read directly; a word it does not hold opens as new in that same
    // dictionary.
    if (n != -1 && !choose) {
        state_ = group_->ReadWordAt(h.c_str(), &entry, n) == 1 ? kExisting : kNew;
        if (state_ == kNew) entry.Clear();
        return EditLocked(h.c_str(), entry, n);
    }
    __tnstrW nearest;
    Japa found;
    const int r = group_->SearchNearest(h.c_str(), &nearest, &found, DicSet::All());
    // The search also answers with a neighbouring headword, so a different one means the word
    // itself is absent.
    if (nearest.view() != h.view() && !choose) return startNew(FixedDicFlag ? FixedDicIndex : 0);
    state_ = kExisting;
    if (host_->EditInFirstWritable() && n == -1 && !FixedDicFlag && !choose) {
        n = -1;
        // Takes the first writable dictionary that holds the word, else the group's first target.
        // If 0 is read-only and holds the word, and 2 is the target without it, n becomes 2 and
        // the read below starts a new entry there.
        for (int i = 0; i < group_->Count() && n < 0; ++i)
            if (!group_->IsReadOnly(i) && group_->ReadWordAt(h.c_str(), nullptr, i) == 1) n = i;
        if (n < 0) n = group_->FindFirstTarget(8);
        if (n < 0) return startNew(FixedDicFlag ? FixedDicIndex : 0);
    } else {
        n = group_->FindFirstDic(h.c_str(), -1);
        bool mismatch = false;
        if (FixedDicFlag) {
            // For a word first found in dictionary 0 with 2 fixed, this is a mismatch: the user is
            // asked, with 2 passed in as the index.
            mismatch = n != FixedDicIndex;
            n = FixedDicIndex;
        }
        if (r != 1 || mismatch || choose) {
            bool deleted = false;
            if (n < 0) n = 0;
            if (!host_->ChooseDic(owner_, h.c_str(), &n, choose ? 0x100002EB : 0, &deleted)) {
                // The choice can end with the word deleted instead of an index to edit, and the
                // owner still has to hear of that.
                if (deleted) Notice(h.c_str());
                return 0;
            }
        }
    }
    // The chosen dictionary need not hold the word; the entry then changes from existing to new.
    if (group_->ReadWordAt(h.c_str(), &entry, n) != 1) return startNew(n);
    return EditLocked(h.c_str(), entry, n);
}

// Holds the lock on the headword in dictionary n for as long as the dialog is in use. A refused
// lock returns 0 before anything is shown. Code added after LockWord must not return without
// UnlockWord.
int TJEditor::EditLocked(const char16_t* headword, const Japa& entry, int n) {
    if (!group_) group_ = host_->ActiveGroup();
    if (!group_) return 0;
    if (n == -1) {
        if (FixedDicFlag) {
            // Index 3 in a group of 3 dictionaries is out of range and falls back to 0, in the
            // global too.
            if (FixedDicIndex >= group_->Count()) FixedDicIndex = 0;
            n = FixedDicIndex;
        } else {
            n = 0;
        }
    }
    Qarn* dic = group_->Dic(n);
    if (!dic) return 0;
    kstr key(headword, group_->codeContext());
    if (!dic->LockWord(key.GetKey())) return 0;
    int result = RunDialog(headword, entry, n);
    dic->UnlockWord();
    return result;
}

// Returns 0 or the message to show. The limit counts bytes of the key in the group's encoding, not
// characters, and a key that can't be made is refused with the same message.
int TJEditor::CheckInput() const {
    if (word_.IsEmpty()) return kMsgEmptyWord;
    const __tnstrW joined = JoinKeyWord(word_.c_str(), keyword_.c_str());
    kstr key(joined.c_str(), group_->codeContext());
    const uint8_t* bytes = key.GetKey();
    if (!bytes || std::strlen(reinterpret_cast<const char*>(bytes)) > kMaxEditKeyBytes) return kErrLongKey;
    return 0;
}

// Guards against overwriting a change made while the dialog was open. Returns 1 to write, 0 to
// show the dialog again, -1 when the entry is gone. If the digest was A at opening and B is stored
// now, the user is told and merges, then the entry is read again: B once more gives 1, while a
// third value starts another round.
int TJEditor::ChangeCheck(const char16_t* headword, int n, int chosen, const uint8_t digest0[16]) {
    const bool same = chosen == n;
    uint8_t last[16];
    std::memcpy(last, digest0, 16);
    for (int pass = 0;; ++pass) {
        Japa stored;
        const int r = group_->ReadWordAt(headword, &stored, chosen);
        if (r < 0) return 0;
        if (r == 0) return -1;
        uint8_t d[16];
        stored.GetDigest(d);
        if (std::memcmp(d, last, 16) == 0) return 1;
        host_->ShowChanged(!same ? kMsgChangedOther : pass == 0 ? kMsgChangedSame : kMsgChangedAgain);
        std::memcpy(last, d, 16);
        if (host_->Merge(owner_, headword, chosen, &working_) <= 0) return 0;
    }
}

// Each "continue" shows the dialog again with the user's input intact, after reporting
// pendingError. orig, e and n stay as opened; current, working_ and chosen follow the user.
int TJEditor::RunDialog(const char16_t* headword, const Japa& e, int n) {
    const __tnstrW orig(headword);
    __tnstrW current(headword);
    working_.Assign(e);
    uint8_t d0[16];
    // Taken from e, not working_, because the lines below may blank a "?" translation, after which
    // the digest would no longer match the stored entry.
    e.GetDigest(d0);
    SplitHeadword(current.c_str(), &word_, &keyword_);
    if (state_ == kNew && keyword_.IsEmpty()) {
        if (TLangProc* proc = group_->GetLangProc()) keyword_ = proc->Normalize(current.c_str());
    }
    // The low four bits are the level and 0x20 is the memory mark: 0x63 gives level 3, mark on,
    // with the texts-changed bit 0x40 left in working_.
    record_.level = working_.attribute & 0x0F;
    record_.memory = (working_.attribute & 0x20) != 0;
    if (working_.translation.view() == u"?") working_.translation = u"";
    int chosen = n;
    bool modified = false;
    // 0 none, 1 the group's last error, else a message id of our own.
    int pendingError = 0;
    for (;;) {
        if (pendingError == 1) host_->ShowActiveError(owner_);
        else if (pendingError) host_->ShowError(owner_, pendingError, nullptr);
        pendingError = 0;
        const int result = ShowDialog(group_, &chosen, &modified);
        current = JoinKeyWord(word_.c_str(), keyword_.c_str());
        working_.attribute = static_cast<uint8_t>((record_.memory ? 0x20 : 0) | (record_.level & 0x0F) |
                                                  (working_.attribute & kTextsChanged));
        if (result == kEditResultDelete) {
            // An entry not yet stored has nothing to erase, so Delete just closes.
            if (state_ != kExisting) return 0;
            if (!host_->ConfirmDelete(owner_, orig.c_str(), n)) continue;
            // Erases the entry as it was opened, whatever word or dictionary the dialog now shows.
            if (group_->Erase(orig.c_str(), n) != 0) {
                pendingError = 1;
                continue;
            }
            Notice(orig.c_str());
            host_->RecordHistory(orig.c_str(), 1);
            return kEditDeleted;
        }
        if (result != kEditResultOk) return 0;
        if (int refused = CheckInput()) {
            pendingError = refused;
            continue;
        }
        bool copy = false;
        if (state_ == kExisting && chosen != n) {
            // A read-only source can't give up its entry, so the move becomes a copy without
            // asking.
            if (group_->IsReadOnly(n)) {
                copy = true;
            } else {
                int answer = host_->AskMoveOrCopy(owner_);
                if (answer < 0) return 0;
                copy = answer == 1;
            }
            // If the target already holds the word, control falls through to the change check and
            // the update below, so that entry is merged rather than replaced unseen.
            if (group_->ReadWordAt(current.c_str(), nullptr, chosen) != 1) {
                int r = MoveOrRename(orig.c_str(), current.c_str(), e, working_, copy ? -1 : n, chosen);
                if (r != 1) {
                    pendingError = 1;
                    continue;
                }
                Notice(orig.c_str());
                Notice(current.c_str());
                // Erasing after the write means a failure here leaves two entries, never none.
                if (!copy && group_->Erase(orig.c_str(), n) != 0) {
                    // The entry stays in both dictionaries: say so.
                    host_->ShowActiveError(owner_);
                    return kEditCopied;
                }
                if (!copy) {
                    Notice(orig.c_str());
                    host_->RecordHistory(orig.c_str(), 1);
                }
                return copy ? kEditCopied : kEditMoved;
            }
            state_ = kExisting;
        }
        if (state_ == kNew) {
            SetObjectsOwner(working_, group_, chosen);
            working_.attribute &= static_cast<uint8_t>(~kTextsChanged);
            if (group_->Record(current.c_str(), &working_, chosen) == -1) {
                pendingError = 1;
                continue;
            }
            Notice(current.c_str());
            host_->RecordHistory(current.c_str(), 0);
            return kEditAdded;
        }
        if (current.view() != orig.view() && chosen == n) {
            if (MoveOrRename(orig.c_str(), current.c_str(), e, working_, n, chosen) != 1) {
                pendingError = 1;
                continue;
            }
            Notice(orig.c_str());
            Notice(current.c_str());
            return kEditChanged;
        }
        if (host_->MarkChangedTexts() && !SameTexts(working_, e)) working_.attribute |= kTextsChanged;
        if (SkipChangeCheck()) return kEditChanged;
        // A changed headword in the same dictionary has returned above, so orig and current differ
        // here only when the target is another dictionary.
        const __tnstrW target = chosen == n ? orig : current;
        int check = ChangeCheck(target.c_str(), n, chosen, d0);
        if (check == 0) continue;
        if (check < 0) {
            // Erased meanwhile: OK on the next showing adds it back.
            state_ = kNew;
            pendingError = kMsgEntryGone;
            continue;
        }
        if (group_->Update(target.c_str(), &working_, chosen) == -1) {
            pendingError = 1;
            continue;
        }
        // Completes a move onto an entry the target already held. A copy leaves the source alone.
        if (chosen != n && !copy && group_->Erase(orig.c_str(), n) == 0) {
            Notice(orig.c_str());
            host_->RecordHistory(orig.c_str(), 1);
        }
        Notice(target.c_str());
        host_->RecordHistory(target.c_str(), 2);
        return kEditChanged;
    }
}

// Returns 1 when done, 2 when the group reports the entry as too long, 0 for other failures. With
// s equal to t it renames within one dictionary; otherwise it writes to t and leaves s untouched,
// so a copy can pass -1.
int TJEditor::MoveOrRename(const char16_t* o, const char16_t* w, const Japa& oldEntry, Japa& newEntry, int s,
                           int t) {
    SetObjectsOwner(newEntry, group_, t);
    auto failed = [&] { return group_->GetError() == kErrTooLong ? 2 : 0; };
    if (s != t) {
        // The target is written first; the caller erases the source after.
        const bool existed = group_->ReadWordAt(w, nullptr, t) == 1;
        if ((existed ? group_->Update(w, &newEntry, t) : group_->Record(w, &newEntry, t)) == -1) return failed();
        Notice(w);
        host_->RecordHistory(w, existed ? 2 : 0);
        return 1;
    }
    // Erase, rename and the new body are one change of the dictionary.
    group_->BeginChange(t);
    const int r = RenameInPlace(o, w, oldEntry, newEntry, t);
    // A failed step undoes the steps before it (the error stays).
    if (group_->CommitChange(t, r == 1) != 0 && r == 1) return failed();
    if (r != 1) return r;
    Notice(o);
    Notice(w);
    // History kinds are 0 added, 1 deleted and 2 changed, so a rename is kept as a deletion and an
    // addition.
    host_->RecordHistory(o, 1);
    host_->RecordHistory(w, 0);
    return 1;
}

int TJEditor::RenameInPlace(const char16_t* o, const char16_t* w, const Japa& oldEntry, Japa& newEntry, int t) {
    auto failed = [&] { return group_->GetError() == kErrTooLong ? 2 : 0; };
    // An entry already under the new name is erased first and so replaced. The caller's open
    // change lets a later failure bring it back.
    if (group_->ReadWordAt(w, nullptr, t) == 1 && group_->Erase(w, t) != 0) return 0;
    if (group_->Rename(o, w, t) == -1) return 0;
    // An unchanged body needs no second write. Attributes 0x23 and 0x33 differ by 0x10 alone,
    // which the mask ignores. Objects on either side force the write.
    const bool sameBody = !objectsChanged && oldEntry.objects.Count() == 0 && newEntry.objects.Count() == 0 &&
                          ((oldEntry.attribute ^ newEntry.attribute) & ~0x10) == 0 && SameTexts(oldEntry, newEntry);
    if (sameBody) return 1;
    return group_->Update(w, &newEntry, t) == -1 ? failed() : 1;
}

bool TJEditor::PasteImageToEntry(int n, const char16_t* word, bool choose) {
    group_ = host_->ActiveGroup();
    if (!group_ || !word) return false;
    if (choose) {
        if (FixedDicFlag) n = FixedDicIndex;
        if (!host_->ChoosePasteDic(owner_, word, &n)) return false;
    }
    // The dictionary must be settled before pasting, because the object is made for it.
    Qarn* dic = group_->Dic(n);
    if (!dic) return false;
    JLink* object = host_->PasteClipboardObject(dic);
    if (!object) return false;
    return AddObjectToEntry(n, word, object);
}

bool TJEditor::AddObjectToEntry(int n, const char16_t* word, JLink* object) {
    // Takes ownership at once, so the early returns delete the object.
    std::unique_ptr<JLink> owned(object);
    if (!group_) group_ = host_->ActiveGroup();
    if (!group_ || !word || !owned || !group_->Dic(n)) return false;
    const __tnstrW h = HeadwordOf(group_, word);
    Japa entry;
    const bool existed = group_->ReadWordAt(h.c_str(), &entry, n) == 1;
    if (!existed) entry.Clear();
    if (entry.objects.Add(owned.get()) < 0) return false;
    // Released after Add succeeds, when the entry owns the object; a refused object is still
    // deleted here.
    owned.release();
    const int r = existed ? group_->Update(h.c_str(), &entry, n) : group_->Record(h.c_str(), &entry, n);
    if (r == -1) {
        host_->ShowActiveError(owner_);
        // True also after a failed store, whose error has just been shown, so the result does not
        // prove that the entry was written.
        return true;
    }
    Notice(h.c_str());
    host_->RecordHistory(h.c_str(), existed ? 2 : 0);
    return true;
}

bool PastePictureToEntry(void* owner, const char16_t* word) {
    if (!g_factory || !g_host || !word || !*word) return false;
    std::unique_ptr<TJEditor> editor = g_factory(owner);
    // Index 0 is just the starting value for the choice; a fixed dictionary replaces it.
    return editor && editor->PasteImageToEntry(0, word, true);
}

int EditWordDialog(void* owner, const char16_t* word, int index, const Japa* initial, bool choose,
                   bool bringToFront) {
    if (!g_factory || !g_host) return 0;
    // One controller serves one call and is destroyed on return. The result 0 covers a cancelled
    // edit as well as a missing host or factory.
    std::unique_ptr<TJEditor> editor = g_factory(owner);
    if (!editor) return 0;
    editor->bringToFront = bringToFront;
    return editor->Edit(word, index, initial, choose);
}

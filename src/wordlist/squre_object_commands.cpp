// The page's commands on an entry's attached objects: insert and paste a
// new object into the entry of the search word (121, 122, 521, 254-256),
// copy, cut and delete the selected object (251, 250, 252), edit the
// entry's objects (160), retitle one (249) and run one of its verbs
// (200-220), all but the last two through InsertObject. An object leaves
// its own dictionary's record first and the shown entry only once that was
// written; an object added is written into its dictionary before the list
// shows it.
//
// Threads: GUI thread only.
#include "dictionary/jlink.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "dictionary/file_link_view.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "history/custom_history.h"
#include "langproc/langproc.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/squ_menu.h"
#include "wordlist/squre.h"

namespace {

// Capture parts from here up are attached objects: part 18 is the entry's object number 2.
constexpr int kFirstObject = 16;
// The action that writes the object into a word's record. The other actions used here are 1, which
// copies the object to the clipboard, and 3, which does neither and leaves just the removal.
constexpr int kAddToEntry = 10;
constexpr uint32_t kMsgDeleteObject = 0x100001E1;
constexpr uint32_t kMsgObjectUpdated = 0x100002AF;
// Menu ids 200 to 220 become the object's own verbs 0 to 20 by subtraction.
constexpr int kFirstVerb = 200;
constexpr int kLastVerb = 220;

// The object kind the registration dialog adds for a source.
int PendingKind(int source, bool link) {
    switch (source) {
    case SquEntryServices::kFromClipboard: return link ? 6 : 5;
    case SquEntryServices::kNewOle: return 1;
    case SquEntryServices::kNewFileLink: return 2;
    case SquEntryServices::kNewEmbeddedFile: return 3;
    default: return 0;
    }
}

// Holds the process-wide entry-edit lock for one object edit; a second
// edit while one runs is refused.
class EntryEditLock {
public:
    // held_ must read the old value before locked_ is set; with the order turned round no lock
    // would be held.
    EntryEditLock() : held_(!locked_) { locked_ = true; }
    ~EntryEditLock() {
        // A refused lock must leave the flag alone, or the end of the refused edit would open the
        // lock of the one still running.
        if (held_) locked_ = false;
    }
    EntryEditLock(const EntryEditLock&) = delete;
    EntryEditLock& operator=(const EntryEditLock&) = delete;
    bool held() const { return held_; }

private:
    // One flag for all instances, a plain bool because the code runs on a single thread.
    static inline bool locked_ = false;
    bool held_;
};

// An object's own menu items into the page's menu.
class MenuTargetLinkMenu : public LinkMenu {
public:
    explicit MenuTargetLinkMenu(SquMenuTarget& target) : target_(target) {}
    void InsertItem(int position, const char16_t* text, int command_id, bool enabled) override {
        target_.InsertItem(position, text, command_id, enabled);
    }

private:
    SquMenuTarget& target_;
};

}  // namespace

void Squre::ShowDicError(Qarn* dictionary) {
    if (dictionary)
        ShowErrorMessage(uiMain ? uiMain->GetHandle() : hwnd, dictionary->error(), dictionary->GetFileName(), nullptr);
}

// The main window's key comes first, then the input's own text. With neither the word is empty,
// which leads InsertObject to the registration dialog.
__tnstrW Squre::SearchWord() const {
    if (uiMain) return uiMain->GetWordKey();
    return wordInput ? wordInput->GetKeyText() : __tnstrW();
}

// A word that some dictionary of the group already holds is used unchanged, so it is not turned
// into a key twice. Otherwise the group's language processor makes the key, and without a
// processor the word itself serves.
__tnstrW Squre::ObjectKey(const char16_t* word) const {
    if (!word || !*word || !group) return __tnstrW();
    // The search word is a stored key when it came from the list.
    for (int i = 0; i < group->Count(); ++i)
        if (group->Dic(i)->ExistWord(word) == 1) return __tnstrW(word);
    TLangProc* processor = group->GetLangProc();
    return processor ? processor->MakeKey(word) : __tnstrW(word);
}

// Picks the dictionary for a new object. A group of one needs no question when there is a key, nor
// does a word held by exactly one dictionary. With none or several holding it the user chooses,
// starting from the remembered dictionary. -1 means no valid choice. The group must exist.
int Squre::ObjectTarget(const __tnstrW& key) {
    QObject* owner = uiMain ? uiMain->GetHandle() : hwnd;
    int preset = EntryServices().RememberedDictionary();
    if (preset < 0 || preset >= group->Count()) preset = 0;
    if (!key.IsEmpty() && group->Count() == 1) return 0;
    int holding = 0;
    int first = -1;
    for (int i = 0; !key.IsEmpty() && i < group->Count(); ++i) {
        if (group->Dic(i)->ExistWord(key.c_str()) != 1) continue;
        if (first < 0) first = i;
        ++holding;
    }
    if (holding == 1) return first;
    const int chosen = EntryServices().ChooseDictionary(owner, group.get(), key.c_str(), preset);
    return chosen >= 0 && chosen < group->Count() ? chosen : -1;
}

// Flag 0x01 removes the source object after the action and 0x04 asks for a link. So 0x3E1 removes,
// 0x3E2 does not, and 0x3E6 pastes as a link. Returns 1 when the work was done, 0 when it was
// refused, cancelled or failed.
int Squre::InsertObject(int flags, int source, int line, int object, int action, const char16_t* word) {
    if (!group) return 0;
    SquEntryServices& services = EntryServices();
    QObject* owner = uiMain ? uiMain->GetHandle() : hwnd;
    const bool link = (flags & 0x04) != 0;

    Japa* sourceEntry = nullptr;
    JLink* sourceObject = nullptr;
    // Source 2 is an object already shown in the list, named by line and object number; for other
    // sources those two arguments are not used.
    if (source == 2) {
        sourceEntry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
        if (!sourceEntry || object < 0 || object >= sourceEntry->objects.Count()) return 0;
        sourceObject = sourceEntry->objects.Get(object);
    }

    if (action == kAddToEntry) {
        const __tnstrW key = ObjectKey(word);
        const int target = ObjectTarget(key);
        if (target < 0) return 0;
        Qarn* dictionary = group->Dic(target);
        if (key.IsEmpty()) {
            // No word to add to: the registration dialog adds the object.
            services.SetPendingObjectKind(PendingKind(source, link));
            return uiMain && uiMain->EditWord(false, target, nullptr, nullptr, 0, 0) ? 1 : 0;
        }
        Japa stored;
        // FindWord answers 1 for a stored word, 0 for a new one and a negative number for an
        // error. The same answer later chooses between Update and Record, and the kind of history
        // entry.
        const int exists = dictionary->FindWord(key.c_str(), &stored);
        if (exists < 0) {
            ShowDicError(dictionary);
            return 0;
        }
        // An object from the list is cloned for the target dictionary, so the original stays with
        // its own entry; other sources have the services build one. Without an object nothing has
        // been written yet, and the method just leaves.
        JLink* made = sourceObject ? sourceObject->CloneFor(dictionary)
                                   : services.MakeObject(owner, source, link, dictionary);
        if (!made) return 0;
        stored.objects.Add(made);
        const int written = exists == 1 ? dictionary->Update(key.c_str(), &stored)
                                        : dictionary->Record(key.c_str(), &stored, true);
        if (written != 0) {
            ShowDicError(dictionary);
            return 0;
        }
        // History and list follow only after the write succeeded, so neither shows an object that
        // the dictionary does not hold.
        EditHistory().Record(key.c_str(), exists == 1 ? TEditHistory::kUpdate : TEditHistory::kNew);
        UpdateWord(key.c_str(), 0);
    } else if (action == 1 && (!sourceObject || sourceObject->CopyToClipboard(owner) <= 0)) {
        // A failed copy ends the command here, before the removal below; a cut therefore never
        // deletes an object that did not reach the clipboard.
        return 0;
    }

    if (!(flags & 0x01) || !sourceObject) return 1;
    // The source leaves its own dictionary first, the shown entry after.
    Qarn* dictionary = OwnerDic(group.get(), sourceObject);
    if (!dictionary) return 0;
    kstr key(pool.Word(top + line), dictionary->code_context());
    // The record is addressed by a key in the dictionary's own code and by the object's id. A word
    // that gives no key counts as an error, and 0 means nothing was deleted, so the shown entry
    // stays as it is.
    const int removed = key.GetKey() ? dictionary->DeleteObject(key.GetKey(), sourceObject->id()) : -1;
    if (removed < 0) {
        ShowDicError(dictionary);
        return 0;
    }
    if (removed == 0) return 0;
    // The selection names its object by number, and deleting one shifts the numbers after it, so
    // the capture is ended first.
    CancelCapture();
    sourceEntry->objects.Delete(object);
    RefreshLine(top + line);
    return 1;
}

// Returns true only when the dialog's changes were written. The lock covers the whole edit, so a
// second call while the dialog is open returns false at once.
bool Squre::EditEntryObjects(int line, int n) {
    Japa* entry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
    if (!entry || n < 0 || n >= entry->objects.Count()) return false;
    Qarn* dictionary = OwnerDic(group.get(), entry->objects.Get(n));
    if (!dictionary) return false;
    EntryEditLock lock;
    if (!lock.held()) return false;
    const __tnstrW word(pool.Word(top + line));
    // n counts objects of the shown line, which may hold objects of several dictionaries. The id
    // finds the same object in the stored record, where its position can differ.
    const uint32_t id = entry->objects.Get(n)->id();
    // The dialog works on the dictionary's own record, not the merged line.
    Japa stored;
    const int found = dictionary->FindWord(word.c_str(), &stored);
    if (found != 1) {
        if (found < 0) ShowDicError(dictionary);
        return false;
    }
    QObject* owner = uiMain ? uiMain->GetHandle() : hwnd;
    if (!EntryServices().EditObjects(owner, &stored.objects, dictionary, stored.objects.FindById(id))) return false;
    if (dictionary->Update(word.c_str(), &stored) != 0) {
        ShowDicError(dictionary);
        return false;
    }
    EditHistory().Record(word.c_str(), TEditHistory::kUpdate);
    UpdateWord(word.c_str(), 0);
    return true;
}

bool Squre::RetitleObject(int line, int n) {
    Japa* entry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
    if (!entry || n < 0 || n >= entry->objects.Count()) return false;
    JLink* object = entry->objects.Get(n);
    Qarn* dictionary = OwnerDic(group.get(), object);
    if (!dictionary) return false;
    __tnstrW title = object->title();
    if (!EntryServices().EditObjectTitle(uiMain ? uiMain->GetHandle() : hwnd, title)) return false;
    kstr key(pool.Word(top + line), dictionary->code_context());
    // Only the title is written, by key and id, not the whole record. The shown object gets the
    // new title after the dictionary has accepted it; 0 means nothing was changed there, and the
    // list keeps the old title.
    const int answer = key.GetKey() ? dictionary->SetObjectTitle(key.GetKey(), object->id(), title.c_str()) : -1;
    if (answer < 0) {
        ShowDicError(dictionary);
        return false;
    }
    if (answer == 0) return false;
    object->title() = title;
    SetStatusById(kMsgObjectUpdated, -1, -1, -1);
    RefreshLine(top + line);
    return true;
}

// The answer says whether the id belongs here, not whether the command succeeded: a cancelled
// delete still returns true. Without a valid selection on an object it returns false for any id.
bool Squre::ObjectCommand(int id) {
    if (!capture || capture->part < kFirstObject || !capture->ValidSelection()) return false;
    const int line = capture->item;
    const int n = capture->part - kFirstObject;
    if (id >= kFirstVerb && id <= kLastVerb) {
        Japa* entry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
        if (entry && n < entry->objects.Count())
            entry->objects.Get(n)->DoCommand(view ? view->Window() : nullptr, id - kFirstVerb);
        return true;
    }
    switch (id) {
    case kCmdObjectEdit: EditEntryObjects(line, n); return true;
    case 249: RetitleObject(line, n); return true;
    case kCmdObjectCut: InsertObject(0x3E1, 2, line, n, 1, nullptr); return true;
    case kCmdCopySelection: InsertObject(0x3E2, 2, line, n, 1, nullptr); return true;
    case kCmdObjectDelete:
        // Deleting uses the same removal as cutting, but action 3 passes by the clipboard, so the
        // question is asked first.
        if (ShowMessageBox(hwnd, GetResText(kMsgDeleteObject), u"", kMbYesNo | kMbIconQuestion) == kIdYes)
            InsertObject(0x3E1, 2, line, n, 3, nullptr);
        return true;
    default: return false;
    }
}

// Like ObjectCommand, returns true for an id it handles even if the insertion was cancelled or
// failed. Line and object are -1 because these sources have no object in the list.
bool Squre::InsertCommand(int id) {
    const __tnstrW word = SearchWord();
    switch (id) {
    case kCmdNewFileLink: InsertObject(0x3E2, SquEntryServices::kNewFileLink, -1, -1, kAddToEntry, word.c_str()); return true;
    case kCmdEmbedFile:
        InsertObject(0x3E2, SquEntryServices::kNewEmbeddedFile, -1, -1, kAddToEntry, word.c_str());
        return true;
    case kCmdPasteAs: {
        int chosen = 0;
        if (!uiMain || !uiMain->SelectPasteFormat(&chosen)) return true;
        InsertObject(0x3E2, SquEntryServices::kFromClipboard, -1, -1, kAddToEntry, word.c_str());
        return true;
    }
    case kCmdPasteObject:
    case kCmdPasteOleLink:
        InsertObject(id == kCmdPasteOleLink ? 0x3E6 : 0x3E2, SquEntryServices::kFromClipboard, -1, -1, kAddToEntry,
                     word.c_str());
        return true;
    default: return false;
    }
}

void Squre::ShowObjectMenu(JLink* object, int x, int y) {
    if (!object || !view) return;
    ObjectMenuState state;
    state.kind = object->kind();
    state.canCopy = object->KindFlagD() != 0;
    state.canChangeLink = object->KindFlagE() != 0;
    // The lambda keeps a bare pointer to the object, so the object must live until the menu has
    // been built.
    ObjectMenuFiller fill = [object](SquMenuTarget& target, int position, int first) {
        MenuTargetLinkMenu menu(target);
        return object->AddToMenu(&menu, position, first) != 0;
    };
    view->ShowPopupMenu(BuildObjectMenu(state, fill), x, y);
}

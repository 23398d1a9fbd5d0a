// The page's attached objects beyond drawing: one selected from the
// keyboard, opened, edited in place and written back into its entry, and
// the notifications of objects open for editing (message 0x0622).
//
// OLE has no stand-in here: OLE objects keep their bytes and refuse to
// open, so their edit records and notifications are reached by tests only.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include "dictionary/jlink.h"
#include "dictionary/qarn.h"
#include "foundation/error_messages.h"
#include "wordlist/edit_obj_list.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squre.h"

namespace {

constexpr uint8_t kKindOle = 1;
constexpr int kFirstObject = 16;
constexpr uint32_t kMsgObjectUpdated = 0x100002AF;
constexpr uint32_t kMsgObjectWordAdded = 0x100002B0;

}  // namespace

// Finds which dictionary of the group an object belongs to by comparing the DicOwner part of each.
// A null group or object, or an owner outside the group, gives null, so callers check the result
// before writing.
Qarn* OwnerDic(MultiQarn* group, const JLink* object) {
    for (int i = 0; group && object && i < group->Count(); ++i) {
        Qarn* dictionary = group->Dic(i);
        if (dictionary && static_cast<DicOwner*>(dictionary) == object->dictionary()) return dictionary;
    }
    return nullptr;
}

bool Squre::OpenObject(int line, int n, int flags) {
    Japa* entry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
    if (!entry || n < 0 || n >= entry->objects.Count()) return false;
    JLink* object = entry->objects.Get(n);
    int record = -1;
    if (object->kind() == kKindOle && editObjs) {
        // The record is made before the command runs, since notifications look their object up in
        // this list. If opening fails, the record is taken out again by the index kept here.
        record = editObjs->Add(pool.Word(top + line), object);
        InvalidateView();
    }
    const bool opened = object->DoCommand(view ? view->Window() : nullptr, (flags | 0x8000)) != 0;
    if (!opened && record >= 0) editObjs->RemoveAt(record);
    return opened;
}

bool Squre::OpenCurrentObject() {
    Japa* entry = IsPoolLine(cursor) ? EntryOf(top + cursor) : nullptr;
    if (!entry || entry->objects.Count() == 0) return false;
    int n = 0;
    // An object selected on the cursor's line is the one opened; with the selection elsewhere or
    // on text, it is the entry's first.
    if (capture && capture->item == cursor && capture->part >= kFirstObject) n = capture->part - kFirstObject;
    return OpenObject(cursor, n, 0);
}

// Steps -3 and -2 go to the previous and next object, -1 ends the selection, and 0 or more names
// an object directly. With three objects the parts are 16 to 18: -3 does nothing at 16, -2 nothing
// at 18, and -2 with no object selected goes to 16.
void Squre::SelectObjectByKey(int step) {
    Japa* entry = IsPoolLine(cursor) ? EntryOf(top + cursor) : nullptr;
    if (!entry) return;
    TMouseCapture* c = Capture();
    const int count = entry->objects.Count();
    const int area = c->item == cursor ? c->part : -1;
    int next;
    if (step == -3) {
        if (area <= kFirstObject) return;
        next = area - 1;
    } else if (step == -2) {
        if (area >= kFirstObject + count - 1) return;
        next = area < kFirstObject ? kFirstObject : area + 1;
    } else if (step == -1) {
        c->EndSelection();
        return;
    } else {
        if (step >= count || area == kFirstObject + step) return;
        next = kFirstObject + step;
    }
    DrawScope scope(this);
    // The old selection is ended while the capture still names it; only then do the new line and
    // part go in, and that single item is drawn.
    c->EndSelection();
    c->item = cursor;
    c->part = next;
    c->anchor = c->end = 0;
    Draw4PosInfo record;
    InitHitInfo(&record, next);
    DrawLine(cursor, pool.Word(top + cursor), true, entry, kLineDraw | kLineItemOnly | 0x8, &record);
}

// True when the left button stays down for the whole time, false as soon as it is let go. Events
// must be processed in the loop, because Qt updates the button state from them; the short sleep
// keeps the wait from using a full processor core.
bool Squre::WaitMouseHold(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void Squre::EditObject(int line, int area) {
    if (area < kFirstObject) return;
    if (capture) capture->CancelCapture();
    Japa* entry = IsPoolLine(line) ? EntryOf(top + line) : nullptr;
    if (!entry || area - kFirstObject >= entry->objects.Count()) return;
    JLink* object = entry->objects.Get(area - kFirstObject);
    // An object of kind 0 is turned away before the wait, so a press on it does not hold up the
    // page.
    if (object->kind() == 0 || !WaitMouseHold()) return;
    Qarn* dictionary = OwnerDic(group.get(), object);
    // Goes into Edit by address and is read again afterwards, so Edit can withdraw the permission
    // to save. Nothing is written unless it is still true.
    bool writable = dictionary && !dictionary->IsReadOnly();
    if (!object->Edit(view ? view->Window() : nullptr, &writable) || !writable || !dictionary) return;
    const __tnstrW word(pool.Word(top + line));
    if (dictionary->Update(word.c_str(), entry) != 0) {
        ShowErrorMessage(uiMain ? uiMain->GetHandle() : nullptr, dictionary->error(), dictionary->GetFileName(), nullptr);
        return;
    }
    UpdateWord(word.c_str(), 0);
}

// Writes an edited object back under its headword. The record is read anew from the dictionary,
// because the word may have changed or gone while the object was open.
bool Squre::SaveObject(const char16_t* headword, JLink* object) {
    if (!headword || !object) return false;
    Qarn* dictionary = OwnerDic(group.get(), object);
    if (!dictionary) return false;
    void* owner = uiMain ? uiMain->GetHandle() : nullptr;
    Japa stored;
    const int found = dictionary->FindWord(headword, &stored);
    if (found < 0) {
        ShowErrorMessage(owner, dictionary->error(), dictionary->GetFileName(), nullptr);
        return false;
    }
    uint32_t message;
    int answer;
    if (found == 1) {
        message = kMsgObjectUpdated;
        // An id the record already has is not added a second time.
        if (stored.objects.FindById(object->id()) < 0) stored.objects.Add(object->CloneFor(nullptr));
        answer = dictionary->Update(headword, &stored);
    } else {
        message = kMsgObjectWordAdded;
        // The word is no longer in the dictionary, so it is recorded again with this object alone.
        Japa fresh;
        fresh.objects.Add(object->CloneFor(dictionary));
        answer = dictionary->Record(headword, &fresh, true);
    }
    if (answer != 0) {
        ShowErrorMessage(owner, dictionary->error(), dictionary->GetFileName(), nullptr);
        return false;
    }
    SetStatusById(message, -1, -1, -1);
    UpdateWord(headword, 0);
    InvalidateView();
    return true;
}

void Squre::SaveEdit(int index) {
    if (!editObjs || index < 0 || index >= editObjs->Count()) return;
    // The flags go before the save. After notification 1 has saved, a closing notification 2 finds
    // no flag set and only removes the record, instead of saving twice.
    editObjs->SetFlags(index, editObjs->Flags(index) & ~(kEditObjChanged | kEditObjSaved | kEditObjInPlace));
    const __tnstrW word(editObjs->Word(index));
    SaveObject(word.c_str(), editObjs->Object(index));
}

// Finds the edit record by the object and acts on the kind: 0 marks it changed, 1 saves, 2 saves
// if a flag is set and forgets it, 4 repaints. Unknown objects and kinds are ignored, and the
// answer is 1 in every case.
intptr_t Squre::OnOleNotify(int kind, intptr_t oleItem) {
    const int i = editObjs ? editObjs->Find(oleItem) : -1;
    switch (kind) {
        case 0:
            if (i < 0) break;
            InvalidateView();
            editObjs->SetFlags(i, editObjs->Flags(i) | kEditObjChanged);
            break;
        case 1:
            if (i < 0) break;
            editObjs->SetFlags(i, editObjs->Flags(i) | kEditObjSaved);
            SaveEdit(i);
            break;
        case 2:
            if (i < 0) break;
            InvalidateView();
            if (editObjs->Flags(i) & (kEditObjChanged | kEditObjSaved | kEditObjInPlace)) SaveEdit(i);
            // Removal comes last, because SaveEdit still reads the word and the object through
            // this index.
            editObjs->RemoveAt(i);
            break;
        case 4:
            if (i >= 0) InvalidateView();
            break;
        default: break;
    }
    return 1;
}

void Squre::CloseEditedObjects() {
    if (!editObjs) return;
    // Runs from the end because notification 2 removes the record it handles; going forward, the
    // next record would slide into the freed place and be skipped.
    for (int i = editObjs->Count() - 1; i >= 0; --i) {
        // The in-place flag is also one of those that make notification 2 save, so these objects
        // are written before their records go.
        if (editObjs->Flags(i) & kEditObjInPlace)
            OnOleNotify(2, reinterpret_cast<intptr_t>(editObjs->Object(i)));
    }
}

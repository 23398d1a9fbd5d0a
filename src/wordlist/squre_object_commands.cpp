// The page's commands on an entry's attached objects: copy (251), cut (250)
// and delete (252, asked first) of the selected object, all through
// InsertObject. The object leaves its own dictionary's record first and the
// shown entry only once that was written.
//
// Threads: GUI thread only.
#include "dictionary/jlink.h"
#include "dictionary/kstr.h"
#include "dictionary/qarn.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "wordlist/mouse_capture.h"
#include "wordlist/squre.h"

namespace {

constexpr int kFirstObject = 16;
constexpr uint32_t kMsgDeleteObject = 0x100001E1;

}  // namespace

int Squre::InsertObject(int flags, int source, int line, int object, int action, const char16_t* /*word*/) {
    if (source != 2 || !group || !IsPoolLine(line)) return 0;
    Japa* entry = EntryOf(top + line);
    if (!entry || object < 0 || object >= entry->objects.Count()) return 0;
    JLink* link = entry->objects.Get(object);
    if (action == 1 && link->CopyToClipboard(hwnd) <= 0) return 0;
    if (!(flags & 0x01)) return 1;
    Qarn* dictionary = OwnerDic(group.get(), link);
    if (!dictionary) return 0;
    kstr key(pool.Word(top + line), dictionary->code_context());
    const int removed = key.GetKey() ? dictionary->DeleteObject(key.GetKey(), link->id()) : -1;
    if (removed < 0) {
        ShowErrorMessage(uiMain ? uiMain->GetHandle() : nullptr, dictionary->error(), dictionary->GetFileName(),
                         nullptr);
        return 0;
    }
    if (removed == 0) return 0;
    CancelCapture();
    entry->objects.Delete(object);
    RefreshLine(top + line);
    return 1;
}

bool Squre::ObjectCommand(int id) {
    if (!capture || capture->part < kFirstObject || !capture->ValidSelection()) return false;
    const int line = capture->item;
    const int n = capture->part - kFirstObject;
    switch (id) {
    case 250: InsertObject(0x3E1, 2, line, n, 1, nullptr); return true;
    case 251: InsertObject(0x3E2, 2, line, n, 1, nullptr); return true;
    case 252:
        if (ShowMessageBox(hwnd, GetResText(kMsgDeleteObject), u"", kMbYesNo | kMbIconQuestion) == kIdYes)
            InsertObject(0x3E1, 2, line, n, 3, nullptr);
        return true;
    default: return false;
    }
}

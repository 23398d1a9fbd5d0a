#include "wordlist/ui/entry_services_ui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "desktop/ui/line_edit_dialog.h"
#include "dictionary/jlink.h"
#include "editing/edit_objects.h"
#include "editing/ui/edit_object_dialog.h"
#include "editing/ui/multi_jp_dialog.h"
#include "editing/ui/object_insert.h"
#include "editing/word_editor.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/multi_qarn.h"

namespace {

constexpr int kMsgChooseDictionary = 0x100002EB;
constexpr int kTargetWritable = 8;
constexpr uint32_t kMsgObjectTitle = 0x100002F6;
constexpr int kTitleLength = 80;

QWidget* Owner(QObject* owner) { return qobject_cast<QWidget*>(owner); }

}  // namespace

JLink* TSquEntryServicesUi::MakeObject(QObject* owner, int source, bool link, DicOwner* dictionary) {
    switch (source) {
    case kFromClipboard: return PasteObject(dictionary, -1, 0, link);
    case kNewOle: return InsertOleObject(Owner(owner), dictionary);
    case kNewFileLink: return InsertFileLink(Owner(owner), dictionary);
    case kNewEmbeddedFile: return InsertEmbeddedFile(Owner(owner), dictionary);
    default: return nullptr;
    }
}

bool TSquEntryServicesUi::CanPaste(bool link) {
    if (link) return IsObjectKindAvailable(4);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data) return false;
    if (data->hasImage()) return true;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

int TSquEntryServicesUi::ChooseDictionary(QObject* owner, MultiQarn* group, const char16_t* key, int preset) {
    if (!group) return -1;
    int writable = -1, count = 0;
    for (int i = 0; i < group->Count(); ++i)
        if (!group->IsReadOnly(i) && count++ == 0) writable = i;
    if (count <= 1) return writable;
    // The word editing's choice among the dictionaries, over those that are
    // not read-only. Its Delete button stays hidden: the object command
    // that asks deletes no entry.
    int index = preset;
    if (!::ChooseDictionary(Owner(owner), group, key ? key : u"", &index, kMsgChooseDictionary, kTargetWritable, true,
                            nullptr))
        return -1;
    return index >= 0 && index < group->Count() && !group->IsReadOnly(index) ? index : -1;
}

int TSquEntryServicesUi::RememberedDictionary() { return FixedDicFlag ? FixedDicIndex : -1; }

void TSquEntryServicesUi::SetPendingObjectKind(int kind) { SetPendingObjectCommand(kind); }

bool TSquEntryServicesUi::EditObjects(QObject* owner, JLinks* objects, DicOwner* dictionary, int selected) {
    if (!objects) return false;
    TEditObjectDialog dialog(Owner(owner), objects, dictionary);
    dialog.SetInitialSelection(selected);
    ExecDialog(&dialog);
    return dialog.modified();
}

bool TSquEntryServicesUi::EditObjectTitle(QObject* owner, __tnstrW& title) {
    return InputLineDialog(Owner(owner), GetResText(kMsgObjectTitle), title, kTitleLength, nullptr, 0, false, 0, false,
                           false, nullptr, nullptr);
}

TSquEntryServicesUi& EntryServicesUi() {
    static TSquEntryServicesUi services;
    return services;
}

#include "wordlist/ui/group_open_dialogs.h"

#include <QWidget>

#include "groups/ui/dic_create_dialog.h"

bool TGroupOpenDialogs::CreateDictionary(QObject* owner, const char16_t* path, __tnstrW* chosen) {
    QWidget* widget = qobject_cast<QWidget*>(owner);
    // The name stays the missing one, so the group's list keeps its entry;
    // a file that is there but cannot be opened is replaced only after the
    // dialog's own question when it still holds words.
    return CreateDictionaryDialog(widget ? widget->window() : nullptr, path, true, chosen, true) == 0;
}

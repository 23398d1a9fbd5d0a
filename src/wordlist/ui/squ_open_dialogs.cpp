/*
 * Puts widget dialogs and an edit-control adapter behind the interfaces that the page and the
 * search output call. InstallSquOpenDialogs registers both; owners and editors arrive as plain
 * QObjects and are cast back to widgets here, a non-widget editor giving no seam.
 */
#include "wordlist/ui/squ_open_dialogs.h"

#include <QWidget>

#include "editing/ui/edit_control_seam.h"
#include "foundation/ui/choice_dialog.h"
#include "foundation/ui/comm_file_dialog.h"
#include "groups/srch_out.h"

namespace {

QWidget* OwnerWidget(QObject* owner) { return qobject_cast<QWidget*>(owner); }

std::unique_ptr<EditControlSeam> MakeSeam(QObject* editor) {
    QWidget* widget = qobject_cast<QWidget*>(editor);
    if (!widget) return nullptr;
    return std::make_unique<TEditControlSeam>(widget);
}

}  // namespace

int TSquOpenDialogs::Choice(QObject* owner, const char16_t* caption, const char16_t* text, const char16_t* first,
                            const char16_t* second) {
    return ShowChoiceDialog(OwnerWidget(owner), caption, text, first, second, 0);
}

// chosen holds the start path before the dialog even opens, so callers must go by the return
// value, not by a non-empty string.
bool TSquOpenDialogs::BrowseFile(QObject* owner, const char16_t* filter, const char16_t* start, __tnstrW* chosen) {
    *chosen = start ? start : u"";
    CommFileOpenDialog dialog(OwnerWidget(owner), *chosen, nullptr);
    if (filter && *filter) dialog.SetFilter(filter, u'|');
    dialog.AddFlags(kOfnFileMustExist | kOfnHideReadOnly);
    return dialog.Execute();
}

void InstallSquOpenDialogs() {
    static TSquOpenDialogs dialogs;
    SetSquOpenUI(&dialogs);
    SetSquEditSeamMaker(&MakeSeam);
}

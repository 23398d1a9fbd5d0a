// The export GaijiEdit: the gaiji table editor, modal over the host's
// window (a QWidget, or null), on the host's GUI thread. Without a Qt
// application there is no editor and nothing happens. The editor's
// messages come from the driver's text resource (yovu::DriverText).
#include <QApplication>

#include "ui/ep_dialogs.h"
#include "ui/gaiji_edit_form.h"
#include "yovu.h"

extern "C" __attribute__((visibility("default"))) void GaijiEdit(void* owner, const char16_t* catalog,
                                                                 const char16_t* table, EPHelpFunc help,
                                                                 GaijiEditParam* param) try {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    yovu::TGaijiEditForm::SetTextSource(&yovu::DriverText);
    yovu::RunGaijiEdit(owner, catalog, table, help, param);
} catch (...) {
}

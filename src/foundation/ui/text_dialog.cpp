/*
 * Keeps a map from template names to dialog factories and runs the chosen dialog modally with a
 * text filled in. ShowTextDialog makes the dialog, stores the text in g_text, fills control 120,
 * wires the numbered buttons and clears g_text once the dialog has ended. A name must be
 * registered before it is shown.
 */
#include "foundation/ui/text_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>
#include <string>

#include "foundation/ui/dialog_exec.h"

namespace {

// The map is built on first use, so registration also works from static initialisers in other
// files.
QMap<QString, DialogTemplate>& Templates() {
    static QMap<QString, DialogTemplate> templates;
    return templates;
}

std::u16string g_text;

void PutText(QWidget* target, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(target)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(target)) e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(target)) p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(target)) t->setPlainText(text);
}

}  // namespace

void RegisterDialogTemplate(const QString& name, DialogTemplate factory) { Templates()[name] = std::move(factory); }

// The pointer goes into g_text and holds until ShowTextDialog next changes or clears it.
const char16_t* TextDialogText() { return g_text.c_str(); }

int ShowTextDialog(QWidget* owner, const QString& template_name, const char16_t* text) {
    auto it = Templates().find(template_name);
    if (it == Templates().end()) return -1;
    std::unique_ptr<QDialog> dialog((*it)(owner));
    if (!dialog) return -1;
    g_text = text ? text : u"";
    if (QWidget* target = dialog->findChild<QWidget*>("120")) PutText(target, QString::fromStdU16String(g_text));
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        bool ok = false;
        // A button named "6" ends the dialog with 6; a name that is not a number leaves ok false
        // and the button keeps its own behaviour.
        int id = b->objectName().toInt(&ok);
        if (ok) QObject::connect(b, &QAbstractButton::clicked, dialog.get(), [d = dialog.get(), id] { d->done(id); });
    }
    int answer = ExecDialog(dialog.get());
    g_text.clear();
    return answer;
}

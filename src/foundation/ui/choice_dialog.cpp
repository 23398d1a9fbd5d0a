/*
 * Builds a fixed-size message box with three buttons, runs it modally and reduces its outcome to
 * one of three answers. The first two buttons end the dialog with their own numbers, and the help
 * id given at construction decides whether the third one cancels or opens help. ShowChoiceDialog
 * wraps this for callers with UTF-16 strings and maps other results to Cancel.
 */
#include "foundation/ui/choice_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "desktop/help.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"

namespace {

// Both the results of the dialog and the object names of its first two buttons.
constexpr int kFirst = 161, kSecond = 162;

// "~Save" gives a greyed button reading "Save"; without the mark the button stays enabled.
void SetButtonText(QPushButton* button, const QString& text) {
    if (text.startsWith(u'~')) {
        button->setText(text.mid(1));
        button->setEnabled(false);
    } else {
        button->setText(text);
    }
}

}  // namespace

TChoiceDialog::TChoiceDialog(QWidget* parent, const QString& title, const QString& message, const QString& first,
                             const QString& second, int help_id)
    : QDialog(parent), help_id_(help_id) {
    // The dialog unit grid of the form: 237 x 107 units at about 1.75 px.
    setWindowTitle(title);
    setFont(InterfaceFont(9));
    setFixedSize(415, 187);
    auto* text = new QLabel(message, this);
    text->setObjectName("542");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setGeometry(10, 14, 394, 131);
    const int xs[] = {60, 165, 268};
    const char* names[] = {"161", "162", "163"};
    QPushButton* buttons[3];
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QPushButton(this);
        buttons[i]->setObjectName(names[i]);
        buttons[i]->setGeometry(xs[i], 152, 88, 26);
    }
    SetButtonText(buttons[0], first);
    SetButtonText(buttons[1], second);
    buttons[0]->setDefault(true);
    buttons[0]->setAutoDefault(true);
    connect(buttons[0], &QPushButton::clicked, this, [this] { done(kFirst); });
    connect(buttons[1], &QPushButton::clicked, this, [this] { done(kSecond); });
    // The help button leaves the dialog open, so with a help id only Escape or closing the window
    // cancels.
    if (help_id_ > 0) {
        buttons[2]->setText(tr("Help"));
        connect(buttons[2], &QPushButton::clicked, this, &TChoiceDialog::OpenHelp);
    } else {
        buttons[2]->setText(tr("&Cancel"));
        connect(buttons[2], &QPushButton::clicked, this, [this] { done(kIdCancel); });
    }
    CenterWindowOnOwner(this, nullptr);
}

void TChoiceDialog::keyPressEvent(QKeyEvent* event) {
    // Without a help id F1 falls through to QDialog like other keys.
    if (event->key() == Qt::Key_F1 && help_id_ > 0) {
        OpenHelp();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        done(kIdCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TChoiceDialog::OpenHelp() { ShowHelpTopic(this, help_id_); }

int ShowChoiceDialog(QWidget* parent, const char16_t* title, const char16_t* message, const char16_t* first,
                     const char16_t* second, int help_id) {
    // A null string becomes an empty text, so callers may leave out a title or a label.
    auto q = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    TChoiceDialog dialog(parent, q(title), q(message), q(first), q(second), help_id);
    int result = ExecDialog(&dialog);
    // Closing the window (reject) is Cancel.
    return result == kFirst || result == kSecond ? result : kIdCancel;
}

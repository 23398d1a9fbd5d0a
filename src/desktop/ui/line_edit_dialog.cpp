/*
 * Builds a modal one-line prompt from a LineEditSetup and returns the entered text.
 * InputLineDialog is the call for code that works with UTF-16 strings: it fills the setup, runs
 * the dialog and copies the text back on OK. The constructor creates the widgets and hides those
 * the setup does not ask for, while Browse and Help read the dialog's own copy of the setup when
 * their buttons are pressed.
 */
#include "desktop/ui/line_edit_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/safe_open.h"
#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/window_helpers.h"

TLineEditDialog::TLineEditDialog(QWidget* owner, const LineEditSetup& setup, const QString& text)
    : QDialog(owner), setup_(setup) {
    setFont(InterfaceFont());
    setWindowTitle(setup.caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(setup.label, this);
    label->setObjectName("lbLabel");
    label->setToolTip(setup.label);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(text, this);
    edit_->setObjectName("edText");
    // QLineEdit cuts text that is already too long when the limit is set, so with a limit of 5 an
    // initial "abcdefg" becomes "abcde". Setting 0 would allow no text at all, hence the test.
    if (setup.max_length > 0) edit_->setMaxLength(setup.max_length);
    edit_->setMinimumWidth(360);
    label->setBuddy(edit_);
    row->addWidget(edit_);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName("btBrowse");
    browse->setVisible(setup.browse);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* note = new QLabel(setup.note, this);
    note->setObjectName("lbNote");
    note->setVisible(!setup.note.isEmpty());
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("btOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("btCancel");
    auto* help = new QPushButton(tr("Help"), this);
    help->setObjectName("btHelp");
    help->setVisible(setup.help_context != 0 || !setup.help_file.isEmpty());
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &TLineEditDialog::Browse);
    connect(help, &QPushButton::clicked, this, &TLineEditDialog::Help);
    InstallEditKeys(edit_);
    // The size is settled before centring, so the position is worked out from the final
    // dimensions.
    adjustSize();
    CenterWindowOnOwner(this, owner);
}

QString TLineEditDialog::Text() const { return edit_->text(); }

void TLineEditDialog::Browse() {
    // The current text seeds the chooser, and the same string receives the choice; the edit is
    // changed only when the chooser reports one.
    __tnstrW path(edit_->text().toStdU16String());
    bool chosen;
    if (setup_.browse_kind == kBrowseFolder) {
        chosen = BrowseForFolder(this, path, 0);
    } else {
        int kind = setup_.browse_kind == -1 ? 15 : setup_.browse_kind;
        chosen = OpenFileDialog(this, kind, path, 0x100002F9, 0, setup_.save, setup_.must_exist);
    }
    if (chosen) edit_->setText(QString::fromUtf16(path.c_str()));
}

void TLineEditDialog::Help() {
    // A topic wins over a help file when both are given.
    if (setup_.help_context > 0) {
        ShowHelpTopic(this, setup_.help_context);
    } else if (!setup_.help_file.isEmpty()) {
        std::u16string file = setup_.help_file.toStdU16String();
        SafeOpenFile(this, file.c_str());
    }
}

// Returns true only when the dialog was accepted; otherwise `text` keeps its old value. An
// accepted empty line also returns true, so callers that need content must check for it
// themselves.
bool InputLineDialog(QWidget* owner, const char16_t* caption, __tnstrW& text, int max_length, const char16_t* label,
                     int help_context, bool show_browse, int browse_kind, bool save, bool must_exist,
                     const char16_t* note, const char16_t* help_file) {
    // Null pointers become empty strings, so caption, label, note and help file may each be left
    // out; an empty note hides its label.
    auto q = [](const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); };
    LineEditSetup setup;
    setup.caption = q(caption);
    setup.label = q(label);
    setup.note = q(note);
    setup.max_length = max_length;
    setup.help_context = help_context;
    setup.help_file = q(help_file);
    setup.browse = show_browse;
    setup.browse_kind = browse_kind;
    setup.save = save;
    setup.must_exist = must_exist;
    TLineEditDialog dialog(owner, setup, q(text.c_str()));
    if (ExecDialog(&dialog) != QDialog::Accepted) return false;
    text.AssignWideString(dialog.Text().toStdU16String());
    return true;
}

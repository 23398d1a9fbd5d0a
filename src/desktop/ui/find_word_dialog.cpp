/*
 * Asks for a search pattern and two options but does no searching itself. The constructor builds
 * the controls and settles whether regular expressions can be chosen; the settings are filled in
 * after that and written back on OK. The dialog keeps a pointer to the settings, so they must live
 * until it has closed. Cancel leaves them as they were.
 */
#include "desktop/ui/find_word_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/ui/edit_keys.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/regexp_chain.h"
#include "foundation/ui/msg_box.h"
#include "foundation/ui/screens.h"
#include "foundation/ui/transfer.h"
#include "foundation/ui/window_helpers.h"

TFindWordDialog::TFindWordDialog(QWidget* owner, QarnRegExp* library) : QDialog(owner), library_(library) {
    setFont(InterfaceFont());
    setWindowTitle(QString::fromUtf16(GetResText(0x10000306)));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromUtf16(u"検索文字列(&S)"), this);
    pattern_ = new QComboBox(this);
    pattern_->setObjectName("cbxPattern");
    pattern_->setEditable(true);
    pattern_->setMinimumWidth(320);
    label->setBuddy(pattern_);
    case_ = new QCheckBox(QString::fromUtf16(u"大文字・小文字の区別(&C)"), this);
    case_->setObjectName("cbCaseSense");
    regular_ = new QCheckBox(QString::fromUtf16(u"正規表現検索(&R)"), this);
    regular_->setObjectName("cbRegular");
    regular_->setEnabled(false);
    version_ = new QLabel(this);
    version_->setObjectName("lbVersion");
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // The order in this list is the order from top to bottom; the casts give its elements one
    // common type.
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(pattern_), static_cast<QWidget*>(case_),
                       static_cast<QWidget*>(regular_), static_cast<QWidget*>(version_), static_cast<QWidget*>(box)})
        layout->addWidget(w);
    connect(box, &QDialogButtonBox::accepted, this, &TFindWordDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, 1296); });
    InstallEditKeys(pattern_);
    // Loads the library if that hasn't been done yet. With a null library or a failed load the box
    // stays disabled and the label empty.
    if (library_ && (library_->IsLoaded() || library_->Load())) {
        regular_->setEnabled(true);
        version_->setText(QStringLiteral("BREGEXP"));
    }
    // The size must be final before centring, so this follows the version text.
    adjustSize();
    CenterWindowOnOwner(this, owner);
}

void TFindWordDialog::SetSettings(FindWordSettings* settings) {
    settings_ = settings;
    if (!settings) return;
    ComboFromHistory(pattern_, settings->patterns);
    case_->setChecked(settings->case_sensitive);
    // Without the library a stored choice shows as off, and OK then stores it as off.
    regular_->setChecked(settings->regular && regular_->isEnabled());
}

void TFindWordDialog::accept() {
    if (pattern_->currentText().isEmpty()) {
        MsgBox(this, GetResText(0x100002C4), GetResText(0x100002E9), kMbOk | kMbIconWarning);
        pattern_->setFocus();
        return;
    }
    if (settings_) {
        HistoryFromCombo(settings_->patterns, pattern_);
        settings_->case_sensitive = case_->isChecked();
        settings_->regular = regular_->isChecked();
    }
    // Comes last, so the settings are complete when the caller sees the dialog accepted.
    QDialog::accept();
}

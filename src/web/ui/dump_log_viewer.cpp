/*
 * Shows a text log in a resizable dialog with a copy button. ShowDumpLog builds the dialog on the
 * stack, has LoadDumpLog append the file line by line and then runs it. A file that cannot be
 * opened leaves the memo empty, and the dialog appears all the same.
 */
#include "web/ui/dump_log_viewer.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "desktop/ui/edit_keys.h"
#include "foundation/clipboard.h"
#include "foundation/folders.h"
#include "foundation/text_ifile.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"

TMemoDialog::TMemoDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("MemoDialog"));
    setWindowTitle(QStringLiteral("ログ情報"));
    setSizeGripEnabled(true);
    edMemo_ = new QPlainTextEdit(this);
    edMemo_->setObjectName(QStringLiteral("edMemo"));
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    // If the named font is not installed, the hint makes Qt look for another fixed-width one.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    edMemo_->setFont(font);
    edMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edMemo_->installEventFilter(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("TntPanel1"));
    btnCopy_ = new QPushButton(QStringLiteral("コピー(&C)"), panel);
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    // Enter presses this button unless the memo has the focus, where it types a line break.
    btnCopy_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Without height the button is not seen, though it still belongs to the dialog and closes it
    // when pressed.
    cancel->setFixedHeight(0);
    connect(btnCopy_, &QPushButton::clicked, this, &TMemoDialog::btnCopyClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    buttons->addWidget(btnCopy_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edMemo_, 1);
    layout->addWidget(panel);
    resize(600, 440);
}

void TMemoDialog::AppendLine(const QString& text) { edMemo_->appendPlainText(text); }

// Copies the whole memo, not the selection, including what the user typed into it. An empty memo
// leaves the clipboard as it was.
void TMemoDialog::btnCopyClick() {
    const QString text = edMemo_->toPlainText();
    if (text.isEmpty()) return;
    Clipboard().SetText(this, text.toStdU16String());
}

bool TMemoDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edMemo_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace && (key->modifiers() & Qt::ControlModifier)) {
            int code = kKeyCtrlBackspace;
            DeleteWordBeforeCaretMemo(edMemo_, code);
            // Consumed, so the memo does not handle the same key again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMemoDialog::showEvent(QShowEvent* event) {
    CenterWindowOnOwner(this, parentWidget());
    QDialog::showEvent(event);
}

void LoadDumpLog(TMemoDialog* dialog, const char16_t* path) {
    TIFile file;
    if (file.Open(path) < 0) return;
    std::u16string line;
    while (file.ReadLine(line) >= 0) dialog->AppendLine(QString::fromStdU16String(line));
}

void ShowDumpLog(QWidget* owner) {
    TMemoDialog dialog(owner);
    const __tnstrW folder = GetTempFolder();
    // The name is joined on directly, so the folder has to end in a separator. Without a folder
    // nothing is loaded, as the bare name would be looked up in the current directory.
    if (!folder.IsEmpty()) LoadDumpLog(&dialog, (std::u16string(folder.c_str()) + u"qarn-dump.txt").c_str());
    ExecDialog(&dialog);
}

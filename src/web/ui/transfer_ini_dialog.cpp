/*
 * Runs the settings upload from preparation to result message. UploadSettings prepares the files,
 * shows the settings file in a modal TTransferIniDialog, and packs and posts them only after the
 * dialog was accepted. The dialog reads its file once, in its constructor, so the text is complete
 * before the window appears. The HTTP library is held just for the one post, between Load and
 * Release.
 */
#include "web/ui/transfer_ini_dialog.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "foundation/debug_monitor.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/text_ifile.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "inet/skylex_dll.h"
#include "web/settings_upload.h"
#include "web/web_endpoints.h"

TTransferIniDialog::TTransferIniDialog(QWidget* owner, const QString& path) : QDialog(owner), path_(path) {
    setObjectName(QStringLiteral("TransferIniDialog"));
    setWindowTitle(QStringLiteral("設定情報の送信 - 内容確認"));
    setSizeGripEnabled(true);
    auto* label = new QLabel(QStringLiteral("以下の内容で送信します。"), this);
    label->setObjectName(QStringLiteral("TntLabel1"));
    edText_ = new QPlainTextEdit(this);
    edText_->setObjectName(QStringLiteral("edText"));
    edText_->setReadOnly(true);
    edText_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOk_ = new QPushButton(QStringLiteral("送信する(&X)"), this);
    btnOk_->setObjectName(QStringLiteral("btnOk"));
    btnOk_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    actEsc_ = new QAction(this);
    actEsc_->setObjectName(QStringLiteral("actEsc"));
    actEsc_->setShortcut(Qt::Key_Escape);
    addAction(actEsc_);
    connect(actEsc_, &QAction::triggered, this, &QDialog::reject);
    connect(btnOk_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edText_, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    // Must come last: LoadText writes into edText_, which has to exist by then, and reads path_,
    // which the initializer list has set.
    LoadText();
}

void TTransferIniDialog::LoadText() {
    TIFile file;
    const std::u16string path = path_.toStdU16String();
    if (file.Open(path.c_str()) < 0) return;
    QStringList lines;
    std::u16string line;
    while (file.ReadLine(line) >= 0) lines << QString::fromStdU16String(line);
    edText_->clear();
    // Joining puts a break only between lines, so a file of three lines gets two breaks and the
    // memo shows no extra empty line at the end.
    edText_->setPlainText(lines.join(QLatin1Char('\n')));
}

void TTransferIniDialog::showEvent(QShowEvent* event) {
    CenterWindowOnOwner(this, parentWidget());
    QDialog::showEvent(event);
}

bool UploadSettings(QWidget* owner) {
    using namespace qarn::web;
    SettingsUploadFiles files;
    if (!PrepareSettingsUpload(&files)) {
        ShowMessageBox(owner, GetResText(0x100000BD), u"", kMbOk | kMbIconError);
        return false;
    }
    // Declared outside the block so that the answer outlives the dialog, which is destroyed at the
    // closing brace, before packing and posting start.
    int answer;
    {
        TTransferIniDialog dialog(owner, QString::fromStdU16String(files.settings));
        answer = ExecDialog(&dialog);
    }
    // Cancel, Esc and closing the window all give a result other than Accepted; the prepared files
    // are then discarded and nothing is sent.
    if (answer != QDialog::Accepted) {
        DiscardSettingsUpload(files);
        return false;
    }
    int zip_error = 0;
    if (!PackSettingsUpload(files, &zip_error)) {
        ShowMessageBox(owner, GetResText(0x100000BD), u"", kMbOk | kMbIconError);
        return false;
    }
    if (!TSkylexDll::Load()) {
        DbgPrintf("No Skylex.dll");
        return false;
    }
    const int result = PostFileAsFormField(GetWebEndpoint(WebEndpoint::kSettingsUpload), SettingsUploadFormText(files));
    TSkylexDll::Release();
    // Looked up after the post, because the active window may have changed meanwhile; `owner`
    // serves when no window of the program is active.
    void* box_owner = QApplication::activeWindow() ? QApplication::activeWindow() : owner;
    // Zero is the one success value; UploadFailureText turns any other result into the message
    // shown.
    if (result == 0) {
        ShowMessageBox(box_owner, GetResText(0x100000BC), u"", kMbOk | kMbIconInformation);
    } else {
        const std::u16string text = UploadFailureText(result);
        ShowMessageBox(box_owner, text.c_str(), u"", kMbOk | kMbIconError);
    }
    return true;
}

/*
 * Edits one user template at a time, with number_ naming the one whose text and name are in the
 * controls. The first show loads it; choosing a number, by the box or by Ctrl and a digit, runs
 * cbUserNumChange, which saves the old template before loading the new. The document's modified
 * flag decides whether Cancel asks and whether an unreadable file may be overwritten, so loading
 * and saving both reset it. fileTime_ follows the file's write time and lets changeEvent notice a
 * change made outside the editor.
 */
#include "groups/ui/user_temp_dialog.h"

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/safe_open.h"
#include "desktop/ui/edit_keys.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "foundation/path_utils.h"
#include "foundation/text_ofile.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "groups/ui/groups_ui_common.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

constexpr uint32_t kMsgDiscardChanges = 0x100001CF;
constexpr uint32_t kMsgChangedOnDisk = 0x100001D4;
constexpr char16_t kSection[] = u"Template";
constexpr int kTemplateHelp = 434;
constexpr int kPreviewCount = 100;
constexpr int kNameLength = 40;

// CreateKey hands over a raw pointer that this wrapper frees after use. Callers test it, as the
// window's place is simply not kept without a key.
std::unique_ptr<TRegKey> TemplateKey() { return std::unique_ptr<TRegKey>(AppProfile().CreateKey(kSection)); }

}  // namespace

TUserTempDialog::TUserTempDialog(QWidget* owner, int index, PreviewWriter writer)
    : QDialog(owner), writer_(std::move(writer)), number_(std::clamp(index, 0, kUserTemplateCount - 1)) {
    setObjectName("UserTempDialog");
    setWindowTitle(Qs(u"ユーザー定義テンプレート編集"));
    setSizeGripEnabled(true);
    Text_ = new QPlainTextEdit(this);
    Text_->setObjectName("Text");
    Text_->installEventFilter(this);
    cbUserNum_ = new QComboBox(this);
    cbUserNum_->setObjectName("cbUserNum");
    for (int i = 1; i <= kUserTemplateCount; ++i) cbUserNum_->addItem(QString::number(i));
    edName_ = new QLineEdit(this);
    edName_->setObjectName("edName");
    edName_->setMaxLength(kNameLength);
    InstallEditKeys(edName_);
    lbFilename_ = new QLabel(this);
    lbFilename_->setObjectName("lbFilename");
    auto* ok = NewButton(this, "btnOK", u"OK");
    ok->setDefault(true);
    auto* cancel = NewButton(this, "btnCancel", u"キャンセル");
    auto* preview = NewButton(this, "btnPreview", u"&Preview");
    auto* help = NewButton(this, "btnHelp", u"ヘルプ(&H)");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(preview, &QPushButton::clicked, this, &TUserTempDialog::btnPreviewClick);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kTemplateHelp); });
    connect(cbUserNum_, &QComboBox::currentIndexChanged, this, &TUserTempDialog::cbUserNumChange);

    auto* top = new QHBoxLayout;
    top->addWidget(NewLabel(this, u"番号(&N):", cbUserNum_));
    top->addWidget(cbUserNum_);
    top->addWidget(NewLabel(this, u"名前(&M):", edName_));
    top->addWidget(edName_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbFilename_);
    layout->addWidget(Text_, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

TUserTempDialog::~TUserTempDialog() { DeletePreview(); }

void TUserTempDialog::DeletePreview() {
    if (previewFile_.IsEmpty()) return;
    Fio().Remove(previewFile_.ToUtf8());
    // Clearing the name makes a second call do nothing, so the destructor and the next preview can
    // both call this.
    previewFile_.Clear();
}

void TUserTempDialog::LoadTemplate(int index) {
    number_ = index;
    edName_->setText(Qs(TemplateDisplayName(index).c_str()));
    const __tnstrW path = TemplateFileName(index, false);
    lbFilename_->setText(Qs(path.c_str()));
    __tnstrW text;
    const bool exists = FileExists(path.c_str());
    // A missing file is not unreadable: it gives an empty text that is later saved without a
    // question. Only a file that exists and fails to load sets the flag.
    unreadable_ = exists && !LoadTemplateText(index, text);
    Text_->setPlainText(Qs(text.c_str()));
    // The text just loaded counts as unchanged, so Cancel does not ask and SaveTemplate can tell
    // typing from loading.
    Text_->document()->setModified(false);
    fileTime_ = GetFileLastWriteTime(path.c_str());
}

bool TUserTempDialog::SaveTemplate(int index) {
    // The key is the zero-based index as one digit: the template shown as 3 has index 2 and key
    // "2". One character is enough only while indices stay below 10. The name is stored before the
    // text, so it is kept even when the user then refuses to overwrite the file.
    char16_t value[2] = {static_cast<char16_t>(u'0' + index), 0};
    AppProfile().WriteString(kSection, value, Tw(edName_->text()).c_str());
    if (unreadable_) {
        // Nothing was read, so an untouched memo would only blank the file.
        if (!Text_->document()->isModified()) return true;
        const __tnstrW question = Tw(Qs(u"テンプレートファイルを読み込めませんでした。上書きしますか?\n") +
                                     lbFilename_->text());
        if (ShowMessageBox(this, question.c_str(), Tw(windowTitle()).c_str(), kMbYesNo | kMbIconWarning |
                                                                                      kMbDefButton2) != kIdYes)
            return false;
    }
    const bool ok = SaveTemplateText(index, Tw(Text_->toPlainText()).c_str());
    if (ok) {
        unreadable_ = false;
        Text_->document()->setModified(false);
        // The editor's own write moves the file's time; taking the new time here keeps it from
        // being reported as a change from outside.
        fileTime_ = GetFileLastWriteTime(TemplateFileName(index, false).c_str());
    }
    return ok;
}

void TUserTempDialog::cbUserNumChange(int index) {
    // The box reports -1 when nothing is selected. The template already shown is left alone, since
    // reloading it would drop what was typed.
    if (index < 0 || index == number_) return;
    SaveTemplate(number_);
    LoadTemplate(index);
}

void TUserTempDialog::showEvent(QShowEvent* event) {
    // A show event also comes when a minimised window returns. Loading only on the first one keeps
    // typed text from being replaced by the file's.
    if (!placed_) {
        placed_ = true;
        {
            // number_ is already the wanted template, and LoadTemplate below fills the controls,
            // so the box is moved without telling cbUserNumChange.
            const QSignalBlocker block(cbUserNum_);
            cbUserNum_->setCurrentIndex(number_);
        }
        LoadTemplate(number_);
        if (auto key = TemplateKey()) LoadFormPos(key.get(), this, parentWidget());
    }
    QDialog::showEvent(event);
}

void TUserTempDialog::hideEvent(QHideEvent* event) {
    if (auto key = TemplateKey()) SaveFormPos(key.get(), this, parentWidget());
    QDialog::hideEvent(event);
}

void TUserTempDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !placed_) return;
    const __tnstrW path = TemplateFileName(number_, false);
    if (!isActiveWindow()) {
        // Leaving the editor records the file's time; coming back compares with it. For example, a
        // file saved by another program in between has a new time and leads to the question.
        fileTime_ = GetFileLastWriteTime(path.c_str());
        return;
    }
    const int64_t now = GetFileLastWriteTime(path.c_str());
    if (now == fileTime_) return;
    // Stored before asking, so answering No keeps the editor's text and the same change is not
    // offered again when the message box closes and the editor becomes active once more.
    fileTime_ = now;
    if (ShowDialogMessage(this, kMsgChangedOnDisk, kMbYesNo | kMbIconQuestion) == kIdYes) LoadTemplate(number_);
}

bool TUserTempDialog::eventFilter(QObject* watched, QEvent* event) {
    // Escape is caught before the text control sees it and takes the same way as the Cancel
    // button, with its question about changes.
    if (watched == Text_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TUserTempDialog::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The keypad bit is masked out so that digits of the numeric pad work too. Ctrl+3 selects
    // index 2, and the box's signal then does the saving and loading.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_9) {
        cbUserNum_->setCurrentIndex(key - Qt::Key_1);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TUserTempDialog::accept() {
    if (!SaveTemplate(number_)) return;
    QDialog::accept();
}

void TUserTempDialog::reject() {
    // At stake is only the template shown: those saved by earlier number changes stay saved after
    // Cancel.
    if (Text_->document()->isModified() &&
        ShowDialogMessage(this, kMsgDiscardChanges, kMbYesNo | kMbIconQuestion) != kIdYes)
        return;
    QDialog::reject();
}

void TUserTempDialog::btnPreviewClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DeletePreview();
    __tnstrW file;
    if (MakeTempFileName(u"tpl", u".htm", file)) {
        // Remembered before anything is written, so a page that fails half way is still removed
        // later.
        previewFile_ = file;
        // The preview takes the text from the control, so it shows changes that are not saved yet.
        const __tnstrW text = Tw(Text_->toPlainText());
        bool written = writer_ && writer_(text.c_str(), file.c_str(), kPreviewCount);
        if (!written) {
            // The plain template stands in for the preview.
            TOFile out;
            written = out.Create(file.c_str()) >= 0 && out.SetCodePage(65001) >= 0 && out.Write(text.c_str()) >= 0;
            // Close stands first in the condition so that it runs even after a failed write; its
            // own failure also keeps the page from being opened.
            written = out.Close() >= 0 && written;
        }
        if (written) SafeOpenFile(this, file.c_str());
    }
    QApplication::restoreOverrideCursor();
}

int EditUserTemplate(QWidget* owner, int index, PreviewWriter writer) {
    TUserTempDialog dialog(owner, index, std::move(writer));
    // Number() is the template shown at the end, zero-based, which may differ from the index the
    // editor was opened with.
    return ExecDialog(&dialog) == QDialog::Accepted ? dialog.Number() : -1;
}

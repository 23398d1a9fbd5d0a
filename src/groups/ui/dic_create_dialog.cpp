/*
 * Asks for a file name and a language processor, then creates a dictionary file from them.
 * CreateDictionaryDialog drives the whole course: it takes the language from an existing file's
 * header, fills and runs the dialog, turns the name into a path, asks before replacing and writes
 * the file. FormShow has to run before the dialog is executed, since it fills the language list.
 * Until then the language id lives in lang_id_; afterwards the selected row decides it.
 */
#include "groups/ui/dic_create_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "desktop/ui/edit_keys.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "foundation/error_messages.h"
#include "foundation/logs.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/ui/comm_file_dialog.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/window_helpers.h"
#include "groups/ui/dic_create_file.h"
#include "groups/ui/dic_info_reader.h"
#include "langproc/langproc_man.h"
#include "settings/qn_profile.h"

namespace {


// Type flags of a dictionary made here: encoder option and key coding.
constexpr uint8_t kNewDicFlags = DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding;

}  // namespace

TDicCreateDialog::TDicCreateDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("DicCreateDialog");
    setWindowTitle(QStringLiteral("辞書の新規作成"));
    setFont(InterfaceFont());
    auto* grid = new QGridLayout(this);
    auto* name_label = new QLabel(QStringLiteral("ファイル名(&N):"), this);
    edFilename = new QLineEdit(this);
    edFilename->setObjectName("edFilename");
    name_label->setBuddy(edFilename);
    InstallEditKeys(edFilename);
    btnBrowse = new QPushButton(QStringLiteral("参照(&B)..."), this);
    btnBrowse->setObjectName("btnBrowse");
    cbCompress = new QCheckBox(QStringLiteral("圧縮対応の辞書にする(&C)"), this);
    cbCompress->setObjectName("cbCompress");
    // Ticked and disabled, so the box only informs the user; the flags of the new file come from
    // kNewDicFlags.
    cbCompress->setChecked(true);
    cbCompress->setEnabled(false);
    auto* lang_label = new QLabel(QStringLiteral("言語プロセッサ(&L):"), this);
    cbLangProc = new QComboBox(this);
    cbLangProc->setObjectName("cbLangProc");
    lang_label->setBuddy(cbLangProc);
    auto* note = new QLabel(QStringLiteral("ここで作成した辞書は、Unicode版のバージョン5以降でのみ使用できます。"), this);
    note->setObjectName("lbNote");
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    auto* help = buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole);
    help->setObjectName("btnHelp");
    help->hide();
    grid->addWidget(name_label, 0, 0);
    grid->addWidget(edFilename, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(cbCompress, 1, 1, 1, 2);
    grid->addWidget(lang_label, 2, 0);
    grid->addWidget(cbLangProc, 2, 1, 1, 2);
    grid->addWidget(note, 3, 0, 1, 3);
    grid->addWidget(buttons, 4, 0, 1, 3);
    resize(531, 161);
    connect(btnBrowse, &QPushButton::clicked, this, &TDicCreateDialog::btnBrowseClick);
    // OK goes to this class's own accept, which can refuse the name and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TDicCreateDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TDicCreateDialog::reject);
}

void TDicCreateDialog::SetFileName(const char16_t* name) { edFilename->setText(QString::fromUtf16(name ? name : u"")); }

__tnstrW TDicCreateDialog::FileName() const { return __tnstrW(edFilename->text().toStdU16String()); }

// Before the list is filled the id is only stored, and FormShow applies it later. Rows stand in
// the order of the manager's indexes, so an id found at index 2 selects row 2. A negative or
// unknown id selects row 0.
void TDicCreateDialog::SetLangProcId(int64_t id) {
    lang_id_ = id;
    if (cbLangProc->count() == 0) return;
    int n = id < 0 ? -1 : LangProcMan().IndexOfId(static_cast<uint32_t>(id));
    cbLangProc->setCurrentIndex(n >= 0 && n < cbLangProc->count() ? n : 0);
}

// With an empty list the stored id is the answer; otherwise the row number serves directly as the
// manager's index, so the list must not be sorted or filtered.
int64_t TDicCreateDialog::GetLangProcId() const {
    if (cbLangProc->count() == 0) return lang_id_;
    return LangProcMan().GetId(cbLangProc->currentIndex());
}

// Runs again on each pass of the caller's loop, so the list is cleared first to keep the languages
// from appearing twice.
void TDicCreateDialog::FormShow() {
    edFilename->setEnabled(!fixed_name_);
    btnBrowse->setVisible(!fixed_name_);
    cbLangProc->clear();
    for (int i = 0;; ++i) {
        __tnstrW name = LangProcMan().GetName(i);
        // The first empty name ends the list; no count is asked for.
        if (name.IsEmpty()) break;
        cbLangProc->addItem(QString::fromUtf16(name.c_str()));
    }
    // Must follow the filling, because a row can be selected only once it exists.
    SetLangProcId(lang_id_);
    CenterFormOver(this, parentWidget());
}

void TDicCreateDialog::btnBrowseClick() {
    __tnstrW name = FileName();
    CommFileSaveDialog d(this, name, nullptr);
    d.SetFilter(u"Dictionary(*.dic)|*.dic", u'|');
    d.SetDefaultExtension(u"dic");
    // A cancelled file dialog leaves the typed name as it was.
    if (d.Execute()) SetFileName(name.c_str());
}

void TDicCreateDialog::accept() {
    __tnstrW name = FileName();
    if (name.IsEmpty()) {
        ShowMessageBox(this, GetResText(0x10000217), GetResText(0x100000B9), kMbOk);
        edFilename->setFocus();
        return;
    }
    const char16_t* ext = GetFileExtPtr(name.c_str());
    // A name without an extension gets one: "words" becomes "words.dic", while "words.txt" stays.
    // A fixed name is the caller's and is not changed.
    if (!fixed_name_ && (!ext || !*ext)) {
        name.tnstrAppend(u".dic");
        SetFileName(name.c_str());
    }
    QDialog::accept();
}

// Answers 0 once the file is made and -1 for a cancel, a refusal or an error. *result is written
// only on success, so a caller must not read a new path from it after -1.
int CreateDictionaryDialog(QWidget* owner, const char16_t* path, bool confirm, __tnstrW* result, bool fixed_name) {
    __tnstrW work(path ? path : u"");
    TDicCreateDialog dialog(owner);
    dialog.SetFixedName(fixed_name);
    if (path && *path) {
        DicHeader header;
        // A header that cannot be read is no error here: the path may name a file still to be
        // made, and the dialog then starts with its default language.
        if (ReadDicHeaderOnly(path, &header, nullptr) == 0) {
            // A distribution dictionary is refused before the dialog appears, so it is never
            // replaced through its given path.
            if (header.TypeFlags() & DicHeader::kTypeDistribution) {
                ShowErrorMessage(owner, 0x100000EB, path, nullptr);
                return -1;
            }
            dialog.SetLangProcId(header.LangProcId());
        }
    }
    for (;;) {
        dialog.SetFileName(work.c_str());
        dialog.FormShow();
        if (ExecDialog(&dialog) != QDialog::Accepted) return -1;
        __tnstrW entered = dialog.FileName();
        // A bare name goes into the dictionary folder, while a name with a folder part is used as
        // typed.
        if (!HasFolderPart(entered.c_str())) {
            __tnstrW folder = AppProfile().GetDictionaryPath(true);
            // A configured folder that does not exist ends the command instead of showing the
            // dialog again, as another bare name would meet the same folder.
            if (!folder.IsEmpty() && !IsDirectory(folder.c_str())) {
                ShowMessageBox(owner, GetResText(0x10000103), GetResText(0x100002F5), kMbOk | kMbIconWarning);
                return -1;
            }
            work = CombinePath(folder.c_str(), entered.c_str());
        } else {
            work = entered;
        }
        // This question is for a name the user chose from nothing; when the caller gave a path,
        // the confirm step below is what can ask.
        if ((!path || !*path) && FileExists(work.c_str())) {
            __tnstrW question(GetResText(0x1000023B));
            question.tnstrAppend(work.c_str());
            if (ShowMessageBox(owner, question.c_str(), GetResText(0x100002F5), kMbYesNo | kMbIconWarning) != kIdYes) {
                // The dialog again, with what the user typed.
                work = entered;
                continue;
            }
        }
        break;
    }
    // Asks only about a dictionary that opens and holds records. One that cannot be opened, or has
    // a count of 0, goes on to creation without a question.
    if (confirm) {
        auto_Qarn existing(FindOrNewQarn(work.c_str()));
        if (!existing.get()) {
            ShowErrorMessage(owner, 0x100000D1, nullptr, nullptr);
            return -1;
        }
        if (existing->OpenWithReadOnlyFallback(work.c_str(), QarnBase::kReadOnly, false) == 0) {
            uint32_t count = existing->header()->RecordCount();
            // The count is taken from the open header first; closing before the question means the
            // file is not held open while the user decides or when it is written anew.
            existing->Close();
            if (count > 0) {
                __tnstrW text = FormatMessageText(0x10000271, "wi", work.c_str(), static_cast<int>(count));
                if (ShowMessageBox(owner, text.c_str(), GetResText(0x10000316), kMbYesNo) != kIdYes) return -1;
            }
        }
    }
    // The dialog object outlives its window here, so its selected row can still be read.
    int64_t lang = dialog.GetLangProcId();
    int rc = CreateDictionaryFileWhole(work.c_str(), u"", kNewDicFlags, static_cast<int32_t>(lang));
    if (rc != 0) {
        DebugLogPrintf("CreateDictionary: %s error %d", work.ToUtf8().c_str(), rc);
        ShowErrorMessage(owner, 14, work.c_str(), nullptr);
        return -1;
    }
    if (result) *result = work;
    return 0;
}

int CreateDictionary(QWidget* owner, const char16_t* path, bool confirm, __tnstrW* result) {
    // The name is locked when a path is given but no result is wanted, since the caller would not
    // learn of a different name. With a result pointer, or without a path, the user may edit it.
    return CreateDictionaryDialog(owner, path, confirm, result, path && *path && !result);
}

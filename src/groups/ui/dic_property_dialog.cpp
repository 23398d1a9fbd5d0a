/*
 * Shows and edits the properties of one dictionary in a group. The caller fills a DicProperty with
 * MakeDicProperty, moves it into the controls with Transfer(false), runs FormShow and the dialog,
 * and takes the values back with Transfer(true) and TakeDicProperty. Between these,
 * edFileNameChange looks at the named file and decides which controls are shown and whether
 * read-only is forced. The user's own read-only choice is kept apart in user_read_only_, so that a
 * forced tick is never saved as a choice.
 */
#include "groups/ui/dic_property_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "desktop/help.h"
#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "desktop/ui/line_edit_dialog.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "dictionary/shared_dic_client.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/path_utils.h"
#include "foundation/seams.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "foundation/ui/transfer.h"
#include "foundation/ui/window_helpers.h"
#include "groups/dic_group.h"
#include "groups/ui/dic_info_reader.h"
#include "groups/ui/waei_dialog.h"
#include "inet/temp_dic.h"
#include "langproc/langproc_man.h"

namespace {

// Returned by reference, so that SetGaijiEditorHook can exchange the value in place; null means
// that no editor is installed.
GaijiEditorHook& GaijiEditor() {
    static GaijiEditorHook hook = nullptr;
    return hook;
}

QString Q(const char16_t* s) { return QString::fromUtf16(s ? s : u""); }
__tnstrW W(const QString& s) { return __tnstrW(s.toStdU16String()); }

// TransferCheckBox works on a uint8_t, so the bool goes through one and back; when filling, the
// value comes back as it was.
void TransferBool(bool save, QCheckBox* box, bool& value) {
    uint8_t v = value ? 1 : 0;
    TransferCheckBox(save ? 1 : 0, box, v);
    value = v != 0;
}

void TransferText(bool save, QLineEdit* edit, __tnstrW& value) {
    if (save) value = W(edit->text());
    else edit->setText(Q(value.c_str()));
}

// Puts the label in column 0 and the field in column 1. The buddy link makes the label's "&"
// shortcut move the focus to the field.
QLineEdit* AddEdit(QGridLayout* grid, int row, const QString& label, const char* name, QWidget* parent) {
    auto* l = new QLabel(label, parent);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    l->setBuddy(e);
    InstallEditKeys(e);
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    return e;
}

// Column 2 is the place right of a field made by AddEdit; a second button in the same row passes
// 3.
QPushButton* AddButton(QGridLayout* grid, int row, const QString& text, const char* name, QWidget* parent,
                       int column = 2) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    grid->addWidget(b, row, column);
    return b;
}

}  // namespace

QARN_SEAM("SetGaijiEditorHook", [] { return GaijiEditor() == nullptr; });

void MakeDicProperty(DICNAME& name, int langProcIndex, DicProperty& record) {
    DicNameToProp(name, &record);
    // Set after the conversion, so the caller's index is the one that stands in the record.
    record.langProcIndex = langProcIndex;
}

void TakeDicProperty(const DicProperty& record, DICNAME& name) { PropToDicName(record, name); }

// Only builds and connects the controls; the values come with Transfer and the language list with
// FormShow. The connections are made last because edFileNameChange touches controls from several
// groups, which must exist by then.
TDicPropertyDialog::TDicPropertyDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("DicPropertyDialog");
    setWindowTitle(QStringLiteral("辞書のプロパティ"));
    setFont(InterfaceFont());
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    edFileName = AddEdit(grid, 0, QStringLiteral("辞書ファイル名(&N)"), "edFileName", this);
    auto* change = AddButton(grid, 0, QStringLiteral("変更(&B)..."), "btnChangeFileName", this);
    lbNotFindFile = new QLabel(QStringLiteral("辞書ファイルが見つかりません。変更ボタンを押して正しいファイル名・場所を指定してください。"), this);
    lbNotFindFile->setObjectName("lbNotFindFile");
    lbNotFindFile->setWordWrap(true);
    grid->addWidget(lbNotFindFile, 1, 0, 1, 3);
    lbTempDicName = new QLabel(QStringLiteral("一時辞書ファイル名:"), this);
    lbTempDicName->setObjectName("lbTempDicName");
    edTempDicName = new QLineEdit(this);
    edTempDicName->setObjectName("edTempDicName");
    edTempDicName->setReadOnly(true);
    grid->addWidget(lbTempDicName, 2, 0);
    grid->addWidget(edTempDicName, 2, 1, 1, 2);
    cbReadOnly = new QCheckBox(QStringLiteral("編集禁止(&R)"), this);
    cbReadOnly->setObjectName("cbReadOnly");
    grid->addWidget(cbReadOnly, 3, 0, 1, 3);
    cbNoSearch = new QCheckBox(QStringLiteral("検索対象外(&X)  ※ここをチェックするとインクリメンタルサーチで検索されなくなります"), this);
    cbNoSearch->setObjectName("cbNoSearch");
    grid->addWidget(cbNoSearch, 4, 0, 1, 3);
    auto* lang_label = new QLabel(QStringLiteral("言語プロセッサ(&L)"), this);
    cbLangProc = new QComboBox(this);
    cbLangProc->setObjectName("cbLangProc");
    lang_label->setBuddy(cbLangProc);
    grid->addWidget(lang_label, 5, 0);
    grid->addWidget(cbLangProc, 5, 1, 1, 2);
    auto* comp_label = new QLabel(QStringLiteral("圧縮方針(&E)"), this);
    cbComp = new QComboBox(this);
    cbComp->setObjectName("cbComp");
    // The order matters: Transfer exchanges compChoice with this box by index, so 0 is no
    // compression, 1 standard and 2 maximum.
    cbComp->addItems({QStringLiteral("圧縮しない"), QStringLiteral("標準"), QStringLiteral("最大圧縮")});
    comp_label->setBuddy(cbComp);
    grid->addWidget(comp_label, 6, 0);
    grid->addWidget(cbComp, 6, 1, 1, 2);

    grpFileLink = new QGroupBox(QStringLiteral("ファイルリンク設定"), this);
    grpFileLink->setObjectName("grpFileLink");
    auto* link_grid = new QGridLayout(grpFileLink);
    edFileLinkPath = AddEdit(link_grid, 0, QStringLiteral("デフォルトパス(&L):"), "edFileLinkPath", grpFileLink);
    auto* change_link = AddButton(link_grid, 0, QStringLiteral("変更(&P)..."), "btnChangeFileLinkPath", grpFileLink);
    top->addWidget(grpFileLink);

    grpAutoWaei = new QGroupBox(QStringLiteral("自動和英辞書変換"), this);
    grpAutoWaei->setObjectName("grpAutoWaei");
    auto* waei_grid = new QGridLayout(grpAutoWaei);
    edWaeiFile = AddEdit(waei_grid, 0, QStringLiteral("和英辞書ファイル(&A):"), "edWaeiFile", grpAutoWaei);
    auto* change_waei = AddButton(waei_grid, 0, QStringLiteral("参照(&O)..."), "btnChangeWaeiFile", grpAutoWaei);
    btnWaeiConfig = AddButton(waei_grid, 0, QStringLiteral("設定(&S)..."), "btnWaeiConfig", grpAutoWaei, 3);
    top->addWidget(grpAutoWaei);

    grpEPWing = new QGroupBox(QStringLiteral("EPWING設定"), this);
    grpEPWing->setObjectName("grpEPWing");
    auto* ep_grid = new QGridLayout(grpEPWing);
    edEpwing = AddEdit(ep_grid, 0, QStringLiteral("EP&WINGファイル"), "edEpwing", grpEPWing);
    auto* change_ep = AddButton(ep_grid, 0, QStringLiteral("変更(&C)..."), "btnEpwing", grpEPWing);
    edGaiji = AddEdit(ep_grid, 1, QStringLiteral("外字変換ファイル(&G)"), "edGaiji", grpEPWing);
    auto* change_gaiji = AddButton(ep_grid, 1, QStringLiteral("変更(&H)..."), "btnGaiji", grpEPWing);
    lbEditGaiji = AddButton(ep_grid, 1, QStringLiteral("編集(&T)"), "lbEditGaiji", grpEPWing, 3);
    // Decided once, when the dialog is built: a hook installed later does not enable the button of
    // an existing dialog.
    lbEditGaiji->setEnabled(GaijiEditor() != nullptr);
    top->addWidget(grpEPWing);

    grpSkylex = new QGroupBox(QStringLiteral("ネット共有辞書設定"), this);
    grpSkylex->setObjectName("grpSkylex");
    auto* inet_row = new QHBoxLayout(grpSkylex);
    btnInetConfig = new QPushButton(QStringLiteral("ネット共有辞書設定(&F)..."), grpSkylex);
    btnInetConfig->setObjectName("btnInetConfig");
    cbInetEnabled = new QCheckBox(QStringLiteral("使用する(&I)"), grpSkylex);
    cbInetEnabled->setObjectName("cbInetEnabled");
    inet_row->addWidget(btnInetConfig);
    inet_row->addWidget(cbInetEnabled);
    top->addWidget(grpSkylex);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    auto* help = buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole);
    help->setObjectName("btnHelp");
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, 273); });
    top->addWidget(buttons);

    connect(edFileName, &QLineEdit::textChanged, this, &TDicPropertyDialog::edFileNameChange);
    // clicked, not toggled: edFileNameChange ticks and unticks this box itself, and that must not
    // count as the user's choice.
    connect(cbReadOnly, &QCheckBox::clicked, this, &TDicPropertyDialog::cbReadOnlyClick);
    connect(change, &QPushButton::clicked, this, &TDicPropertyDialog::btnChangeFileNameClick);
    connect(change_link, &QPushButton::clicked, this, &TDicPropertyDialog::btnChangeFileLinkPathClick);
    connect(change_waei, &QPushButton::clicked, this, &TDicPropertyDialog::btnChangeWaeiFileClick);
    connect(btnWaeiConfig, &QPushButton::clicked, this, &TDicPropertyDialog::btnWaeiConfigClick);
    connect(change_ep, &QPushButton::clicked, this, &TDicPropertyDialog::btnChangeEpwingClick);
    connect(change_gaiji, &QPushButton::clicked, this, &TDicPropertyDialog::btnChangeGaijiClick);
    connect(lbEditGaiji, &QPushButton::clicked, this, &TDicPropertyDialog::lbEditGaijiClick);
    connect(btnInetConfig, &QPushButton::clicked, this, &TDicPropertyDialog::btnInetConfigClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDicPropertyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TDicPropertyDialog::reject);
}

void TDicPropertyDialog::Transfer(bool save, DicProperty& record) {
    // While the fields are being filled, setText emits textChanged; this flag makes
    // edFileNameChange return until the whole record is in place.
    filling_ = !save;
    TransferBool(save, cbReadOnly, record.readOnly);
    TransferBool(save, cbNoSearch, record.noSearch);
    TransferBool(save, cbInetEnabled, record.inet);
    TransferText(save, edFileName, record.path);
    TransferComboIndex(save ? 1 : 0, cbComp, record.compChoice);
    // These three texts are optional in the record. Where one is absent, the field keeps its text
    // and nothing is saved for it.
    if (record.epwFile) TransferText(save, edEpwing, *record.epwFile);
    if (record.gTrans) TransferText(save, edGaiji, *record.gTrans);
    if (record.fLinkPath) TransferText(save, edFileLinkPath, *record.fLinkPath);
    TransferText(save, edWaeiFile, record.autoWaeiName);
    if (save) {
        // A read-only forced by a distribution is the file's, not a choice.
        if (forced_) record.readOnly = user_read_only_ != 0;
        // Before FormShow has filled the list there is no selection to read, so the index already
        // in the record stays. With a filled list and nothing selected, -1 is saved.
        record.langProcIndex = cbLangProc->count() > 0 ? cbLangProc->currentIndex() : record.langProcIndex;
    } else {
        // Filled by FormShow; kept here until then.
        cbLangProc->setProperty("pendingIndex", record.langProcIndex);
    }
    filling_ = false;
    if (!save) {
        // Must come before edFileNameChange, which sets the box from it. Example: a record with
        // readOnly false names a distribution file; user_read_only_ becomes 0, the box is then
        // ticked and locked, and a later save writes false again.
        user_read_only_ = record.readOnly ? 1 : 0;
        edFileNameChange();
    } else if (!forced_) {
        user_read_only_ = cbReadOnly->isChecked() ? 1 : 0;
    }
}

void TDicPropertyDialog::FormShow() {
    // Read before the list is cleared, which would lose the selection. The first show after a
    // Transfer uses the pending index; a later show finds the property removed and keeps the
    // current selection.
    int index = cbLangProc->property("pendingIndex").isValid() ? cbLangProc->property("pendingIndex").toInt()
                                                               : cbLangProc->currentIndex();
    cbLangProc->clear();
    // The manager's list ends at the first empty name. Entries are added in its order, so a
    // position in the box equals the processor's index.
    for (int i = 0;; ++i) {
        __tnstrW name = LangProcMan().GetName(i);
        if (name.IsEmpty()) break;
        cbLangProc->addItem(Q(name.c_str()));
    }
    // An index outside the list selects nothing: with three processors, 5 gives -1, while 2
    // selects the last one.
    cbLangProc->setCurrentIndex(index >= 0 && index < cbLangProc->count() ? index : -1);
    cbLangProc->setProperty("pendingIndex", QVariant());
    edFileNameChange();
    CenterFormOver(this, parentWidget());
}

// Runs at each change of the name, and sorts the file into one of three cases: a readable native
// header, a file with a readable converted copy, or neither. Only the second shows the temporary
// name and hides the EPWING group.
void TDicPropertyDialog::edFileNameChange() {
    if (filling_) return;
    __tnstrW name = W(edFileName->text());
    const bool exists = !name.IsEmpty() && FileExists(name.c_str());
    // An empty name is not reported as missing here; accept refuses it instead.
    lbNotFindFile->setVisible(!name.IsEmpty() && !exists);
    bool forced = false;
    DicHeader header;
    if (exists && ReadDicHeaderOnly(name.c_str(), &header, nullptr) == 0) {
        // Only a native header can force read-only; with a converted copy, forced stays false.
        forced = (header.TypeFlags() & DicHeader::kTypeDistribution) != 0;
        lbTempDicName->hide();
        edTempDicName->hide();
        grpEPWing->show();
    } else {
        // A copy is looked for only when the named file itself exists, so a leftover copy of a
        // deleted file is not shown.
        __tnstrW copy = exists ? MakeConvertedDicName(name.c_str()) : __tnstrW();
        if (!copy.IsEmpty() && ReadDicHeaderOnly(copy.c_str(), &header, nullptr) == 0) {
            edTempDicName->setText(Q(copy.c_str()));
            lbTempDicName->show();
            edTempDicName->show();
            grpEPWing->hide();
        } else {
            lbTempDicName->hide();
            edTempDicName->hide();
            grpEPWing->show();
        }
    }
    forced_ = forced;
    if (forced) {
        cbReadOnly->setChecked(true);
        cbReadOnly->setEnabled(false);
    } else {
        cbReadOnly->setEnabled(true);
        // Brings back the user's own choice. Example: the box is unticked, a distribution file is
        // named and the box becomes ticked and grey; naming an ordinary file unticks it again.
        cbReadOnly->setChecked(user_read_only_ != 0);
    }
    // Needed because setChecked above does not emit clicked, so cbReadOnlyClick does not run for
    // these changes.
    UpdateSharedControls();
}

void TDicPropertyDialog::cbReadOnlyClick() {
    if (!forced_) user_read_only_ = cbReadOnly->isChecked() ? 1 : 0;
    UpdateSharedControls();
}

// Sharing needs a dictionary that may be edited, so the whole group follows the read-only box.
// Disabling leaves the tick of cbInetEnabled as it is, and Transfer still saves it.
void TDicPropertyDialog::UpdateSharedControls() {
    const bool writable = !cbReadOnly->isChecked();
    grpSkylex->setEnabled(writable);
    cbInetEnabled->setEnabled(writable);
    btnInetConfig->setEnabled(writable);
}

// The field's present text goes in as the starting path. Cancelling leaves the field untouched; a
// choice goes through setText, so for edFileName it also runs edFileNameChange.
bool TDicPropertyDialog::ChooseFile(QLineEdit* edit, int kind, uint32_t title) {
    __tnstrW path = W(edit->text());
    if (!OpenFileDialog(this, kind, path, title, 0, false, false)) return false;
    edit->setText(Q(path.c_str()));
    return true;
}

void TDicPropertyDialog::btnChangeFileNameClick() { ChooseFile(edFileName, 256, 0); }
void TDicPropertyDialog::btnChangeEpwingClick() { ChooseFile(edEpwing, 135, 0x1000030B); }
void TDicPropertyDialog::btnChangeGaijiClick() { ChooseFile(edGaiji, 143, 0x1000030C); }

// Returns the previous hook, so that a caller can put it back. Install the hook before building
// the dialog, since the constructor decides from it whether the edit button is enabled.
GaijiEditorHook SetGaijiEditorHook(GaijiEditorHook hook) { return std::exchange(GaijiEditor(), hook); }

void TDicPropertyDialog::lbEditGaijiClick() {
    // Asked for again at the click, because the hook may have been removed since the dialog was
    // built. Both file names are passed as typed, even when empty.
    if (GaijiEditorHook hook = GaijiEditor())
        hook(this, edEpwing->text().toStdU16String(), edGaiji->text().toStdU16String());
}
void TDicPropertyDialog::btnChangeWaeiFileClick() { ChooseFile(edWaeiFile, 128, 0x1000030E); }

void TDicPropertyDialog::btnWaeiConfigClick() {
    tnstrW_vec list;
    // Both names come from the fields, not from the record, so unsaved edits count. An empty
    // target is passed as null.
    const __tnstrW source = W(edFileName->text()), target = W(edWaeiFile->text());
    // The field changes only when the dialog was accepted and entry 1 of the list exists and is
    // not empty; otherwise the old name stays.
    if (RunWaeiDialog(this, source.c_str(), &list, target.IsEmpty() ? nullptr : target.c_str(), true) &&
        list.Count() > 1 && list.Text(1)[0])
        edWaeiFile->setText(Q(list.Text(1)));
}

void TDicPropertyDialog::btnChangeFileLinkPathClick() {
    __tnstrW path = W(edFileLinkPath->text());
    if (BrowseForFolder(this, path, 0x1000030D)) edFileLinkPath->setText(Q(path.c_str()));
}

// Edits the address stored in the dictionary's temporary companion file, not in the DicProperty
// record. The early returns happen before a file is open; after that, both OK and cancel reach
// CloseTempDic.
void TDicPropertyDialog::btnInetConfigClick() {
    __tnstrW name = W(edFileName->text());
    if (name.IsEmpty() || !FileExists(name.c_str())) {
        ShowMessageBox(this, GetResText(0x10000191), GetResText(0x10000190), kMbOk | kMbIconError);
        return;
    }
    __tnstrW temp;
    // The companion's name is derived from the name in the field, so changing the field first
    // means another companion is edited.
    MakeTempDicName(name.c_str(), temp);
    Qarn* dic = OpenTempDic(temp.c_str(), nullptr);
    if (!dic) {
        __tnstrW text = FormatMessageText(0x10000192, "w", temp.c_str());
        ShowMessageBox(this, text.c_str(), GetResText(0x100002E7), kMbOk | kMbIconWarning);
        return;
    }
    __tnstrW address;
    ReadInetUrlProperty(dic, address);
    LineEditSetup setup;
    setup.caption = QStringLiteral("ネット共有辞書設定");
    setup.label = QStringLiteral("URL:");
    TLineEditDialog d(this, setup, Q(address.c_str()));
    if (ExecDialog(&d) == QDialog::Accepted) {
        __tnstrW chosen = W(d.Text());
        // Written at once, so cancelling the property dialog afterwards does not take the address
        // back. An empty address is written too.
        WriteInetUrlProperty(dic, chosen.c_str());
        // A new address switches sharing on in the box, which is saved only by Transfer. Clearing
        // the address does not untick it.
        if (!chosen.IsEmpty()) cbInetEnabled->setChecked(true);
    }
    CloseTempDic(dic);
}

// Only an empty name keeps the dialog open. A name whose file does not exist is accepted;
// lbNotFindFile has already told the user about it.
void TDicPropertyDialog::accept() {
    if (edFileName->text().isEmpty()) {
        ShowMessageById(this, 0x10000217, 0, kMbOk | kMbIconWarning);
        return;
    }
    QDialog::accept();
}

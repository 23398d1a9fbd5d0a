/*
 * Shows the selected group's dictionaries as check rows and turns the ticks into a DicSet. Row i
 * of the list, entry i of ReadSel and bit i of the mask are the same dictionary, so Load and Save
 * depend on the rows keeping the order in which Load added them. The dialog fills the frame from
 * the borrowed record at every show and writes it back in accept, so cancelling leaves the record
 * as it was. Ctrl+digit keys reach ToggleDic either through the event filter on the list or
 * through the dialog's keyPressEvent.
 */
#include "groups/ui/dic_select_frame.h"

#include <memory>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "foundation/message_box.h"
#include "foundation/path_utils.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "groups/dic_group.h"
#include "groups/ui/groups_ui_common.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

constexpr uint32_t kMsgNoDictionary = 0x10000215;
constexpr int kDicSelectHelp = 418;

// The dictionary index of Ctrl+digit: 1 to 9 are 0 to 8, 0 is 9; -1 for
// any other key or modifier.
int DigitIndex(const QKeyEvent* event) {
    // The keypad flag is dropped so that Ctrl with a digit of the numeric keypad passes the exact
    // test below; Ctrl+Shift+1 still fails it.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier) return -1;
    const int key = event->key();
    if (key < Qt::Key_0 || key > Qt::Key_9) return -1;
    // Key_0 comes just before Key_1, so the subtraction alone would give -1 for Ctrl+0; Ctrl+3
    // gives 2.
    return key == Qt::Key_0 ? 9 : key - Qt::Key_1;
}

}  // namespace

TDicSelectFrame::TDicSelectFrame(QWidget* panel, uint32_t options) : QWidget(panel), options_(options) {
    setObjectName("DicSelectFrame");
    cbAllDic_ = NewCheck(this, "cbAllDic", u"全辞書対象(&A)");
    lbDicList_ = new QListWidget(this);
    lbDicList_->setObjectName("lbDicList");
    lbDicList_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cbAllDic_);
    layout->addWidget(lbDicList_, 1);
    connect(cbAllDic_, &QCheckBox::toggled, this, &TDicSelectFrame::cbAllDicClick);
    if (panel) {
        // A panel that already has a layout keeps it, since Qt refuses a second layout on the same
        // widget.
        auto* holder = panel->layout() ? panel->layout() : new QVBoxLayout(panel);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(this);
        resize(panel->size());
    }
}

void TDicSelectFrame::Load(const DicSelection& selection) {
    cbAllDic_->setChecked(selection.all != 0);
    lbDicList_->clear();
    DicNames names;
    AppGroups().ReadSel(names, false);
    // Rows stop at kMaxDics because the mask has no bit for a dictionary beyond it.
    for (int i = 0; i < names.Count() && i < DicSet::kMaxDics; ++i) {
        const DICNAME* dic = names[i];
        auto* item = new QListWidgetItem(Qs(GetFileNamePtr(dic->name.c_str())), lbDicList_);
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if ((options_ & kDisableReadOnly) && dic->readOnly) flags &= ~Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(selection.mask.Has(i) ? Qt::Checked : Qt::Unchecked);
    }
    // toggled is emitted on a change of state only, so the list's enabled state is also set here,
    // whatever the box showed before.
    cbAllDicClick();
}

int TDicSelectFrame::Save(DicSelection& selection) {
    selection.all = cbAllDic_->isChecked() ? 1 : 0;
    // The mask is rebuilt from nothing, so bits of rows that no longer exist disappear. It is
    // stored even when "all" is checked; the single ticks are thus back in place when the user
    // later clears that box.
    selection.mask = DicSet();
    const int count = lbDicList_->count();
    for (int i = 0; i < count; ++i)
        if (lbDicList_->item(i)->checkState() == Qt::Checked) selection.mask.Set(i, true);
    return count;
}

int TDicSelectFrame::CountChecked() const {
    int checked = 0;
    for (int i = 0; i < lbDicList_->count(); ++i) {
        const QListWidgetItem* item = lbDicList_->item(i);
        if (item->checkState() == Qt::Checked && (item->flags() & Qt::ItemIsEnabled)) ++checked;
    }
    return checked;
}

bool TDicSelectFrame::Validate() {
    if (cbAllDic_->isChecked() || CountChecked() > 0) return true;
    ShowDialogMessage(parentWidget() ? parentWidget() : this, kMsgNoDictionary, kMbIconWarning);
    lbDicList_->setFocus();
    return false;
}

void TDicSelectFrame::ToggleDic(int index) {
    if (index < 0) return;
    // Clearing "all" emits toggled, which enables the list again through cbAllDicClick before the
    // row changes.
    if (cbAllDic_->isChecked()) cbAllDic_->setChecked(false);
    QListWidgetItem* item = lbDicList_->item(index);
    // item() gives null for an index past the last row, for example index 9 from Ctrl+0 in a group
    // of four.
    if (item) item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TDicSelectFrame::HandleDigitKey(QKeyEvent* event) {
    const int index = DigitIndex(event);
    if (index < 0) return false;
    ToggleDic(index);
    return true;
}

bool TDicSelectFrame::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the key here. Passed on, it could travel up to the dialog's
    // keyPressEvent and toggle the same row back.
    if (watched == lbDicList_ && event->type() == QEvent::KeyPress && HandleDigitKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TDicSelectFrame::cbAllDicClick() { lbDicList_->setEnabled(!cbAllDic_->isChecked()); }

TDicSelectDialog::TDicSelectDialog(QWidget* owner, DicSelection* selection, uint32_t options)
    : QDialog(owner), selection_(selection), owner_(owner) {
    setObjectName("DicSelectDialog");
    setWindowTitle(Qs(u"辞書の選択"));
    setSizeGripEnabled(true);
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlDicSelect");
    frmDicSelect_ = new TDicSelectFrame(panel, options);
    frmDicSelect_->setObjectName("frmDicSelect");
    auto* ok = NewButton(this, "btnOk", u"OK");
    ok->setDefault(true);
    auto* cancel = NewButton(this, "btnCancel", u"キャンセル");
    auto* help = NewButton(this, "btnHelp", u"ヘルプ(&H)");
    help->hide();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kDicSelectHelp); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    resize(586, 290);
}

void TDicSelectDialog::showEvent(QShowEvent* event) {
    // Each show starts again from the record, so ticks left from a cancelled showing of the same
    // dialog are dropped.
    if (selection_) frmDicSelect_->Load(*selection_);
    if (!placed_) {
        placed_ = true;
        std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"DicSelect"));
        if (key) LoadFormPos(key.get(), this, owner_);
        if (owner_) CenterFormOver(this, owner_);
    }
    QDialog::showEvent(event);
    frmDicSelect_->List()->setFocus();
}

void TDicSelectDialog::hideEvent(QHideEvent* event) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"DicSelect"));
    if (key) SaveFormPos(key.get(), this, owner_);
    QDialog::hideEvent(event);
}

void TDicSelectDialog::keyPressEvent(QKeyEvent* event) {
    // Serves the keys pressed while the list lacks the focus, as when "all" is checked and the
    // list is disabled.
    if (frmDicSelect_->HandleDigitKey(event)) return;
    QDialog::keyPressEvent(event);
}

void TDicSelectDialog::accept() {
    if (selection_) frmDicSelect_->Save(*selection_);
    QDialog::accept();
}

DicSelection& DicSelectRecord() {
    // Built at the first call and kept until the program ends, so a dialog can hold a pointer to
    // it.
    static DicSelection record;
    return record;
}

DicSet ShowDicSelectDialog(QWidget* owner, const char16_t* caption, bool /*option1*/, bool /*option2*/) {
    DicSelection& record = DicSelectRecord();
    int result;
    {
        TDicSelectDialog dialog(owner, &record);
        if (caption) dialog.setWindowTitle(Qs(caption));
        result = ExecDialog(&dialog);
    }
    DicSet answer = DicSet::All();
    if (result != QDialog::Accepted) {
        // The bits alone cannot tell a cancel from "all dictionaries", so a caller has to test
        // flag before using them.
        answer.flag = 1;
        return answer;
    }
    if (record.all) return answer;
    answer = record.mask;
    // Set explicitly so that the flag stored in the record's mask does not reach the caller. Ticks
    // on rows 0 and 2 give bits 0 and 2 with flag 0.
    answer.flag = 0;
    return answer;
}

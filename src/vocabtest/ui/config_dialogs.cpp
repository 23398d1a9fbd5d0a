/*
 * Builds three dialogs in code and moves values between their controls and settings passed in by
 * pointer. The constructors create and connect widgets, showEvent fills them from the settings,
 * and closing writes them back, through accept in the two settings dialogs and done in the audio
 * list. Both accept overrides check their number boxes before writing, so a refused OK changes
 * nothing. The main dialog opens the advanced one, which opens the audio list, all on the same
 * record. Dictionary selection and file choosing go through two replaceable function objects.
 */
#include "vocabtest/ui/config_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "desktop/ui/file_dialogs.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/ui/control_helpers.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/form_position.h"
#include "groups/ui/dic_select_frame.h"
#include "settings/qn_profile.h"

namespace {

constexpr uint32_t kMsgRange = 0x100000BE;
constexpr uint32_t kMsgNoPlayDics = 0x10000242;
constexpr uint32_t kCaptionTest = 0x100002F2;
constexpr uint32_t kTitleAddPlayDic = 0x10000300;
constexpr int kHelpConfig = 624;
constexpr int kHelpPlayDics = 630;

QString Q(const std::u16string& s) { return QString::fromUtf16(s.c_str(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    // Typed values outside the range are kept until OK checks them.
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    return spin;
}

// The typed text of a spin box as a number; false when it is none.
bool TypedValue(QSpinBox* spin, int* value) {
    bool ok = false;
    // Reads the raw text because value() can still hold the last accepted number while the text is
    // empty. An empty text makes toInt fail, and *value then keeps what the caller put there.
    const int v = spin->findChild<QLineEdit*>()->text().trimmed().toInt(&ok);
    if (ok) *value = v;
    return ok;
}

// The slot is virtual, so connecting to QDialog::accept still reaches a derived accept override
// and its checks. The caller has to add the returned box to its layout.
QDialogButtonBox* OkCancelHelp(QDialog* dialog, int topic) {
    auto* box = new QDialogButtonBox(dialog);
    auto* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancel");
    auto* help = box->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName("btnHelp");
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::helpRequested, dialog, [dialog, topic] { ShowHelpTopic(dialog, topic); });
    return box;
}

// Built on first use; the reference returned lets SetTestDicSelector replace it. The default works
// on a copy and writes back only on OK, so Cancel leaves the caller's selection as it was.
TestDicSelector& Selector() {
    static TestDicSelector selector = [](QWidget* owner, TestDicSelection* selection) {
        DicSelection record;
        record.all = selection->all;
        record.mask = selection->mask;
        TDicSelectDialog dialog(owner, &record);
        if (ExecDialog(&dialog) != QDialog::Accepted) return false;
        selection->all = record.all;
        selection->mask = record.mask;
        return true;
    };
    return selector;
}

TSelPlayDicDialog::Chooser& PlayDicChooser() {
    static TSelPlayDicDialog::Chooser chooser = [](QWidget* owner, std::vector<std::u16string>* files) {
        tnstrW_vec chosen;
        // Cancelling returns before anything is appended, so files stays as passed in.
        if (!OpenFileDialogMulti(owner, 0x80, chosen, kTitleAddPlayDic, kHelpPlayDics)) return false;
        for (int i = 0; i < chosen.Count(); ++i) files->push_back(chosen[i]->ToWideString());
        return true;
    };
    return chooser;
}

}  // namespace

void ShowUpDownRangeError(QWidget* owner, QSpinBox* spin) {
    const __tnstrW text = FormatMessageText(kMsgRange, "ii", spin->minimum(), spin->maximum());
    ShowMessageBox(owner, text.c_str(), nullptr, kMbOk | kMbIconWarning);
}

bool CheckRangeOrComplain(QWidget* owner, QSpinBox* spin) {
    int value = 0;
    // A hidden or disabled box passes unchecked, so level boxes greyed out by their check box
    // cannot block OK. Otherwise both ends count as inside: with a range of 0 to 15, 15 passes and
    // 16 fails. Without the TypedValue test an empty text would pass as the initial 0.
    if (!spin->isVisible() || !spin->isEnabled() ||
        (TypedValue(spin, &value) && value >= spin->minimum() && value <= spin->maximum()))
        return true;
    ShowUpDownRangeError(owner, spin);
    spin->setFocus();
    return false;
}

// The old selector is copied out before the assignment, so a caller can restore it later. An empty
// function must not be installed, as the button handler calls the selector untested.
TestDicSelector SetTestDicSelector(TestDicSelector selector) {
    TestDicSelector old = Selector();
    Selector() = std::move(selector);
    return old;
}

// --- settings dialog ------------------------------------------------------------

TWordTestConfigDialog::TWordTestConfigDialog(QWidget* owner, WTestSetting* setting)
    : QDialog(owner), owner_(owner), setting_(setting) {
    setObjectName("WordTestConfigDialog");
    setWindowTitle(QString::fromUtf8("単語テストの設定"));
    resize(324, 246);
    auto* column = new QVBoxLayout(this);
    rgTestForm_ = new QGroupBox(QString::fromUtf8("出題形式(&T)"), this);
    rgTestForm_->setObjectName("rgTestForm");
    auto* forms = new QVBoxLayout(rgTestForm_);
    // An entry's position here is its TestForm value, which showEvent and accept exchange with the
    // settings, so reordering the list changes what stored numbers mean. Sharing the group box as
    // parent makes the buttons mutually exclusive.
    for (const char* text : {"&1 見出語暗記テスト", "&2 見出語スペルテスト", "&3 リスニングテスト", "&4 選択式"}) {
        auto* r = new QRadioButton(QString::fromUtf8(text), rgTestForm_);
        r->setObjectName(QStringLiteral("rgTestForm%1").arg(forms_.size()));
        forms->addWidget(r);
        forms_.push_back(r);
    }
    column->addWidget(rgTestForm_);
    auto* num_row = new QHBoxLayout;
    udNum_ = Spin(this, "udNum", 0, 1000);
    udNum_->findChild<QLineEdit*>()->setObjectName("edNum");
    auto* num_label = new QLabel(QString::fromUtf8("最大出題数(&N)"), this);
    num_label->setBuddy(udNum_);
    num_row->addWidget(num_label);
    num_row->addWidget(udNum_);
    column->addLayout(num_row);
    btnDicSelect_ = new QPushButton(QString::fromUtf8("検索対象辞書の選択...(&S)"), this);
    btnDicSelect_->setObjectName("btnDicSelect");
    btnAdvanced_ = new QPushButton(QString::fromUtf8("詳細設定(&A)..."), this);
    btnAdvanced_->setObjectName("btnAdvanced");
    cbUniq_ = new QCheckBox(QString::fromUtf8("辞書グループ固有の設定(&U)"), this);
    cbUniq_->setObjectName("cbUniq");
    column->addWidget(btnDicSelect_);
    column->addWidget(btnAdvanced_);
    column->addWidget(cbUniq_);
    column->addWidget(OkCancelHelp(this, kHelpConfig));
    connect(btnDicSelect_, &QPushButton::clicked, this, [this] {
        // The selector writes into the settings at once, not on this dialog's OK. Its result needs
        // no test, since the font is recomputed from the selection either way.
        if (setting_->Selection) Selector()(this, setting_->Selection);
        UpdateSelectButton();
    });
    connect(btnAdvanced_, &QPushButton::clicked, this, [this] {
        // Passes the form picked on screen, which accept has not stored yet, so the advanced
        // dialog's audio check fits the current choice.
        TWTestCfgAdvDialog dialog(this, setting_, ChosenForm());
        ExecDialog(&dialog);
    });
}

// isHidden looks at the button's own flag, whereas isVisible would also be false while a parent is
// not shown. With no usable button checked the result is 0, the first form.
int TWordTestConfigDialog::ChosenForm() const {
    for (size_t i = 0; i < forms_.size(); ++i)
        if (forms_[i]->isChecked() && !forms_[i]->isHidden()) return static_cast<int>(i);
    return 0;
}

void TWordTestConfigDialog::UpdateSelectButton() {
    QFont f = btnDicSelect_->font();
    // Bold marks a selection narrowed to some dictionaries; a null Selection leaves the button
    // plain.
    f.setBold(setting_->Selection && !setting_->Selection->all);
    btnDicSelect_->setFont(f);
}

void TWordTestConfigDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const bool debug = AppProfile().IsDebug();
    // The multiple-choice form is a diagnostic feature.
    forms_[3]->setVisible(debug);
    int form = setting_->TestForm;
    // A stored form that cannot be offered becomes the first one: -1, 7, and 3 outside debug mode
    // all turn into 0. This also keeps the index into forms_ in range.
    if (form < 0 || form > 3 || (form == 3 && !debug)) form = 0;
    forms_[static_cast<size_t>(form)]->setChecked(true);
    udNum_->setValue(setting_->Number);
    cbUniq_->setChecked(setting_->GroupSpecific);
    UpdateSelectButton();
    CenterFormOver(this, owner_);
}

void TWordTestConfigDialog::accept() {
    // The check must come before interpretText, which replaces unacceptable text by the previous
    // value and would hide the bad input. Returning without QDialog::accept keeps the dialog open.
    if (!CheckRangeOrComplain(this, udNum_)) return;
    udNum_->interpretText();
    setting_->TestForm = ChosenForm();
    setting_->Number = udNum_->value();
    setting_->GroupSpecific = cbUniq_->isChecked();
    QDialog::accept();
}

// --- advanced dialog --------------------------------------------------------------

TWTestCfgAdvDialog::TWTestCfgAdvDialog(QWidget* owner, WTestSetting* setting, int test_form)
    : QDialog(owner), owner_(owner), setting_(setting), test_form_(test_form) {
    setObjectName("WTestCfgAdvDialog");
    setWindowTitle(QString::fromUtf8("単語テストの設定 - 詳細"));
    resize(315, 275);
    auto* column = new QVBoxLayout(this);
    auto* conditions = new QGroupBox(QString::fromUtf8("出題範囲制限(AND指定)"), this);
    conditions->setObjectName("gbConditions");
    auto* cond = new QVBoxLayout(conditions);
    cbFromMemory_ = new QCheckBox(QString::fromUtf8("暗記必須単語から(&M)"), conditions);
    cbFromMemory_->setObjectName("cbFromMemory");
    cbFromLevel_ = new QCheckBox(QString::fromUtf8("単語レベルのある単語から(&L)"), conditions);
    cbFromLevel_->setObjectName("cbFromLevel");
    auto* range = new QHBoxLayout;
    auto* range_label = new QLabel(QString::fromUtf8("単語レベル範囲(&R)"), conditions);
    udLevel1_ = Spin(conditions, "udLevel1", 0, 15);
    udLevel1_->findChild<QLineEdit*>()->setObjectName("edLevel1");
    udLevel2_ = Spin(conditions, "udLevel2", 0, 15);
    udLevel2_->findChild<QLineEdit*>()->setObjectName("edLevel2");
    range_label->setBuddy(udLevel1_);
    range->addWidget(range_label);
    range->addWidget(udLevel1_);
    range->addWidget(new QLabel(QStringLiteral("-"), conditions));
    range->addWidget(udLevel2_);
    cond->addWidget(cbFromMemory_);
    cond->addWidget(cbFromLevel_);
    cond->addLayout(range);
    column->addWidget(conditions);
    auto* order = new QGroupBox(QString::fromUtf8("出題順序"), this);
    order->setObjectName("rgOrder");
    auto* order_layout = new QHBoxLayout(order);
    orderRandom_ = new QRadioButton(QString::fromUtf8("ランダム(&D)"), order);
    orderWord_ = new QRadioButton(QString::fromUtf8("単語順(&O)"), order);
    order_layout->addWidget(orderRandom_);
    order_layout->addWidget(orderWord_);
    column->addWidget(order);
    cbRemove_ = new QCheckBox(QString::fromUtf8("辞郎シリーズ用(&V)"), this);
    cbRemove_->setObjectName("cbRemove");
    cbDelHist_ = new QCheckBox(QString::fromUtf8("結果を履歴に反映(&E)"), this);
    cbDelHist_->setObjectName("cbDelHist");
    auto* play = new QPushButton(QString::fromUtf8("音声再生用辞書(&P)..."), this);
    play->setObjectName("btnPlayDic");
    column->addWidget(cbRemove_);
    column->addWidget(cbDelHist_);
    column->addWidget(play);
    column->addWidget(OkCancelHelp(this, kHelpConfig));
    connect(cbFromLevel_, &QCheckBox::toggled, this, [this](bool on) {
        udLevel1_->setEnabled(on);
        udLevel2_->setEnabled(on);
    });
    connect(play, &QPushButton::clicked, this, [this] {
        // The list dialog dereferences its pointer untested, so a missing vector has to stop here.
        if (!setting_->PlayDics) return;
        TSelPlayDicDialog dialog(this, setting_->PlayDics);
        ExecDialog(&dialog);
    });
}

void TWTestCfgAdvDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cbFromMemory_->setChecked(setting_->FMemory);
    cbFromLevel_->setChecked(setting_->FLevel);
    udLevel1_->setValue(setting_->Level1);
    udLevel2_->setValue(setting_->Level2);
    // Set here as well as in the toggled handler, because toggled fires only on a change: with
    // FLevel false the unchecked box emits nothing on first show, and the level boxes would stay
    // enabled.
    udLevel1_->setEnabled(setting_->FLevel);
    udLevel2_->setEnabled(setting_->FLevel);
    (setting_->Order == 1 ? orderWord_ : orderRandom_)->setChecked(true);
    cbRemove_->setChecked(setting_->RemoveSymbol);
    cbDelHist_->setChecked(setting_->DelHist != 0);
    CenterFormOver(this, owner_);
}

void TWTestCfgAdvDialog::accept() {
    if (!CheckRangeOrComplain(this, udLevel1_) || !CheckRangeOrComplain(this, udLevel2_)) return;
    // Form 2 is the listening test, the third entry of the main dialog's list, and needs at least
    // one audio dictionary. Testing before the writes below leaves the filters and order untouched
    // on refusal.
    if (test_form_ == 2 && (!setting_->PlayDics || setting_->PlayDics->empty())) {
        ShowMessageById(this, kMsgNoPlayDics, kCaptionTest, kMbOk | kMbIconWarning);
        return;
    }
    // Levels are read even from disabled boxes, so their numbers are kept while the level filter
    // is off.
    udLevel1_->interpretText();
    udLevel2_->interpretText();
    setting_->FMemory = cbFromMemory_->isChecked();
    setting_->FLevel = cbFromLevel_->isChecked();
    setting_->Level1 = udLevel1_->value();
    setting_->Level2 = udLevel2_->value();
    // Only 0 or 1 is written: an Order of 5 shows as random in showEvent and is stored as 0.
    setting_->Order = orderWord_->isChecked() ? 1 : 0;
    setting_->RemoveSymbol = cbRemove_->isChecked();
    setting_->DelHist = cbDelHist_->isChecked() ? 1 : 0;
    QDialog::accept();
}

// --- audio dictionaries ---------------------------------------------------------

TSelPlayDicDialog::Chooser TSelPlayDicDialog::SetChooser(Chooser chooser) {
    Chooser old = PlayDicChooser();
    PlayDicChooser() = std::move(chooser);
    return old;
}

TSelPlayDicDialog::TSelPlayDicDialog(QWidget* owner, std::vector<std::u16string>* list)
    : QDialog(owner), owner_(owner), list_(list) {
    setObjectName("SelPlayDicDialog");
    setWindowTitle(QString::fromUtf8("音声再生用辞書の指定"));
    resize(379, 195);
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QString::fromUtf8("音声辞書一覧(&L)"), this);
    lbList_ = new QListWidget(this);
    lbList_->setObjectName("lbList");
    label->setBuddy(lbList_);
    left->addWidget(label);
    left->addWidget(lbList_);
    row->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    btnAdd_ = new QPushButton(QString::fromUtf8("追加(&A)..."), this);
    btnAdd_->setObjectName("btnAdd");
    btnRemove_ = new QPushButton(QString::fromUtf8("削除(&R)"), this);
    btnRemove_->setObjectName("btnRemove");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("btnCancel");
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName("btnHelp");
    for (QPushButton* b : {btnAdd_, btnRemove_, ok, cancel, help}) buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    connect(lbList_, &QListWidget::itemSelectionChanged, this, &TSelPlayDicDialog::UpdateButtons);
    connect(btnAdd_, &QPushButton::clicked, this, &TSelPlayDicDialog::Add);
    connect(btnRemove_, &QPushButton::clicked, this, [this] {
        // Deleting a QListWidgetItem also takes it out of the widget, and deleting null does
        // nothing. The refresh makes Add available again once a full list has lost an entry.
        delete lbList_->currentItem();
        UpdateButtons();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, kHelpPlayDics); });
}

void TSelPlayDicDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // done copies this box back over the list, so the box has to be filled before the dialog
    // closes. Clearing first prevents doubled entries on a second show.
    lbList_->clear();
    for (const auto& name : *list_) lbList_->addItem(Q(name));
    if (lbList_->count() > 0) lbList_->setCurrentRow(0);
    UpdateButtons();
    CenterFormOver(this, owner_);
}

void TSelPlayDicDialog::UpdateButtons() {
    btnAdd_->setEnabled(lbList_->count() < kMaxPlayDics);
    // The remove handler deletes the current item, and an item can be current without being
    // selected, so both are required.
    btnRemove_->setEnabled(lbList_->currentItem() != nullptr && lbList_->currentItem()->isSelected());
}

void TSelPlayDicDialog::Add() {
    std::vector<std::u16string> files;
    if (!PlayDicChooser()(this, &files)) return;
    for (const auto& f : files) {
        // The limit is tested for each file because the chooser may return many: with room for
        // two, a choice of five adds the first two and drops three.
        if (lbList_->count() >= kMaxPlayDics) break;
        lbList_->addItem(Q(f));
    }
    UpdateButtons();
}

// QDialog's accept and reject both end in done, so this one override sees either way of closing.
// The vector must outlive the dialog.
void TSelPlayDicDialog::done(int result) {
    // The list follows the box on OK and on Cancel alike.
    list_->clear();
    for (int i = 0; i < lbList_->count(); ++i) list_->push_back(U(lbList_->item(i)->text()));
    QDialog::done(result);
}

#include "groups/ui/search_adv_dialogs.h"

#include <memory>
#include <string>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/help.h"
#include "foundation/message_box.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/ui/groups_ui_common.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"

namespace {

constexpr uint32_t kMsgPresetSaved = 0x10000149;
constexpr uint32_t kMsgPresetLoaded = 0x1000014A;
constexpr uint32_t kMsgPresetMissing = 0x1000014B;
constexpr uint32_t kMsgBookmarkCaption = 0x100002CE;
constexpr uint32_t kMsgNewestFirst = 0x10000147;
constexpr uint32_t kMsgOldestFirst = 0x10000148;
constexpr uint32_t kMsgNeedsTarget = 0x100002A6;
constexpr char16_t kHistorySection[] = u"SrchHist";

// The digit of a preset key: Ctrl with a digit key, with or without Shift
// (Shift turns the key into the digit's shifted symbol on many layouts,
// so the key's place is used too). -1 for any other key.
int PresetDigit(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return -1;
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    // X key codes 10 to 19 are the digit row 1 to 9, 0.
    const quint32 code = event->nativeScanCode();
    if (code >= 10 && code <= 19) return code == 19 ? 0 : static_cast<int>(code) - 9;
    return -1;
}

std::u16string PresetKey(int digit) { return u"M0" + std::u16string(1, static_cast<char16_t>(u'0' + digit)); }

QPushButton* OkButton(QDialog* dialog) {
    auto* ok = NewButton(dialog, "btnOk", u"OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return ok;
}

QPushButton* CancelButton(QDialog* dialog) {
    auto* cancel = NewButton(dialog, "btnCancel", u"キャンセル");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return cancel;
}

QPushButton* HelpButton(QDialog* dialog, int context) {
    auto* help = NewButton(dialog, "btnHelp", u"ヘルプ(&H)");
    QObject::connect(help, &QPushButton::clicked, dialog, [dialog, context] { ShowHelpTopic(dialog, context); });
    return help;
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace

bool LoadHistorySearchSettings(HistorySearchSettings& s) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kHistorySection));
    if (!key) return false;
    SearchAdvanced& a = s.advanced;
    s.order = std::clamp(key->ReadInteger(u"Order", s.order), 0, 3);
    a.levelFlag = key->ReadInteger(u"LevelFlag", a.levelFlag) != 0;
    a.level1 = key->ReadInteger(u"Level1", a.level1);
    a.level2 = key->ReadInteger(u"Level2", a.level2);
    a.memoryFlag = key->ReadInteger(u"MemoryFlag", a.memoryFlag) != 0;
    a.memoryOn = key->ReadInteger(u"MemoryOn", a.memoryOn) != 0;
    a.output.target = key->ReadInteger(u"OutFlag", a.output.target);
    a.output.file = AppProfile().ReadPath(u"OutFile", a.output.file.c_str(), key.get());
    a.output.format = key->ReadInteger(u"FormatFlag", a.output.format);
    a.output.templateNumber = key->ReadInteger(u"Template", a.output.templateNumber);
    return true;
}

bool SaveHistorySearchSettings(const HistorySearchSettings& s) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(kHistorySection));
    if (!key) return false;
    const SearchAdvanced& a = s.advanced;
    bool ok = key->WriteInteger(u"Order", s.order);
    ok = key->WriteInteger(u"LevelFlag", a.levelFlag) && ok;
    ok = key->WriteInteger(u"Level1", a.level1) && ok;
    ok = key->WriteInteger(u"Level2", a.level2) && ok;
    ok = key->WriteInteger(u"MemoryFlag", a.memoryFlag) && ok;
    ok = key->WriteInteger(u"MemoryOn", a.memoryOn) && ok;
    ok = key->WriteInteger(u"MemoryOff", !a.memoryOn) && ok;
    ok = key->WriteInteger(u"OutFlag", a.output.target) && ok;
    ok = AppProfile().WritePath(u"OutFile", a.output.file.c_str(), key.get()) && ok;
    ok = key->WriteInteger(u"FormatFlag", a.output.format) && ok;
    ok = key->WriteInteger(u"Template", a.output.templateNumber) && ok;
    return ok;
}

// --- advanced ---------------------------------------------------------------

TSearchWordAdvConfigDialog::TSearchWordAdvConfigDialog(QWidget* owner, SearchAdvanced& values)
    : QDialog(owner), values_(values) {
    setObjectName("SearchWordAdvConfigDialog");
    setWindowTitle(Qs(u"全文検索 - 詳細設定"));
    frmLimit_ = new TSearchAdvLimitFrame(this);
    frmOutput_ = new TSearchAdvOutputFrame(this);
    lbMemStatus_ = new QLabel(this);
    lbMemStatus_->setObjectName("lbMemStatus");
    auto* reset = NewButton(this, "btnReset", u"リセット(&R)");
    connect(reset, &QPushButton::clicked, this, &TSearchWordAdvConfigDialog::btnResetClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmLimit_);
    layout->addWidget(frmOutput_);
    auto* row = ButtonRow({reset});
    row->insertWidget(0, lbMemStatus_, 1);
    row->addWidget(OkButton(this));
    row->addWidget(CancelButton(this));
    row->addWidget(HelpButton(this, 432));
    layout->addLayout(row);
    frmLimit_->Transfer(values_, false);
    frmOutput_->Transfer(values_.output, false);
    frmOutput_->ShowTemplateText(true);
}

void TSearchWordAdvConfigDialog::btnResetClick() {
    SearchAdvanced reset = values_;
    reset.levelFlag = false;
    reset.memoryFlag = false;
    reset.output.target = SearchOutputChoice::kScreen;
    frmLimit_->Transfer(reset, false);
    frmOutput_->Transfer(reset.output, false);
    lbMemStatus_->clear();
}

void TSearchWordAdvConfigDialog::LoadPreset(int digit) {
    SearchWordSettings preset;
    if (!LoadSearchSettings(preset, kSettingsAdvanced, PresetKey(digit).c_str())) {
        lbMemStatus_->setText(ResQ(kMsgPresetMissing));
        return;
    }
    SearchAdvanced loaded = AdvancedOf(preset);
    frmLimit_->Transfer(loaded, false);
    frmOutput_->Transfer(loaded.output, false);
    lbMemStatus_->setText(ResQ(kMsgPresetLoaded));
}

void TSearchWordAdvConfigDialog::SavePreset(int digit) {
    SearchAdvanced current = values_;
    frmLimit_->Transfer(current, true);
    frmOutput_->Transfer(current.output, true);
    SearchWordSettings preset;
    StoreAdvanced(current, preset);
    if (SaveSearchSettings(preset, kSettingsAdvanced, PresetKey(digit).c_str()))
        lbMemStatus_->setText(ResQ(kMsgPresetSaved));
}

void TSearchWordAdvConfigDialog::keyPressEvent(QKeyEvent* event) {
    const int digit = PresetDigit(event);
    if (digit >= 0) {
        if (event->modifiers() & Qt::ShiftModifier)
            SavePreset(digit);
        else
            LoadPreset(digit);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSearchWordAdvConfigDialog::accept() {
    if (!frmLimit_->Validate() || !frmOutput_->Validate()) return;
    frmLimit_->Transfer(values_, true);
    frmOutput_->Transfer(values_.output, true);
    QDialog::accept();
}

// --- level ------------------------------------------------------------------

TSearchLevelDialog::TSearchLevelDialog(QWidget* owner, TLevelChoice& choice) : QDialog(owner), choice_(choice) {
    setObjectName("SearchLevelDialog");
    setWindowTitle(Qs(u"レベル検索"));
    setSizeGripEnabled(true);
    auto* panel = new QWidget(this);
    panel->setObjectName("pnlDicSelect");
    frame_ = new TDicSelectFrame(panel, 0);
    udLevel1_ = NewLevelUpDown(this, "udLevel1", "edLevel1");
    udLevel2_ = NewLevelUpDown(this, "udLevel2", "edLevel2");
    auto* levels = new QHBoxLayout;
    levels->addWidget(NewLabel(this, u"レベル(&L):", udLevel1_));
    levels->addWidget(udLevel1_);
    levels->addWidget(new QLabel(Qs(u"～"), this));
    levels->addWidget(udLevel2_);
    levels->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(levels);
    layout->addWidget(panel, 1);
    layout->addLayout(ButtonRow({OkButton(this), CancelButton(this)}));
    udLevel1_->setValue(choice.low);
    udLevel2_->setValue(choice.high);
    DicSelection selection;
    selection.all = choice.allDics ? 1 : 0;
    selection.mask = choice.dics;
    frame_->Load(selection);
    resize(360, 320);
}

void TSearchLevelDialog::accept() {
    if (!frame_->Validate() || !CheckUpDownRange(udLevel1_) || !CheckUpDownRange(udLevel2_)) return;
    choice_.low = udLevel1_->value();
    choice_.high = udLevel2_->value();
    DicSelection selection;
    frame_->Save(selection);
    choice_.allDics = selection.all != 0;
    choice_.dics = selection.mask;
    QDialog::accept();
}

// --- history words ------------------------------------------------------------

TSearchHistoryDialog::TSearchHistoryDialog(QWidget* owner, bool bookmarks, HistorySearchSettings& settings)
    : QDialog(owner), settings_(settings) {
    setObjectName("SearchHistoryDialog");
    setWindowTitle(bookmarks ? ResQ(kMsgBookmarkCaption) : Qs(u"検索履歴の単語を検索"));
    auto* box = new QGroupBox(Qs(u"出力順(&R)"), this);
    box->setObjectName("rgOrder");
    rgOrder_ = new QButtonGroup(this);
    rgOrder_->setObjectName("rgOrderButtons");
    auto* orders = new QVBoxLayout(box);
    const QString texts[4] = {Qs(u"アルファベット順"), Qs(u"頻度順"),
                              bookmarks ? ResQ(kMsgNewestFirst) : Qs(u"登録の新しい順"),
                              bookmarks ? ResQ(kMsgOldestFirst) : Qs(u"登録の古い順")};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(texts[i], box);
        radio->setObjectName(QStringLiteral("rbOrder%1").arg(i));
        rgOrder_->addButton(radio, i);
        orders->addWidget(radio);
    }
    frmLimit_ = new TSearchAdvLimitFrame(this);
    frmOutput_ = new TSearchAdvOutputFrame(this);
    btnDicSelect_ = NewButton(this, "btnDicSelect", u"辞書の選択(&D)...");
    connect(btnDicSelect_, &QPushButton::clicked, this, &TSearchHistoryDialog::btnDicSelectClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(frmLimit_);
    layout->addWidget(frmOutput_);
    auto* row = ButtonRow({OkButton(this), CancelButton(this), HelpButton(this, bookmarks ? 441 : 440)});
    row->insertWidget(0, btnDicSelect_);
    layout->addLayout(row);
    if (QAbstractButton* b = rgOrder_->button(std::clamp(settings.order, 0, 3))) b->setChecked(true);
    frmLimit_->Transfer(settings_.advanced, false);
    frmOutput_->Transfer(settings_.advanced.output, false);
    frmOutput_->ShowTemplateText(true);
    selection_.all = SearchSettings().allDics ? 1 : 0;
    selection_.mask = SearchSettings().dics;
}

void TSearchHistoryDialog::btnDicSelectClick() {
    DicSelection working = selection_;
    TDicSelectDialog dialog(this, &working);
    if (ExecDialog(&dialog) == QDialog::Accepted) selection_ = working;
}

void TSearchHistoryDialog::accept() {
    if (!frmLimit_->Validate() || !frmOutput_->Validate()) return;
    if (frmOutput_->Target() == SearchOutputChoice::kScreen) {
        ShowDialogMessage(this, kMsgNeedsTarget, kMbIconWarning);
        frmOutput_->findChild<QWidget*>("cbOutput")->setFocus();
        return;
    }
    settings_.order = std::max(0, rgOrder_->checkedId());
    frmLimit_->Transfer(settings_.advanced, true);
    frmOutput_->Transfer(settings_.advanced.output, true);
    SearchSettings().allDics = selection_.all != 0;
    SearchSettings().dics = selection_.mask;
    QDialog::accept();
}

/*
 * Builds and runs a modal dialog that edits a working copy of the pop-up search settings, so the
 * live settings change only when the user confirms. ShowPopupConfigDialog fills a
 * TPopupConfigTransfer on its stack, and the dialog keeps a reference to it. Showing the dialog
 * copies the record into the controls, and an accepted close copies them back. After exec returns
 * 1 the caller moves the record into the live options and saves them. Controls are looked up by
 * object name, so those names are part of the logic and not just labels.
 */
#include "popup/ui/popup_config_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

#include "desktop/help.h"
#include "desktop/ui/window_utils.h"
#include "foundation/ui/form_position.h"
#include "groups/multi_qarn.h"
#include "popup/ui/popup_services.h"
#include "settings/reg_key.h"

namespace {

// Set before exec and cleared after the dialog is destroyed. exec runs a nested event loop, so a
// second request can arrive while the first dialog is still up; this pointer is what turns it
// away.
TPopupConfigDialog* g_open = nullptr;

// Pairs a check box's object name with the option it edits, through a pointer to member, so one
// loop can serve both directions of the copy.
struct BoxBinding {
    const char* name;
    bool TPopupOptions::*field;
};

// Each name must match one passed to Box in the constructor: the loops use the findChild result
// without a null test. cbUniq and cbClickSearch are copied separately because their values lie in
// the transfer record itself, outside TPopupOptions.
const BoxBinding kBindings[] = {
    {"cbCaseIgnore", &TPopupOptions::CaseSearch}, {"cbLongest", &TPopupOptions::Longest},
    {"cbSuffix", &TPopupOptions::Suffix},         {"cbDeutch", &TPopupOptions::Deutch},
    {"cbFixWidth", &TPopupOptions::FixWidth},     {"cbFixPos", &TPopupOptions::FixPos},
    {"cbMoveToFront", &TPopupOptions::ToFront},   {"cbSetFocus", &TPopupOptions::SetFocus},
    {"cbShowLevel", &TPopupOptions::Level},       {"cbShowPron", &TPopupOptions::Pron},
    {"cbShowExp", &TPopupOptions::Exp},           {"cbShowObject", &TPopupOptions::Object},
    {"cbVoice", &TPopupOptions::Play},            {"cbTTSPlay", &TPopupOptions::TTSPlay},
};

}  // namespace

TPopupConfigDialog* OpenPopupConfigDialog() { return g_open; }

// The parent must already have its layout, since the box is appended to it; the constructor
// therefore calls setLayout before the first Box of each group. Call order is display order.
QCheckBox* TPopupConfigDialog::Box(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    parent->layout()->addWidget(box);
    return box;
}

// The transfer record is held by reference and must outlive the dialog. Only the controls are
// built here; their values come from the record when the dialog is shown.
TPopupConfigDialog::TPopupConfigDialog(QWidget* owner, TPopupConfigTransfer& transfer, bool searchWindowMode)
    : QDialog(owner), transfer_(transfer), searchWindowMode_(searchWindowMode) {
    setObjectName("PopupConfigDialog");
    setWindowTitle(QString::fromUtf16(u"ポップアップ検索の設定"));
    auto* main = new QVBoxLayout(this);
    auto* search = new QGroupBox(QString::fromUtf16(u"検索に関して"), this);
    search->setLayout(new QVBoxLayout);
    auto* delayRow = new QWidget(search);
    auto* dl = new QHBoxLayout(delayRow);
    dl->setContentsMargins(0, 0, 0, 0);
    auto* lbDelay = new QLabel(QString::fromUtf16(u"検索開始するまでの遅延時間(0.1秒単位)(&T)"), delayRow);
    lbDelay->setObjectName("lbDelayTime");
    edDelayTime_ = new QLineEdit(QStringLiteral("0"), delayRow);
    edDelayTime_->setObjectName("edDelayTime");
    udDelayTime_ = new QSpinBox(delayRow);
    udDelayTime_->setObjectName("udDelayTime");
    udDelayTime_->setRange(0, 100);
    udDelayTime_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    udDelayTime_->setMaximumWidth(18);
    // The link runs one way: the arrows rewrite the edit, but typing leaves the spin box alone.
    // The edit therefore holds the value that counts, and done and ToRecord read its text.
    connect(udDelayTime_, &QSpinBox::valueChanged, this,
            [this](int v) { edDelayTime_->setText(QString::number(v)); });
    lbDelay->setBuddy(edDelayTime_);
    dl->addWidget(lbDelay);
    dl->addWidget(edDelayTime_);
    dl->addWidget(udDelayTime_);
    search->layout()->addWidget(delayRow);
    Box("cbCaseIgnore", QString::fromUtf16(u"大文字・小文字の同一視(&C)"), search);
    Box("cbLongest", QString::fromUtf16(u"最も長く一致する単語(連語)を検索(&G)"), search);
    Box("cbSuffix", QString::fromUtf16(u"英語の変化形を考慮(&S)"), search);
    Box("cbUKSpell", QString::fromUtf16(u"英国式→米国式つづり変換(&E)"), search)->hide();
    Box("cbDeutch", QString::fromUtf16(u"ドイツ語の変化形を考慮(&D)"), search);
    Box("cbClickSearch", QString::fromUtf16(u"左ボタンクリックで検索する(&L)"), search);
    main->addWidget(search);

    auto* win = new QGroupBox(QString::fromUtf16(u"検索結果のウィンドウに関して"), this);
    win->setLayout(new QVBoxLayout);
    auto* menuRow = new QWidget(win);
    auto* ml = new QHBoxLayout(menuRow);
    ml->setContentsMargins(0, 0, 0, 0);
    auto* lbMenu = new QLabel(QString::fromUtf16(u"ヒットしないときの最大候補表示数(&N)"), menuRow);
    lbMenu->setObjectName("TntLabel2");
    edMaxMenuNum_ = new QLineEdit(QStringLiteral("1"), menuRow);
    edMaxMenuNum_->setObjectName("edMaxMenuNum");
    udMaxMenuNum_ = new QSpinBox(menuRow);
    udMaxMenuNum_->setObjectName("udMaxMenuNum");
    udMaxMenuNum_->setRange(1, 100);
    ml->addWidget(lbMenu);
    ml->addWidget(edMaxMenuNum_);
    ml->addWidget(udMaxMenuNum_);
    menuRow->hide();
    win->layout()->addWidget(menuRow);
    auto* alphaRow = new QWidget(win);
    auto* al = new QHBoxLayout(alphaRow);
    al->setContentsMargins(0, 0, 0, 0);
    auto* lbAlphaCaption = new QLabel(QString::fromUtf16(u"ウィンドウの透過度(&A)"), alphaRow);
    lbAlphaCaption->setObjectName("TntLabel3");
    tbAlpha_ = new QSlider(Qt::Horizontal, alphaRow);
    tbAlpha_->setObjectName("tbAlpha");
    tbAlpha_->setRange(0, 50);
    tbAlpha_->setValue(50);
    tbAlpha_->setPageStep(5);
    tbAlpha_->setTickInterval(5);
    tbAlpha_->setTickPosition(QSlider::TicksBelow);
    lbAlpha_ = new QLabel(alphaRow);
    lbAlpha_->setObjectName("lbAlpha");
    lbAlphaCaption->setBuddy(tbAlpha_);
    connect(tbAlpha_, &QSlider::valueChanged, this, [this](int v) { lbAlpha_->setText(QString::asprintf("%d", v)); });
    al->addWidget(lbAlphaCaption);
    al->addWidget(tbAlpha_);
    al->addWidget(lbAlpha_);
    win->layout()->addWidget(alphaRow);
    Box("cbFixWidth", QString::fromUtf16(u"サイズを固定(&W)"), win);
    Box("cbFixPos", QString::fromUtf16(u"位置を固定(&I)"), win);
    Box("cbMoveToFront", QString::fromUtf16(u"ウィンドウを最前面へ(&F)"), win);
    Box("cbSetFocus", QString::fromUtf16(u"ウィンドウへフォーカス移動(&U)"), win);
    main->addWidget(win);

    auto* items = new QGroupBox(QString::fromUtf16(u"表示する項目"), this);
    items->setLayout(new QVBoxLayout);
    Box("cbShowLevel", QString::fromUtf16(u"レベル(&V)"), items);
    Box("cbShowPron", QString::fromUtf16(u"発音記号(&P)"), items);
    Box("cbShowExp", QString::fromUtf16(u"用例(&X)"), items);
    Box("cbShowObject", QString::fromUtf16(u"オブジェクト(&O)"), items);
    Box("cbVoice", QString::fromUtf16(u"音声再生(&Y)"), items);
    Box("cbTTSPlay", QString::fromUtf16(u"人工音声再生(&R)"), items);
    main->addWidget(items);

    auto* bottom = new QWidget(this);
    bottom->setLayout(new QHBoxLayout);
    // Hidden, yet still in use: it carries the uniq flag from FromRecord to ToRecord, so the flag
    // survives a confirmed dialog unchanged.
    Box("cbUniq", QString::fromUtf16(u"辞書ｸﾞﾙｰﾌﾟ固有の設定(&Q)"), bottom)->hide();
    auto* ok = new QPushButton(QStringLiteral("OK"), bottom);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), bottom);
    cancel->setObjectName("btnCancel");
    auto* help = new QPushButton(QStringLiteral("Help"), bottom);
    help->setObjectName("btnHelp");
    bottom->layout()->addWidget(ok);
    bottom->layout()->addWidget(cancel);
    bottom->layout()->addWidget(help);
    main->addWidget(bottom);
    // The results are 1 for OK and 2 for Cancel; the caller saves on 1 alone. Help leaves the
    // dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(this, 1281); });
}

// Hides the controls that don't apply to the current mode. Hidden controls are still filled and
// read back, so their settings pass through the record along with the visible ones.
void TPopupConfigDialog::showEvent(QShowEvent* e) {
    if (searchWindowMode_) {
        findChild<QCheckBox*>("cbSetFocus")->hide();
        findChild<QCheckBox*>("cbMoveToFront")->hide();
    } else {
        for (const char* n : {"cbClickSearch"}) findChild<QWidget*>(n)->hide();
        findChild<QWidget*>("lbDelayTime")->hide();
        edDelayTime_->hide();
        udDelayTime_->hide();
    }
    FromRecord();
    CenterFormOver(this, parentWidget());
    QDialog::showEvent(e);
}

void TPopupConfigDialog::FromRecord() {
    for (const BoxBinding& b : kBindings) findChild<QCheckBox*>(b.name)->setChecked(transfer_.options.*b.field);
    findChild<QCheckBox*>("cbUniq")->setChecked(transfer_.uniq);
    findChild<QCheckBox*>("cbClickSearch")->setChecked(transfer_.clickSearch);
    // The slider shows transparency, the record stores opacity: Alpha 235 gives 20, and ToRecord
    // turns 20 back into 235. With the slider limited to 0 to 50, a stored Alpha of 200 would give
    // 55, be held at 50 and come back as 205.
    tbAlpha_->setValue(255 - transfer_.options.Alpha);
    // Set directly because valueChanged stays silent when the value is already the current one, as
    // with Alpha 205, which equals the slider's initial 50. The delay edit below is set for the
    // same reason.
    lbAlpha_->setText(QString::asprintf("%d", tbAlpha_->value()));
    udDelayTime_->setValue(transfer_.delayTenths);
    edDelayTime_->setText(QString::number(transfer_.delayTenths));
    udMaxMenuNum_->setValue(transfer_.wordNum);
    edMaxMenuNum_->setText(QString::number(transfer_.wordNum));
}

void TPopupConfigDialog::ToRecord() {
    for (const BoxBinding& b : kBindings) transfer_.options.*b.field = findChild<QCheckBox*>(b.name)->isChecked();
    transfer_.uniq = findChild<QCheckBox*>("cbUniq")->isChecked();
    transfer_.clickSearch = findChild<QCheckBox*>("cbClickSearch")->isChecked();
    transfer_.options.Alpha = 255 - tbAlpha_->value();
    transfer_.delayTenths = edDelayTime_->text().toInt();
    // Read from the spin box, so the result lies within 1 to 100; a stored 150 comes back as 100.
    transfer_.wordNum = udMaxMenuNum_->value();
}

// Checks the delay text before letting the dialog close. Blank or non-numeric text and values
// outside 0 to 100 show the permitted range and return without calling the base, which keeps exec
// running; "7" passes, "101" does not. The record is filled whatever the result, and the caller
// ignores it unless that result is 1.
void TPopupConfigDialog::done(int result) {
    bool ok = false;
    const int delay = edDelayTime_->text().trimmed().toInt(&ok);
    if (!ok || delay < udDelayTime_->minimum() || delay > udDelayTime_->maximum()) {
        QMessageBox::warning(this, windowTitle(),
                             QString::asprintf("%d - %d", udDelayTime_->minimum(), udDelayTime_->maximum()));
        edDelayTime_->setFocus();
        return;
    }
    ToRecord();
    QDialog::done(result);
}

void ShowPopupConfigDialog(QWidget* owner, int searchWindowMode) {
    if (g_open) return;
    auto& services = PopupServices();
    int uniq = 0;
    // Without an openGroupKey service the key stays null and uniq stays 0. The pointer owns the
    // key and keeps it open until the saves below are finished.
    std::unique_ptr<TRegKey> key(services.openGroupKey ? services.openGroupKey(&uniq) : nullptr);
    TPopupConfigTransfer transfer;
    transfer.uniq = (uniq & kUniqPopup) != 0;
    transfer.options = PopupOptions();
    TPopupSearchWindowSettings& ps = PopupSearchWindowSettings();
    transfer.clickSearch = ps.ClickSearch;
    // The dialog works in tenths and the setting in units a hundred times finer, so the division
    // drops the remainder: 550 becomes 5 and is saved as 500 on OK.
    transfer.delayTenths = ps.Delay / 100;
    transfer.wordNum = ps.WordNum;
    auto dialog = std::make_unique<TPopupConfigDialog>(owner, transfer, searchWindowMode == 1);
    g_open = dialog.get();
    ForceForegroundWindowGuarded(dialog.get(), false);
    if (dialog->exec() == 1) {
        // Changes only the kUniqPopup bit and keeps the other bits of the stored value, which is
        // written back just when a group key exists.
        uniq = transfer.uniq ? (uniq | kUniqPopup) : (uniq & ~kUniqPopup);
        if (key) key->WriteInteger(u"Uniq", uniq);
        PopupOptions() = transfer.options;
        ps.ClickSearch = transfer.clickSearch;
        ps.Delay = transfer.delayTenths * 100;
        ps.WordNum = transfer.wordNum;
        SavePopupOptions(PopupOptions(), key.get(), uniq);
        SavePopupSearchWindowSettings(ps);
    }
    dialog.reset();
    g_open = nullptr;
}

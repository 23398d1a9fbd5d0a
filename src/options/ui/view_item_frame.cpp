#include "options/ui/view_item_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "foundation/ui/transfer.h"
#include "options/ui/page_builder.h"
#include "options/ui/setting_records_ui.h"
#include "options/ui/up_down.h"

namespace {

const uint32_t kLevelStyles[] = {0x10000071, 0x10000072, 0x10000073, 0};
const uint32_t kObjectIcons[] = {0x1000005A, 0x1000005B, 0x1000005C, 0};

QComboBox* NamedCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

}  // namespace

TConfigViewItemFrame::TConfigViewItemFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 392;
    cbWordVisible = NamedCheck(this, "cbWordVisible", QStringLiteral("\"&WORD\"の表示"));
    cbStatusBar = NamedCheck(this, "cbStatusBar", QStringLiteral("ｽﾃｰﾀｽﾊﾞｰの表示(&S)"));
    cbItemBar = NamedCheck(this, "cbItemBar", QStringLiteral("項目ﾊﾞｰ表示(&I)"));
    cbLongBar = NamedCheck(this, "cbLongBar", QStringLiteral("ﾛﾝｸﾞｾﾚｸﾄﾊﾞｰ(&B)"));
    cbPronCR = NamedCheck(this, "cbPronCR", QStringLiteral("発音記号改行(&R)"));
    cbConcatExp = NamedCheck(this, "cbConcatExp", QStringLiteral("訳/用例連結(&C)"));
    cbJMerge = NamedCheck(this, "cbJMerge", QStringLiteral("訳語部ﾏｰｼﾞ(&J)"));
    cbViewAttr = NamedCheck(this, "cbViewAttr", QStringLiteral("属性(&A)"));
    cbViewPron = NamedCheck(this, "cbViewPron", QStringLiteral("発音記号(&P)"));
    cbViewLevel = NamedCheck(this, "cbViewLevel", QStringLiteral("単語ﾚﾍﾞﾙ(&L)"));
    cbViewExp = NamedCheck(this, "cbViewExp", QStringLiteral("用例(&E)"));
    cbDispDicName = NamedCheck(this, "cbDispDicName", QStringLiteral("辞書名(&D)"));
    QWidget* line = NumberRow(this, "edLineInterval", "udLineInterval", 0, 100, &edLineInterval, &udLineInterval,
                              QStringLiteral("行間(&G)"));
    QWidget* tabs =
        NumberRow(this, "edTabCol", "udTabCol", 0, 40, &edTabCol, &udTabCol, QStringLiteral("ﾀﾌﾞｶﾗﾑ数(&T)"));
    cbxLevelStyle = NamedCombo(this, "cbxLevelStyle");
    cbxObjectIcon = NamedCombo(this, "cbxObjectIcon");

    auto* general = ColumnBox(this, QStringLiteral("一般項目"),
                              {cbWordVisible, cbStatusBar, cbItemBar, cbLongBar, cbPronCR, cbConcatExp, cbJMerge});
    auto* shown =
        ColumnBox(this, QStringLiteral("表示項目"), {cbViewAttr, cbViewPron, cbViewLevel, cbViewExp, cbDispDicName});
    auto* levelLabel = new QLabel(QStringLiteral("レベル表示(&V)"), this);
    levelLabel->setBuddy(cbxLevelStyle);
    auto* iconLabel = new QLabel(QStringLiteral("ファイルリンク表示(&K):"), this);
    iconLabel->setBuddy(cbxObjectIcon);
    auto* grid = new QGridLayout(this);
    grid->addWidget(general, 0, 0, 4, 1);
    grid->addWidget(shown, 0, 1);
    grid->addWidget(line, 1, 1);
    grid->addWidget(tabs, 2, 1);
    grid->addWidget(levelLabel, 4, 0);
    grid->addWidget(cbxLevelStyle, 4, 1);
    grid->addWidget(iconLabel, 5, 0);
    grid->addWidget(cbxObjectIcon, 5, 1);
    grid->setRowStretch(6, 1);

    connect(cbJMerge, &QCheckBox::clicked, this, &TConfigViewItemFrame::JMergeRule);
    connect(cbPronCR, &QCheckBox::clicked, this, &TConfigViewItemFrame::JMergeRule);
}

TConfigViewItemFrame::~TConfigViewItemFrame() { SetRecordSlot<TRConfigViewItem>(nullptr); }

void TConfigViewItemFrame::InitControls() {
    AddComboItemsById(cbxLevelStyle, kLevelStyles);
    AddComboItemsById(cbxObjectIcon, kObjectIcons);
    JMergeRule();
}

void TConfigViewItemFrame::JMergeRule() { cbDispDicName->setEnabled(!cbJMerge->isChecked()); }

void TConfigViewItemFrame::Transfer(bool save) {
    TRConfigViewItem* record = RecordSlot<TRConfigViewItem>();
    if (!record) return;
    if (!save) record->Load();
    TViewConfig& v = record->view;
    TransferCheck(save, cbWordVisible, record->WordVisible);
    TransferCheck(save, cbStatusBar, record->StatusBar);
    TransferCheck(save, cbItemBar, v.itemBar);
    TransferCheck(save, cbLongBar, v.longBar);
    TransferCheck(save, cbPronCR, v.pronCR);
    TransferCheck(save, cbConcatExp, v.concatExp);
    TransferCheck(save, cbJMerge, v.jMerge);
    TransferCheck(save, cbViewAttr, v.itemVisible[1]);
    TransferCheck(save, cbViewPron, v.itemVisible[3]);
    TransferCheck(save, cbViewLevel, v.itemVisible[4]);
    TransferCheck(save, cbViewExp, v.itemVisible[5]);
    TransferCheck(save, cbDispDicName, v.dispDicName);
    if (save) {
        v.lineInter = udLineInterval->Position();
        v.tabCol = udTabCol->Position();
        v.levelValue = cbxLevelStyle->currentIndex();
        v.iconic = cbxObjectIcon->currentIndex();
    } else {
        udLineInterval->SetPosition(v.lineInter);
        udTabCol->SetPosition(v.tabCol);
        cbxLevelStyle->setCurrentIndex(v.levelValue);
        cbxObjectIcon->setCurrentIndex(v.iconic);
        JMergeRule();
    }
    TransferGroupSetting(save, v.uniq);
}

void TConfigViewItemFrame::SaveSettings() {
    if (TRConfigViewItem* record = RecordSlot<TRConfigViewItem>()) record->Save();
}

TUpDown* TConfigViewItemFrame::FirstOutOfRange() { return TConfigDummyFrame::FirstOutOfRange({udLineInterval, udTabCol}); }

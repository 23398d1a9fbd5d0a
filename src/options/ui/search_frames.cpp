/*
 * Builds the general search page and the automatic search page, both of which edit a record found
 * in a shared slot and do nothing while that slot is empty. Transfer(false) loads the record into
 * the controls, Transfer(true) copies the controls back, and SaveSettings has the record save
 * itself afterwards. On the automatic search page the main check box and the mode buttons also
 * decide which other controls are enabled, and UpdateEnabling recomputes this after user clicks
 * and after each load.
 */
#include "options/ui/search_frames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "options/ui/page_builder.h"
#include "options/ui/setting_records_ui.h"
#include "options/ui/up_down.h"
#include "popup/ui/popup_config_dialog.h"

TConfigSearchFrame::TConfigSearchFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 288;
    cbAutoSpecialSearch =
        NamedCheck(this, "cbAutoSpecialSearch", QStringLiteral("バックグランドで関連語検索を行う(&A)"));
    cbAutoLink = NamedCheck(this, "cbAutoLink", QStringLiteral("&Popup&&Link機能を使用する"));
    cbMultiThread = NamedCheck(this, "cbMultiThread", QStringLiteral("複数の辞書を同時に検索する(&M)"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {cbAutoSpecialSearch, cbAutoLink, cbMultiThread}) layout->addWidget(w);
    layout->addStretch(1);
}

// Clears the slot so that no later lookup returns the record once its page is gone.
TConfigSearchFrame::~TConfigSearchFrame() { SetRecordSlot<TRSearchConfig>(nullptr); }

void TConfigSearchFrame::Transfer(bool save) {
    TRSearchConfig* record = RecordSlot<TRSearchConfig>();
    if (!record) return;
    // Only the loading direction reads the record anew; doing so on a save would be wasted work,
    // as the fields below are overwritten from the boxes.
    if (!save) record->Load();
    TransferCheck(save, cbAutoSpecialSearch, record->AutoSearchAllText);
    TransferCheck(save, cbAutoLink, record->AutoLink);
    TransferCheck(save, cbMultiThread, record->SearchMT);
}

void TConfigSearchFrame::SaveSettings() {
    if (TRSearchConfig* record = RecordSlot<TRSearchConfig>()) record->Save();
}

TConfigAutoSearchFrame::TConfigAutoSearchFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 496;
    cbAutoSrch =
        NamedCheck(this, "cbAutoSrch", QStringLiteral("自動検索をする(&A) - クリップボードﾞへのコピーによる検索"));
    // The position in this list is the button's id, which UpdateEnabling compares and Transfer
    // stores as the record's Mode. Reordering the items would change the meaning of modes already
    // saved.
    rgSrchMode = RadioBox(this, "rgSrchMode", QStringLiteral("動作の種類"),
                          {QStringLiteral("QARN本体で検索(&1)"), QStringLiteral("クイック・ポップアップ検索(&2)")},
                          &srchModes);
    cbDeleteSpc = NamedCheck(this, "cbDeleteSpc", QStringLiteral("余計な空白を削除する(&D)"));
    cbWordOnly = NamedCheck(this, "cbWordOnly", QStringLiteral("先頭の英数字以外の文字は削除する(&L)"));
    cbNotFound = NamedCheck(this, "cbNotFound", QStringLiteral("見つからない場合は自動検索しない(&N)"));
    cbDupCheck = NamedCheck(this, "cbDupCheck", QStringLiteral("同じ内容は無視する(&G)"));
    QWidget* nchar = NumberRow(this, "edNChar", "udNChar", 0, 100, &edNChar, &udNChar);
    auto* ncharLabel = new QLabel(QStringLiteral("文字以下のみ検索する(0=全て)(&C)"), nchar);
    ncharLabel->setBuddy(edNChar);
    // The caption reads on from the number, so it goes behind the edit (0) and the up-down (1) and
    // before the stretch, which index 2 achieves. The cast holds because NumberRow gives its row a
    // QHBoxLayout, and no label was passed that would shift the positions.
    static_cast<QBoxLayout*>(nchar->layout())->insertWidget(2, ncharLabel);
    cbTop = NamedCheck(this, "cbTop", QStringLiteral("ウインドウを最前面へ(&T)"));
    cbHideWindow = NamedCheck(this, "cbHideWindow", QStringLiteral("Escキーでウインドウを隠す(&I)"));
    auto* action = ColumnBox(this, QStringLiteral("検索の動作"),
                             {cbDeleteSpc, cbWordOnly, cbNotFound, cbDupCheck, nchar, cbTop, cbHideWindow});
    edRestriction = new QLineEdit(this);
    edRestriction->setObjectName(QStringLiteral("edRestriction"));
    InstallEditKeys(edRestriction);
    auto* restrictionLabel = new QLabel(QStringLiteral("自動検索対象ウインドウ(&W)"), this);
    restrictionLabel->setBuddy(edRestriction);
    btnPopupConfig = new QPushButton(QStringLiteral("ポップアップ検索の設定(&P)"), this);
    btnPopupConfig->setObjectName(QStringLiteral("btnPopupConfig"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbAutoSrch);
    layout->addWidget(rgSrchMode);
    layout->addWidget(action);
    layout->addWidget(restrictionLabel);
    layout->addWidget(edRestriction);
    layout->addWidget(btnPopupConfig, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Both signals come from user clicks only. Code that sets the buttons with setChecked() has to
    // call UpdateEnabling itself.
    connect(cbAutoSrch, &QCheckBox::clicked, this, &TConfigAutoSearchFrame::UpdateEnabling);
    connect(srchModes, &QButtonGroup::idClicked, this, &TConfigAutoSearchFrame::UpdateEnabling);
    connect(btnPopupConfig, &QPushButton::clicked, this, [this] { ShowPopupConfigDialog(this, 0); });
}

TConfigAutoSearchFrame::~TConfigAutoSearchFrame() { SetRecordSlot<TRAutoSearch>(nullptr); }

void TConfigAutoSearchFrame::InitControls() { UpdateEnabling(); }

// Derives the enabled state from the controls, not from the record, so it also follows edits not
// yet transferred. With automatic search on, id 0 enables cbTop and cbHideWindow, while id 1
// enables cbNotFound and the character limit instead. With no mode selected the id is -1 and
// neither set is enabled. With automatic search off, every control handled here is disabled;
// btnPopupConfig is not among them and stays usable.
void TConfigAutoSearchFrame::UpdateEnabling() {
    const bool on = cbAutoSrch->isChecked();
    const int mode = srchModes->checkedId();
    // The list type is spelled out because the pointers are of different widget classes, from
    // which the loop could not deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{rgSrchMode, cbDupCheck, edRestriction}) w->setEnabled(on);
    for (QWidget* w : {cbDeleteSpc, cbWordOnly}) w->setEnabled(on && mode != 2);
    for (QWidget* w : std::initializer_list<QWidget*>{cbNotFound, udNChar, edNChar}) w->setEnabled(on && mode == 1);
    for (QWidget* w : {cbTop, cbHideWindow}) w->setEnabled(on && mode == 0);
}

void TConfigAutoSearchFrame::Transfer(bool save) {
    TRAutoSearch* record = RecordSlot<TRAutoSearch>();
    if (!record) return;
    if (!save) record->Load();
    TransferCheck(save, cbAutoSrch, record->AutoSearch);
    // The six boxes share Flags, each changing only the bits of its own mask. Bits that no box
    // here covers therefore pass through a save unchanged.
    TransferCheckBits(save, cbDeleteSpc, record->Flags, kCaptureDeleteSpaces);
    TransferCheckBits(save, cbWordOnly, record->Flags, kCaptureWordOnly);
    TransferCheckBits(save, cbNotFound, record->Flags, kCaptureNotFound);
    TransferCheckBits(save, cbDupCheck, record->Flags, kCaptureDupCheck);
    TransferCheckBits(save, cbTop, record->Flags, kCaptureToFront);
    TransferCheckBits(save, cbHideWindow, record->Flags, kCaptureEscHides);
    if (save) {
        // A group without a selection reports -1, which is stored as mode 0.
        record->Mode = std::max(0, srchModes->checkedId());
        record->MaxChars = udNChar->Position();
        record->Exclusions = __tnstrW(edRestriction->text().toStdU16String());
        return;
    }
    // The group has two items: the Popup Search Window mode shows as the second.
    QAbstractButton* mode = srchModes->button(std::clamp(record->Mode, 0, 1));
    if (mode) mode->setChecked(true);
    udNChar->SetPosition(record->MaxChars);
    edRestriction->setText(QString::fromUtf16(record->Exclusions.c_str()));
    // Must follow the setting of both the main check box and the mode button, since it reads the
    // two and setChecked() above does not trigger the click handlers.
    UpdateEnabling();
}

void TConfigAutoSearchFrame::SaveSettings() {
    if (TRAutoSearch* record = RecordSlot<TRAutoSearch>()) record->Save();
}

// Names the base class because the override without arguments hides its list overload; udNChar is
// the page's one numeric field.
TUpDown* TConfigAutoSearchFrame::FirstOutOfRange() { return TConfigDummyFrame::FirstOutOfRange({udNChar}); }

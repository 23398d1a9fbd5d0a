/*
 * Builds two options pages and moves their values between the controls and a setting record in two
 * stages. Transfer(false) loads the record and fills the controls; Transfer(true) only copies the
 * controls back into the record, and SaveSettings then has the record save itself, so storing a
 * change takes both calls in that order. The history page finds its record in a shared slot that
 * may be empty, while the entry-edit page holds its record as a member.
 */
#include "options/ui/history_frames.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/file_dialogs.h"
#include "options/ui/page_builder.h"
#include "options/ui/setting_records_ui.h"
#include "options/ui/up_down.h"
#include "program/ui/main_commands.h"

namespace {
constexpr int kTextFileKind = 10;
}

TConfigHistoryFrame::TConfigHistoryFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 513;
    cbUseHistory = NamedCheck(this, "cbUseHistory", QStringLiteral("履歴を使用する(&H)"));
    btnHistoryFileName = new QPushButton(QStringLiteral("履歴ファイル名(&N)..."), this);
    btnHistoryFileName->setObjectName(QStringLiteral("btnHistoryFileName"));
    lbHistoryFilename = new QLabel(this);
    lbHistoryFilename->setObjectName(QStringLiteral("lbHistoryFilename"));
    btnViewHistory = new QPushButton(QStringLiteral("履歴を表示する(&V)"), this);
    btnViewHistory->setObjectName(QStringLiteral("btnViewHistory"));
    // The size range starts at 1 but the word count below starts at 0, so 0 is within range for
    // the words and not for the size.
    QWidget* size = NumberRow(this, "edMaxFileSize", "udMaxSize", 1, 1000, &edMaxFileSize, &udMaxSize,
                              QStringLiteral("最大履歴ファイルサイズ[KB](&S)"));
    QWidget* words = NumberRow(this, "edMaxWord", "udMaxWord", 0, 1000, &edMaxWord, &udMaxWord,
                               QStringLiteral("WORD部最大表示履歴数(&W)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbUseHistory);
    layout->addWidget(btnHistoryFileName, 0, Qt::AlignLeft);
    layout->addWidget(lbHistoryFilename);
    layout->addWidget(size);
    layout->addWidget(new QLabel(QStringLiteral("※次の履歴追加時に調整されます"), this));
    layout->addWidget(words);
    layout->addWidget(btnViewHistory, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(btnHistoryFileName, &QPushButton::clicked, this, &TConfigHistoryFrame::btnHistoryFileNameClick);
    connect(btnViewHistory, &QPushButton::clicked, this, [this] {
        // The window opens anew on the file as it is now.
        MainCommandServices().ShowHistoryDialog(window());
    });
}

// Empties the slot together with the page, so that a later lookup finds null instead of the record
// this page worked on.
TConfigHistoryFrame::~TConfigHistoryFrame() { SetRecordSlot<TRConfigHistory>(nullptr); }

void TConfigHistoryFrame::btnHistoryFileNameClick() {
    // The dialog works on a copy, so a cancelled choice returns with fileName_ and the label
    // untouched. An accepted name stays in the page until Transfer(true) puts it into the record.
    __tnstrW path = fileName_;
    if (!OpenFileDialog(this, kTextFileKind, path, 0, 0, false, false)) return;
    fileName_ = path;
    lbHistoryFilename->setText(QString::fromUtf16(fileName_.c_str()));
}

void TConfigHistoryFrame::Transfer(bool save) {
    TRConfigHistory* r = RecordSlot<TRConfigHistory>();
    if (!r) return;
    if (!save) {
        r->Load();
        cbUseHistory->setChecked(r->UseHistory);
        udMaxSize->SetPosition(r->MaxFileSizeKB);
        udMaxWord->SetPosition(r->MaxWords);
        // The label merely displays the name; saving reads fileName_, so the two have to be set
        // together.
        fileName_ = r->FileName;
        lbHistoryFilename->setText(QString::fromUtf16(fileName_.c_str()));
        return;
    }
    r->UseHistory = cbUseHistory->isChecked();
    r->FileName = fileName_;
    r->MaxFileSizeKB = udMaxSize->Position();
    r->MaxWords = udMaxWord->Position();
}

void TConfigHistoryFrame::SaveSettings() {
    if (TRConfigHistory* r = RecordSlot<TRConfigHistory>()) r->Save();
}

// The qualified call is needed because this override hides the base class's overload that takes a
// list. A numeric field added to the page has to be added to this list too.
TUpDown* TConfigHistoryFrame::FirstOutOfRange() { return TConfigDummyFrame::FirstOutOfRange({udMaxSize, udMaxWord}); }

TConfigJEditFrame::TConfigJEditFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 290;
    cbIMEJapa = NamedCheck(this, "cbIMEJapa", QStringLiteral("自動IME ON/OFF（訳語部)(&J)"));
    cbIMEExp = NamedCheck(this, "cbIMEExp", QStringLiteral("自動IME ON/OFF（用例部)(&X)"));
    cbWantTabs = NamedCheck(this, "cbWantTabs", QStringLiteral("訳語、用例欄はTABを直接入力可能にする(&T)"));
    cbWantReturns = NamedCheck(this, "cbWantReturns", QStringLiteral("訳語、用例欄はEnterを直接入力可能にする(&E)"));
    cbKeywordVisible = NamedCheck(this, "cbKeywordVisible", QStringLiteral("ｷｰﾜｰﾄﾞ欄を表示する(&K)"));
    cbPronVisible = NamedCheck(this, "cbPronVisible", QStringLiteral("発音記号入力欄を表示する(&P)"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {cbIMEJapa, cbIMEExp, cbWantTabs, cbWantReturns, cbKeywordVisible, cbPronVisible})
        layout->addWidget(w);
    layout->addStretch(1);
}

void TConfigJEditFrame::Transfer(bool save) {
    // Loading has to come before the calls below, which then serve both directions: the save flag
    // decides whether the box or the record field is written.
    if (!save) record_.Load();
    TransferCheck(save, cbIMEJapa, record_.ImeTranslation);
    TransferCheck(save, cbIMEExp, record_.ImeExample);
    TransferCheck(save, cbWantTabs, record_.WantTabs);
    TransferCheck(save, cbWantReturns, record_.WantReturns);
    TransferCheck(save, cbKeywordVisible, record_.KeywordVisible);
    TransferCheck(save, cbPronVisible, record_.PronVisible);
}

void TConfigJEditFrame::SaveSettings() { record_.Save(); }

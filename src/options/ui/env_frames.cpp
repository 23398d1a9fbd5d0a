/*
 * Builds three general pages and moves their values in two steps: Transfer copies between controls
 * and record, SaveSettings writes the record. The environment page keeps its record in the shared
 * slot, where a derived record may already stand; the folder and text-file pages own theirs as
 * record_. Loading reads the store inside Transfer(false), whereas Transfer(true) fills the record
 * alone, so a save takes both calls in that order.
 */
#include "options/ui/env_frames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/ui/edit_keys.h"
#include "desktop/ui/file_dialogs.h"
#include "options/ui/page_builder.h"
#include "options/ui/setting_records_ui.h"

TConfigEnvFrame::TConfigEnvFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 290;
    // A record already in the slot is kept, so the virtual Load and Save of a derived one are
    // used.
    if (!RecordSlot<TRConfigEnv>()) SetRecordSlot<TRConfigEnv>(new TRConfigEnv);
    cbStayOnTray = NamedCheck(this, "cbStayOnTray", QStringLiteral("タスクトレイに常駐する(&T)"));
    cbVUPNotify = NamedCheck(this, "cbVUPNotify", QStringLiteral("バージョンアップの通知を行う(&V)"));
    cbAltEnter = NamedCheck(this, "cbAltEnter", QStringLiteral("EnterとCtrl+Enterを入れ替える(WORD欄)(&A)"));
    cbUseOldMemory = NamedCheck(this, "cbUseOldMemory", QStringLiteral("「暗記必須単語」機能を使用する(&M)"));
    cbAutoDicCheck = NamedCheck(this, "cbAutoDicCheck", QStringLiteral("辞書の自動チェックを行う(&K)"));
    cbODA = NamedCheck(this, "cbODA", QStringLiteral("辞書のオンデマンドアクセス機能を使用する(&N)"));
    cbWheelScroll = NamedCheck(this, "cbWheelScroll", QStringLiteral("マウスホイールは単語単位でスクロールする(&U)"));
    cbPlayAudioIssue = NamedCheck(this, "cbPlayAudioIssue", QStringLiteral("音声は外部Playerで再生する(&W)"));
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {cbStayOnTray, cbVUPNotify, cbAltEnter, cbUseOldMemory, cbAutoDicCheck, cbODA, cbWheelScroll,
                       cbPlayAudioIssue})
        layout->addWidget(w);
    layout->addStretch(1);
}

// Empties the slot whoever filled it, so the next environment page starts with a plain record
// unless one is set again.
TConfigEnvFrame::~TConfigEnvFrame() { SetRecordSlot<TRConfigEnv>(nullptr); }

void TConfigEnvFrame::Transfer(bool save) {
    TRConfigEnv* r = RecordSlot<TRConfigEnv>();
    if (!r) return;
    // Load comes before the copies so that the boxes show the stored values. On saving the record
    // is not reread; the same calls run the other way.
    if (!save) r->Load();
    TransferCheck(save, cbStayOnTray, r->TaskTray);
    TransferCheck(save, cbVUPNotify, r->VUPNotify);
    TransferCheck(save, cbAltEnter, r->AltEnter);
    TransferCheck(save, cbUseOldMemory, r->OldMem);
    TransferCheck(save, cbAutoDicCheck, r->DicCheck);
    TransferCheck(save, cbODA, r->OnDemandAccess);
    TransferCheck(save, cbWheelScroll, r->WheelScroll);
    TransferCheck(save, cbPlayAudioIssue, r->PlayAudioIssue);
}

void TConfigEnvFrame::SaveSettings() {
    if (TRConfigEnv* r = RecordSlot<TRConfigEnv>()) r->Save();
}

namespace {

// A labelled folder edit with its browse button, in rows of `grid`.
QLineEdit* FolderRow(QWidget* page, QGridLayout* grid, int row, const char* edit, const char* button,
                     const QString& label, QPushButton** out_button) {
    auto* e = new QLineEdit(page);
    e->setObjectName(QString::fromLatin1(edit));
    InstallEditKeys(e);
    auto* l = new QLabel(label, page);
    l->setBuddy(e);
    auto* b = new QPushButton(QStringLiteral("参照..."), page);
    b->setObjectName(QString::fromLatin1(button));
    grid->addWidget(l, row, 0, 1, 2);
    grid->addWidget(e, row + 1, 0);
    grid->addWidget(b, row + 1, 1);
    // page is the context object, so the connection ends with it; e is its child and valid as
    // long. A false answer from BrowseForFolder leaves the edit as it was.
    QObject::connect(b, &QPushButton::clicked, page, [page, e] {
        __tnstrW path;
        if (BrowseForFolder(page, path, 0)) e->setText(QString::fromUtf16(path.c_str()));
    });
    *out_button = b;
    return e;
}

QString Q(const __tnstrW& s) { return QString::fromUtf16(s.c_str()); }
__tnstrW T(const QLineEdit* e) { return __tnstrW(e->text().toStdU16String()); }

}  // namespace

TConfigPathFrame::TConfigPathFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 290;
    auto* grid = new QGridLayout(this);
    // Each FolderRow fills two grid rows, the label above the edit and button: starts at 0, 2 and
    // 4 leave row 6 for the note and row 7 for the spare height.
    edDefDicPath = FolderRow(this, grid, 0, "edDefDicPath", "btnBrowseDicPath",
                             QStringLiteral("辞書のデフォルトフォルダ(&D)"), &btnBrowseDicPath);
    edFileLinkPath = FolderRow(this, grid, 2, "edFileLinkPath", "btnBrowseFileLinkPath",
                               QStringLiteral("ファイルリンクのフォルダ(&F):"), &btnBrowseFileLinkPath);
    edWorkingPath = FolderRow(this, grid, 4, "edWorkingPath", "btnBrowseWorkingPath",
                              QStringLiteral("作業フォルダ(&W)"), &btnBrowseWorkingPath);
    grid->addWidget(new QLabel(QStringLiteral("※作業フォルダを変更したときはQARNの再起動が必要です"), this), 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
}

void TConfigPathFrame::Transfer(bool save) {
    if (!save) {
        record_.Load();
        edDefDicPath->setText(Q(record_.DictionaryPath));
        edFileLinkPath->setText(Q(record_.FileLinkPath));
        edWorkingPath->setText(Q(record_.WorkingPath));
        return;
    }
    record_.DictionaryPath = T(edDefDicPath);
    record_.FileLinkPath = T(edFileLinkPath);
    record_.WorkingPath = T(edWorkingPath);
}

// Writes what Transfer(true) put in record_; without that call the values last loaded would be
// stored again.
void TConfigPathFrame::SaveSettings() { record_.Save(); }

TConfigAdvancedFrame::TConfigAdvancedFrame(QWidget* parent) : TConfigDummyFrame(parent) {
    HelpContext = 288;
    // The captions stand in the item order of ItemOfCode and CodeOfItem: 0 UTF-16, 1 UTF-8, 2
    // big-endian UTF-16. Reordering them means changing both functions.
    rgTextFileCode = RadioBox(this, "rgTextFileCode", QStringLiteral("テキストファイルの文字コード"),
                              {QStringLiteral("&1 UTF-16"), QStringLiteral("&2 UTF-8"),
                               QStringLiteral("&3 UTF-16 (big-endian)")},
                              &textFileCodes);
    cbTextFileBOM = NamedCheck(this, "cbTextFileBOM", QStringLiteral("テキストファイルに&BOMをつける"));
    cbTextFileBOM->setEnabled(false);
    cbTextFileBOM->hide();
    cbOleFull = NamedCheck(this, "cbOleFull", QStringLiteral("&OLEのフル機能を使用する"));
    cbOleFull->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rgTextFileCode);
    layout->addWidget(cbTextFileBOM);
    layout->addWidget(cbOleFull);
    layout->addStretch(1);
}

void TConfigAdvancedFrame::Transfer(bool save) {
    if (!save) {
        record_.Load();
        if (QAbstractButton* b = textFileCodes->button(TRConfigAdvanced::ItemOfCode(record_.TextFileCode)))
            b->setChecked(true);
    } else {
        // checkedId is -1 when no button is checked, which CodeOfItem turns into 0.
        record_.TextFileCode = TRConfigAdvanced::CodeOfItem(textFileCodes->checkedId());
    }
    // The hidden boxes carry the stored values from load to save, whatever character code the user
    // picks.
    TransferCheck(save, cbTextFileBOM, record_.TextFileBOM);
    TransferCheck(save, cbOleFull, record_.OleFull);
}

void TConfigAdvancedFrame::SaveSettings() { record_.Save(); }

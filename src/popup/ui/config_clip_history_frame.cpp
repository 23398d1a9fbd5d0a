#include "popup/ui/config_clip_history_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "foundation/message_box.h"
#include "popup/clip_history.h"
#include "settings/qn_profile.h"

namespace {

constexpr const char16_t* kSection = u"ClipHistory";

// An up-down beside an edit: the arrows step the number in the edit, which
// alone holds what is typed (a value out of range stays until checked).
QSpinBox* UpDown(QLineEdit* edit, int minimum, int maximum, const char* name) {
    auto* ud = new QSpinBox(edit->parentWidget());
    ud->setObjectName(name);
    ud->setRange(minimum, maximum);
    ud->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    ud->setFixedWidth(ud->sizeHint().height());
    ud->setKeyboardTracking(false);
    QObject::connect(ud, qOverload<int>(&QSpinBox::valueChanged), edit,
                     [edit](int v) { edit->setText(QString::number(v)); });
    return ud;
}

}  // namespace

void TRConfigClipHistory::Read() {
    enabled = AppProfile().ReadInteger(kSection, u"Enabled", 0) != 0;
    maxCount = AppProfile().ReadInteger(kSection, u"MaxCount", 100);
    maxTextSize = AppProfile().ReadInteger(kSection, u"MaxTextSize", 32767);
    notSave = AppProfile().ReadInteger(kSection, u"SaveFile", 1) == 0;
}

void TRConfigClipHistory::Write() const {
    AppProfile().WriteInteger(kSection, u"Enabled", enabled ? 1 : 0);
    AppProfile().WriteInteger(kSection, u"MaxCount", maxCount);
    AppProfile().WriteInteger(kSection, u"MaxTextSize", maxTextSize);
    AppProfile().WriteInteger(kSection, u"SaveFile", notSave ? 0 : 1);
}

TConfigClipHistoryFrame::TConfigClipHistoryFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("ConfigClipHistoryFrame");
    auto* grid = new QGridLayout(this);
    cbEnabled_ = new QCheckBox(QString::fromUtf8("クリップボードの履歴を有効にする(&E)"), this);
    cbEnabled_->setObjectName("cbEnabled");
    grid->addWidget(cbEnabled_, 0, 0, 1, 4);

    auto* lbMax = new QLabel(QString::fromUtf8("最大履歴数(&N):"), this);
    edMaxHistory_ = new QLineEdit(this);
    edMaxHistory_->setObjectName("edMaxHistory");
    edMaxHistory_->setMaxLength(6);
    lbMax->setBuddy(edMaxHistory_);
    udMaxHistory_ = UpDown(edMaxHistory_, 0, 1000, "udMaxHistory");
    grid->addWidget(lbMax, 1, 0);
    grid->addWidget(edMaxHistory_, 1, 1);
    grid->addWidget(udMaxHistory_, 1, 2);

    edMaxSize_ = new QLineEdit(this);
    edMaxSize_->setObjectName("edMaxSize");
    edMaxSize_->setMaxLength(6);
    udMaxSize_ = UpDown(edMaxSize_, 0, 32767, "udMaxSize");
    auto* lbSize = new QLabel(QString::fromUtf8("文字以上のテキストは履歴に保存しない(&T)"), this);
    lbSize->setBuddy(edMaxSize_);
    grid->addWidget(edMaxSize_, 2, 1);
    grid->addWidget(udMaxSize_, 2, 2);
    grid->addWidget(lbSize, 2, 3);

    cbNotSaveFile_ = new QCheckBox(QString::fromUtf8("追加履歴をファイルに保存しない(&S) - 上級者向け"), this);
    cbNotSaveFile_->setObjectName("cbNotSaveFile");
    grid->addWidget(cbNotSaveFile_, 3, 0, 1, 4);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(3, 1);
    connect(cbEnabled_, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void TConfigClipHistoryFrame::Load() {
    TRConfigClipHistory record;
    record.Read();
    cbEnabled_->setChecked(record.enabled);
    edMaxHistory_->setText(QString::number(record.maxCount));
    udMaxHistory_->setValue(record.maxCount);
    edMaxSize_->setText(QString::number(record.maxTextSize));
    udMaxSize_->setValue(record.maxTextSize);
    cbNotSaveFile_->setChecked(record.notSave);
    UpdateControls();
}

void TConfigClipHistoryFrame::UpdateControls() { cbNotSaveFile_->setEnabled(cbEnabled_->isChecked()); }

bool TConfigClipHistoryFrame::CheckRange(QLineEdit* edit, int minimum, int maximum) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (ok && value >= minimum && value <= maximum) return true;
    const QString text = QString::fromUtf8("%1 から %2 までの値を入力してください。").arg(minimum).arg(maximum);
    ShowMessageBox(window(), reinterpret_cast<const char16_t*>(text.utf16()), nullptr, kMbIconWarning);
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool TConfigClipHistoryFrame::CanLeave() {
    return CheckRange(edMaxHistory_, 0, 1000) && CheckRange(edMaxSize_, 0, 32767);
}

void TConfigClipHistoryFrame::Save() {
    TRConfigClipHistory record;
    record.enabled = cbEnabled_->isChecked();
    record.maxCount = edMaxHistory_->text().trimmed().toInt();
    record.maxTextSize = edMaxSize_->text().trimmed().toInt();
    record.notSave = cbNotSaveFile_->isChecked();
    record.Write();
    TClipHistory::LoadSettings();
}

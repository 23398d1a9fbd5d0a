/*
 * Playback runs as a chain of single-shot timeouts: Start plays the first word of the list given
 * to SetWords, PlayNext starts the timer after each word, and the timeout calls PlayNext again
 * until it returns false and the dialog closes. The interval is kept in milliseconds but edited in
 * tenths of a second, and both ways out of the dialog stop the timer and store a changed value.
 */
#include "history/ui/playing_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "dictionary/japa.h"
#include "history/history_main.h"
#include "history/ui/history_ui_common.h"
#include "settings/qn_profile.h"

TPlayingDialog::TPlayingDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("PlayingDialog");
    setWindowTitle(QS(u"音声再生中。。。"));
    interval_ = AppProfile().ReadInteger(u"History", u"Interval", 1500);
    lbWord_ = new QLabel(this);
    lbWord_->setObjectName("lbWord");
    lbWord_->setAlignment(Qt::AlignCenter);
    lbWord_->setMinimumSize(260, 40);
    auto* label = new QLabel(QS(u"再生間隔(&I):"), this);
    udInterval_ = new QSpinBox(this);
    udInterval_->setObjectName("udInterval");
    if (auto* edit = udInterval_->findChild<QLineEdit*>()) edit->setObjectName("edInterval");
    udInterval_->setRange(0, 10000);
    udInterval_->setSingleStep(5);
    udInterval_->setWrapping(false);
    label->setBuddy(udInterval_);
    auto* unit = new QLabel(QS(u"1/10秒"), this);
    btnStop_ = new QPushButton(QS(u"停止(&S)"), this);
    btnStop_->setObjectName("btnStop");
    tmInterval_ = new QTimer(this);
    tmInterval_->setObjectName("tmInterval");
    tmInterval_->setSingleShot(true);
    connect(tmInterval_, &QTimer::timeout, this, &TPlayingDialog::tmIntervalTimer);
    connect(btnStop_, &QPushButton::clicked, this, &TPlayingDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(udInterval_);
    row->addWidget(unit);
    row->addStretch();
    row->addWidget(btnStop_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbWord_);
    layout->addLayout(row);
}

TPlayingDialog::~TPlayingDialog() { delete words_; }

void TPlayingDialog::SetWords(tnstrW_vec* words) {
    delete words_;
    words_ = words;
    index_ = 0;
}

// busy_ covers the time inside PlayNext, when the timer is stopped; the active timer covers the
// pause between words.
bool TPlayingDialog::IsPlaying() const { return busy_ || tmInterval_->isActive(); }

void TPlayingDialog::ShowInMain(const char16_t* word) {
    THistoryUIMain* main = GetHistoryUIMain();
    if (!main) return;
    if (CompareUnitsW(main->GetInputWord().c_str(), word) != 0) main->SetInputWord(word, true);
}

bool TPlayingDialog::PlayNext() {
    // A direct call may come while a pause is still running; without the stop, the old timeout
    // could start another word too early.
    tmInterval_->stop();
    if (!words_ || index_ < 0 || index_ >= words_->Count()) return false;
    MultiQarn* group = GetUIMainActiveGroup();
    if (!group) return false;
    busy_ = true;
    __tnstrW word = words_->Text(index_++);
    Japa entry;
    bool played = false;
    if (FindWordEntry(group, word.c_str(), &entry)) {
        JLink* sound = FindSoundLink(entry);
        if (sound && sound->kind() == 2) {
            lbWord_->setText(QS(word.c_str()));
            played = HistoryServices().PlaySoundLink(this, sound);
        }
    }
    // Also reached when the word has no entry, its link is of another kind, or the sound could not
    // be played.
    if (!played) HistoryServices().SpeakText(word.c_str(), this);
    ShowInMain(word.c_str());
    tmInterval_->start(udInterval_->value() * 100);
    busy_ = false;
    return true;
}

void TPlayingDialog::tmIntervalTimer() {
    if (!PlayNext()) close();
}

void TPlayingDialog::showEvent(QShowEvent* event) {
    lbWord_->setFont(WordFont());
    udInterval_->setValue(interval_ / 100);
    QDialog::showEvent(event);
}

// Stopping the timer is what ends the playback. The comparison uses the rounded screen value: a
// stored 1550 shows as 15 and stays 1550 unless the user changes it, while 20 is stored as 2000.
void TPlayingDialog::StoreInterval() {
    tmInterval_->stop();
    if (udInterval_->value() != interval_ / 100) {
        interval_ = udInterval_->value() * 100;
        AppProfile().WriteInteger(u"History", u"Interval", interval_);
    }
}

// QDialog::closeEvent calls reject() on a visible dialog, so StoreInterval runs twice; the second
// run finds the value equal and writes nothing.
void TPlayingDialog::closeEvent(QCloseEvent* event) {
    StoreInterval();
    QDialog::closeEvent(event);
}

void TPlayingDialog::reject() {
    if (parentWidget()) parentWidget()->setEnabled(true);
    StoreInterval();
    QDialog::reject();
}

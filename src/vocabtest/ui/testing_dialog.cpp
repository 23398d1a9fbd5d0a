/*
 * Runs the question window of a test and gives the test engine a model through which to drive it.
 * The window never runs a modal loop of its own: its buttons store a code in modal_result_, which
 * the engine reads through the model while it pumps events with ProcessMessages. For a new word
 * the model resets the window, looks up the sound and then shows the word, in that order. The test
 * form decides which controls are visible and what the three main buttons do; answer_shown_,
 * wrong_tries_ and hint_count_ track progress within one word.
 */
#include "vocabtest/ui/testing_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

#include "desktop/ui/edit_keys.h"
#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/text_utils.h"
#include "foundation/ui/form_position.h"
#include "history/history_main.h"
#include "popup/ui/japa_frame.h"
#include "render/ui/item_font.h"
#include "settings/qn_profile.h"
#include "vocabtest/word_cut.h"
#include "vocabtest/wtest_dic.h"
#include "vocabtest/wtest_random.h"
#include "vocabtest/wtest_setting.h"

namespace {

constexpr uint32_t kMsgWaiting = 0x100002A0;
constexpr uint32_t kMsgRemembered = 0x10000094;
constexpr uint32_t kMsgNext = 0x10000093;
constexpr uint32_t kMsgCheck = 0x10000092;
constexpr uint32_t kMsgHint = 0x10000095;
constexpr uint32_t kMsgConfirmGiveUp = 0x10000042;
constexpr uint32_t kMsgGiveUp = 0x10000041;
constexpr uint32_t kMsgRight = 0x1000008e;
constexpr uint32_t kMsgWrong = 0x1000008f;
constexpr uint32_t kMsgLetters = 0x10000096;
constexpr uint32_t kMsgHintShown = 0x10000097;
constexpr uint32_t kMsgAllShown = 0x10000098;
constexpr uint32_t kMsgCounter = 0x10000021;
constexpr uint32_t kMsgBookmark = 0x100002F3;
constexpr uint32_t kEntryViewOptions = 0x1A020;
// The level part is left out on purpose here: revealing an answer with this mask does not switch
// the level on.
constexpr uint32_t kAllParts = TWordTestingDialog::kPartTranslation | TWordTestingDialog::kPartExample |
                               TWordTestingDialog::kPartPronunciation;

QString Q(const std::u16string& s) { return QString::fromUtf16(s.c_str(), static_cast<qsizetype>(s.size())); }
// The length is given explicitly, so a zero inside the text would not cut it short.
std::u16string U(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Inside a dialog push buttons are auto-default, and Enter would press whichever has the
    // focus. With this off, Enter goes to the button that showEvent makes the default.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// --- dialog -------------------------------------------------------------------

TWordTestingDialog::TWordTestingDialog(QWidget* owner, int test_form, int source, uint32_t hidden_parts)
    : QDialog(nullptr), owner_(owner), form_(test_form), source_(source), hidden_(hidden_parts) {
    // No parent: the owner is disabled while the dialog runs, and a child
    // window would be disabled with it.
    setObjectName("WordTestingDialog");
    setWindowTitle(QString::fromUtf8("単語テスト"));
    setSizeGripEnabled(true);
    resize(689, 455);
    QFont f(QString::fromUtf8("Meiryo UI"));
    f.setPixelSize(12);
    setFont(f);

    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lbNumber_ = new QLabel(this);
    lbNumber_->setObjectName("lbNumber");
    lbNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* after = new QLabel(QString::fromUtf8("問目"), this);
    lbStatus_ = new QLabel(this);
    lbStatus_->setObjectName("lbStatus");
    lbStatus2_ = new QLabel(this);
    lbStatus2_->setObjectName("lbStatus2");
    top->addWidget(lbNumber_);
    top->addWidget(after);
    top->addSpacing(12);
    top->addWidget(lbStatus_, 1);
    top->addWidget(lbStatus2_);
    column->addLayout(top);

    pnlWord_ = new QWidget(this);
    pnlWord_->setObjectName("pnlWord");
    auto* word_row = new QHBoxLayout(pnlWord_);
    word_row->setContentsMargins(0, 0, 0, 0);
    auto* word_label = new QLabel(QString::fromUtf8("見出語(&W)"), pnlWord_);
    edWord_ = new QLineEdit(pnlWord_);
    edWord_->setObjectName("edWord");
    InstallEditKeys(edWord_);  // Ctrl+Backspace and Ctrl+Space
    word_label->setBuddy(edWord_);
    word_row->addWidget(word_label);
    word_row->addWidget(edWord_, 1);
    column->addWidget(pnlWord_);

    pnlJapaBase_ = new QWidget(this);
    pnlJapaBase_->setObjectName("pnlJapaBase");
    auto* base = new QVBoxLayout(pnlJapaBase_);
    base->setContentsMargins(0, 6, 0, 0);
    pnlCategory_ = new QLabel(QStringLiteral("Category"), pnlJapaBase_);
    pnlCategory_->setObjectName("pnlCategory");
    pnlCategory_->hide();
    pnlJapa_ = new QWidget(pnlJapaBase_);
    pnlJapa_->setObjectName("pnlJapa");
    auto* japa_layout = new QVBoxLayout(pnlJapa_);
    japa_layout->setContentsMargins(0, 0, 0, 0);
    japa_ = new TJapaFrame(pnlJapa_);
    japa_layout->addWidget(japa_);
    japa_->SetFrameFlags(japa_->FrameFlags() | kEntryViewOptions);
    japa_->SetViewFlags(kPartTranslation, kPartTranslation | kPartExample | kPartPronunciation | kPartLevel);
    rgSelect_ = new QGroupBox(QString::fromUtf8("正しい回答を選択してください"), pnlJapaBase_);
    rgSelect_->setObjectName("rgSelect");
    // The group box must be able to take the focus itself, so that eventFilter can hand it on to
    // one of the choices.
    rgSelect_->setFocusPolicy(Qt::TabFocus);
    rgSelect_->installEventFilter(this);
    selectLayout_ = new QVBoxLayout(rgSelect_);
    rgSelect_->hide();
    base->addWidget(pnlCategory_);
    base->addWidget(pnlJapa_, 1);
    base->addWidget(rgSelect_, 1);
    column->addWidget(pnlJapaBase_, 1);

    auto* bottom = new QHBoxLayout;
    auto* rate = new QVBoxLayout;
    btn1_ = Button(this, "btn1", QString::fromUtf8("&1 完全に覚えた (^^)"));
    btn2_ = Button(this, "btn2", QString::fromUtf8("&2 たぶん覚えた？..."));
    btn3_ = Button(this, "btn3", QString::fromUtf8("&3 思い出せない (;_;)"));
    btn21_ = Button(this, "btn21", QString::fromUtf8("&1 やっぱり覚えていた(^^)v"));
    btn22_ = Button(this, "btn22", QString::fromUtf8("&2 ちょっと不安 (-.-)"));
    btnNext_ = Button(this, "btnNext", QString::fromUtf8("次へ(&N)"));
    for (QPushButton* b : {btn1_, btn2_, btn3_, btn21_, btn22_, btnNext_}) rate->addWidget(b);
    btn21_->hide();
    btn22_->hide();
    btnNext_->hide();
    auto* tools = new QVBoxLayout;
    btnEdit_ = Button(this, "btnEdit", QString::fromUtf8("編集(&E)"));
    btnDelHist_ = Button(this, "btnDelHist", QString::fromUtf8("履歴から削除(&D)"));
    btnPlay_ = Button(this, "btnPlay", QString::fromUtf8("音声再生(&P)"));
    btnDelHist_->setVisible(source_ == WTestSetting::kFromHistory);
    // LookUpSound enables it once there is a word to play.
    btnPlay_->setEnabled(false);
    for (QPushButton* b : {btnEdit_, btnDelHist_, btnPlay_}) tools->addWidget(b);
    tools->addStretch();
    auto* right = new QVBoxLayout;
    grpMemLevel_ = new QGroupBox(QString::fromUtf8("設定値変更"), this);
    grpMemLevel_->setObjectName("grpMemLevel");
    auto* mem = new QVBoxLayout(grpMemLevel_);
    cbMemory_ = new QCheckBox(QString::fromUtf8("暗記必須単語(&M)"), grpMemLevel_);
    cbMemory_->setObjectName("cbMemory");
    auto* level_row = new QHBoxLayout;
    auto* level_label = new QLabel(QString::fromUtf8("レベル変更(&L)"), grpMemLevel_);
    udLevel_ = new QSpinBox(grpMemLevel_);
    udLevel_->setObjectName("udLevel");
    udLevel_->setRange(0, 15);
    level_label->setBuddy(udLevel_);
    level_row->addWidget(level_label);
    level_row->addWidget(udLevel_);
    mem->addWidget(cbMemory_);
    mem->addLayout(level_row);
    btnCancel_ = Button(this, "btnCancel", QString::fromUtf8("テスト終了(&X)"));
    right->addWidget(grpMemLevel_);
    right->addStretch();
    right->addWidget(btnCancel_);
    bottom->addLayout(rate);
    bottom->addLayout(tools);
    bottom->addStretch();
    bottom->addLayout(right);
    column->addLayout(bottom);

    connect(btn1_, &QPushButton::clicked, this, &TWordTestingDialog::Btn1Click);
    connect(btn2_, &QPushButton::clicked, this, &TWordTestingDialog::Btn2Click);
    connect(btn3_, &QPushButton::clicked, this, &TWordTestingDialog::Btn3Click);
    // Like the other answer buttons, this just records the code. The window stays open for the
    // next word.
    connect(btn21_, &QPushButton::clicked, this, [this] { modal_result_ = kWtRemembered; });
    connect(btn22_, &QPushButton::clicked, this, [this] { modal_result_ = kWtUnsure; });
    connect(btnNext_, &QPushButton::clicked, this, &TWordTestingDialog::BtnNextClick);
    connect(btnEdit_, &QPushButton::clicked, this, [this] { modal_result_ = kWtEdit; });
    // The give-up button may still carry its confirm caption from a first press. ResetForNewWord
    // does not restore that caption, so it has to be done here before the next word comes.
    connect(btnDelHist_, &QPushButton::clicked, this, [this] {
        btn1_->setText(Text(kMsgRemembered));
        btn3_->setText(Text(kMsgGiveUp));
        modal_result_ = kWtDelHist;
    });
    connect(btnPlay_, &QPushButton::clicked, this, &TWordTestingDialog::Play);
    connect(btnCancel_, &QPushButton::clicked, this, [this] { modal_result_ = kWtEnd; });
    installEventFilter(this);
    // Covers the widgets that exist now, which lets the wheel scroll the entry from nearly
    // anywhere in the window. Choices created later by ShowChoices are not included. For
    // rgSelect_, which has the filter already, Qt moves the installation and does not double it.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

TWordTestingDialog::~TWordTestingDialog() = default;

QString TWordTestingDialog::Text(uint32_t id) const { return QString::fromUtf16(GetResTextDefault(id)); }

bool TWordTestingDialog::memory_checked() const { return cbMemory_->isChecked(); }
int TWordTestingDialog::level() const { return udLevel_->value(); }
uint32_t TWordTestingDialog::view_flags() const { return japa_->ViewFlags(); }

// Fits the window to the test form. Choice tests replace the entry view and the rating buttons
// with the list of answers and Next. Spelling and listening tests make the first button the
// default, so Enter in the word field checks the answer; memorising gets no default button.
void TWordTestingDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QFont wordFont = edWord_->font();
    SetItemFont(0x10, &wordFont, edWord_, -1);  // the list's headword font
    if (form_ == WTestSetting::kChoice) {
        pnlJapa_->hide();
        pnlCategory_->show();
        rgSelect_->show();
        for (QWidget* w : std::initializer_list<QWidget*>{btn1_, btn2_, btn3_, btn21_, btn22_, grpMemLevel_}) w->hide();
        btnNext_->show();
        btnNext_->setEnabled(false);
        btnNext_->setDefault(true);
    } else if (form_ != WTestSetting::kMemorize) {
        btn1_->setDefault(true);
    }
    // Outside a group test the memory check box carries the bookmark caption.
    if (source_ != WTestSetting::kFromGroup) cbMemory_->setText(Text(kMsgBookmark));
    ResetForNewWord();
    ClearWord();
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"WTest"));
    LoadFormPos(key.get(), this, owner_);
    CenterFormOver(this, owner_);
}

// A window hidden without an answer counts as ended, so an engine that waits for a result is not
// left waiting. An answer already given is kept.
void TWordTestingDialog::hideEvent(QHideEvent* event) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"WTest"));
    SaveFormPos(key.get(), this, owner_);
    if (modal_result_ == kWtNone) modal_result_ = kWtEnd;
    QDialog::hideEvent(event);
}

void TWordTestingDialog::closeEvent(QCloseEvent* event) {
    // The close box ends the test; the window goes (reject would keep it).
    if (modal_result_ == kWtNone) modal_result_ = kWtEnd;
    event->accept();
}

void TWordTestingDialog::reject() {
    // Escape ends the test like its button; the model closes the window.
    modal_result_ = kWtEnd;
}

void TWordTestingDialog::wheelEvent(QWheelEvent* event) {
    japa_->Wheel(event->modifiers(), event->angleDelta().y());
    event->accept();
}

// Handles three cases. Resize and focus events are acted on and passed along by returning false; a
// redirected wheel event is consumed by returning true.
bool TWordTestingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == japa_ && event->type() == QEvent::Resize) {
        // The entry view places its scroller by hand (the pop-up sizes it
        // to the entry): here it fills the view, and the entry is laid out
        // for the width it got.
        japa_->Scroller()->setGeometry(japa_->rect());
        // Must follow the new geometry, since the layout depends on the width.
        japa_->Relayout();
        return false;
    }
    if (watched == rgSelect_ && event->type() == QEvent::FocusIn) {
        // The group passes the focus on to its choices: the chosen one, else the first.
        const QList<QRadioButton*> choices = rgSelect_->findChildren<QRadioButton*>();
        QRadioButton* target = choices.isEmpty() ? nullptr : choices.front();
        for (QRadioButton* b : choices)
            if (b->isChecked()) target = b;
        if (target) target->setFocus();
        return false;
    }
    // The entry view and its children are left out because they receive the wheel themselves.
    // Everywhere else the event is swallowed, so turning the wheel over the level box scrolls the
    // entry and does not change the level.
    if (event->type() == QEvent::Wheel && watched != japa_ && !japa_->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        japa_->Wheel(wheel->modifiers(), wheel->angleDelta().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Must run before ShowWord or ShowChoices, as the state of the last word would otherwise carry
// over. For spelling and listening it sets captions but does not enable buttons that OnlyEnabled
// switched off; SetWaiting(false) does that.
void TWordTestingDialog::ResetForNewWord() {
    lbStatus_->clear();
    answer_shown_ = false;
    wrong_tries_ = 0;
    // -1 means no hint asked for, 0 that the number of letters was told, and a higher value how
    // many leading letters have been given.
    hint_count_ = -1;
    // Only BtnNextClick changes this, so in the other test forms it stays true.
    answer_right_ = true;
    if (form_ == WTestSetting::kMemorize) {
        btn1_->setText(Text(kMsgRemembered));
        for (QPushButton* b : {btn1_, btn2_, btn3_}) b->setEnabled(true);
        btn1_->setFocus();
    } else if (form_ == WTestSetting::kChoice) {
        rgSelect_->setFocus();
    } else {
        btn1_->setText(Text(kMsgCheck));
        btn2_->setText(Text(kMsgHint));
    }
}

void TWordTestingDialog::ClearWord() {
    edWord_->clear();
    lbStatus_->clear();
}

// Switching off brings back the three main buttons and hides the second pair, which undoes what
// Btn2Click did in a memorising test. It does not restore the level group or the edit button:
// ShowWord does that once a word is there.
void TWordTestingDialog::SetWaiting(bool on) {
    const bool choice = form_ == WTestSetting::kChoice;
    lbStatus2_->setText(on ? Text(kMsgWaiting) : QString());
    for (QPushButton* b : {btn1_, btn2_, btn3_}) {
        b->setEnabled(!on);
        if (!choice) b->show();
    }
    if (!choice) {
        btn21_->hide();
        btn22_->hide();
    }
    edWord_->setEnabled(!on);
    if (on) {
        btn21_->setEnabled(false);
        btn22_->setEnabled(false);
        edWord_->clear();
        grpMemLevel_->hide();
        btnEdit_->setEnabled(false);
        // The controls that answer a question are disabled by now, so the focus goes to the button
        // that ends the test.
        btnCancel_->setFocus();
    }
}

void TWordTestingDialog::ShowCounter(int number, int limit, int collected) {
    QString text = QString::fromUtf16(FormatMessageText(kMsgCounter, "ii", number, limit).c_str());
    // The collected count is added while it differs from the limit: with a limit of 20 and 12
    // words found, "(12)" follows the counter.
    if (collected != limit) text += QStringLiteral("(%1)").arg(collected);
    lbNumber_->setText(text);
}

void TWordTestingDialog::ShowParts(uint32_t parts, bool show) {
    uint32_t flags = japa_->ViewFlags();
    flags = show ? flags | parts : flags & ~parts;
    // Applied after the request, so a part the caller wants hidden stays hidden even when an
    // answer is revealed with kAllParts.
    flags &= ~hidden_;
    japa_->SetViewFlags(flags, kAllParts | kPartLevel);
    japa_->Relayout();
    // The paint box keeps its size when only the parts change, so nothing
    // else repaints it.
    japa_->PaintBox()->update();
}

// Works on a copy of the entry, because the spelling test cuts text out of the translation and the
// caller's entry must not change. The copy is handed to the entry view at the end with release(),
// so this method no longer frees it.
void TWordTestingDialog::ShowWord(const std::u16string& word, const Japa& entry, bool remove_symbol) {
    cbMemory_->setChecked((entry.attribute & 0x20) != 0);
    udLevel_->setValue(entry.attribute & 0x0F);
    // Typed answers are compared with this display form and not with the raw headword.
    word_ = std::u16string(DisplayForm(word));
    grpMemLevel_->show();
    btnEdit_->setEnabled(true);
    auto shown = std::make_unique<Japa>();
    shown->Assign(entry);
    if (form_ == WTestSetting::kMemorize) {
        ShowParts(kPartTranslation | kPartExample, false);
        ShowParts(kPartPronunciation, true);
        edWord_->setReadOnly(true);
        edWord_->setText(Q(word_));
        btn2_->setFocus();
    } else {
        if (remove_symbol && form_ == WTestSetting::kSpelling && !shown->translation.IsEmpty()) {
            // The translation must not give the word away.
            std::u16string text = shown->translation.ToWideString();
            // The parts are cut out in place through a bare pointer, so the string's own size no
            // longer tells where the text ends. The assignment below goes by the terminating zero
            // instead.
            text.push_back(0);
            RemoveMarkedParts(text.data(), u"【変化】", nullptr, false);
            RemoveMarkedParts(text.data(), u"【@】", u"【＠】", true);
            RemoveMarkedParts(text.data(), u"【発音!】", u"【発音】", false);
            shown->translation = text.c_str();
        }
        ShowParts(kPartTranslation, true);
        // Pronunciation and example could reveal the spelling, so they wait until the answer is
        // shown.
        ShowParts(kPartPronunciation | kPartExample, false);
        edWord_->setReadOnly(false);
        edWord_->clear();
        // The translation is hidden as well, and the sound starts by itself. Play uses word_ and
        // sound_, so both must be set for this word before this point.
        if (form_ == WTestSetting::kListening) {
            ShowParts(kPartTranslation, false);
            Play();
        }
        edWord_->setFocus();
    }
    japa_->SetEntry(shown.release());
    japa_->Relayout();
    udLevel_->setValue(entry.attribute & 0x0F);
}

// Makes one row more than there are distractors. The row at right_index gets the entry's
// translation and the others take the distractors in order: with A, B, C and right_index 1 the
// rows read A, the translation, B, C.
void TWordTestingDialog::ShowChoices(const std::u16string& word, const Japa& entry, const std::u16string& category,
                                     const std::vector<std::u16string>& distractors, int right_index) {
    cbMemory_->setChecked((entry.attribute & 0x20) != 0);
    udLevel_->setValue(entry.attribute & 0x0F);
    word_ = std::u16string(DisplayForm(word));
    right_index_ = right_index;
    // Deleting a button also removes it from the layout and from the group box, so the old choices
    // leave no gaps.
    for (QRadioButton* r : choices_) delete r;
    choices_.clear();
    size_t next = 0;
    for (int i = 0; i <= static_cast<int>(distractors.size()); ++i) {
        // The ampersand turns the row number into an Alt shortcut.
        QString text = QStringLiteral("&%1 ").arg(i + 1);
        // If the distractors run out, the row stays blank instead of reading past the end of the
        // vector.
        text += i == right_index ? QString::fromUtf16(entry.translation.c_str())
                                 : Q(next < distractors.size() ? distractors[next++] : std::u16string());
        auto* r = new QRadioButton(text, rgSelect_);
        r->setObjectName(QStringLiteral("choice%1").arg(i));
        connect(r, &QRadioButton::clicked, this, [this] { btnNext_->setEnabled(true); });
        selectLayout_->addWidget(r);
        r->show();
        choices_.push_back(r);
    }
    ShowParts(kPartPronunciation, true);
    edWord_->setReadOnly(true);
    edWord_->setText(Q(word_));
    pnlCategory_->setText(Q(category));
    // Nothing is selected yet. Giving the first choice the focus below does not check it, so Next
    // stays off until a choice is clicked.
    btnNext_->setEnabled(false);
    layout()->activate();
    selectLayout_->activate();
    if (!choices_.empty()) choices_[0]->setFocus();
}

void TWordTestingDialog::BtnNextClick() {
    // With no choice checked this stays -1, which matches no row and so counts as wrong.
    int selected = -1;
    for (size_t i = 0; i < choices_.size(); ++i)
        if (choices_[i]->isChecked()) selected = static_cast<int>(i);
    answer_right_ = selected == right_index_;
    modal_result_ = kWtChoiceNext;
}

// The button must be one of the three. It is enabled before it gets the focus, since a disabled
// widget cannot take it.
void TWordTestingDialog::OnlyEnabled(QPushButton* button) {
    for (QPushButton* b : {btn1_, btn2_, btn3_}) b->setEnabled(b == button);
    button->setFocus();
}

// The match is exact: a difference in case or an extra space makes the answer wrong.
bool TWordTestingDialog::TypedEqualsWord() const { return U(edWord_->text()) == word_; }

// Returns the index of the first wrong character, or -1 when the texts are equal. If one text is
// the start of the other, the shorter length is returned: "rec" against "receive" gives 3, and so
// does "cats" against "cat".
int TWordTestingDialog::FirstDifference() const {
    const std::u16string typed = U(edWord_->text());
    const size_t n = std::min(typed.size(), word_.size());
    for (size_t i = 0; i < n; ++i)
        if (typed[i] != word_[i]) return static_cast<int>(i);
    return typed.size() == word_.size() ? -1 : static_cast<int>(n);
}

// Takes two presses per word. The first reveals or checks the answer and turns the caption into
// "next"; the second, with answer_shown_ set, stores the result. A wrong spelling leaves
// answer_shown_ unset, so the user can try again.
void TWordTestingDialog::Btn1Click() {
    if (form_ == WTestSetting::kMemorize) {
        if (answer_shown_) {
            modal_result_ = kWtKnown;
            return;
        }
        ShowParts(kAllParts, true);
        btn1_->setText(Text(kMsgNext));
        OnlyEnabled(btn1_);
        answer_shown_ = true;
        return;
    }
    if (answer_shown_) {
        // Longer words forgive more mistakes. Up to 14 letters the limit is 2, so one wrong try
        // still counts as known; a 16-letter word gives 16 / 15 + 2 = 3 and forgives two.
        const int allowed = static_cast<int>(word_.size()) / 15 + 2;
        modal_result_ = wrong_tries_ < allowed ? kWtKnown : kWtNotKnown;
        return;
    }
    if (TypedEqualsWord()) {
        lbStatus_->setText(Text(kMsgRight));
        btn1_->setText(Text(kMsgNext));
        OnlyEnabled(btn1_);
        ShowParts(kAllParts, true);
        answer_shown_ = true;
    } else {
        const int at = std::max(FirstDifference(), 0);
        // Selects the first wrong character, so the next key typed replaces it. If the input is
        // merely too short, there is nothing to select at that place.
        edWord_->setSelection(at, 1);
        lbStatus_->setText(Text(kMsgWrong));
        QApplication::beep();
        ++wrong_tries_;
    }
    // The focus goes back to the field after a right answer too. The first button is the default
    // in these forms, so a second Enter moves on to the next word.
    edWord_->setFocus();
}

// When memorising, it reveals the answer and swaps the three buttons for the pair that asks how
// sure the user was. Otherwise it gives hints in stages: first the number of letters, then one
// more correct letter per press.
void TWordTestingDialog::Btn2Click() {
    if (form_ == WTestSetting::kMemorize) {
        ShowParts(kAllParts, true);
        for (QPushButton* b : {btn1_, btn2_, btn3_}) {
            b->hide();
            b->setEnabled(false);
        }
        btn21_->show();
        btn22_->show();
        btn21_->setEnabled(true);
        btn22_->setEnabled(true);
        btn21_->setFocus();
        return;
    }
    if (hint_count_ < 0) {
        // An answer that is already right is checked as if by the first button, and no hint is
        // recorded.
        if (TypedEqualsWord()) {
            Btn1Click();
            return;
        }
        lbStatus_->setText(QString::fromUtf16(
            FormatMessageText(kMsgLetters, "i", static_cast<int>(word_.size())).c_str()));
        hint_count_ = 0;
        edWord_->setFocus();
        return;
    }
    // Matters for listening, where the translation was hidden; with spelling it is visible
    // already.
    if (hint_count_ == 0) ShowParts(kPartTranslation, true);
    const int at = FirstDifference();
    // Once hints have begun, asking for another with the full word typed goes the give-up way and
    // not through the check.
    if (at < 0) {
        Btn3Click();
        return;
    }
    // For "apple" with "ape" typed, the first difference is at 2. The count becomes 3, and a "p"
    // inserted there gives "appe". The user's remaining letters are kept behind the inserted one.
    hint_count_ = at + 1;
    lbStatus_->setText(QString::fromUtf16(FormatMessageText(kMsgHintShown, "i", hint_count_).c_str()));
    // When the typed text is the whole word plus extra letters, there is no letter left to insert.
    // For "cats" against "cat" the count becomes 4, which the test further down treats as
    // everything shown.
    if (static_cast<size_t>(at) < word_.size()) {
        QString typed = edWord_->text();
        typed.insert(at, QChar(word_[static_cast<size_t>(at)]));
        edWord_->setText(typed);
        edWord_->setCursorPosition(at + 1);
    }
    edWord_->setFocus();
    // With the last letter given nothing is left to test, so the word goes to Btn3Click, after
    // which "not known" is the one rating left.
    if (hint_count_ >= static_cast<int>(word_.size())) {
        lbStatus_->setText(Text(kMsgAllShown));
        Btn3Click();
    }
}

// The first press reveals the answer and changes the caption to ask for confirmation; the second
// records the word as not known. Only this button stays enabled in between, so a word given up
// cannot be rated as known.
void TWordTestingDialog::Btn3Click() {
    if (answer_shown_) {
        btn3_->setText(Text(kMsgGiveUp));
        answer_shown_ = false;
        modal_result_ = kWtNotKnown;
        return;
    }
    if (form_ == WTestSetting::kMemorize || form_ == WTestSetting::kListening)
        ShowParts(kAllParts, true);
    else
        ShowParts(kPartPronunciation | kPartExample, true);
    if (form_ != WTestSetting::kMemorize) edWord_->setText(Q(word_));
    btn3_->setText(Text(kMsgConfirmGiveUp));
    OnlyEnabled(btn3_);
    answer_shown_ = true;
}

void TWordTestingDialog::Play() {
    if (sound_) {
        // Playing a link can move the focus, and getting it back may alter the selection. Both are
        // noted first and restored, so the user can go on typing. A start of -1 means nothing was
        // selected.
        const int start = edWord_->selectionStart();
        const int length = edWord_->selectedText().size();
        HistoryServices().PlaySoundLink(this, sound_);
        edWord_->setFocus();
        if (start >= 0) edWord_->setSelection(start, length);
        return;
    }
    // Without a recorded sound the word is spoken, which is why LookUpSound enables the play
    // button whether or not it found one.
    HistoryServices().SpeakText(word_.c_str(), this);
}

// --- model ----------------------------------------------------------------------

TWordTestingStdModel::TWordTestingStdModel(TWordTestingDialog* dialog, int source, int test_form, bool remove_symbol,
                                           WTestDic* sound)
    : dialog_(dialog), source_(source), test_form_(test_form), remove_symbol_(remove_symbol), sound_dic_(sound) {
    if (dialog_) {
        // Disabling the owner gives the effect of a modal dialog while the engine keeps control of
        // the event loop. The destructor must undo it.
        if (dialog_->owner()) dialog_->owner()->setEnabled(false);
        dialog_->show();
    }
}

// The model owns the dialog and deletes it. The owner is enabled and activated before the dialog
// hides, because a disabled window cannot become active and the system could bring another program
// to the front.
TWordTestingStdModel::~TWordTestingStdModel() {
    if (!dialog_) return;
    QWidget* owner = dialog_->owner();
    if (owner) {
        owner->setEnabled(true);
        owner->activateWindow();
    }
    dialog_->hide();
    delete dialog_.data();
}

void TWordTestingStdModel::Clear() {
    if (dialog_) dialog_->ClearWord();
}

void TWordTestingStdModel::SetWaiting(bool on) {
    if (dialog_) dialog_->SetWaiting(on);
}

// Clears the text alone; unlike SetWaiting(false), it leaves the buttons as they are.
void TWordTestingStdModel::ClearWaitingText() {
    if (auto* label = dialog_ ? dialog_->findChild<QLabel*>("lbStatus2") : nullptr) label->clear();
}

// The sound and the entry filled with it belong together, so both are dropped before a new search,
// and the entry is dropped again when nothing is found. The dialog is told in either case, so it
// does not keep the last word's sound.
void TWordTestingStdModel::LookUpSound(const std::u16string& word) {
    sound_ = nullptr;
    sound_entry_.reset();
    if (sound_dic_) {
        sound_entry_ = std::make_unique<Japa>();
        sound_ = sound_dic_->FindSound(word.c_str(), sound_entry_.get());
        if (!sound_) sound_entry_.reset();
    }
    if (dialog_) {
        dialog_->SetSound(sound_);
        if (auto* play = dialog_->findChild<QPushButton*>("btnPlay")) play->setEnabled(true);
    }
}

void TWordTestingStdModel::SetWord(const std::u16string& word, const Japa& entry) {
    if (!dialog_) return;
    dialog_->ResetForNewWord();
    word_ = word;
    // Has to come before ShowWord, which plays the sound at once in a listening test.
    LookUpSound(word);
    dialog_->ShowWord(word, entry, remove_symbol_);
}

void TWordTestingStdModel::SetChoiceWord(const std::u16string& word, const Japa& entry, const std::u16string& category,
                                         const std::vector<std::u16string>& distractors) {
    if (!dialog_) return;
    dialog_->ResetForNewWord();
    word_ = word;
    // Scales a random number to a row index. The result lies in 0 to the number of distractors
    // provided that Next gives 0 to 32767: with 3 distractors, 20000 * 4 = 80000, and shifting by
    // 15 gives row 2.
    right_index_ = (WTestRandom().Next() * static_cast<int>(distractors.size() + 1)) >> 15;
    LookUpSound(word);
    dialog_->ShowChoices(word, entry, category, distractors, right_index_);
}

void TWordTestingStdModel::ShowCounter(int number, int limit, int collected) {
    if (dialog_) dialog_->ShowCounter(number, limit, collected);
}

// A dialog that is gone reads as an ended test, so the engine's loop can finish.
int TWordTestingStdModel::ModalResult() { return dialog_ ? dialog_->modal_result() : kWtEnd; }

void TWordTestingStdModel::SetModalResult(int result) {
    if (dialog_) dialog_->set_modal_result(result);
}

bool TWordTestingStdModel::MemoryChecked() { return dialog_ && dialog_->memory_checked(); }
int TWordTestingStdModel::Level() { return dialog_ ? dialog_->level() : 0; }
// -1 is the same value the dialog uses for no hint asked for.
int TWordTestingStdModel::HintCount() { return dialog_ ? dialog_->hint_count() : -1; }
bool TWordTestingStdModel::AnswerRight() { return dialog_ && dialog_->answer_right(); }

void TWordTestingStdModel::ProcessMessages(bool wait) {
    // A closed window sends no more events to wait for.
    const bool block = wait && dialog_ && dialog_->isVisible();
    // Without a visible window it handles what is queued and returns, even if the caller asked to
    // wait. The caller can then look at the result again.
    QCoreApplication::processEvents(block ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

// A hidden dialog counts as gone, although the object lives until the model is destroyed.
bool TWordTestingStdModel::WindowExists() { return dialog_ && dialog_->isVisible(); }

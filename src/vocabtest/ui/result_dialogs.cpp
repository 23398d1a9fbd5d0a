/*
 * Builds the two windows shown after a test and turns their buttons into dialog results. The
 * counts window works out its labels once, in its constructor, and keeps nothing of the result.
 * The choice window keeps a copy of the result and builds its rows late, in FillRows, which the
 * first show or ToMemory triggers. Row i stands for question i of the statistics, and ToMemory
 * relies on this when it takes the word for a checked row. Marking words leaves the window open,
 * so the remedial run can still be asked for afterwards.
 */
#include "vocabtest/ui/result_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "foundation/error_messages.h"
#include "foundation/message_box.h"
#include "foundation/ui/form_position.h"
#include "groups/multi_qarn.h"
#include "history/que_history.h"
#include "settings/qn_profile.h"
#include "vocabtest/testing_model.h"
#include "vocabtest/word_cut.h"
#include "vocabtest/wtest_setting.h"

namespace {

constexpr uint32_t kMsgHistoryWords = 0x1000001a;
constexpr uint32_t kMsgMarkFailed = 0x100001DB;
constexpr uint32_t kMsgMarked = 0x100001DC;
constexpr uint32_t kCaptionLearned = 0x100001D9;
// The testing dialog reads the same attribute bit for its memory check box. It lies outside the
// low four bits (0x0F) that hold the level there.
constexpr uint8_t kMemoryBit = 0x20;

// The length is passed on because a view need not end in a zero.
QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The result is read only while the constructor runs, so it need not outlive the dialog. The owner
// is kept for centring at show time.
TWordTestResDialog::TWordTestResDialog(QWidget* owner, const TWordTestResult& result)
    : QDialog(owner), owner_(owner) {
    setObjectName("WordTestResDialog");
    setWindowTitle(QString::fromUtf8("単語テスト結果"));
    resize(380, 140);
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto value = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        return label;
    };
    const TestStat& stat = *result.stat;
    grid->addWidget(new QLabel(QString::fromUtf8("出題数："), this), 0, 0);
    grid->addWidget(value("lbTotal", QString::number(stat.asked)), 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("正解率："), this), 1, 0);
    // The division drops the fraction: 2 right out of 3 gives 200 / 3, shown as 66%. With nothing
    // asked the label stays empty, which also keeps the division from running with zero.
    grid->addWidget(value("lbRate", stat.asked > 0 ? QStringLiteral("%1%").arg(stat.correct * 100 / stat.asked) : QString()),
                    1, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("履歴数:"), this), 2, 0);
    grid->addWidget(value("lbWordCount", QString::number(CountHistory()) + QString::fromUtf16(GetResTextDefault(kMsgHistoryWords))),
                    2, 1);
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    btnTraining_ = new QPushButton(QString::fromUtf8("補習(&T)"), this);
    btnTraining_->setObjectName("btnTraining");
    // A remedial run has words to ask only when some were missed.
    btnTraining_->setEnabled(result.missed);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("btnCancel");
    // Tab passes over Cancel; it takes the focus by mouse alone.
    cancel->setFocusPolicy(Qt::ClickFocus);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName("btnHelp");
    help->hide();
    buttons->addWidget(btnTraining_);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    column->addLayout(buttons);
    // These codes are what the caller gets from the modal run. Cancel ends with 2, while Escape
    // goes through QDialog's own reject and ends with 0, so a caller must not take 2 as the sole
    // sign of cancelling.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnTraining_, &QPushButton::clicked, this, [this] { done(kWtRemedial); });
}

void TWordTestResDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterFormOver(this, owner_);
}

// A bare row of empty widgets; FillRows sets the texts and colours. Column 2 takes the spare
// width, and the translation spans columns 2 and 3, so long text wraps under the headword without
// pushing the result column aside.
TWordTestChoiceResFrame::TWordTestChoiceResFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("WordTestChoiceResFrame");
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        return l;
    };
    lbNum = label("lbNum");
    lbNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbCheck = new QCheckBox(this);
    cbCheck->setObjectName("cbCheck");
    QFont bold(QString::fromUtf8("Meiryo UI"));
    bold.setPixelSize(12);
    bold.setBold(true);
    cbCheck->setFont(bold);
    lbWord = label("lbWord");
    lbCategory = label("lbCategory");
    lbPron = label("lbPron");
    lbJapa = label("lbJapa");
    lbJapa->setWordWrap(true);
    lbResult = label("lbResult");
    grid->addWidget(lbNum, 0, 0);
    grid->addWidget(cbCheck, 0, 1);
    grid->addWidget(lbWord, 0, 2);
    grid->addWidget(lbCategory, 0, 3);
    grid->addWidget(lbPron, 1, 2);
    grid->addWidget(lbJapa, 2, 2, 1, 2);
    grid->addWidget(lbResult, 0, 4);
    grid->setColumnStretch(2, 1);
}

// The copied result still reaches the statistics, the group and the known flags through pointers,
// so these must stay valid as long as the dialog can be shown or ToMemory can be called.
TWordTestChoiceResDialog::TWordTestChoiceResDialog(QWidget* owner, const TWordTestResult& result)
    : QDialog(owner), owner_(owner), result_(result) {
    setObjectName("WordTestChoiceResDialog");
    setWindowTitle(QString::fromUtf8("単語テスト結果"));
    resize(484, 624);
    auto* column = new QVBoxLayout(this);
    scroller_ = new QScrollArea(this);
    scroller_->setWidgetResizable(true);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroller_);
    rows_ = new QVBoxLayout(inner);
    // This stretch stays the last item of the layout and pushes the rows to the top. FillRows
    // inserts in front of it.
    rows_->addStretch();
    scroller_->setWidget(inner);
    column->addWidget(scroller_, 1);
    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(44);
    auto* buttons = new QHBoxLayout(bottom);
    btnToMem_ = new QPushButton(QString::fromUtf8("チェックした単語を暗記必須単語にする(&M)"), bottom);
    btnToMem_->setObjectName("btnToMem");
    btnTraining_ = new QPushButton(QString::fromUtf8("補習(&R)"), bottom);
    btnTraining_->setObjectName("btnTraining");
    // Stays off until FillRows meets a word that was not known.
    btnTraining_->setEnabled(false);
    btnCancel_ = new QPushButton(QString::fromUtf8("終了(&C)"), bottom);
    btnCancel_->setObjectName("btnCancel");
    buttons->addWidget(btnToMem_);
    buttons->addWidget(btnTraining_);
    buttons->addWidget(btnCancel_);
    column->addWidget(bottom);
    connect(btnToMem_, &QPushButton::clicked, this, &TWordTestChoiceResDialog::ToMemory);
    connect(btnTraining_, &QPushButton::clicked, this, [this] { done(kWtRemedial); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { done(2); });
}

// Runs its body once. Without the guard a second show, or ToMemory after a show, would append all
// the rows again and lose the link between row and question numbers.
void TWordTestChoiceResDialog::FillRows() {
    if (filled_) return;
    filled_ = true;
    const TestStat& stat = *result_.stat;
    // Both bounds count: with 10 asked but 8 collected, 8 rows are made, and Word is not called
    // past the collected words.
    for (int i = 0; i < stat.asked && i < stat.collected(); ++i) {
        const std::u16string& word = stat.Word(i);
        Japa entry;
        __tnstrW found;
        if (result_.group) result_.group->SearchNearest(word.c_str(), &found, &entry, DicSet::All());
        // A question without a flag counts as not known. With 3 flags stored, row index 3 comes
        // out as missed: checked, red and marked X.
        const bool known = result_.known && i < static_cast<int>(result_.known->size()) && (*result_.known)[static_cast<size_t>(i)];
        auto* panel = new QWidget(scroller_->widget());
        auto* panel_layout = new QVBoxLayout(panel);
        panel_layout->setContentsMargins(0, 0, 0, 0);
        auto* frame = new TWordTestChoiceResFrame(panel);
        panel_layout->addWidget(frame);
        frame->lbNum->setText(QString::number(i + 1));
        // Missed words start checked, so ToMemory marks exactly these unless the user changes the
        // boxes.
        frame->cbCheck->setChecked(!known);
        frame->cbCheck->setText(known ? QStringLiteral("OK") : QStringLiteral("X"));
        QPalette palette = frame->cbCheck->palette();
        palette.setColor(QPalette::WindowText, known ? Qt::blue : Qt::red);
        // Widget styles differ in which of the two roles they use for a check box's text, so both
        // get the colour.
        palette.setColor(QPalette::ButtonText, known ? Qt::blue : Qt::red);
        frame->cbCheck->setPalette(palette);
        frame->lbWord->setText(Q(DisplayForm(word)));
        frame->lbJapa->setText(QString::fromUtf16(entry.translation.c_str()));
        if (!known) btnTraining_->setEnabled(true);
        // The last item is the stretch. With two rows present the count is 3, and the new panel
        // goes in at index 2, after the rows and before the stretch.
        rows_->insertWidget(rows_->count() - 1, panel);
        // The parent may already be visible here, and a child created then starts hidden.
        panel->show();
        panels_.push_back(panel);
        frames_.push_back(frame);
    }
    if (!frames_.empty()) frames_[0]->cbCheck->setFocus();
}

// Only the first show builds rows. A later one finds them filled, so check marks the user has
// changed survive hiding and showing again.
void TWordTestChoiceResDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"WTestRes"));
    LoadFormPos(key.get(), this, owner_);
    FillRows();
    CenterFormOver(this, owner_);
}

// Uses the same profile key that showEvent loads from, so the two names must change together.
void TWordTestChoiceResDialog::hideEvent(QHideEvent* event) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"WTestRes"));
    SaveFormPos(key.get(), this, owner_);
    QDialog::hideEvent(event);
}

// The call to FillRows lets this work on a dialog that was never shown; the boxes then hold their
// preset state.
void TWordTestChoiceResDialog::ToMemory() {
    FillRows();
    bool ok = true;
    const TestStat& stat = *result_.stat;
    // The loop ends at the first failure. Words marked before it stay marked; nothing is rolled
    // back, and the failure message covers the whole run.
    for (size_t i = 0; i < frames_.size() && ok; ++i) {
        if (!frames_[i]->cbCheck->isChecked() || !result_.group) continue;
        const std::u16string& word = stat.Word(static_cast<int>(i));
        const uint8_t old = result_.group->GetAttr(word.c_str());
        const int r = result_.group->ChangeAttr(word.c_str(), kMemoryBit, true, old);
        // -2 tells that no placeholder was needed: the mark is set.
        ok = r >= 0 || r == -2;
    }
    if (!ok)
        ShowMessageById(this, kMsgMarkFailed, 0, kMbOk | kMbIconWarning);
    else
        ShowMessageById(this, kMsgMarked, kCaptionLearned, kMbOk | kMbIconInformation);
}

/*
 * Provides a small page-switching dialog and a two-page test settings wizard built on it. AddPage
 * moves a frame into the body panel hidden, and SelectPage shows one page at a time, calling Leave
 * on the old page and Enter on the new. The wizard makes its pages on the first show, and Back and
 * Next step through them by index. current_ starts at -1, so the first SelectPage has no page to
 * leave.
 */
#include "vocabtest/ui/config_wizard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Built without a parent; AddPage later puts the frame under the body panel, which then deletes
// it. The radio buttons share one group box, so Qt keeps them mutually exclusive.
class TWTestCfgWzdFrame1 : public TWTestWzdBaseFrame {
public:
    TWTestCfgWzdFrame1() {
        setObjectName("WTestCfgWzdFrame1");
        auto* column = new QVBoxLayout(this);
        auto* group = new QGroupBox(QString::fromUtf8("出題形式(&T)"), this);
        group->setObjectName("rgTestForm");
        auto* forms = new QVBoxLayout(group);
        for (const char* text : {"見出語暗記テスト", "見出語スペルテスト", "リスニングテスト", "選択式"})
            forms->addWidget(new QRadioButton(QString::fromUtf8(text), group));
        column->addWidget(group);
    }
};

class TWTestCfgWzdFrame2 : public TWTestWzdBaseFrame {
public:
    TWTestCfgWzdFrame2() {
        setObjectName("WTestCfgWzdFrame2");
        auto* column = new QVBoxLayout(this);
        auto* num = new QHBoxLayout;
        auto* spin = new QSpinBox(this);
        spin->setObjectName("udNum");
        // Lookup by type works because a QSpinBox creates its line edit as a child when it is
        // constructed.
        spin->findChild<QLineEdit*>()->setObjectName("edNum");
        spin->setRange(0, 15);
        auto* label = new QLabel(QString::fromUtf8("最大出題数(&N)"), this);
        label->setBuddy(spin);
        num->addWidget(label);
        num->addWidget(spin);
        column->addLayout(num);
        auto* conditions = new QGroupBox(QString::fromUtf8("出題範囲制限(AND指定)"), this);
        conditions->setObjectName("gbConditions");
        auto* cond = new QVBoxLayout(conditions);
        auto* memory = new QCheckBox(QString::fromUtf8("暗記必須単語から(&M)"), conditions);
        memory->setObjectName("cbFromMemory");
        auto* level = new QCheckBox(QString::fromUtf8("単語レベルのある単語から(&L)"), conditions);
        level->setObjectName("cbFromLevel");
        cond->addWidget(memory);
        cond->addWidget(level);
        column->addWidget(conditions);
        auto* range = new QHBoxLayout;
        auto* low = new QSpinBox(this);
        low->setObjectName("udLevel1");
        low->setRange(0, 15);
        auto* high = new QSpinBox(this);
        high->setObjectName("udLevel2");
        high->setRange(0, 15);
        auto* range_label = new QLabel(QString::fromUtf8("単語レベル範囲(&R)"), this);
        range_label->setBuddy(low);
        range->addWidget(range_label);
        range->addWidget(low);
        range->addWidget(new QLabel(QStringLiteral("-"), this));
        range->addWidget(high);
        column->addLayout(range);
        column->addStretch();
    }
};

}  // namespace

TWTestWzdBaseFrame::TWTestWzdBaseFrame(QWidget* parent) : QWidget(parent) { resize(320, 240); }

TWTestWzdBaseDialog::TWTestWzdBaseDialog(QWidget* owner) : QDialog(owner) {
    resize(491, 248);
    auto* column = new QVBoxLayout(this);
    auto* notation = new QWidget(this);
    notation->setObjectName("pnlNotation");
    pnlBody_ = new QWidget(this);
    pnlBody_->setObjectName("pnlBody");
    body_ = new QVBoxLayout(pnlBody_);
    body_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(notation);
    column->addWidget(pnlBody_, 1);
    auto* buttons = new QHBoxLayout;
    auto make = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(name);
        // A push button in a QDialog is auto-default otherwise, and Enter in a field could then
        // press one of them and change the page.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* back = make("btnBack", "戻る(&B)");
    QPushButton* next = make("btnNext", "次へ(&N)");
    QPushButton* finish = make("btnFinish", "完了(&F)");
    QPushButton* help = make("btnHelp", "ヘルプ(&H)");
    buttons->addStretch();
    for (QPushButton* b : {back, next, finish, help}) buttons->addWidget(b);
    column->addLayout(buttons);
    // No limit is needed here: Back on page 0 asks for -1 and Next on the last of two pages asks
    // for 2, and SelectPage ignores both.
    connect(back, &QPushButton::clicked, this, [this] { SelectPage(current_ - 1); });
    connect(next, &QPushButton::clicked, this, [this] { SelectPage(current_ + 1); });
}

void TWTestWzdBaseDialog::AddPage(TWTestWzdBaseFrame* page) {
    pages_.push_back(page);
    page->dialog = this;
    // Hidden before it joins the panel, so an added page stays out of sight until SelectPage shows
    // it.
    page->hide();
    page->setParent(pnlBody_);
    body_->addWidget(page);
}

void TWTestWzdBaseDialog::SelectPage(int index) {
    // Reselecting the current page returns before any Leave or Enter, so the two calls stay
    // paired.
    if (index == current_ || index < 0 || index >= count()) return;
    if (current_ >= 0) {
        pages_[static_cast<size_t>(current_)]->Leave();
        pages_[static_cast<size_t>(current_)]->hide();
    }
    // Updated between the two pages, so current() still names the old page during Leave and
    // already the new one during Enter.
    current_ = index;
    pages_[static_cast<size_t>(index)]->show();
    pages_[static_cast<size_t>(index)]->Enter();
}

TWTestCfgWzdDialog::TWTestCfgWzdDialog(QWidget* owner) : TWTestWzdBaseDialog(owner) {
    setObjectName("WTestCfgWzdDialog");
    setWindowTitle(QString::fromUtf8("単語テスト設定"));
}

void TWTestCfgWzdDialog::showEvent(QShowEvent* event) {
    // showEvent can run more than once, and without made_ each show would append both pages again.
    // Page 0 is selected before the base handler runs, so it is in place when the dialog appears.
    if (!made_) {
        made_ = true;
        AddPage(new TWTestCfgWzdFrame1);
        AddPage(new TWTestCfgWzdFrame2);
        SelectPage(0);
    }
    TWTestWzdBaseDialog::showEvent(event);
}

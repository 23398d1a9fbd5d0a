// The wizard window driven with QTest: the close question on every way of
// closing, Finish without it, Escape claimed by a page, a window without
// pages.
#include "wizards/ui/wzd_base_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/message_box.h"
#include "platform/event_wait.h"

namespace {

// Checks when the wizard window asks before it closes, using the smallest wizard that can show it:
// a model with two pages and frames that can claim Escape. Wizard puts the model, the dialog and
// the frames together, and Answer replaces the message box with a fixed reply and counts the
// questions. The tests close the window in different ways and compare that count with the model's
// count of Cancelled calls.
class TwoPageModel : public TWzdBaseModel {
public:
    explicit TwoPageModel(WzdHost* host) : TWzdBaseModel(host, kTable) {}
    static constexpr WzdPageEntry kTable[] = {{-1, 0}};
    // Page 0 leads to page 1 and back again; -1 says that there is no page in that direction.
    int GetNextPage() override { return CurPage == 0 ? 1 : -1; }
    int GetBackPage() override { return CurPage == 1 ? 0 : -1; }
    bool CanBack(int) override { return true; }
    void PageChanged() override {
        // Finish mode puts the Finish button in place of Next and Cancel.
        if (CurPage == 1) SetFinishMode(true);
    }
    void Cancelled() override { ++cancelled; }
    int cancelled = 0;
};

class EscapeFrame : public TWzdBaseFrame {
public:
    // True tells the window that the page has used the key itself, so the close question is not
    // asked.
    bool EscapeKey(int) override { return claim; }
    bool claim = false;
};

struct Wizard {
    Wizard() {
        auto m = std::make_unique<TwoPageModel>(nullptr);
        // The pointer is taken before the model moves into the dialog, which owns it from then on,
        // so it is valid only as long as the dialog lives.
        model = m.get();
        dialog = std::make_unique<TWzdBaseDialog>(nullptr, std::move(m));
        for (int i = 0; i < 2; ++i) {
            frames[i] = new EscapeFrame;
            dialog->AddPage(frames[i], i);
        }
    }
    TwoPageModel* model;
    std::unique_ptr<TWzdBaseDialog> dialog;
    EscapeFrame* frames[2];
};

// The hook refers to this object, and the destructor puts the previous hook back, so an Answer has
// to outlive the clicks it is meant to answer.
struct Answer {
    explicit Answer(int a) {
        old = SetMessageBoxHook([this, a](void*, const char16_t*, const char16_t*, unsigned) {
            ++asked;
            return a;
        });
    }
    ~Answer() { SetMessageBoxHook(old); }
    int asked = 0;
    MessageBoxHook old;
};

}  // namespace

TEST(WzdBaseDialog, ClosesThroughTheQuestionUnlessFinished) {
    Wizard w;
    w.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.dialog.get(), kEventWaitMs));
    auto* next = w.dialog->findChild<QPushButton*>("btnNext");
    auto* cancel = w.dialog->findChild<QPushButton*>("btnCancel");
    ASSERT_TRUE(next && cancel);
    // CanBack says yes for every page, yet the button is off on page 0, where GetBackPage answers
    // -1.
    EXPECT_FALSE(w.dialog->findChild<QPushButton*>("btnBack")->isEnabled());
    {
        Answer no(kIdNo);
        QTest::mouseClick(cancel, Qt::LeftButton);
        w.dialog->close();
        QTest::keyClick(next, Qt::Key_Escape);
        // One question each for the Cancel button, the window's close and Escape; No leaves the
        // wizard open.
        EXPECT_EQ(no.asked, 3);
        EXPECT_TRUE(w.dialog->isVisible());
    }
    {
        Answer yes(kIdYes);
        // Yes would close the wizard if it were asked, so a window still open shows that the key
        // stopped at the page.
        w.frames[0]->claim = true;
        QTest::keyClick(next, Qt::Key_Escape);
        EXPECT_EQ(yes.asked, 0) << "a page that claims Escape keeps the wizard";
        EXPECT_TRUE(w.dialog->isVisible());
    }
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(w.model->CurPage, 1);
    auto* finish = w.dialog->findChild<QPushButton*>("btnFinish");
    EXPECT_TRUE(finish->isVisible());
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    Answer yes(kIdYes);
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_EQ(yes.asked, 0);
    EXPECT_EQ(w.dialog->result(), QDialog::Accepted);
    // Finishing is not abandoning: the model hears nothing of a cancel.
    EXPECT_EQ(w.model->cancelled, 0);
}

TEST(WzdBaseDialog, YesAbandonsAndAWindowWithoutPagesClosesAtOnce) {
    {
        Wizard w;
        w.dialog->show();
        Answer yes(kIdYes);
        w.dialog->close();
        // Exactly one question: closing after Yes does not ask again.
        EXPECT_EQ(yes.asked, 1);
        EXPECT_EQ(w.model->cancelled, 1);
        EXPECT_FALSE(w.dialog->isVisible());
    }
    TWzdBaseDialog empty(nullptr, std::make_unique<TwoPageModel>(nullptr));
    // A way out for the exec below: if the window did not close by itself, it would end after 2
    // seconds with Accepted, and the check for Rejected would fail instead of the test hanging.
    QTimer::singleShot(2000, &empty, [&] { empty.done(QDialog::Accepted); });
    Answer yes(kIdYes);
    EXPECT_EQ(empty.exec(), QDialog::Rejected);
    EXPECT_EQ(yes.asked, 0);
}

/*
 * Drives the dialog shown during a search, through its buttons and through its interface, in its
 * plain form and in the form with a restart button. Clicks set the state that the search polls
 * with IsHidden() and IsStopped(), while WaitForRestart() handles events until the user decides.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "groups/ui/searching_dialog.h"

namespace {

TEST(SearchingDialogTest, ButtonsGiveTheirResultsAndDisableThemselves) {
    QWidget main;
    main.show();
    auto dialog = NewSearchingDialog(&main, false);
    main.setEnabled(false);  // as the search does while it runs
    // The interface does not offer the window, so the cast to the implementing class is what gives
    // access to the buttons.
    auto* form = static_cast<TISearchingDialog*>(dialog.get())->Form();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf16(u"検索中..."));
    auto* hide = form->findChild<QPushButton*>("btnHide");
    auto* stop = form->findChild<QPushButton*>("btnStop");
    ASSERT_TRUE(hide && stop);
    EXPECT_TRUE(stop->isEnabled()) << "the disabled main window leaves the dialog usable";
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->findChild<QPushButton*>("btnRestart")->isVisible());
    EXPECT_FALSE(dialog->IsHidden());
    EXPECT_FALSE(dialog->IsStopped());
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(dialog->IsHidden());
    EXPECT_FALSE(hide->isEnabled());
    EXPECT_TRUE(form->isVisible());  // the search goes on without the list
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(dialog->IsStopped());
    EXPECT_FALSE(form->isVisible());

    // Esc (or a close) stops too; the search's own close does not.
    auto other = NewSearchingDialog(nullptr, false);
    auto* otherForm = static_cast<TISearchingDialog*>(other.get())->Form();
    other->CloseDialog();
    EXPECT_FALSE(other->IsStopped());
    // CloseDialog() took the form off the screen, so it is shown again to receive the key.
    otherForm->show();
    QTest::keyClick(otherForm, Qt::Key_Escape);
    EXPECT_TRUE(other->IsStopped());
}

TEST(SearchingDialogTest, RestartFormWaitsForRestartWithoutNestingItsLoop) {
    auto dialog = NewSearchingDialog(nullptr, true);
    auto* form = static_cast<TISearchingDialog*>(dialog.get())->Form();
    auto* restart = form->findChild<QPushButton*>("btnRestart");
    EXPECT_TRUE(restart->isVisible());
    EXPECT_FALSE(form->findChild<QPushButton*>("btnHide")->isVisible());
    int nested = 0;
    bool nestedReturned = false;
    // The timer fires inside the outer wait, which makes its call a nested one. If that call ran a
    // loop of its own, the click on Restart after it would never be reached and the test would
    // hang.
    QTimer::singleShot(0, [&] {
        // A call arriving while the runner handles events returns at once.
        dialog->WaitForRestart();
        nestedReturned = true;
        ++nested;
        QTest::mouseClick(restart, Qt::LeftButton);
    });
    dialog->WaitForRestart();
    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(nested, 1);
    // The outer wait ends through the click, so the result is kRestart and the dialog does not
    // count as stopped.
    EXPECT_EQ(form->ModalResult(), TSearchingDialog::kRestart);
    EXPECT_FALSE(restart->isEnabled());
    EXPECT_FALSE(dialog->IsStopped());
}

}  // namespace

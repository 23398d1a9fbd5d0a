#include "foundation/ui/msg_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "foundation/message_box.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/screens.h"
#include "platform/spawn_recorder.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

TEST(MsgBoxOwner, FollowsTheOwnerRules) {
    QWidget main_window, active, owner;
    QWidget child(&owner);
    struct Case { QWidget* owner; QWidget* main; QWidget* active; QWidget* expected; const char* what; };
    for (const Case& c : {Case{nullptr, &main_window, &active, &main_window, "null: the main window"},
                          Case{nullptr, nullptr, &active, &active, "null before the main window: the active one"},
                          Case{kNoOwner, &main_window, &active, nullptr, "-1: unowned"},
                          Case{&child, &main_window, &active, &owner, "a control: its window"},
                          Case{nullptr, nullptr, nullptr, nullptr, "nothing there"}})
        EXPECT_EQ(ResolveMessageBoxOwner(c.owner, c.main, c.active), c.expected) << c.what;
}

TEST(MsgBox, ButtonsIconsAndTheSecondDefault) {
    std::unique_ptr<QMessageBox> box(MakeMessageBox(kNoOwner, "text", "caption", kMbYesNoCancel | kMbIconWarning |
                                                                                  kMbDefButton2));
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    // Closed without a button, a box with Cancel answers Cancel.
    EXPECT_EQ(MessageBoxAnswer(box.get()), kIdCancel);
    box->button(QMessageBox::Yes)->click();
    EXPECT_EQ(MessageBoxAnswer(box.get()), kIdYes);
}

TEST(MsgBox, AnOwnedBoxIsCentredOnItsOwner) {
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    std::unique_ptr<QMessageBox> box(MakeMessageBox(&owner, "centred", "c", kMbOk));
    EXPECT_EQ(box->parentWidget(), &owner);
    QRect expected = QRect(owner.frameGeometry().center() - QPoint(box->width() / 2, box->height() / 2), box->size());
    EXPECT_NEAR(box->x(), expected.x(), 8);
    EXPECT_NEAR(box->y(), expected.y(), 1);
}

TEST(MsgBox, HelpButtonOpensTheTopicAndLeavesTheBoxOpen) {
    RecordingSpawner spawner;
    ScopedDialogRunner runner([](QDialog* d) {
        auto* box = static_cast<QMessageBox*>(d);
        box->button(QMessageBox::Help)->click();
        EXPECT_EQ(box->clickedButton(), nullptr);  // still waiting for an answer
        box->button(QMessageBox::Ok)->click();
        return 0;
    });
    EXPECT_EQ(MsgBoxWithHelp(kNoOwner, u"with help", u"c", kMbOk, 77), kIdOk);
    ASSERT_EQ(spawner.Count(), 1u);
    EXPECT_EQ(spawner.Requests()[0].argv,
              (std::vector<std::string>{"xdg-open", UiEnvironment::HelpPage("77.html")}));
}

TEST(MsgBox, AWorkersBoxIsShownOnTheGuiThreadAndItWaitsForTheAnswer) {
    InstallMessageBoxes();
    std::atomic<bool> shown_on_gui{false};
    ScopedDialogRunner runner([&](QDialog* d) {
        shown_on_gui = QThread::currentThread() == qApp->thread();
        static_cast<QMessageBox*>(d)->button(QMessageBox::No)->click();
        return 0;
    });
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = ShowMessageBox(nullptr, u"from a worker", u"c", kMbYesNo); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != 0; }, kEventWaitMs));
    worker.join();
    EXPECT_EQ(answer.load(), kIdNo);
    EXPECT_TRUE(shown_on_gui.load());
    SetMessageBoxHook({});
}

}  // namespace

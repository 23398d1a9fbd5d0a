// The label menu on the program's edit widgets, driven with QTest: Ctrl+L
// and the right button, the commands and where they go, the date and time
// keys with a fixed clock, decorated labels, the reference count, and
// TCustEdit's selection across focus changes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <memory>

#include "editing/label_list.h"
#include "editing/ui/labeling_menu.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

// A line edit that counts its own context menus instead of showing one.
class CountingEdit : public QLineEdit {
public:
    // Counts context menu events that reach the edit itself, which tells the right-button test
    // whether the label menu took the click instead.
    int menus = 0;

protected:
    // Accepting the event keeps it from being passed on to the parent window.
    void contextMenuEvent(QContextMenuEvent* e) override {
        ++menus;
        e->accept();
    }
};

// Stands in for a window that handles label commands itself: it collects the numbers sent to it
// and inserts nothing.
class CommandOwner : public QObject {
public:
    std::vector<uintptr_t> commands;
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        // Messages with another code are consumed as well but not recorded.
        if (m->code == 0x0111) commands.push_back(m->wParam);
        return true;
    }
};

class LabelMenu : public ::testing::Test {
protected:
    void SetUp() override {
        while (LabelingMenuCount() > 0) ReleaseLabelingMenu();
        // The label list is shared by the whole program and outlives the menu, so a list from an
        // earlier test must go before new labels are written.
        DropLabelList();
        // With no owner, choosing a label inserts it directly; tests that want the command
        // delivered elsewhere set one.
        SetLabelingMenuOwner(nullptr, kLabelFirstCommand);
        AppProfile().WriteInteger(u"Labeling", u"EnableRB", 0);
        WriteLabels(";BeginChild\tSub\none\ntwo\n;EndChild\n-\nlast & least\n");
        window_ = std::make_unique<QWidget>();
        // The layout hands its widgets to the window, which then owns them. The plain pointers in
        // the fixture are valid while window_ lives.
        auto* layout = new QVBoxLayout(window_.get());
        edit_ = new CountingEdit;
        edit_->setText("hello world");
        read_only_ = new QPlainTextEdit("read only");
        read_only_->setReadOnly(true);
        memo_ = new QPlainTextEdit("memo");
        layout->addWidget(edit_);
        layout->addWidget(read_only_);
        layout->addWidget(memo_);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        // Keyboard focus works only in an active window, and these tests depend on which edit has
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kEventWaitMs));
        edit_->setFocus();
    }
    void TearDown() override {
        while (LabelingMenuCount() > 0) ReleaseLabelingMenu();
        // An empty function takes the fixed clock away again, so later tests do not run at a
        // frozen time.
        SetLabelingClock({});
        std::filesystem::remove(AppProfile().GetLabelFilePath(true).ToUtf8());
    }
    static void WriteLabels(const std::string& text) {
        std::ofstream(AppProfile().GetLabelFilePath(true).ToUtf8(), std::ios::binary) << text;
        // Drops the loaded list so that the next opening reads the new file. The stream above is a
        // temporary and has already closed the file.
        DropLabelList();
    }
    // The popup pointer is null until a menu has been built and again after the last release, so
    // it is tested first.
    static bool MenuShown() { return LabelingPopupMenu() && LabelingPopupMenu()->isVisible(); }
    // Looks through submenus depth first and skips separators and submenu titles, which carry no
    // label number. It returns null for an unknown number, so callers must ask for one that
    // exists.
    static QAction* Command(QMenu* menu, int id) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                if (QAction* inner = Command(a->menu(), id)) return inner;
            if (!a->isSeparator() && !a->menu() && a->data().toInt() == id) return a;
        }
        return nullptr;
    }
    std::unique_ptr<QWidget> window_;
    CountingEdit* edit_;
    QPlainTextEdit* read_only_;
    QPlainTextEdit* memo_;
};

TEST_F(LabelMenu, CtrlLOpensTheLabelsInAWritableEditAndInsertsTheChoice) {
    AcquireLabelingMenu();
    read_only_->setFocus();
    QTest::keyClick(read_only_, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(MenuShown());
    // The refused key press did not even load the label file.
    EXPECT_EQ(GetLabelList(), nullptr);

    edit_->setFocus();
    edit_->setSelection(0, 5);
    QTest::keyClick(edit_, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(MenuShown());
    ASSERT_NE(GetLabelList(), nullptr);
    QMenu* menu = LabelingPopupMenu();
    const QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 3);
    ASSERT_NE(top[0]->menu(), nullptr);
    EXPECT_EQ(top[0]->text(), "Sub");
    // Numbers run from 3000 in file order, straight through sub-lists, and the separator takes
    // none: "one" 3000, "two" 3001, "last & least" 3002.
    EXPECT_EQ(top[0]->menu()->actions()[0]->data().toInt(), 3000);
    EXPECT_EQ(top[0]->menu()->actions()[1]->data().toInt(), 3001);
    EXPECT_TRUE(top[1]->isSeparator());
    EXPECT_EQ(top[2]->data().toInt(), 3002);
    // The ampersand is doubled because a single one would mark a shortcut letter in a menu. The
    // inserted text keeps it single.
    EXPECT_EQ(top[2]->text(), "last && least");
    menu->grab().save(QString::fromStdString(ScreenshotPath("label_menu.png")));

    // The label replaces the selected "hello" and leaves the rest, giving "two world".
    Command(menu, 3001)->trigger();
    EXPECT_EQ(edit_->text(), "two world");
    edit_->undo();  // one undo step
    EXPECT_EQ(edit_->text(), "hello world");
    menu->close();

    // With an owner the command goes there, and comes back by number.
    CommandOwner owner;
    SetLabelingMenuOwner(&owner, kLabelFirstCommand);
    memo_->setFocus();
    memo_->moveCursor(QTextCursor::End);
    QTest::keyClick(memo_, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(MenuShown());
    Command(LabelingPopupMenu(), 3002)->trigger();
    // The choice reaches the owner as a posted message, so it arrives on this turn of the event
    // loop.
    QApplication::processEvents();
    ASSERT_EQ(owner.commands, std::vector<uintptr_t>{3002});
    // With an owner set, choosing a label just announces its number; the text goes in when
    // LabelingMenuCommand is called with it.
    EXPECT_EQ(memo_->toPlainText(), "memo");
    LabelingMenuCommand(3002);
    EXPECT_EQ(memo_->toPlainText(), "memolast & least");
    LabelingMenuCommand(3003);  // no such label
    EXPECT_EQ(memo_->toPlainText(), "memolast & least");
    // The label goes to the edit the menu was opened on, not to the focus.
    edit_->setFocus();
    LabelingMenuCommand(3000);
    EXPECT_EQ(edit_->text(), "hello world");
    EXPECT_EQ(memo_->toPlainText(), "memolast & leastone");
}

TEST_F(LabelMenu, DecoratedListsInsertTheTextBeforeTheComment) {
    WriteLabels(";Options\t[\t]\t1\nabc;note\n");
    AcquireLabelingMenu();
    edit_->clear();
    QTest::keyClick(edit_, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(MenuShown());
    LabelingMenuCommand(3000);
    // The brackets come from the options line, and the part from the semicolon on is a comment
    // that is not inserted.
    EXPECT_EQ(edit_->text(), "[abc]");
    LabelingPopupMenu()->close();
}

TEST_F(LabelMenu, DateAndTimeKeysUseTheSettingsFormats) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // The time is a UTC instant, so the zone is set to UTC first; in another zone the hour, or
    // even the date, would differ.
    SetLabelingClock([] { return int64_t(1709629620); });  // 2024-03-05 09:07 UTC
    AcquireLabelingMenu();
    edit_->clear();
    QTest::keyClick(edit_, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(edit_->text(), "2024/3/5");
    QTest::keyClick(edit_, Qt::Key_Colon, Qt::ControlModifier);
    // The time goes in at the caret right after the date with nothing between them: "2024/3/5" and
    // "9:07" run together.
    EXPECT_EQ(edit_->text(), "2024/3/59:07");
    // Shift together with the semicolon key matches neither shortcut, so the text stays as it was.
    QTest::keyClick(edit_, Qt::Key_Semicolon, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit_->text(), "2024/3/59:07");
    read_only_->setFocus();
    QTest::keyClick(read_only_, Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(read_only_->toPlainText(), "read only");
    ::unsetenv("TZ");
    ::tzset();
}

TEST_F(LabelMenu, TheRightButtonOpensTheLabelsOnlyWhenEnabled) {
    for (int enabled : {0, 1}) {
        AppProfile().WriteInteger(u"Labeling", u"EnableRB", enabled);
        // Acquired after the setting is written and released at the end of the pass, so the second
        // pass starts afresh with the new value.
        AcquireLabelingMenu();
        EXPECT_EQ(LabelingRightClickEnabled(), enabled == 1);
        edit_->setFocus();
        // The counter is not reset between passes, so the checks compare it with its value before
        // this click.
        const int menus = edit_->menus;
        QTest::mouseClick(edit_, Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
        // The press and the request for a menu are separate events, so the request is sent by hand
        // after the click. With labels enabled, both must be kept from opening the edit's own
        // menu.
        QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(10, 5), edit_->mapToGlobal(QPoint(10, 5)));
        QApplication::sendEvent(edit_, &context);
        if (enabled) {
            EXPECT_TRUE(MenuShown());
            EXPECT_EQ(edit_->menus, menus);  // the edit's own menu never shows
            LabelingPopupMenu()->close();
        } else {
            EXPECT_FALSE(MenuShown());
            EXPECT_GT(edit_->menus, menus);
        }
        ReleaseLabelingMenu();
    }
}

TEST_F(LabelMenu, TheMenuStaysOnWhileAnyoneHoldsIt) {
    AcquireLabelingMenu();
    AcquireLabelingMenu();
    // Two holders minus one leaves the menu working, as the key press below shows.
    ReleaseLabelingMenu();
    EXPECT_EQ(LabelingMenuCount(), 1);
    QTest::keyClick(edit_, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(MenuShown());
    LabelingPopupMenu()->close();
    ReleaseLabelingMenu();
    EXPECT_EQ(LabelingMenuCount(), 0);
    // The last release also destroys the popup, and after that Ctrl+L no longer builds one.
    EXPECT_EQ(LabelingPopupMenu(), nullptr);
    QTest::keyClick(edit_, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(LabelingPopupMenu(), nullptr);
    ReleaseLabelingMenu();  // one too many changes nothing
    EXPECT_EQ(LabelingMenuCount(), 0);
    EXPECT_NE(GetLabelList(), nullptr);  // the labels stay loaded until dropped
    DropLabelList();
    EXPECT_EQ(GetLabelList(), nullptr);
}

TEST_F(LabelMenu, ACustEditSelectsAllFirstAndThenKeepsTheCaret) {
    // The focus starts elsewhere, so that giving it to the edit later is a real change that the
    // wrapper can notice.
    memo_->setFocus();
    auto cust = std::make_unique<TCustEdit>(edit_);
    cust->SetLabelMenu(true);
    cust->Subclass();
    EXPECT_EQ(TCustObject::Find(edit_), cust.get());
    // Turning the label menu on does not hold it yet; the hold is taken when the edit gains the
    // focus.
    EXPECT_EQ(LabelingMenuCount(), 0);
    edit_->setFocus();
    EXPECT_TRUE(cust->focused());
    EXPECT_EQ(LabelingMenuCount(), 1);
    EXPECT_EQ(edit_->selectedText(), "hello world");
    // The label menu opening over the edit keeps the edit and the menu on.
    QTest::keyClick(edit_, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(MenuShown());
    EXPECT_TRUE(cust->focused());
    EXPECT_EQ(LabelingMenuCount(), 1);
    LabelingPopupMenu()->close();
    // Lets the popup's closing and its focus events finish before the next focus change is tested.
    QApplication::processEvents();
    edit_->setFocus();
    edit_->setCursorPosition(3);
    memo_->setFocus();
    EXPECT_FALSE(cust->focused());
    EXPECT_EQ(LabelingMenuCount(), 0);
    // Selecting everything happens on the first focus alone. Coming back restores the caret at 3
    // with nothing selected.
    edit_->setFocus();
    EXPECT_FALSE(edit_->hasSelectedText());
    EXPECT_EQ(edit_->cursorPosition(), 3);
    // The edit still has the focus, so switching the option off must give up the hold at once
    // instead of waiting for the focus to leave.
    cust->SetLabelMenu(false);
    EXPECT_EQ(LabelingMenuCount(), 0);
    // Destroying the wrapper removes it from the lookup, while the edit itself lives on because
    // the window owns it.
    cust.reset();
    EXPECT_EQ(TCustObject::Find(edit_), nullptr);
}

}  // namespace

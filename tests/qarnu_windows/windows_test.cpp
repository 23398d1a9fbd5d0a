// The program's windows on a work area of 1280x800, with the program composed
// as main() composes it over a private profile: the Popup Search Window's
// first open shows every menu title, every window the menus open lies inside
// the work area, the main window has the focus back after the dictionary
// wizard is cancelled, message boxes and the shared dialogs carry the
// message file's button texts, and the options dialog keeps one size from
// its first page to its last.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <map>
#include <memory>

#include "app/ui/shell/qarn_main.h"
#include "composition.h"
#include "desktop/ui/find_word_dialog.h"
#include "desktop/ui/line_edit_dialog.h"
#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "foundation/ui/msg_box.h"
#include "groups/dic_group.h"
#include "platform/spawn_recorder.h"
#include "popup/ui/ps_main_form.h"
#include "qarnu/composed_program.h"
#include "ui_support/ui_env.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

namespace {

struct SeenWindow {
    QString name;
    QRect frame;
};

// A window of the program other than the main window and the Popup Search
// Window (which stays open beside the others, as a user keeps it).
bool IsOwnWindow(QWidget* w, QWidget* main) {
    if (!w || w == main || w == GetPSMainForm() || !w->isVisible() || qobject_cast<QMenu*>(w)) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

// Closes a window as a user would: a box by its Yes (else its default, else
// its first) button, a dialog by Escape's rejection, any other window by
// its close button.
void CloseAsAUser(QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QAbstractButton* b = box->button(QMessageBox::Yes);
        if (!b) b = box->defaultButton();
        if (!b && !box->buttons().isEmpty()) b = box->buttons().first();
        if (b) b->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->reject();
    } else {
        w->close();
    }
}

// Every window but `main` that shows while `run` runs, modal ones included
// (the watch goes on inside their loops), each noted once it has stood on
// the screen for a moment (the window manager has framed and placed it),
// then closed as a user would.
std::vector<SeenWindow> WatchWindows(QWidget* main, const std::function<void()>& run) {
    std::vector<SeenWindow> seen;
    std::map<QWidget*, int> ticks;
    QTimer timer;
    timer.setInterval(30);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows) {
            if (!w || !IsOwnWindow(w, main)) continue;
            if (++ticks[w] == 8) {
                QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                         : w->objectName();
                seen.push_back({name + QStringLiteral(" \"") + w->windowTitle() + QStringLiteral("\""),
                                w->frameGeometry()});
            }
            // Only the window on top is closed (a box before the dialog
            // that asked it), from a loop pass of its own so that a
            // question it asks (a modal loop) is watched too; a window that
            // stays is closed again a little later.
            QWidget* modal = QApplication::activeModalWidget();
            if (ticks[w] >= 8 && ticks[w] % 8 == 0 && (!modal || modal == w)) {
                QTimer::singleShot(0, w, [w = w] {
                    if (w) CloseAsAUser(w);
                });
            }
        }
    });
    timer.start();
    run();
    QTest::qWait(300);  // a command may open its window from a posted message
    const bool closed = QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (IsOwnWindow(w, main)) return false;
        return true;
    }, kEventWaitMs);
    timer.stop();
    EXPECT_TRUE(closed) << "a window would not close";
    return seen;
}

class ProgramWindows : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        StoreGroup(u"Fruit", {MakeDic(folder_, "fruit.dic", {u"apple", u"banana", u"cherry"})});
        form_ = ComposeAsMainDoes();
        form_->FormShow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get(), kEventWaitMs));
        ASSERT_TRUE(form_->OpenGroup(DicGroup(u"Fruit")));
        ASSERT_EQ(Work().size(), QSize(1280, 800)) << "the test's screen";
    }
    void TearDown() override {
        std::vector<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (IsOwnWindow(w, form_.get())) open.emplace_back(w);
        for (const QPointer<QWidget>& w : open)
            if (w) w->close();
        DeletePSMainForm();
        if (form_) DecomposeProgram();
        form_.reset();
        FrameEnvTest::TearDown();
    }
    static QRect Work() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QAction* Action(const char* name) const { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
    // Runs `act` once the modal loop that `run` starts has begun.
    static void Later(const std::function<void()>& act) { QTimer::singleShot(200, act); }

    std::unique_ptr<TQarnMain> form_;
};

TEST_F(ProgramWindows, ThePopupSearchWindowShowsEveryMenuTitleAtItsFirstOpen) {
    Action("miPopupSearchWindow")->trigger();
    TPSMainForm* psw = GetPSMainForm();
    ASSERT_NE(psw, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(psw, kEventWaitMs));
    QTest::qWait(300);  // framed and placed by the window manager
    EXPECT_LE(psw->menuBar()->sizeHint().width(), psw->width());
    EXPECT_TRUE(Work().contains(psw->frameGeometry())) << psw->frameGeometry().x() << "," << psw->frameGeometry().y();
    EXPECT_TRUE(psw->grab().save(QString::fromStdString(ScreenshotPath("psw_first_open.png"))));
}

TEST_F(ProgramWindows, EveryWindowTheMenusOpenLiesInsideTheWorkArea) {
    RecordingSpawner nothing_starts;  // a web search would open the browser
    form_->SetWordAndSearch(u"apple", true);
    // The page fills in idle time, as the program's idle steps drive it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        form_->Idle();
        return form_->ActivePage() && form_->ActivePage()->CursorOnEntry();
    }, kEventWaitMs));
    // The Popup Search Window stays open throughout, as a user keeps it
    // beside the main window; the windows opened after it must find room.
    Action("miPopupSearchWindow")->trigger();
    ASSERT_TRUE(GetPSMainForm() && QTest::qWaitForWindowExposed(GetPSMainForm(), kEventWaitMs));
    QTest::qWait(300);
    EXPECT_TRUE(Work().contains(GetPSMainForm()->frameGeometry()));
    // The entry editor first, while the looked-up word is the page's cursor.
    const char* const kOpeners[] = {"miEditEnter",    "miFileOpen",     "miFileEdit",       "miEditBatchDel",
                                    "miSearchWord",   "miSearchLevel",  "miViewFont",       "miViewBookmark",
                                    "miViewHistory",  "miWordTest",     "miToolsEditLabel", "miClipHistory",
                                    "miToolsOptions", "miWebWindow",    "miHelpAbout",      "miAutoSearchConfig"};
    for (const char* name : kOpeners) {
        QAction* action = Action(name);
        ASSERT_NE(action, nullptr) << name;
        // The menu opens first, as it does for the user, and sets what its
        // items can do now.
        for (QObject* o : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(o)) emit menu->aboutToShow();
        ASSERT_TRUE(action->isVisible() && action->isEnabled()) << name;
        const std::vector<SeenWindow> seen = WatchWindows(form_.get(), [&] { action->trigger(); });
        EXPECT_FALSE(seen.empty()) << name << " opened no window";
        for (const SeenWindow& w : seen) {
            EXPECT_TRUE(Work().contains(w.frame)) << name << ": " << w.name.toStdString() << " at " << w.frame.x()
                                                  << "," << w.frame.y() << " " << w.frame.width() << "x"
                                                  << w.frame.height();
        }
    }
}

TEST_F(ProgramWindows, TheMainWindowHasTheFocusBackAfterTheWizardIsCancelled) {
    bool asked = false;
    Later([&] {
        QWidget* wizard = QApplication::activeModalWidget();
        ASSERT_NE(wizard, nullptr);
        Later([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            asked = true;
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QTest::mouseClick(wizard->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    Action("miFileOpen")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form_.get(); }, kEventWaitMs))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "no window");
}

TEST_F(ProgramWindows, BoxesAndSharedDialogsCarryTheMessageFilesButtonTexts) {
    const auto text = [](uint32_t id) { return QString::fromUtf16(GetResText(id)); };
    std::unique_ptr<QMessageBox> box(MakeMessageBox(form_.get(), QStringLiteral("?"), QStringLiteral("Qarn"),
                                                    kMbYesNoCancel | kMbIconQuestion));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), text(0x1000033B));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), text(0x1000033C));
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), text(0x1000033A));
    box.reset(MakeMessageBox(form_.get(), QStringLiteral("!"), QStringLiteral("Qarn"), kMbOk | kMbHelp));
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), text(0x10000339));
    EXPECT_EQ(box->button(QMessageBox::Help)->text(), text(0x10000340));
    EXPECT_NE(text(0x1000033B), QStringLiteral("&Yes"));

    TFindWordDialog find(form_.get(), nullptr);
    auto* buttons = find.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), text(0x10000339));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), text(0x1000033A));
    TLineEditDialog line(form_.get(), LineEditSetup{}, QString());
    EXPECT_EQ(line.findChild<QPushButton*>(QStringLiteral("btCancel"))->text(), text(0x1000033A));
}

// Walked through from the first page to the last, as Ctrl+Tab does.
TEST_F(ProgramWindows, TheOptionsDialogKeepsOneSizeFromItsFirstPageToItsLast) {
    std::vector<QSize> sizes;
    Later([&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("tvSelect"));
        ASSERT_NE(tree, nullptr);
        tree->setCurrentItem(tree->topLevelItem(0));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            tree->setCurrentItem(*it);
            QTest::qWait(50);
            sizes.push_back(dialog->size());
        }
        EXPECT_TRUE(Work().contains(dialog->frameGeometry()));
        static_cast<QDialog*>(dialog)->reject();
    });
    Action("miToolsOptions")->trigger();
    ASSERT_EQ(sizes.size(), 19u);
    for (size_t page = 1; page < sizes.size(); ++page)
        EXPECT_EQ(sizes[page], sizes[0]) << "page " << page;
}

}  // namespace

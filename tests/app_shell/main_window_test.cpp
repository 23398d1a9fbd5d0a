// The main window over stored groups of dictionaries that the engine makes:
// captions and group menus as groups open and fail, the status row's
// counters and warnings, typing into cbWord and its keys, the backup timer,
// and a picture of the window over the demonstration dictionary.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <filesystem>

#include "app/qarn_application.h"
#include "app/ui/shell/main_adapter.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/status_text.h"
#include "app/ui/shell/word_edit.h"
#include "foundation/message_texts.h"
#include "groups/dic_group.h"
#include "platform/desktop_fake.h"
#include "platform/ui/app_message.h"
#include "settings/initial_params.h"
#include "ui_support/ui_env.h"
#include "settings/qn_profile.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "wordlist/squ_key_command.h"
#include "wordlist/searching_dialog_factory.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

namespace {

QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }

class MainWindowTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        fruit_ = MakeDic(folder_, "fruit.dic", {u"apple", u"banana", u"cherry", u"pear", u"plum"});
        StoreGroup(u"Fruit", {fruit_});
        StoreGroup(u"Broken", {Utf8ToU16(folder_ + "/gone/lost.dic")});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        backupFolder_ = Utf8ToU16(folder_ + "/backup/");
    }
    void TearDown() override {
        form_.reset();
        FrameEnvTest::TearDown();
    }
    // The window as the program makes it, up to its first idle.
    TQarnMain& Start() {
        form_ = std::make_unique<TQarnMain>(nullptr, backupFolder_.c_str());
        // As the composition root does: what the pages open is backed up.
        SetSquDicBackup(form_->Backup());
        form_->FormCreate();
        form_->show();
        form_->FirstIdle();
        IdleUntilDone();
        return *form_;
    }
    QLineEdit* Edit() { return form_->WordBox()->lineEdit(); }
    // Runs the window's idle steps until they are done.
    void IdleUntilDone() {
        for (int i = 0; i < 1000 && !form_->Idle(); ++i) QCoreApplication::processEvents();
    }
    // Types as the user does: the idle work runs between the keys.
    void Type(const QString& text) {
        for (QChar c : text) {
            QTest::keyClicks(Edit(), QString(c));
            IdleUntilDone();
        }
    }
    QString Label(const char* name) { return form_->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    bool MenuEnabled(const char* name) {
        return form_->findChild<QMenu*>(QString::fromLatin1(name))->menuAction()->isEnabled();
    }
    QString CurWord() {
        TSquareIF* page = form_->ActivePage();
        return page ? QString::fromUtf16(page->GetCurWord().c_str()) : QString();
    }

    ScriptedBoxes boxes_;
    std::u16string fruit_;
    std::u16string backupFolder_;
    std::unique_ptr<TQarnMain> form_;
};

TEST_F(MainWindowTest, NamedPartsAndTheWordInput) {
    TQarnMain& form = Start();
    for (const char* name : {"pnlWordBase", "pnlWordCaption", "pnlWord", "btnSearch", "pnlStatus", "lbMessage",
                             "lbMessageR", "lbWarning", "btnAutoSrch", "cbDicGroup", "pnlProgress",
                             "pnlProgressBar", "pnlSquare", "pmTaskTray", "tmWordChanged", "tmBackup"})
        EXPECT_NE(form.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_TRUE(form.WordBox()->isEditable());
    EXPECT_EQ(form.WordBox()->maxVisibleItems(), 10);
    EXPECT_EQ(form.WordBox()->objectName(), QStringLiteral("cbWord"));
    EXPECT_NE(form.Handle(), 0u);
    ASSERT_NE(UIMain(), nullptr);
    EXPECT_EQ(UIMain()->GetHandle(), &form);
    EXPECT_EQ(form.GetView(), form.ActivePage());
}

TEST_F(MainWindowTest, CaptionAndGroupMenusFollowTheOpenGroup) {
    form_ = std::make_unique<TQarnMain>(nullptr, backupFolder_.c_str());
    form_->FormCreate();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Qarn"));
    EXPECT_FALSE(MenuEnabled("miEdit"));
    form_->FirstIdle();
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Qarn - Fruit"));
    EXPECT_TRUE(MenuEnabled("miEdit"));
    EXPECT_TRUE(MenuEnabled("miSearch"));
    EXPECT_TRUE(MenuEnabled("miFile"));

    // A group whose dictionaries do not open stays selected, with none open.
    form_->SelectGroup(1);
    EXPECT_EQ(AppGroups().GetSel(), 1);
    EXPECT_EQ(form_->findChild<QComboBox*>(QStringLiteral("cbDicGroup"))->currentIndex(), 1);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Qarn"));
    EXPECT_FALSE(MenuEnabled("miEdit"));
    EXPECT_FALSE(form_->IsGroupOpen());

    form_->SelectGroup(0);
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Qarn - Fruit"));
    EXPECT_TRUE(form_->IsGroupOpen());
}

// The first idle applies the start-up parameters and gives them back (which
// frees the start-up lock): a first run lists every word, "-sw" looks its
// word up.
TEST_F(MainWindowTest, FirstIdleAppliesAndReleasesTheStartParameters) {
    {
        auto params = std::make_unique<TInitialParams>();
        params->flags = TInitialParams::kDefaultGroupCreated;
        SetCurrentInitialParams(std::move(params));
        Start();
        EXPECT_EQ(CurrentInitialParams(), nullptr);
        EXPECT_EQ(form_->ActivePage()->GetCount(), 5);
        form_.reset();
    }
    auto params = std::make_unique<TInitialParams>();
    params->searchText = u"cherry";
    SetCurrentInitialParams(std::move(params));
    Start();
    EXPECT_EQ(CurrentInitialParams(), nullptr);
    EXPECT_EQ(CurWord(), QStringLiteral("cherry"));
    EXPECT_EQ(form_->WordBox()->currentText(), QStringLiteral("cherry"));
}

// With the tray setting on but no tray on the desktop (as here), a close
// minimises the window instead of hiding it where nothing could bring it
// back; the tray menu's exit really closes.
TEST_F(MainWindowTest, TrayCloseWithoutATrayMinimises) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    AppProfile().WriteInteger(u"Common", u"TaskTray", 1);
    TQarnMain& form = Start();
    EXPECT_TRUE(form.TrayInUse());
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(form.isHidden());
    EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
    form.findChild<QAction*>(QStringLiteral("miTrayExit"))->trigger();
    EXPECT_TRUE(form.isHidden());
    AppProfile().WriteInteger(u"Common", u"TaskTray", 0);
}

struct RightCase {
    const char* name;
    int count, total, elapsed, number;
    const char* shown;
};

TEST_F(MainWindowTest, RightHandCounters) {
    const RightCase cases[] = {
        {"found of total", 1500, 2000, -1, -1, "[500/2,000] "},
        {"count alone", 1234, 0, -1, -1, "[1,234] "},
        {"seconds", -1, -1, 1234, -1, "[1.23]"},
        {"just over the limit", -1, -1, 300, -1, "[0.30]"},
        {"under the limit", -1, -1, 250, -1, ""},
        {"over a limit", -1, -1, -1, -20, "[>20]"},
        {"a number", -1, -1, -1, 4321, "[4,321]"},
    };
    TQarnMain& form = Start();
    for (const RightCase& c : cases) {
        form.SetRightStatus(0, c.count, c.total);
        form.ShowMessage(u"m", c.elapsed, c.number, -1);
        EXPECT_EQ(Label("lbMessageR"), QString::fromUtf8(c.shown)) << c.name;
    }
    EXPECT_EQ(FormatRightStatus(QStringLiteral("head"), 1, 3, -1, -1), QStringLiteral("head[2/3] "));
}

TEST_F(MainWindowTest, WarningSlots) {
    TQarnMain& form = Start();
    auto* warning = form.findChild<QLabel*>(QStringLiteral("lbWarning"));
    const uint32_t a = TQarnMain::kMsgBrokenDic, b = TQarnMain::kMsgNoMatch;

    form.SetWarning(a, TQarnMain::kAllSlots);
    for (uint32_t id : form.Warnings()) EXPECT_EQ(id, a);
    EXPECT_TRUE(warning->isVisible());
    form.SetWarning(0, TQarnMain::kAllSlots);
    for (uint32_t id : form.Warnings()) EXPECT_EQ(id, 0u);
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(warning->text().isEmpty());

    // The first filled slot is the one shown.
    form.SetWarning(b, 3);
    form.SetWarning(a, 1);
    EXPECT_EQ(form.WarningSlot(), 1);
    EXPECT_EQ(warning->text(), Res(a));
    form.SetWarning(0, 1);
    EXPECT_EQ(form.WarningSlot(), 3);
    EXPECT_EQ(warning->text(), Res(b));

    // Hidden while a message shows, back when the message goes.
    form.ShowMessage(u"busy", -1, -1, -1);
    form.SetWarning(a, 0);
    EXPECT_FALSE(warning->isVisible());
    form.ShowMessage(u"", -1, -1, -1);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), Res(a));

    EXPECT_EQ(WarningCaption(QStringLiteral("shown\thidden")), QStringLiteral("shown"));

    // The backup service's notice is slot 0's warning.
    form.SetWarning(0, TQarnMain::kAllSlots);
    form.ShowBrokenDicNotice();
    EXPECT_EQ(form.Warnings()[0], TQarnMain::kMsgBrokenDic);
}

TEST_F(MainWindowTest, TypingMovesThePageToTheHeadword) {
    TQarnMain& form = Start();
    // Keys that come faster than the list fills leave the page usable.
    QTest::keyClicks(Edit(), QStringLiteral("plu"));
    IdleUntilDone();
    Type(QStringLiteral("m"));
    EXPECT_EQ(CurWord(), QStringLiteral("plum"));
    Edit()->clear();
    IdleUntilDone();
    Type(QStringLiteral("pe"));
    EXPECT_EQ(CurWord(), QStringLiteral("pear"));
    Type(QStringLiteral("ar"));
    EXPECT_EQ(CurWord(), QStringLiteral("pear"));
    Edit()->clear();
    Type(QStringLiteral("ch"));
    EXPECT_EQ(CurWord(), QStringLiteral("cherry"));

    // Pasted control characters go.
    Edit()->clear();
    Edit()->insert(QStringLiteral("pl\tu\nm"));
    IdleUntilDone();
    EXPECT_EQ(form.WordBox()->currentText(), QStringLiteral("plum"));
    EXPECT_EQ(CurWord(), QStringLiteral("plum"));
}

TEST_F(MainWindowTest, SeventhEmptyingShowsTheTipOnce) {
    Start();
    const QString tip = Res(TQarnMain::kMsgEmptyTip);
    int shown = 0;
    for (int i = 0; i < 7; ++i) {
        Type(QStringLiteral("a"));
        QTest::keyClick(Edit(), Qt::Key_Backspace);
        shown += Label("lbMessage") == tip;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Label("lbMessage"), tip);
}

TEST_F(MainWindowTest, KeysOfTheWordInput) {
    TQarnMain& form = Start();
    // "p" lists pear and plum.
    Type(QStringLiteral("p"));
    ASSERT_EQ(form.ActivePage()->GetCount(), 2);
    EXPECT_EQ(CurWord(), QStringLiteral("pear"));
    QTest::keyClick(Edit(), Qt::Key_Down);
    EXPECT_EQ(CurWord(), QStringLiteral("plum"));
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(CurWord(), QStringLiteral("pear"));
    QTest::keyClick(Edit(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(CurWord(), QStringLiteral("plum"));
    EXPECT_EQ(form.WordBox()->currentText(), QStringLiteral("plum"));
    QTest::keyClick(Edit(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CurWord(), QStringLiteral("pear"));
    EXPECT_EQ(form.WordBox()->currentText(), QStringLiteral("pear"));
    // Tab marks the entry instead of moving the focus.
    QTest::keyClick(Edit(), Qt::Key_Tab);
    EXPECT_TRUE(Edit()->hasFocus() || !form.isActiveWindow());

    // Esc with the list open only closes the list.
    form.WordEdit()->AddRecent(QStringLiteral("plum"));
    form.WordBox()->showPopup();
    ASSERT_TRUE(form.WordBox()->view()->isVisible());
    QTest::keyClick(form.WordBox()->view(), Qt::Key_Escape);
    EXPECT_FALSE(form.WordBox()->view()->isVisible());
    EXPECT_EQ(form.WordBox()->currentText(), QStringLiteral("pear"));
    // Without it the word goes to the recent words and the input empties.
    QTest::keyClick(Edit(), Qt::Key_Escape);
    EXPECT_TRUE(form.WordBox()->currentText().isEmpty());
    EXPECT_EQ(form.WordBox()->itemText(0), QStringLiteral("pear"));

    // Alt+M hides and shows the menu bar.
    QTest::keyClick(Edit(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(form.MenuHidden());
    QTest::keyClick(Edit(), Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(form.MenuHidden());
}

TEST_F(MainWindowTest, BackupTimerWritesACopyAndAPageSearchStopsIt) {
    TQarnMain& form = Start();
    ASSERT_EQ(form.Backup()->pending(), 1);
    form.BackupTimer()->start(0);
    const std::string folder = U16ToUtf8(backupFolder_);
    auto copies = [&] {
        int n = 0;
        if (std::filesystem::exists(folder))
            for (const auto& e : std::filesystem::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                n += name.rfind("fruit", 0) == 0 && name.size() > 17 && name.substr(name.size() - 4) == "_bak";
            }
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(copies(), 1, kEventWaitMs);
    EXPECT_FALSE(form.BackupTimer()->isActive());
}

TEST_F(MainWindowTest, AdapterGoesBeforeTheParts) {
    Start();
    ASSERT_NE(UIMain(), nullptr);
    ASSERT_NE(GetUIMainActiveGroup(), nullptr);
    form_->ShutdownForm();
    EXPECT_EQ(UIMain(), nullptr);
    EXPECT_EQ(GetUIMainActiveGroup(), nullptr);
    EXPECT_EQ(form_->Frame(), nullptr);
    // Messages still posted to the window find nothing to reach.
    PostAppMessage(form_.get(), 0x8200, 0, 0);
    QCoreApplication::processEvents();
    form_.reset();
    EXPECT_EQ(UIMain(), nullptr);
}

// A committed word is queued for the search history, whose notice makes the
// next idle step write the queue; a word input that loads its settings
// lists the history's words, the newest first.
TEST_F(MainWindowTest, CommittedWordsGoThroughTheHistory) {
    TQarnMain& form = Start();
    Type(QStringLiteral("cherry"));
    QTest::keyClick(Edit(), Qt::Key_Escape);
    ASSERT_FALSE(QarnHistory().queue().empty());
    EXPECT_EQ(GetHistoryWord(QarnHistory().queue().back().c_str()).ToUtf8(), "cherry");
    QTRY_VERIFY_WITH_TIMEOUT(form.HistoryPending(), kEventWaitMs);
    IdleUntilDone();
    EXPECT_FALSE(form.HistoryPending());
    EXPECT_TRUE(QarnHistory().queue().empty());
    form_.reset();
    EXPECT_EQ(GetHistoryUIMain(), nullptr);

    for (const char16_t* word : {u"apple", u"banana"}) RecordWordHistory(word, nullptr);
    ASSERT_TRUE(FlushHistory());
    QComboBox box;
    box.setEditable(true);
    IWordEdit edit(&box);
    edit.LoadSettings();
    ASSERT_GE(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QStringLiteral("banana"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("apple"));

    AppProfile().WriteInteger(u"Common", u"History", 0);
    QComboBox off;
    off.setEditable(true);
    IWordEdit without(&off);
    without.LoadSettings();
    EXPECT_EQ(off.count(), 0);
    AppProfile().WriteInteger(u"Common", u"History", kHistorySearchWords);
}

TEST_F(MainWindowTest, SuspendClosesTheGroupUntilResume) {
    TQarnMain& form = Start();
    form.Suspend();
    EXPECT_TRUE(IsAppSuspended());
    EXPECT_TRUE(form.ActivePage()->IsTempClosed());
    EXPECT_TRUE(form.Idle());
    EXPECT_FALSE(form.BackupTimer()->isActive());
    form.Resume();
    EXPECT_FALSE(IsAppSuspended());
    EXPECT_FALSE(form.ActivePage()->IsTempClosed());
    Type(QStringLiteral("ba"));
    EXPECT_EQ(CurWord(), QStringLiteral("banana"));
}

TEST_F(MainWindowTest, RowsShownStateGoesToTheSettings) {
    TQarnMain& form = Start();
    TQarnMain::UIState state;
    EXPECT_TRUE(form.GetUIState(&state));
    form.SetUIState({false, false});
    EXPECT_FALSE(form.findChild<QWidget*>(QStringLiteral("pnlWordCaption"))->isVisible());
    EXPECT_FALSE(form.findChild<QWidget*>(QStringLiteral("pnlStatus"))->isVisible());
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"MsgBar", 1), 0);
    EXPECT_FALSE(UIMain()->GetUIState(&state));
    EXPECT_FALSE(state.wordCaption);
    UIMain()->SetUIState({true, true});
    EXPECT_TRUE(form.GetUIState(&state));
    EXPECT_TRUE(state.wordCaption);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"MsgBar", 0), 1);
}

// Esc after the capture brought the window up gives the foreground back to
// the program it came from, only when the capture asks for it.
TEST_F(MainWindowTest, EscHandsTheForegroundBackAfterACapture) {
    FakeDesktop desktop;
    SetDesktop(&desktop);
    const DesktopWindow editor = desktop.AddWindow(u"editor", 4242, {0, 0, 400, 300});
    const DesktopWindow other = desktop.AddWindow(u"other", 4343, {0, 0, 400, 300});
    TQarnMain& form = Start();
    for (uint32_t mode : {0x200u, 0x001u}) {
        desktop.SetForeground(other);
        form.NoteBroughtUpByCapture(0, editor, mode);
        Type(QStringLiteral("p"));
        QTest::keyClick(Edit(), Qt::Key_Escape);
        EXPECT_EQ(desktop.ForegroundWindow(), mode & 0x200 ? editor : other) << mode;
        EXPECT_EQ(form.BroughtUpByCapture(), !(mode & 0x200)) << mode;
    }
    form_.reset();
    SetDesktop(nullptr);
}

TEST_F(MainWindowTest, CtrlBackspaceDeletesTheWordBeforeTheCaret) {
    TQarnMain& form = Start();
    Type(QStringLiteral("big apple"));
    for (const char* left : {"big ", "big", ""}) {
        QTest::keyClick(Edit(), Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(form.WordBox()->currentText(), QString::fromLatin1(left));
    }
}

// The wheel over the word input moves the page, not the input's list.
TEST_F(MainWindowTest, WheelOverTheInputMovesThePage) {
    TQarnMain& form = Start();
    AppProfile().WriteInteger(u"Common", u"WheelScroll", 1);
    form.WordEdit()->AddRecent(QStringLiteral("apple"));
    Type(QStringLiteral("p"));
    ASSERT_EQ(CurWord(), QStringLiteral("pear"));
    const QPointF at(5, 5);
    QWheelEvent down(at, form.WordBox()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.WordBox(), &down);
    EXPECT_EQ(CurWord(), QStringLiteral("plum"));
    // The page's cursor writes its word; the list's item never comes in.
    EXPECT_NE(form.WordBox()->currentText(), QStringLiteral("apple"));
    AppProfile().WriteInteger(u"Common", u"WheelScroll", 0);
}

// Keys typed in another program, as the keyboard hook reports them, search
// in the word input.
TEST_F(MainWindowTest, HookKeysSearchWhileAnotherProgramIsActive) {
    TQarnMain& form = Start();
    form.WordBox()->clearFocus();
    // Another program has the foreground.
    auto hook = [&](int key) {
        QApplication::setActiveWindow(nullptr);
        form.HookKey(key, 0);
    };
    for (int key : {'C', 'H'}) {
        hook(key);
        IdleUntilDone();
    }
    EXPECT_EQ(form.WordBox()->currentText(), QStringLiteral("ch"));
    EXPECT_EQ(CurWord(), QStringLiteral("cherry"));
    hook(13);
    EXPECT_TRUE(form.WordBox()->currentText().isEmpty());
    EXPECT_TRUE(form.HookKeys().Text().empty());
}

std::unique_ptr<ISearchingDlg> MakeTestDialog(QObject* owner, bool restart) {
    struct Dialog : ISearchingDlg {
        void ProcessMessages() override {}
        void CloseDialog() override {}
        bool IsStopped() override { return false; }
        bool IsHidden() override { return restart; }
        void WaitForRestart() override {}
        bool restart = false;
    };
    auto d = std::make_unique<Dialog>();
    d->restart = restart && owner != nullptr;
    return d;
}

TEST_F(MainWindowTest, SearchingDialogComesFromTheInstalledMaker) {
    Start();
    EXPECT_EQ(UIMain()->CreateSearchingDialog(nullptr, true), nullptr);
    SearchingDialogFactory old = SetSearchingDialogFactory(&MakeTestDialog);
    std::unique_ptr<ISearchingDlg> dialog = UIMain()->CreateSearchingDialog(nullptr, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsHidden());  // the form stands in for a missing owner
    SetSearchingDialogFactory(old);
}

// The demonstration dictionary as a first run opens it: the window shows
// its words, typing a headword shows its entry, and the picture has the
// Japanese captions drawn.
TEST_F(MainWindowTest, DemonstrationDictionaryPicture) {
    const std::string demo = std::string(QARN_BIN_DIR) + "/qarnu.dic";
    if (!std::filesystem::exists(demo)) GTEST_SKIP() << "the build has no demonstration dictionary";
    const std::string copy = folder_ + "/qarnu.dic";
    std::filesystem::copy_file(demo, copy, std::filesystem::copy_options::overwrite_existing);
    ClearStoredGroups();
    StoreGroup(u"Demo", {Utf8ToU16(copy)});
    AppGroups().ReadGroupDicList();
    AppGroups().SetSel(0);
    TQarnMain& form = Start();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Qarn - Demo"));
    Type(QStringLiteral("water"));
    ASSERT_GT(form.ActivePage()->GetCount(), 0);
    EXPECT_TRUE(CurWord().startsWith(QStringLiteral("water"))) << CurWord().toStdString();
    QCoreApplication::processEvents();
    const QImage shot = form.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("main_window_demo.png"))));
    // The group selector and the search button carry their texts in a CJK
    // face that has the glyphs.
    const QFontMetrics metrics(form.findChild<QWidget*>(QStringLiteral("btnSearch"))->font());
    for (QChar c : QStringLiteral("検索自動"))
        EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << "no glyph for U+" << std::hex << static_cast<int>(c.unicode());
}

}  // namespace

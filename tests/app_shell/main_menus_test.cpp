// The main window's menus, actions and keys on the real window: every
// item's caption, keys and command, the enabling and showing rules, the
// swapped Enter keys, the automatic-search menu, page keys and the page
// walk, Ctrl+Q, Alt+M and the search-anywhere switch.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "app/ui/msg_accept_dialog.h"
#include "shell_fixture.h"
#include "wordlist/ui/square_frame.h"
#include "platform/event_wait.h"

namespace {

// One row of kItems. The loop that reads it finds the action by object name, then compares text
// and keys exactly, so the "&" marks and trailing dots of a caption are part of the check.
struct ItemCase {
    const char* name;
    const char* caption;  // UTF-8
    // Order counts: KeysOf joins the shortcuts in the action's own order. Return and Enter are
    // separate keys in Qt (main block and keypad), so a command meant for both lists both. An
    // empty string demands that the action has no key at all.
    const char* keys;     // portable text, "|" between keys
    // Null means that the row is not triggered, not that triggering it records nothing.
    const char* call;     // what triggering records, or null
};

// The items whose commands reach the recording services, and the keys of
// every item of the menus and the action list.
const ItemCase kItems[] = {
    {"miFileInstall", "辞書のインストール(&I)", "", "ExecDicWizard 1"},
    {"miFileOpen", "辞書設定(&W)", "", "ExecDicWizard 0"},
    {"miFileEdit", "辞書設定<詳細>(&E)", "", nullptr},
    {"miExit", "終了(&X)", "Ctrl+Q", nullptr},
    {"miEditEnter", "登録語編集(&E)...", "Ctrl+Return|Ctrl+Enter", nullptr},
    {"miEditCopyWord", "コピー(見出語)(&W)", "Ctrl+W", nullptr},
    {"miEditCopyJapa", "コピー(訳語)(&J)", "Ctrl+J", nullptr},
    {"miEditCopyBoth", "コピー(見出語+訳語)(&J)", "Ctrl+B", nullptr},
    {"miEditBack", "戻る", "Alt+Left", nullptr},
    {"miEditNext", "次へ/リンクへ進む", "Alt+Right", nullptr},
    {"miMarkMemory", "暗記マーク(&M)", "Tab", nullptr},
    {"miEditDelete", "単語削除(&D)...", "Ctrl+D", nullptr},
    {"miEditBatchDel", "一括削除・コピー(&B)...", "", nullptr},
    {"miEditPlayRobot", "人工音声再生(&R)", "Ctrl+R", nullptr},
    {"miEditPlayerObject", "オブジェクトの実行(&V)", "", nullptr},
    {"miInsertFileLink", "ファイルリンクの作成(&F)...", "", "ViewCommand 122"},
    {"miInsertFileImage", "ファイルの埋め込み(&E)...", "", "ViewCommand 521"},
    {"miInsertOLE", "&OLEオブジェクトの作成...", "", "ViewCommand 121"},
    {"miInsertPasteObject", "オブジェクト貼付(&P)", "", "ViewCommand 254"},
    {"miInsertPasteOleLink", "OLEリンク貼付(&L)", "", "ViewCommand 255"},
    {"miInsertPasteFormat", "形式を指定して貼付(&T)...", "", "ViewCommand 270"},
    {"miToUpper", "大文字・小文字変換(&U)", "Ctrl+U", nullptr},
    {"miToSpecial", "特殊文字変換(&S)", "Ctrl+Space", nullptr},
    {"milSearchSpecial", "関連語検索(&N)", "Return|Enter", nullptr},
    {"miAutoSpecialSearch", "[DEBUG] 自動関連語検索(&A)", "", nullptr},
    {"miSearchWord", "全文検索(&W)...", "", nullptr},
    {"miSearchLevel", "単語レベル検索(&L)...", "", nullptr},
    {"miSearchMemory", "暗記必須単語検索(&M)", "", nullptr},
    {"miSearchAll", "全検索(&Y)", "Ctrl+Y", nullptr},
    {"miSearchClipboard", "クリップボード検索(&C)", "Ctrl+E", nullptr},
    {"miGoogleTrans", "G&oogle翻訳", "Ctrl+Shift+Space", "CloudTranslate pe"},
    {"miSearchHistory", "履歴単語検索(&H)", "", nullptr},
    {"miSearchBookmark", "単語帳検索(&K)", "", nullptr},
    {"miSearchDoko", "どこでも検索(&R)", "", "ReinstallHotKeys on"},
    {"miAlwaysOnTop", "常に手前に表示(&T)", "", nullptr},
    {"miHideMenu", "メニューを表示しない(&M)", "Alt+M", nullptr},
    {"miOneLine", "１行表示(&O)", "", nullptr},
    {"miViewFont", "表示フォント(&F)...", "", "NewOptionsDialog"},
    {"miViewBookmark", "単語帳の表示(&B)", "", "ShowBookmarkDialog"},
    {"miViewHistory", "検索履歴の表示(&H)", "", "ShowHistoryDialog"},
    {"miViewEditHistory", "編集履歴の表示(&E)", "", nullptr},
    {"miViewTLog", "[DEBUG] tlog", "", nullptr},
    {"miViewNLog", "[DEBUG] nlog", "", nullptr},
    {"miWordTestHistory", "単語テスト(&H) - 履歴から", "", "ExecWordTestHistory"},
    {"miWordTestBookmark", "単語テスト(&K) - 単語帳から", "", "ExecWordTestBookmark"},
    {"miWordTest", "単語テスト(&T) - 辞書から", "", "ExecWordTest"},
    {"miToolsEditLabel", "ラベルの編集(&L)...", "", "NewLabelEditDialog"},
    {"miClipHistory", "クリップボード履歴(&B)", "", "NewClipHistoryDialog"},
    {"miInetStatus", "ネット共有辞書の状態(&I)", "", "NewInetStatusDialog"},
    {"miW32ToUni", "旧バージョンからの移行(&Z)", "", "ExecW32Wizard"},
    {"miMakeCodeTable", "コード一覧表の作成(&C)", "", nullptr},
    {"miSuspendResume", "[DEBUG] &Suspend/Resume", "", nullptr},
    {"miAgingTest", "[DEBUG] &Aging Test", "", nullptr},
    {"miDEBUGConvert", "[DEBUG] Con&vert", "", nullptr},
    {"miToolsOptions", "設定(&O)...", "", "NewOptionsDialog"},
    {"miPopupSearchWindow", "ポップアップ検索ウィンドウ(&S)", "Alt+PgDown", "ShowPopupSearchWindow"},
    {"miWebWindow", "Web検索ウィンドウ(&W)", "Alt+PgUp", "WebWindowSearch pe"},
    {"miNewSearchTab", "新しい検索ページを開く(&N)", "Ctrl+T", nullptr},
    {"miCloseSearchTab", "現在の検索ページを閉じる(&C)", "Alt+C", nullptr},
    {"miHelpContents", "ヘルプ", "F1", nullptr},
    {"miHelpSearch", "ヘルプの検索(&S)", "", nullptr},
    {"miHelpQARNHomePage", "QARN &HomePage", "", nullptr},
    {"miHelpQARNQA", "QARN &Q&&A集", "", nullptr},
    {"miHelpQARNDownload", "QARN 最新版ダウンロードﾞ(&D)", "", nullptr},
    {"miHelpAbout", "QARNについて(&A)", "", nullptr},
    {"miAutoSearch1", "QARN本体で検索(&1)", "", "SetAutoMode 0x0"},
    {"miAutoSearch2", "クイック・ポップアップ検索(&2)", "", "SetAutoMode 0x400"},
    {"miAutoSearchConfig", "設定(&G)", "", "NewOptionsDialog"},
    {"actAutoSearch", "", "Alt+A", "SetCaptureMode 0x401"},  // after miAutoSearch2
    {"actOpenGroup", "", "Ctrl+O", nullptr},
    {"actSearchWord", "", "F2", nullptr},
    {"actSearchJapa", "", "F3", nullptr},
    {"actEditWordSelect", "", "Shift+Return|Shift+Enter", nullptr},
    {"actEditObject", "", "Alt+Return|Alt+Enter", nullptr},
    {"actCopyWordJapaExp", "", "Ctrl+X", nullptr},
    {"actTab1", "", "Ctrl+1", nullptr},
    {"actTab8", "", "Ctrl+8", nullptr},
    {"actTab9", "", "Ctrl+9", nullptr},
    {"actWarning", "", "Alt+N", nullptr},
    {"actForwardLink", "", "Ctrl+F", nullptr},
    {"actPrevTab", "", "Ctrl+PgUp", nullptr},
    {"actNextTab", "", "Ctrl+PgDown", nullptr},
    {"actEscape", "", "Esc", nullptr},
    {"actFontIncrease", "", "Alt+;", nullptr},
    {"actFontDecrease", "", "Alt+-", nullptr},
    {"actPaste", "", "Ctrl+V", nullptr},
    {"actToggleTab", "", "Ctrl+Tab", nullptr},
};

// Portable text keeps the result independent of the locale and platform key names. An action
// without shortcuts gives an empty string, which also compares equal to a null QString().
QString KeysOf(const QAction* action) {
    QStringList keys;
    for (const QKeySequence& k : action->shortcuts()) keys << k.toString(QKeySequence::PortableText);
    return keys.join(QLatin1Char('|'));
}

class MainMenusTest : public ShellTest {
protected:
    // One Tab with Ctrl held, without pressing or releasing Ctrl itself.
    void CtrlTab() {
        // QTest::keyClick with ControlModifier would wrap the Tab in a press and a release of
        // Ctrl. That release ends the page walk, so several steps within one hold could not be
        // tested with it; bare events leave Ctrl down between calls.
        QTest::simulateEvent(Edit(), true, Qt::Key_Tab, Qt::ControlModifier, QString(), false);
        QTest::simulateEvent(Edit(), false, Qt::Key_Tab, Qt::ControlModifier, QString(), false);
    }
    // Ends the walk that CtrlTab steps through. Without it the next CtrlTab would go on with the
    // old walk instead of starting a new one.
    void ReleaseCtrl() { QTest::simulateEvent(Edit(), false, Qt::Key_Control, Qt::NoModifier, QString(), false); }
};

// All rows run on one window, so a triggered command leaves its effect for the rows after it. Row
// order therefore matters: miAutoSearch2 leaves the mode at 0x400, and actAutoSearch then flips
// bit 0x1, which gives the expected 0x401.
TEST_F(MainMenusTest, EveryItemHasItsCaptionKeysAndCommand) {
    TQarnMain& form = Start();
    // With the notice already accepted, triggering miSearchDoko goes straight to ReinstallHotKeys.
    // Otherwise the modal notice would come up in the middle of the loop, where nothing answers
    // it.
    AppProfile().WriteInteger(u"Common", u"DokoSearchAccepted", 1);
    // The typed word is the "pe" at the end of the calls expected from miGoogleTrans and
    // miWebWindow.
    Type(QStringLiteral("pe"));
    for (const char* sub : {"miFile", "miEdit", "miInsert", "miSearch", "miSearchWeb", "miView", "miTools", "miWindow",
                            "miHelp"})
        EXPECT_NE(form.findChild<QMenu*>(QString::fromLatin1(sub)), nullptr) << sub;
    EXPECT_EQ(Sub("miFile")->title(), QStringLiteral("&File"));
    EXPECT_EQ(Sub("miWindow")->title(), QStringLiteral("&Window"));
    EXPECT_EQ(Sub("miSearchWeb")->title(), QStringLiteral("We&bで検索"));
    for (const ItemCase& c : kItems) {
        SCOPED_TRACE(c.name);
        auto* action = form.findChild<QAction*>(QString::fromLatin1(c.name));
        // A fatal check, because the lines below dereference the action. It leaves the whole test,
        // so the rows after a missing item are not tried; the trace names the row.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(KeysOf(action), QString::fromLatin1(c.keys));
        // Rows without an expected call are checked for text and keys alone. Triggering miExit
        // here, for example, could close or minimise the window that the later rows still use.
        if (!c.call) continue;
        // Several rows expect the same call (NewOptionsDialog stands in three), so a call left
        // from an earlier row could make a later one pass wrongly.
        services_.calls.clear();
        action->trigger();
        // On failure the first recorded call is printed; the test for empty keeps front() from
        // being called on an empty list.
        EXPECT_TRUE(services_.Called(c.call)) << (services_.calls.empty() ? "" : services_.calls.front());
    }
    // The page keys' tags.
    for (int tag = 1; tag <= 9; ++tag) EXPECT_EQ(Item(("actTab" + std::to_string(tag)).c_str())->data().toInt(), tag);
}

TEST_F(MainMenusTest, WebSitesAreRebuiltWithTheirKeysAtEachOpening) {
    services_.sites = {QStringLiteral("Site A"), QStringLiteral("Site B"), QStringLiteral("Site C")};
    TQarnMain& form = Start();
    // Emitting the signal runs the menu's update code without popping the menu up, so no popup
    // takes the focus or the later key presses.
    emit Sub("miSearch")->aboutToShow();
    EXPECT_FALSE(Sub("miSearchWeb")->menuAction()->isEnabled());  // an empty input
    Type(QStringLiteral("pe"));
    emit Sub("miSearch")->aboutToShow();
    EXPECT_TRUE(Sub("miSearchWeb")->menuAction()->isEnabled());
    ASSERT_EQ(Sub("miSearchWeb")->actions().size(), 3);
    // The number in the object name counts from 0 and is the site index passed on to WebSearch.
    // The first two sites get a key; the third has none.
    EXPECT_EQ(KeysOf(Item("miSearchWeb0")), QStringLiteral("F8"));
    EXPECT_EQ(KeysOf(Item("miSearchWeb1")), QStringLiteral("Ctrl+F8"));
    EXPECT_EQ(KeysOf(Item("miSearchWeb2")), QString());
    // With one site gone, opening the submenu itself must rebuild the list too. Items left over
    // from the previous opening would make the count larger than 2.
    services_.sites.pop_back();
    emit Sub("miSearchWeb")->aboutToShow();
    EXPECT_EQ(Sub("miSearchWeb")->actions().size(), 2);
    // The key is pressed after the rebuild, so it has to belong to the current second item:
    // Ctrl+F8 leads to miSearchWeb1 and so to "WebSearch 1 pe".
    QTest::keyClick(Edit(), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_TRUE(services_.Called("WebSearch 1 pe"));
    (void)form;
}

// The enabling and showing rules, one state after another.
TEST_F(MainMenusTest, ItemsFollowTheStateWhenTheirMenuOpens) {
    // Selection -1 means no group. It has to be set before Start(), so that the window comes up
    // without one.
    AppGroups().SetSel(-1);
    TQarnMain& form = Start();
    struct Check {
        const char* name;
        bool enabled;
    };
    // The entry that greys out in the parent menu is the submenu's menuAction(), so its state is
    // read rather than that of the QMenu widget.
    auto menuEnabled = [&](const char* name) { return Sub(name)->menuAction()->isEnabled(); };
    // No group.
    for (const char* name : {"miEdit", "miSearch", "miInsert"}) EXPECT_FALSE(menuEnabled(name)) << name;
    for (const char* name : {"miWordTest", "miWordTestHistory", "miInetStatus"}) EXPECT_FALSE(Item(name)->isEnabled()) << name;
    // No aboutToShow is sent between this call and the checks. The menus must follow the group
    // change itself, since a user cannot open a disabled menu to refresh it.
    form.SelectGroup(0);
    for (const char* name : {"miEdit", "miSearch", "miInsert"}) EXPECT_TRUE(menuEnabled(name)) << name;
    EXPECT_TRUE(Item("miWordTest")->isEnabled());

    // An empty input and no current entry.
    form.ActivePage()->ClearCursor();
    emit Sub("miEdit")->aboutToShow();
    emit Sub("miSearch")->aboutToShow();
    for (Check c : {Check{"miEditEnter", false}, Check{"milSearchSpecial", false}, Check{"miEditCopyWord", false},
                    Check{"miEditCopyBoth", false}, Check{"miEditDelete", false}, Check{"miMarkMemory", false}})
        EXPECT_EQ(Item(c.name)->isEnabled(), c.enabled) << c.name;
    // This item is hidden rather than disabled when it does not apply. QAction::isVisible() reads
    // the action's own flag, so it works although no menu is on the screen.
    EXPECT_FALSE(Item("miEditPlayerObject")->isVisible());
    // A word and its entry.
    Type(QStringLiteral("ch"));
    emit Sub("miEdit")->aboutToShow();
    emit Sub("miSearch")->aboutToShow();
    for (const char* name : {"miEditEnter", "milSearchSpecial", "miEditCopyWord", "miEditCopyJapa", "miEditDelete",
                             "miMarkMemory", "miEditPlayRobot", "miEditBatchDel"})
        EXPECT_TRUE(Item(name)->isEnabled()) << name;

    // Debug and OldMem.
    emit Sub("miView")->aboutToShow();
    emit Sub("miTools")->aboutToShow();
    for (const char* name : {"miAutoSpecialSearch", "miSearchMemory", "miOneLine", "miViewTLog", "miMakeCodeTable",
                             "miSuspendResume", "miAgingTest", "miDEBUGConvert"})
        EXPECT_FALSE(Item(name)->isVisible()) << name;
    // OldMem alone brings back miSearchMemory but none of the debug items, which is why
    // miAutoSpecialSearch is checked right after it.
    AppProfile().WriteInteger(u"Common", u"OldMem", 1);
    emit Sub("miSearch")->aboutToShow();
    EXPECT_TRUE(Item("miSearchMemory")->isVisible());
    EXPECT_FALSE(Item("miAutoSpecialSearch")->isVisible());
    // Cleared again so that the miSearchMemory seen below is due to Debug alone: either setting is
    // enough to show it.
    AppProfile().WriteInteger(u"Common", u"OldMem", 0);
    AppProfile().WriteInteger(u"Common", u"Debug", 1);
    for (const char* sub : {"miSearch", "miView", "miTools"}) emit Sub(sub)->aboutToShow();
    for (const char* name : {"miAutoSpecialSearch", "miSearchMemory", "miOneLine", "miViewTLog", "miViewNLog",
                             "miMakeCodeTable", "miSuspendResume", "miAgingTest", "miDEBUGConvert"})
        EXPECT_TRUE(Item(name)->isVisible()) << name;
    // Debug does not bring this one back; its visibility follows another rule than that of the
    // items listed above.
    EXPECT_FALSE(Item("miW32ToUni")->isVisible());

    // One page or two; the web window setting.
    emit Sub("miWindow")->aboutToShow();
    EXPECT_FALSE(Item("miCloseSearchTab")->isEnabled());
    EXPECT_TRUE(Item("miWebWindow")->isVisible());
    ASSERT_TRUE(form.Frame()->AddPage());
    AppProfile().WriteInteger(u"Common", u"WebWindow", 0);
    emit Sub("miWindow")->aboutToShow();
    EXPECT_TRUE(Item("miCloseSearchTab")->isEnabled());
    EXPECT_FALSE(Item("miWebWindow")->isVisible());
    // The same setting also stops the function behind the item, so a caller that does not go
    // through the menu gets false as well.
    EXPECT_FALSE(OpenWebWindow(u"pear"));

    // The clipboard with and without text.
    QApplication::clipboard()->setText(QStringLiteral("plum"));
    emit Sub("miSearch")->aboutToShow();
    EXPECT_TRUE(Item("miSearchClipboard")->isEnabled());
    QApplication::clipboard()->clear();
    // The clipboard is looked at when the menu opens, so each change to it needs a new aboutToShow
    // before the item can be checked.
    emit Sub("miSearch")->aboutToShow();
    EXPECT_FALSE(Item("miSearchClipboard")->isEnabled());

    // Objects: a group of writable dictionaries takes them; pasting needs
    // an object on the clipboard.
    form.Frame()->SetActivePageIndex(0);
    emit Sub("miInsert")->aboutToShow();
    EXPECT_TRUE(Item("miInsertOLE")->isEnabled());
    EXPECT_FALSE(Item("miInsertPasteObject")->isEnabled());
    services_.clipboardObject = true;
    emit Sub("miInsert")->aboutToShow();
    EXPECT_TRUE(Item("miInsertPasteObject")->isEnabled());
    EXPECT_TRUE(Item("miInsertPasteFormat")->isEnabled());
    // An object on the clipboard is enough for pasting it and for choosing a format, but not for
    // pasting a link.
    EXPECT_FALSE(Item("miInsertPasteOleLink")->isEnabled());
}

// Qt does not fire the shortcut of a disabled action, and these items are disabled when their menu
// opens. If that state outlived the menu, a key would stay dead until the menu was opened again in
// a better state. Hiding the menu therefore enables the items, and the commands have to cope with
// being called when they do not apply.
TEST_F(MainMenusTest, KeysWorkWhateverStateTheirMenuWasLastOpenedIn) {
    TQarnMain& form = Start();
    form.SelectGroup(0);
    // Opened with no word, an empty clipboard and one page, the menus show
    // the items disabled; closed, they take their keys again.
    QApplication::clipboard()->clear();
    const char* menus[] = {"miEdit", "miSearch", "miWindow"};
    const char* keyed[] = {"miEditEnter", "milSearchSpecial", "miSearchClipboard", "miCloseSearchTab"};
    for (const char* sub : menus) emit Sub(sub)->aboutToShow();
    for (const char* name : keyed) EXPECT_FALSE(Item(name)->isEnabled()) << name;
    for (const char* sub : menus) emit Sub(sub)->aboutToHide();
    for (const char* name : keyed) EXPECT_TRUE(Item(name)->isEnabled()) << name;
    // Once they apply, their keys reach them.
    int related = 0;
    // The table expects no service call from this command, so its triggered signal is counted
    // instead.
    QObject::connect(Item("milSearchSpecial"), &QAction::triggered, Item("milSearchSpecial"), [&] { ++related; });
    Type(QStringLiteral("ch"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(related, 1);
    QApplication::clipboard()->setText(QStringLiteral("plum"));
    // The Search menu was last opened with an empty clipboard and has not been opened since; the
    // key must still pick up the new text.
    QTest::keyClick(Edit(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(Edit()->text(), QStringLiteral("plum"));
    ASSERT_TRUE(form.Frame()->AddPage());
    ASSERT_EQ(form.Frame()->GetPageCount(), 2);
    QTest::keyClick(Edit(), Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(form.Frame()->GetPageCount(), 1);
    // The last page stays.
    QTest::keyClick(Edit(), Qt::Key_C, Qt::AltModifier);
    // The action is enabled although a single page is left, so it is the command, not the enabled
    // state, that refuses to close it.
    EXPECT_EQ(form.Frame()->GetPageCount(), 1);
}

// Set before Start() the option is taken up while the window is built; changed later it needs
// ApplyAltEnter(). The two actions must exchange both keys together, since Qt triggers neither of
// two actions that share an ambiguous shortcut.
TEST_F(MainMenusTest, AltEnterSwapsEnterAndCtrlEnter) {
    AppProfile().WriteInteger(u"Common", u"AltEnter", 1);
    Start();
    EXPECT_EQ(KeysOf(Item("miEditEnter")), QStringLiteral("Return|Enter"));
    EXPECT_EQ(KeysOf(Item("milSearchSpecial")), QStringLiteral("Ctrl+Return|Ctrl+Enter"));
    AppProfile().WriteInteger(u"Common", u"AltEnter", 0);
    form_->Menus()->ApplyAltEnter();
    EXPECT_EQ(KeysOf(Item("miEditEnter")), QStringLiteral("Ctrl+Return|Ctrl+Enter"));
    EXPECT_EQ(KeysOf(Item("milSearchSpecial")), QStringLiteral("Return|Enter"));
}

TEST_F(MainMenusTest, AutoSearchChecksFollowTheCaptureTargets) {
    TQarnMain& form = Start();
    struct ModeCase {
        uint32_t mode;
        bool first, second;
    };
    // Each case starts from both marks set: 0x20 clears both, 0x420 keeps them.
    for (ModeCase c : {ModeCase{0, true, false}, ModeCase{0x400, false, true}, ModeCase{0x20, false, false},
                       ModeCase{0x420, true, true}, ModeCase{0x421, true, true}}) {
        // Marks set beforehand make clearing visible: mode 0 has to take off the second and 0x400
        // the first. setChecked() does not trigger the actions, so the capture mode is untouched
        // by it. The 0x421 case shows that bit 0x1 has no influence on the marks.
        Item("miAutoSearch1")->setChecked(true);
        Item("miAutoSearch2")->setChecked(true);
        MainCommandServices().SetCaptureMode(c.mode);
        emit form.findChild<QMenu*>(QStringLiteral("pmAutoSearch"))->aboutToShow();
        EXPECT_EQ(Item("miAutoSearch1")->isChecked(), c.first) << std::hex << c.mode;
        EXPECT_EQ(Item("miAutoSearch2")->isChecked(), c.second) << std::hex << c.mode;
    }
    // The button shows bit 0x1 and a click inverts it.
    MainCommandServices().SetCaptureMode(0x400);
    auto* button = form.findChild<QToolButton*>(QStringLiteral("btnAutoSrch"));
    QTest::mouseClick(button, Qt::LeftButton);
    // 0x400 with bit 0x1 inverted is 0x401, and Alt+A below turns it back to 0x400. The rest of
    // the mode must survive both ways, and the button must follow the key as well as the click.
    EXPECT_EQ(MainCommandServices().CaptureMode(), 0x401u);
    EXPECT_TRUE(button->isChecked());
    QTest::keyClick(Edit(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(MainCommandServices().CaptureMode(), 0x400u);
    EXPECT_FALSE(button->isChecked());
}

TEST_F(MainMenusTest, PageKeysAndTheWalkOfOneCtrlHold) {
    TQarnMain& form = Start();
    TSquareFrame* frame = form.Frame();
    ASSERT_TRUE(frame->AddPage());
    ASSERT_TRUE(frame->AddPage());
    ASSERT_EQ(frame->GetPageCount(), 3);
    frame->SetActivePageIndex(0);
    // With three pages Ctrl+9 goes to index 2, the last page.
    QTest::keyClick(Edit(), Qt::Key_9, Qt::ControlModifier);
    EXPECT_EQ(frame->ActivePage(), frame->Page(2));
    QTest::keyClick(Edit(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(frame->ActivePage(), frame->Page(1));
    QTest::keyClick(Edit(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(frame->ActivePage(), frame->Page(0));
    QTest::keyClick(Edit(), Qt::Key_8, Qt::ControlModifier);  // no page 8
    EXPECT_EQ(frame->ActivePage(), frame->Page(0));

    // Pages used in the order 0, 1, 2: one Ctrl hold walks back 1, then 0.
    QTest::keyClick(Edit(), Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(Edit(), Qt::Key_3, Qt::ControlModifier);
    CtrlTab();
    EXPECT_EQ(frame->ActivePage(), frame->Page(1));
    CtrlTab();
    EXPECT_EQ(frame->ActivePage(), frame->Page(0));
    // No page older than 0 is left in the walk, so a third step stays there instead of wrapping
    // round to page 2.
    CtrlTab();
    EXPECT_EQ(frame->ActivePage(), frame->Page(0));
    ReleaseCtrl();
    // A new walk starts from page 0, now the newest: its first step goes to
    // the page used just before it.
    CtrlTab();
    // Page 1 was merely passed during the first walk and must not count as used. The order, newest
    // first, is then 0, 2, 1 and this step reaches page 2; had the pass been recorded, it would be
    // 0, 1, 2 and the step would reach page 1.
    ReleaseCtrl();
    EXPECT_EQ(frame->ActivePage(), frame->Page(2));
    // Unlike Ctrl+Tab, this key goes by position: from page 2, the last, it wraps to page 0.
    QTest::keyClick(Edit(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(frame->ActivePage(), frame->Page(0));
}

TEST_F(MainMenusTest, CtrlQClosesOrGoesToTheTrayOrTaskbar) {
    // Offscreen there is no tray: with the tray setting the window is
    // minimised and stays; without it Ctrl+Q closes the window.
    AppProfile().WriteInteger(u"Common", u"TaskTray", 1);
    TQarnMain& form = Start();
    // Where a tray exists the window would take the other path, and the checks for a minimised
    // window would not apply.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    QTest::keyClick(Edit(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(form.isMinimized());
    // Qt counts a minimised window as visible, so this tells minimising from closing, which hides
    // the window.
    EXPECT_TRUE(form.isVisible());
    form.SetTrayIcon(false);
    form.showNormal();
    form.activateWindow();
    // Window shortcuts need the active window, and one just restored from minimised becomes active
    // with a delay. Without the wait Ctrl+Q could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kEventWaitMs));
    QTest::keyClick(Edit(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainMenusTest, AltMFromTheKeyboardHidesTheMenuWithoutTheNotice) {
    TQarnMain& form = Start();
    QTest::keyClick(Edit(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(form.MenuHidden());
    EXPECT_FALSE(form.menuBar()->isVisible());
    EXPECT_TRUE(boxes_.boxes.empty());
    // This press comes while the menu bar is hidden, so the shortcut has to work without a visible
    // menu.
    QTest::keyClick(Edit(), Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(form.MenuHidden());
    // From the menu the notice comes first.
    Item("miHideMenu")->trigger();
    // trigger() involves no key press, so the command takes it for a choice from the menu.
    EXPECT_TRUE(form.MenuHidden());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, GetResText(0x10000260));
    EXPECT_EQ(boxes_.boxes[0].caption, GetResText(0x1000031A));
    Item("miHideMenu")->trigger();  // showing it again needs no notice
    EXPECT_FALSE(form.MenuHidden());
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(MainMenusTest, SearchAnywhereNoticeComesUntilItsBoxIsTicked) {
    TQarnMain& form = Start();
    int notices = 0;
    bool tick = false;
    // Answers the notice once it shows.
    auto answer = [&] {
        // The notice runs its own event loop inside trigger(), which does not return until the box
        // is closed. The timer must therefore be queued before the trigger, and it fires inside
        // that loop.
        QTimer::singleShot(0, [&] {
            auto* notice = qobject_cast<TMsgAcceptDialog*>(QApplication::activeModalWidget());
            // Also the way out when no notice came up: the cast of a null or different widget
            // gives null and nothing is counted.
            if (!notice) return;
            ++notices;
            // The box has to be ticked before the click, because the click ends the dialog.
            notice->findChild<QCheckBox*>(QStringLiteral("cbNoMore"))->setChecked(tick);
            notice->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        });
    };
    answer();
    Item("miSearchDoko")->trigger();
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(form.Menus()->DokoSearch());
    EXPECT_TRUE(Item("miSearchDoko")->isChecked());
    // The default passed here is the opposite of the expected value, so a setting that was never
    // written fails the check. The reads below do the same.
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"DokoSearch", 0), 1);
    EXPECT_TRUE(services_.Called("ReinstallHotKeys on"));
    Item("miSearchDoko")->trigger();  // off: no notice
    EXPECT_FALSE(form.Menus()->DokoSearch());
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"DokoSearch", 1), 0);
    tick = true;
    answer();
    Item("miSearchDoko")->trigger();
    // The first notice was confirmed without the tick, so switching on again brought a second one.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"DokoSearchAccepted", 0), 1);
    Item("miSearchDoko")->trigger();
    answer();
    Item("miSearchDoko")->trigger();
    EXPECT_EQ(notices, 2);  // ticked: not again
    // Lets the last queued answer run now. It found no notice to close, and it refers to local
    // variables of this test, so it must not fire after they are gone.
    QCoreApplication::processEvents();

    // While the hook host is pending the switch answers false; the idle
    // work applies a stored switch once it is there.
    services_.hotKeysPending = true;
    // The refused change leaves the switch on, as the last trigger set it.
    EXPECT_FALSE(form.Menus()->SetDokoSearch(false, true));
    EXPECT_TRUE(form.Menus()->DokoSearch());
    // The old window goes before a new one starts; the switch survives in the profile. Clearing
    // the calls then makes sure that the ReinstallHotKeys checked at the end comes from the new
    // window.
    form_.reset();
    services_.calls.clear();
    Start();
    // The profile says on, but the window reports the state really in effect, which is off while
    // the hot keys are pending.
    EXPECT_FALSE(form_->Menus()->DokoSearch());
    services_.hotKeysPending = false;
    form_->Idle();
    EXPECT_TRUE(form_->Menus()->DokoSearch());
    EXPECT_TRUE(services_.Called("ReinstallHotKeys on"));
}

}  // namespace

namespace {

// Esc and Return are also shortcuts of actEscape and milSearchSpecial. While the selector has the
// focus they must reach it first: Esc drops the choice, Return opens the chosen group.
TEST_F(MainMenusTest, TheGroupSelectorKeepsItsOwnEscAndEnter) {
    // A second group gives the selector an index 1. It is stored and the list read again before
    // Start(), so that the window fills the selector with both.
    StoreGroup(u"More", {fruit_});
    AppGroups().ReadGroupDicList();
    TQarnMain& form = Start();
    auto* groups = form.findChild<QComboBox*>(QStringLiteral("cbDicGroup"));
    QTest::keyClick(Edit(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(groups->view()->isVisible());
    // An open list would receive the keys itself, so it is closed before the selector's own
    // handling is tried.
    groups->hidePopup();
    groups->setFocus();
    groups->setCurrentIndex(1);
    QTest::keyClick(groups, Qt::Key_Escape);
    // Esc returns the selector to the group that is still open, index 0, and hands the focus back
    // to the word input.
    EXPECT_EQ(groups->currentIndex(), 0);
    EXPECT_TRUE(Edit()->hasFocus());
    groups->setFocus();
    groups->setCurrentIndex(1);
    QTest::keyClick(groups, Qt::Key_Return);
    // Here the same index is confirmed, so the selection and the window title both move to the
    // second group.
    EXPECT_EQ(AppGroups().GetSel(), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Qarn - More"));
}

}  // namespace

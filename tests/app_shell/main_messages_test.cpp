// The main window's message dispatch over stored groups: the user command
// table (with and without a modal dialog), hook keys posted by another
// process (qarn-wmsg over the window's socket), the copy-data commands that
// reach the pop-up state, simulated input and the backing files (fakes of
// the services not built here), suggestions, the focus request and dropped
// files.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

#include "app/ui/shell/copy_data_commands.h"
#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/sleep_watch.h"
#include "foundation/message_texts.h"
#include "foundation/string_list.h"
#include "groups/dic_group.h"
#include "platform/child_process.h"
#include "platform/ui/app_message.h"
#include "platform/ui/winmsg_pump.h"
#include "program/ui/main_services.h"
#include "ui_support/ui_env.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

namespace {

class FakeCapture final : public IClipCapture {
public:
    int GetMode() override { return mode; }
    void SetMode(int m) override { mode = m; }
    void SetAutoMode(int target) override {
        mode |= 1;
        autoTarget = target;
    }
    void CaptureOnce(int target) override { onceTarget = target; }
    bool ReadText(std::u16string* t) override {
        *t = text;
        return !text.empty();
    }
    void OnClipboardChange() override {}
    void ProcessQueued() override {}
    int mode = 0, autoTarget = -1, onceTarget = -1;
    std::u16string text = u"clip text";
};

class FakeDicMan final : public DdeDicMan {
public:
    void PopupSearch(const std::u16string& t, WindowHandle) override { calls.push_back(u"search:" + t); }
    void PopupSearch2(const std::u16string& t, WindowHandle) override { calls.push_back(u"search2:" + t); }
    void PopupSearch3(const std::u16string& t, WindowHandle) override { calls.push_back(u"search3:" + t); }
    void SetPopupPoint(const std::u16string& t) override { calls.push_back(u"point:" + t); }
    void PopupSearchConfig(const std::u16string& t) override { calls.push_back(u"config:" + t); }
    void PopupSearchDialog() override { calls.push_back(u"dialog"); }
    void SetSourceUrl(const std::u16string& t) override { calls.push_back(u"url:" + t); }
    void SetSpellText(const std::u16string& t) override {
        calls.push_back(u"spell:" + t);
        next = 0;
    }
    int SpellCheck() override { return next < 2 ? 4 * next++ : -1; }
    std::vector<std::u16string> calls;
    int next = 0;
};

class MainMessagesTest : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        InstallWindowMessagePump();
        fruit_ = MakeDic(folder_, "fruit.dic", {u"apple", u"banana", u"cherry", u"pear", u"plum"});
        nuts_ = MakeDic(folder_, "nuts.dic", {u"almond", u"pecan"});
        StoreGroup(u"Fruit", {fruit_, nuts_});
        StoreGroup(u"Broken", {Utf8ToU16(folder_ + "/gone/lost.dic")});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        MainWindowServices services;
        services.capture = &capture_;
        services.hotkey_group_name = [](int n) { return n == 2 ? std::u16string(u"Broken") : std::u16string(); };
        services.play_sound = [this](const std::u16string& f) { sounds_.push_back(f); };
        services.show_clip_history = [this] { ++histories_; };
        services.send_text_to_popup_window = [this](const std::u16string& t) { popupWindowText_ = t; };
        services.set_host64_window = [this](WindowHandle h) { host_ = h; };
        services.new_dde_dic_man = [this](MultiQarn*) {
            auto man = std::make_shared<FakeDicMan>();
            made_ = man;
            return man;
        };
        services.import_dropped_file = [this](const std::u16string& p) {
            dropped_.push_back(p);
            return acceptDrops_;
        };
        services.update_backing_files = [this](MultiQarn&, int n) { return n != failingDic_; };
        SetMainWindowServices(services);
        AppProfile().WriteString(u"Wave", u"AlmAutoOn", u"on.wav");
        AppProfile().WriteString(u"Wave", u"AlmAutoOff", u"");
        form_ = std::make_unique<TQarnMain>(nullptr, Utf8ToU16(folder_ + "/backup/").c_str());
        form_->FormCreate();
        form_->show();
        form_->FirstIdle();
        Idle();
    }
    void TearDown() override {
        form_.reset();
        SetMainWindowServices(MainWindowServices());
        FrameEnvTest::TearDown();
    }
    void Idle() {
        for (int i = 0; i < 1000 && !form_->Idle(); ++i) QCoreApplication::processEvents();
    }
    TMainMessages& M() { return *form_->Messages(); }
    int64_t Command(uint64_t w, uint64_t l = 0) { return SendAppMessage(form_.get(), kWmUserCommand, w, l); }
    int64_t Copy(uint64_t code, const char16_t* text) {
        std::vector<uint8_t> bytes;
        if (text)
            for (const char16_t* p = text;; ++p) {
                bytes.push_back(*p & 0xFF);
                bytes.push_back(*p >> 8);
                if (!*p) break;
            }
        return M().EvCopyData(code, bytes, 0);
    }
    QString Word() { return form_->WordBox()->currentText(); }
    // Runs qarn-wmsg with the arguments, pumping this GUI thread meanwhile.
    void Sender(const QStringList& args) {
        QProcess p;
        p.start(QString::fromStdString(BinProgram("qarn-wmsg")), args);
        ASSERT_TRUE(p.waitForStarted(kEventWaitMs));
        (void)QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning || p.waitForFinished(5); }, kEventWaitMs);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    void PostFromOutside(uint32_t message, uint64_t w, uint64_t l) {
        // A message the dispatch ignores marks the start; the post has run
        // once the dispatch's last message is the posted one.
        SendAppMessage(form_.get(), kMsgCodecProgress, 0, 0);
        Sender({"post", QString::fromStdString(FormatWindowHandle(form_->Handle())), QString::number(message),
                QString::number(w), QString::number(l)});
        EXPECT_TRUE(QTest::qWaitFor([&] { return LastWindowMessageNumber() == message; }, kEventWaitMs));
    }

    ScriptedBoxes boxes_;
    FakeCapture capture_;
    std::shared_ptr<FakeDicMan> made_;
    std::vector<std::u16string> sounds_, dropped_;
    std::u16string popupWindowText_;
    int histories_ = 0, failingDic_ = -1;
    bool acceptDrops_ = true;
    WindowHandle host_ = 0;
    std::u16string fruit_, nuts_;
    std::unique_ptr<TQarnMain> form_;
};

TEST_F(MainMessagesTest, UserCommandTable) {
    form_->Frame()->AddPage();
    form_->Frame()->SetActivePageIndex(0);
    struct Case {
        uint64_t w;
        int modeBefore, modeAfter;
        int sounds;  // sounds played by this command
    };
    const Case table[] = {
        {0, 0, 1, 1}, {0, 1, 0, 0},  // toggled and back; "off" has no file
        {1, 0, 1, 1}, {2, 1, 0, 0}, {3, 0, 0, 0}, {4, 0, 1, 1}, {5, 1, 1, 0}, {6, 0, 1, 1},
        {11, 0, 0, 0}, {12, 0, 0, 0}, {17, 0, 0, 0}, {4096, 0, 0, 0}, {18, 1, 1, 0},
    };
    for (const Case& c : table) {
        capture_.mode = c.modeBefore;
        sounds_.clear();
        EXPECT_EQ(Command(c.w, 0x1234), 1) << c.w;
        EXPECT_EQ(capture_.mode, c.modeAfter) << c.w;
        EXPECT_EQ(static_cast<int>(sounds_.size()), c.sounds) << c.w;
    }
    EXPECT_EQ(capture_.autoTarget, 0x20);
    EXPECT_EQ(capture_.onceTarget, 0x400);
    EXPECT_EQ(histories_, 1);
    EXPECT_EQ(popupWindowText_, u"clip text");
    EXPECT_EQ(host_, 0x1234u);
    EXPECT_EQ(sounds_.size(), 0u);
    EXPECT_EQ(LastWindowMessageNumber(), kWmUserCommand);  // for the crash report

    // 7-10 and 13-16 wait while a modal dialog is open, and still answer 1.
    {
        QDialog modal(form_.get());
        modal.setModal(true);
        modal.show();
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        for (uint64_t w : {7u, 8u, 9u, 10u, 13u, 14u, 15u, 16u}) EXPECT_EQ(Command(w), 1) << w;
        EXPECT_EQ(AppGroups().GetSel(), 0);
        EXPECT_EQ(form_->Frame()->ActivePage(), form_->Frame()->Page(0));
    }
    EXPECT_EQ(Command(9), 1);  // hot key 2 names "Broken"
    EXPECT_EQ(AppGroups().GetSel(), 1);
    EXPECT_EQ(Command(7), 1);  // hot key 0 names none
    EXPECT_EQ(AppGroups().GetSel(), 1);
    EXPECT_EQ(Command(14), 1);
    EXPECT_EQ(form_->Frame()->ActivePage(), form_->Frame()->Page(1));
    EXPECT_EQ(Command(16), 1);  // no fourth page
    EXPECT_EQ(form_->Frame()->ActivePage(), form_->Frame()->Page(1));
}

TEST_F(MainMessagesTest, HookKeysPostedFromAnotherProcess) {
    // While the program is active its own keys reach the word input.
    form_->activateWindow();
    QApplication::setActiveWindow(form_.get());
    PostFromOutside(kWmUserHookKey, 'A', 0);
    EXPECT_EQ(Word(), QString());
    QApplication::setActiveWindow(nullptr);  // another program's window is active

    PostFromOutside(kWmUserHookKey, '2', 1);        // Shift+"2"
    PostFromOutside(kWmUserHookKey, 'A', 1 | 64);   // Shift with Caps Lock
    PostFromOutside(kWmUserHookKey, 'B', 64);       // Caps Lock alone
    PostFromOutside(kWmUserHookKey, 'C', 2);        // Ctrl: nothing
    PostFromOutside(kWmUserHookKey, 190, 0);
    EXPECT_EQ(Word(), QStringLiteral("\"aB."));
    PostFromOutside(kWmUserHookKey, 8, 0);
    EXPECT_EQ(form_->HookKeys().Text(), u"\"aB");
    PostFromOutside(kWmUserHookKey, 27, 0);
    EXPECT_EQ(form_->HookKeys().Text(), u"");

    // A full buffer drops its first word (and the blanks after it) first.
    for (char16_t c : std::u16string(u"ab  ")) M().WMHookKey(c == u' ' ? 32 : c - u'a' + 'A', 0);
    for (int i = 0; i < 1020; ++i) M().WMHookKey('C', 0);
    ASSERT_EQ(form_->HookKeys().Text().size(), 1024u);
    PostFromOutside(kWmUserHookKey, 'D', 0);
    EXPECT_EQ(form_->HookKeys().Text(), std::u16string(1020, u'c') + u"d");
    EXPECT_EQ(Word().size(), 1021);
}

TEST_F(MainMessagesTest, PopupCommandsGoToOneSharedState) {
    EXPECT_EQ(Copy(kCopyPopupPoint, u"100,200"), 1);
    ASSERT_NE(made_, nullptr);
    auto man = made_;
    EXPECT_EQ(Copy(kCopyPopupSearch, u"apple"), 1);
    EXPECT_EQ(Copy(kCopyPopupSearch2, nullptr), 1);  // needs a text: nothing
    EXPECT_EQ(Copy(kCopySourceUrl, u""), 1);          // data was sent: taken
    EXPECT_EQ(Copy(kCopyPopupSearch3, u"pear tree"), 1);
    EXPECT_EQ(Copy(kCopySpellCheck, u"the text"), 0);
    EXPECT_EQ(Copy(kCopySpellCheck, nullptr), 4);  // goes on after the first
    EXPECT_EQ(Copy(kCopySpellCheck, nullptr), -1);
    EXPECT_EQ(made_, man);  // one state for all of them
    EXPECT_EQ(man->calls, (std::vector<std::u16string>{u"point:100,200", u"search:apple", u"url:", u"search3:pear tree",
                                                       u"spell:the text"}));
    EXPECT_EQ(Copy(kCopyReleaseDicMan, nullptr), 1);
    EXPECT_EQ(M().DicMan(), nullptr);

    // A group without a dictionary deletes the state; the answer stays 1.
    EXPECT_EQ(Copy(kCopyPopupDialog, nullptr), 1);
    ASSERT_NE(M().DicMan(), nullptr);
    form_->SelectGroup(1);
    EXPECT_EQ(Copy(kCopyPopupSearch, u"apple"), 1);
    EXPECT_EQ(M().DicMan(), nullptr);
    EXPECT_EQ(Copy(kCopySpellCheck, nullptr), -1);
    EXPECT_EQ(Copy(kCopyIsGroup, u"Broken"), 0);  // no group open
    EXPECT_EQ(Copy(kCopyHasDictionary, nullptr), 0);
    EXPECT_EQ(Copy(kCopyUpdateFiles, nullptr), -1);
}

TEST_F(MainMessagesTest, BackingFilesAndSimulatedInput) {
    EXPECT_EQ(Copy(kCopyUpdateFiles, nullptr), 1);
    failingDic_ = 1;
    EXPECT_EQ(Copy(kCopyUpdateFiles, nullptr), 3);
    EXPECT_TRUE(form_->IsGroupOpen());  // reopened after the failure too
    EXPECT_EQ(Copy(kCopyIsGroup, u"Fruit"), 1);
    // The position prefix is read and dropped; the longest headword from
    // the word at it is looked up; without one the rest of the text.
    EXPECT_EQ(Copy(kCopySimulateInput, u"6,sweet cherry pie"), 1);
    EXPECT_EQ(Word(), QStringLiteral("cherry"));
    EXPECT_EQ(Copy(kCopySimulateInput, u"0,zzz nothing"), 1);
    EXPECT_EQ(Word(), QStringLiteral("zzz nothing"));
    EXPECT_EQ(Copy(kCopySimulateInput, u"12,a sweet old plum"), 1);
    EXPECT_EQ(Word(), QStringLiteral("plum"));
    // Only the first 1024 units count: a word past them is never reached.
    std::u16string longText = u"1030," + std::u16string(1020, u'x') + u" pear";
    EXPECT_EQ(Copy(kCopySimulateInput, longText.c_str()), 1);
    EXPECT_EQ(Word(), QStringLiteral("plum"));  // unchanged
    std::u16string cut = std::u16string(1030, u'q');
    EXPECT_EQ(Copy(kCopySimulateInput, cut.c_str()), 1);
    EXPECT_EQ(Word().size(), 1024);
    EXPECT_EQ(Copy(kCopySimulateInput, nullptr), 1);
    EXPECT_EQ(Word().size(), 1024);

}

TEST_F(MainMessagesTest, SuggestionsAndFocusRequests) {
    QTest::keyClicks(form_->WordBox()->lineEdit(), "aple");
    Idle();
    tnstrW_vec list;
    for (const char16_t* w : {u"ample", u"apple", u"pear", u"aple"}) list.Add(w);
    SendAppMessage(form_.get(), kMsgSuggestions, 1, reinterpret_cast<intptr_t>(&list));
    EXPECT_EQ(M().SuggestedWord(), u"apple");
    EXPECT_EQ(form_->Warnings()[4], 0x20000000u);
    EXPECT_NE(QString::fromUtf16(GetResText(0x20000000)).indexOf(QStringLiteral("apple")), -1);

    // The user typed on meanwhile: the list is for another word.
    QTest::keyClicks(form_->WordBox()->lineEdit(), "x");
    tnstrW_vec stale;
    for (const char16_t* w : {u"pear", u"aple"}) stale.Add(w);
    SendAppMessage(form_.get(), kMsgSuggestions, 1, reinterpret_cast<intptr_t>(&stale));
    EXPECT_EQ(M().SuggestedWord(), u"apple");
    stale.Delete(1);
    stale.Add(u"aplex");
    SendAppMessage(form_.get(), kMsgSuggestions, 0, reinterpret_cast<intptr_t>(&stale));  // not valid
    EXPECT_EQ(M().SuggestedWord(), u"apple");

    QLineEdit other(form_.get());
    other.show();
    form_->WordBox()->setFocus();
    SendAppMessage(form_.get(), kMsgSetFocus, 1, reinterpret_cast<intptr_t>(&other));
    EXPECT_FALSE(other.hasFocus());
    SendAppMessage(form_.get(), kMsgSetFocus, 0, reinterpret_cast<intptr_t>(&other));
    EXPECT_TRUE(other.hasFocus());
}

TEST_F(MainMessagesTest, DroppedFilesAreImportedWholeAndReopenTheGroup) {
    const std::string longName = folder_ + "/" + std::string(300, 'n') .substr(0, 250) + "/" + std::string(40, 'd') + ".txt";
    std::filesystem::create_directories(std::filesystem::path(longName).parent_path());
    std::ofstream(longName) << "apple\tfruit\n";
    auto drop = [&](bool accept) {
        acceptDrops_ = accept;
        dropped_.clear();
        form_->SetWarning(0x100000C0, 0);  // a temporary close clears the warnings
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(longName))});
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &dropEvent);
        QCoreApplication::processEvents();
        Idle();
    };
    drop(false);
    ASSERT_EQ(dropped_.size(), 1u);
    EXPECT_GT(dropped_[0].size(), 260u);
    EXPECT_EQ(dropped_[0], Utf8ToU16(longName));
    EXPECT_EQ(form_->Warnings()[0], 0x100000C0u);  // refused: nothing closed or reopened
    drop(true);
    EXPECT_EQ(form_->Warnings()[0], 0u);
    EXPECT_TRUE(form_->IsGroupOpen());
}

}  // namespace

namespace {

// The sleep as a power broadcast: the view is asked, the window suspends
// (its group closed for the time being) and resumes with the group open.
TEST_F(MainMessagesTest, SleepSuspendsAndWakingResumes) {
    EXPECT_EQ(M().WMPowerBroadcast(0, 1), 1);  // an idle view agrees
    M().SleepWatch().OnPrepareForSleep(true);
    EXPECT_TRUE(IsAppSuspended());
    EXPECT_FALSE(form_->IsGroupOpen());
    M().SleepWatch().OnPrepareForSleep(false);
    EXPECT_FALSE(IsAppSuspended());
    EXPECT_TRUE(form_->IsGroupOpen());
}

}  // namespace

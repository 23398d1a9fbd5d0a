// The clipboard capture of the real main window on a private X server with
// openbox: xclip sets the CLIPBOARD while an xterm is the active window, and
// the capture routes the text by its mode. The pop-up launcher is the
// test's own (it records what it is handed); the word registration is seen
// as the deferred edit message the window receives.
#include <QComboBox>
#include <QGuiApplication>
#include <QTest>

#include <chrono>
#include <memory>

#include "app/ui/shell/main_messages.h"
#include "app/ui/shell/qarn_main.h"
#include "dictionary/japa.h"
#include "groups/dic_group.h"
#include "platform/desktop.h"
#include "platform/ui/app_message.h"
#include "platform/ui/winmsg_pump.h"
#include "popup/ui/capture/cb_capture_impl.h"
#include "popup/ui/capture/text_capture.h"
#include "program/ui/main_services.h"
#include "ui_support/ui_env.h"
#include "wordlist_ui/frame_fixture.h"
#include "x11_clients.h"
#include "platform/event_wait.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == "xcb"; }

// Sees the deferred word edits before the window takes them.
class EditSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == AppMessage::EventType()) {
            auto* m = static_cast<AppMessage*>(e);
            if (m->code == kMsgClipWordEdit) {
                // The message carries a pointer to the sender's structure. The texts are copied
                // out here, so the test can look at them after the message has been handled. An
                // edit without an entry gives empty strings.
                auto* edit = reinterpret_cast<ReturnProcStruct*>(m->lParam);
                word = edit->word;
                translation = edit->entry ? edit->entry->translation.view() : u"";
                example = edit->entry ? edit->entry->example.view() : u"";
                ++edits;
            }
        }
        // False passes the event on, so the window still opens the word; the registration test
        // relies on that when it reads the word box.
        return false;
    }
    std::u16string word, translation, example;
    int edits = 0;
};

class CaptureX11 : public FrameEnvTest {
protected:
    // Builds the whole scene in order: the dictionary group and services first, then the main
    // window, the spy, the capture, and last the xterm that has to be in front for a change to be
    // captured.
    void SetUp() override {
        if (!OnX11()) GTEST_SKIP() << "needs an X server (DISPLAY)";
        FrameEnvTest::SetUp();
        InstallWindowMessagePump();
        StoreGroup(u"Fruit", {MakeDic(folder_, "fruit.dic", {u"apple", u"word"})});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        AppProfile().WriteInteger(u"Common", u"CBDelayedTime", 10);
        MainWindowServices services;
        services.can_popup_search = [](const std::u16string&) { return true; };
        // Takes the place of the real launcher and only notes the text; `popups_` is what most
        // tests here check.
        services.launch_popup = [this](int, const PopupRequest& r, intptr_t) { popups_.push_back(r.text); };
        SetMainWindowServices(services);
        form_ = std::make_unique<TQarnMain>(nullptr, Utf8ToU16(folder_ + "/backup/").c_str());
        form_->FormCreate();
        form_->show();
        form_->FirstIdle();
        form_->installEventFilter(&spy_);
        InstallTextCapture(*form_);
        ASSERT_TRUE(TextCapture()->Watching());
        xterm_ = StartProgram({"xterm", "-geometry", "30x5+300+300", "-title", "capture-test-xterm"});
        ASSERT_GT(xterm_, 0);
        Desktop& d = CurrentDesktop();
        // The process exists before its window does, so the window list is polled until one turns
        // up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (DesktopWindow w : d.WindowsOfProcess(static_cast<uint32_t>(xterm_))) xtermWindow_ = w;
                return xtermWindow_ != 0;
            },
            kEventWaitMs));
        FrontXterm();
        // A change within 500 ms of the capture's start is not captured.
        QTest::qWait(520);
    }
    void TearDown() override {
        // The capture was installed on the form, so it goes before the form does. The services
        // hold `this` and are replaced by empty ones after that.
        UninstallTextCapture();
        StopProgram(xterm_);
        form_.reset();
        SetMainWindowServices(MainWindowServices());
        // TearDown also runs after a skip in SetUp. The base was not set up then, so it must not
        // be torn down; the steps above cope with an xterm id of 0 and no form.
        if (OnX11()) FrameEnvTest::TearDown();
    }
    void FrontXterm() {
        Desktop& d = CurrentDesktop();
        d.ActivateWindow(xtermWindow_);
        // Activation is a request to the window manager, so the test waits until the desktop
        // reports the window in front.
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.ForegroundWindow() == xtermWindow_; }, kEventWaitMs));
    }
    // The qualified name picks the SetMode of TCBCapture, whatever the derived class declares.
    void SetMode(uint32_t mode) { TextCapture()->TCBCapture::SetMode(mode); }
    // Waits until `n` pop-ups came (or 3 s passed), then a little longer
    // for any that should not come.
    void WaitPopups(size_t n) {
        (void)QTest::qWaitFor([&] { return popups_.size() >= n; }, 3000);
        // Without this pause a surplus pop-up could arrive after the count was checked.
        QTest::qWait(150);
    }
    std::unique_ptr<TQarnMain> form_;
    EditSpy spy_;
    std::vector<std::u16string> popups_;
    pid_t xterm_ = 0;
    DesktopWindow xtermWindow_ = 0;
};

TEST_F(CaptureX11, PopupModeTrimsTheCopiedWordAndTakesOneOfTwoQuickChanges) {
    SetMode(0x405);
    ASSERT_TRUE(XclipSet("  word \n"));
    WaitPopups(1);
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0], u"word");
    // Two changes 200 ms apart, 600 ms after the last capture: one pop-up.
    QTest::qWait(600);
    ASSERT_TRUE(XclipSet("first"));
    QTest::qWait(200);
    ASSERT_TRUE(XclipSet("second"));
    // Asks for one more than the two that are expected, so the full 3 s pass and a late pop-up for
    // "second" would still be counted.
    WaitPopups(3);
    ASSERT_EQ(popups_.size(), 2u);
    EXPECT_EQ(popups_[1], u"first");
}

TEST_F(CaptureX11, RegistrationModeOpensTheWordWithTranslationAndExample) {
    SetMode(0x41);
    // The first line is the word; in the second, " / " parts the translation from the example. The
    // escaped bytes are the UTF-8 form of the translation expected below.
    ASSERT_TRUE(XclipSet("apple\n\xe3\x82\x8a\xe3\x82\x93\xe3\x81\x94 / an apple a day"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy_.edits == 1; }, kEventWaitMs));
    EXPECT_EQ(spy_.word, u"apple");
    EXPECT_EQ(spy_.translation, u"りんご");
    EXPECT_EQ(spy_.example, u"an apple a day");
    EXPECT_EQ(form_->WordBox()->currentText(), "apple");
}

TEST_F(CaptureX11, RestrictionListAndForegroundDecide) {
    struct Case {
        const char16_t* restriction;
        bool ourWindowInFront;
        uint32_t mode;
        bool captured;
    };
    // The restriction is a list parted by semicolons. "capture-test" is part of the title given to
    // the xterm, so the first row is captured, while "else" fits nothing. The third row has no
    // restriction but our own window in front, and the last differs from it in having the xterm in
    // front and the automatic capture off.
    const Case cases[] = {
        {u"nothing;capture-test", false, 0x405, true},
        {u"nothing;else", false, 0x405, false},
        {u"", true, 0x405, false},
        {u"", false, kCbDefaultMode, false},  // automatic capture off
    };
    int n = 0;
    for (const Case& c : cases) {
        TextCapture()->SetRestriction(c.restriction);
        SetMode(c.mode);
        if (c.ourWindowInFront) {
            CurrentDesktop().ActivateWindow(form_->winId());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return CurrentDesktop().ForegroundWindow() == static_cast<DesktopWindow>(form_->winId()); },
                kEventWaitMs));
        } else {
            FrontXterm();
        }
        popups_.clear();
        // The same wait as in SetUp, so that a missing pop-up is due to the row and not to a
        // change that came too early.
        QTest::qWait(520);
        // The number makes each text new, so no row sets what is already on the clipboard. As `n`
        // is raised here, the failure message counts rows from 1.
        ASSERT_TRUE(XclipSet("word" + std::to_string(n++)));
        WaitPopups(1);
        EXPECT_EQ(popups_.size(), c.captured ? 1u : 0u) << n;
    }
}

TEST_F(CaptureX11, CaptureOnceReadsTheClipboardAtOnceAndAnEmptyOneGivesNothing) {
    SetMode(kCbDefaultMode);  // automatic capture off: no CanCapture test here
    ASSERT_TRUE(XclipSet("word"));
    QTest::qWait(100);
    popups_.clear();
    ASSERT_EQ(SendAppMessage(form_.get(), kWmUserCommand, 11, 0), 1);
    // Lets queued work run before the pop-ups are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0], u"word");
    // The count must stay at the 1 reached above: an empty clipboard adds no pop-up.
    ASSERT_TRUE(XclipSet(""));
    QTest::qWait(100);
    SendAppMessage(form_.get(), kWmUserCommand, 11, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(popups_.size(), 1u);
}

TEST_F(CaptureX11, AHungOwnerCostsAtMostTheReadTimeOut) {
    // Owns the clipboard but leaves requests unanswered, so ReadText can only end by its time
    // limit.
    HungOwner hung;
    ASSERT_TRUE(hung.Owns());
    std::u16string text;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(TextCapture()->ReadText(&text));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the read really waited for the owner, the upper one that it gave
    // up after a single time-out's worth of waiting.
    EXPECT_GE(ms, 450);
    EXPECT_LT(ms, 900);
    // The next owner is read as usual.
    ASSERT_TRUE(XclipSet("after"));
    QTest::qWait(100);
    EXPECT_TRUE(TextCapture()->ReadText(&text));
    EXPECT_EQ(text, u"after");
}

TEST_F(CaptureX11, TextsOverTheLimitsAreRefusedOrCutBeforeTheyAreCopied) {
    // A 3000-character text in main-search mode: the input gets 1024 units.
    SetMode(0x1);
    // Here the text is cut and not refused: of 3000 letters the first 1024 units arrive in the
    // word box.
    ASSERT_TRUE(XclipSet(std::string(3000, 'a')));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->WordBox()->currentText().size() > 0; }, kEventWaitMs));
    EXPECT_EQ(form_->WordBox()->currentText().size(), 1024);
    // A pop-up text over Common\QPNChar is refused.
    AppProfile().WriteInteger(u"Common", u"QPNChar", 5);
    // With the limit at 5, the six letters of "abcdef" are refused, while "abcde" has exactly five
    // and passes.
    ASSERT_TRUE(XclipSet("abcdef"));
    QTest::qWait(100);
    // Starts the count afresh, so that only the command sent next can add to it.
    popups_.clear();
    SendAppMessage(form_.get(), kWmUserCommand, 11, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(popups_.empty());
    ASSERT_TRUE(XclipSet("abcde"));
    QTest::qWait(100);
    SendAppMessage(form_.get(), kWmUserCommand, 11, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(popups_.size(), 1u);
    AppProfile().WriteInteger(u"Common", u"QPNChar", 0);
}

TEST_F(CaptureX11, ChangesAreRecordedInTheHistoryWhenItIsOn) {
    AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 1);
    TClipHistory::LoadSettings();
    // Recording does not depend on the automatic capture, which is off in this mode.
    SetMode(kCbDefaultMode);
    for (const char16_t* t : {u"one", u"two\nlines"}) {
        ASSERT_TRUE(XclipSet(U16ToUtf8(t)));
        // Each text has to be queued before the next one is set; otherwise the second change could
        // replace the first before it was read.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const char16_t* last = TextCapture()->History().GetLastQueued();
                return last && std::u16string(last) == t;
            },
            kEventWaitMs));
    }
    // Queued texts are written out first, since ReadList is to find both of them.
    FlushTextCapture();
    tnstrW_vec list;
    ASSERT_TRUE(TextCapture()->History().ReadList(list, nullptr, nullptr));
    ASSERT_EQ(list.Count(), 2);
    // The list runs oldest first, so index 1 is the second text. It was queued with a bare LF and
    // comes back from the list with CRLF.
    EXPECT_EQ(std::u16string(list.Text(1)), u"two\r\nlines");
    AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 0);
    TClipHistory::LoadSettings();
}

}  // namespace

// The main window over a small stored group, with command services that
// record what the window's commands ask of the parts of the program that
// stand behind them (wizards, dialogs, windows, the capture, hot keys).
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/ui/shell/qarn_main.h"
#include "app/ui/shell/qarn_main_menus.h"
#include "program/ui/main_commands.h"
#include "ui_support/ui_env.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

// Closes itself and reports the page it ended on, so a test can run the options command without a
// user. The recording services below hand one out for each request. The page goes into the
// caller's vector only in the destructor, so a test sees an entry once the dialog's owner has
// deleted it, and that vector must outlive the dialog.
class FakeOptionsDialog : public TOptionsDialogSeam {
public:
    FakeOptionsDialog(int remembered, std::vector<int>* pages) : page_(remembered), pages_(pages) {
        // Closes at once with Cancel once its loop runs.
        QTimer::singleShot(0, &dialog_, [this] { dialog_.reject(); });
    }
    ~FakeOptionsDialog() override { pages_->push_back(page_); }
    QDialog* Dialog() override { return &dialog_; }
    int StartPage() const override { return page_; }
    void SetStartPage(int page) override { page_ = page; }

private:
    QDialog dialog_;
    int page_;
    std::vector<int>* pages_;
};

// Installs itself as the program's command services on construction and puts the former ones back
// on destruction, so nested lifetimes must end in reverse order. Calls become plain strings in one
// list; what the window gets back comes from the public fields, which a test sets before it
// triggers a command.
class RecordingServices : public TMainCommandServices {
public:
    RecordingServices() { old_ = SetMainCommandServices(this); }
    ~RecordingServices() override { SetMainCommandServices(old_); }

    int ExecDicWizard(QWidget*, int mode, const tnstrW_vec*, const char16_t* file) override {
        // The file is added only when there is one: mode 2 without a file records "ExecDicWizard
        // 2", and with the file "/a.dic" it records "ExecDicWizard 2 /a.dic". Expected strings in
        // tests must match this spacing.
        Record("ExecDicWizard " + std::to_string(mode) + (file ? " " + U16ToUtf8(file) : ""));
        return 0;
    }
    // The comma expression records first and then yields the field, so the call is noted whichever
    // answer the test chose.
    bool ExecW32Wizard(QWidget*) override { return Record("ExecW32Wizard"), migrate; }
    TOptionsDialogSeam* NewOptionsDialog(QWidget*) override {
        Record("NewOptionsDialog");
        // The dialog starts on rememberedPage, but a page set later is not written back to that
        // field; it arrives in startPages when the dialog is deleted.
        return new FakeOptionsDialog(rememberedPage, &startPages);
    }
    // The null result means no dialog is made: a test can check that it was asked for, not what it
    // would show.
    QDialog* NewLabelEditDialog(QWidget*) override { return Record("NewLabelEditDialog"), nullptr; }
    QDialog* NewClipHistoryDialog(QWidget*) override { return Record("NewClipHistoryDialog"), nullptr; }
    QDialog* NewInetStatusDialog(QWidget*, bool) override { return Record("NewInetStatusDialog"), nullptr; }
    int ShowBrokenDicDialog(QWidget*, const char16_t*) override { return Record("ShowBrokenDicDialog"), -1; }
    void ExecWordTest(QWidget*, bool) override { Record("ExecWordTest"); }
    void ExecWordTestBookmark(QWidget*) override { Record("ExecWordTestBookmark"); }
    void ExecWordTestHistory(QWidget*) override { Record("ExecWordTestHistory"); }
    void ShowPopupSearchWindow() override { Record("ShowPopupSearchWindow"); }
    void ShowHistoryDialog(QWidget*) override { Record("ShowHistoryDialog"); }
    bool ShowBookmarkDialog(QWidget*) override { return Record("ShowBookmarkDialog"), true; }
    void ShowWebWindow() override { Record("ShowWebWindow"); }
    bool WebWindowSearch(const char16_t* word) override { return Record("WebWindowSearch " + U16ToUtf8(word)), true; }
    std::vector<QString> WebSearchSites() override { return sites; }
    void WebSearch(int site, const char16_t* word) override {
        Record("WebSearch " + std::to_string(site) + " " + U16ToUtf8(word));
    }
    void ShowWebSearchMessage(QWidget*, uint32_t id) override { Record("ShowWebSearchMessage " + Hex(id)); }
    void CloudTranslate(QWidget*, const char16_t* text) override { Record("CloudTranslate " + U16ToUtf8(text)); }
    void InetNoticeAction() override { Record("InetNoticeAction"); }
    void SetTextBookmarkFile(const char16_t* path) override { Record("SetTextBookmarkFile " + U16ToUtf8(path)); }
    void ReleaseTextBookmarkFile() override { Record("ReleaseTextBookmarkFile"); }
    // Command numbers are recorded in decimal, while message ids, capture modes and auto mode
    // targets go through Hex.
    bool ViewCommand(TSquareIF*, int command) override { return Record("ViewCommand " + std::to_string(command)), true; }
    bool ClipboardHasObject() override { return clipboardObject; }
    bool HotKeysPending() override { return hotKeysPending; }
    void ReinstallHotKeys(bool reportAll) override { Record(reportAll ? "ReinstallHotKeys on" : "ReinstallHotKeys off"); }
    void SetCaptureMode(uint32_t mode) override {
        Record("SetCaptureMode " + Hex(mode));
        // The base class still does its own work after the recording, so the mode change is not
        // merely noted. SetAutoMode does the same.
        TMainCommandServices::SetCaptureMode(mode);
    }
    void SetAutoMode(uint32_t target) override {
        Record("SetAutoMode " + Hex(target));
        TMainCommandServices::SetAutoMode(target);
    }
    bool UtyWaeiExecute(Dictionary* source, Dictionary* destination) override {
        // The suffix "both" appears only when neither dictionary pointer is null; one missing
        // dictionary gives the same record as two.
        Record(source && destination ? "UtyWaeiExecute both" : "UtyWaeiExecute");
        return true;
    }
    TVupNotifyCommon* NewProgramVersionCheck() override { return nullptr; }
    TDicVupNotify* NewDicVersionCheck() override { return nullptr; }

    // Upper-case digits without padding: 31 gives "0x1F" and 0 gives "0x0". The longest result,
    // "0x" with eight digits and the terminator, takes 11 of the 16 characters.
    static std::string Hex(uint32_t v) {
        char text[16];
        snprintf(text, sizeof text, "0x%X", v);
        return text;
    }
    void Record(const std::string& call) { calls.push_back(call); }
    // Compares whole strings, arguments included: after "WebSearch 1 pear", asking for "WebSearch"
    // alone gives false.
    bool Called(const std::string& call) const {
        for (const auto& c : calls)
            if (c == call) return true;
        return false;
    }

    std::vector<std::string> calls;
    std::vector<int> startPages;
    std::vector<QString> sites;
    int rememberedPage = 0;
    bool migrate = false;
    bool clipboardObject = false;
    bool hotKeysPending = false;

private:
    TMainCommandServices* old_;
};

class ShellTest : public FrameEnvTest {
protected:
    // The group is stored before the group list is read, and the list is read before its first
    // entry is selected; the window made later by Start() then finds five known words. The
    // settings are written here for the same reason, ahead of the window's construction.
    void SetUp() override {
        FrameEnvTest::SetUp();
        fruit_ = MakeDic(folder_, "fruit.dic", {u"apple", u"banana", u"cherry", u"pear", u"plum"});
        StoreGroup(u"Fruit", {fruit_});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
        for (const char16_t* name : {u"Debug", u"OldMem", u"AltEnter", u"TaskTray", u"DokoSearch", u"DokoSearchAccepted"})
            AppProfile().WriteInteger(u"Common", name, 0);
        AppProfile().WriteInteger(u"Common", u"WebWindow", 1);
        backupFolder_ = Utf8ToU16(folder_ + "/backup/");
    }
    void TearDown() override {
        // The window goes first, while the services, the scripted boxes and the base fixture's
        // environment that it may still use are in place.
        form_.reset();
        FrameEnvTest::TearDown();
    }
    // Brings the window up in the order the tests rely on: create, show, activate, the first idle,
    // then idle work until none is left. A failed activation is reported but does not stop the
    // start, so the reference returned is valid either way. Edit(), Item() and Sub() need this
    // call first.
    TQarnMain& Start() {
        form_ = std::make_unique<TQarnMain>(nullptr, backupFolder_.c_str());
        form_->FormCreate();
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get(), kEventWaitMs));
        form_->FirstIdle();
        IdleUntilDone();
        return *form_;
    }
    void IdleUntilDone() {
        // Idle() returning true ends the loop. The limit of 1000 rounds keeps a window that never
        // settles from hanging the test; reaching it is not reported here.
        for (int i = 0; i < 1000 && !form_->Idle(); ++i) QCoreApplication::processEvents();
    }
    QLineEdit* Edit() { return form_->WordBox()->lineEdit(); }
    void Type(const QString& text) {
        // Idle work is finished after each character, so typing "ap" lets the window react to "a"
        // and then to "ap", not just to the final text.
        for (QChar c : text) {
            QTest::keyClicks(Edit(), QString(c));
            IdleUntilDone();
        }
    }
    QAction* Item(const char* name) { return form_->Menus()->Action(name); }
    QMenu* Sub(const char* name) { return form_->Menus()->Menu(name); }

    // Declared ahead of form_, so even without TearDown() the window would be destroyed before the
    // services it calls.
    RecordingServices services_;
    ScriptedBoxes boxes_;
    std::u16string fruit_;
    std::u16string backupFolder_;
    std::unique_ptr<TQarnMain> form_;
};

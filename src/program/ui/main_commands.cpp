// The main window's commands: dialogs and windows, notices and the version
// checks. The dictionary commands are in main_commands_dics.cpp.
#include "program/ui/main_commands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

#include "desktop/associate_execute.h"
#include "desktop/safe_open.h"
#include "desktop/ui/about_dialog.h"
#include "desktop/ui/window_utils.h"
#include "editing/ui/label_edit_dialog.h"
#include "foundation/debug_trace.h"
#include "foundation/seams.h"
#include "groups/dic_group.h"
#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "history/ui/bookmark_dialog.h"
#include "history/ui/history_dialog.h"
#include "program/ui/main_window.h"
#include "settings/qn_profile.h"
#include "wizards/vup_notify.h"
#include "wordlist/ui/square_frame.h"

namespace {

// Made on first use, so it can be asked for at any point of start-up. It answers whenever no other
// services object is installed.
TMainCommandServices& DefaultServices() {
    static TMainCommandServices services;
    return services;
}

// Null means DefaultServices. The object is borrowed, so whoever installs it must keep it alive
// while it is installed.
TMainCommandServices* g_services = nullptr;

// The open modal dialogs by kind (named, not owned).
QDialog* g_options = nullptr;
QDialog* g_labelEdit = nullptr;
QDialog* g_clipHistory = nullptr;
QDialog* g_inetStatus = nullptr;
QDialog* g_about = nullptr;

// True while CloseSearchPage is inside ClosePage, so that a nested call returns at once.
bool g_closingPage = false;
// Opens of the shared text-bookmark file not yet matched by a close; never below 0.
int g_psBookmarkUsers = 0;

// Owned here from StartVersionCheck until FinishVersionChecks. It is kept after its thread has
// ended, because the notice and the About box read its result.
TVupNotifyCommon* g_programCheck = nullptr;
TDicVupNotify* g_dicCheck = nullptr;
// Set by RequestDicVersionCheck and cleared by DicVersionCheckIdle once the request is dealt with.
// It stays set through all the idle calls in between.
bool g_dicCheckRequested = false;
// Checks whose thread still ran when they were let go.
std::vector<TVupNotifyCommon*> g_retired;

// Runs a dialog made for a command: the pointer of its kind names it while
// it is open; the command alone deletes it.
int RunNamedDialog(QDialog* dialog, QDialog*& name) {
    // Owns the dialog for the whole run, so it is deleted on return, after the name has been
    // cleared and the result taken.
    std::unique_ptr<QDialog> owned(dialog);
    name = dialog;
    const int result = dialog->exec();
    // The name may have changed while exec() ran its event loop, through ForgetOpenDialog or a
    // newer dialog of the same kind. Only a name that still means this dialog is cleared.
    if (name == dialog) name = nullptr;
    return result;
}

// Null while there is no main window; dialogs then open without an owner.
QWidget* MainWidget() {
    TUIMain* main = UIMain();
    return main ? main->Form()->Widget() : nullptr;
}

TSquareFrame* Frame() {
    TUIMain* main = UIMain();
    return main ? main->GetSquareFrame() : nullptr;
}

// The About box's view of the program check.
class AboutVersionCheck : public IProgramVersionCheck {
public:
    // The check is looked up at each call and not stored, so the box can stay open while
    // FinishVersionChecks lets the check go; it then reports no newer version.
    bool KnowsNewerVersion() const override { return g_programCheck && g_programCheck->IsNewerAvailable(); }
    QString NewerVersionText() const override {
        return g_programCheck ? QString::fromStdU16String(g_programCheck->GetDisplayVersion().ToWideString()) : QString();
    }
    void ActOnNewerVersion(QWidget*) override {
        if (g_programCheck) g_programCheck->OpenDownloadPage(u"");
    }
};

void ScheduleReap() {
    // ReapVersionChecks calls this again after each pass, so the single shots repeat about every
    // 50 ms until the list is empty. Without an application object there is no event loop to run
    // the timer, and FinishMainCommands deletes what is left.
    if (!g_retired.empty() && QCoreApplication::instance())
        QTimer::singleShot(50, QCoreApplication::instance(), [] { ReapVersionChecks(); });
}

}  // namespace

// --- services -------------------------------------------------------------

// One probe per member whose default stands for a part not in the program
// (the members whose defaults do the work themselves have none).
QARN_SEAM_OVERRIDE(TMainCommandServices, ExecDicWizard, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ExecW32Wizard, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, HasOlderEditionProfile, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, NewClipHistoryDialog, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, NewInetStatusDialog, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, HasInetDictionary, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ShowDicVupList, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowVisible, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ShowPopupSearchWindow, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowOpenFile, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowGotoLine, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowGotoPosition, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowExists, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowCloseQuery, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ClosePopupSearchWindow, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, DeletePopupSearchWindow, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ForcePopupSearchWindowForeground, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowHandle, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, PopupSearchWindowEditor, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, SetPopupSearchWindowText, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, WebWindowVisible, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ShowWebWindow, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, WebWindowSearch, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, CloseWebWindow, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, WebSearchSites, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, WebSearch, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ShowWebSearchMessage, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, CloudTranslate, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, InetNoticeAction, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, SetTextBookmarkFile, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ReleaseTextBookmarkFile, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, UtyWaeiExecute, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, HotKeysPending, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ReinstallHotKeys, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, CaptureMode, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, SetCaptureMode, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, SetAutoMode, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, CaptureRegisterAgain, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ViewCommand, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ClipboardHasObject, MainCommandServices(), DefaultServices());
QARN_SEAM_OVERRIDE(TMainCommandServices, ClipboardHasLink, MainCommandServices(), DefaultServices());


namespace {
OptionsDialogMaker g_optionsMaker = nullptr;
}

QARN_SEAM("SetOptionsDialogMaker", [] { return g_optionsMaker == nullptr; });

void SetOptionsDialogMaker(OptionsDialogMaker maker) { g_optionsMaker = maker; }

// Null without a maker, which ShowOptionsDialog takes as "no dialog" and answers with 0.
TOptionsDialogSeam* TMainCommandServices::NewOptionsDialog(QWidget* owner) {
    return g_optionsMaker ? g_optionsMaker(owner) : nullptr;
}

QDialog* TMainCommandServices::NewLabelEditDialog(QWidget* owner) { return new TLabelEditDialog(owner); }

// A history dialog that is already visible is brought to the front and keeps its owner. A missing
// or hidden one goes through OpenHistoryDialog.
void TMainCommandServices::ShowHistoryDialog(QWidget* owner) {
    if (THistoryDialog* open = GetHistoryDialog(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    OpenHistoryDialog(owner);
}

// True when a dialog is showing already or could be opened; false only when OpenBookmarkDialog
// gives none.
bool TMainCommandServices::ShowBookmarkDialog(QWidget* owner) {
    if (TBookmarkDialog* open = GetBookmarkDialog(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return true;
    }
    return OpenBookmarkDialog(owner) != nullptr;
}

// Answers 0 for checking, 1 for leaving the dictionary alone and -1 when the dialog is cancelled
// or closed. The caller goes on only with 0, so the other two have the same effect there.
int TMainCommandServices::ShowBrokenDicDialog(QWidget* owner, const char16_t* path) {
    // A plain choice: check the dictionary now, or leave it.
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("DicBrokenSelDialog"));
    dialog.setWindowTitle(QStringLiteral("辞書の破損"));
    auto* column = new QVBoxLayout(&dialog);
    auto* text = new QLabel(QStringLiteral("辞書が破損している可能性があります。\n%1")
                                .arg(QString::fromUtf16(path ? path : u"")),
                            &dialog);
    text->setObjectName(QStringLiteral("lbMessage"));
    column->addWidget(text);
    auto* check = new QRadioButton(QStringLiteral("辞書をチェックする(&C)"), &dialog);
    check->setObjectName(QStringLiteral("rbCheck"));
    check->setChecked(true);
    auto* leave = new QRadioButton(QStringLiteral("何もしない(&N)"), &dialog);
    leave->setObjectName(QStringLiteral("rbLeave"));
    column->addWidget(check);
    column->addWidget(leave);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return -1;
    return check->isChecked() ? 0 : 1;
}

TVupNotifyCommon* TMainCommandServices::NewProgramVersionCheck() { return new TVupNotify(); }

TDicVupNotify* TMainCommandServices::NewDicVersionCheck() { return new TDicVupNotify(); }

// Resolved at each call, so newly installed services take effect with the next command. Do not
// keep the reference across a change of services.
TMainCommandServices& MainCommandServices() { return g_services ? *g_services : DefaultServices(); }

// Gives back the object installed before, so that a caller can restore it later. Null returns to
// the defaults, and neither object is deleted here.
TMainCommandServices* SetMainCommandServices(TMainCommandServices* services) {
    TMainCommandServices* old = g_services;
    g_services = services;
    return old;
}

// --- dialogs and windows --------------------------------------------------

void ShowHistoryDialog(QWidget* owner) { MainCommandServices().ShowHistoryDialog(owner); }

// A null path means the edit history's own file. With no name at all there is nothing to open, and
// that counts as success.
bool OpenEditHistoryFile(QWidget* owner, const char16_t* path) {
    const __tnstrW name = path ? __tnstrW(path) : EditHistory().GetFileName();
    if (name.IsEmpty()) return true;
    return SafeOpenFile(owner, name.c_str());
}

int RunDicWizard(QWidget* owner, int mode, const tnstrW_vec* list, const char16_t* file) {
    return MainCommandServices().ExecDicWizard(owner, mode, list, file);
}

// Kind 0 returns to the remembered page only within 1 to 5: 3 stays 3, but 8 becomes 0. Kinds 1 to
// 3 have fixed pages whatever was remembered, and any other kind takes the remembered page
// unchecked.
int OptionsStartPage(int kind, int remembered) {
    switch (kind) {
        case 0: return remembered >= 1 && remembered <= 5 ? remembered : 0;
        case 1: return 6;
        case 2: return 8;
        case 3: return 12;
        default: return remembered;
    }
}

// Answers 0 when there is no dialog and 1 when it is cancelled. After OK it gives the result of
// EndSettings, or 0 without a main window.
int ShowOptionsDialog(QWidget* owner, int kind) {
    std::unique_ptr<TOptionsDialogSeam> options(MainCommandServices().NewOptionsDialog(owner));
    if (!options) return 0;
    // The dialog's own start page goes in as the remembered one, and the choice is made before the
    // pages are connected and the dialog runs.
    options->SetStartPage(OptionsStartPage(kind, options->StartPage()));
    options->ConnectPages();
    TUIMain* main = UIMain();
    if (main) main->BeginSettings();
    QDialog* dialog = options->Dialog();
    // Named by hand because RunNamedDialog would delete the dialog, while here the options object
    // is what gets deleted.
    g_options = dialog;
    const int result = dialog->exec();
    if (g_options == dialog) g_options = nullptr;
    // The answer counts as the classic modal results did: OK 1, Cancel 2.
    int answer = 2 - 1;
    if (result == QDialog::Accepted) {
        // Asked for again: the main window may have gone while the dialog's event loop ran.
        main = UIMain();
        answer = 0;
        if (main) {
            main->SaveGroupSettings();
            main->ApplyViewChanges();
            answer = main->EndSettings();
        }
    }
    return answer;
}

void ShowLabelEditDialog(QWidget* owner) {
    if (QDialog* dialog = MainCommandServices().NewLabelEditDialog(owner)) RunNamedDialog(dialog, g_labelEdit);
}

void ShowClipHistoryDialog(QWidget* owner) {
    if (g_clipHistory) {
        if (g_clipHistory->isVisible()) {
            ForceForegroundWindowGuarded(g_clipHistory, false);
            return;
        }
        // An open dialog that no longer shows: the command that runs it
        // deletes it when its loop ends; here it is only ended.
        QDialog* stale = g_clipHistory;
        // The name is cleared first, so that it is free for the new dialog below. done() only asks
        // the older loop to end: its RunNamedDialog gets control back, and deletes the stale
        // dialog, after this nested call has returned.
        g_clipHistory = nullptr;
        stale->done(QDialog::Rejected);
    }
    if (QDialog* dialog = MainCommandServices().NewClipHistoryDialog(owner)) RunNamedDialog(dialog, g_clipHistory);
}

void ShowInetStatus(QWidget* owner, bool withFlags) {
    if (QDialog* dialog = MainCommandServices().NewInetStatusDialog(owner, withFlags))
        RunNamedDialog(dialog, g_inetStatus);
}

// The profile mark is written only after a migration that took place. A wizard that is cancelled
// or not present leaves the profile as it was.
bool RunMigrationWizard(QWidget* owner) {
    if (!MainCommandServices().ExecW32Wizard(owner)) return false;
    AppProfile().WriteInteger(u"Common", u"Win32ToUni", 1);
    return true;
}

int ShowAboutDialog(QWidget* owner, bool showHelp) {
    auto* dialog = new TAboutDialog(owner, showHelp, std::make_unique<AboutVersionCheck>());
    return RunNamedDialog(dialog, g_about);
}

QDialog* OpenOptionsDialog() { return g_options; }
QDialog* OpenLabelEditDialog() { return g_labelEdit; }
QDialog* OpenClipHistoryDialog() { return g_clipHistory; }
QDialog* OpenInetStatusDialog() { return g_inetStatus; }
QDialog* OpenAboutDialog() { return g_about; }

// Compares addresses only and never touches the dialog, so it can be called for one that is being
// destroyed. The name is cleared but the dialog is not closed or deleted.
void ForgetOpenDialog(QDialog* dialog) {
    for (QDialog** name : {&g_options, &g_labelEdit, &g_clipHistory, &g_inetStatus, &g_about})
        if (*name == dialog) *name = nullptr;
}

bool NewSearchPage() {
    TSquareFrame* frame = Frame();
    return frame && frame->AddPage();
}

void CloseSearchPage() {
    TSquareFrame* frame = Frame();
    if (!frame || g_closingPage) return;
    // ClosePage may lead back here before it returns. The flag turns that inner call into a no-op,
    // so one command closes one page.
    g_closingPage = true;
    frame->ClosePage();
    g_closingPage = false;
}

bool IsPopupSearchWindowVisible() { return MainCommandServices().PopupSearchWindowVisible(); }

bool OpenPopupSearchWindowAt(const char16_t* file, int line, int offset, int position) {
    TMainCommandServices& s = MainCommandServices();
    // Shown before the file is opened, because the window's services open a file only in a form
    // that exists.
    s.ShowPopupSearchWindow();
    if (!file || !*file) return true;
    if (!s.PopupSearchWindowOpenFile(file)) return false;
    if (line >= 0) {
        s.PopupSearchWindowGotoLine(line, offset);
    } else if (position >= 0) {
        s.PopupSearchWindowGotoPosition(position);
    }
    return true;
}

// True when the window is closed or there was none. If it refuses the query, it is left as it is
// and the caller should stop what needed it closed.
bool ClosePopupSearchWindow() {
    TMainCommandServices& s = MainCommandServices();
    if (!s.PopupSearchWindowExists()) return true;
    if (!s.PopupSearchWindowCloseQuery()) return false;
    s.ClosePopupSearchWindow();
    return true;
}

void DeletePopupSearchWindow() { MainCommandServices().DeletePopupSearchWindow(); }

// The null file makes the first call only show the window. The text goes in next, and the window
// is brought to the front last, with the new text in place.
void SendTextToPopupSearchWindow(const char16_t* text) {
    OpenPopupSearchWindowAt(nullptr, -1, 0, -1);
    if (TUIMain* main = UIMain()) main->SetPopupText(text);
    MainCommandServices().ForcePopupSearchWindowForeground();
}

void OpenPSBookmarkShared() {
    // Only the step from 0 to 1 names the file. With two users the count runs 1, 2, 1, 0: the
    // first open sets the file and the last close releases it, while the steps between change only
    // the count.
    if (g_psBookmarkUsers++ == 0) MainCommandServices().SetTextBookmarkFile(AppProfile().GetBookmarkFilePath().c_str());
}

void ClosePSBookmarkShared() {
    // A close without an open leaves the count at 0, so that the next open
    // still names the file.
    if (g_psBookmarkUsers <= 0) return;
    if (--g_psBookmarkUsers == 0) MainCommandServices().ReleaseTextBookmarkFile();
}

int PSBookmarkUsers() { return g_psBookmarkUsers; }

bool IsWebWindowVisible() { return MainCommandServices().WebWindowVisible(); }

// Read afresh: the options dialog and other processes change it.
bool WebWindowOn() { return AppProfile().ReadInteger(u"Common", u"WebWindow", 1) != 0; }

// False when the setting turns the window off, even if it is still showing. An empty word only
// shows the window; otherwise the answer is that of the search.
bool OpenWebWindow(const char16_t* word) {
    if (!WebWindowOn()) return false;
    TMainCommandServices& s = MainCommandServices();
    s.ShowWebWindow();
    if (word && *word) return s.WebWindowSearch(word);
    return true;
}

// Unlike OpenWebWindow this does not bring the window up: the word is searched only if the window
// is on and already visible.
void WebSearchInWindow(const char16_t* word) {
    if (WebWindowOn() && IsWebWindowVisible()) MainCommandServices().WebWindowSearch(word);
}

void CloseWebWindow() {
    if (IsWebWindowVisible()) MainCommandServices().CloseWebWindow();
}

namespace {
TWordTestCommands g_wordTests;
}  // namespace

QARN_SEAM("TWordTestCommands.group", [] { return g_wordTests.group == nullptr; });
QARN_SEAM("TWordTestCommands.history", [] { return g_wordTests.history == nullptr; });
QARN_SEAM("TWordTestCommands.bookmark", [] { return g_wordTests.bookmark == nullptr; });

// Replaces all three commands together. A member left null makes its word test do nothing, since
// the default services test each pointer before the call.
void SetWordTestCommands(const TWordTestCommands& commands) { g_wordTests = commands; }

void TMainCommandServices::ExecWordTest(QWidget* owner, bool flag) {
    if (g_wordTests.group) g_wordTests.group(owner, flag);
}

void TMainCommandServices::ExecWordTestBookmark(QWidget* owner) {
    if (g_wordTests.bookmark) g_wordTests.bookmark(owner);
}

void TMainCommandServices::ExecWordTestHistory(QWidget* owner) {
    if (g_wordTests.history) g_wordTests.history(owner);
}

void ExecWordTest(QWidget* owner) { MainCommandServices().ExecWordTest(owner, false); }
void ExecWordTestBookmark(QWidget* owner) { MainCommandServices().ExecWordTestBookmark(owner); }
void ExecWordTestHistory(QWidget* owner) { MainCommandServices().ExecWordTestHistory(owner); }

bool ShowBookmarkDialog(QWidget* owner) { return MainCommandServices().ShowBookmarkDialog(owner); }

void SetBookmarkFileName() { NameBookmarkFile(); }

void SaveBookmarksIfModified() {
    // Bookmarks without a file name are not saved, and their changes stay in memory only.
    if (BookmarkMan().modified() && !BookmarkMan().GetFileName().IsEmpty()) BookmarkMan().SaveIfModified();
}

// --- notices --------------------------------------------------------------

void NoticeClick(QWidget* owner, int slot, uint32_t id) {
    // Slots 2 and 4 clear their notice here. Slots 0 and 3 leave that to the function they call,
    // and slot 1 leaves everything to the services. The id matters only to slot 2, and an unknown
    // slot is ignored.
    TUIMain* main = UIMain();
    switch (slot) {
        case 0:
            ShowBrokenDicDialog(owner);
            break;
        case 1:
            MainCommandServices().InetNoticeAction();
            break;
        case 2:
            // Cleared before the message is shown, so that a notice set while the message is open
            // is not wiped afterwards.
            if (main) main->SetNotice(0, 2);
            MainCommandServices().ShowWebSearchMessage(MainWidget(), id);
            break;
        case 3:
            ShowDicVersionList(owner);
            break;
        case 4:
            if (main) main->SetNotice(0, 4);
            if (main) main->SearchLastWord();
            break;
        default:
            break;
    }
}

void ShowBrokenDicDialog(QWidget* owner) {
    TUIMain* main = UIMain();
    // A copy, so the path asked about is also the one checked, even if the form's path changes
    // while the dialog is open.
    const __tnstrW path = main ? main->Form()->BrokenDicPath() : __tnstrW();
    // Leaving and cancelling both end here with the notice still in place, so the user can click
    // it again later.
    if (MainCommandServices().ShowBrokenDicDialog(owner, path.c_str()) != 0) return;
    if ((main = UIMain()) == nullptr) return;
    main->SetNotice(0, 0);
    // The check reads the file alone: the group's copy closes first.
    main->CheckDictionary(path.IsEmpty() ? nullptr : path.c_str());
}

void ShowDicVersionList(QWidget* owner) {
    TUIMain* main = UIMain();
    // Cleared at once, so the notice is gone even if there is no selected group, no news or the
    // user installs nothing.
    if (main) main->SetNotice(0, 3);
    const char16_t* group = AppGroups().GetSelName();
    if (!group) return;
    // A check of its own, separate from the idle one in g_dicCheck. It is never started as a
    // thread: CheckGroups is called directly, and the object is deleted when the function returns.
    std::unique_ptr<TDicVupNotify> check(MainCommandServices().NewDicVersionCheck());
    if (!check) return;
    TDicVupNotify::NewsMap news;
    check->CheckGroups(group, news);
    if (news.empty()) return;
    tnstrW_vec install;
    // Installing needs both a confirmed list and at least one entry in it. The main window is
    // looked up again because the list ran in between.
    if (MainCommandServices().ShowDicVupList(owner, news, &install) && install.Count() > 0)
        if ((main = UIMain()) != nullptr) main->InstallDictionaries(install);
}

// --- version checks -------------------------------------------------------

bool StartVersionCheck() {
    // One check at a time: while the object exists, even with its thread ended, a further start
    // answers false. FinishVersionChecks makes room for a new one.
    if (g_programCheck) return false;
    g_programCheck = MainCommandServices().NewProgramVersionCheck();
    return g_programCheck && g_programCheck->Start();
}

void VersionCheckNotify(QWidget* owner) {
    if (g_programCheck) g_programCheck->ShowNotice(owner);
}

// True when the check has stopped or there is none. It waits at most 150 rounds of 20 ms, about 3
// seconds, plus the time the handled events take. Because events are handled here, other commands
// can run during the wait, so callers first clear the global pointer to the check.
bool WaitVersionCheck(TVupNotifyCommon* check) {
    if (!check) return true;
    check->RequestStop();
    for (int i = 0; i < 150 && check->IsRunning(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !check->IsRunning();
}

// Takes over the check, so the caller must not use the pointer afterwards. An idle check is
// deleted now; a busy one is kept in g_retired, so that the GUI thread does not have to wait for
// it.
void DisposeVersionCheck(TVupNotifyCommon* check) {
    if (!check) return;
    if (!check->IsRunning()) {
        delete check;
        return;
    }
    DebugTrace("version check still busy: deleted when its thread ends");
    g_retired.push_back(check);
    ScheduleReap();
}

void ReapVersionChecks() {
    for (auto it = g_retired.begin(); it != g_retired.end();) {
        if ((*it)->IsRunning()) {
            ++it;
            continue;
        }
        delete *it;
        // erase() gives the next element, so the iterator moves on by itself only when a check is
        // kept.
        it = g_retired.erase(it);
    }
    ScheduleReap();
}

int PendingVersionChecks() { return static_cast<int>(g_retired.size()); }

void FinishVersionChecks() {
    if (g_programCheck) {
        TVupNotifyCommon* check = g_programCheck;
        // Cleared before the wait, which handles events: the About box or VersionCheckNotify then
        // finds no check instead of one that is about to be deleted.
        g_programCheck = nullptr;
        WaitVersionCheck(check);
        DisposeVersionCheck(check);
    }
    ReleaseDicVersionCheck(true);
}

void RequestDicVersionCheck() { g_dicCheckRequested = true; }

// Moves one request forward a step at each idle call. The first call makes and starts the check,
// later calls return while it runs, and the first one after its end looks at the result, sets the
// notice if there is news, and deletes the check. It never blocks on the thread, and without a
// request it does nothing.
void DicVersionCheckIdle() {
    if (!g_dicCheckRequested) return;
    if (!g_dicCheck) {
        g_dicCheck = MainCommandServices().NewDicVersionCheck();
        if (!g_dicCheck) {
            // With no check to be had the request is dropped, or each idle call would try again.
            g_dicCheckRequested = false;
            return;
        }
        g_dicCheck->Start();
        return;
    }
    if (g_dicCheck->IsRunning()) return;
    if (const char16_t* group = AppGroups().GetSelName()) {
        TDicVupNotify::NewsMap news;
        g_dicCheck->CheckGroups(group, news);
        if (!news.empty())
            if (TUIMain* main = UIMain()) main->SetNotice(0x100000C5, 3);
    }
    // The thread has ended by now, so this deletes the check at once and the next request starts
    // with a new one.
    ReleaseDicVersionCheck(false);
    g_dicCheckRequested = false;
}

// With wait the check is always let go: stopped and deleted, or retired if it outlasts the wait.
// Without wait a running check is left in place for a later call.
void ReleaseDicVersionCheck(bool wait) {
    if (!g_dicCheck) return;
    if (wait) {
        TDicVupNotify* check = g_dicCheck;
        g_dicCheck = nullptr;
        WaitVersionCheck(check);
        DisposeVersionCheck(check);
        return;
    }
    if (g_dicCheck->IsRunning()) return;
    delete g_dicCheck;
    g_dicCheck = nullptr;
}

TVupNotifyCommon* ProgramVersionCheck() { return g_programCheck; }

void FinishMainCommands() {
    // Must come first: a check that outlasts its wait is moved to g_retired, and the loop below
    // then deletes it.
    FinishVersionChecks();
    // The destructor stops and joins a thread that is still running.
    for (TVupNotifyCommon* check : g_retired) {
        check->RequestStop();
        delete check;
    }
    // A reaping timer may still be pending; it must find an empty list and not pointers to deleted
    // checks.
    g_retired.clear();
}

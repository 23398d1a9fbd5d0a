// The main window's commands: what its menus, timers, idle steps and private
// messages run when the work opens one of the program's windows or dialogs,
// or involves several parts of the program (importing a dropped dictionary,
// bringing an automatic reverse dictionary up to date, the notices of the
// status row, the version checks, the About box).
//
// The commands reach the main window through the adapter (UIMain()) or the
// owner they are given. The windows and dialogs of other parts of the
// program are reached through TMainCommandServices; its defaults open
// nothing and answer "not done", for a program or test that leaves a part
// out. The program installs its own services in its composition root, and
// its wiring check names every member whose default it left in place.
//
// Modal dialogs: the command creates the dialog with the owner, runs it and
// deletes it before it returns. While one of the options, label editor,
// clipboard history, shared-dictionary status or About kind is open, its Open...Dialog() accessor names it (without
// owning it); other code may clear the name (ForgetOpenDialog), and the
// command then still deletes the dialog it made, once.
//
// Version checks: at most one program check and one dictionary check live
// at a time. A check is never deleted while its worker thread runs: after
// the wait it is deleted at once when its thread has ended, otherwise it is
// kept aside and deleted on the GUI thread as soon as the thread ends
// (ReapVersionChecks, or at the latest FinishMainCommands).
//
// Threads: GUI thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/strings.h"
#include "wizards/dic_vup_notify.h"

class Dictionary;
class MultiQarn;
class QDialog;
class QObject;
class QWidget;
class TSquareIF;
class TVupNotifyCommon;

// The options dialog as the commands use it.
class TOptionsDialogSeam {
public:
    virtual ~TOptionsDialogSeam() = default;
    virtual QDialog* Dialog() = 0;
    virtual int StartPage() const = 0;
    virtual void SetStartPage(int page) = 0;
    // The pages reach the main window through the adapter.
    virtual void ConnectPages() {}
};

// The parts of the program that the commands open or ask. A default that
// opens nothing stands for a part left out (each has its seam probe).
class TMainCommandServices {
public:
    virtual ~TMainCommandServices() = default;

    // Dictionary wizards (mode 0 settings, 1 install a list, 2 a
    // configuration file) and the migration from the older edition.
    virtual int ExecDicWizard(QWidget* /*owner*/, int /*mode*/, const tnstrW_vec* /*list*/, const char16_t* /*file*/) {
        return 0;
    }
    virtual bool ExecW32Wizard(QWidget* /*owner*/) { return false; }
    // Whether the older edition's settings exist to migrate from.
    virtual bool HasOlderEditionProfile() { return false; }

    // Modal dialogs, made for the command (null: none to show).
    // By default the dialog of the installed maker (SetOptionsDialogMaker).
    virtual TOptionsDialogSeam* NewOptionsDialog(QWidget* owner);
    virtual QDialog* NewLabelEditDialog(QWidget* owner);  // the label editor
    virtual QDialog* NewClipHistoryDialog(QWidget* /*owner*/) { return nullptr; }
    // Null when the active page has no shared-dictionary manager.
    virtual QDialog* NewInetStatusDialog(QWidget* /*owner*/, bool /*withFlags*/) { return nullptr; }
    virtual bool HasInetDictionary() { return false; }
    // The broken-dictionary choice: the option chosen (0 first), -1 cancel.
    virtual int ShowBrokenDicDialog(QWidget* owner, const char16_t* path);
    // The newer dictionaries of a group; true with `install` filled when
    // the user chose to install them.
    virtual bool ShowDicVupList(QWidget* /*owner*/, const TDicVupNotify::NewsMap& /*news*/, tnstrW_vec* /*install*/) {
        return false;
    }

    // Vocabulary tests: the installed commands (SetWordTestCommands).
    virtual void ExecWordTest(QWidget* owner, bool flag);
    virtual void ExecWordTestBookmark(QWidget* owner);
    virtual void ExecWordTestHistory(QWidget* owner);

    // The Popup Search Window (a modeless single window).
    virtual bool PopupSearchWindowVisible() { return false; }
    virtual void ShowPopupSearchWindow() {}  // open, or bring to the top
    virtual bool PopupSearchWindowOpenFile(const char16_t* /*file*/) { return false; }
    virtual void PopupSearchWindowGotoLine(int /*line*/, int /*offset*/) {}
    virtual void PopupSearchWindowGotoPosition(int /*position*/) {}
    virtual bool PopupSearchWindowExists() { return false; }
    virtual bool PopupSearchWindowCloseQuery() { return true; }
    virtual void ClosePopupSearchWindow() {}
    virtual void DeletePopupSearchWindow() {}
    virtual void ForcePopupSearchWindowForeground() {}
    // The window when it exists (not opened here), its current editor
    // control, and a text put into that editor with its reading-speed
    // measurement restarted.
    virtual QObject* PopupSearchWindowHandle() { return nullptr; }
    virtual QObject* PopupSearchWindowEditor() { return nullptr; }
    virtual void SetPopupSearchWindowText(const char16_t* /*text*/) {}

    // The search-history and word-bookmark dialogs (modeless single
    // windows): open, or bring to the top; the bookmark dialog's answer is
    // whether it shows.
    virtual void ShowHistoryDialog(QWidget* owner);
    virtual bool ShowBookmarkDialog(QWidget* owner);

    // The web search window and the web services.
    virtual bool WebWindowVisible() { return false; }
    virtual void ShowWebWindow() {}
    virtual bool WebWindowSearch(const char16_t* /*word*/) { return false; }
    virtual void CloseWebWindow() {}
    virtual std::vector<QString> WebSearchSites() { return {}; }
    virtual void WebSearch(int /*site*/, const char16_t* /*word*/) {}
    virtual void ShowWebSearchMessage(QWidget* /*owner*/, uint32_t /*id*/) {}
    virtual void CloudTranslate(QWidget* /*owner*/, const char16_t* /*text*/) {}
    // The shared dictionaries' notice action (notice slot 1).
    virtual void InetNoticeAction() {}

    // The text bookmarks of the Popup Search Window: the file the first
    // user sets, released by the last.
    virtual void SetTextBookmarkFile(const char16_t* /*path*/) {}
    virtual void ReleaseTextBookmarkFile() {}

    // Rebuilds the reverse entries of `source` into `destination`.
    virtual bool UtyWaeiExecute(Dictionary* /*source*/, Dictionary* /*destination*/) { return false; }

    // The hot-key set: pending while the 64-bit hook host has not announced
    // itself; Reinstall switches the report-all mode for the main window.
    virtual bool HotKeysPending() { return false; }
    virtual void ReinstallHotKeys(bool /*reportAll*/) {}

    // The clipboard capture: its mode bits; SetAutoMode sets the target
    // bits 0x420 (0 the main window, 0x400 the pop-up); RegisterAgain puts
    // it into the viewer chain again. Kept here until the capture exists.
    virtual uint32_t CaptureMode() { return captureMode_; }
    virtual void SetCaptureMode(uint32_t mode) { captureMode_ = mode; }
    virtual void SetAutoMode(uint32_t target) { captureMode_ = (captureMode_ & ~0x420u) | (target & 0x420u); }
    virtual void CaptureRegisterAgain() {}

    // The word-list view's object commands (file link 122, embedded file
    // 521, object 121, paste 254, paste a link 255, paste as 270) and what
    // the clipboard offers for them.
    virtual bool ViewCommand(TSquareIF* /*page*/, int /*command*/) { return false; }
    virtual bool ClipboardHasObject() { return false; }
    virtual bool ClipboardHasLink() { return false; }

    // Version checks (the tests give their own).
    virtual TVupNotifyCommon* NewProgramVersionCheck();
    virtual TDicVupNotify* NewDicVersionCheck();

private:
    uint32_t captureMode_ = 0;
};

// The options dialog the default services make; none until the program
// installs its maker at start-up.
using OptionsDialogMaker = TOptionsDialogSeam* (*)(QWidget* owner);
void SetOptionsDialogMaker(OptionsDialogMaker maker);

// The installed services (never null); Set answers the previous ones and
// takes no ownership (null: the defaults again).
TMainCommandServices& MainCommandServices();
TMainCommandServices* SetMainCommandServices(TMainCommandServices* services);

// --- dialogs and windows ------------------------------------------------
void ShowHistoryDialog(QWidget* owner);
bool OpenEditHistoryFile(QWidget* owner, const char16_t* path);
int RunDicWizard(QWidget* owner, int mode, const tnstrW_vec* list, const char16_t* file);
// Start page from the kind: 0 page 0 (kept when 1 to 5), 1 page 6, 2 page
// 8, 3 page 12, other kinds unchanged.
int OptionsStartPage(int kind, int remembered);
int ShowOptionsDialog(QWidget* owner, int kind);
void ShowLabelEditDialog(QWidget* owner);
void ShowClipHistoryDialog(QWidget* owner);
void ShowInetStatus(QWidget* owner, bool withFlags);
bool RunMigrationWizard(QWidget* owner);
int ShowAboutDialog(QWidget* owner, bool showHelp);

QDialog* OpenOptionsDialog();
QDialog* OpenLabelEditDialog();
QDialog* OpenClipHistoryDialog();
QDialog* OpenInetStatusDialog();
QDialog* OpenAboutDialog();
// Clears whichever name names `dialog`.
void ForgetOpenDialog(QDialog* dialog);

bool NewSearchPage();
void CloseSearchPage();
bool IsPopupSearchWindowVisible();
// line >= 0: that paragraph with `offset` as its column; else position >= 0.
bool OpenPopupSearchWindowAt(const char16_t* file, int line, int offset, int position);
bool ClosePopupSearchWindow();
void DeletePopupSearchWindow();
void SendTextToPopupSearchWindow(const char16_t* text);
void OpenPSBookmarkShared();
void ClosePSBookmarkShared();
int PSBookmarkUsers();
bool IsWebWindowVisible();
// Common\WebWindow (on by default).
bool WebWindowOn();
bool OpenWebWindow(const char16_t* word);
void WebSearchInWindow(const char16_t* word);
void CloseWebWindow();
void ExecWordTest(QWidget* owner);
void ExecWordTestBookmark(QWidget* owner);
void ExecWordTestHistory(QWidget* owner);
// The vocabulary tests' entry points that the default services run (null:
// none yet), installed by the vocabulary test at start-up.
struct TWordTestCommands {
    void (*group)(QWidget* owner, bool wizard) = nullptr;
    void (*history)(QWidget* owner) = nullptr;
    void (*bookmark)(QWidget* owner) = nullptr;
};
void SetWordTestCommands(const TWordTestCommands& commands);
bool ShowBookmarkDialog(QWidget* owner);
void SetBookmarkFileName();
void SaveBookmarksIfModified();

// --- notices ------------------------------------------------------------
void NoticeClick(QWidget* owner, int slot, uint32_t id);
void ShowBrokenDicDialog(QWidget* owner);
void ShowDicVersionList(QWidget* owner);
// The structure and block checks of a native dictionary (null: the one the
// backup service named broken); shows the result; true when sound.
bool CheckDictionaryFiles(QWidget* owner, const char16_t* path);

// --- dictionaries -------------------------------------------------------
uint32_t GetDicLanguage(const char16_t* path);
uint32_t GetGroupLanguage(int group);
bool CreateUserDictionary(const char16_t* path, uint32_t language);
bool ImportDroppedFile(QWidget* owner, const char16_t* path);
void EvDicEdit(MultiQarn* group, int number);

// --- version checks -----------------------------------------------------
// Answers whether the notice step (tmVupNotify) should be armed.
bool StartVersionCheck();
// The tmVupNotify step: the check's notice with the main window as owner.
void VersionCheckNotify(QWidget* owner);
// Close query: waits for both checks and lets them go.
void FinishVersionChecks();
// Tells the check to finish and waits at most 150 x 20 ms with messages
// handled; true when its thread has ended.
bool WaitVersionCheck(TVupNotifyCommon* check);
// Deletes a check now when its thread has ended, else once it has.
void DisposeVersionCheck(TVupNotifyCommon* check);
void ReapVersionChecks();
int PendingVersionChecks();
void RequestDicVersionCheck();
// The idle step of the dictionary check.
void DicVersionCheckIdle();
void ReleaseDicVersionCheck(bool wait);
TVupNotifyCommon* ProgramVersionCheck();
// End of the run: every check kept aside is waited for and deleted.
void FinishMainCommands();

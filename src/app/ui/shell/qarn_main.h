// TQarnMain: the program's main window. Top to bottom: the word row
// (pnlWordBase: the " WORD" caption, the word input cbWord and btnSearch),
// the status row (pnlStatus: lbMessage, lbWarning, lbMessageR, btnAutoSrch,
// the group selector cbDicGroup and the progress strip), and pnlSquare with
// the word-list pages (TSquareFrame). Above them the menu bar, whose
// submenus that need an open group are enabled only while one is open.
//
// The window is found by other programs through its window-message
// endpoint of class "TQarnMain.UnicodeClass", opened at construction. It
// shows one dictionary group at a time (the profile's selected group):
// typing into cbWord runs the active page's incremental search; the idle
// handler steps the pages and the background work; the first idle applies
// the start-up parameters and gives them back, which frees the start-up
// lock.
//
// It answers the group searches as TMainSearch (its active page): the
// history and bookmark word searches run with the stored history-search
// settings, and a browser output opens its file, or tells that nothing was
// found. It is the backup service's owner (a damaged copy shows the warning
// of slot 0).
//
// FormCreate starts the search history and bookmarks and installs the
// window for them; the idle steps write what they queued while no page
// searches; ShutdownForm writes the rest and uninstalls the window.
//
// Closing: with the tray setting on, a close hides the window into the tray
// (minimises it where the desktop has no tray) unless the close is forced;
// otherwise the pages are asked, the settings saved and the window closes.
// ShutdownForm (after the message loop) closes the endpoint and clears the
// adapter's global before the parts go, so that messages still queued for
// the window are dropped.
//
// Ownership: the window owns its widgets, the page frame, the word input,
// the adapter (TUIMain), the backup service and the endpoint.
// Threads: GUI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>

#include "app/ui/qarn_app_vcl.h"
#include "app/ui/shell/hook_keys.h"
#include "conversion/dic_backup.h"
#include "groups/main_search.h"
#include "platform/desktop.h"
#include "platform/winmsg_endpoint.h"

class DicGroup;
class MultiQarn;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QImage;
class QWheelEvent;
class QPushButton;
class TQarnMainAdapter;
class IWordEdit;
class TRegKey;
class TSquareFrame;
class TInitialParams;
class TSquareIF;
class TMainMessages;
class TMainMenus;

// The search commands' dialogs of the windows made from now on; until the
// program installs its forms (and in tests that install none) every
// dialog answers "cancelled". Not owned; it outlives the windows.
void SetMainSearchDialogs(TSearchDialogs* dialogs);

class TQarnMain : public QMainWindow, public TMainSearch, public TDicBackupOwner, public TQarnMainForm {
    Q_OBJECT
public:
    static constexpr int kWarningSlots = 6;
    static constexpr int kAllSlots = 6;
    // Message texts of the window.
    static constexpr uint32_t kMsgOpeningGroup = 0x100002B4;
    static constexpr uint32_t kMsgEmptyTip = 0x10000298;
    static constexpr uint32_t kMsgNoMatch = 0x100002AC;
    static constexpr uint32_t kMsgBrokenDic = 0x100000C0;
    static constexpr uint32_t kMsgNoDefaultDictionary = 0x100001F7;
    static constexpr uint32_t kMsgStartupQuestion = 0x100000BA;

    // `backupFolder` empty: the profile's backup folder.
    explicit TQarnMain(QWidget* parent = nullptr, const char16_t* backupFolder = nullptr);
    ~TQarnMain() override;

    // What follows construction before the window shows, and the first
    // idle; the program calls them in this order (tests too).
    void FormCreate();
    void FormShow();
    void FirstIdle();
    // The idle handler: true when done.
    bool Idle();
    bool FirstIdleDone() const { return firstIdleDone_; }

    // TQarnMainForm.
    QWidget* Widget() override { return this; }
    WindowHandle Handle() override { return endpoint_.Handle(); }
    void ShutdownForm() override;
    int WordMaxHistory() const override;
    bool SetWordMaxHistory(int maximum) override;
    bool SimulateInputWord(std::u16string text, int position, bool longest) override;
    void QueueClipWordEdit(const char16_t* word, const Japa* entry) override;
    bool RequestPopupSearch(const char16_t* text) override;
    __tnstrW BrokenDicPath() const override;
    void ApplyAltEnter() override;

    // TSearchUI.
    TSquareSearchIF* GetView() override;
    void SearchWithOutput(SrchOut* output, QWidget* owner, bool bookmarks) override;
    void PrepareFuzzy(__tnstrW& pattern) override;

    // TDicBackupOwner.
    void ShowBrokenDicNotice() override;

    // Groups.
    void FillGroupSelector() override;
    void SelectGroup(int index) override;
    void SelectGroupByName(const char16_t* name);
    bool OpenGroup(const DicGroup& group);
    bool ReopenGroupKeepWord(const DicGroup& group);
    bool TempClose(bool ask) override;
    // With `ownGroup` the view's own group, else the selected one.
    bool TempReopen(bool ownGroup) override;
    void SyncGroupSelector();
    void LoadGroupSettings(const char16_t* name) override;
    void SaveGroupSettings();
    bool IsGroupOpen() const;
    void EnableGroupMenus(bool on);

    // Status row.
    void ShowMessage(const char16_t* text, int elapsed, int number, int percent);
    void ShowMessageId(uint32_t id, int elapsed, int number, int percent);
    // The progress strip of the status row: a percentage; -1 hides it.
    void ShowProgress(int percent);
    // tmWebSearchCountUpdater: the sites the page's web search still asks,
    // as progress; once none is left the page lets the count go.
    void UpdateWebSearchProgress();
    void ClearMessage();
    void SetWarning(uint32_t id, int slot);
    void SetRightStatus(uint32_t id, int count, int total);
    void ShowStatusRow(bool visible);
    void OnViewPositionChanged();
    int WarningSlot() const { return warnSlot_; }

    // Word input.
    void OnWordChanged(bool search);
    void SetWordAndSearch(const char16_t* text, bool search) override;
    void ClearWordInput(bool commit);
    bool EscHandling();
    bool KeyCommand(int key, Qt::KeyboardModifiers shift);
    void RelatedSearch();
    void RecallWord();
    void CmdSubSearch(const char16_t* text);
    void CmdStopSubSearch();
    void CycleCase();
    void ConvertSpecial();

    // Saved state and the tray.
    void LoadWindowSettings();
    void SaveWindowSettings();
    void SetTrayIcon(bool on);
    void ApplyTrayIconSetting();
    bool TrayInUse() const { return trayInUse_; }
    void SetAlwaysOnTop(bool on);
    void SetMenuHidden(bool hidden);
    bool MenuHidden() const { return menuHidden_; }
    // Restores the window, brings it to the foreground and activates it;
    // the pop-ups' Z-order guard lets it rise meanwhile (its activation
    // counter stays raised for kActivationSettleMs).
    static constexpr int kActivationSettleMs = 300;
    bool BringToFront();
    void MarkViewChanged() { viewRefreshPending_ = true; }
    void ApplyPendingViewRefresh();
    // A close that really closes (the tray's exit, the session's end).
    void ForceClose();

    // The message dispatch (main_messages.h); null after the shut-down.
    TMainMessages* Messages() const { return messages_.get(); }
    // The rows the view settings page shows or hides; Get answers whether
    // the message bar is shown (visible, not only for the time being).
    using UIState = TMainUIState;
    bool GetUIState(UIState* state) const;
    void SetUIState(const UIState& state);

    // Power (qarn_main_state.cpp). While suspended the idle work and the
    // backup do nothing; QuerySuspend is false when the page will not stop.
    void Suspend();
    void Resume();
    bool QuerySuspend();
    // The clipboard capture brought the window up over `below`, taking the
    // foreground from `foreground`; with bit 0x200 of `captureMode` Esc
    // gives both back.
    void NoteBroughtUpByCapture(DesktopWindow below, DesktopWindow foreground, uint32_t captureMode) override;
    bool BroughtUpByCapture() const { return broughtUpByCapture_; }
    // A key typed in another program, from the keyboard hook (virtual key,
    // the hook's modifier mask).
    void HookKey(int virtualKey, int mask);
    const THookKeyBuffer& HookKeys() const { return hookKeys_; }

    // Search history and bookmarks (qarn_main_idle.cpp): message 0x802B
    // marks the history pending; the idle step writes it.
    static constexpr uint32_t kMsgHistoryPending = 0x802B;
    void OnHistoryPending() { historyPending_ = true; }
    bool HistoryPending() const { return historyPending_; }
    // Ctrl+V: with a group open and a picture on the clipboard, the picture
    // goes to the entry of the input's word; otherwise (or when that fails)
    // the clipboard's text is pasted into the input.
    void PasteIntoWord();

    // The menus, actions and their timers (qarn_main_menus.h).
    TMainMenus* Menus() const { return menus_; }
    TSquareFrame* Frame() const { return frame_; }
    TSquareIF* ActivePage() const override;
    IWordEdit* WordEdit() const { return wordEdit_.get(); }
    QComboBox* WordBox() const { return cbWord_; }
    TDicBackupImpl* Backup() const { return backup_.get(); }
    QTimer* BackupTimer() const { return tmBackup_; }
    QSystemTrayIcon* Tray() const { return trayIcon_; }
    const std::array<uint32_t, kWarningSlots>& Warnings() const { return warnings_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class TMainMessages;
    friend class TMainMenus;
    // qarn_main_idle.cpp.
    void StartHistoryWork();
    void StopHistoryWork();
    void CloseHistoryWindows();
    void IdleBackgroundSteps();
    void GroupBackgroundStep();
    // qarn_main_groups.cpp: the first idle's About box, Popup Search
    // Window and missing-dictionary question; false when the question was
    // cancelled (the window closes, nothing more is applied).
    bool ApplyStartupWindows(const TInitialParams& params);
    // qarn_main_state.cpp.
    void OnAppActivation(bool active);
    void GiveBackForeground();
    bool WheelCommand(int delta, Qt::KeyboardModifiers shift);
    void BuildLayout();
    void BuildMenus();
    void BuildTimers();
    bool CloseQuery();
    void RebuildRightStatus();
    void MinimiseToTrayOrTaskbar();
    void OnGroupSelectorActivated(int index);
    void OnWordClearTimer();
    void OnWordChangedTimer();
    void OnBackupTimer();
    int64_t OnWindowMessage(const WindowMessage& message, std::vector<uint8_t>& reply);
    bool ListDropped() const;

    // Widgets (named as their object names).
    QWidget* pnlWordBase_ = nullptr;
    QLabel* pnlWordCaption_ = nullptr;
    QWidget* pnlWord_ = nullptr;
    QComboBox* cbWord_ = nullptr;
    QPushButton* btnSearch_ = nullptr;
    QWidget* pnlStatus_ = nullptr;
    QLabel* lbMessage_ = nullptr;
    QLabel* lbMessageR_ = nullptr;
    QLabel* lbWarning_ = nullptr;
    QToolButton* btnAutoSrch_ = nullptr;
    QComboBox* cbDicGroup_ = nullptr;
    QWidget* pnlProgress_ = nullptr;
    QWidget* pnlProgressBar_ = nullptr;
    QWidget* pnlSquare_ = nullptr;
    QMenu* pmAutoSearch_ = nullptr;
    QMenu* pmTaskTray_ = nullptr;
    QAction* miTrayExit_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    std::vector<QAction*> groupMenus_;
    QTimer* tmWordChanged_ = nullptr;
    QTimer* tmWordClear_ = nullptr;
    QTimer* tmWebSearchCountUpdater_ = nullptr;
    QTimer* tmCloseReq_ = nullptr;
    QTimer* tmBackup_ = nullptr;
    TMainMenus* menus_ = nullptr;  // a child object

    // Owned parts. ShutdownForm closes the endpoint and unregisters the
    // adapter first, then frees the pages, the backup service and the
    // adapter; the word input goes with the window.
    TSquareFrame* frame_ = nullptr;  // a child widget of pnlSquare
    std::unique_ptr<IWordEdit> wordEdit_;
    std::unique_ptr<TDicBackupImpl> backup_;
    std::unique_ptr<TQarnMainAdapter> adapter_;
    WindowEndpoint endpoint_;
    std::unique_ptr<TMainMessages> messages_;
    bool shutDown_ = false;

    // State.
    bool appActive_ = true;
    bool formActive_ = false;
    bool trayInUse_ = false;
    bool forcedClose_ = false;
    bool alwaysOnTop_ = false;
    bool menuHidden_ = false;
    bool viewRefreshPending_ = false;
    bool firstIdleDone_ = false;
    bool inIdle_ = false;
    bool counting_ = true;
    bool settingText_ = false;
    bool statusTemporary_ = false;
    bool activeReverse_ = false;
    int emptyCount_ = 0;
    int ctrlKeyUps_ = 0;
    int tabToggleStamp_ = -1;
    bool ctrlHeld_ = false;  // the page heard of the Ctrl press being held
    int warnSlot_ = -1;
    std::array<uint32_t, kWarningSlots> warnings_{};
    uint32_t rightId_ = 0;
    int rightCount_ = -1;
    int rightTotal_ = -1;
    int number_ = -1;
    int elapsed_ = -1;
    std::unique_ptr<TRegKey> groupKey_;
    uint32_t groupUniq_ = 0;
    std::u16string lastWord_;

    bool broughtUpByCapture_ = false;
    uint32_t captureMode_ = 0;
    DesktopWindow prevBelow_ = 0;
    DesktopWindow prevForeground_ = 0;
    THookKeyBuffer hookKeys_;
    bool historyPending_ = false;
    bool historyStarted_ = false;
};

// Set while the machine sleeps (between Suspend and Resume).
bool IsAppSuspended();
// How far the group's background step has got, 0 to 5 (the suspend trace
// prints it).
int IdleProgressMarker();
// The group's background work of an idle step, for at most `milliseconds`
// (the shared dictionaries install theirs); `marker` is advanced 1 to 5
// along the way. By default there is none.
using GroupIdleStep = void (*)(MultiQarn* group, int milliseconds, int* marker);
GroupIdleStep SetGroupIdleStep(GroupIdleStep step);
// Adds a picture to the entry of `word` in the group (the entry editor
// installs it); false when it did not. By default there is none.
using PicturePaster = bool (*)(QWidget* owner, MultiQarn* group, const char16_t* word, const QImage& picture);
PicturePaster SetPicturePaster(PicturePaster paster);

// TMainMenus: the main window's commands as the user reaches them - the
// menu bar MainMenu with its submenus, the window-wide actions of
// ActionList (keys without menu items), the automatic-search button and
// its menu pmAutoSearch, the warning label, and the timers tmVupNotify,
// tmTlogInitRequest and tmCBRefresh.
//
// Every item is a QAction whose object name is the item's name; captions
// mark Qt mnemonics with "&". The item actions are also actions of the
// window itself, so that their keys work while the menu bar is hidden and
// before a submenu was ever opened; a handler therefore checks its own
// conditions, and the enabling and showing of the items is worked out when
// a submenu opens (Update*) and by the group state (the window's
// EnableGroupMenus). In the word input, the keys of these actions win over
// the input's own editing keys (Ctrl+X, Ctrl+E, Ctrl+V...).
//
// Search anywhere: the switch answers false while the hot-key set still
// waits for its hook host; IdleStep then tries again.
//
// Ownership: owned by the window; the actions, menus and timers are the
// window's children. Threads: GUI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

class QAction;
class QMenu;
class QTimer;
class TQarnMain;
class TSquareIF;

class TMainMenus : public QObject {
public:
    explicit TMainMenus(TQarnMain* form);
    // The menu bar, the actions and the timers (once, at construction).
    void Build();
    // Form creation: the stored switches and the program version check.
    void FormCreated();
    // An idle step: a pending search-anywhere switch, the dictionary check.
    void IdleStep();

    QAction* Action(const std::string& name) const;
    QMenu* Menu(const std::string& name) const;

    // What a submenu shows when it opens.
    void UpdateEditMenu();
    void UpdateInsertMenu();
    void UpdateSearchMenu();
    void UpdateViewMenu();
    void UpdateToolsMenu();
    void UpdateWindowMenu();
    void UpdateAutoSearchMenu();
    void RebuildWebSearchMenu();
    // Common\AltEnter swaps the keys of miEditEnter and milSearchSpecial.
    void ApplyAltEnter();

    bool SetDokoSearch(bool on, bool fromMenu);
    bool DokoSearch() const { return dokoSearch_; }
    // The menu item's command: hides or shows the menu bar. Hiding it from
    // the menu first shows how to get it back; from its key (Alt+M, so Alt
    // is held) it does not.
    void ToggleMenuBar(bool fromKeyboard);
    void InvertAutoSearch();
    void WarningAction();
    void MigrationCommand();
    // EditCurrentEntry (flag) of the word input: the entry editor on the
    // page's current entry (message 0x8039 with wParam 0 runs it too).
    void EditCurrentEntry(int flag);

    QTimer* VupNotifyTimer() const { return tmVupNotify_; }
    QTimer* TlogInitRequestTimer() const { return tmTlogInitRequest_; }
    QTimer* CBRefreshTimer() const { return tmCBRefresh_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* AddMenu(QMenu* parent, const char* name, const char* caption);
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* keys,
                     std::function<void()> command);
    void BuildFileMenu(QMenu* m);
    void BuildEditMenu(QMenu* m);
    void BuildSearchMenu(QMenu* m);
    // Items whose keys work whatever state their menu was last opened in:
    // the open menu shows whether they apply now, and once it closes they
    // are enabled again, their commands doing nothing when they do not.
    void EnableKeysOnClose(QMenu* m, std::initializer_list<const char*> names);
    void BuildViewMenu(QMenu* m);
    void BuildToolsMenu(QMenu* m);
    void BuildWindowMenu(QMenu* m);
    void BuildHelpMenu(QMenu* m);
    void BuildAutoSearch();
    void BuildActions();
    void BuildTimers();
    void SyncAutoSearchButton();
    void RunEntryObjects();
    void PageWalk(bool forward);
    void SearchMemoryMarks();
    bool GroupOpen() const;
    bool HistoryOn() const;
    bool Debug() const;

    TQarnMain* form_;
    std::map<std::string, QAction*> actions_;
    // The Edit menu's items that apply only to some states of the page,
    // with the test the open menu enables them by.
    std::map<std::string, std::function<bool(TSquareIF*)>> editOffered_;
    std::map<std::string, QMenu*> menus_;
    QTimer* tmVupNotify_ = nullptr;
    QTimer* tmTlogInitRequest_ = nullptr;
    QTimer* tmCBRefresh_ = nullptr;
    // The watched widgets of the window.
    QObject* wordBox_ = nullptr;
    QObject* wordLine_ = nullptr;
    QObject* wordList_ = nullptr;
    QObject* groupBox_ = nullptr;
    QObject* warning_ = nullptr;
    bool dokoSearch_ = false;
    bool dokoPending_ = false;
    bool shortcutFired_ = false;
};

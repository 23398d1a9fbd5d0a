// TPSMainForm: the Popup Search Window - a second top-level window in which
// the user reads and edits text files in tabs (each a TPopEditFrame) and
// looks words up through the pop-up search. The window owns the tabs, the
// file commands, the menus, the find command, the recent-files list and the
// adapter TUIPSMainImp through which the editors reach it.
//
// Keys handed to an open pop-up (Enter, Space, F3, F8, C, D, J, R, W) are
// taken in a ShortcutOverride filter of the application, before any menu
// shortcut fires.
//
// Ownership: at most one instance; ShowPSMainForm makes it and
// GetPSMainForm finds it (the destructor clears the pointer). The window
// owns its pages and their frames. The find settings live with the process.
// Threads: GUI thread only.
#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

#include "program/ui/ui_ps_main.h"

class QAction;
class QMenu;
class QTabWidget;
class TFileHistoryMenu;
class TPSMainForm;
class TPopEditFrame;

class TUIPSMainImp final : public TUIPSMain {
public:
    explicit TUIPSMainImp(TPSMainForm* form) : form_(form) {}
    bool IsFormActive() override;
    void ShowConfig() override;
    bool IsAutoPopup() override;
    void UpdateCaption() override;
    void SaveAs() override;

private:
    TPSMainForm* form_;
};

class TPSMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TPSMainForm(QWidget* owner = nullptr);
    ~TPSMainForm() override;

    TPopEditFrame* GetActiveEditor() const;
    TPopEditFrame* GetFreeEditor();
    TPopEditFrame* EditorAt(int page) const;
    int TabCount() const;
    // Stored positions; position -1: the one remembered for the file; a
    // null or empty file asks for one.
    bool OpenFile(const char16_t* file, int position, int length);
    void GotoLine(int line, int column);
    void GotoPosition(int position);

    TPopEditFrame* NewTab();
    bool CloseTab();
    void NextTab(bool backwards);
    bool Save();
    bool SaveAs();
    bool SaveFile(const std::u16string& name, bool ask);
    bool QuerySave();
    void NewFile();
    void UpdateTabCaption();
    void ShowGotoLine();
    void ShowBookmarkList();
    // Find: the find dialog over the process's find settings (a selection
    // goes into the pattern history first; Cancel takes it out again), then
    // the search from the end of the selection; FindNext searches again with
    // the most recent pattern. Nothing found: a beep, the selection as it
    // was. While a pop-up of the editor is open, ShowFind hands Ctrl+F to it.
    void ShowFind();
    void FindNext();
    // The reading-speed history; a file chosen there is opened and the
    // measurement starts again over it (no speed is told or recorded for
    // the moment between the open and the new start).
    void ShowWpmHistory();
    // Help topic 1312 while a pop-up of the editor is open, else 1280.
    void ShowHelp();
    static struct FindWordSettings& FindSettings();
    bool IsAutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool on) { autoPopup_ = on; }
    QTabWidget* Pages() const { return pgcEdit_; }
    TUIPSMain* Adapter() const { return adapter_.get(); }

    // What the window asks through dialogs; tests replace them. The file to
    // open (empty: cancel); the name and encoding to save under (false:
    // cancel); the go-to-line answer (false: cancel).
    struct Dialogs {
        std::function<std::u16string(QWidget*)> openFile;
        std::function<bool(QWidget*, std::u16string* name, int* code)> saveFile;
        std::function<bool(QWidget*, std::u16string* answer)> gotoLine;
    };
    static Dialogs& DialogsOf();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QAction* AddItem(QMenu* menu, const char* name, const char16_t* caption, const QKeySequence& keys,
                     std::function<void()> run);
    void RememberFile(TPopEditFrame* editor, const std::u16string& name, bool withPosition);
    TPopEditFrame* FindEditorByFile(const std::u16string& file) const;
    void FillRecentFiles();
    void WriteRecentFiles();
    // The keys an open pop-up takes from the window's shortcuts; with `hand`
    // the key goes to it.
    bool HandPopupShortcut(class QKeyEvent* key, bool hand);

    QTabWidget* pgcEdit_;
    QMenu* miReopen_ = nullptr;
    std::unique_ptr<TUIPSMainImp> adapter_;
    std::unique_ptr<TFileHistoryMenu> recent_;
    bool autoPopup_ = true;
    int tabCounter_ = 0;
    bool shown_ = false;
    bool clickPending_ = false;  // a press reached the window while inactive
};

TPSMainForm* GetPSMainForm();
TPSMainForm* ShowPSMainForm(QWidget* owner);
bool IsPSMainFormVisible();
// Deletes the window (the main window's commands).
void DeletePSMainForm();

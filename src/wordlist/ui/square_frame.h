// TSquareFrame: the word-list area of the main window. It holds the pages
// as tabs at the bottom of a page control (SquareTab), one TSquareIF per
// page, and above them the 16-pixel item bar (pnlItemBar). It creates,
// names ("Page1", "Page2"... by a serial that never goes back), orders,
// activates and closes pages, remembers the tabs and their visiting order
// in Common (TabNames, ActiveTab, TabHistory), keeps the history of
// visited pages for toggling between them, forwards the private messages
// 0x8200 to 0x8203 to the active page and owns what the pages share: the
// column layout, the pending object edits and the automatic-link setting.
//
// Invariants: Pages is in tab order (dragging a tab moves its page); at
// most one page is active, and activation always runs SetActive and then
// AfterActivate; at most 100 pages.
//
// Ownership: the frame owns its pages and the item bar; the main window's
// adapter and word input are borrowed. There is one frame in the program
// (SquareFrameWindow names it). Threads: GUI thread only.
#pragma once

#include <QWidget>

#include <memory>
#include <vector>

#include "wordlist/edit_obj_list.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/squ_view_if.h"
#include "wordlist/squ_ui_main.h"

class DicGroup;
class MultiQarn;
class QMenu;
class QTabWidget;
class Squre;
class TItemBarHdrFrame;
class TRegKey;
class TSquareIF;

class TSquareFrame : public QWidget, public SquFrameSettingsIF {
    Q_OBJECT
public:
    static constexpr int kMaxPages = 100;

    TSquareFrame(QWidget* owner, TSquUIWord* wordEdit, TSquUIMain* main);
    ~TSquareFrame() override;

    Squre* GetActiveEngine() const;
    MultiQarn* GetActiveDic() const;
    bool SelectPageBySheet(QWidget* sheet);
    void SetActive(TSquareIF* page);
    bool IsActiveOpen() const;
    int OpenDicGroup(const DicGroup& group);
    bool TempReopenActive();
    void TempCloseAll();
    bool AnyDicsChanged();
    bool CloseAllDictionaries(bool ask);
    void SavePopupSettings(TRegKey* first, TRegKey* second);
    void LoadViewSettings(TRegKey* groupKey, TRegKey* commonKey);
    void LoadSettings();
    void CloseAllPages();
    bool IsItemBarVisible() override;
    void SetItemBarVisible(bool visible) override;
    void SetHeaderWidth(int id, int width);
    void SetHeaderVisible(int id, bool visible, bool rebuild) override;
    void ReadFrameSettings(TRegKey* key) override;
    void RefreshItemBar();
    bool GetOneLine() const;
    void SetOneLine(bool on);
    void ReloadAllSettings();
    void ApplyBackColorAll();
    bool HasSelection(int itemMask) const;
    int ReleaseMouse(bool keep);
    bool AddPage();
    void ClosePage();
    void PrevPage();
    void NextPage();
    void ToggleTab(bool forward, bool record);
    int RecordActivePage();
    void AfterActivate();
    void SetTabCaption(const QString& text);
    int IndexOfPage(const TSquareIF* page) const;
    int GetPageCount() const;
    void SetActivePageIndex(int index);
    bool ActivatePage(TSquareIF* page);
    void MovePage(int newIndex);
    void SaveTabs();
    void RestoreTabs();
    void RestoreActiveTab();
    void StopTimers();
    void ShowStatus(Squre* engine, const char16_t* text, int elapsed, int count, int percent);
    void RefreshWord(uintptr_t wparam, intptr_t lparam);
    bool IsAnySearching() const;
    bool IsAutoSearchAllText() const;
    void SetAutoSearchAllText(bool on);
    bool GetAutoLink() const { return autoLink_; }
    void SetAutoLink(bool on);
    bool IdleAll();
    void AddTempFile(const char16_t* path);
    void LoadItemBar();
    void SaveItemBar();

    // What the pages share and the frame's parts.
    TSquItemView& ItemView() { return itemView_; }
    EditObjListIF& ObjectEdits() { return *objectEdits_; }
    // Replaces the pending-edit list (the word-editing part installs its
    // own); the frame owns it.
    void SetObjectEdits(std::unique_ptr<EditObjListIF> edits);
    TSquUIMain* Main() const { return main_; }
    TSquUIWord* WordEdit() const { return wordEdit_; }
    TSquareIF* ActivePage() const { return activePage_; }
    TSquareIF* Page(int i) const;
    TItemBarHdrFrame* ItemBar() const { return itemBar_; }
    QTabWidget* SquareTab() const { return squareTab_; }
    int PageSerial() const { return pageSerial_; }
    const std::vector<TSquareIF*>& TabHistory() const { return history_; }
    int HistoryPos() const { return historyPos_; }

    static int BrowserHeight();
    static int BrowserWidth();

protected:
    bool event(QEvent* event) override;

private:
    void SquareTabChange(int index);
    void OnTabMoved(int from, int to);
    int TabIndexOf(const TSquareIF* page) const;

    QWidget* pnlItemBar_;
    QWidget* scrollBox1_;
    QTabWidget* squareTab_;
    QMenu* pmTab_;
    TItemBarHdrFrame* itemBar_;
    std::vector<std::unique_ptr<TSquareIF>> pages_;
    TSquareIF* activePage_ = nullptr;
    TSquUIMain* main_;
    TSquUIWord* wordEdit_;
    int pageSerial_ = 0;
    bool tabsVisible_ = true;
    std::vector<TSquareIF*> history_;
    int historyMax_ = 0;
    int historyPos_ = 0;
    bool recordHistory_ = true;
    bool movingTab_ = false;
    TSquItemView itemView_;
    bool autoLink_ = true;
    std::unique_ptr<EditObjListIF> objectEdits_;
};

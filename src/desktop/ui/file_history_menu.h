// TFileHistoryMenu: a list of recently used files and the menu items that
// reopen them (the Popup Search Window's recent-files menu). The list keeps
// the oldest entry first and at most its maximum; paths compare
// exactly, as the file system does. With kWithPosition each entry is "path TAB line TAB offset"
// and only the path is its key and its caption.
//
// BuildMenu puts the newest entry first: "&1 " to "&9 ", then "&0 " for
// the tenth; later items carry no access key. GetEntry answers the entry
// of one of those items.
//
// Ownership: the owner window owns the list; the parent menu and the items
// are the menu's (QObject parent). Threads: GUI thread only.
#pragma once

#include <functional>

#include "foundation/string_list.h"

class QAction;
class QMenu;
class QWidget;

class TFileHistoryMenu : public HistoryArray {
public:
    static constexpr uint32_t kWithPosition = 1u << 16;
    using ClickHandler = std::function<void(QAction* item)>;

    TFileHistoryMenu(QMenu* parent, int maximum, ClickHandler onClick, QWidget* owner);

    // Line and offset are kept only with kWithPosition.
    void Add(const char16_t* path, int line, int offset);
    void ClearMenu();
    void BuildMenu();
    // The path of the item's entry (empty for an item not of the menu); with
    // kWithPosition the line and offset too, where the entry has them.
    __tnstrW GetEntry(QAction* item, int* line, int* offset);
    virtual __tnstrW GetKey(const char16_t* text);
    __tnstrW MakeKey(const char16_t* text) override { return GetKey(text); }

    QMenu* ParentMenu() const { return parent_; }
    QWidget* Owner() const { return owner_; }

private:
    QMenu* parent_;
    ClickHandler onClick_;
    QWidget* owner_;
};

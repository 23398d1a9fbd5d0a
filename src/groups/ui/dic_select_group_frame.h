// TDicSelectGroupFrame: a frame that lists the stored dictionary groups by
// name and tells its owner which one the user chose. It never changes the
// application's selected group.
//
// Widgets (object names): DicSelectGroupFrame, lvGroupList (one column,
// "Group List", no header, rows selectable).
//
// Ownership: the frame owns its notification object. Threads: GUI thread.
#pragma once

#include <QWidget>

#include <memory>

class QTreeWidget;

class TDicSelectGroupNotify {
public:
    virtual ~TDicSelectGroupNotify() = default;
    virtual void Changed(int newIndex, int oldIndex) {}
};

class TDicSelectGroupFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDicSelectGroupFrame(QWidget* owner);
    ~TDicSelectGroupFrame() override;

    // Takes the object (null allowed); the previous one is deleted.
    void SetNotify(TDicSelectGroupNotify* notify);
    void RefreshList();
    void FillList();
    void SelectIndex(int n);
    int GetSelIndex() const;
    virtual bool CanChangeFrom(int oldIndex) { return true; }
    virtual void AfterSelect() {}

    void lvGroupListClick() { AfterSelect(); }
    void lvGroupListSelectItem(int index, bool selected);
    void ChangeSelection(int n);

    int initialIndex = -1;
    int currentIndex = -1;
    QTreeWidget* lvGroupList = nullptr;

private:
    std::unique_ptr<TDicSelectGroupNotify> notify_;
};

// The item bar of the word list: a row of column headers above the pages
// (attribute, headword, pronunciation, level, translation) whose pop-up
// menu switches columns and the display of file links.
//
// Item ids: 1 attribute, 2 headword, 3 pronunciation, 4 level, 5
// translation, 6 example (no section of its own: the translation's title
// adds " / " and the example's while it shows). The page frame's column
// layout numbers the example's visibility 5; the bar takes 5 as 6 in
// SetVisible and reports 6 as 5.
//
// The last section always takes the rest of the row (10000 pixels).
//
// IItemBar: what the bar asks of the page frame; ISquItemBar implements it
// for one TSquareFrame and is owned by the bar.
//
// Threads: GUI thread only.
#pragma once

#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class TSquareFrame;
class TTntHeaderControl;

class IItemBar {
public:
    virtual ~IItemBar() = default;
    virtual void SetItemWidth(int item, int width) = 0;
    virtual void SetItemVisible(int item, bool visible) = 0;
    virtual void SetFileLinkMode(int mode) = 0;
    virtual int GetFileLinkMode() = 0;
    virtual void ShowItemSettings() = 0;
    virtual void ResetItemWidths() = 0;
};

class ISquItemBar : public IItemBar {
public:
    explicit ISquItemBar(TSquareFrame* frame) : frame_(frame) {}
    void SetItemWidth(int item, int width) override;
    void SetItemVisible(int item, bool visible) override;
    void SetFileLinkMode(int mode) override;
    int GetFileLinkMode() override;
    void ShowItemSettings() override;
    void ResetItemWidths() override;

private:
    TSquareFrame* frame_;
};

class TItemBarHdrFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIds = 7;
    static constexpr int kLastWidth = 10000;

    // Takes the bar.
    TItemBarHdrFrame(QWidget* owner, IItemBar* bar);
    ~TItemBarHdrFrame() override;

    void Rebuild();
    void SetWidth(int id, int width);
    void SetVisible(int id, bool visible, bool rebuild);
    bool IsVisible(int id) const { return id >= 0 && id < kIds && visible_[id]; }
    // The width of a section; 0 (after an assertion box) past the sections.
    int GetWidthIndex(int index);
    void RememberWidths();

    TTntHeaderControl* Header() const { return hcHeader_; }
    QMenu* ViewItemsMenu() const { return pmViewItems_; }
    int OrderCount() const { return orderCount_; }
    int OrderAt(int i) const { return i >= 0 && i < orderCount_ ? order_[i] : -1; }
    int RememberedWidth(int id) const { return id >= 0 && id < kIds ? widths_[id] : -1; }

    // The form's handlers.
    void hcHeaderSectionClick(int index);
    void hcHeaderSectionResize(int index);
    void pmViewItemsPopup();

private:
    QString TranslationTitle() const;
    int SectionOf(int id) const;
    void ToggleItem(int id);
    void ChooseFileLinkMode(int mode);

    std::unique_ptr<IItemBar> bar_;
    TTntHeaderControl* hcHeader_;
    QMenu* pmViewItems_;
    QAction* miViewAttr_;
    QAction* miViewPron_;
    QAction* miViewLevel_;
    QAction* miViewExp_;
    QAction* miViewFL_[3];
    int order_[kIds] = {};
    int orderCount_ = 0;
    int widths_[kIds] = {-1, -1, -1, -1, -1, -1, -1};
    bool visible_[kIds] = {true, true, true, true, true, true, true};
};

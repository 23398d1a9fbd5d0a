// TMenuWindow: the small owner-drawn menu a pop-up search shows when a text
// was not found: the word itself, an item that hands it to the main
// window, one item per web-search site, translation, copy, edit, speech and
// settings. It sizes itself to its items inside the screen and is driven by
// mouse, wheel, arrows, first letters, shortcuts and Enter; the chosen
// command goes to the owner through Command. A search suggestion for its
// word that arrives while it is open becomes its word (result 4: search
// again).
//
// Threads: GUI thread only.
#pragma once

#include <QFont>

#include <string>
#include <vector>

#include "popup/ui/popup_base_window.h"

class QPainter;

struct TMenuWinItem {
    std::u16string text;  // only the part after the first TAB is shown
    int command = 0;
    int shortcut = 0;  // virtual key | 0x2000 Shift | 0x4000 Ctrl | 0x8000 Alt
    bool hideShortcut = false;
    bool useUIFont = false;
};

class TMenuWindow : public TPopupBaseWindow {
    Q_OBJECT
public:
    explicit TMenuWindow(QWidget* owner);
    ~TMenuWindow() override;

    void Prepare() override;
    void ScheduleWebSearch() override {}
    void SetWord(const std::u16string& text, bool quiet) override;
    void KeyUp(int, int) override {}
    bool CharTyped(char16_t ch) override;
    bool HandleKey(int key, int shiftCode) override;
    void Command(int id) override;

    void AddItem(const std::u16string& text, int command, int shortcut, bool useUIFont);
    void SetInitialSelection(int index) { initialSelection_ = index; }
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    const TMenuWinItem& Item(int i) const { return items_[static_cast<size_t>(i)]; }
    int Selected() const { return selected_; }
    void Select(int index);
    void SelectPrevious(bool wrap);
    void SelectNext(bool wrap);
    void Execute();
    int ItemAt(const QPoint& p) const;
    // The suggestion list of message 0x8230 (the asked word last).
    void OnSuggestion(bool ok, const std::vector<std::u16string>& list);
    QWidget* PaintBox() const { return paintBox_; }
    void PaintItems(QPainter& painter);

protected:
    bool OnAppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, intptr_t* result) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int ItemHeight(const TMenuWinItem& item) const;
    static std::u16string Shown(const std::u16string& text);

    std::vector<TMenuWinItem> items_;
    QFont menuFont_;
    QFont uiFont_;
    int uiLineHeight_ = 0;
    int menuLineHeight_ = 0;
    int avgChar_ = 0;
    int initialSelection_ = 0;
    int selected_ = -1;
    int pressed_ = -1;
    QWidget* paintBox_;
};

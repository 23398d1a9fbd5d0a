/*
 * Shows a pop-up list of commands, one row per item, sized to its contents. Items are added first;
 * Prepare then measures them, places the window and selects the initial row, and painting and
 * hit-testing reuse the heights it stored. The mouse, wheel, arrow keys and typed letters all move
 * one selection through Select, and Execute passes the selected item's command to Command. Mouse
 * events of the paint box are handled in the window's event filter. A suggestion message can
 * replace the word while the window is open.
 */
#include "popup/ui/menu_window.h"

#include <QAction>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "desktop/ui/window_utils.h"
#include "foundation/string_list.h"
#include "foundation/ui/window_helpers.h"
#include "popup/ui/vk_keys.h"
#include "render/squ_font.h"

namespace {

constexpr int kFrameWidth = 4;

// Global coordinates, shared by all menu windows, so that a window opening under a resting pointer
// doesn't take that position for a new move.
QPoint g_lastMove(-1, -1);  // the last position any menu window saw

class MenuPaintBox : public QWidget {
public:
    explicit MenuPaintBox(TMenuWindow* menu) : QWidget(menu), menu_(menu) {
        setObjectName("PaintBox");
        // Without tracking, moves would arrive only while a button is held, and hovering would not
        // select.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        menu_->PaintItems(p);
    }

private:
    TMenuWindow* menu_;
};

}  // namespace

TMenuWindow::TMenuWindow(QWidget* owner) : TPopupBaseWindow(owner) {
    setObjectName("MenuWindow");
    resize(243, 326);
    flags_ |= 0x00800100;
    paintBox_ = new MenuPaintBox(this);
    paintBox_->installEventFilter(this);
    // The key code is stored as a property, not as the action's own shortcut, so Qt does not
    // trigger the action from it by itself. Plain Enter runs the selected item, while Shift+Enter
    // and Ctrl+Enter look for an item with that shortcut.
    auto action = [this](const char* name, int sc, std::function<void()> run) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        a->setProperty("vkShortcut", sc);
        connect(a, &QAction::triggered, this, std::move(run));
        addAction(a);
    };
    action("alEnter", kVkReturn, [this] { CharTyped(u'\r'); });
    action("alShiftEnter", kScShift | kVkReturn, [this] { HandleKey(kVkReturn, kScShift); });
    action("alCtrlEnter", kScCtrl | kVkReturn, [this] { HandleKey(kVkReturn, kScCtrl); });
}

TMenuWindow::~TMenuWindow() = default;

// The part of an item's text after its first tab, or all of it without a tab: "a\tb" shows "b".
// Measuring, painting and letter search all go through here, so a prefix before the tab stays
// invisible to the user.
std::u16string TMenuWindow::Shown(const std::u16string& text) {
    const size_t tab = text.find(u'\t');
    return tab == std::u16string::npos ? text : text.substr(tab + 1);
}

// Adds a row for the word as well as storing it, so each call appends another item. The row is cut
// by UTF-16 units: 41 units become the first 40 and "...", while 40 stay whole.
void TMenuWindow::SetWord(const std::u16string& text, bool quiet) {
    TPopupBaseWindow::SetWord(text, quiet);
    std::u16string shown = text.size() > 40 ? text.substr(0, 40) + u"..." : text;
    AddItem(shown, 167, 0, false);
}

void TMenuWindow::AddItem(const std::u16string& text, int command, int shortcut, bool useUIFont) {
    items_.push_back(TMenuWinItem{text, command, shortcut, false, useUIFont});
}

// Valid only after Prepare has set both line heights. Prepare, PaintItems and ItemAt all add up
// these heights from the top, so a row is hit exactly where it is drawn.
int TMenuWindow::ItemHeight(const TMenuWinItem& item) const {
    return item.useUIFont ? uiLineHeight_ : menuLineHeight_;
}

// Call it after the items are added: the size, the fonts and the selection are all worked out here
// from the current list.
void TMenuWindow::Prepare() {
    menuFont_ = CreateItemFont(kSquItemWord, false);
    TPopupBaseWindow::Prepare();
    uiFont_ = AcquireUIFont();
    ReleaseUIFont();
    uiLineHeight_ = GetUILineHeight();
    QFontMetrics fm(menuFont_);
    menuLineHeight_ = fm.height() + fm.leading();
    avgChar_ = fm.averageCharWidth();
    int total = 0, widest = 0;
    for (const TMenuWinItem& item : items_) {
        QFontMetrics m(item.useUIFont ? uiFont_ : menuFont_);
        int w = avgChar_ + m.horizontalAdvance(QString::fromStdU16String(Shown(item.text)));
        // Room for the shortcut at the right edge, with 4 pixels to spare; PaintItems insets it by
        // 2.
        if (item.shortcut && !item.hideShortcut) w += m.horizontalAdvance(ShortcutText(item.shortcut)) + 4;
        widest = std::max(widest, w);
        total += ItemHeight(item);
    }
    // With an average character of 7 and a widest text of 80, the row needs 87 and the window is
    // 21 + 87 = 108 wide. Rows totalling 60 pixels give a height of 68.
    const int w = 3 * avgChar_ + widest;
    const int h = total + 2 * kFrameWidth;
    const QRect r = ClampToWorkArea(QRect(x(), y(), w, h));
    setGeometry(r);
    // Uses the clamped rectangle, which may differ from the size asked for, so that the paint box
    // still covers the window.
    paintBox_->setGeometry(0, 0, r.width(), r.height());
    // Select ignores an index equal to the current one, so a selection left from before must be
    // cleared first.
    selected_ = -1;
    Select(initialSelection_);
    SetPendingMenu(this);
}

void TMenuWindow::PaintItems(QPainter& p) {
    int top = 0;
    const QPalette pal = palette();
    for (int i = 0; i < GetItemCount(); ++i) {
        const TMenuWinItem& item = items_[static_cast<size_t>(i)];
        const int h = ItemHeight(item);
        const QRect r(0, top, width(), h);
        const bool sel = i == selected_;
        p.fillRect(r, sel ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        p.setPen(sel ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        p.setFont(item.useUIFont ? uiFont_ : menuFont_);
        p.drawText(r.adjusted(avgChar_, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdU16String(Shown(item.text)));
        if (item.shortcut && !item.hideShortcut)
            p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, ShortcutText(item.shortcut));
        top += h;
    }
}

// Takes paint box coordinates, which equal the window's because the box sits at 0,0. Answers -1
// beside the rows and in the strip below the last one, which the frame allowance in Prepare
// leaves.
int TMenuWindow::ItemAt(const QPoint& p) const {
    if (p.x() < 0 || p.x() >= width()) return -1;
    int top = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        const int h = ItemHeight(items_[static_cast<size_t>(i)]);
        if (p.y() >= top && p.y() < top + h) return i;
        top += h;
    }
    return -1;
}

void TMenuWindow::Select(int index) {
    if (index == selected_) return;
    selected_ = index;
    paintBox_->update();
}

// With `wrap`, both the first row and no selection lead to the last row; without it, they stay as
// they are.
void TMenuWindow::SelectPrevious(bool wrap) {
    if (selected_ >= 1) Select(selected_ - 1);
    else if (wrap && GetItemCount()) Select(GetItemCount() - 1);
}

// Without `wrap` nothing happens when no row is selected, so the wheel moves a selection but never
// starts one.
void TMenuWindow::SelectNext(bool wrap) {
    const int n = GetItemCount();
    if (selected_ >= 0 && selected_ < n - 1) Select(selected_ + 1);
    else if (wrap && n) Select(0);
}

void TMenuWindow::Execute() {
    if (selected_ >= 0 && selected_ < GetItemCount()) Command(items_[static_cast<size_t>(selected_)].command);
}

// Command 167 copies the shown text of the first item and closes the window; other commands go to
// the base class.
void TMenuWindow::Command(int id) {
    if (id == 167) {
        const std::u16string text = items_.empty() ? std::u16string() : Shown(items_[0].text);
        CopyTextToClipboard(this, text.c_str(), static_cast<int>(text.size()));
        RequestClose();
        return;
    }
    TPopupBaseWindow::Command(id);
}

// Arrow keys move the selection whatever modifiers are held, and are taken before shortcuts are
// compared. Otherwise the first item whose shortcut equals key and modifiers combined runs; a
// shortcut of 0 means none and never matches.
bool TMenuWindow::HandleKey(int key, int shiftCode) {
    switch (key) {
        case kVkLeft: case kVkUp: SelectPrevious(true); return true;
        case kVkRight: case kVkDown: SelectNext(true); return true;
        default: break;
    }
    const int code = key | shiftCode;
    for (const TMenuWinItem& item : items_) {
        if (item.shortcut && item.shortcut == code) {
            Command(item.command);
            return true;
        }
    }
    return false;
}

bool TMenuWindow::CharTyped(char16_t ch) {
    if (ch == u'\r') {
        Execute();
        return true;
    }
    if (ch == 0x1B) {
        RequestClose();
        return true;
    }
    const bool alnum = (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
    if (!alnum) return false;
    const int n = GetItemCount();
    if (!n) return false;
    const QChar typed = QChar(ch).toUpper();
    // The search starts after the selected row and wraps round, so typing a letter again steps
    // through the rows that begin with it. With 5 rows and row 2 selected, the order is 3, 4, 0,
    // 1, 2.
    int start = (selected_ < 0 || selected_ >= n - 1) ? 0 : selected_ + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        const std::u16string shown = Shown(items_[static_cast<size_t>(i)].text);
        if (!shown.empty() && QChar(shown[0]).toUpper() == typed) {
            Select(i);
            break;
        }
    }
    // A letter or digit is reported as not handled even when it moved the selection.
    return false;
}

bool TMenuWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched != paintBox_) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            pressed_ = ItemAt(m->position().toPoint());
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            // A repeated move at the same global position is swallowed, so a resting pointer can't
            // take the selection back from the keyboard.
            if (p == g_lastMove) return true;
            g_lastMove = p;
            const int i = ItemAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            // Moving off the rows keeps the last selection.
            if (i >= 0) Select(i);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const int i = ItemAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (i < 0) {
                // Closes only if the press missed the rows too; a press on a row dragged off them
                // is dropped. A release on a row runs that row, wherever the press was.
                if (pressed_ < 0) RequestClose();
            } else {
                Select(i);
                Execute();
            }
            pressed_ = -1;
            return true;
        }
        default:
            return false;
    }
}

// Handles presses that reach the window itself; those on the paint box are consumed by the event
// filter. Here the item runs on the press, without waiting for the release.
void TMenuWindow::mousePressEvent(QMouseEvent* e) {
    const int i = ItemAt(e->position().toPoint());
    if (i < 0) {
        RequestClose();
        return;
    }
    Select(i);
    Execute();
}

void TMenuWindow::wheelEvent(QWheelEvent* e) {
    if (e->angleDelta().y() < 0) SelectNext(false);
    else if (e->angleDelta().y() > 0) SelectPrevious(false);
    e->accept();
}

// The last entry must equal the current word, which rejects a list fetched for another word, and
// the first is the suggestion. If the first is the word itself, there is nothing to change. The
// base class's SetWord is called directly because this class's own would add another row.
void TMenuWindow::OnSuggestion(bool ok, const std::vector<std::u16string>& list) {
    if (!ok || list.empty() || list.back() != word_ || list.front() == word_) return;
    TPopupBaseWindow::SetWord(list.front(), true);
    SetResult(4);
}

bool TMenuWindow::OnAppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, intptr_t* result) {
    if (code == kMsgPopupSuggest) {
        // The suggestion fetch's list, as it sends it to every window.
        std::vector<std::u16string> texts;
        // A null list leaves `texts` empty, which OnSuggestion ignores. The strings are copied, so
        // nothing here keeps a pointer into the sender's list.
        if (const auto* list = reinterpret_cast<const tnstrW_vec*>(lparam))
            for (int i = 0; i < list->Count(); ++i) texts.emplace_back(list->Text(i));
        OnSuggestion(wparam != 0, texts);
        return true;
    }
    return TPopupBaseWindow::OnAppMessage(code, wparam, lparam, result);
}

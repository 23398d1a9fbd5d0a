/*
 * Gathers small GUI services: the counted wait cursor, text and visibility of controls, the
 * input-method record, the colour button and the clipboard. The wait cursor and input-method state
 * are process-wide variables without a lock. QtClipboardAccess sends its calls through
 * OnGuiThread, which runs them directly on the main thread and otherwise waits for that thread.
 * CopyTextToClipboard and PutClipboardText go through Clipboard() and so use whichever access is
 * installed.
 */
#include "foundation/ui/window_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"

namespace {

int g_wait_depth = 0;
bool g_wait_saved = false;
bool g_ime_open = false;

QClipboard* GuiClipboard() { return qApp ? QGuiApplication::clipboard() : nullptr; }

// Runs a clipboard call on the GUI thread (QClipboard lives there).
bool OnGuiThread(const std::function<bool()>& call) {
    if (!qApp) return false;
    if (IsMainThread()) return call();
    // The result travels as 1 or 0, so a call that returned false and a dispatch that gave zero
    // look the same to the caller. Capturing by reference relies on the wait, as call lives in the
    // caller's frame.
    return RunInMainThread([&]() -> intptr_t { return call() ? 1 : 0; }) != 0;
}

// Returns a view into the caller's text, without a copy. The text must end in a zero even when
// count is given, because its length is measured first: "abcdef" with 3 gives "abc", with 10 or -1
// the whole text.
std::u16string_view Cut(const char16_t* text, int count) {
    if (!text) return {};
    size_t n = std::char_traits<char16_t>::length(text);
    if (count >= 0 && static_cast<size_t>(count) < n) n = count;
    return std::u16string_view(text, n);
}

}  // namespace

QFont InterfaceFont(int points) {
    QFont font(QString::fromUtf16(AppProfile().GetDefaultFontName().c_str()));
    font.setPointSize(points);
    return font;
}

void WaitCursor(bool on) {
    if (on) {
        ++g_wait_depth;
        // Qt stacks override cursors, so one is pushed for the whole nest and popped once. After
        // true, true, false the depth is 1 and the wait cursor stays; the next false restores the
        // old one.
        if (!g_wait_saved) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            g_wait_saved = true;
        }
        return;
    }
    if (g_wait_depth > 0) --g_wait_depth;
    if (g_wait_depth == 0 && g_wait_saved) {
        QGuiApplication::restoreOverrideCursor();
        g_wait_saved = false;
    }
}

int WaitCursorDepth() { return g_wait_depth; }

__tnstrW GetWindowTextStr(QWidget* window) {
    if (!window) return __tnstrW();
    QString text;
    if (window->isWindow()) {
        text = window->windowTitle();
    } else if (QVariant v = window->property("text"); v.isValid()) {
        text = v.toString();
    } else if (QVariant t = window->property("title"); t.isValid()) {
        text = t.toString();
    }
    return __tnstrW(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

void ShowDlgItems(QWidget* dialog, bool show, const int* ids) {
    if (!dialog || !ids) return;
    for (; *ids; ++ids)
        if (QWidget* w = dialog->findChild<QWidget*>(QString::number(*ids))) w->setVisible(show);
}

void SetImeOpen(QWidget*, bool open) {
    g_ime_open = open;
    // IsImeOpen reads the record set above, so it does not notice a change made by the user or the
    // desktop.
    if (QInputMethod* im = QGuiApplication::inputMethod()) im->setVisible(open);
}

bool IsImeOpen(QWidget*) { return g_ime_open; }

void DrawColorButton(QPainter* painter, const QRect& rect, const QColor& colour, bool focused, bool pressed,
                     bool enabled) {
    QStyle* style = QApplication::style();
    QStyleOptionButton option;
    option.rect = rect;
    option.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                   (pressed ? QStyle::State_Sunken : QStyle::State_Raised) | (focused ? QStyle::State_HasFocus : QStyle::State_None);
    style->drawControl(QStyle::CE_PushButtonBevel, &option, painter);
    if (focused) {
        painter->setPen(QApplication::palette().color(QPalette::WindowText));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->setPen(Qt::black);
    painter->setBrush(colour);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence -5
    // against 4. On a 40 by 20 button the swatch covers x 4 to 35 and y 4 to 15, leaving 4 pixels
    // on each side.
    painter->drawRect(rect.adjusted(4, 4, -5, -5));
    if (focused) {
        QStyleOptionFocusRect focus;
        focus.rect = rect.adjusted(2, 2, -2, -2);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
}

QtClipboardAccess& QtClipboardAccess::Instance() {
    static QtClipboardAccess access;
    return access;
}

bool QtClipboardAccess::GetText(void*, std::u16string* text) {
    return OnGuiThread([text] {
        QString s = GuiClipboard()->text();
        // An empty text, including a clipboard that holds no text, gives false and leaves the
        // caller's string unchanged.
        if (s.isEmpty()) return false;
        text->assign(reinterpret_cast<const char16_t*>(s.utf16()), s.size());
        return true;
    });
}

bool QtClipboardAccess::Empty(void*) {
    return OnGuiThread([] {
        GuiClipboard()->clear();
        return true;
    });
}

bool QtClipboardAccess::SetText(void*, std::u16string_view text) {
    // The view is copied but its characters still belong to the caller. They stay valid because
    // the call is waited for, and fromUtf16 makes the clipboard's own copy.
    return OnGuiThread([text] {
        GuiClipboard()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
        return true;
    });
}

bool CopyTextToClipboard(QWidget* owner, const char16_t* text, int count) {
    ClipboardAccess& c = Clipboard();
    // If emptying fails, the text is not set and the result is false.
    if (!c.Empty(owner)) return false;
    return c.SetText(owner, Cut(text, count));
}

bool PutClipboardText(const char16_t* text, int count) { return Clipboard().SetText(nullptr, Cut(text, count)); }

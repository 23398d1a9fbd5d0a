/*
 * Finds the screen a rectangle or window belongs to and places windows relative to an owner or a
 * work area. ScreenOfRect makes the choice of screen that the window and work-area functions build
 * on, and the primary screen is the fallback. The main window kept in g_main is the default owner
 * and the default reference. CenterWindowOnOwner moves a window at once, while CenterNextWindow
 * leaves an event filter that waits for the next window to be shown.
 */
#include "foundation/ui/screens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "foundation/seams.h"
#include "foundation/ui/geometry.h"

namespace {
// QPointer turns null when the widget is destroyed, so MainWindowHandle gives null afterwards
// rather than a dangling pointer.
QPointer<QWidget> g_main;
}

QARN_SEAM("SetMainWindowHandle", [] { return g_main.isNull(); });

void SetMainWindowHandle(QWidget* window) { g_main = window; }
QWidget* MainWindowHandle() { return g_main.data(); }

QScreen* ScreenOfRect(const QRect& rect) {
    QScreen* best = nullptr;
    qint64 best_distance = -1;
    QPoint centre = rect.center();
    for (QScreen* s : QGuiApplication::screens()) {
        QRect g = s->geometry();
        if (g.contains(centre)) return s;
        qint64 dx = centre.x() < g.left() ? g.left() - centre.x() : centre.x() > g.right() ? centre.x() - g.right() : 0;
        qint64 dy = centre.y() < g.top() ? g.top() - centre.y() : centre.y() > g.bottom() ? centre.y() - g.bottom() : 0;
        // Squared distance is enough for comparing. For a screen with x from 0 to 1919 and a
        // centre at x 2000 within its height, dx is 81, dy is 0 and d is 6561. On a tie the
        // earlier screen stays.
        qint64 d = dx * dx + dy * dy;
        if (best_distance < 0 || d < best_distance) {
            best = s;
            best_distance = d;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

QRect WindowRect(QWidget* window) {
    if (!window) return QRect();
    return window->isWindow() ? window->frameGeometry() : QRect(window->mapToGlobal(QPoint()), window->size());
}

QScreen* ScreenOfWindow(QWidget* window) {
    if (!window) window = g_main ? g_main.data() : QApplication::activeWindow();
    if (!window) return QGuiApplication::primaryScreen();
    return ScreenOfRect(WindowRect(window->window()));
}

bool GetMonitorWorkArea(QScreen* monitor, QRect* out) {
    // contains compares pointer values without dereferencing monitor, so a pointer to a screen
    // that is gone falls back to the primary one. The output is filled in that case too, although
    // the result is false.
    bool known = monitor && QGuiApplication::screens().contains(monitor);
    QScreen* s = known ? monitor : QGuiApplication::primaryScreen();
    if (out) *out = s ? s->availableGeometry() : QRect();
    return known;
}

void GetMonitorRects(QWidget* window, QRect* work_area, QRect* monitor_area) {
    QScreen* s = ScreenOfWindow(window);
    if (work_area) *work_area = s ? s->availableGeometry() : QRect();
    if (monitor_area) *monitor_area = s ? s->geometry() : QRect();
}

bool GetRectWorkArea(const QRect& rect, QRect* out) { return GetMonitorWorkArea(ScreenOfRect(rect), out); }

void CenterWindowOnOwner(QWidget* window, QWidget* owner) {
    if (!window) return;
    if (!owner) owner = g_main.data();
    if (owner == window) owner = nullptr;
    QRect work;
    // The limits come from the monitor the window is on now, even if the owner is on another one.
    GetMonitorWorkArea(ScreenOfRect(WindowRect(window)), &work);
    QRect reference;
    if (!owner) {
        reference = work;
    } else if (owner->window()->isMinimized()) {
        GetMonitorWorkArea(ScreenOfWindow(owner), &reference);
    } else {
        reference = WindowRect(owner->window());
    }
    QRect frame = window->isWindow() ? window->frameGeometry() : QRect(window->pos(), window->size());
    // Until the native window exists its frame is not known, so position and size stand in for it.
    if (!window->testAttribute(Qt::WA_WState_Created) || frame.isEmpty()) frame = QRect(window->pos(), window->size());
    QRect placed = CenterOnReference(frame, reference, work);
    window->move(placed.topLeft());
}

namespace {

// A one-shot filter on the application object: it deletes itself after the first top-level Show
// event of a window other than the owner. If the owner is null or has been destroyed by then, the
// request ends without a move.
class CentreNext : public QObject {
public:
    explicit CentreNext(QWidget* owner) : owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !w || !w->isWindow() || w == owner_) return false;
        if (owner_) {
            QRect r = WindowRect(owner_->window());
            QSize size = w->frameGeometry().size();
            // Integer division truncates toward zero: an owner 101 wide and a window 200 wide give
            // -99 / 2 = -49, not -50.
            w->move(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2);
        }
        qApp->removeEventFilter(this);
        // The object is still running its own eventFilter here, so deletion is put off to the
        // event loop.
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> owner_;
};

}  // namespace

void CenterNextWindow(QWidget* owner) {
    if (qApp) qApp->installEventFilter(new CentreNext(owner));
}

QRect CenterRectOnPrimaryScreen(const QRect& rect) {
    QScreen* s = QGuiApplication::primaryScreen();
    return CenterRectOnScreen(rect, s ? s->geometry() : QRect(0, 0, 1024, 768));
}

QWidget* GetTopLevelWindow(QWidget* window) { return window ? window->window() : nullptr; }

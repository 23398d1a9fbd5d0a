#include "foundation/ui/zorder_guard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "platform/desktop.h"

namespace {

std::vector<QPointer<QWidget>>& Guarded() {
    static std::vector<QPointer<QWidget>> list;
    return list;
}

int g_searches = 0;
int g_activations = 0;

class ZOrderGuard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate: break;
            default: return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !w->isWindow() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
        if (!ZOrderGuardApplies(IsRegisteredPopupWindow(w), true, g_searches, g_activations)) return false;
        // After the window's own request reaches the desktop.
        risen_.push_back(w);
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                PutBack();
            });
        }
        return false;
    }

    // The pop-ups come up again above the windows that rose, each asked of
    // the desktop too (a window manager may refuse a program's own raise).
    // The request names no sibling: a pop-up closes at any moment (a click
    // into the window that rose closes it), and a request naming one the
    // window manager no longer manages crashes openbox 3.6; a raise of a
    // window that is gone is void.
    void PutBack() {
        std::vector<QPointer<QWidget>> risen;
        risen.swap(risen_);
        if (!ZOrderGuardApplies(false, true, g_searches, g_activations)) return;
        bool rose = false;
        for (const QPointer<QWidget>& w : risen) rose = rose || (w && w->isVisible() && !IsRegisteredPopupWindow(w));
        for (const QPointer<QWidget>& p : Guarded()) {
            if (!p || !p->isVisible()) continue;
            p->raise();
            if (rose) CurrentDesktop().RaiseWindow(p->winId());
        }
    }

private:
    bool pending_ = false;
    std::vector<QPointer<QWidget>> risen_;
};

ZOrderGuard* g_guard = nullptr;

void Install() {
    if (g_guard || !qApp) return;
    g_guard = new ZOrderGuard;
    qApp->installEventFilter(g_guard);
}

void Remove() {
    if (!g_guard) return;
    if (qApp) qApp->removeEventFilter(g_guard);
    delete g_guard;
    g_guard = nullptr;
}

}  // namespace

bool ZOrderGuardApplies(bool registered, bool top_level, int searches_running, int activations) {
    return !registered && top_level && searches_running > 0 && activations <= 0;
}

void RegisterPopupWindow(QWidget* window) {
    if (!window) return;
    Guarded().push_back(window);
    Install();
}

void UnregisterPopupWindow(QWidget* window) {
    auto& list = Guarded();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->data() == window) {
            list.erase(it);
            return;
        }
    }
}

QWidget* PopLastPopupWindow() {
    auto& list = Guarded();
    QWidget* last = nullptr;
    if (!list.empty()) {
        last = list.back().data();
        list.pop_back();
    }
    if (list.empty()) Remove();
    return last;
}

bool IsRegisteredPopupWindow(QWidget* window) {
    for (const QPointer<QWidget>& p : Guarded())
        if (p.data() == window) return true;
    return false;
}

int RegisteredPopupCount() { return static_cast<int>(Guarded().size()); }
bool IsZOrderGuardInstalled() { return g_guard != nullptr; }

int& ZOrderGuardHook() { return g_searches; }
int& MainActivationCounter() { return g_activations; }

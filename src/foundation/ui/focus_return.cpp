#include "foundation/ui/focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class TFocusReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isModal() || !window->parentWidget()) return false;
        // Checked once the hide has run its course: another window the
        // closing one opened may have taken the focus meanwhile.
        QPointer<QWidget> owner = window->parentWidget()->window();
        QTimer::singleShot(0, owner, [owner] {
            if (owner && owner->isVisible() && !owner->isMinimized() && !QApplication::activeWindow())
                owner->activateWindow();
        });
        return false;
    }
};

}  // namespace

void InstallFocusReturn() {
    static TFocusReturn* filter = nullptr;  // lives with the application
    if (filter || !qApp) return;
    filter = new TFocusReturn(qApp);
    qApp->installEventFilter(filter);
}

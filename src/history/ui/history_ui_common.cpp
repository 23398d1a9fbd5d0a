/*
 * Small helpers for the history windows: mark icons, number and text conversion, menu building and
 * the link that carries history notifications to the main window. Apart from the icons, which are
 * drawn once and kept, the functions hold no state of their own.
 */
#include "history/ui/history_ui_common.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "foundation/strings.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "platform/ui/app_message.h"
#include "render/squ_font.h"

QIcon MarkIcon(int marked) {
    static QIcon icons[2];
    // Drawn on first use rather than at program start, since a QPixmap needs a running GUI
    // application.
    if (icons[0].isNull()) {
        for (int m = 0; m < 2; ++m) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(90, 90, 90), 1.2));
            p.setBrush(m ? QColor(230, 60, 40) : QColor(255, 255, 255));
            p.drawEllipse(QRectF(3, 3, 10, 10));
            // The painter must let go of the pixmap before an icon is made from it.
            p.end();
            icons[m] = QIcon(pixmap);
        }
    }
    return icons[marked ? 1 : 0];
}

QFont WordFont() { return CreateItemFont(2, false); }

QString GroupedNumber(long long value) {
    QString digits = QString::number(value < 0 ? -value : value);
    // Inserts from the right, so earlier positions stay valid: 1234567 becomes "1234,567" at 4,
    // then "1,234,567" at 1. The sign is added last, or -123 would turn into "-,123".
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return value < 0 ? u'-' + digits : digits;
}

QString QS(const char16_t* text) { return QString::fromUtf16(text ? text : u""); }

QAction* AddMenuItem(QMenu* menu, QWidget* window, const char* name, const QString& caption,
                     const QKeySequence& shortcut) {
    auto* action = new QAction(caption, window);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut needs its action on the window itself, because the popup menu is normally
        // hidden.
        window->addAction(action);
    }
    menu->addAction(action);
    return action;
}

void InstallHistoryNotify(QObject* main_window) {
    SetHistoryNotifyPoster([](void* window, uint32_t message) {
        PostAppMessage(static_cast<QObject*>(window), message);
    });
    SetHistoryNotify(main_window, kHistoryNotifyMessage);
}

void FillWebSearchMenu(QMenu* menu, QWidget* owner, bool selected, std::function<__tnstrW()> word) {
    // Clearing also deletes the old site actions that the menu owns, so repeated calls do not pile
    // up entries.
    menu->clear();
    if (selected) {
        std::vector<std::u16string> sites = HistoryServices().WebSearchSites();
        for (size_t i = 0; i < sites.size(); ++i) {
            QAction* site = menu->addAction(QString::fromStdU16String(sites[i]));
            int index = static_cast<int>(i);
            // The index refers to the order of WebSearchSites when the menu was built, whereas the
            // word is fetched at the click.
            QObject::connect(site, &QAction::triggered, owner,
                             [owner, index, word] { HistoryServices().RunWebSearch(owner, index, word().c_str()); });
        }
    }
    menu->menuAction()->setEnabled(selected && !menu->isEmpty());
}

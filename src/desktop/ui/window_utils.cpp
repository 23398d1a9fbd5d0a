/*
 * Wraps Qt and the desktop layer for the user interface: window activation, event pumping, font
 * metrics, images, menus and dropped files. State shared between calls sits in file-level
 * variables without a lock: the foreground flag, the counted interface font and two cached
 * metrics. The metrics are measured through a brief acquire and release of that font, so asking
 * for them leaves its user count unchanged.
 */
#include "desktop/ui/window_utils.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QStyle>
#include <QUrl>
#include <QWidget>

#include "foundation/folders.h"
#include "foundation/message_texts.h"
#include "foundation/text_ofile.h"
#include "foundation/ui/msg_box.h"
#include "platform/desktop.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"

namespace {

bool g_foreground = false;
int g_font_users = 0;
std::unique_ptr<QFont> g_font;
// -1 means not measured yet. GetUILineHeight fills both values in one go, so testing the height
// alone is enough.
int g_line_height = -1;
int g_char_width = -1;

}  // namespace

QWidget* ForceForegroundWindow(QWidget* window, bool restore_hidden) {
    if (!window) return QApplication::activeWindow();
    if (window->isMinimized() || (restore_hidden && !window->isVisible())) {
        // A minimised window keeps its maximised bit, so it comes back maximised rather than at
        // its normal size.
        if (window->windowState() & Qt::WindowMaximized) window->showMaximized();
        else window->showNormal();
    }
    // One activation request. The desktop's (a pager's, which
    // focus-stealing rules let through, and which raises what it activates)
    // goes out on a connection of its own, Qt's raise and activation on
    // Qt's, and the two reach the window manager in either order: a window
    // the user activates between them would lose to the later one. Qt's
    // request is left for a window the window manager does not manage yet
    // (one shown just now, whose map is still in Qt's queue), and for a
    // platform without a window manager, where only Qt's request makes the
    // window active.
    const bool desktop = CurrentDesktop().ActivateWindow(window->winId());
    // On xcb a request the desktop accepted ends the matter; on other platforms Qt's request is
    // made whatever the desktop answered.
    if (!desktop || QGuiApplication::platformName() != QLatin1String("xcb")) {
        window->raise();
        window->activateWindow();
    }
    // Activation may complete later through events, so this can still be the previously active
    // window, or null.
    return QApplication::activeWindow();
}

QWidget* ForceForegroundWindowGuarded(QWidget* window, bool restore_hidden) {
    g_foreground = true;
    QWidget* w = ForceForegroundWindow(window, restore_hidden);
    g_foreground = false;
    return w;
}

bool IsForegroundInProgress() { return g_foreground; }

void RaiseWindowOnce(QWidget* window) {
    if (window && CurrentDesktop().ForegroundWindow() != window->winId()) window->raise();
}

bool PostBringUpRequest(QObject* window) { return window && PostAppMessage(window, 0x0400 + 33, 3, 0); }

uint64_t GetTopLevelForegroundWindow() { return CurrentDesktop().ForegroundWindow(); }

void ProcessMessages() { QApplication::processEvents(); }

void WaitAndProcessMessages() { QApplication::processEvents(QEventLoop::WaitForMoreEvents); }

bool PumpOneMessageNow() {
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    // Asks the dispatcher directly because its result tells whether events were handled, which
    // QApplication::processEvents does not return.
    return d && d->processEvents(QEventLoop::AllEvents);
}

void HandleOneMessage() { QApplication::processEvents(QEventLoop::WaitForMoreEvents); }

int GetModifierState() {
    // Queries the keyboard's present state, not the state as of the last event Qt delivered. Shift
    // with Alt gives 0x2000 | 0x8000 = 0xA000.
    Qt::KeyboardModifiers m = QApplication::queryKeyboardModifiers();
    return (m & Qt::ShiftModifier ? 0x2000 : 0) | (m & Qt::ControlModifier ? 0x4000 : 0) | (m & Qt::AltModifier ? 0x8000 : 0);
}

QIcon GetAssociatedIcon(const char16_t* path) {
    if (!path) return QIcon();
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(QString::fromUtf16(path)));
}

QFont AcquireUIFont() {
    if (!g_font) {
        QFont f(QString::fromUtf16(AppProfile().GetDefaultFontName().c_str()));
        int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // A title bar of 30 pixels gives 20; one of 10 would give 6 and is lifted to 8.
        f.setPixelSize(std::max(8, caption * 2 / 3));
        g_font = std::make_unique<QFont>(f);
    }
    ++g_font_users;
    // The caller gets a copy, which stays usable after the shared font is freed.
    return *g_font;
}

void ReleaseUIFont() {
    // A surplus release is ignored, so the count never goes negative. After the last one, the next
    // acquire reads the face and style again, while the cached metrics stay.
    if (g_font_users > 0 && --g_font_users == 0) g_font.reset();
}

int UIFontUsers() { return g_font_users; }

int AverageCharWidth(const QFontMetrics& metrics) { return metrics.horizontalAdvance(QLatin1Char('x')); }

int GetUILineHeight() {
    if (g_line_height < 0) {
        QFontMetrics m(AcquireUIFont());
        g_line_height = m.height() + m.leading() + 2;
        g_char_width = AverageCharWidth(m) + 2;
        ReleaseUIFont();
    }
    return g_line_height;
}

int GetUICharWidth() {
    // Called for its side effect of filling g_char_width.
    GetUILineHeight();
    return g_char_width;
}

int GetFontLineHeight(QWidget* window, const QFont& font) {
    QFontMetrics m = window ? QFontMetrics(font, window) : QFontMetrics(font);
    return m.height() + m.leading();
}

void EnsureComInitialized() {}

void SetWindowAlpha(QWidget* window, int alpha) {
    if (!window) return;
    // 128 gives about 0.5, 255 already gives 1.0, and negative values count as 0.
    window->setWindowOpacity(alpha >= 256 ? 1.0 : std::max(0, alpha) / 255.0);
}

QByteArray LoadImageResource(int id) {
    QString name = QStringLiteral("images/") + QString::number(id) + QStringLiteral(".png");
    // The folder and the name are joined as they are, so the folder must end in a separator. The
    // first file that opens wins, even if it is empty.
    for (const QString& path : {QStringLiteral(":/") + name, QString::fromUtf16(ProgramFolder().c_str()) + name}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
    }
    return QByteArray();
}

int MessageBoxById(uint32_t text_id, uint32_t caption_id, unsigned flags) {
    return MsgBoxActive(GetResText(text_id), caption_id ? GetResText(caption_id) : nullptr, flags);
}

std::unique_ptr<tnstrW_vec> GetDroppedFiles(const QMimeData* drop) {
    if (!drop || !drop->hasUrls()) return nullptr;
    auto list = std::make_unique<tnstrW_vec>();
    for (const QUrl& url : drop->urls())
        if (url.isLocalFile()) list->Add(url.toLocalFile().toStdU16String().c_str());
    // A drop of web links alone ends here, so a non-null result holds at least one path.
    if (list->Count() == 0) return nullptr;
    return list;
}

bool PrepareTextFile(TOFile& file) {
    // Position plus buffered bytes is zero only at the very start; otherwise the code page stays
    // and no mark lands mid-file.
    if (file.Tell() + file.BufferedCount() == 0) {
        file.SetCodePage(AppProfile().GetTextFileCode());
        if (AppProfile().GetTextFileBOM()) file.WriteBOM();
    }
    return true;
}

// The menu belongs to menu_ yet is also a Qt child of a given parent, so this object must be
// destroyed before that parent.
TNMenu::TNMenu(const std::vector<MenuRow>& rows, QWidget* parent) : menu_(std::make_unique<QMenu>(parent)) {
    for (const MenuRow& row : rows) {
        QString caption = QString::fromUtf16(row.caption ? row.caption : u"");
        if (caption == QStringLiteral("-")) {
            menu_->addSeparator();
            continue;
        }
        QAction* a = menu_->addAction(caption);
        a->setData(row.id);
        a->setObjectName(QString::number(row.id));
    }
}

QAction* TNMenu::FindCommand(int id) const {
    // Separators carry no data, which would read as 0 and match id 0. With duplicate ids the
    // earliest row wins.
    for (QAction* a : menu_->actions())
        if (!a->isSeparator() && a->data().toInt() == id) return a;
    return nullptr;
}

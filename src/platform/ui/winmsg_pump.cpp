#include "platform/ui/winmsg_pump.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include "foundation/seams.h"
#include "platform/winmsg.h"

namespace {
QPointer<QSocketNotifier> g_notifier;
}  // namespace

QARN_SEAM("InstallWindowMessagePump", [] { return g_notifier.isNull(); });

bool InstallWindowMessagePump() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    if (g_notifier) return true;
    int fd = WindowMessageWakeFd();
    if (fd < 0) return false;
    g_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, app);
    QObject::connect(g_notifier.data(), &QSocketNotifier::activated, app, [] { PumpWindowMessages(); });
    return true;
}

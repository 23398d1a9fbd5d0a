#include "app/ui/shell/sleep_watch.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>

#include "app/ui/shell/main_messages.h"

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kManager[] = "org.freedesktop.login1.Manager";
constexpr char kBusSocket[] = "/run/dbus/system_bus_socket";
// Power broadcast events: the query, the suspend and the resume.
constexpr uint32_t kQuerySuspend = 0, kSuspend = 4, kResumeSuspend = 7;

}  // namespace

TSleepWatch::TSleepWatch(TMainMessages& messages, QObject* parent) : QObject(parent), messages_(messages) {
    waitForView_.setInterval(100);
    connect(&waitForView_, &QTimer::timeout, this, [this] { TrySuspend(); });
    // Without a system bus's socket the connection attempt would only cost
    // the start its time.
    if (qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS") && !QFileInfo::exists(QString::fromLatin1(kBusSocket)))
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    connected_ = bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kManager),
                             QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
    if (connected_) TakeInhibitor();
}

void TSleepWatch::TakeInhibitor() {
    if (!connected_ || inhibitor_.isValid()) return;
    QDBusInterface manager(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kManager),
                           QDBusConnection::systemBus());
    QDBusReply<QDBusUnixFileDescriptor> reply =
        manager.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Qarn"),
                     QStringLiteral("the dictionary view finishes its work"), QStringLiteral("delay"));
    if (reply.isValid()) inhibitor_ = reply.value();
}

void TSleepWatch::OnPrepareForSleep(bool sleeping) {
    if (sleeping) {
        TrySuspend();
        return;
    }
    waitForView_.stop();
    messages_.WMPowerBroadcast(kResumeSuspend, 0);
    TakeInhibitor();
}

void TSleepWatch::TrySuspend() {
    if (messages_.WMPowerBroadcast(kQuerySuspend, 1) == TMainMessages::kBroadcastQueryDeny) {
        waitForView_.start();  // asked again until the view agrees
        return;
    }
    waitForView_.stop();
    messages_.WMPowerBroadcast(kSuspend, 0);
    inhibitor_ = QDBusUnixFileDescriptor();  // closing it lets the sleep go on
}

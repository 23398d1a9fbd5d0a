#include "platform/ui/idle_driver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>

#include <climits>

#include "foundation/seams.h"

namespace {

QPointer<IdleDriver> g_driver;

QEvent::Type ProbeType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

QARN_SEAM("InstallIdleDriver", [] { return g_driver.isNull() || !g_driver->HasStep(); });

IdleDriver::IdleDriver() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnAboutToBlock(); },
                Qt::DirectConnection);
    }
}

void IdleDriver::SetStep(Step step) {
    step_ = std::move(step);
    Wake();
}

void IdleDriver::Wake() {
    armed_ = true;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) dispatcher->wakeUp();
}

void IdleDriver::OnAboutToBlock() {
    if (!armed_ || in_step_ || !step_) return;
    if (!probe_posted_) {
        probe_posted_ = true;
        // Lowest priority: everything already queued is delivered first.
        QCoreApplication::postEvent(this, new QEvent(ProbeType()), INT_MIN);
        return;
    }
    // The probe of an earlier round was not delivered: this is a nested
    // loop entered while posted events were being delivered, which does
    // not deliver the events queued before it. Step here, and keep the
    // loop from sleeping while there is more to do.
    RunStep();
    if (armed_) {
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) dispatcher->wakeUp();
    }
}

void IdleDriver::RunStep() {
    armed_ = false;
    in_step_ = true;
    Step step = step_;  // the step may replace itself
    bool done = step();
    in_step_ = false;
    ++steps_;
    if (!done) armed_ = true;
}

bool IdleDriver::event(QEvent* e) {
    if (e->type() != ProbeType()) return QObject::event(e);
    probe_posted_ = false;
    if (armed_ && !in_step_ && step_) RunStep();
    return true;
}

bool IdleDriver::eventFilter(QObject* watched, QEvent* e) {
    // Any event handled outside a step may have left work for the next one.
    if (!in_step_ && e->type() != ProbeType()) armed_ = true;
    return QObject::eventFilter(watched, e);
}

IdleDriver* InstallIdleDriver(IdleDriver::Step step) {
    if (!QCoreApplication::instance()) return nullptr;
    if (!g_driver) g_driver = new IdleDriver();
    if (step) g_driver->SetStep(std::move(step));
    return g_driver.data();
}

IdleDriver* TheIdleDriver() { return g_driver.data(); }

#include "platform/ui/app_message.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace {

// The state one blocked worker waits on.
struct CallState {
    std::mutex lock;
    std::condition_variable done_signal;
    bool done = false;
    bool cancelled = false;
    intptr_t result = 0;

    void Complete(intptr_t value) {
        std::lock_guard<std::mutex> guard(lock);
        if (done) return;
        done = true;
        result = value;
        done_signal.notify_all();
    }
};

std::atomic<bool> g_loop_ended{false};
std::mutex g_pending_lock;
std::set<std::shared_ptr<CallState>> g_pending;

QEvent::Type CallEventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A blocking call in the GUI thread's queue. Delivered to the relay; when
// it is destroyed undelivered (its receiver went away, the queue was
// cleared), its waiter is answered 0.
class CallEvent : public QEvent {
public:
    CallEvent(std::shared_ptr<CallState> state) : QEvent(CallEventType()), state_(std::move(state)) {}
    ~CallEvent() override { state_->Complete(0); }

    std::shared_ptr<CallState> state_;
    std::function<intptr_t()> function;  // a call, or else a message:
    QPointer<QObject> target;
    uint32_t code = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

void CancelPending() {
    std::set<std::shared_ptr<CallState>> pending;
    {
        std::lock_guard<std::mutex> guard(g_pending_lock);
        pending.swap(g_pending);
    }
    for (const auto& state : pending) {
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->cancelled = true;
        }
        state->Complete(0);
    }
}

// Counts the calls handed to the relay. Qt's event queue orders the hand-
// over already; the release on posting and the acquire on delivery make
// that order visible to the thread checker, which cannot see inside Qt.
std::atomic<uint64_t> g_calls_posted{0};

class CallRelay : public QObject {
public:
    bool event(QEvent* e) override {
        (void)g_calls_posted.load(std::memory_order_acquire);
        if (e->type() != CallEventType()) return QObject::event(e);
        auto* call = static_cast<CallEvent*>(e);
        {
            std::lock_guard<std::mutex> guard(call->state_->lock);
            if (call->state_->cancelled || call->state_->done) return true;
        }
        intptr_t result = 0;
        if (call->function) {
            result = call->function();
        } else if (QObject* target = call->target.data()) {
            AppMessage message(call->code, call->wparam, call->lparam, false);
            QCoreApplication::sendEvent(target, &message);
            result = message.result;
        }
        call->state_->Complete(result);
        return true;
    }
};

std::mutex g_relay_lock;
CallRelay* g_relay = nullptr;

// The relay of the GUI thread, made on first use (from any thread).
CallRelay* Relay() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    std::lock_guard<std::mutex> guard(g_relay_lock);
    if (!g_relay) {
        g_relay = new CallRelay();
        if (g_relay->thread() != app->thread()) g_relay->moveToThread(app->thread());
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            g_loop_ended = true;
            CancelPending();
        }, Qt::DirectConnection);
        QObject::connect(app, &QObject::destroyed, [] {
            g_loop_ended = true;
            CancelPending();
            std::lock_guard<std::mutex> guard(g_relay_lock);
            delete g_relay;
            g_relay = nullptr;
        });
    }
    return g_relay;
}

// Posts the call and waits for its answer.
intptr_t BlockingCall(std::unique_ptr<CallEvent> call) {
    CallRelay* relay = Relay();
    if (!relay || g_loop_ended) return 0;
    std::shared_ptr<CallState> state = call->state_;
    {
        std::lock_guard<std::mutex> guard(g_pending_lock);
        g_pending.insert(state);
    }
    if (g_loop_ended) CancelPending();  // the loop ended while we registered
    g_calls_posted.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(relay, call.release());
    {
        std::unique_lock<std::mutex> guard(state->lock);
        state->done_signal.wait(guard, [&] { return state->done; });
    }
    std::lock_guard<std::mutex> guard(g_pending_lock);
    g_pending.erase(state);
    return state->result;
}

}  // namespace

QEvent::Type AppMessage::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

AppMessage::AppMessage(uint32_t c, uintptr_t w, intptr_t l, bool p)
    : QEvent(EventType()), code(c), wParam(w), lParam(l), posted(p) {}

bool IsMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool MainLoopEnded() { return g_loop_ended.load(); }

bool PostAppMessage(QObject* target, uint32_t code, uintptr_t wparam, intptr_t lparam) {
    if (!target || !QCoreApplication::instance()) return false;
    QCoreApplication::postEvent(target, new AppMessage(code, wparam, lparam, true));
    return true;
}

intptr_t SendAppMessage(QObject* target, uint32_t code, uintptr_t wparam, intptr_t lparam) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!target || !app) return 0;
    if (QThread::currentThread() == target->thread()) {
        AppMessage message(code, wparam, lparam, false);
        QCoreApplication::sendEvent(target, &message);
        return message.result;
    }
    if (target->thread() != app->thread()) return 0;
    auto call = std::make_unique<CallEvent>(std::make_shared<CallState>());
    call->target = target;
    call->code = code;
    call->wparam = wparam;
    call->lparam = lparam;
    return BlockingCall(std::move(call));
}

intptr_t RunInMainThread(const std::function<intptr_t()>& function) {
    if (!function || !QCoreApplication::instance()) return 0;
    if (IsMainThread()) return function();
    auto call = std::make_unique<CallEvent>(std::make_shared<CallState>());
    call->function = function;
    return BlockingCall(std::move(call));
}

intptr_t CallInMainThread(MainThreadFunction function, intptr_t argument) {
    if (!function) return 0;
    return RunInMainThread([function, argument] { return function(argument); });
}

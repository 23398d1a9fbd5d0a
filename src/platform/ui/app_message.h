// AppMessage: a message inside the program, {code, wParam, lParam}, as one
// Qt event type. Work that must run on the GUI thread travels as one:
// posted when the sender need not wait, sent when it needs the answer.
//
// - PostAppMessage queues the event to the target from any thread
//   (QCoreApplication::postEvent); the target's event() handles it later.
// - SendAppMessage on the target's (GUI) thread delivers it at once
//   (sendEvent) and answers the result the handler set. From a worker it is
//   a blocking queued call: the event joins the GUI thread's queue behind
//   everything posted before, and the worker waits until it has run.
// - CallInMainThread runs a function on the GUI thread the same way
//   (directly on the GUI thread, a blocking queued call from a worker) and
//   answers its result; RunInMainThread takes any callable.
//
// A blocking call never outlives the program's loop: a target that is gone
// (deleted, or deleted while the call waited), no application object, or a
// call after the main event loop has ended (aboutToQuit) answers 0 at once,
// and calls still waiting when the loop ends are answered 0 then and never
// run afterwards. A worker that blocks while the GUI thread waits for that
// worker deadlocks, as with any synchronous call: stop workers cooperatively.
//
// A receiver handles the event in event():
//     if (e->type() == AppMessage::EventType()) {
//         auto* m = static_cast<AppMessage*>(e);
//         m->result = Dispatch(m->code, m->wParam, m->lParam);
//         return true;
//     }
//
// Threads: every function may be called from any thread once the
// application object exists; blocking sends go to objects of the GUI
// thread only (others answer 0).
#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>
#include <functional>

class AppMessage : public QEvent {
public:
    static QEvent::Type EventType();

    AppMessage(uint32_t code, uintptr_t wparam, intptr_t lparam, bool posted);

    uint32_t code;
    uintptr_t wParam;
    intptr_t lParam;
    intptr_t result = 0;  // the handler's answer to a send
    bool posted;          // true for a post: nobody reads the result
};

bool PostAppMessage(QObject* target, uint32_t code, uintptr_t wparam = 0, intptr_t lparam = 0);
intptr_t SendAppMessage(QObject* target, uint32_t code, uintptr_t wparam = 0, intptr_t lparam = 0);

using MainThreadFunction = intptr_t (*)(intptr_t argument);
intptr_t CallInMainThread(MainThreadFunction function, intptr_t argument);
intptr_t RunInMainThread(const std::function<intptr_t()>& function);

// True on the application's GUI thread.
bool IsMainThread();
// True once the main event loop has ended: blocking calls answer 0.
bool MainLoopEnded();

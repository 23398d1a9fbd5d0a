// In-process messages: posts and blocking sends from workers reach the GUI
// thread in order; blocking calls never outlive their target or the loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ui/app_message.h"
#include "platform/ui/qt_app.h"
#include "platform/event_wait.h"

namespace {

// Records every AppMessage it gets; answers code + wParam to sends.
class Recorder : public QObject {
public:
    struct Seen {
        uint32_t code;
        uintptr_t wparam;
        bool posted;
        bool on_gui_thread;
    };
    std::vector<Seen> seen;

    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QObject::event(e);
        auto* m = static_cast<AppMessage*>(e);
        seen.push_back({m->code, m->wParam, m->posted, QThread::currentThread() == qApp->thread()});
        m->result = static_cast<intptr_t>(m->code + m->wParam);
        return true;
    }
};

// Runs the GUI loop until `done` holds (bounded).
void RunUntil(const std::function<bool()>& done, int timeout_ms = kEventWaitMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Recorder* g_call_target = nullptr;

intptr_t RecordCall(intptr_t argument) {
    g_call_target->seen.push_back({0x8227, static_cast<uintptr_t>(argument), false, IsMainThread()});
    return argument * 2;
}

}  // namespace

TEST(AppMessages, AWorkersPostsAndBlockingSendsArriveOnTheGuiThreadInOrder) {
    Recorder target;
    g_call_target = &target;
    std::atomic<bool> worker_done{false};
    intptr_t send_answer = 0, call_answer = 0;
    std::thread worker([&] {
        PostAppMessage(&target, 0x802B, 1);
        PostAppMessage(&target, 0x802B, 2);
        send_answer = SendAppMessage(&target, 0x8226, 3);
        PostAppMessage(&target, 0x802B, 4);
        call_answer = CallInMainThread(&RecordCall, 5);
        PostAppMessage(&target, 0x802B, 6);
        worker_done = true;
    });
    RunUntil([&] { return worker_done && target.seen.size() == 6; });
    worker.join();
    ASSERT_EQ(target.seen.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(target.seen[i].wparam, i + 1);
        EXPECT_TRUE(target.seen[i].on_gui_thread);
    }
    EXPECT_TRUE(target.seen[0].posted);
    EXPECT_FALSE(target.seen[2].posted);
    EXPECT_EQ(send_answer, 0x8226 + 3);
    EXPECT_EQ(call_answer, 10);

    // On the GUI thread itself a send is a direct call, a post waits for the loop.
    target.seen.clear();
    EXPECT_EQ(SendAppMessage(&target, 0x8201, 7), 0x8201 + 7);
    EXPECT_EQ(CallInMainThread(&RecordCall, 8), 16);
    ASSERT_EQ(target.seen.size(), 2u);
    PostAppMessage(&target, 0x8039, 9);
    EXPECT_EQ(target.seen.size(), 2u);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(target.seen.size(), 3u);
}

TEST(AppMessages, ABlockingSendToATargetDeletedMeanwhileAnswersZero) {
    auto* target = new Recorder;
    std::atomic<bool> sent{false};
    std::atomic<intptr_t> answer{-1};
    std::thread worker([&] {
        sent = true;
        answer = SendAppMessage(target, 0x8226, 1);
    });
    while (!sent) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the call is queued by now
    delete target;
    RunUntil([&] { return answer != -1; });
    worker.join();
    EXPECT_EQ(answer, 0);
}

TEST(AppMessagesDeathTest, CallsWhenTheMainLoopEndsAnswerZeroAndNeverRunLater) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A worker blocked on the GUI thread, which is busy here.
            std::atomic<bool> ran{false};
            std::atomic<intptr_t> waiting{-1};
            std::thread blocked([&] {
                waiting = RunInMainThread([&]() -> intptr_t {
                    ran = true;
                    return 7;
                });
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            bool was_waiting = waiting == -1;
            // The main loop ends (QCoreApplication::exec emits this on its way out).
            QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
            blocked.join();
            QCoreApplication::sendPostedEvents();  // the queued call is dropped, not run
            auto start = std::chrono::steady_clock::now();
            intptr_t late = -1;
            std::thread([&] { late = CallInMainThread([](intptr_t) -> intptr_t { return 7; }, 0); }).join();
            bool quick = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50);
            std::exit(was_waiting && MainLoopEnded() && waiting == 0 && !ran && late == 0 && quick ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(AppMessages, AWorkersCallIsServedInsideAModalLoopOpenedByAPostedMessage) {
    // Dialogs open from posted private messages (a deferred edit, a
    // pop-up request); a worker's blocking call must not wait for them.
    class Opener : public QObject {
    public:
        std::function<void()> open;
        bool event(QEvent* e) override {
            if (e->type() != AppMessage::EventType()) return QObject::event(e);
            open();
            return true;
        }
    } opener;
    bool served_in_modal = false;
    bool in_modal = false;
    opener.open = [&] {
        in_modal = true;
        std::thread worker([&] {
            CallInMainThread(
                [](intptr_t flag) -> intptr_t {
                    *reinterpret_cast<bool*>(flag) = true;
                    return 1;
                },
                reinterpret_cast<intptr_t>(&served_in_modal));
        });
        QEventLoop modal;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
            if (served_in_modal) modal.quit();
        });
        poll.start(1);
        QTimer::singleShot(2000, &modal, &QEventLoop::quit);
        modal.exec();
        in_modal = false;
        worker.join();
    };
    PostAppMessage(&opener, 0x8014);
    RunUntil([&] { return served_in_modal && !in_modal; });
    EXPECT_TRUE(served_in_modal);
}

// The idle driver: steps run when the queue is empty, again while not done,
// inside modal loops too, never re-entered, and never starving input.
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ui/idle_driver.h"
#include "platform/ui/qt_app.h"

namespace {

QEvent::Type WorkType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Counts the work events delivered to it.
class Worker : public QObject {
public:
    int delivered = 0;
    std::function<void()> on_work;
    bool event(QEvent* e) override {
        if (e->type() != WorkType()) return QObject::event(e);
        ++delivered;
        if (on_work) on_work();
        return true;
    }
};

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class IdleDriverTest : public ::testing::Test {
protected:
    void SetUp() override { driver_ = InstallIdleDriver(); }
    void TearDown() override { driver_->SetStep(nullptr); }
    IdleDriver* driver_ = nullptr;
};

}  // namespace

TEST_F(IdleDriverTest, StepsRunWhenTheQueueIsEmptyAgainWhileNotDoneAndStopWhenDone) {
    Worker worker;
    for (int i = 0; i < 50; ++i) QCoreApplication::postEvent(&worker, new QEvent(WorkType()));
    std::vector<int> delivered_at_step;
    driver_->SetStep([&] {
        delivered_at_step.push_back(worker.delivered);
        return delivered_at_step.size() >= 4;  // three times "not done", then done
    });
    size_t steps_when_quiet = 0;
    QEventLoop loop;
    QTimer::singleShot(100, &loop, [&] {
        steps_when_quiet = delivered_at_step.size();
        loop.quit();
    });
    loop.exec();
    ASSERT_GE(delivered_at_step.size(), 4u);
    EXPECT_EQ(delivered_at_step[0], 50);  // everything queued ran first
    EXPECT_EQ(steps_when_quiet, 4u);      // no step after "done" without an event

    // New work re-arms the driver: one more step after it.
    QCoreApplication::postEvent(&worker, new QEvent(WorkType()));
    RunFor(30);
    ASSERT_GE(delivered_at_step.size(), 5u);
    EXPECT_EQ(delivered_at_step[4], 51);
}

TEST_F(IdleDriverTest, AStepThatIsNeverDoneDoesNotStarveInput) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Counted in bytes, not in reads: a busy machine may hand several
    // keystrokes to one read, and may run the typist less often, but input
    // that is read at all while the steps go on is not starved.
    std::atomic<int> written{0};
    int read_bytes = 0;
    QSocketNotifier input(pipe_fds[0], QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[64];
        ssize_t n = read(pipe_fds[0], buf, sizeof buf);
        if (n > 0) read_bytes += int(n);
    });
    uint64_t steps = 0;
    driver_->SetStep([&] {
        ++steps;
        return false;
    });
    std::atomic<bool> stop{false};
    std::thread typist([&] {
        while (!stop) {
            if (write(pipe_fds[1], "k", 1) == 1) ++written;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    RunFor(200);
    const int written_during_run = written;
    const int read_during_run = read_bytes;
    stop = true;
    typist.join();
    EXPECT_GT(steps, 100u);  // idle work went on...
    ASSERT_GT(written_during_run, 0);
    // ...and the keystrokes were read in their rounds: all but the last few
    // (still in the pipe when the run ended) came through during it.
    EXPECT_GE(read_during_run * 4, written_during_run * 3) << read_during_run << " of " << written_during_run;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

TEST_F(IdleDriverTest, RunsInsideModalLoopsAndIsNeverReEntered) {
    int depth = 0, max_depth = 0, steps_in_modal = 0;
    bool in_modal = false;
    int nested_steps = 0;
    driver_->SetStep([&] {
        ++depth;
        max_depth = std::max(max_depth, depth);
        if (in_modal) ++steps_in_modal;
        if (++nested_steps == 3) {
            // A step that opens a modal loop itself: no step runs inside it.
            RunFor(30);
        }
        --depth;
        return false;
    });
    Worker opener;
    opener.on_work = [&] {
        // A modal loop started outside the step, as a dialog's exec() is.
        in_modal = true;
        RunFor(50);
        in_modal = false;
    };
    QCoreApplication::postEvent(&opener, new QEvent(WorkType()));
    RunFor(120);
    EXPECT_GT(steps_in_modal, 3);
    EXPECT_EQ(max_depth, 1);
    EXPECT_FALSE(driver_->InStep());
}

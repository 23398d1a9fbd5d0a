// The GUI thread's window-message pump: messages to an endpoint opened on
// the GUI thread run there from the Qt loop, modal loops included.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

#include "platform/child_process.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/winmsg_pump.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"

TEST(WindowMessagePump, ServesAnotherProcessAndAWorkerFromTheQtLoopAndItsModalLoops) {
    ASSERT_TRUE(InstallWindowMessagePump());
    std::vector<uint64_t> seen;
    bool on_gui_thread = true;
    WindowEndpoint main_window;
    WindowEndpoint::Options o;
    o.class_name = kMainWindowClass;
    o.accepts = kMainWindowAccepts;
    ASSERT_EQ(main_window.Open(o, [&](const WindowMessage& m, std::vector<uint8_t>& reply) -> int64_t {
        on_gui_thread = on_gui_thread && QThread::currentThread() == qApp->thread();
        seen.push_back(m.lparam);
        reply = m.data;
        return static_cast<int64_t>(m.lparam) + 1;
    }), 0);

    // Another process, through a modal loop of ours.
    std::string handle = FormatWindowHandle(main_window.Handle());
    ChildProcess client;
    ASSERT_TRUE(client.Start({BinProgram("qarn-wmsg"), "send", handle, "0x4A", "0", "258", "--text", "abc"}));
    std::string result, data;
    QEventLoop modal;
    std::thread reader([&] {
        client.WaitFor("result ", &result);
        client.WaitFor("data ", &data);
        QMetaObject::invokeMethod(&modal, "quit", Qt::QueuedConnection);
    });
    QTimer::singleShot(5000, &modal, &QEventLoop::quit);
    modal.exec();
    reader.join();
    EXPECT_EQ(result, "259");
    EXPECT_EQ(data, "616263");

    // A worker of this process: a local send, queued to the GUI thread.
    std::atomic<int64_t> answer{0};
    std::thread worker([&] { answer = SendMessageTimeout(main_window.Handle(), 0x8227, 0, 41, 5000); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answer != 0) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(seen, (std::vector<uint64_t>{258, 41}));
    EXPECT_TRUE(on_gui_thread);
}

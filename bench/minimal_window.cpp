// The yardstick of bench/startup_bench.sh: the least Qt Widgets program
// that starts as the desktop program does. It takes the named lock given
// as its argument, shows one window and gives the lock back at its first
// idle after the window shows, then runs until it is ended.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "platform/named_semaphore.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    NamedSemaphore lock;
    if (argc < 2 || !lock.OpenFile(argv[1]) || !lock.Wait(5000)) return 1;
    QLabel window(QStringLiteral("Qarn"));
    window.resize(722, 480);
    window.show();
    // A zero timer runs once the queue is empty: the first idle.
    QTimer::singleShot(0, &window, [&lock] { lock.Release(); });
    return app.exec();
}

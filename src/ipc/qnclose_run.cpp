// The quit program's run: see qnclose_run.h.
#include "ipc/qnclose_run.h"

#include <chrono>
#include <thread>

#include "ipc/main_window_link.h"

namespace {

// Only 1 and a time-out count as a running application here.
WindowHandle FindMain() { return FindQarnMainWindow({1, -1}, kQnCloseSendTimeoutMs); }

}  // namespace

int RunQnClose(const std::function<bool()>& ask) {
    WindowHandle window = FindMain();
    if (!window) return 0;
    PostWindowMessage(window, kWmClose, 0, 0);
    for (;;) {
        SendCopyDataTimeout(window, 8, nullptr, kQnCloseSendTimeoutMs);
        // Waits at most 800 ms, looking again as soon as the window is gone.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kQnCloseWaitMs);
        while (std::chrono::steady_clock::now() < until && IsWindowAlive(window))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = FindMain();
        if (!window) return 0;
        if (!ask()) return 0;
    }
}

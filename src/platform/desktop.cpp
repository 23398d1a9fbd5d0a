/*
 * Decides which Desktop the whole process talks to: the one given to SetDesktop if there is one,
 * else a choice made on first use and then kept for good.
 */
#include "platform/desktop.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/desktop_fake.h"

namespace {

std::atomic<Desktop*> g_override{nullptr};

Desktop& Automatic() {
    static Desktop* chosen = [] {
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        // Compares a prefix, so a value with options after the name, as in "offscreen:x", counts
        // too.
        bool offscreen = qpa && std::strncmp(qpa, "offscreen", 9) == 0;
        if (!offscreen) {
            if (std::unique_ptr<Desktop> x11 = OpenX11Desktop()) return x11.release();
        }
        // Cast so that both returns give the lambda one type.
        return static_cast<Desktop*>(new FakeDesktop());
    }();
    return *chosen;
}

}  // namespace

bool Desktop::MaximiseWindowOfProcess(uint32_t pid) {
    std::vector<DesktopWindow> windows = WindowsOfProcess(pid);
    return !windows.empty() && MaximiseWindow(windows.front());
}

Desktop& CurrentDesktop() {
    if (Desktop* d = g_override.load()) return *d;
    return Automatic();
}

void SetDesktop(Desktop* desktop) { g_override.store(desktop); }

bool WindowHandleRect(WindowHandle handle, DesktopRect* rect) {
    Desktop& desktop = CurrentDesktop();
    DesktopWindow foreground = desktop.ForegroundWindow();
    return foreground != 0 && desktop.WindowRect(foreground, rect);
}

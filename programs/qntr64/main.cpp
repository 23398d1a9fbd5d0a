// qntr64: the hook host. It listens as class "QNTR64", title "qntr64", on
// the window-message layer, loads libqntrapu.so from its own folder and
// answers the hook messages:
//   0x8100 load (1 when loaded)    0x8101 unload
//   0x8102 InitHook(wParam window, lParam message)   0x8103 FinishHook
//   0x8104 Initialized             0x8105 Clear
//   0x8106 Add(vk bits 0-7, mod bits 8-15, id bits 16-23 of wParam)
// While the library is not loaded, 0x8102 to 0x8106 answer 0. WM_CLOSE,
// SIGINT and SIGTERM end it.
//
// Command line: the main window's handle in hexadecimal (either case; the
// digits from the start up to the first other character). When it is not
// 0 the host announces itself to that window: WM_USER+33 wParam 4096,
// lParam the host's own handle.
//
// One host per program file: an exclusive lock whose name is a hash of the
// program's full path; a second copy ends at once, exit code 0, without a
// window or an announcement.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "qntrapu_loader.h"
#include "platform/named_semaphore.h"
#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"

namespace {

// The library and the calls the host makes of it.
struct HookLibrary {
    bool Open() { return lib.IsLoaded() || lib.Load(u"qntrapu.dll"); }
    void Close() { lib.UnloadAll(); }
    bool IsLoaded() const { return lib.IsLoaded(); }
    QntrapLibrary lib;
};

// FNV-1a of the path, so that the lock's name holds no path separators.
std::string LockName(const std::string& path) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "qntr64-%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

std::string OwnPath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("qntr64");
}

int64_t Handle(HookLibrary& hook, const WindowMessage& m) {
    const bool loaded = hook.IsLoaded();
    switch (m.message) {
        case kHostLoad: return hook.Open() ? 1 : 0;
        case kHostUnload: hook.Close(); return 0;
        case kHostInitHook:
            return loaded && hook.lib.initHook(m.wparam, static_cast<uint32_t>(m.lparam)) ? 1 : 0;
        case kHostFinishHook: if (loaded && hook.lib.finishHook) hook.lib.finishHook(); return 0;
        case kHostInitialized: return loaded && hook.lib.initialized && hook.lib.initialized() ? 1 : 0;
        case kHostClear: if (loaded && hook.lib.clear) hook.lib.clear(); return 0;
        case kHostAdd:
            if (loaded && hook.lib.add)
                hook.lib.add(static_cast<uint8_t>(m.wparam), static_cast<uint8_t>(m.wparam >> 8),
                         static_cast<uint8_t>(m.wparam >> 16));
            return 0;
        case kWmClose: PostQuitWindowMessage(0); return 0;
        default: return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    BlockTerminationSignals();
    NamedSemaphore instance;
    if (!instance.Open(LockName(OwnPath())) || !instance.Wait(0)) return 0;

    HookLibrary hook;
    hook.Open();  // runs without it when it cannot be loaded
    WindowEndpoint endpoint;
    WindowEndpoint::Options options;
    options.class_name = kHookHostClass;
    options.title = kHookHostTitle;
    options.accepts = kHookHostAccepts;
    options.max_data = 0;
    if (endpoint.Open(options, [&hook](const WindowMessage& m, std::vector<uint8_t>&) { return Handle(hook, m); }) != 0)
        return 0;
    const WindowHandle main_window = argc > 1 ? ParseWindowHandle(argv[1]) : 0;
    if (main_window) PostWindowMessage(main_window, kWmUserCommand, kUserCommandHost64, endpoint.Handle());
    QuitLoopOnTerminationSignals(endpoint.Handle());
    const int code = ServeEndpoint(endpoint);
    if (hook.IsLoaded() && hook.lib.finishHook) hook.lib.finishHook();
    hook.Close();
    return code;
}

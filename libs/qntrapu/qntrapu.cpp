// The keyboard hook library (include/qntrapu.h): key grabs and the RECORD
// extension on a thread of its own, reporting through window messages.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/logs.h"
#include "include/qntrapu.h"
#include "platform/vk_keysym.h"
#include "platform/winmsg.h"
#include "platform/x11_connection_loss.h"

#define QNTRAP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMaxEntries = 16;
constexpr uint8_t kReportAllId = 255;
constexpr uint8_t kCapsBit = 64;

// The table: entries are written before the count is raised.
std::atomic<int> g_count{0};
uint8_t g_vk[kMaxEntries], g_mod[kMaxEntries], g_id[kMaxEntries];
std::atomic<bool> g_report_all{false};
std::atomic<uint64_t> g_window{0};
std::atomic<uint32_t> g_message{0};

// X errors of the hook's displays are noted, never fatal; others go to the
// handler that was there before.
std::atomic<Display*> g_grab_display{nullptr};
std::atomic<Display*> g_record_display{nullptr};
std::atomic<Display*> g_record_data{nullptr};
std::atomic<int> g_last_error{0};
XErrorHandler g_previous_handler = nullptr;

int OnXError(Display* display, XErrorEvent* event) {
    if (display == g_grab_display.load() || display == g_record_display.load() ||
        display == g_record_data.load()) {
        g_last_error.store(event->error_code);
        return 0;
    }
    return g_previous_handler ? g_previous_handler(display, event) : 0;
}

int MaskOfState(unsigned state) {
    int mask = 0;
    if (state & ShiftMask) mask |= 1;
    if (state & ControlMask) mask |= 2;
    if (state & Mod1Mask) mask |= 4;
    if (state & Mod4Mask) mask |= 8;
    if (state & LockMask) mask |= kCapsBit;
    return mask;
}

unsigned StateOfMask(int mask) {
    unsigned state = 0;
    if (mask & 1) state |= ShiftMask;
    if (mask & 2) state |= ControlMask;
    if (mask & 4) state |= Mod1Mask;
    if (mask & (8 | 16)) state |= Mod4Mask;
    return state;
}

class Hook {
public:
    bool Start() {
        grab_ = XOpenDisplay(nullptr);
        if (!grab_) return false;
        SurviveConnectionLoss(grab_, &lost_);
        static std::once_flag installed;
        std::call_once(installed, [] { g_previous_handler = XSetErrorHandler(&OnXError); });
        g_grab_display.store(grab_);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            Close();
            return false;
        }
        Bool supported = False;
        XkbSetDetectableAutoRepeat(grab_, True, &supported);
        XSelectInput(grab_, DefaultRootWindow(grab_), KeyPressMask | KeyReleaseMask);
        numLock_ = NumLockMask();
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop() {
        stop_.store(true);
        Wake();
        if (thread_.joinable()) thread_.join();
        Close();
    }

    void Wake() {
        const uint64_t one = 1;
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) {
            // A full counter still wakes the thread.
        }
    }

private:
    unsigned NumLockMask() {
        XModifierKeymap* map = XGetModifierMapping(grab_);
        const KeyCode numlock = XKeysymToKeycode(grab_, 0xFF7F);
        unsigned mask = 0;
        for (int m = 0; map && m < 8; ++m)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (numlock && map->modifiermap[m * map->max_keypermod + k] == numlock) mask = 1u << m;
        if (map) XFreeModifiermap(map);
        return mask ? mask : Mod2Mask;
    }

    void Close() {
        StopRecord();
        g_grab_display.store(nullptr);
        if (grab_) {
            ForgetConnection(grab_);
            XCloseDisplay(grab_);
        }
        grab_ = nullptr;
        if (wake_ >= 0) ::close(wake_);
        wake_ = -1;
    }

    void Ungrab() {
        for (const Grab& g : grabs_)
            for (unsigned extra : Extras()) XUngrabKey(grab_, g.keycode, g.state | extra, DefaultRootWindow(grab_));
        grabs_.clear();
        XSync(grab_, False);
    }

    std::vector<unsigned> Extras() const { return {0, LockMask, numLock_, LockMask | numLock_}; }

    void Regrab() {
        Ungrab();
        const int n = g_count.load(std::memory_order_acquire);
        for (int i = 0; i < n; ++i) {
            if (g_mod[i] & kCapsBit) continue;  // never matches
            const uint32_t keysym = VkToKeysym(g_vk[i]);
            const KeyCode keycode = keysym ? XKeysymToKeycode(grab_, keysym) : 0;
            char name[32];
            if (!keycode) {
                TraceLogPrintf("hot key %s (mask %d): no such key", VkName(g_vk[i], name, sizeof name), g_mod[i]);
                continue;
            }
            const Grab grab{keycode, StateOfMask(g_mod[i])};
            bool known = false;
            for (const Grab& g : grabs_) known = known || (g.keycode == grab.keycode && g.state == grab.state);
            if (known) continue;
            g_last_error.store(0);
            for (unsigned extra : Extras())
                XGrabKey(grab_, keycode, grab.state | extra, DefaultRootWindow(grab_), False, GrabModeAsync,
                         GrabModeAsync);
            XSync(grab_, False);
            if (g_last_error.load() == BadAccess) {
                TraceLogPrintf("hot key %s (mask %d) is held by another program", VkName(g_vk[i], name, sizeof name),
                               g_mod[i]);
                for (unsigned extra : Extras()) XUngrabKey(grab_, keycode, grab.state | extra, DefaultRootWindow(grab_));
                XSync(grab_, False);
                continue;
            }
            grabs_.push_back(grab);
        }
    }

    void OnKeyPress(const XKeyEvent& e) {
        if (down_.count(e.keycode)) return;  // auto-repeat: first press only
        down_.insert(e.keycode);
        const int vk = KeysymToVk(static_cast<uint32_t>(XkbKeycodeToKeysym(grab_, static_cast<KeyCode>(e.keycode), 0, 0)));
        const int mask = MaskOfState(e.state) & ~kCapsBit;
        const int n = g_count.load(std::memory_order_acquire);
        for (int i = 0; i < n; ++i) {
            if (g_vk[i] != vk) continue;
            // Masks 8 and 16 both grab Mod4; either matches it.
            const int want = (g_mod[i] & 16) ? ((g_mod[i] & ~16) | 8) : g_mod[i];
            if (want != mask) continue;
            PostWindowMessageViaSocket(g_window.load(), g_message.load(), g_id[i], 1);
            return;
        }
    }

    // --- report-all --------------------------------------------------------

    // Runs inside the data display's reply processing, where no other call
    // on that display may be made: the presses are only noted here and
    // reported once the processing has returned.
    static void OnRecord(XPointer closure, XRecordInterceptData* data) {
        auto* self = reinterpret_cast<Hook*>(closure);
        if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
            const auto* event = reinterpret_cast<const xEvent*>(data->data);
            if (event->u.u.type == KeyPress)
                self->recorded_.push_back({event->u.u.detail, event->u.keyButtonPointer.state});
        }
        XRecordFreeData(data);
    }

    void ReportRecorded() {
        for (const Grab& press : recorded_) {
            const int vk = KeysymToVk(static_cast<uint32_t>(XkbKeycodeToKeysym(grab_, press.keycode, 0, 0)));
            if (vk)
                PostWindowMessageViaSocket(g_window.load(), g_message.load() + 1, static_cast<uint64_t>(vk),
                                           static_cast<uint64_t>(MaskOfState(press.state)));
        }
        recorded_.clear();
    }

    void StartRecord() {
        if (recording_) return;
        recordControl_ = XOpenDisplay(nullptr);
        recordData_ = XOpenDisplay(nullptr);
        if (!recordControl_ || !recordData_) {
            TraceLogPrintf("report-all: no display");
            StopRecord();
            return;
        }
        SurviveConnectionLoss(recordControl_, &lost_);
        SurviveConnectionLoss(recordData_, &lost_);
        g_record_display.store(recordControl_);
        g_record_data.store(recordData_);
        int major = 0, minor = 0;
        if (!XRecordQueryVersion(recordControl_, &major, &minor)) {
            TraceLogPrintf("report-all: the X server has no RECORD extension");
            StopRecord();
            return;
        }
        XRecordRange* range = XRecordAllocRange();
        range->device_events.first = KeyPress;
        range->device_events.last = KeyPress;
        XRecordClientSpec clients = XRecordAllClients;
        context_ = XRecordCreateContext(recordControl_, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(recordControl_, False);
        if (!context_ || !XRecordEnableContextAsync(recordData_, context_, &OnRecord, reinterpret_cast<XPointer>(this))) {
            TraceLogPrintf("report-all: the recording did not start");
            StopRecord();
            return;
        }
        recording_ = true;
    }

    void StopRecord() {
        if (recordControl_ && context_) {
            XRecordDisableContext(recordControl_, context_);
            XSync(recordControl_, False);
            if (recordData_) XRecordProcessReplies(recordData_);
            XRecordFreeContext(recordControl_, context_);
            XSync(recordControl_, False);
        }
        context_ = 0;
        recording_ = false;
        g_record_display.store(nullptr);
        g_record_data.store(nullptr);
        for (Display* d : {recordData_, recordControl_}) {
            if (!d) continue;
            ForgetConnection(d);
            XCloseDisplay(d);
        }
        recordData_ = recordControl_ = nullptr;
    }

    void Run() {
        uint64_t seenTable = ~0ull;
        while (!stop_.load() && !lost_.load()) {
            const uint64_t table = tableSerial_.load();
            if (table != seenTable) {
                seenTable = table;
                Regrab();
            }
            if (g_report_all.load() != recording_) {
                if (recording_) StopRecord();
                else StartRecord();
            }
            while (XPending(grab_) > 0) {
                XEvent event;
                XNextEvent(grab_, &event);
                if (event.type == KeyPress) OnKeyPress(event.xkey);
                else if (event.type == KeyRelease) down_.erase(event.xkey.keycode);
            }
            if (recording_) {
                XRecordProcessReplies(recordData_);
                ReportRecorded();
            }
            pollfd fds[3] = {{ConnectionNumber(grab_), POLLIN, 0},
                             {wake_, POLLIN, 0},
                             {recording_ ? ConnectionNumber(recordData_) : -1, POLLIN, 0}};
            if (::poll(fds, 3, 1000) > 0 && (fds[1].revents & POLLIN)) {
                uint64_t value;
                if (::read(wake_, &value, sizeof value) < 0) {
                    // Already drained.
                }
            }
        }
        Ungrab();
    }

    struct Grab {
        KeyCode keycode;
        unsigned state;
    };

    Display* grab_ = nullptr;
    Display* recordControl_ = nullptr;
    Display* recordData_ = nullptr;
    XRecordContext context_ = 0;
    bool recording_ = false;
    unsigned numLock_ = Mod2Mask;
    int wake_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // Set when the server drops one of the connections: the thread ends.
    std::atomic<bool> lost_{false};
    std::vector<Grab> grabs_;
    std::set<unsigned> down_;
    std::vector<Grab> recorded_;  // key presses the recording noted

public:
    std::atomic<uint64_t> tableSerial_{0};
};

std::mutex g_lock;
Hook* g_hook = nullptr;  // guarded by g_lock

void TableChanged() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_hook) {
        ++g_hook->tableSerial_;
        g_hook->Wake();
    }
}

}  // namespace

QNTRAP_EXPORT int InitHook(uint64_t window, uint32_t message) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_hook) return 1;
    g_window.store(window);
    g_message.store(message);
    auto* hook = new Hook;
    if (!hook->Start()) {
        delete hook;
        return 0;
    }
    g_hook = hook;
    return 1;
}

QNTRAP_EXPORT int FinishHook() {
    Hook* hook;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        hook = g_hook;
        g_hook = nullptr;
    }
    if (!hook) return 0;
    hook->Stop();
    delete hook;
    return 1;
}

QNTRAP_EXPORT int Initialized() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_hook != nullptr;
}

QNTRAP_EXPORT void Clear() {
    g_count.store(0, std::memory_order_release);
    TableChanged();
}

QNTRAP_EXPORT int Add(uint8_t vk, uint8_t mod, uint8_t id) {
    if (id == kReportAllId) {
        g_report_all.store(mod != 0);
        TableChanged();
        return 1;
    }
    const int n = g_count.load(std::memory_order_acquire);
    if (n >= kMaxEntries) return 0;
    g_vk[n] = vk;
    g_mod[n] = mod;
    g_id[n] = id;
    g_count.store(n + 1, std::memory_order_release);
    TableChanged();
    return 1;
}

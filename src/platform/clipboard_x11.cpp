#include "platform/clipboard_x11.h"
#include "platform/x11_connection_loss.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/strings.h"

namespace {

using Clock = std::chrono::steady_clock;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

void CutUnits(std::u16string* text, size_t max_units) {
    if (text->size() <= max_units) return;
    size_t cut = max_units;
    if (cut > 0 && IsHigh((*text)[cut - 1])) --cut;
    text->resize(cut);
}

std::u16string Latin1ToU16(const unsigned char* bytes, size_t n) {
    std::u16string out(n, u'\0');
    for (size_t i = 0; i < n; ++i) out[i] = bytes[i];
    return out;
}

}  // namespace

struct X11ClipboardWatcher::Impl {
    Display* display = nullptr;
    Window window = 0;
    int fixes_event = 0;
    Atom clipboard = 0, utf8 = 0, incr = 0;
    Atom properties[4] = {};
    int next_property = 0;
    int wake = -1;
    std::function<void()> on_change;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Set by Xlib when the server drops the connection: the thread ends
    // and every later read fails at once.
    std::atomic<bool> lost{false};
    std::atomic<int> timeout_ms{kDefaultTimeoutMs};

    // One read at a time: `readers` serialises callers, `lock` guards the
    // request between the caller and the thread.
    std::mutex readers;
    std::mutex lock;
    std::condition_variable answered;
    uint64_t serial = 0;          // the read asked for
    uint64_t taken = 0;           // the read the thread works on
    uint64_t done = 0;            // the last read answered
    size_t max_units = 0;
    bool refuse_longer = false;
    bool ok = false;
    std::u16string text;

    // The selection's owner as the XFixes notifies report it (the thread's
    // own view: events arrive in the server's order, so when the answer to
    // a conversion comes every earlier owner change has been seen).
    Window owner = None;

    // Thread side of the read in progress.
    bool pending = false;
    Atom property = 0;
    Atom target = 0;
    Clock::time_point deadline;

    ~Impl() {
        if (display) {
            ForgetConnection(display);
            XCloseDisplay(display);
        }
        if (wake >= 0) ::close(wake);
    }

    void Answer(bool success, std::u16string value) {
        std::lock_guard<std::mutex> hold(lock);
        ok = success;
        text = std::move(value);
        done = taken;
        pending = false;
        answered.notify_all();
    }

    void StartRead() {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (serial == taken) return;  // nothing new asked for
            taken = serial;
        }
        // No owner query first: a clipboard without owner answers the
        // conversion at once with no property, which costs the same
        // round trip.
        pending = true;
        property = properties[next_property];
        next_property = (next_property + 1) % 4;
        target = utf8;
        deadline = Clock::now() + std::chrono::milliseconds(timeout_ms.load());
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
    }

    void OnSelectionNotify(const XSelectionEvent& e) {
        if (!pending || e.requestor != window) return;
        if (e.property == None) {
            if (e.target == utf8 && target == utf8 && owner != None) {
                target = XA_STRING;  // the owner has no UTF-8: Latin-1
                XConvertSelection(display, clipboard, target, property, window, CurrentTime);
                XFlush(display);
            } else if (e.target == target) {
                Answer(false, {});
            }
            return;
        }
        if (e.property != property) return;  // the late answer of an earlier read
        size_t max_units_now;
        bool refuse;
        {
            std::lock_guard<std::mutex> hold(lock);
            max_units_now = max_units;
            refuse = refuse_longer;
        }
        // At most 3 bytes of UTF-8 per UTF-16 unit, one more unit to tell
        // a longer text.
        const size_t max_bytes = max_units_now * 3 + 4;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const long longs = static_cast<long>((max_bytes + 3) / 4);
        const int r = XGetWindowProperty(display, window, property, 0, longs, True, AnyPropertyType, &type, &format,
                                         &items, &after, &data);
        std::u16string value;
        bool success = r == Success && type != incr && format == 8 && data;
        if (success) {
            const size_t n = items;
            value = type == XA_STRING ? Latin1ToU16(data, n)
                                      : Utf8ToU16(std::string_view(reinterpret_cast<const char*>(data), n));
            const bool longer = after > 0 || value.size() > max_units_now;
            if (longer && refuse) success = false;
            else CutUnits(&value, max_units_now);
        }
        if (data) XFree(data);
        if (r == Success && type != None) XDeleteProperty(display, window, property);
        Answer(success, success ? std::move(value) : std::u16string());
    }

    void Run() {
        const int xfd = ConnectionNumber(display);
        while (!stop.load() && !lost.load()) {
            int wait = -1;
            if (pending) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) {
                    Answer(false, {});  // the owner did not answer in time
                    continue;
                }
                wait = static_cast<int>(left);
            }
            if (XPending(display) == 0) {
                pollfd fds[2] = {{xfd, POLLIN, 0}, {wake, POLLIN, 0}};
                if (::poll(fds, 2, wait) < 0) continue;
                if (fds[1].revents & POLLIN) {
                    uint64_t value;
                    if (::read(wake, &value, sizeof value) < 0) {
                    }
                }
            }
            if (stop.load() || lost.load()) break;
            if (!pending) StartRead();
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == fixes_event + XFixesSelectionNotify) {
                    owner = reinterpret_cast<XFixesSelectionNotifyEvent&>(event).owner;
                    if (on_change) on_change();
                } else if (event.type == SelectionNotify) {
                    OnSelectionNotify(event.xselection);
                }
            }
        }
        std::lock_guard<std::mutex> hold(lock);
        pending = false;
        done = serial;
        ok = false;
        answered.notify_all();
    }
};

std::unique_ptr<X11ClipboardWatcher> X11ClipboardWatcher::Open(const char* display_name,
                                                              std::function<void()> on_change) {
    auto impl = std::make_unique<Impl>();
    impl->display = XOpenDisplay(display_name);
    if (!impl->display) return nullptr;
    SurviveConnectionLoss(impl->display, &impl->lost);
    int error_base = 0;
    if (!XFixesQueryExtension(impl->display, &impl->fixes_event, &error_base)) return nullptr;
    impl->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->wake < 0) return nullptr;
    Display* d = impl->display;
    impl->window = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    impl->clipboard = XInternAtom(d, "CLIPBOARD", False);
    impl->utf8 = XInternAtom(d, "UTF8_STRING", False);
    impl->incr = XInternAtom(d, "INCR", False);
    const char* names[4] = {"QARN_CLIP_0", "QARN_CLIP_1", "QARN_CLIP_2", "QARN_CLIP_3"};
    for (int i = 0; i < 4; ++i) impl->properties[i] = XInternAtom(d, names[i], False);
    XFixesSelectSelectionInput(d, impl->window, impl->clipboard, XFixesSetSelectionOwnerNotifyMask);
    // Later changes come as notifies (selected before this query).
    impl->owner = XGetSelectionOwner(d, impl->clipboard);
    XFlush(d);
    impl->on_change = std::move(on_change);
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->Run(); });
    return std::unique_ptr<X11ClipboardWatcher>(new X11ClipboardWatcher(std::move(impl)));
}

X11ClipboardWatcher::X11ClipboardWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11ClipboardWatcher::~X11ClipboardWatcher() {
    impl_->stop.store(true);
    const uint64_t one = 1;
    if (::write(impl_->wake, &one, sizeof one) < 0) {
    }
    if (impl_->thread.joinable()) impl_->thread.join();
}

void X11ClipboardWatcher::SetTimeoutMs(int ms) { impl_->timeout_ms.store(ms > 0 ? ms : kDefaultTimeoutMs); }

bool X11ClipboardWatcher::ReadText(std::u16string* text, size_t max_units, bool refuse_longer) {
    text->clear();
    if (impl_->stop.load() || impl_->lost.load()) return false;
    std::lock_guard<std::mutex> one_reader(impl_->readers);
    std::unique_lock<std::mutex> hold(impl_->lock);
    const uint64_t mine = ++impl_->serial;
    impl_->max_units = max_units;
    impl_->refuse_longer = refuse_longer;
    const uint64_t one = 1;
    if (::write(impl_->wake, &one, sizeof one) < 0) return false;
    // The thread answers by its own deadline; the margin covers its start.
    const auto limit = std::chrono::milliseconds(impl_->timeout_ms.load() + 100);
    if (!impl_->answered.wait_for(hold, limit, [&] { return impl_->done >= mine; })) return false;
    if (!impl_->ok) return false;
    *text = std::move(impl_->text);
    return !text->empty();
}

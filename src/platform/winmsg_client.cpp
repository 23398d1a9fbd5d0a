// The sending side: the socket folder, finding windows, sends and posts.
#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "foundation/folders.h"
#include "platform/winmsg_frame.h"
#include "platform/winmsg_internal.h"

namespace {

std::mutex g_folder_lock;
std::string g_folder_override;

std::mutex g_path_cache_lock;
std::map<WindowHandle, std::string> g_path_cache;

// A parsed socket name "<class token>.<pid>.<serial>".
struct SocketName {
    std::string token;
    uint32_t pid = 0;
    uint32_t serial = 0;
};

bool ParseUnsigned(const std::string& text, uint32_t* out) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v == 0 || v > 0xFFFFFFFFull) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool ParseSocketName(const std::string& name, SocketName* out) {
    size_t last = name.rfind('.');
    if (last == std::string::npos || last == 0) return false;
    size_t mid = name.rfind('.', last - 1);
    if (mid == std::string::npos || mid == 0) return false;
    out->token = name.substr(0, mid);
    return ParseUnsigned(name.substr(mid + 1, last - mid - 1), &out->pid) &&
           ParseUnsigned(name.substr(last + 1), &out->serial);
}

// Our process id, asked for once and again in a forked child (every send
// compares handles with it).
uint32_t OwnPid() {
    static std::atomic<uint32_t> pid{0};
    static std::once_flag hooked;
    std::call_once(hooked, [] { pthread_atfork(nullptr, nullptr, [] { pid.store(0); }); });
    uint32_t p = pid.load(std::memory_order_relaxed);
    if (p == 0) {
        p = static_cast<uint32_t>(getpid());
        pid.store(p, std::memory_order_relaxed);
    }
    return p;
}

bool ProcessGone(uint32_t pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Connects to a socket path, non-blocking. -1 with errno on failure.
int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Serves the sends queued to the calling thread while it waits; answers the
// descriptor to watch for them, or -1 when the thread owns no queue.
int OwnSentFd() {
    auto queue = ThreadQueue::CurrentIfAny();
    return queue ? queue->SentFd() : -1;
}

void ServeOwnSends() {
    if (auto queue = ThreadQueue::CurrentIfAny()) queue->Pump(true);
}

// Waits until `fd` is ready for `events` or the deadline passes, serving
// sends to this thread's own windows meanwhile. 1 ready, 0 time-out, -1
// error.
int WaitReady(int fd, short events, int64_t deadline) {
    int own = OwnSentFd();
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {own, POLLIN, 0}};
        int n = poll(fds, own >= 0 ? 2 : 1, PollBudget(deadline));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) return 0;
        if (own >= 0 && (fds[1].revents & POLLIN)) ServeOwnSends();
        if (fds[0].revents) return 1;
        if (deadline >= 0 && NowMs() >= deadline) return 0;
    }
}

// Writes all bytes before the deadline. 1 done, 0 time-out, -1 failed.
int WriteAll(int fd, const std::vector<uint8_t>& bytes, int64_t deadline) {
    size_t put = 0;
    while (put < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + put, bytes.size() - put, MSG_NOSIGNAL);
        if (n > 0) {
            put += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        int ready = WaitReady(fd, POLLOUT, deadline);
        if (ready <= 0) return ready;
    }
    return 1;
}

// Reads exactly n bytes before the deadline. 1 done, 0 time-out, -1 closed
// or failed.
int ReadAll(int fd, uint8_t* out, size_t n, int64_t deadline) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, out + got, n - got, 0);
        if (r > 0) {
            got += static_cast<size_t>(r);
            continue;
        }
        if (r == 0) return -1;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        int ready = WaitReady(fd, POLLIN, deadline);
        if (ready <= 0) return ready;
    }
    return 1;
}

std::string PathOfHandle(WindowHandle handle, bool refresh) {
    if (!refresh) {
        std::lock_guard<std::mutex> guard(g_path_cache_lock);
        auto it = g_path_cache.find(handle);
        if (it != g_path_cache.end()) return it->second;
    }
    std::string folder = WindowFolder();
    if (folder.empty()) return std::string();
    std::string suffix = "." + std::to_string(WindowProcessId(handle)) + "." +
                         std::to_string(static_cast<uint32_t>(handle & 0xFFFFFFFFu));
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            SocketName parsed;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                ParseSocketName(name, &parsed)) {
                found = folder + name;
                break;
            }
        }
        closedir(dir);
    }
    std::lock_guard<std::mutex> guard(g_path_cache_lock);
    if (found.empty()) {
        g_path_cache.erase(handle);
    } else {
        if (g_path_cache.size() > 256) g_path_cache.clear();
        g_path_cache[handle] = found;
    }
    return found;
}

// Connects to the endpoint of a handle of another process; -1 when it does
// not exist or is not one of ours.
int ConnectToHandle(WindowHandle handle, SendStatus* why) {
    *why = SendStatus::kNoWindow;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string path = PathOfHandle(handle, attempt > 0);
        if (path.empty()) return -1;
        int fd = ConnectTo(path);
        if (fd >= 0) {
            uint32_t pid = 0;
            if (!PeerIsOurUser(fd, &pid)) {
                close(fd);
                *why = SendStatus::kFailed;
                return -1;
            }
            return fd;
        }
        if (errno == EAGAIN) {  // the backlog is full: a hung process
            *why = SendStatus::kTimedOut;
            return -1;
        }
    }
    return -1;
}

SendResult RemoteSend(WindowHandle to, uint32_t flags, uint32_t message, uint64_t wparam, uint64_t lparam,
                      const void* data, size_t bytes, int timeout_ms) {
    SendResult out;
    int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
    SendStatus why;
    int fd = ConnectToHandle(to, &why);
    if (fd < 0) {
        out.status = why;
        out.result = why == SendStatus::kTimedOut ? -1 : 0;
        return out;
    }
    FrameHeader header{message, flags, wparam, lparam, static_cast<uint32_t>(bytes)};
    int w = WriteAll(fd, EncodeFrame(header, data, bytes), deadline);
    if (w <= 0 || (flags & kFramePost)) {
        close(fd);
        if (w == 0) {
            out.status = SendStatus::kTimedOut;
            out.result = -1;
        } else {
            out.status = w > 0 ? SendStatus::kAnswered : SendStatus::kRefused;
            out.result = w > 0 ? 1 : 0;
        }
        return out;
    }
    // The answer comes once the handler ran: wait before reading, and take
    // the header with what follows of a small answer in one read.
    uint8_t head[kReplyHeaderSize + 1024];
    size_t got = 0;
    int r = 1;
    while (got < kReplyHeaderSize) {
        r = WaitReady(fd, POLLIN, deadline);
        if (r <= 0) break;
        ssize_t n = recv(fd, head + got, sizeof head - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            r = -1;
            break;
        }
    }
    if (r > 0) {
        int64_t result;
        uint32_t length;
        DecodeReplyHeader(head, &result, &length);
        if (length > kWinMsgMaxData) {
            close(fd);
            out.status = SendStatus::kFailed;
            return out;
        }
        const size_t early = std::min<size_t>(got - kReplyHeaderSize, length);
        out.data.assign(head + kReplyHeaderSize, head + kReplyHeaderSize + early);
        out.data.resize(length);
        r = ReadAll(fd, out.data.data() + early, length - early, deadline);
        if (r > 0) {
            out.status = SendStatus::kAnswered;
            out.result = result;
        } else {
            out.data.clear();
        }
    }
    close(fd);
    if (r == 0) {
        out.status = SendStatus::kTimedOut;
        out.result = -1;
    } else if (r < 0) {
        out.status = SendStatus::kRefused;
        out.result = 0;
    }
    return out;
}

SendResult LocalSend(const std::shared_ptr<WindowEndpoint::Core>& core, bool post, uint32_t message,
                     uint64_t wparam, uint64_t lparam, const void* data, size_t bytes, int timeout_ms) {
    SendResult out;
    QueuedMessage item;
    item.endpoint = core;
    item.message.message = message;
    item.message.wparam = wparam;
    item.message.lparam = lparam;
    if (bytes) item.message.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    item.message.posted = post;
    item.message.sender_pid = static_cast<uint32_t>(getpid());
    if (!post && core->owner_thread == std::this_thread::get_id()) {
        out.result = core->handler(item.message, out.data);
        out.status = SendStatus::kAnswered;
        return out;
    }
    auto queue = core->owner_queue.lock();
    item.sent = !post;
    std::shared_ptr<LocalReply> reply;
    if (!post) {
        reply = std::make_shared<LocalReply>();
        item.local = reply;
    }
    if (!queue || !queue->Push(std::move(item))) return out;  // kNoWindow, 0
    if (post) {
        out.status = SendStatus::kAnswered;
        out.result = 1;
        return out;
    }
    int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(reply->lock);
            if (reply->done) {
                out.status = reply->status;
                out.result = reply->result;
                out.data = std::move(reply->data);
                return out;
            }
        }
        if (WaitReady(reply->fd, POLLIN, deadline) <= 0) {
            std::lock_guard<std::mutex> guard(reply->lock);
            if (reply->done) continue;
            out.status = SendStatus::kTimedOut;
            out.result = -1;
            return out;
        }
    }
}

// Asks the listener of `path` for its class and title.
bool QueryInfo(const std::string& path, int timeout_ms, std::string* class_name, std::string* title) {
    int fd = ConnectTo(path);
    if (fd < 0) return false;
    uint32_t pid;
    if (!PeerIsOurUser(fd, &pid)) {
        close(fd);
        return false;
    }
    int64_t deadline = NowMs() + timeout_ms;
    FrameHeader header{0, kFrameQuery, 0, 0, 0};
    bool ok = WriteAll(fd, EncodeFrame(header, nullptr, 0), deadline) > 0;
    uint8_t head[kReplyHeaderSize];
    std::vector<uint8_t> data;
    if (ok) ok = ReadAll(fd, head, sizeof head, deadline) > 0;
    if (ok) {
        int64_t result;
        uint32_t length;
        DecodeReplyHeader(head, &result, &length);
        ok = length <= 4096;
        if (ok) {
            data.resize(length);
            ok = ReadAll(fd, data.data(), length, deadline) > 0;
        }
    }
    close(fd);
    if (!ok) return false;
    auto nul = std::find(data.begin(), data.end(), uint8_t{0});
    class_name->assign(data.begin(), nul);
    title->assign(nul == data.end() ? nul : nul + 1, data.end());
    return true;
}

}  // namespace

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int PollBudget(int64_t deadline_ms) {
    if (deadline_ms < 0) return -1;
    int64_t left = deadline_ms - NowMs();
    if (left < 0) return 0;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
}

bool PeerIsOurUser(int fd, uint32_t* pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    if (pid) *pid = static_cast<uint32_t>(cred.pid);
    return cred.uid == getuid();
}

uint32_t NextEndpointSerial() {
    static std::atomic<uint32_t> serial{0};
    uint32_t s;
    do {
        s = ++serial;
    } while (s == 0);
    return s;
}

std::string WindowFolder() {
    {
        std::lock_guard<std::mutex> guard(g_folder_lock);
        if (!g_folder_override.empty()) return g_folder_override;
    }
    __tnstrA temp = MakeTempPathA("wm");
    if (temp.IsEmpty()) return std::string();
    std::string folder = temp.c_str();
    if (!MakePrivateFolder(folder)) return std::string();
    return folder + "/";
}

void SetWindowFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(g_folder_lock);
    g_folder_override = folder;
    if (!g_folder_override.empty() && g_folder_override.back() != '/') g_folder_override += '/';
    std::lock_guard<std::mutex> cache(g_path_cache_lock);
    g_path_cache.clear();
}

bool IsLocalWindow(WindowHandle handle) {
    return handle != 0 && WindowProcessId(handle) == OwnPid();
}

SendResult SendWindowMessage(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam, const void* data,
                             size_t bytes, int timeout_ms) {
    SendResult out;
    if (to == 0) return out;
    if (bytes > kWinMsgMaxData || (bytes && !data)) {
        out.status = SendStatus::kFailed;
        return out;
    }
    if (IsLocalWindow(to)) {
        auto core = FindLocalEndpoint(to);
        if (!core) return out;
        return LocalSend(core, false, message, wparam, lparam, data, bytes, timeout_ms);
    }
    return RemoteSend(to, 0, message, wparam, lparam, data, bytes, timeout_ms);
}

int64_t SendMessageTimeout(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam, int timeout_ms) {
    return SendWindowMessage(to, message, wparam, lparam, nullptr, 0, timeout_ms).result;
}

int64_t SendCopyDataBytes(WindowHandle to, uint64_t code, const void* data, size_t bytes, int timeout_ms,
                          std::vector<uint8_t>* reply) {
    SendResult r = SendWindowMessage(to, kWmCopyData, 0, code, data, bytes, timeout_ms);
    if (reply) *reply = std::move(r.data);
    return r.result;
}

int64_t SendCopyData(WindowHandle to, uint64_t code, const char16_t* text, int timeout_ms) {
    if (!text) return SendCopyDataBytes(to, code, nullptr, 0, timeout_ms);
    std::vector<uint8_t> bytes;
    for (const char16_t* p = text;; ++p) {
        bytes.push_back(static_cast<uint8_t>(*p & 0xFF));
        bytes.push_back(static_cast<uint8_t>(*p >> 8));
        if (*p == 0) break;
    }
    return SendCopyDataBytes(to, code, bytes.data(), bytes.size(), timeout_ms);
}

bool PostWindowMessage(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam, const void* data,
                       size_t bytes) {
    if (to == 0 || bytes > kWinMsgMaxData || (bytes && !data)) return false;
    if (IsLocalWindow(to)) {
        auto core = FindLocalEndpoint(to);
        return core && LocalSend(core, true, message, wparam, lparam, data, bytes, 0).result == 1;
    }
    // A post waits only for its socket to take the frame, never for the
    // handler; the bound covers a peer that stopped reading.
    SendResult r = RemoteSend(to, kFramePost, message, wparam, lparam, data, bytes, 1000);
    return r.status == SendStatus::kAnswered;
}

bool PostWindowMessageViaSocket(WindowHandle to, uint32_t message, uint64_t wparam, uint64_t lparam) {
    if (to == 0) return false;
    SendResult r = RemoteSend(to, kFramePost, message, wparam, lparam, nullptr, 0, 1000);
    return r.status == SendStatus::kAnswered;
}

std::vector<WindowInfo> EnumWindowsOfClass(std::string_view class_name, const FindOptions& options) {
    std::vector<WindowInfo> found;
    std::string folder = WindowFolder();
    if (folder.empty()) return found;
    std::string wanted(class_name);
    std::string plain = ClassToken(wanted, false), hashed = ClassToken(wanted, true);
    uint32_t self = static_cast<uint32_t>(getpid());

    struct Candidate {
        WindowInfo info;
        int64_t made_ns;
        std::string name;
    };
    std::vector<Candidate> candidates;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            SocketName parsed;
            if (!ParseSocketName(name, &parsed)) continue;
            if (!wanted.empty() && parsed.token != plain && parsed.token != hashed) continue;
            if (options.skip_own_process && parsed.pid == self) continue;
            struct stat st;
            std::string path = folder + name;
            if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
            Candidate c;
            c.info.handle = (static_cast<uint64_t>(parsed.pid) << 32) | parsed.serial;
            c.info.pid = parsed.pid;
            c.info.class_name = parsed.token;
            c.info.socket_path = path;
            c.made_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            c.name = name;
            candidates.push_back(std::move(c));
        }
        closedir(dir);
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.made_ns != b.made_ns) return a.made_ns > b.made_ns;
        return a.name > b.name;
    });
    for (Candidate& c : candidates) {
        if (c.info.pid == self) {
            // Our own windows are answered from the registry, not probed.
            if (!FindLocalEndpoint(c.info.handle)) continue;
        } else {
            int fd = ConnectTo(c.info.socket_path);
            if (fd < 0) {
                int err = errno;
                if (err == ECONNREFUSED && ProcessGone(c.info.pid)) unlink(c.info.socket_path.c_str());
                if (err != EAGAIN) continue;  // a full backlog is a hung window: still there
            } else {
                close(fd);
            }
        }
        if (options.with_titles || (!wanted.empty() && c.info.class_name != wanted)) {
            std::string cls, title;
            if (QueryInfo(c.info.socket_path, options.query_timeout_ms, &cls, &title)) {
                c.info.class_name = cls;
                c.info.title = title;
            } else if (c.info.class_name != wanted) {
                continue;  // a hashed name we could not confirm
            }
            if (!wanted.empty() && c.info.class_name != wanted) continue;
        }
        found.push_back(std::move(c.info));
    }
    return found;
}

WindowHandle FindWindowByClass(std::string_view class_name, const char* title, bool skip_own_process) {
    FindOptions options;
    options.skip_own_process = skip_own_process;
    options.with_titles = title != nullptr;
    for (const WindowInfo& info : EnumWindowsOfClass(class_name, options)) {
        if (!title || info.title == title) return info.handle;
    }
    return 0;
}

bool IsWindowAlive(WindowHandle handle) {
    if (handle == 0) return false;
    if (IsLocalWindow(handle)) return FindLocalEndpoint(handle) != nullptr;
    SendStatus why;
    int fd = ConnectToHandle(handle, &why);
    if (fd < 0) return why == SendStatus::kTimedOut;
    close(fd);
    return true;
}

std::string FormatWindowHandle(WindowHandle handle) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i) {
        out[static_cast<size_t>(i)] = kHex[handle & 0xF];
        handle >>= 4;
    }
    return out;
}

WindowHandle ParseWindowHandle(std::string_view text) {
    WindowHandle v = 0;
    size_t digits = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            break;
        }
        if (++digits > 16) return 0;
        v = (v << 4) | static_cast<WindowHandle>(d);
    }
    return v;
}

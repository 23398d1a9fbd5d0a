#include "platform/winmsg_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "foundation/debug_trace.h"
#include "platform/winmsg_frame.h"
#include "platform/winmsg_internal.h"

namespace {

constexpr size_t kSunPathMax = sizeof(sockaddr_un{}.sun_path) - 1;  // room for the NUL

bool IsPlainClassChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

uint64_t Fnv1a64(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// One connection of the listener: reading a frame, waiting for the owner
// thread's answer, or writing the answer.
struct Connection {
    enum State { kReading, kQueued, kWriting };
    uint64_t id = 0;
    int fd = -1;
    uint32_t pid = 0;
    State state = kReading;
    int64_t deadline = 0;
    uint8_t header[kFrameHeaderSize];
    size_t header_got = 0;
    std::vector<uint8_t> early;  // data read with the header
    FrameHeader frame;
    std::vector<uint8_t> data;
    size_t data_got = 0;
    std::vector<uint8_t> out;
    size_t out_put = 0;
};

// Reads what the peer has sent. On a whole frame the state becomes kQueued
// (kWriting for a query, whose answer the caller builds). *why names a
// reason to refuse; *quiet asks to close without counting it (a peer that
// connected and left without a byte: a liveness probe).
void ReadFrame(Connection& c, const WindowEndpoint::Options& options, const char** why, bool* quiet) {
    for (;;) {
        ssize_t got;
        if (c.header_got < kFrameHeaderSize) {
            // The header and, for a small frame, its data in one read.
            uint8_t buffer[kFrameHeaderSize + 1024];
            got = recv(c.fd, buffer, kFrameHeaderSize - c.header_got + 1024, 0);
            if (got > 0) {
                const size_t head = std::min(static_cast<size_t>(got), kFrameHeaderSize - c.header_got);
                std::memcpy(c.header + c.header_got, buffer, head);
                c.early.assign(buffer + head, buffer + got);
                got = static_cast<ssize_t>(head);
            }
        } else if (c.data_got < c.data.size()) {
            got = recv(c.fd, c.data.data() + c.data_got, c.data.size() - c.data_got, 0);
        } else {
            got = 1;  // nothing more to read
        }
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            *why = "read failed";
            return;
        }
        if (got == 0) {
            if (c.header_got == 0) {
                *quiet = true;
            } else {
                *why = "truncated frame";
            }
            return;
        }
        if (c.header_got < kFrameHeaderSize) {
            c.header_got += static_cast<size_t>(got);
            if (c.header_got < kFrameHeaderSize) continue;
            c.frame = DecodeFrameHeader(c.header);
            bool query = (c.frame.flags & kFrameQuery) != 0;
            if (c.frame.flags & ~kFrameKnownFlags) {
                *why = "unknown flags";
                return;
            }
            if (!query && std::find(options.accepts.begin(), options.accepts.end(), c.frame.message) ==
                              options.accepts.end()) {
                *why = "message not accepted";
                return;
            }
            if (c.frame.length > options.max_data) {
                *why = "data over the cap";
                return;
            }
            c.data.assign(c.frame.length, 0);
            c.data_got = 0;
            // What came with the header (bytes past the frame stay unread,
            // as ever).
            c.data_got = std::min(c.early.size(), c.data.size());
            if (c.data_got) std::memcpy(c.data.data(), c.early.data(), c.data_got);
            c.early.clear();
        } else if (c.data_got < c.data.size()) {
            c.data_got += static_cast<size_t>(got);
        }
        if (c.header_got == kFrameHeaderSize && c.data_got == c.data.size()) {
            c.state = (c.frame.flags & kFrameQuery) ? Connection::kWriting : Connection::kQueued;
            return;
        }
    }
}

}  // namespace

std::string ClassToken(const std::string& class_name, bool hashed) {
    if (!hashed) return class_name;
    char hex[20];
    std::snprintf(hex, sizeof hex, "~%016llx", static_cast<unsigned long long>(Fnv1a64(class_name)));
    return hex;
}

std::string EndpointSocketName(const std::string& folder, const std::string& class_name, uint32_t pid,
                               uint32_t serial) {
    bool plain = !class_name.empty() && std::all_of(class_name.begin(), class_name.end(), IsPlainClassChar);
    std::string suffix = "." + std::to_string(pid) + "." + std::to_string(serial);
    if (plain) {
        std::string name = class_name + suffix;
        if (folder.size() + name.size() <= kSunPathMax) return name;
    }
    std::string name = ClassToken(class_name, true) + suffix;
    if (folder.size() + name.size() <= kSunPathMax) return name;
    return std::string();
}

WindowEndpoint::~WindowEndpoint() { Close(); }

int WindowEndpoint::Open(const Options& options, Handler handler) {
    if (core_ && core_->open) return EEXIST;
    if (options.class_name.empty() || !handler) return EINVAL;
    std::string folder = WindowFolder();
    if (folder.empty()) return EACCES;

    auto core = std::make_shared<Core>();
    core->options = options;
    if (core->options.max_data > kWinMsgMaxData) core->options.max_data = kWinMsgMaxData;
    if (core->options.frame_deadline_ms <= 0) core->options.frame_deadline_ms = 1000;
    if (core->options.max_connections <= 0) core->options.max_connections = 64;
    core->handler = std::move(handler);
    core->title = options.title;
    uint32_t pid = static_cast<uint32_t>(getpid());
    uint32_t serial = NextEndpointSerial();
    core->handle = (static_cast<uint64_t>(pid) << 32) | serial;
    std::string name = EndpointSocketName(folder, options.class_name, pid, serial);
    if (name.empty()) return ENAMETOOLONG;
    core->path = folder + name;

    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, core->path.c_str(), core->path.size() + 1);
    unlink(core->path.c_str());  // a leftover of a dead process with our pid and serial
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 128) != 0) {
        int err = errno;
        close(fd);
        unlink(core->path.c_str());
        return err;
    }
    chmod(core->path.c_str(), 0600);
    core->listen_fd = fd;
    core->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (core->wake_fd < 0) {
        int err = errno;
        close(fd);
        unlink(core->path.c_str());
        return err;
    }
    core->owner_thread = std::this_thread::get_id();
    core->owner_queue = ThreadQueue::Current();
    core->self = core;
    core->open = true;
    RegisterLocalEndpoint(core);
    core->listener = std::thread([raw = core.get()] { raw->ListenerMain(); });
    core_ = std::move(core);
    return 0;
}

void WindowEndpoint::Close() {
    if (!core_) return;
    std::shared_ptr<Core> core = std::move(core_);
    if (!core->open.exchange(false)) return;
    UnregisterLocalEndpoint(core->handle);
    unlink(core->path.c_str());
    {
        std::lock_guard<std::mutex> guard(core->lock);
        core->stop = true;
    }
    core->Wake();
    if (core->listener.joinable()) core->listener.join();
    if (auto queue = core->owner_queue.lock()) queue->DropMessagesOf(core.get());
    close(core->listen_fd);
    close(core->wake_fd);
    core->listen_fd = core->wake_fd = -1;
}

bool WindowEndpoint::IsOpen() const { return core_ && core_->open; }
WindowHandle WindowEndpoint::Handle() const { return core_ ? core_->handle : 0; }

const std::string& WindowEndpoint::SocketPath() const {
    static const std::string empty;
    return core_ ? core_->path : empty;
}

std::string WindowEndpoint::Title() const {
    if (!core_) return std::string();
    std::lock_guard<std::mutex> guard(core_->lock);
    return core_->title;
}

void WindowEndpoint::SetTitle(const std::string& title) {
    if (!core_) return;
    std::lock_guard<std::mutex> guard(core_->lock);
    core_->title = title;
}

int ServeEndpoint(WindowEndpoint& endpoint) {
    QuitLoopOnTerminationSignals(endpoint.Handle());
    int code = RunWindowMessageLoop();
    endpoint.Close();
    return code;
}

uint64_t WindowEndpoint::RefusedCount() const { return core_ ? core_->refused.load() : 0; }

void WindowEndpoint::Core::Wake() {
    uint64_t one = 1;
    while (write(wake_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

PendingAnswer::PendingAnswer(std::shared_ptr<WindowEndpoint::Core> endpoint, int socket)
    : core(std::move(endpoint)), fd(socket) {
    ++core->answering;
}

PendingAnswer::~PendingAnswer() {
    if (fd >= 0) close(fd);
    --core->answering;
}

void WindowEndpoint::Core::Answer(std::unique_ptr<PendingAnswer> to, int64_t result, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = EncodeReply(result, data.data(), data.size());
    size_t put = 0;
    while (put < bytes.size()) {
        ssize_t n = send(to->fd, bytes.data() + put, bytes.size() - put, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            put += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return;  // the sender left: the connection just closes
        }
    }
    if (put == bytes.size()) return;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stop) return;
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(put));
        replies.push_back(Reply{to->fd, std::move(bytes)});
        to->fd = -1;  // the listener's now
    }
    Wake();
}

void WindowEndpoint::Core::ListenerMain() {
    std::vector<Connection> conns;
    uint64_t next_id = 1;
    const int deadline_ms = options.frame_deadline_ms;

    auto drop = [&](size_t i, bool refused_it) {
        if (refused_it) ++refused;
        close(conns[i].fd);
        conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
    };
    auto refuse = [&](size_t i, const char* why) {
        DebugTrace("winmsg: %s refused a frame from pid %u: %s", path.c_str(), conns[i].pid, why);
        drop(i, true);
    };

    // Reads what a connection has sent; false when it was dropped (refused,
    // or a probe that left without a byte). A query is answered here.
    auto advance = [&](size_t k, bool readable, int64_t now) {
        Connection& c = conns[k];
        const char* why = nullptr;
        bool quiet = false;
        if (readable) ReadFrame(c, options, &why, &quiet);
        if (!why && !quiet && c.state == Connection::kReading && now >= c.deadline) {
            why = "frame not complete in time";
        }
        if (why) {
            refuse(k, why);
            return false;
        }
        if (quiet) {
            drop(k, false);
            return false;
        }
        if (c.state == Connection::kWriting) {  // a query: the listener answers it
            std::string info = options.class_name;
            info.push_back('\0');
            {
                std::lock_guard<std::mutex> guard(lock);
                info += title;
            }
            c.out = EncodeReply(1, info.data(), info.size());
            c.out_put = 0;
            c.deadline = now + deadline_ms;
        }
        return true;
    };

    for (;;) {
        // Answers the owner thread left to finish.
        std::vector<Reply> ready;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stop) break;
            ready.swap(replies);
        }
        for (Reply& reply : ready) {
            Connection c;
            c.id = next_id++;
            c.fd = reply.fd;
            c.state = Connection::kWriting;
            c.out = std::move(reply.rest);
            c.deadline = NowMs() + deadline_ms;
            conns.push_back(std::move(c));
        }

        // Queue whole frames to the owner thread, each peer process's in the
        // order it connected: a frame waits while an earlier one of the same
        // process is still being read.
        std::set<uint32_t> reading;
        for (size_t i = 0; i < conns.size();) {
            Connection& c = conns[i];
            if (c.state == Connection::kReading) {
                reading.insert(c.pid);
            } else if (c.state == Connection::kQueued && !reading.count(c.pid)) {
                QueuedMessage item;
                item.endpoint = self.lock();
                if (item.endpoint && !item.endpoint->open.load()) item.endpoint.reset();
                item.message.message = c.frame.message;
                item.message.wparam = c.frame.wparam;
                item.message.lparam = c.frame.lparam;
                item.message.data = std::move(c.data);
                item.message.sender_pid = c.pid;
                bool post = (c.frame.flags & kFramePost) != 0;
                item.message.posted = post;
                item.sent = !post;
                auto queue = owner_queue.lock();
                if (!item.endpoint || !queue || post) {
                    if (item.endpoint && queue) queue->Push(std::move(item));
                    drop(i, false);
                    continue;
                }
                // The answer goes out from the owner thread: the
                // connection is the message's from here on.
                item.answer = std::make_unique<PendingAnswer>(item.endpoint, c.fd);
                queue->Push(std::move(item));
                conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
        }

        std::vector<pollfd> fds;
        fds.push_back({listen_fd, POLLIN, 0});
        fds.push_back({wake_fd, POLLIN, 0});
        int64_t next_deadline = -1;
        for (Connection& c : conns) {
            short events = 0;
            if (c.state == Connection::kReading) events = POLLIN;
            if (c.state == Connection::kWriting) events = POLLOUT;
            fds.push_back({c.fd, events, 0});
            if (c.state == Connection::kReading || c.state == Connection::kWriting) {
                if (next_deadline < 0 || c.deadline < next_deadline) next_deadline = c.deadline;
            }
        }
        int n = poll(fds.data(), fds.size(), PollBudget(next_deadline));
        if (n < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            while (read(wake_fd, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }

        // Existing connections, last first so that dropping one keeps the
        // indexes of the others in step with fds[2...].
        int64_t now = NowMs();
        for (size_t k = std::min(conns.size(), fds.size() - 2); k-- > 0;) {
            Connection& c = conns[k];
            short rev = fds[2 + k].revents;
            if (c.state == Connection::kReading) {
                advance(k, (rev & (POLLIN | POLLHUP | POLLERR)) != 0, now);
            } else if (c.state == Connection::kWriting) {
                if (rev & (POLLOUT | POLLHUP | POLLERR)) {
                    ssize_t put = send(c.fd, c.out.data() + c.out_put, c.out.size() - c.out_put, MSG_NOSIGNAL);
                    if (put > 0) c.out_put += static_cast<size_t>(put);
                    if (c.out_put == c.out.size() || (put < 0 && errno != EAGAIN && errno != EINTR)) {
                        drop(k, false);
                        continue;
                    }
                }
                if (now >= c.deadline) drop(k, false);
            }
        }

        // One connection per wake: the poll reports the next at once, and
        // no accept is spent to learn that none waits.
        if (fds[0].revents & POLLIN) {
            for (int accepted = 0; accepted < 1; ++accepted) {
                int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                uint32_t pid = 0;
                if (!PeerIsOurUser(fd, &pid)) {
                    DebugTrace("winmsg: %s refused a peer of another user", path.c_str());
                    ++refused;
                    close(fd);
                    continue;
                }
                if (static_cast<int>(conns.size()) + answering.load() >= options.max_connections) {
                    ++refused;
                    close(fd);
                    continue;
                }
                Connection c;
                c.id = next_id++;
                c.fd = fd;
                c.pid = pid;
                c.deadline = NowMs() + deadline_ms;
                conns.push_back(std::move(c));
                // A sender writes its frame right after connecting: it is
                // usually there already.
                advance(conns.size() - 1, true, NowMs());
            }
        }
    }
    for (Connection& c : conns) close(c.fd);
    std::lock_guard<std::mutex> guard(lock);
    for (Reply& reply : replies) close(reply.fd);
    replies.clear();
}

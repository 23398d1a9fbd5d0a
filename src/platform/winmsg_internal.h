// Pieces shared by the files of the window-message layer: the per-thread
// message queue, the endpoint core, the local endpoint registry and small
// socket helpers. Not for use outside src/platform/winmsg*.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "platform/winmsg.h"
#include "platform/winmsg_endpoint.h"

// The answer slot of a send between two threads of this process. The
// sender waits on `fd` (an eventfd, readable once the answer is in); an
// abandoned slot (the sender timed out) is completed and thrown away.
struct LocalReply {
    LocalReply();
    ~LocalReply();
    void Complete(SendStatus status, int64_t result, std::vector<uint8_t> data);
    int fd = -1;
    std::mutex lock;
    bool done = false;
    SendStatus status = SendStatus::kNoWindow;
    int64_t result = 0;
    std::vector<uint8_t> data;
};

// The connection of a socket send while its answer is due. The owner
// thread writes the answer itself when the socket takes it at once (a
// sender waits on an empty socket, so a usual answer always fits), else
// hands the rest to the listener, which finishes it by the deadline; the
// owner never waits on a socket. Dropped unanswered, it closes the
// connection: the refusal the sender sees. Counts against the endpoint's
// connection limit while it lives.
struct PendingAnswer {
    PendingAnswer(std::shared_ptr<WindowEndpoint::Core> core, int fd);
    ~PendingAnswer();
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    std::shared_ptr<WindowEndpoint::Core> core;
    int fd = -1;
};

struct QueuedMessage {
    std::shared_ptr<WindowEndpoint::Core> endpoint;
    WindowMessage message;
    bool sent = false;                      // a send waits for the answer
    std::unique_ptr<PendingAnswer> answer;  // socket sends: where the answer goes
    std::shared_ptr<LocalReply> local;      // local sends from another thread
};

// The queue of one thread. Pushed from any thread; pumped by its thread.
class ThreadQueue {
public:
    ThreadQueue();
    ~ThreadQueue();
    static std::shared_ptr<ThreadQueue> Current();        // made on first use
    static std::shared_ptr<ThreadQueue> CurrentIfAny();   // null when none was made

    // False once the queue's thread has ended (the message is then dropped
    // and its sender answered 0).
    bool Push(QueuedMessage&& item);
    // Runs waiting messages: all of them, or only the sent ones (while the
    // thread waits in a send of its own). Answers how many ran.
    size_t Pump(bool sent_only);
    // Readable while any message waits / while a sent one waits.
    int WakeFd() const { return wake_fd_; }
    int SentFd() const { return sent_fd_; }
    pid_t Pid() const { return pid_; }
    void RequestQuit(int exit_code);
    bool TakeQuit(int* exit_code);
    // Drops every message of `core` (its endpoint closed).
    void DropMessagesOf(const WindowEndpoint::Core* core);

private:
    void Rearm();
    bool PopNext(bool sent_only, QueuedMessage* out);

    pid_t pid_;
    int wake_fd_ = -1;
    int sent_fd_ = -1;
    std::mutex lock_;
    std::deque<QueuedMessage> items_;
    bool closed_ = false;
    bool quit_ = false;
    int exit_code_ = 0;
};

// Runs one queued message on the current (owner) thread and delivers the
// answer where the sender waits.
void DispatchQueued(QueuedMessage& item);
// Completes a message that will never run (answer 0, status kNoWindow).
void FailQueued(QueuedMessage& item);

struct WindowEndpoint::Core {
    Options options;
    Handler handler;
    WindowHandle handle = 0;
    std::string path;
    std::thread::id owner_thread;
    std::weak_ptr<ThreadQueue> owner_queue;
    std::weak_ptr<Core> self;
    std::atomic<bool> open{false};
    std::atomic<uint64_t> refused{0};
    std::atomic<int> answering{0};  // live PendingAnswers

    int listen_fd = -1;
    int wake_fd = -1;  // eventfd: answers are waiting, or stop
    std::thread listener;

    std::mutex lock;  // guards title, replies, stop
    std::string title;
    // Answers the owner thread could not write whole; the listener owns
    // their descriptors.
    struct Reply {
        int fd;
        std::vector<uint8_t> rest;
    };
    std::vector<Reply> replies;
    bool stop = false;

    // From the owner thread (or a dispatcher): the answer of a socket send.
    void Answer(std::unique_ptr<PendingAnswer> to, int64_t result, const std::vector<uint8_t>& data);
    void Wake();
    void ListenerMain();
};

// Local endpoints by handle.
std::shared_ptr<WindowEndpoint::Core> FindLocalEndpoint(WindowHandle handle);
void RegisterLocalEndpoint(const std::shared_ptr<WindowEndpoint::Core>& core);
void UnregisterLocalEndpoint(WindowHandle handle);

// Milliseconds of the monotonic clock.
int64_t NowMs();
// Remaining milliseconds to `deadline_ms` for poll: -1 without a deadline
// (deadline < 0), else at least 0.
int PollBudget(int64_t deadline_ms);
// Checks that the peer of a connected Unix socket runs as our uid; its pid
// goes to *pid when given.
bool PeerIsOurUser(int fd, uint32_t* pid);
// The serial part of the next local handle.
uint32_t NextEndpointSerial();

// The per-thread queue of incoming window messages and the local registry.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <thread>

#include "platform/winmsg_internal.h"

namespace {

// The thread's own strong reference. Endpoints hold a weak one, so once the thread is gone their
// lock() can answer null.
thread_local std::shared_ptr<ThreadQueue> t_queue;

std::mutex g_registry_lock;
std::map<WindowHandle, std::weak_ptr<WindowEndpoint::Core>>& Registry() {
    // Never freed, so a lookup during static destruction still finds a live map.
    static auto* registry = new std::map<WindowHandle, std::weak_ptr<WindowEndpoint::Core>>();
    return *registry;
}

void Signal(int fd) {
    uint64_t one = 1;
    // Only an interrupted write is repeated. A full counter fails with EAGAIN, which is fine
    // because the descriptor is readable already.
    while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void Drain(int fd) {
    uint64_t count;
    // One read takes the whole count, however many signals came; an empty counter ends the loop
    // with EAGAIN.
    while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

}  // namespace

LocalReply::LocalReply() { fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

LocalReply::~LocalReply() {
    if (fd >= 0) close(fd);
}

void LocalReply::Complete(SendStatus s, int64_t r, std::vector<uint8_t> d) {
    {
        std::lock_guard<std::mutex> guard(lock);
        // The first completion wins; a later one changes nothing and does not signal.
        if (done) return;
        done = true;
        status = s;
        result = r;
        data = std::move(d);
    }
    // Signalled after the fields are set, so a sender woken by fd finds the answer in place.
    if (fd >= 0) Signal(fd);
}

ThreadQueue::ThreadQueue() : pid_(getpid()) {
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    sent_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ThreadQueue::~ThreadQueue() {
    std::deque<QueuedMessage> left;
    {
        std::lock_guard<std::mutex> guard(lock_);
        closed_ = true;
        // Taken out under the lock but failed after it, so completing a sender never runs with
        // lock_ held.
        left.swap(items_);
    }
    for (QueuedMessage& item : left) FailQueued(item);
    if (wake_fd_ >= 0) close(wake_fd_);
    if (sent_fd_ >= 0) close(sent_fd_);
}

// A child forked from this thread inherits the queue's memory and shares
// its eventfds with the parent; it gets a queue of its own, and the copy is
// left alone (destroying it would signal descriptors the parent waits on).
void ForgetQueueOfParent() {
    // The pid was stored when the queue was made, so it differs only in a forked child.
    if (t_queue && t_queue->Pid() != getpid()) {
        // This heap copy keeps one reference for good, so the destructor cannot run in the child.
        static_cast<void>(new std::shared_ptr<ThreadQueue>(std::move(t_queue)));
        t_queue.reset();
    }
}

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
    ForgetQueueOfParent();
    if (!t_queue) t_queue = std::make_shared<ThreadQueue>();
    return t_queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::CurrentIfAny() {
    ForgetQueueOfParent();
    return t_queue;
}

bool ThreadQueue::Push(QueuedMessage&& item) {
    // Read before item is moved into the queue.
    bool sent = item.sent;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (closed_) return false;
        items_.push_back(std::move(item));
    }
    // A send raises both descriptors: one wakes a thread waiting in a send of its own, the other
    // its ordinary loop.
    if (sent) Signal(sent_fd_);
    Signal(wake_fd_);
    return true;
}

bool ThreadQueue::PopNext(bool sent_only, QueuedMessage* out) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        // Skipped posts keep their places. With post A, send B, post C waiting, a sent-only pass
        // takes B and leaves A, C.
        if (sent_only && !it->sent) continue;
        *out = std::move(*it);
        items_.erase(it);
        return true;
    }
    return false;
}

void ThreadQueue::Rearm() {
    bool waiting, sent_waiting = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A pending quit counts as waiting, because a Pump inside a handler may have drained the
        // signal that announced it.
        waiting = !items_.empty() || quit_;
        for (const QueuedMessage& item : items_) sent_waiting = sent_waiting || item.sent;
    }
    if (waiting) Signal(wake_fd_);
    if (sent_waiting) Signal(sent_fd_);
}

size_t ThreadQueue::Pump(bool sent_only) {
    // Draining comes before popping: a message pushed after the drain signals again, while
    // draining last could wipe the signal of one still queued.
    Drain(sent_fd_);
    if (!sent_only) Drain(wake_fd_);
    size_t ran = 0;
    QueuedMessage item;
    while (PopNext(sent_only, &item)) {
        DispatchQueued(item);
        // Frees the endpoint reference and any leftover connection here; otherwise PopNext's
        // assignment would do it while holding lock_.
        item = QueuedMessage();
        ++ran;
    }
    // Whatever came in meanwhile (or was skipped) keeps its descriptor readable.
    Rearm();
    return ran;
}

void ThreadQueue::RequestQuit(int exit_code) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // A second request before the first is taken replaces its exit code.
        quit_ = true;
        exit_code_ = exit_code;
    }
    Signal(wake_fd_);
}

bool ThreadQueue::TakeQuit(int* exit_code) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!quit_) return false;
    // Cleared on reading, so one request ends one loop.
    quit_ = false;
    *exit_code = exit_code_;
    return true;
}

void ThreadQueue::DropMessagesOf(const WindowEndpoint::Core* core) {
    std::deque<QueuedMessage> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = items_.begin(); it != items_.end();) {
            // Covers queued messages only; one already popped is caught by the open check in
            // DispatchQueued if its handler has not started.
            if (it->endpoint.get() == core) {
                dropped.push_back(std::move(*it));
                it = items_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (QueuedMessage& item : dropped) FailQueued(item);
}

void FailQueued(QueuedMessage& item) {
    // A post has neither a local slot nor a connection, so for it this does nothing.
    if (item.local) item.local->Complete(SendStatus::kNoWindow, 0, {});
    item.answer.reset();
}

void DispatchQueued(QueuedMessage& item) {
    WindowEndpoint::Core* core = item.endpoint.get();
    // The endpoint may have closed since the message was queued. The item's shared reference keeps
    // the core alive while the handler runs.
    if (!core || !core->open.load()) {
        FailQueued(item);
        return;
    }
    std::vector<uint8_t> reply;
    int64_t result = core->handler(item.message, reply);
    if (!item.sent) return;
    if (reply.size() > kWinMsgMaxData) {
        // An answer over the cap cannot travel; the sender learns it failed.
        if (item.local) item.local->Complete(SendStatus::kFailed, 0, {});
        item.answer.reset();
        return;
    }
    // The socket answer reads reply by reference, so it must come before the move into the local
    // slot.
    if (item.answer) core->Answer(std::move(item.answer), result, reply);
    if (item.local) item.local->Complete(SendStatus::kAnswered, result, std::move(reply));
}

std::shared_ptr<WindowEndpoint::Core> FindLocalEndpoint(WindowHandle handle) {
    std::lock_guard<std::mutex> guard(g_registry_lock);
    auto it = Registry().find(handle);
    if (it == Registry().end()) return nullptr;
    auto core = it->second.lock();
    // An entry can outlast its endpoint's open state, so a closed or destroyed core counts as not
    // found.
    if (!core || !core->open.load()) return nullptr;
    return core;
}

void RegisterLocalEndpoint(const std::shared_ptr<WindowEndpoint::Core>& core) {
    std::lock_guard<std::mutex> guard(g_registry_lock);
    Registry()[core->handle] = core;
}

void UnregisterLocalEndpoint(WindowHandle handle) {
    std::lock_guard<std::mutex> guard(g_registry_lock);
    Registry().erase(handle);
}

int WindowMessageWakeFd() { return ThreadQueue::Current()->WakeFd(); }

size_t PumpWindowMessages() { return ThreadQueue::Current()->Pump(false); }

int RunWindowMessageLoop() {
    std::shared_ptr<ThreadQueue> queue = ThreadQueue::Current();
    int exit_code = 0;
    for (;;) {
        // A quit requested before the loop starts returns at once, leaving waiting messages in the
        // queue.
        if (queue->TakeQuit(&exit_code)) return exit_code;
        queue->Pump(false);
        if (queue->TakeQuit(&exit_code)) return exit_code;
        pollfd pfd{queue->WakeFd(), POLLIN, 0};
        // Sleeps without a time limit. This cannot miss work, since Rearm has made the descriptor
        // readable again for anything left.
        while (poll(&pfd, 1, -1) < 0 && errno == EINTR) {
        }
    }
}

void PostQuitWindowMessage(int exit_code) { ThreadQueue::Current()->RequestQuit(exit_code); }

bool QuitWindowMessageLoop(WindowHandle handle, int exit_code) {
    auto core = FindLocalEndpoint(handle);
    if (!core) return false;
    // The request goes to the owner thread's queue, whichever thread calls; it fails once that
    // queue is gone.
    auto queue = core->owner_queue.lock();
    if (!queue) return false;
    queue->RequestQuit(exit_code);
    return true;
}

namespace {
sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

void BlockTerminationSignals() {
    sigset_t set = TerminationSet();
    // Threads inherit the mask when they start, so this must run before any are created; a thread
    // without it could take the signal and end the process by default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void QuitLoopOnTerminationSignals(WindowHandle handle) {
    // The thread keeps the handle, not the core, so it does not prolong the endpoint's life. It
    // waits for a single signal and then ends; sigwait needs the signals blocked beforehand.
    std::thread([handle] {
        sigset_t set = TerminationSet();
        int sig = 0;
        sigwait(&set, &sig);
        QuitWindowMessageLoop(handle, 0);
    }).detach();
}

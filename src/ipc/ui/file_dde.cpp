// Request files: see file_dde.h.
#include "ipc/ui/file_dde.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "foundation/codepage.h"
#include "foundation/debug_monitor.h"
#include "foundation/encodings.h"
#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "foundation/strings.h"
#include "ipc/ui/native_host.h"
#include "ipc/ui/qarn_dde.h"

namespace {

// Serves DDE-style commands that other programs write as text lines into a file "in" inside a
// private folder. A watcher thread waits for changes of that folder, lets the writer finish, and
// has the GUI thread read and empty the file. Each line is then dispatched to the DDE service, and
// the answers to requests go through a queue to a second thread, which writes them into a named
// pipe. A signature file "sig" settles which running instance serves the folder: the one whose
// signature was replaced goes idle until the file disappears. The watcher must be stopped before
// the pipe writer ends, because its callbacks use the writer.
enum Encoding { kAnsi = 0, kUtf8 = 1, kUtf16 = 2 };

// The steady clock is used because these values serve only for deadlines, which a change of the
// system time must not move.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The file at path when it is a regular file of ours and not a link.
bool IsOurRegularFile(const std::string& path) {
    FileStatInfo st;
    return Fio().LinkStatPath(path, &st) == 0 && !st.is_symlink && st.is_regular && st.uid == getuid();
}

bool ExistsAsLink(const std::string& path) {
    FileStatInfo st;
    return Fio().LinkStatPath(path, &st) == 0 && st.is_symlink;
}

// Removes the lines longer than `cap` units (a line runs to CR or LF).
void DropLongLines(std::u16string& text, size_t cap) {
    // Compacts the text in place: "kept" is the end of what stays and never overtakes "at". A
    // dropped line takes its line end with it: with a cap of 3, "ab\nabcd\nx" becomes "ab\nx". An
    // LF after a CR counts as an empty line and stays.
    size_t at = 0, kept = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(u"\r\n", at);
        if (end == std::u16string::npos) end = text.size();
        const size_t stop = end < text.size() ? end + 1 : end;
        if (end - at <= cap) {
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(stop), text.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += stop - at;
        }
        at = stop;
    }
    text.resize(kept);
}

}  // namespace

// The watcher's link to the GUI thread: a posted read checks `owner`
// under the lock, so a read queued just before a stop never runs late.
struct TIPCWaitor::Shared {
    std::mutex lock;
    std::condition_variable cv;
    TIPCWaitor* owner = nullptr;
    bool stopping = false;
    // Counts the posted reads that are done. The watcher notes the value before it posts and waits
    // until it differs.
    uint64_t served = 0;
};

TIPCWaitor::TIPCWaitor(std::string folder) : folder_(folder.empty() ? GetDefaultFolder() : std::move(folder)) {
    shared_ = std::make_shared<Shared>();
    shared_->owner = this;
    // The paths below add their own slash, so one at the end of the given folder is taken off.
    if (!folder_.empty() && folder_.back() == '/') folder_.pop_back();
    in_path_ = folder_ + "/in";
    sig_path_ = folder_ + "/sig";
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TIPCWaitor::~TIPCWaitor() {
    // Stop comes first: it joins the watcher, and its last look at the signature may still set
    // disabled_, in which case the files belong to another instance and stay.
    Stop();
    if (!disabled_) {
        if (IsOurRegularFile(sig_path_)) Fio().Remove(sig_path_);
        if (IsOurRegularFile(in_path_)) Fio().Remove(in_path_);
        // rmdir removes only an empty folder, so one that holds anything else survives.
        rmdir(folder_.c_str());
    }
    if (wake_ >= 0) close(wake_);
}

std::string TIPCWaitor::GetDefaultFolder() { return U16ToUtf8(GetTempFolder().c_str()) + "qarn-dde.d"; }

bool TIPCWaitor::CreateSig() {
    FileStatInfo st;
    if (Fio().LinkStatPath(folder_, &st) == 0 && !st.is_dir) {
        // Only our own regular file gives way, never through a link.
        if (st.is_symlink || !st.is_regular || st.uid != getuid() || Fio().Remove(folder_) != 0) {
            DbgPrintf("CreateFile error: %hs: %d", folder_.c_str(), EEXIST);
            return false;
        }
    }
    if (!MakePrivateFolder(folder_)) return false;
    if (ExistsAsLink(in_path_) || ExistsAsLink(sig_path_)) return false;
    // Tries the existing file first, so requests already waiting in it are kept; it is created,
    // with access for the user alone, only when that open fails.
    int fd = Fio().Open(in_path_, kFioRead | kFioRegularOnly);
    if (fd < 0) fd = Fio().Open(in_path_, kFioRead | kFioWrite | kFioCreate | kFioRegularOnly, 0600);
    if (fd < 0) {
        DbgPrintf("CreateFile error: %hs: %d", in_path_.c_str(), errno);
        if (errno != EACCES) return false;
    } else {
        Fio().Close(fd);
    }
    std::random_device seed;
    // The process id is mixed into the seed, and the mask keeps the number within 31 bits.
    std::mt19937 rng(seed() ^ static_cast<uint32_t>(getpid()));
    signature_ = "Qarn/Unicode:" + std::to_string(rng() & 0x7FFFFFFF);
    fd = Fio().Open(sig_path_, kFioWrite | kFioCreate | kFioTruncate | kFioRegularOnly, 0600);
    if (fd < 0 || WriteFull(fd, signature_.data(), signature_.size()) != 0) {
        DbgPrintf("CreateFile error: %hs: %d", sig_path_.c_str(), errno);
        if (fd >= 0) Fio().Close(fd);
        return false;
    }
    Fio().Close(fd);
    // Makes the next IsMySig take the new file's time stamp as its reference.
    sig_seen_ = false;
    disabled_ = false;
    return true;
}

bool TIPCWaitor::SigExists() const {
    FileStatInfo st;
    return Fio().LinkStatPath(sig_path_, &st) == 0;
}

// The first look after CreateSig notes the file's modification time; later looks need the same
// time and the same text. A mismatch sets disabled_, and from then on the answer is false without
// a look at the file, until CreateSig succeeds again. A file that can't be opened gives false but
// doesn't disable.
bool TIPCWaitor::IsMySig() {
    if (disabled_) return false;
    int fd = Fio().Open(sig_path_, kFioRead | kFioRegularOnly);
    if (fd < 0) {
        DbgPrintf("[%4d] IsMySig open error: %d : %hs", static_cast<int>(gettid()), errno, sig_path_.c_str());
        return false;
    }
    FileStatInfo st;
    char bytes[79];
    const bool stat_ok = Fio().Stat(fd, &st) == 0;
    const ssize_t n = Fio().Read(fd, bytes, sizeof bytes);
    Fio().Close(fd);
    if (!stat_ok) return false;
    if (!sig_seen_) {
        sig_seen_ = true;
        sig_sec_ = st.mtime_sec;
        sig_nsec_ = st.mtime_nsec;
        return true;
    }
    const bool mine = st.mtime_sec == sig_sec_ && st.mtime_nsec == sig_nsec_ && n >= 0 &&
                      std::string(bytes, static_cast<size_t>(n)) == signature_.substr(0, sizeof bytes);
    if (!mine) {
        disabled_ = true;
        DbgPrintf("[%d] Disabled", static_cast<int>(getpid()));
    }
    return mine;
}

bool TIPCWaitor::Watch() {
    if (inotify_ < 0) inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ < 0) return false;
    if (watch_ >= 0) inotify_rm_watch(inotify_, watch_);
    // The folder is watched rather than "in" itself, so files created, moved in or deleted are
    // seen too. The last two flags make the call fail for a link or anything that is not a
    // directory.
    watch_ = inotify_add_watch(inotify_, folder_.c_str(),
                               IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_DELETE_SELF |
                                   IN_ONLYDIR | IN_DONT_FOLLOW);
    return watch_ >= 0;
}

bool TIPCWaitor::Start(Callback callback) {
    if (thread_.joinable() || wake_ < 0 || !Watch()) return false;
    // Stored before the thread exists, so the first batch already finds it.
    callback_ = std::move(callback);
    thread_ = std::thread([this] { Execute(); });
    return true;
}

void TIPCWaitor::Stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> g(shared_->lock);
            shared_->stopping = true;
            // With the owner cleared under the lock, a read that is still queued finds nobody to
            // call and does nothing.
            shared_->owner = nullptr;
        }
        // The watcher may be waiting for a posted read. When Stop runs on the GUI thread that read
        // can't start, so without this wake-up the join would never return.
        shared_->cv.notify_all();
        // Nothing reads the eventfd, so it stays readable after one write, and whichever poll the
        // watcher reaches next sees the stop.
        uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
        thread_.join();
    }
    // The signature is deleted only while it is still this instance's; up to ten tries, 10 ms
    // apart, cover a deletion that fails for a moment.
    if (!disabled_ && sig_seen_ && IsMySig()) {
        for (int i = 0; i < 10; ++i) {
            if (Fio().Remove(sig_path_) == 0) break;
            DbgPrintf("Delete file failed: %d", errno);
            usleep(10000);
        }
    }
    callback_ = nullptr;
    if (inotify_ >= 0) close(inotify_);
    inotify_ = watch_ = -1;
}

bool TIPCWaitor::WaitStop(int ms) {
    // A sleep that a stop cuts short: true means stop, false that the time passed.
    pollfd p{wake_, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

void TIPCWaitor::ReadEvents(bool* folder_gone, bool* in_closed) {
    alignas(inotify_event) char buf[4096];
    // The descriptor is non-blocking, so the loop ends once the queue is empty. The two flags are
    // only ever set here, never cleared, so a caller can collect them over several calls.
    for (ssize_t n; (n = read(inotify_, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            if (e->mask & (IN_DELETE_SELF | IN_IGNORED)) *folder_gone = true;
            // Events about the folder itself carry no name, hence the test of the length before
            // the comparison.
            if ((e->mask & IN_CLOSE_WRITE) && e->len && std::strcmp(e->name, "in") == 0) *in_closed = true;
            // Records vary in size: the fixed part is followed by "len" bytes of padded name.
            p += sizeof(inotify_event) + e->len;
        }
    }
}

bool TIPCWaitor::HasRequests() const {
    FileStatInfo st;
    return Fio().LinkStatPath(in_path_, &st) == 0 && !st.is_symlink && st.is_regular && st.size > 0;
}

bool TIPCWaitor::Settle(bool* folder_gone) {
    bool closed = false;
    // The deadline is fixed at entry, so a writer that keeps causing events can't put the read off
    // for longer than kSettleMs.
    const int64_t until = NowMs() + kSettleMs;
    while (!closed && !*folder_gone) {
        const int64_t left = until - NowMs();
        if (left <= 0) break;
        pollfd fds[2] = {{wake_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        // True tells Execute to end; running out of time, or seeing "in" closed, gives false and
        // the read goes ahead.
        if (fds[0].revents) return true;
        if (fds[1].revents & POLLIN) ReadEvents(folder_gone, &closed);
    }
    return false;
}

void TIPCWaitor::Execute() {
    // Carried over from the events read while settling or after a read.
    bool folder_gone = false;
    // "in" had bytes when a read ended: go round without a new event.
    bool pending = false;
    for (;;) {
        // In these two cases the events that told of the work have already been taken from the
        // queue, so a poll could sleep although there is something to do.
        if (!pending && !folder_gone) {
            pollfd fds[2] = {{wake_, POLLIN, 0}, {inotify_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[0].revents) return;
            if (!(fds[1].revents & POLLIN)) continue;
        }
        pending = false;
        bool closed = false;
        ReadEvents(&folder_gone, &closed);
        const bool gone = folder_gone;
        // Cleared now, so that Settle and the later ReadEvents can report a new loss for the next
        // round.
        folder_gone = false;
        if (disabled_) {
            // While disabled, requests are left to the other instance; only the disappearance of
            // its signature matters.
            if (SigExists()) continue;
            // The owner has ended: take the folder over.
            bool made = false;
            for (int i = 0; i < 10 && !made; ++i) {
                // The stop is watched during the pause as well. A signature that turns up
                // meanwhile means another instance got there first, and the attempt is given up.
                if (WaitStop(100)) return;
                if (SigExists()) break;
                made = CreateSig();
            }
            if (!made) continue;
            Watch();
        } else if (gone) {
            if (!CreateSig()) continue;
            Watch();
        } else if (!IsMySig()) {
            continue;
        }
        // Reached after a takeover or a new folder too, so requests that were already lying in
        // "in" are served without waiting for a further event.
        if (!HasRequests()) continue;
        // Lets a writer finish its batch before the file is read: one that
        // closed "in" has; else it gets kSettleMs.
        if (!closed && Settle(&folder_gone)) return;
        ReadOnGuiThread();
        // The read's own opening and emptying of "in" raised events: they
        // are dropped here, so that they do not wake the watcher again. A
        // writer that came meanwhile left bytes behind. A second instance
        // may have written its signature meanwhile: its event is among
        // those dropped, so the signature is looked at now, else this one
        // would keep the folder until a request happened to come.
        ReadEvents(&folder_gone, &closed);
        if (!folder_gone) IsMySig();
        pending = HasRequests();
    }
}

void TIPCWaitor::ReadOnGuiThread() {
    // The posted function captures this shared block and not the object, so it may still run after
    // the object is gone.
    std::shared_ptr<Shared> shared = shared_;
    uint64_t before;
    {
        std::lock_guard<std::mutex> g(shared->lock);
        if (shared->stopping) return;
        before = shared->served;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared] {
            std::lock_guard<std::mutex> g(shared->lock);
            if (shared->owner && !shared->stopping) {
                // The lock is released while the batch runs, so a stop
                // from inside an item cannot deadlock.
                TIPCWaitor* owner = shared->owner;
                shared->lock.unlock();
                owner->ReadRequest();
                // The guard unlocks at the end of the function, so the mutex has to be held again
                // by then; it also protects the counter below.
                shared->lock.lock();
            }
            ++shared->served;
            shared->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> g(shared->lock);
    // Waiting for the batch keeps the watcher from handling events, or posting a second read,
    // while the GUI thread is still at the file.
    shared->cv.wait(g, [&] { return shared->stopping || shared->served != before; });
}

// Turns whole lines of bytes into UTF-16. kAnsi means just that no byte-order mark was found: such
// bytes are taken as UTF-8 when they are valid UTF-8, and go through the ANSI code page otherwise.
// In UTF-16 input an odd last byte is ignored.
void TIPCWaitor::Decode(const std::string& bytes, int kind, std::u16string* out) const {
    out->clear();
    if (kind == kUtf16) {
        out->reserve(bytes.size() / 2);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out->push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    } else if (kind == kUtf8 || IsValidUtf8(bytes.data(), static_cast<int>(bytes.size()))) {
        *out = Utf8ToU16(bytes);
    } else {
        // The first call only measures; 0 or less leaves the text empty.
        const int n = MultiByteToWide(kCpAnsi, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        out->resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (n > 0) MultiByteToWide(kCpAnsi, bytes.data(), static_cast<int>(bytes.size()), out->data(), n);
    }
    // A byte-order mark in the middle (a later batch's) is no text.
    std::erase(*out, u'\uFEFF');
    DropLongLines(*out, kMaxLine);
}

void TIPCWaitor::ReadRequest() {
    // Reports the start and the end of the batch to the hook; as the end is in the destructor,
    // every return below is paired with its start.
    struct Batch {
        const BatchHook& hook;
        explicit Batch(const BatchHook& h) : hook(h) {
            if (hook) hook(true);
        }
        ~Batch() {
            if (hook) hook(false);
        }
    } batch(batch_);
    // Goes round until a pass finds the file empty, so requests written after one pass emptied it
    // are still served in this batch.
    for (;;) {
        if (!IsOurRegularFile(in_path_)) {
            DbgPrintf("OpenFile error %hs: %d", in_path_.c_str(), ENOENT);
            return;
        }
        int fd = Fio().Open(in_path_, kFioRead | kFioWrite | kFioRegularOnly);
        if (fd < 0) {
            DbgPrintf("OpenFile error %hs: %d", in_path_.c_str(), errno);
            return;
        }
        // -1 means the start of the file has not been looked at. The encoding is decided once per
        // pass, from the first bytes read, and holds for all its rounds.
        int kind = -1;
        std::string carry;
        bool skipping = false;  // inside a line over the cap
        std::string round(kReadRound, '\0');
        int64_t total = 0;
        for (;;) {
            const ssize_t n = Fio().Read(fd, round.data(), round.size());
            if (n <= 0) break;
            total += n;
            size_t start = 0;
            if (kind < 0) {
                if (n >= 3 && round.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                    kind = kUtf8;
                    start = 3;
                } else if (n >= 2 && round.compare(0, 2, "\xFF\xFE") == 0) {
                    kind = kUtf16;
                    start = 2;
                } else {
                    kind = kAnsi;
                }
            }
            // Bytes after the last line end stay in carry. If a round ends as "p:a,b,c\r\nr:d",
            // cut is 9, the first line runs now, and "r:d" waits for the bytes that follow.
            carry.append(round, start, static_cast<size_t>(n) - start);
            // The batch ends at the last line end; the rest waits for the next round.
            size_t cut = std::string::npos;
            if (kind == kUtf16) {
                // Searches backwards over whole units: with 7 bytes it starts at 6 and looks at
                // bytes 4 and 5. The high byte must be 0, because a character such as U+010A also
                // has 0x0A as its low byte.
                for (size_t i = carry.size() & ~size_t(1); i >= 2; i -= 2) {
                    if ((carry[i - 2] == '\n' || carry[i - 2] == '\r') && carry[i - 1] == 0) {
                        cut = i;
                        break;
                    }
                }
            } else {
                const size_t at = carry.find_last_of("\r\n");
                if (at != std::string::npos) cut = at + 1;
            }
            if (cut == std::string::npos) {
                // Twice the cap, since a UTF-16 unit takes two bytes. A line that grows past it is
                // thrown away at once, which bounds the memory used, and the flag remembers that
                // its remainder is still to come.
                if (carry.size() > kMaxLine * 2) {
                    carry.clear();
                    skipping = true;
                }
                continue;
            }
            std::string lines = carry.substr(0, cut);
            carry.erase(0, cut);
            if (skipping) {
                // Drops the rest of the long line, up to its end.
                size_t end = kind == kUtf16 ? std::string::npos : lines.find_first_of("\r\n");
                if (kind == kUtf16) {
                    for (size_t i = 0; i + 1 < lines.size(); i += 2)
                        if ((lines[i] == '\n' || lines[i] == '\r') && lines[i + 1] == 0) {
                            end = i;
                            break;
                        }
                }
                // The line end itself stays in front; RunLines passes over it as an empty line.
                lines.erase(0, end == std::string::npos ? lines.size() : end);
                skipping = false;
            }
            std::u16string text;
            Decode(lines, kind, &text);
            if (callback_ && !text.empty()) callback_(text);
        }
        // A last line without a line end is still run, unless it is the remainder of a dropped
        // line or too long itself.
        if (!carry.empty() && !skipping && carry.size() <= kMaxLine * 2) {
            std::u16string text;
            Decode(carry, kind, &text);
            if (callback_ && !text.empty()) callback_(text);
        }
        // An empty file is left alone: truncating it would be a change of
        // its own, and the watcher would wake for it again and again.
        if (total > 0 && Fio().Truncate(fd, 0) != 0) DbgPrintf("SetEndOfFile error: %d", errno);
        Fio().Close(fd);
        if (total == 0) return;
    }
}

// --- the pipe ----------------------------------------------------------------

TPipeWriter::TPipeWriter(std::string path) : path_(std::move(path)) {
    // Started in the body, when all members the thread uses have been constructed.
    thread_ = std::thread([this] { Run(); });
}

TPipeWriter::~TPipeWriter() {
    {
        std::lock_guard<std::mutex> g(lock_);
        // After this, Run attempts at most one more queued answer and drops the others, even while
        // a Hold is in force.
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

void TPipeWriter::Write(std::vector<uint8_t> bytes) {
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(std::move(bytes));
    }
    cv_.notify_all();
}

void TPipeWriter::Hold() {
    std::lock_guard<std::mutex> g(lock_);
    // A count rather than a flag, so nested batches hold the queue until the last one is released.
    // An answer already being written is not interrupted.
    ++held_;
}

void TPipeWriter::Release() {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (held_ > 0) --held_;
    }
    cv_.notify_all();
}

void TPipeWriter::Drain() {
    std::unique_lock<std::mutex> g(lock_);
    // Waits for the answer in progress as well as the queue. While a Hold keeps answers queued
    // this doesn't return, so the holder must not call it.
    cv_.wait(g, [&] { return queue_.empty() && !busy_; });
}

void TPipeWriter::Run() {
    std::unique_lock<std::mutex> g(lock_);
    for (;;) {
        cv_.wait(g, [&] { return stop_ || (!queue_.empty() && held_ == 0); });
        if (queue_.empty()) return;  // stopping with nothing left
        std::vector<uint8_t> bytes = std::move(queue_.front());
        queue_.pop_front();
        // The answer has left the queue but is not yet written; without this flag Drain would take
        // the empty queue for the end of the work.
        busy_ = true;
        // Writing can take long, and Write must not block the GUI thread meanwhile. WriteOne also
        // takes this lock itself, so calling it with the lock held would deadlock.
        g.unlock();
        WriteOne(bytes);
        g.lock();
        busy_ = false;
        cv_.notify_all();
        if (stop_) queue_.clear();
    }
}

bool TPipeWriter::WriteOne(const std::vector<uint8_t>& bytes) {
    int fd = -1;
    for (int i = 0; i < kOpenTries; ++i) {
        // A non-blocking open for writing fails with ENXIO while no reader has the FIFO open, and
        // with ENOENT before it exists. Both are retried after a pause, which gives the client
        // time to open its end.
        fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) break;
        if (errno != ENXIO && errno != ENOENT) {
            DbgPrintf("pipe error: %d", errno);
            if (errno != EINTR) return false;
        }
        {
            std::unique_lock<std::mutex> g(lock_);
            // A stop ends the pause at once, so the destructor need not sit out the remaining
            // tries.
            if (cv_.wait_for(g, std::chrono::milliseconds(kOpenPauseMs), [&] { return stop_; })) return false;
        }
    }
    if (fd < 0) return false;
    struct stat st;
    // Only a FIFO of ours takes the answers.
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != getuid()) {
        close(fd);
        return false;
    }
    size_t at = 0;
    // One deadline covers the whole answer, however many partial writes it takes.
    const int64_t until = NowMs() + kWriteTimeoutMs;
    while (at < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
        if (n > 0) {
            at += static_cast<size_t>(n);
            continue;
        }
        // A full pipe or an interrupted call leads to the poll below; other errors end the
        // attempt. False can therefore also mean that the reader got the first part of the answer.
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        const int64_t left = until - NowMs();
        if (left <= 0) break;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left));
    }
    close(fd);
    return at == bytes.size();
}

// --- the server -------------------------------------------------------------

std::string TFileDdeServer::PipePath() { return U16ToUtf8(GetTempFolder().c_str()) + "QarnFileDde"; }

TFileDdeServer::TFileDdeServer(QarnDDE& service, std::string folder)
    : service_(service), waitor_(std::make_unique<TIPCWaitor>(std::move(folder))), pipe_(PipePath()) {
    // Comes before Start, which can't watch a folder that does not exist yet.
    waitor_->CreateSig();
    waitor_->SetBatchHook([this](bool begin) {
        if (begin)
            pipe_.Hold();
        else
            pipe_.Release();
    });
    waitor_->Start([this](const std::u16string& text) {
        DbgPrintfW(u"cbRefresh: %s", text.c_str());
        RunLines(text);
    });
    RegisterNativeMessagingHosts();
}

TFileDdeServer::~TFileDdeServer() {
    // Members are destroyed only after this body, so the watcher has ended while pipe_, which its
    // hook and callback use, still exists.
    waitor_.reset();
}

void TFileDdeServer::RunLines(const std::u16string& text) {
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == u'\r' || text[at] == u'\n')) ++at;
        size_t end = text.find_first_of(u"\r\n", at);
        if (end == std::u16string::npos) end = text.size();
        // Runs of CR and LF leave nothing between them, so CRLF ends and blank lines start no
        // command.
        if (end > at) RunCommand(text.substr(at, end - at));
        at = end;
    }
}

// Takes "p:topic,item,data" for a poke and "r:topic,item,data" for a request; any other line is
// ignored. Only the first two commas separate: "r:System,Topics,a,b" has c1 at 8 and c2 at 15, and
// its data is "a,b". The data may be empty, but the second comma must be there.
void TFileDdeServer::RunCommand(const std::u16string& line) {
    if (line.size() < 2 || line[1] != u':' || (line[0] != u'p' && line[0] != u'r')) return;
    const size_t c1 = line.find(u',', 2);
    if (c1 == std::u16string::npos) return;
    const size_t c2 = line.find(u',', c1 + 1);
    if (c2 == std::u16string::npos) return;
    const std::u16string topic = line.substr(2, c1 - 2), item = line.substr(c1 + 1, c2 - c1 - 1);
    const std::u16string data = line.substr(c2 + 1);
    if (topic.size() > kDdeMaxName || item.size() > kDdeMaxName) return;
    if (line[0] == u'p') {
        service_.DispatchPoke(kConversation, topic.c_str(), item.c_str(), data.c_str(), CF_UNICODETEXT);
        return;
    }
    HDDEDATA h = service_.DispatchRequest(kConversation, topic.c_str(), item.c_str(), data.c_str(), CF_UNICODETEXT);
    // Nothing is written to the pipe for a request without an answer, so the client must be ready
    // to get none.
    if (!h) return;
    size_t size = 0;
    const uint8_t* p = DdeAccessData(h, &size);
    // The bytes are copied because the writer thread sends them later, after the handle, which is
    // the caller's to free, is gone.
    if (p && size) pipe_.Write(std::vector<uint8_t>(p, p + size));
    DdeUnaccessData(h);
    DdeFreeDataHandle(h);
}

/*
 * Reads dictionary headers on background threads and keeps track of those threads until they are
 * joined. Resume hands a reader to its own thread, where Execute calls ReadInfo under a
 * process-wide lock, repeats it while the file is in use, and then calls InfoReady. Two records of
 * a running reader exist: the static thread list, which owns the std::thread for joining, and a
 * dialog's TThreadHolder, which has only the handle for stopping it. Dropping a handle therefore
 * never abandons a thread.
 */
#include "groups/ui/dic_info_reader.h"

#include <chrono>
#include <thread>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/qarn.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "groups/dic_prop_record.h"

namespace {

// Held for one ReadInfo at a time and not during the pause between tries, so other readers can go
// on while one waits.
std::mutex g_read_lock;

// Every reader thread started and not joined yet, with the handle that
// tells when it has ended.
struct ReaderThreads {
    std::mutex lock;
    std::vector<std::pair<std::thread, std::shared_ptr<TDicReaderHandle>>> threads;

    // Joins the threads that have ended (their join does not wait).
    void Reap() {
        // The ended threads are moved out under the lock and joined after it is released, so that
        // starting another reader is not held up by a join.
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (auto it = threads.begin(); it != threads.end();) {
                if (it->second->IsFinished()) {
                    ended.push_back(std::move(it->first));
                    it = threads.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& t : ended) t.join();
    }
    void JoinAll() {
        std::vector<std::pair<std::thread, std::shared_ptr<TDicReaderHandle>>> all;
        {
            std::lock_guard<std::mutex> hold(lock);
            // The list is emptied in one swap, so the lock is free during the joins, which may
            // have to wait for a read to end.
            all.swap(threads);
        }
        for (auto& t : all) {
            t.second->Terminate();
            t.first.join();
        }
    }
    ~ReaderThreads() { JoinAll(); }
};

ReaderThreads& Threads() {
    static ReaderThreads threads;
    return threads;
}

}  // namespace

int ReadDicHeaderOnly(const char16_t* path, DicHeader* header, int64_t* size) {
    if (!path || !*path) return kDicErrNoFile1;
    // The program's own object of the file: one in use is not read behind
    // its back (its header may be changing under a writer).
    if (Qarn* open = FindQarn(path)) {
        open->Release();
        return kDicErrBadName;
    }
    Qarn probe;
    int64_t file_size = 0;
    const DicHeader* h = probe.GetHeader(path, &file_size);
    if (!h) return probe.error() ? probe.error() : kDicErrNotDictionary;
    // Copied out because the header belongs to the local probe.
    if (header) *header = *h;
    if (size) *size = file_size;
    return 0;
}

bool OpenDictionaryOnce(const char16_t* path) {
    int error = 0;
    Qarn* q = CreateQarn(path, nullptr, nullptr, nullptr, kQarnReadOnly | kQarnMirrorText, nullptr, &error, 0, -1);
    if (!q) return false;
    q->Close();
    q->Release();
    return true;
}

void TDicReaderHandle::Terminate() {
    {
        // The flag is set under the lock that the reader's wait uses. Without it, the notification
        // could fall between the reader's check and its sleep and be lost.
        std::lock_guard<std::mutex> hold(lock);
        terminated.store(true);
    }
    wake.notify_all();
}

TDicInfoReadThread::TDicInfoReadThread() : handle_(std::make_shared<TDicReaderHandle>()) {}

TDicInfoReadThread::~TDicInfoReadThread() = default;

// Call this before Resume, since the thread reads fileName. The tag is only stored, for InfoReady
// to recognise its file.
void TDicInfoReadThread::SetFile(const char16_t* name, int tag) {
    fileName = name ? name : u"";
    index = tag;
}

std::shared_ptr<TDicReaderHandle> TDicInfoReadThread::Resume(std::unique_ptr<TDicInfoReadThread> self) {
    Threads().Reap();
    std::shared_ptr<TDicReaderHandle> handle = self->handle_;
    std::thread t([reader = std::move(self)]() mutable {
        // The thread's own copy keeps the handle alive after the reader is deleted. finished is
        // set last, so whoever sees it true knows that the reader's destructor has run.
        std::shared_ptr<TDicReaderHandle> h = reader->handle_;
        reader->Execute();
        reader.reset();
        h->finished.store(true);
    });
    std::lock_guard<std::mutex> hold(Threads().lock);
    Threads().threads.emplace_back(std::move(t), handle);
    return handle;
}

void TDicInfoReadThread::Execute() {
    valid = 0;
    int tries = 3;
    while (!Terminated()) {
        int rc;
        {
            std::lock_guard<std::mutex> hold(g_read_lock);
            rc = ReadInfo();
        }
        ++reads;
        if (rc < 0 || valid) break;
        // A result of 0 without valid means "in use". tries goes 3, 2, 1, 0, so the fourth read is
        // the last, after three pauses of 50 ms.
        if (tries-- <= 0) break;
        std::unique_lock<std::mutex> hold(handle_->lock);
        handle_->wake.wait_for(hold, std::chrono::milliseconds(50), [this] { return Terminated(); });
    }
    // Also called after a failed read; valid and error tell the outcome.
    if (!Terminated()) InfoReady();
}

int TDicInfoReadThread::ReadInfo() {
    __tnstrW path = fileName;
    if (!FileExists(path.c_str())) {
        __tnstrW found;
        if (!ResolveDictionaryPath(fileName.c_str(), &found)) {
            error = kDicErrNoFile1;
            return -1;
        }
        path = found;
    }
    DicHeader header;
    int64_t file_size = 0;
    error = ReadDicHeaderOnly(path.c_str(), &header, &file_size);
    if (error == kDicErrBadName || error == kDicErrSharing) return 0;  // in use: read again
    converted = 0;
    originalSize = 0;
    // The file has no readable native header, so its converted copy is tried. If that fails too,
    // error still holds the number from the first file. On success size is the copy's and
    // originalSize that of the file itself.
    if (error != 0) {
        __tnstrW copy = MakeConvertedDicName(path.c_str());
        if (ReadDicHeaderOnly(copy.c_str(), &header, &file_size) != 0) return -1;
        converted = 1;
        FileStatInfo info;
        if (Fio().StatPath(PathToNative(path.c_str()), &info) == 0) originalSize = info.size;
        error = 0;
    }
    valid = 1;
    version = header.Version();
    records = header.RecordCount();
    size = file_size;
    usage = QarnBase::UsagePercentOf(header, file_size);
    language = header.LangProcId();
    return 0;
}

void TThreadHolder::Add(const std::shared_ptr<TDicReaderHandle>& thread) {
    if (thread) threads_[thread.get()] = thread;
}

void TThreadHolder::Remove(const TDicReaderHandle* thread) { threads_.erase(thread); }

// All readers are asked first and waited for afterwards, so they wind down side by side. One that
// is still running after its wait is forgotten here but stays in the thread list, which joins it
// later.
void TThreadHolder::TerminateAll() {
    for (auto& [key, thread] : threads_)
        if (!IsFinished(*thread)) thread->Terminate();
    for (auto& [key, thread] : threads_)
        for (int i = 0; i < 10 && !IsFinished(*thread); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threads_.clear();
}

std::mutex& DicInfoReadLock() { return g_read_lock; }

void JoinDicInfoReaders() { Threads().JoinAll(); }

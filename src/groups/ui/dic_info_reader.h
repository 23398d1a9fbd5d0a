// Background readers of dictionary headers for the group dialogs.
//
// TDicInfoReadThread reads one file's header (format version, records,
// size, usage, language) on a thread of its own and reports through its
// InfoReady, on that thread, unless it was asked to stop. Every ReadInfo of
// the process runs under one module lock, so headers are read one at a
// time. A read that finds the dictionary in use is tried again, four times
// in all, 50 ms apart.
//
// Ownership: a started reader owns itself: its thread deletes it after
// InfoReady. The caller keeps only a TDicReaderHandle, the small shared
// state through which it asks the reader to stop and sees it finish. The
// threads are joined at program exit (JoinDicInfoReaders, also run by a
// static destructor), or as soon as a later reader starts after they ended.
//
// Reading never creates or changes a file: the header is read through the
// shared dictionary object without opening the dictionary, and only from a
// regular file (ReadDicHeaderOnly).
//
// TThreadHolder keeps the running readers of one dialog, on the GUI thread
// only; TerminateAll asks each to stop and waits at most 100 ms for each.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "dictionary/dic_header.h"
#include "foundation/strings.h"

// Reads the header of the native dictionary `path` for display: through
// the file's shared object when one exists (a dictionary open in the
// program answers error 16, "in use"), else from the file alone; never a
// file that is not a regular file. 0 with the header and the file size, or
// the engine's error number.
int ReadDicHeaderOnly(const char16_t* path, DicHeader* header, int64_t* size);

// Opens a dictionary once through the dictionary factory (a text
// dictionary gets its native mirror) and closes it; true when it opened.
bool OpenDictionaryOnce(const char16_t* path);

// The shared state of one running reader.
struct TDicReaderHandle {
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::condition_variable wake;

    // Asks the reader to stop (it sleeps no longer).
    void Terminate();
    bool IsFinished() const { return finished.load(); }
};

class TDicInfoReadThread {
public:
    TDicInfoReadThread();
    virtual ~TDicInfoReadThread();
    TDicInfoReadThread(const TDicInfoReadThread&) = delete;
    TDicInfoReadThread& operator=(const TDicInfoReadThread&) = delete;

    void SetFile(const char16_t* name, int tag);
    // Starts the thread, which from now on owns the object; answers the
    // handle (also kept by the object).
    std::shared_ptr<TDicReaderHandle> Resume(std::unique_ptr<TDicInfoReadThread> self);
    const std::shared_ptr<TDicReaderHandle>& handle() const { return handle_; }
    bool Terminated() const { return handle_->terminated.load(); }

    // One read: 0 (valid tells whether the information was read) or -1.
    int ReadInfo();
    // The reading loop, run by the thread (tests may call it directly).
    void Execute();

    int index = 0;
    uint8_t valid = 0;
    uint8_t converted = 0;
    int version = 0;
    int64_t records = 0;
    int64_t size = 0;
    int64_t originalSize = 0;
    int usage = 0;
    uint32_t language = 0;
    // What the last read found: 0, or the engine's error number.
    int error = 0;
    // How many reads Execute made.
    int reads = 0;
    __tnstrW name2;
    __tnstrW fileName;

protected:
    // Called on the reader's thread when reading ended and it was not asked
    // to terminate.
    virtual void InfoReady() = 0;

private:
    std::shared_ptr<TDicReaderHandle> handle_;
};

class TThreadHolder {
public:
    TThreadHolder() = default;
    ~TThreadHolder() { TerminateAll(); }
    TThreadHolder(const TThreadHolder&) = delete;
    TThreadHolder& operator=(const TThreadHolder&) = delete;

    void Add(const std::shared_ptr<TDicReaderHandle>& thread);
    void Remove(const TDicReaderHandle* thread);
    static bool IsFinished(const TDicReaderHandle& thread) { return thread.IsFinished(); }
    // Asks every running reader to stop, waits for each at most 10 × 10 ms,
    // then forgets them all.
    void TerminateAll();
    int Count() const { return static_cast<int>(threads_.size()); }

private:
    std::map<const TDicReaderHandle*, std::shared_ptr<TDicReaderHandle>> threads_;
};

// The lock around every ReadInfo (tests hold it to keep readers waiting).
std::mutex& DicInfoReadLock();
// Joins every reader thread started so far (program exit).
void JoinDicInfoReaders();

// TLanDic: a legacy dictionary shared by several users over the network
// (sharing mode 1 of the engine object). Each user's engine works on a
// private local copy; a writer takes the write lock (the exclusive open of
// the shared file: an exclusive flock), changes its local copy, copies the
// changed byte ranges into the shared file and appends them to the change
// history "<shared file>.HST" beside it. Every other user brings its copy up
// to date before it searches or writes, by copying only the ranges the
// history lists since its last update, or the whole file when the history
// cannot tell (docs/dictionary-format-legacy.md has the history's table).
//
// The changed ranges are found by the local file's write hook: before each
// write the bytes it overwrites are kept, and at unlock they are compared
// with what the file then holds in pieces of 16 bytes. A copy to the shared
// file that fails leaves the history's header without the shared file's
// new time and size, so that every reader copies the whole file; the
// writer's unlock answers false then (error 20 on the engine object).
//
// "Time and size from the directory" are stat(2)'s, the time as FILETIME
// (100-ns units since 1601). Opens of the shared file and of the history
// retry up to 20 times with a random pause below 100 ms, except for a file
// that does not exist.
//
// Ownership: owned by the engine object for the life of one open.
// Threads: one thread at a time, under the engine object.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/file_buf.h"

namespace qnapiw {

class Qarn;

class TLanDic : public FileBufJournal {
public:
    enum Status : int { kOk = 0, kNoSharedFile = 1, kNoLock = 3, kNoHistory = 11 };
    using Range = std::pair<uint32_t, uint32_t>;  // offset, length

    explicit TLanDic(Qarn* owner);
    ~TLanDic() override;

    void SetFileName(const std::string& name);
    bool Opened(bool) { return true; }
    // True when the write lock is held, else CheckFileTime.
    bool ReadLock();
    bool WriteLock();
    // Publishes the recorded changes of `local` and releases the lock;
    // false when the shared file could not be brought up to the local copy.
    bool WriteUnlock(FileBuf& local);
    bool CheckFileTime();
    bool WriteCheckDate(FileBuf& local);
    void SetLocalFileTime(const std::string& local);
    void InitialCopy(const std::string& local);
    void Refresh(const std::string& local);
    bool locked() const { return shared_.IsOpen() && recording_; }

    // FileBufJournal: the old bytes of every write of the local copy while
    // the lock is held.
    int BeforeWrite(int fd, int64_t offset, uint32_t count) override;
    int BeforeTruncate(int, int64_t) override { return 0; }

    int status = kOk;
    uint32_t position = 0;  // absolute history record applied to the local copy
    uint32_t stamp = 0;
    // What the last refresh did: the ranges it copied from the history, or
    // a whole copy. For the tests and the trace.
    std::vector<Range> last_ranges;
    bool last_whole_copy = false;

    // The longest pause between two open attempts (100 ms); tests shorten it.
    static void SetRetryPause(int max_ms);

private:
    bool OpenRetry(FileBuf& f, const std::string& name, unsigned mode);
    bool StatShared(uint64_t* time, int64_t* size) const;
    bool OpenHist();
    bool CheckHistFile(bool stamp_test, uint8_t* header);
    bool CompactHist();
    static void MergeRanges(std::vector<Range>& ranges);
    bool UpdateByHistory(const std::string& local, uint32_t base);
    void Duplicate(const std::string& local);
    static bool CopyRange(FileBuf& from, FileBuf& to, uint32_t offset, uint32_t length);

    Qarn* owner_;
    std::string name_;
    std::string hist_name_;
    int error_ = 0;
    FileBuf shared_{&error_};
    FileBuf hist_{&error_};
    uint64_t time_ = 0;
    int64_t size_ = -1;
    bool recording_ = false;
    struct Snapshot {
        int64_t offset;
        std::string old;
    };
    std::vector<Snapshot> snapshots_;
    // Ranges a failed unlock did not copy: the next unlock copies them
    // first, and the history's header names the shared file only when
    // every range is in.
    std::vector<Range> pending_;
    std::mt19937 random_;
};

}  // namespace qnapiw

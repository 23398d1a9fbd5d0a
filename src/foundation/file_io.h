// FileIo: the one seam through which the engine and the foundation's file
// classes touch the file system. Production code uses the POSIX
// implementation; tests install a FaultInjectingFileIo to make the Nth read,
// write, seek, flush, rename or map fail with a chosen errno (EIO, ENOSPC...).
//
// Handles are plain integers (POSIX descriptors for the default
// implementation), -1 meaning "closed". Every call answers -1 on failure
// with errno set, as the C library does, so callers map errno to their own
// error numbers in one place. Map makes a read-only view of a file that
// reflects its later writes; callers that may see the file cut short under
// a view guard it (foundation/mapped_region.h).
//
// Ownership: the process-wide instance is owned by this module; a scoped
// override (ScopedFileIo) must outlive every call made while it is active.
// Threads: the POSIX implementation is stateless and safe from any thread;
// FaultInjectingFileIo counts with atomics and is safe as well.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Open flags of our own so that callers do not depend on <fcntl.h> values.
enum FileOpenFlags : unsigned {
    kFioRead = 1u << 0,
    kFioWrite = 1u << 1,     // kFioRead | kFioWrite opens read-write
    kFioCreate = 1u << 2,    // create when missing
    kFioTruncate = 1u << 3,  // empty on open
    kFioExclusive = 1u << 4, // with kFioCreate: fail when it exists
    kFioAppend = 1u << 5,
    // Only a regular file: the open neither blocks on a FIFO nor touches a
    // device, and anything that is not a regular file fails with EINVAL.
    kFioRegularOnly = 1u << 6,
};

enum FileSeekOrigin { kFioSeekSet = 0, kFioSeekCur = 1, kFioSeekEnd = 2 };

// Kinds of operation, for fault injection and accounting.
enum class FileOp : int { Open, Read, Write, Seek, Flush, Truncate, Rename, Remove, Lock, Close, Map, kCount };

struct FileStatInfo {
    int64_t size = 0;
    int64_t mtime_sec = 0;   // seconds since 1970
    int64_t mtime_nsec = 0;
    unsigned mode = 0;       // POSIX st_mode
    bool is_dir = false;
    bool is_regular = false;
    uint64_t device = 0;     // st_dev and st_ino: tell a replaced file
    uint64_t inode = 0;      // (rename over it) from one rewritten in place
    bool is_symlink = false; // only from LinkStatPath
    uint64_t links = 1;      // hard links to the file
    uint32_t uid = 0;        // owner and group
    uint32_t gid = 0;
};

class FileIo {
public:
    virtual ~FileIo() = default;

    // mode: permission bits for a created file (default rw for the user only
    // is not forced here; callers that hold secrets pass 0600).
    virtual int Open(const std::string& path, unsigned flags, unsigned mode = 0666) = 0;
    virtual int Close(int fd) = 0;
    // Answer the count transferred (0 at end of file for reads) or -1.
    virtual ssize_t Read(int fd, void* buf, size_t n) = 0;
    virtual ssize_t Write(int fd, const void* buf, size_t n) = 0;
    virtual ssize_t PRead(int fd, void* buf, size_t n, int64_t offset) = 0;
    virtual ssize_t PWrite(int fd, const void* buf, size_t n, int64_t offset) = 0;
    // Answers the new position or -1.
    virtual int64_t Seek(int fd, int64_t offset, FileSeekOrigin origin) = 0;
    // Makes written data durable (fsync).
    virtual int Flush(int fd) = 0;
    virtual int Truncate(int fd, int64_t length) = 0;
    // exclusive: writer lock, else shared. wait=false fails at once with
    // EWOULDBLOCK when another open file description holds a conflicting lock.
    virtual int Lock(int fd, bool exclusive, bool wait) = 0;
    virtual int Unlock(int fd) = 0;
    virtual int Stat(int fd, FileStatInfo* info) = 0;
    virtual int StatPath(const std::string& path, FileStatInfo* info) = 0;
    // Atomic replace, as rename(2).
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Remove(const std::string& path) = 0;
    // Flushes the folder that holds `path`, so that a rename into it is durable.
    virtual int FlushFolderOf(const std::string& path) = 0;
    // A read-only shared view of `length` bytes of the file from `offset`
    // (a multiple of the page size) in *out; 0 or -1. The view stays valid
    // after the descriptor closes, until Unmap with the same length.
    virtual int Map(int fd, int64_t offset, size_t length, const void** out) = 0;
    virtual int Unmap(const void* addr, size_t length) = 0;

    // What a file replaced by a rename needs to keep (the defaults fail with
    // ENOSYS: a file system without links or owners). LinkStatPath is
    // StatPath that does not follow a final symbolic link (lstat); ReadLink
    // answers a link's target text; SetMode and SetOwner change an open
    // file's permission bits and its owner and group (fchmod, fchown).
    virtual int LinkStatPath(const std::string& path, FileStatInfo* info);
    virtual int ReadLink(const std::string& path, std::string* target);
    virtual int SetMode(int fd, unsigned mode);
    virtual int SetOwner(int fd, uint32_t uid, uint32_t gid);
};

// The POSIX implementation (open/read/write/pread/pwrite/fsync/flock...).
FileIo& PosixFileIo();

// The instance every caller uses. Never null.
FileIo& Fio();

// Installs `io` as the process-wide instance for the lifetime of the object.
// Nesting is allowed; destruction restores the previous instance.
class ScopedFileIo {
public:
    explicit ScopedFileIo(FileIo* io);
    ~ScopedFileIo();
    ScopedFileIo(const ScopedFileIo&) = delete;
    ScopedFileIo& operator=(const ScopedFileIo&) = delete;

private:
    FileIo* previous_;
};

// Forwards to another FileIo and fails chosen calls (Unmap is forwarded,
// never failed). A call is counted when its kind is armed; the Nth counted
// call (1-based) and, when `sticky`, every later one, fail with `error`
// without reaching the target. Reads and writes can also be made short
// instead of failing (short_transfer).
class FaultInjectingFileIo : public FileIo {
public:
    explicit FaultInjectingFileIo(FileIo& target = PosixFileIo());

    // Fail the nth call of kind `op` (counting from the moment of arming).
    void Arm(FileOp op, int64_t nth, int error, bool sticky = false);
    // Fail the nth call among all the kinds in `ops_mask` (bit = 1 << FileOp).
    void ArmMask(unsigned ops_mask, int64_t nth, int error, bool sticky = false);
    void Disarm();
    // Number of calls of each kind seen since construction or Reset().
    int64_t Count(FileOp op) const;
    void ResetCounts();
    // True once an armed failure has fired.
    bool Fired() const { return fired_.load(); }

    int Open(const std::string& path, unsigned flags, unsigned mode) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* buf, size_t n) override;
    ssize_t Write(int fd, const void* buf, size_t n) override;
    ssize_t PRead(int fd, void* buf, size_t n, int64_t offset) override;
    ssize_t PWrite(int fd, const void* buf, size_t n, int64_t offset) override;
    int64_t Seek(int fd, int64_t offset, FileSeekOrigin origin) override;
    int Flush(int fd) override;
    int Truncate(int fd, int64_t length) override;
    int Lock(int fd, bool exclusive, bool wait) override;
    int Unlock(int fd) override;
    int Stat(int fd, FileStatInfo* info) override;
    int StatPath(const std::string& path, FileStatInfo* info) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Remove(const std::string& path) override;
    int FlushFolderOf(const std::string& path) override;
    int Map(int fd, int64_t offset, size_t length, const void** out) override;
    int Unmap(const void* addr, size_t length) override;
    int LinkStatPath(const std::string& path, FileStatInfo* info) override;
    int ReadLink(const std::string& path, std::string* target) override;
    int SetMode(int fd, unsigned mode) override;
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override;

private:
    // Counts the call and answers true when it must fail (errno is set).
    bool ShouldFail(FileOp op);

    FileIo& target_;
    std::atomic<unsigned> mask_{0};
    std::atomic<int64_t> remaining_{0};  // counted calls before the failure
    std::atomic<int> error_{0};
    std::atomic<bool> sticky_{false};
    std::atomic<bool> fired_{false};
    std::atomic<int64_t> counts_[static_cast<int>(FileOp::kCount)] = {};
};

// Reads or writes exactly n bytes at `offset`, retrying short transfers and
// EINTR. Answer 0, or -1 with errno (EIO for an early end of file on reads).
int PReadFull(int fd, void* buf, size_t n, int64_t offset);
int PWriteFull(int fd, const void* buf, size_t n, int64_t offset);
int WriteFull(int fd, const void* buf, size_t n);

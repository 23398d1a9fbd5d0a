#include "foundation/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

class PosixIo final : public FileIo {
public:
    int Open(const std::string& path, unsigned flags, unsigned mode) override {
        int f = O_CLOEXEC;
        if ((flags & kFioRead) && (flags & kFioWrite)) f |= O_RDWR;
        else if (flags & kFioWrite) f |= O_WRONLY;
        else f |= O_RDONLY;
        if (flags & kFioCreate) f |= O_CREAT;
        if (flags & kFioTruncate) f |= O_TRUNC;
        if (flags & kFioExclusive) f |= O_EXCL;
        if (flags & kFioAppend) f |= O_APPEND;
        if (flags & kFioRegularOnly) f |= O_NONBLOCK | O_NOCTTY;
        int fd;
        do {
            fd = ::open(path.c_str(), f, static_cast<mode_t>(mode));
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            // A folder opens fine with O_RDONLY; callers expect a file.
            struct stat st;
            const bool known = ::fstat(fd, &st) == 0;
            if (known && S_ISDIR(st.st_mode)) {
                ::close(fd);
                errno = EISDIR;
                return -1;
            }
            if (flags & kFioRegularOnly) {
                if (!known || !S_ISREG(st.st_mode)) {
                    ::close(fd);
                    errno = EINVAL;
                    return -1;
                }
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            }
        }
        return fd;
    }
    int Close(int fd) override { return ::close(fd); }
    ssize_t Read(int fd, void* buf, size_t n) override {
        ssize_t r;
        do { r = ::read(fd, buf, n); } while (r < 0 && errno == EINTR);
        return r;
    }
    ssize_t Write(int fd, const void* buf, size_t n) override {
        ssize_t r;
        do { r = ::write(fd, buf, n); } while (r < 0 && errno == EINTR);
        return r;
    }
    ssize_t PRead(int fd, void* buf, size_t n, int64_t offset) override {
        ssize_t r;
        do { r = ::pread(fd, buf, n, static_cast<off_t>(offset)); } while (r < 0 && errno == EINTR);
        return r;
    }
    ssize_t PWrite(int fd, const void* buf, size_t n, int64_t offset) override {
        ssize_t r;
        do { r = ::pwrite(fd, buf, n, static_cast<off_t>(offset)); } while (r < 0 && errno == EINTR);
        return r;
    }
    int64_t Seek(int fd, int64_t offset, FileSeekOrigin origin) override {
        int w = origin == kFioSeekSet ? SEEK_SET : origin == kFioSeekCur ? SEEK_CUR : SEEK_END;
        return ::lseek(fd, static_cast<off_t>(offset), w);
    }
    int Flush(int fd) override { return ::fsync(fd); }
    int Truncate(int fd, int64_t length) override { return ::ftruncate(fd, static_cast<off_t>(length)); }
    int Lock(int fd, bool exclusive, bool wait) override {
        int op = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
        int r;
        do { r = ::flock(fd, op); } while (r < 0 && errno == EINTR);
        return r;
    }
    int Unlock(int fd) override { return ::flock(fd, LOCK_UN); }
    int Stat(int fd, FileStatInfo* info) override {
        struct stat st;
        if (::fstat(fd, &st) != 0) return -1;
        Fill(st, info);
        return 0;
    }
    int StatPath(const std::string& path, FileStatInfo* info) override {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) return -1;
        Fill(st, info);
        return 0;
    }
    int Rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str());
    }
    int Remove(const std::string& path) override { return ::unlink(path.c_str()); }
    int FlushFolderOf(const std::string& path) override {
        std::string dir = path;
        size_t slash = dir.rfind('/');
        if (slash == std::string::npos) dir = ".";
        else if (slash == 0) dir = "/";
        else dir.resize(slash);
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        int r = ::fsync(fd);
        int saved = errno;
        ::close(fd);
        errno = saved;
        return r;
    }
    int Map(int fd, int64_t offset, size_t length, const void** out) override {
        void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
        if (p == MAP_FAILED) return -1;
        *out = p;
        return 0;
    }
    int Unmap(const void* addr, size_t length) override { return ::munmap(const_cast<void*>(addr), length); }
    int LinkStatPath(const std::string& path, FileStatInfo* info) override {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return -1;
        Fill(st, info);
        return 0;
    }
    int ReadLink(const std::string& path, std::string* target) override {
        std::string buf(256, '\0');
        for (;;) {
            ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
            if (n < 0) return -1;
            if (static_cast<size_t>(n) < buf.size()) {
                buf.resize(static_cast<size_t>(n));
                *target = std::move(buf);
                return 0;
            }
            buf.resize(buf.size() * 2);
        }
    }
    int SetMode(int fd, unsigned mode) override { return ::fchmod(fd, static_cast<mode_t>(mode)); }
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override {
        return ::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
    }

private:
    static void Fill(const struct stat& st, FileStatInfo* info) {
        info->size = st.st_size;
        info->mtime_sec = st.st_mtim.tv_sec;
        info->mtime_nsec = st.st_mtim.tv_nsec;
        info->mode = st.st_mode;
        info->is_dir = S_ISDIR(st.st_mode);
        info->is_regular = S_ISREG(st.st_mode);
        info->is_symlink = S_ISLNK(st.st_mode);
        info->device = static_cast<uint64_t>(st.st_dev);
        info->inode = static_cast<uint64_t>(st.st_ino);
        info->links = static_cast<uint64_t>(st.st_nlink);
        info->uid = static_cast<uint32_t>(st.st_uid);
        info->gid = static_cast<uint32_t>(st.st_gid);
    }
};

std::atomic<FileIo*> g_current{nullptr};

}  // namespace

FileIo& PosixFileIo() {
    static PosixIo io;
    return io;
}

FileIo& Fio() {
    FileIo* io = g_current.load(std::memory_order_acquire);
    return io ? *io : PosixFileIo();
}

ScopedFileIo::ScopedFileIo(FileIo* io) : previous_(g_current.exchange(io, std::memory_order_acq_rel)) {}

ScopedFileIo::~ScopedFileIo() { g_current.store(previous_, std::memory_order_release); }

FaultInjectingFileIo::FaultInjectingFileIo(FileIo& target) : target_(target) {}

void FaultInjectingFileIo::Arm(FileOp op, int64_t nth, int error, bool sticky) {
    ArmMask(1u << static_cast<int>(op), nth, error, sticky);
}

void FaultInjectingFileIo::ArmMask(unsigned ops_mask, int64_t nth, int error, bool sticky) {
    mask_.store(0);
    error_.store(error);
    sticky_.store(sticky);
    fired_.store(false);
    remaining_.store(nth);
    mask_.store(ops_mask);
}

void FaultInjectingFileIo::Disarm() { mask_.store(0); }

int64_t FaultInjectingFileIo::Count(FileOp op) const { return counts_[static_cast<int>(op)].load(); }

void FaultInjectingFileIo::ResetCounts() {
    for (auto& c : counts_) c.store(0);
}

bool FaultInjectingFileIo::ShouldFail(FileOp op) {
    counts_[static_cast<int>(op)].fetch_add(1);
    if ((mask_.load() & (1u << static_cast<int>(op))) == 0) return false;
    if (fired_.load() && sticky_.load()) {
        errno = error_.load();
        return true;
    }
    if (fired_.load()) return false;
    if (remaining_.fetch_sub(1) == 1) {
        fired_.store(true);
        errno = error_.load();
        return true;
    }
    return false;
}

int FaultInjectingFileIo::Open(const std::string& path, unsigned flags, unsigned mode) {
    return ShouldFail(FileOp::Open) ? -1 : target_.Open(path, flags, mode);
}
int FaultInjectingFileIo::Close(int fd) {
    // The descriptor is released even when the close "fails", as close(2) does.
    if (ShouldFail(FileOp::Close)) {
        int e = errno;
        target_.Close(fd);
        errno = e;
        return -1;
    }
    return target_.Close(fd);
}
ssize_t FaultInjectingFileIo::Read(int fd, void* buf, size_t n) {
    return ShouldFail(FileOp::Read) ? -1 : target_.Read(fd, buf, n);
}
ssize_t FaultInjectingFileIo::Write(int fd, const void* buf, size_t n) {
    return ShouldFail(FileOp::Write) ? -1 : target_.Write(fd, buf, n);
}
ssize_t FaultInjectingFileIo::PRead(int fd, void* buf, size_t n, int64_t offset) {
    return ShouldFail(FileOp::Read) ? -1 : target_.PRead(fd, buf, n, offset);
}
ssize_t FaultInjectingFileIo::PWrite(int fd, const void* buf, size_t n, int64_t offset) {
    return ShouldFail(FileOp::Write) ? -1 : target_.PWrite(fd, buf, n, offset);
}
int64_t FaultInjectingFileIo::Seek(int fd, int64_t offset, FileSeekOrigin origin) {
    return ShouldFail(FileOp::Seek) ? -1 : target_.Seek(fd, offset, origin);
}
int FaultInjectingFileIo::Flush(int fd) { return ShouldFail(FileOp::Flush) ? -1 : target_.Flush(fd); }
int FaultInjectingFileIo::Truncate(int fd, int64_t length) {
    return ShouldFail(FileOp::Truncate) ? -1 : target_.Truncate(fd, length);
}
int FaultInjectingFileIo::Lock(int fd, bool exclusive, bool wait) {
    return ShouldFail(FileOp::Lock) ? -1 : target_.Lock(fd, exclusive, wait);
}
int FaultInjectingFileIo::Unlock(int fd) { return target_.Unlock(fd); }
int FaultInjectingFileIo::Stat(int fd, FileStatInfo* info) { return target_.Stat(fd, info); }
int FaultInjectingFileIo::StatPath(const std::string& path, FileStatInfo* info) {
    return target_.StatPath(path, info);
}
int FaultInjectingFileIo::Rename(const std::string& from, const std::string& to) {
    return ShouldFail(FileOp::Rename) ? -1 : target_.Rename(from, to);
}
int FaultInjectingFileIo::Remove(const std::string& path) {
    return ShouldFail(FileOp::Remove) ? -1 : target_.Remove(path);
}
int FaultInjectingFileIo::FlushFolderOf(const std::string& path) {
    return ShouldFail(FileOp::Flush) ? -1 : target_.FlushFolderOf(path);
}
int FaultInjectingFileIo::Map(int fd, int64_t offset, size_t length, const void** out) {
    return ShouldFail(FileOp::Map) ? -1 : target_.Map(fd, offset, length, out);
}
int FaultInjectingFileIo::Unmap(const void* addr, size_t length) { return target_.Unmap(addr, length); }
int FaultInjectingFileIo::LinkStatPath(const std::string& path, FileStatInfo* info) {
    return target_.LinkStatPath(path, info);
}
int FaultInjectingFileIo::ReadLink(const std::string& path, std::string* target) {
    return target_.ReadLink(path, target);
}
int FaultInjectingFileIo::SetMode(int fd, unsigned mode) { return target_.SetMode(fd, mode); }
int FaultInjectingFileIo::SetOwner(int fd, uint32_t uid, uint32_t gid) { return target_.SetOwner(fd, uid, gid); }

int FileIo::LinkStatPath(const std::string&, FileStatInfo*) {
    errno = ENOSYS;
    return -1;
}
int FileIo::ReadLink(const std::string&, std::string*) {
    errno = ENOSYS;
    return -1;
}
int FileIo::SetMode(int, unsigned) {
    errno = ENOSYS;
    return -1;
}
int FileIo::SetOwner(int, uint32_t, uint32_t) {
    errno = ENOSYS;
    return -1;
}

namespace {

// Repeats `step(done)` until n bytes have moved. A step that moves nothing
// means the end of the file on reads (EIO) and a full device on writes.
template <typename Step>
int TransferAll(size_t n, int error_on_zero, Step step) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = step(done);
        if (r < 0) return -1;
        if (r == 0) {
            errno = error_on_zero;
            return -1;
        }
        done += static_cast<size_t>(r);
    }
    return 0;
}

}  // namespace

int PReadFull(int fd, void* buf, size_t n, int64_t offset) {
    auto* p = static_cast<unsigned char*>(buf);
    return TransferAll(n, EIO, [&](size_t done) {
        return Fio().PRead(fd, p + done, n - done, offset + static_cast<int64_t>(done));
    });
}

int PWriteFull(int fd, const void* buf, size_t n, int64_t offset) {
    auto* p = static_cast<const unsigned char*>(buf);
    return TransferAll(n, ENOSPC, [&](size_t done) {
        return Fio().PWrite(fd, p + done, n - done, offset + static_cast<int64_t>(done));
    });
}

int WriteFull(int fd, const void* buf, size_t n) {
    auto* p = static_cast<const unsigned char*>(buf);
    return TransferAll(n, ENOSPC, [&](size_t done) { return Fio().Write(fd, p + done, n - done); });
}

/*
 * Wraps one locked file descriptor for reading and writing, either at its position (Read, Write)
 * or at a given offset (ReadAt, WriteAt). When write-back is on, reads and writes go through pages
 * held in memory, and Size answers their length instead of the file's. An attached journal is told
 * of a write or truncation before it happens. Mapped views show the file itself, so held pages
 * must be written out before a span is served. A view is trusted only up to view_served_, which
 * Truncate lowers and a new mapping sets again.
 */
#include "dictionary/file_buf.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <unistd.h>

#include "dictionary/dic_bytes.h"
#include "dictionary/write_back.h"
#include "foundation/file_io.h"
#include "foundation/mapped_region.h"
#include "foundation/strings.h"

namespace {

// Engine numbers of the Windows codes 0-55; 99 marks the codes the engine
// does not distinguish.
constexpr uint8_t kWindowsTable[56] = {
    0,  98, 1,  16, 10, 9,  99, 99, 11, 99,  // 0-9
    99, 18, 99, 99, 99, 16, 99, 16, 99, 16,  // 10-19
    16, 7,  99, 5,  99, 5,  18, 18, 99, 5,   // 20-29
    5,  99, 17, 17, 16, 99, 16, 99, 99, 4,   // 30-39
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99,  // 40-49
    99, 20, 16, 16, 20, 16,                  // 50-55
};

// The Windows code that a POSIX failure of open/read/write stands for.
uint32_t WindowsCodeOfErrno(int e) {
    // First half of a two-step mapping: the code chosen here is the index MapWindowsError looks
    // up. ENOSPC becomes 39 and then engine number 4; EIO becomes 30 and then 5. Codes above 55,
    // such as 80 or 206, end as kDicErrOther, except 123.
    switch (e) {
    case 0: return 0;
    case ENOENT: return 2;         // file not found
    case ENOTDIR: return 3;        // path not found
    case EMFILE:
    case ENFILE: return 4;         // too many open files
    case EACCES:
    case EPERM:
    case EISDIR: return 5;         // access denied
    case EBADF: return 6;          // invalid handle
    case ENOMEM: return 8;         // not enough memory
    case EROFS: return 19;         // write protected
    case ENXIO:
    case ENODEV: return 21;        // not ready
    case EIO: return 30;           // read fault
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY: return 32;       // sharing violation
    case ENOLCK: return 33;        // lock violation
    case ENOSPC:
    case EDQUOT: return 39;        // disk full
    case EEXIST: return 80;        // file exists
    case EINVAL:
    case EILSEQ: return 123;       // invalid name
    case ENAMETOOLONG: return 206; // name too long
    default: return 31;            // general failure
    }
}

// Windows epoch (1601) to Unix epoch (1970) in seconds.
constexpr int64_t kEpochDelta = 11644473600LL;

std::atomic<uint64_t> g_next_map_epoch{1};

uint64_t NewMapEpoch() { return g_next_map_epoch.fetch_add(1, std::memory_order_relaxed); }

// An empty answer means that the path was empty or the working directory could not be had; Open
// turns both into kDicErrBadName. The slash test keeps "/" as working directory from giving
// "//name".
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return std::string();
    std::string abs(cwd);
    if (abs.empty() || abs.back() != '/') abs += '/';
    return abs + path;
}

}  // namespace

int MapWindowsError(uint32_t code) {
    if (code < 56) return kWindowsTable[code];
    if (code == 123) return kDicErrBadPath;
    return kDicErrOther;
}

int MapFileError(int errno_value) { return MapWindowsError(WindowsCodeOfErrno(errno_value)); }

// Gives the causes that matter at open their own numbers; the rest take the general mapping. A
// refused read-write open answers kDicErrAccess, which Open may still change after probing for
// read access.
int MapOpenError(int errno_value, bool read_only) {
    switch (errno_value) {
    case EACCES:
    case EPERM: return read_only ? kDicErrNoAccess : kDicErrAccess;
    case EISDIR: return kDicErrFolder;
    case EROFS: return kDicErrReadOnly;
    default: return MapFileError(errno_value);
    }
}

namespace {
// False only when permission is refused. Another failure of the probe says nothing about access,
// so the caller's first error then stands. The probe overwrites errno.
bool CanOpenForReading(const std::string& path) {
    const int fd = Fio().Open(path, kFioRead, 0);
    if (fd < 0) return errno != EACCES && errno != EPERM;
    Fio().Close(fd);
    return true;
}
}  // namespace

// A field passed in must outlive this object, as every later failure is stored through the
// pointer.
FileBuf::FileBuf(int* error_field) : error_(error_field ? error_field : &own_error_), map_epoch_(NewMapEpoch()) {}

FileBuf::~FileBuf() { Close(); }

namespace {
int WriteErrorOf(int e) { return (e == ENOSPC || e == EDQUOT) ? kDicErrWrite : kDicErrRead; }
}  // namespace

// Pages held so far are written out first; if that fails, the old buffer and its pages stay in
// place. Limit 0 turns write-back off.
int FileBuf::SetWriteBack(size_t limit) {
    if (WriteBack() < 0) return -1;
    write_back_.reset();
    if (limit == 0 || handle_ < 0) return 0;
    // Must follow the reset above, so that the size comes from the file and not from the old
    // pages' length.
    const int64_t size = Size();
    if (size < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    write_back_ = std::make_unique<WriteBackPages>(handle_, size, limit);
    return 0;
}

// Leaves the error field alone and errno as the failed write set it, for the caller to map with
// WriteErrorOf.
int FileBuf::WriteBackRaw() { return write_back_ && !write_back_->empty() ? write_back_->WriteOut() : 0; }

int FileBuf::WriteBack() {
    if (WriteBackRaw() == 0) return 0;
    *error_ = WriteErrorOf(errno);
    return -1;
}

int FileBuf::Open(const char16_t* name, unsigned mode) {
    read_only_ = (mode & kReadWrite) == kRead;
    *error_ = 0;
    if (handle_ >= 0) {
        *error_ = kDicErrAlreadyOpen;
        return -1;
    }
    name_ = name ? std::u16string(name) : std::u16string();
    std::string path = name_.empty() ? std::string() : U16ToUtf8(name_);
    path_ = AbsolutePath(path);
    if (path_.empty() || path_.find('\0') != std::string::npos) {
        *error_ = kDicErrBadName;
        return -1;
    }
    write_count_at_open_ = write_count_;
    unsigned flags = read_only_ ? kFioRead : (kFioRead | kFioWrite);
    // Creation never truncates before the lock is held: a file that another
    // opener holds must stay intact.
    if (mode & kCreate) flags |= kFioCreate;
    int fd = Fio().Open(path_, flags, 0666);
    if (fd < 0) {
        // errno is saved before the calls that follow, since the probe or a Close could overwrite
        // it.
        const int e = errno;
        *error_ = MapOpenError(e, read_only_);
        // A file this user may not even read names that cause, not the
        // read-only use a reader would still have.
        if (*error_ == kDicErrAccess && !CanOpenForReading(path_)) *error_ = kDicErrNoAccess;
        return -1;
    }
    if (Fio().Lock(fd, !read_only_, false) != 0) {
        int e = errno;
        Fio().Close(fd);
        *error_ = (e == EWOULDBLOCK || e == EAGAIN) ? kDicErrSharing : MapFileError(e);
        return -1;
    }
    if ((mode & kCreate) && Fio().Truncate(fd, 0) != 0) {
        int e = errno;
        Fio().Close(fd);
        *error_ = MapFileError(e);
        return -1;
    }
    // Set only after open, lock and truncation have all succeeded, so a failed Open leaves the
    // object closed and ready for another try.
    handle_ = fd;
    last_count_ = 0;
    return 0;
}

int FileBuf::Close() {
    if (handle_ < 0) return 0;
    // The owner flushed or committed what counts; this is what an abandoned
    // change left, which the file held at once before (the journal rolls it
    // back at the next open).
    int rc = 0;
    // Has to come before the descriptor is closed, as the held pages are written through it. A
    // failure is reported, but the file is closed and the pages are dropped all the same.
    if (WriteBackRaw() < 0) {
        *error_ = WriteErrorOf(errno);
        rc = -1;
    }
    write_back_.reset();
    Fio().Close(handle_);  // closing the descriptor releases its flock
    handle_ = -1;
    // Ends the life of every span handed out by MappedSpan; the new epoch below marks the change.
    views_.clear();
    view_served_.store(0);
    views_off_ = false;
    map_epoch_ = NewMapEpoch();
    return rc;
}

// Answers a pointer to `count` bytes at `offset`, or null when no view can serve them; ReadAt
// remains the way to get them then. With may_map false it uses only what is already mapped.
const uint8_t* FileBuf::MappedSpan(int64_t offset, uint32_t count, bool may_map, const MappedRegion** view) {
    if (views_off_ || handle_ < 0 || offset < 0) return nullptr;
    // A view shows the file itself.
    if (write_back_ && !write_back_->empty() && WriteBack() < 0) return nullptr;
    const int64_t end = offset + count;
    if (views_.empty() || end > view_served_.load(std::memory_order_acquire)) {
        // Growth adds a view instead of replacing the last one, so earlier spans stay valid;
        // kMaxViews bounds how many pile up. With 8192 bytes served, 300 bytes at 8000 end at 8300
        // and need a new view.
        if (!may_map || views_.size() >= kMaxViews) return nullptr;
        // Bytes past the end of the file are read, and reported short, the
        // usual way.
        const int64_t size = Size();
        if (size < end || static_cast<uint64_t>(size) > SIZE_MAX) return nullptr;
        std::unique_ptr<MappedRegion> v = MappedRegion::Map(handle_, static_cast<size_t>(size));
        if (!v) {
            // A failed mapping or a damaged view turns views off until Close, so later calls go
            // straight to the null answer.
            views_off_ = true;
            return nullptr;
        }
        views_.push_back(std::move(v));
        // Published after the view is in the list, so that a thread seeing the new limit by its
        // acquire load also sees the mapping behind it.
        view_served_.store(size, std::memory_order_release);
    }
    const MappedRegion* v = views_.back().get();
    if (v->damaged()) {
        views_off_ = true;
        return nullptr;
    }
    *view = v;
    return v->data() + offset;
}

// Neither maps nor writes anything out: while pages are held it answers null.
const uint8_t* FileBuf::SpanIn(const MappedRegion* view, int64_t offset, uint32_t count) const {
    if (!view || offset < 0 || (write_back_ && !write_back_->empty())) return nullptr;
    const int64_t end = offset + count;
    // Both limits are needed. An older view may be shorter than what the newest one serves, and
    // after a Truncate a view may be longer than the file.
    if (static_cast<uint64_t>(end) > view->length() || end > view_served_.load(std::memory_order_acquire)) return nullptr;
    return view->data() + offset;
}

bool FileBuf::ViewCut() const {
    // A fault is seen by the reader at once (MappedRegion::damaged); a cut
    // inside a page leaves none, only the shorter file.
    if (views_.empty()) return false;
    const int64_t size = Size();
    // A Truncate made through this object lowers view_served_ as well, so only a cut made
    // elsewhere shows here. A size that cannot be read does not count as a cut.
    return size >= 0 && size < view_served_.load(std::memory_order_acquire);
}

int32_t FileBuf::Read(void* buffer, uint32_t count) {
    last_count_ = 0;
    if (handle_ < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    auto* p = static_cast<uint8_t*>(buffer);
    if (write_back_) {
        // From the held pages, at the descriptor's position.
        const int64_t at = Fio().Seek(handle_, 0, kFioSeekCur);
        const int32_t got = at < 0 ? -1 : ReadAt(at, p, count);
        // ReadAt leaves the descriptor's position alone, so it is moved here by the bytes
        // obtained, as a plain read would do.
        if (got < 0 || Fio().Seek(handle_, at + got, kFioSeekSet) != at + got) {
            *error_ = kDicErrRead;
            return -1;
        }
        last_count_ = static_cast<uint32_t>(got);
        return got;
    }
    uint32_t done = 0;
    // One call may deliver less than asked, so the loop goes on until the count is met or the file
    // ends. A short result is no error.
    while (done < count) {
        ssize_t r = Fio().Read(handle_, p + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            *error_ = kDicErrRead;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<uint32_t>(r);
    }
    last_count_ = done;
    return static_cast<int32_t>(done);
}

int32_t FileBuf::Write(const void* buffer, uint32_t count) {
    // Counts attempts, including those that fail below.
    ++write_count_;
    last_count_ = 0;
    if (handle_ < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    const int64_t at = Fio().Seek(handle_, 0, kFioSeekCur);
    // The journal must see the range while the file still holds the old bytes; if it refuses,
    // nothing is written.
    if (journal_ && journal_->BeforeWrite(handle_, at, count) < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (write_back_) {
        // Into the held pages, at the descriptor's position, which moves
        // past them as a write would move it.
        if (at < 0 || write_back_->Write(at, p, count) != 0) {
            *error_ = at < 0 ? kDicErrRead : WriteErrorOf(errno);
            return -1;
        }
        if (Fio().Seek(handle_, at + count, kFioSeekSet) != at + count) {
            *error_ = kDicErrRead;
            return -1;
        }
        last_count_ = count;
        return static_cast<int32_t>(count);
    }
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = Fio().Write(handle_, p + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            last_count_ = done;
            *error_ = (errno == ENOSPC || errno == EDQUOT) ? kDicErrWrite : kDicErrRead;
            return -1;
        }
        // A write that takes no bytes would loop forever; leaving here makes the count differ,
        // which is reported as kDicErrWrite.
        if (r == 0) break;
        done += static_cast<uint32_t>(r);
    }
    last_count_ = done;
    if (done != count) {
        *error_ = kDicErrWrite;
        return -1;
    }
    return static_cast<int32_t>(done);
}

int FileBuf::Seek(int64_t offset) {
    if (handle_ < 0 || offset < 0 || Fio().Seek(handle_, offset, kFioSeekSet) != offset) {
        *error_ = kDicErrVersion;
        return -1;
    }
    return 0;
}

int FileBuf::Truncate(int64_t offset) {
    if (handle_ < 0 || offset < 0) return -1;
    // As with writes, the journal comes first, while the bytes past the new end still exist.
    if (journal_ && journal_->BeforeTruncate(handle_, offset) < 0) return -1;
    // Pages of a view past the new end would fault: they are not served
    // from here on (a later growth maps anew).
    if (offset < view_served_.load(std::memory_order_relaxed)) view_served_.store(offset, std::memory_order_release);
    // The position ends up at the new end, so a following Write appends there.
    if (Fio().Seek(handle_, offset, kFioSeekSet) != offset) return -1;
    if (write_back_) {
        write_back_->Truncate(offset);
        return 0;
    }
    return Fio().Truncate(handle_, offset) == 0 ? 0 : -1;
}

int FileBuf::Flush() {
    // Held pages have to reach the descriptor first, or the flush below would miss them.
    if (handle_ >= 0 && WriteBack() < 0) return -1;
    if (handle_ < 0 || Fio().Flush(handle_) != 0) {
        *error_ = handle_ >= 0 && (errno == ENOSPC || errno == EDQUOT) ? kDicErrWrite : kDicErrRead;
        return -1;
    }
    return 0;
}

uint64_t FileBuf::GetFileTime() const {
    FileStatInfo info;
    if (handle_ < 0 || Fio().Stat(handle_, &info) != 0) return 0;
    // Counts 100-nanosecond steps since 1601: an mtime of 1 s and 500 ns gives 11644473601 *
    // 10000000 + 5. The answer 0 means that the time could not be read.
    return static_cast<uint64_t>(info.mtime_sec + kEpochDelta) * 10000000ULL +
           static_cast<uint64_t>(info.mtime_nsec / 100);
}

int64_t FileBuf::Size() const {
    // The file itself may lag behind the held pages, so their length is the true one.
    if (write_back_ && handle_ >= 0) return write_back_->length();
    FileStatInfo info;
    if (handle_ < 0 || Fio().Stat(handle_, &info) != 0) return -1;
    return info.size;
}

// Does not use or move the descriptor's position and leaves last_count_ as it was, unlike Read.
// Fewer bytes than asked means the end of the file.
int32_t FileBuf::ReadAt(int64_t offset, void* buffer, uint32_t count) {
    if (handle_ < 0 || offset < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    auto* p = static_cast<uint8_t*>(buffer);
    if (write_back_) {
        const int32_t got = write_back_->Read(offset, p, count);
        if (got < 0) *error_ = kDicErrRead;
        return got;
    }
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = Fio().PRead(handle_, p + done, count - done, offset + done);
        if (r < 0) {
            if (errno == EINTR) continue;
            *error_ = kDicErrRead;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<uint32_t>(r);
    }
    return static_cast<int32_t>(done);
}

// Follows the same order as Write, journal first and then held pages or file, but without touching
// the position or last_count_.
int32_t FileBuf::WriteAt(int64_t offset, const void* buffer, uint32_t count) {
    ++write_count_;
    if (handle_ < 0 || offset < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    if (journal_ && journal_->BeforeWrite(handle_, offset, count) < 0) {
        *error_ = kDicErrRead;
        return -1;
    }
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (write_back_) {
        if (write_back_->Write(offset, p, count) == 0) return static_cast<int32_t>(count);
        *error_ = WriteErrorOf(errno);
        return -1;
    }
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = Fio().PWrite(handle_, p + done, count - done, offset + done);
        if (r < 0) {
            if (errno == EINTR) continue;
            *error_ = (errno == ENOSPC || errno == EDQUOT) ? kDicErrWrite : kDicErrRead;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<uint32_t>(r);
    }
    if (done != count) {
        *error_ = kDicErrWrite;
        return -1;
    }
    return static_cast<int32_t>(done);
}

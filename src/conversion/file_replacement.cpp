/*
 * Replaces a file by writing a scratch file beside it and renaming that over the target, so the
 * old content stays until the new one is complete. Prepare follows links, checks and optionally
 * locks the target, and creates the scratch; CopyTarget can fill it with the present content.
 * Commit then puts it in place, while Abandon, also run by the destructor, deletes it. pending_
 * tells whether a scratch awaits one of these two. A target that is neither folder nor regular
 * file sets in_place_ instead, which turns CopyTarget and Commit into no-ops.
 */
#include "conversion/file_replacement.h"

#include <dirent.h>
#include <sys/random.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"
#include "dictionary/rollback_journal.h"
#include "foundation/logs.h"
#include "foundation/file_io.h"

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's limit on a path's links

// Keeps the trailing slash, so a name can be appended directly; a bare name gives an empty string,
// which leaves the result relative to the current folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint32_t RandomWord() {
    uint32_t v = 0;
    // The fallback may repeat a value; the exclusive create in Prepare is what guarantees a name
    // of its own.
    if (getrandom(&v, sizeof v, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof v))
        v = static_cast<uint32_t>(getpid()) * 2654435761u ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&v));
    return v;
}

// Whether `name` is a scratch file of the target whose names start with
// `prefix` (".<name>."): eight hex digits, ".tmp", and "-journal" for its
// journal. Nothing else beside the target is touched.
bool IsScratchName(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = name.substr(prefix.size());
    const std::string journal = RollbackJournal::JournalPath("");
    // The journal ending goes first so one check serves both: for target "a.dic",
    // ".a.dic.0123abcd.tmp-journal" leaves "0123abcd.tmp", 12 characters.
    if (rest.size() > journal.size() && rest.compare(rest.size() - journal.size(), journal.size(), journal) == 0)
        rest.resize(rest.size() - journal.size());
    if (rest.size() != 8 + 4 || rest.compare(8, 4, ".tmp") != 0) return false;
    for (size_t i = 0; i < 8; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(rest[i]))) return false;
    return true;
}

// A file system without owners or modes (ENOSYS) has nothing to keep.
bool Kept(int rc) { return rc == 0 || errno == ENOSYS; }

}  // namespace

FileReplacement::~FileReplacement() { Abandon(); }

int FileReplacement::Prepare(const std::string& path, TargetLock lock_mode, bool read_only_too) {
    const bool lock = lock_mode == TargetLock::kTake;
    // Drops the lock and scratch of an earlier run, so one object can be prepared again.
    Abandon();
    std::string p = path;
    FileStatInfo info;
    existed_ = false;
    in_place_ = false;
    for (int hops = 0;; ++hops) {
        // A file system without links answers as stat does.
        if (Fio().LinkStatPath(p, &info) != 0 && (errno != ENOSYS || Fio().StatPath(p, &info) != 0)) {
            if (errno != ENOENT) return MapOpenError(errno, true);
            break;  // a new file (a dangling link makes the file it names)
        }
        if (!info.is_symlink) {
            existed_ = true;
            break;
        }
        std::string link;
        // Forty links are followed; a forty-first, or a loop, ends here.
        if (hops == kMaxLinks || Fio().ReadLink(p, &link) != 0) return kDicErrNoFile1;
        // A relative link counts from the folder of the link itself: "/d/a" pointing to "b.dic"
        // gives "/d/b.dic".
        p = !link.empty() && link[0] == '/' ? link : FolderOf(p) + link;
    }
    target_ = p;
    if (existed_) {
        if (info.is_dir) return kDicErrFolder;
        if (!info.is_regular) {
            in_place_ = true;
            return 0;
        }
        // A rename changes one name only; the file's other names would keep the old content.
        if (info.links > 1) return kDicErrHardLinks;
        // A file this user may not write is not replaced behind its back
        // (a rename needs only the folder).
        int probe = Fio().Open(target_, kFioWrite, 0);
        if (probe < 0 && read_only_too && (errno == EACCES || errno == EPERM)) probe = Fio().Open(target_, kFioRead, 0);
        if (probe < 0) return MapOpenError(errno, false);
        if (!lock) {
            Fio().Close(probe);
        } else if (Fio().Lock(probe, true, false) != 0) {
            int e = errno;
            Fio().Close(probe);
            return e == EWOULDBLOCK || e == EAGAIN ? kDicErrSharing : MapFileError(e);
        } else {
            // The descriptor stays open because the lock lasts only as long as it does; Release
            // closes it.
            lock_fd_ = probe;
        }
        mode_ = info.mode & 07777;
        uid_ = info.uid;
        gid_ = info.gid;
    }
    // Only under the target's lock can a scratch file be taken for a leftover; without it, the
    // file may belong to a writer still at work.
    if (existed_ && (lock_fd_ >= 0 || lock_mode == TargetLock::kHeld)) RemoveLeftScratch();
    // Readable by its owner only while it is written; a new file takes the
    // usual permissions from the start.
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        char tag[16];
        std::snprintf(tag, sizeof tag, ".%08x", RandomWord());
        scratch_ = FolderOf(target_) + "." + NameOf(target_) + tag + ".tmp";
        fd = Fio().Open(scratch_, kFioRead | kFioWrite | kFioCreate | kFioExclusive, existed_ ? 0600 : 0666);
        // Only a name already in use is worth another try with a new tag.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // The error is mapped before Release, whose close could change errno.
        int e = MapOpenError(errno, false);
        scratch_.clear();
        Release();
        return e;
    }
    // Set before the owner check, since Abandon deletes the scratch only while this is true.
    pending_ = true;
    // The owner a rename would drop must be one this process can give.
    FileStatInfo mine;
    bool owner_ok = true;
    // Tried now so that a refusal comes before the caller has written anything; Commit sets the
    // owner again.
    if (existed_ && Fio().Stat(fd, &mine) == 0 && (mine.uid != uid_ || mine.gid != gid_))
        owner_ok = Kept(Fio().SetOwner(fd, uid_, gid_));
    Fio().Close(fd);
    if (!owner_ok) {
        Abandon();
        return kDicErrOwner;
    }
    return 0;
}

int FileReplacement::CopyTarget() {
    if (in_place_) return 0;
    if (!pending_) return kDicErrNoFile;
    if (!existed_) return 0;
    FileStatInfo info;
    const std::string journal = RollbackJournal::JournalPath(target_);
    // A journal beside the target belongs to its state, so it is copied under the name that goes
    // with the scratch.
    if (Fio().StatPath(journal, &info) == 0 && !CopyFileBytes(journal, RollbackJournal::JournalPath(scratch_)))
        return kDicErrRead;
    return CopyFileBytes(target_, scratch_) ? 0 : kDicErrRead;
}

int FileReplacement::Commit() {
    if (in_place_) return 0;
    if (!pending_) return kDicErrNoFile;
    int fd = Fio().Open(scratch_, kFioRead, 0);
    if (fd < 0) return MapOpenError(errno, true);
    int error = 0;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (Fio().Flush(fd) != 0) error = (errno == ENOSPC || errno == EDQUOT) ? kDicErrWrite : kDicErrRead;
    // The owner first: a change of owner may drop the set-id bits of the mode.
    if (error == 0 && existed_ && (!Kept(Fio().SetOwner(fd, uid_, gid_)) || !Kept(Fio().SetMode(fd, mode_))))
        error = kDicErrOwner;
    Fio().Close(fd);
    if (error == 0 && Fio().Rename(scratch_, target_) != 0) error = MapFileError(errno);
    // pending_ is still true here, so Abandon or the destructor removes the scratch after a failed
    // commit.
    if (error != 0) return error;
    pending_ = false;
    // The rename itself lives in the folder, which needs its own flush to survive a crash.
    Fio().FlushFolderOf(target_);
    Fio().Remove(RollbackJournal::JournalPath(scratch_));
    Release();
    return 0;
}

void FileReplacement::Abandon() {
    // Comes before the pending_ test because a lock can be held without a scratch.
    Release();
    if (!pending_) return;
    pending_ = false;
    Fio().Remove(scratch_);
    Fio().Remove(RollbackJournal::JournalPath(scratch_));
}

void FileReplacement::RemoveLeftScratch() const {
    const std::string folder = FolderOf(target_);
    const std::string prefix = "." + NameOf(target_) + ".";
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    // Names are gathered first and removed after closedir, so the folder does not change while it
    // is being read.
    std::vector<std::string> left;
    while (const dirent* entry = readdir(dir))
        if (IsScratchName(entry->d_name, prefix)) left.push_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : left) {
        DebugLogPrintf("scratch file of an interrupted writer removed: %s%s", folder.c_str(), name.c_str());
        Fio().Remove(folder + name);
    }
}

void FileReplacement::Release() {
    if (lock_fd_ >= 0) Fio().Close(lock_fd_);  // closing it drops the lock
    lock_fd_ = -1;
}

// Copies in pieces of 65536 bytes: with full reads, 150000 bytes go as 65536, 65536 and 18928, and
// a read of 0 ends the loop. A short write counts as failure, and on false `to` may be left partly
// written.
bool CopyFileBytes(const std::string& from, const std::string& to) {
    constexpr size_t kPiece = 0x10000;
    int in = Fio().Open(from, kFioRead);
    if (in < 0) return false;
    int out = Fio().Open(to, kFioWrite | kFioCreate | kFioTruncate, 0600);
    if (out < 0) {
        Fio().Close(in);
        return false;
    }
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[kPiece]);
    bool ok = piece != nullptr;
    while (ok) {
        ssize_t r = Fio().Read(in, piece.get(), kPiece);
        if (r == 0) break;
        ok = r > 0 && Fio().Write(out, piece.get(), static_cast<size_t>(r)) == r;
    }
    Fio().Close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (Fio().Close(out) != 0) ok = false;
    return ok;
}

// Succeeds only when the whole header could be read and validates; otherwise `*count` is left
// untouched.
bool ReadUpdateCount(const std::string& path, uint32_t* count) {
    int fd = Fio().Open(path, kFioRead, 0);
    if (fd < 0) return false;
    DicHeader header;
    int rc = PReadFull(fd, header.bytes(), DicHeader::kSize, 0);
    Fio().Close(fd);
    if (rc != 0 || header.Validate(DicHeader::kKindQarn, true) != 0) return false;
    *count = header.UpdateCount();
    return true;
}

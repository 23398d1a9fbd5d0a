// FileReplacement: a new version of a file is written beside it under a
// name of its own and put in the file's place by one rename, so that an
// interruption at any moment leaves the old file or the new one, never a
// mixture or nothing.
//
// What is replaced is the file the path names: symbolic links on the way
// are followed and stay links. The new file takes the old one's permission
// bits, owner and group. Refused, before anything is written:
// - a file with several hard links (a rename would split them: error 32);
// - a file whose owner or group the new file cannot take (error 38);
// - a folder (error 25);
// - a file this user may not write (9, or 23 on a read-only file system);
// - a file another program holds open (17), unless the caller holds it.
// A path that names no file yet gets a new file with the usual permissions
// (0666 less the umask); a special file (a device such as /dev/null) is
// written in place, since there is nothing to rename over.
//
// The scratch file is made exclusively (it never follows or reuses a name
// someone else put there) and, while it is written, readable by its owner
// only. It starts empty, or as a copy of the file (CopyTarget) for a writer
// that changes the file rather than writing it anew. Abandon (or the
// destructor, unless Commit succeeded) removes it and the journal a native
// dictionary leaves beside it.
//
// A writer killed before Commit or Abandon leaves its scratch file
// (".<name>.<8 hex digits>.tmp") and that file's journal beside the target.
// Once a Prepare holds the target's exclusive lock (taken by it, or held by
// the caller), no other writer of the target can be at work, so the
// scratch files of the target it finds are left over: they are removed
// before the new one is made. Without the lock nothing is removed.
//
// Ownership: the object owns the scratch file until Commit. Threads: one.
#pragma once

#include <cstdint>
#include <string>

class FileReplacement {
public:
    // Who holds the target's exclusive lock while it is replaced.
    enum class TargetLock {
        kTake,  // Prepare takes it and holds it until Commit or Abandon
        kNone,  // nobody: the target is replaced without a lock
        kHeld,  // the caller holds it already (a dictionary it has open)
    };

    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Prepares the replacement of `path` (UTF-8): resolves it, checks what
    // would be refused and makes the scratch file. With `lock`, the file
    // replaced is held with an exclusive lock until Commit or Abandon, as a
    // writer of it would hold it: one that another program has open is
    // refused (17), so that no open dictionary is replaced under its user.
    // 0, or the engine's error number (17, 32, 38, 25, or the number of
    // the failed creation). With `read_only_too` a file this user may read
    // but not write is replaced as well (the folder's permission decides,
    // and the new file keeps the old one's mode): for a caller that puts a
    // new version in place of the user's own read-only file on purpose.
    int Prepare(const std::string& path, bool lock = true, bool read_only_too = false) {
        return Prepare(path, lock ? TargetLock::kTake : TargetLock::kNone, read_only_too);
    }
    int Prepare(const std::string& path, TargetLock lock, bool read_only_too = false);
    // Where to write the new version: the scratch file, or the path itself
    // for a special file.
    const std::string& write_path() const { return in_place_ ? target_ : scratch_; }
    // The file that is replaced, links resolved.
    const std::string& target() const { return target_; }
    bool existed() const { return existed_; }
    bool in_place() const { return in_place_; }
    // Fills the scratch file with the file it replaces (nothing for a new
    // file), and with the file's journal when a crashed writer left one:
    // the first writer of the copy then rolls it back, so that the copy
    // starts from the file's last finished change. 0, or 5 when either
    // cannot be read or written. After Prepare, before the first write.
    int CopyTarget();
    // Makes the new version durable, gives it the old file's mode, owner
    // and group, renames it over the file and flushes the folder. 0, or
    // the engine's error number (the old file is then as it was).
    int Commit();
    // Removes the scratch file (nothing happens after a Commit).
    void Abandon();

private:
    void Release();
    // Removes the scratch files of target_ and their journals that a
    // killed writer left; only while the target's lock is held.
    void RemoveLeftScratch() const;

    std::string target_;
    std::string scratch_;
    bool existed_ = false;
    bool in_place_ = false;
    bool pending_ = false;
    int lock_fd_ = -1;  // the replaced file, held while it is replaced
    unsigned mode_ = 0;
    uint32_t uid_ = 0;
    uint32_t gid_ = 0;
};

// Copies the bytes of `from` into `to` (made with mode 0600, or emptied
// first); false when either cannot be read or written.
bool CopyFileBytes(const std::string& from, const std::string& to);

// The header's update count of the native dictionary at `path`, read
// without opening it as a dictionary; false when the file is none.
bool ReadUpdateCount(const std::string& path, uint32_t* count);

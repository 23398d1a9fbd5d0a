// MemoryFileIo: a FileIo whose files are byte vectors in memory, so that the
// fuzzer can open thousands of dictionary images a second without touching
// the disk. Paths name files exactly; locks always succeed (one process, one
// opener at a time in the callers that use it).
//
// Ownership: the object owns its files; descriptors stay valid until Close.
// Threads: not synchronised; one thread at a time.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_io.h"

// Names map to byte vectors held by shared pointers, and Open copies that pointer into a handle
// with its own position and write and append flags. Read and Write run through PRead and PWrite at
// the handle's position and then advance it, so the bounds and size rules sit in the positional
// calls. Descriptors on one file see each other's bytes but move independently. Failing calls set
// errno and return -1, as system calls do.
class MemoryFileIo : public FileIo {
public:
    static constexpr uint64_t kMaxFileBytes = 64u << 20;

    // Copies the bytes into a new vector instead of overwriting the old one, so descriptors
    // already open on this name keep reading the earlier contents.
    void Put(const std::string& path, const uint8_t* data, size_t n) {
        files_[path] = std::make_shared<std::vector<uint8_t>>(data, data + n);
    }
    // The pointer is borrowed: a later Put or Remove of the same name can free the vector unless
    // an open descriptor still holds it.
    const std::vector<uint8_t>* Get(const std::string& path) const {
        auto it = files_.find(path);
        return it == files_.end() ? nullptr : it->second.get();
    }

    int Open(const std::string& path, unsigned flags, unsigned) override {
        auto it = files_.find(path);
        if (it == files_.end()) {
            if (!(flags & kFioCreate)) return Fail(ENOENT);
            // An exclusive create gets here only when the name is absent; an existing one is
            // refused with EEXIST below, before truncation could clear it.
            it = files_.emplace(path, std::make_shared<std::vector<uint8_t>>()).first;
        } else if ((flags & kFioCreate) && (flags & kFioExclusive)) {
            return Fail(EEXIST);
        }
        if (flags & kFioTruncate) it->second->clear();
        int fd = next_fd_++;
        open_[fd] = Handle{it->second, 0, (flags & kFioWrite) != 0, (flags & kFioAppend) != 0};
        return fd;
    }
    int Close(int fd) override { return open_.erase(fd) ? 0 : Fail(EBADF); }
    ssize_t Read(int fd, void* buf, size_t n) override {
        Handle* h = Find(fd);
        if (!h) return Fail(EBADF);
        // Reading 4 bytes at position 8 of a 10-byte file returns 2 and moves to 10; the next read
        // returns 0 and stays there.
        ssize_t got = PRead(fd, buf, n, h->pos);
        if (got > 0) h->pos += got;
        return got;
    }
    ssize_t Write(int fd, const void* buf, size_t n) override {
        Handle* h = Find(fd);
        if (!h) return Fail(EBADF);
        // An appending handle jumps to the current end before each write, whatever Seek set;
        // PWrite itself ignores the append flag.
        if (h->append) h->pos = static_cast<int64_t>(h->data->size());
        ssize_t put = PWrite(fd, buf, n, h->pos);
        if (put > 0) h->pos += put;
        return put;
    }
    ssize_t PRead(int fd, void* buf, size_t n, int64_t offset) override {
        Handle* h = Find(fd);
        if (!h || offset < 0) return Fail(h ? EINVAL : EBADF);
        const std::vector<uint8_t>& d = *h->data;
        // Must precede the subtraction below, which would wrap around for an offset beyond the
        // end.
        if (static_cast<uint64_t>(offset) >= d.size()) return 0;
        size_t m = std::min(n, d.size() - static_cast<size_t>(offset));
        std::memcpy(buf, d.data() + offset, m);
        return static_cast<ssize_t>(m);
    }
    ssize_t PWrite(int fd, const void* buf, size_t n, int64_t offset) override {
        Handle* h = Find(fd);
        if (!h || !h->writable || offset < 0) return Fail(h ? EBADF : EBADF);
        std::vector<uint8_t>& d = *h->data;
        // The limit is checked before the vector grows, so a refused write changes nothing; a file
        // of exactly kMaxFileBytes is still accepted.
        if (static_cast<uint64_t>(offset) + n > kMaxFileBytes) return Fail(ENOSPC);
        // A write past the end fills the gap with zeros: 3 bytes at offset 10 of a 4-byte file
        // make it 13 bytes long, with bytes 4 to 9 zero.
        if (static_cast<uint64_t>(offset) + n > d.size()) d.resize(static_cast<size_t>(offset) + n, 0);
        std::memcpy(d.data() + offset, buf, n);
        return static_cast<ssize_t>(n);
    }
    int64_t Seek(int fd, int64_t offset, FileSeekOrigin origin) override {
        Handle* h = Find(fd);
        if (!h) return Fail(EBADF);
        int64_t base = origin == kFioSeekSet ? 0 : origin == kFioSeekCur ? h->pos : static_cast<int64_t>(h->data->size());
        if (base + offset < 0) return Fail(EINVAL);
        // The position may lie past the end; the file grows only when something is written there.
        h->pos = base + offset;
        return h->pos;
    }
    int Flush(int fd) override { return Find(fd) ? 0 : Fail(EBADF); }
    int Truncate(int fd, int64_t length) override {
        Handle* h = Find(fd);
        if (!h || !h->writable || length < 0) return Fail(EBADF);
        if (static_cast<uint64_t>(length) > kMaxFileBytes) return Fail(ENOSPC);
        // Growth is zero-filled, and no handle's position moves, so one left past a shortened end
        // reads 0 bytes.
        h->data->resize(static_cast<size_t>(length), 0);
        return 0;
    }
    int Lock(int fd, bool, bool) override { return Find(fd) ? 0 : Fail(EBADF); }
    int Unlock(int fd) override { return Find(fd) ? 0 : Fail(EBADF); }
    int Stat(int fd, FileStatInfo* info) override {
        Handle* h = Find(fd);
        if (!h) return Fail(EBADF);
        *info = FileStatInfo{};
        info->size = static_cast<int64_t>(h->data->size());
        info->is_regular = true;
        info->mode = 0100644;
        return 0;
    }
    int StatPath(const std::string& path, FileStatInfo* info) override {
        auto it = files_.find(path);
        if (it == files_.end()) return Fail(ENOENT);
        *info = FileStatInfo{};
        info->size = static_cast<int64_t>(it->second->size());
        info->is_regular = true;
        info->mode = 0100644;
        return 0;
    }
    // No links and no owners: every name is a file of its own.
    int LinkStatPath(const std::string& path, FileStatInfo* info) override { return StatPath(path, info); }
    int ReadLink(const std::string&, std::string*) override { return Fail(EINVAL); }
    int SetMode(int fd, unsigned) override { return Find(fd) ? 0 : Fail(EBADF); }
    int SetOwner(int fd, uint32_t, uint32_t) override { return Find(fd) ? 0 : Fail(EBADF); }
    int Rename(const std::string& from, const std::string& to) override {
        auto it = files_.find(from);
        if (it == files_.end()) return Fail(ENOENT);
        // An existing target is replaced, while descriptors open on either file keep the vector
        // they were opened with.
        files_[to] = it->second;
        files_.erase(from);
        return 0;
    }
    // Only the name goes; the bytes last until the final descriptor on them is closed.
    int Remove(const std::string& path) override { return files_.erase(path) ? 0 : Fail(ENOENT); }
    int FlushFolderOf(const std::string&) override { return 0; }
    // Vectors move when they grow: memory files give no views, and readers
    // take the positional reads instead.
    int Map(int, int64_t, size_t, const void**) override { return Fail(ENODEV); }
    int Unmap(const void*, size_t) override { return Fail(EINVAL); }

private:
    struct Handle {
        // Shared with the name table, which keeps the bytes alive after a Remove, a Rename over
        // the file or a new Put.
        std::shared_ptr<std::vector<uint8_t>> data;
        int64_t pos = 0;
        bool writable = false;
        bool append = false;
    };
    Handle* Find(int fd) {
        auto it = open_.find(fd);
        return it == open_.end() ? nullptr : &it->second;
    }
    static int Fail(int e) {
        errno = e;
        return -1;
    }

    std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files_;
    std::map<int, Handle> open_;
    // Only counts up, so a closed number is not handed out again and its late use gives EBADF
    // instead of reaching another file.
    int next_fd_ = 100;
};

// WriteBackPages: the writes to one open file held in memory, in pages, and
// written out together: a bulk import writes and rewrites the same few
// blocks near the growing end of a new file many times over, and a system
// call for each of those writes cost a third of its time.
//
// The pages hold the file's bytes as the writes and cuts left them; reads
// are served from them where they lie and from the file elsewhere. The
// length the writes and cuts gave the file is kept apart from the file's
// own: a cut is carried out when the pages are written out, and until then
// the file's bytes past it read as zeros. WriteOut writes every page (runs
// of pages with one call), cuts or extends the file first, and drops the
// pages; it runs when the pages reach their limit and whenever the owner
// needs the file itself to hold the bytes (a flush, a commit, a view, a
// close).
//
// Ownership: owned by the FileBuf of the file; the descriptor stays its
// owner's. Threads: not synchronised, as the FileBuf.
// Invariants: every page held is whole (the file's bytes, or zeros past
// its length, where no write fell); no page lies wholly past `length_`,
// and the part of a page past it is zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class WriteBackPages {
public:
    static constexpr uint32_t kPage = 4096;
    // The most pages one write of a write-out takes.
    static constexpr size_t kRunPages = 64;

    // For the file open at `fd`, `length` bytes long; at most `limit` bytes
    // are held before they are written out.
    WriteBackPages(int fd, int64_t length, size_t limit);

    // 0, or -1 with errno set by the failed read of the file (a page that a
    // write does not cover whole is read first).
    int Write(int64_t offset, const uint8_t* bytes, uint32_t count);
    // Bytes read (short at the end of the file), or -1 with errno set.
    int32_t Read(int64_t offset, uint8_t* bytes, uint32_t count);
    void Truncate(int64_t length);
    // 0, or -1 with errno set; the pages are dropped either way, and after
    // a failure every later call fails with the same errno (what the file
    // holds is no longer what was written).
    int WriteOut();

    int64_t length() const { return length_; }
    bool empty() const { return pages_.empty() && !cut_pending() && failed_ == 0; }

private:
    bool cut_pending() const { return zero_from_ < file_length_ || length_ != file_length_; }
    // The page at `index`, made from the file's bytes when it is not held,
    // for a write of `count` bytes at `from` in it (which the caller makes:
    // those bytes of a new page are left as they come).
    uint8_t* Page(int64_t index, uint32_t from, uint32_t count);
    // Reads [offset, offset + count) of the file as the pages saw it, with
    // zeros past zero_from_ and file_length_.
    int ReadFile(int64_t offset, uint8_t* bytes, uint32_t count);

    int fd_;
    size_t limit_pages_;
    int64_t length_;
    int64_t file_length_;
    // The file's bytes from here on are cut already (as seen here).
    int64_t zero_from_;
    std::unordered_map<int64_t, std::unique_ptr<uint8_t[]>> pages_;
    std::vector<uint8_t> run_;
    // The errno of the failed write-out, 0 while none failed.
    int failed_ = 0;
};

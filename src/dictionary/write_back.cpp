#include "dictionary/write_back.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/file_io.h"

WriteBackPages::WriteBackPages(int fd, int64_t length, size_t limit)
    : fd_(fd),
      limit_pages_(std::max<size_t>(1, limit / kPage)),
      length_(length),
      file_length_(length),
      zero_from_(std::numeric_limits<int64_t>::max()) {}

int WriteBackPages::ReadFile(int64_t offset, uint8_t* bytes, uint32_t count) {
    const int64_t end = std::min<int64_t>({offset + count, file_length_, zero_from_});
    uint32_t done = 0;
    while (offset + done < end) {
        const ssize_t r = Fio().PRead(fd_, bytes + done, static_cast<size_t>(end - offset - done), offset + done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<uint32_t>(r);
    }
    // Only what the file did not give reads as zeros: most reads are whole.
    std::memset(bytes + done, 0, count - done);
    return 0;
}

uint8_t* WriteBackPages::Page(int64_t index, uint32_t from, uint32_t count) {
    auto found = pages_.find(index);
    if (found != pages_.end()) return found->second.get();
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[kPage]);
    if (!page) {
        errno = ENOMEM;
        return nullptr;
    }
    if (from == 0 && count == kPage) {
        // The write fills it: nothing to read.
    } else if (index * kPage >= std::min(file_length_, zero_from_)) {
        // Wholly past what the file gives (the growing end of a new file,
        // where most writes fall): zeros, but where the write goes.
        std::memset(page.get(), 0, from);
        std::memset(page.get() + from + count, 0, kPage - from - count);
    } else if (ReadFile(index * kPage, page.get(), kPage) < 0) {
        return nullptr;
    }
    // Past the length the page already reads as zeros: ReadFile reads no
    // further than the file's length and the first cut byte, and neither
    // ever passes length_ (writes only raise it, a cut lowers both); a
    // whole write covers the page.
    uint8_t* p = page.get();
    pages_.emplace(index, std::move(page));
    return p;
}

int WriteBackPages::Write(int64_t offset, const uint8_t* bytes, uint32_t count) {
    if (failed_) {
        errno = failed_;
        return -1;
    }
    // As a write of nothing, it leaves the length alone.
    if (count == 0) return 0;
    if (pages_.size() + (count / kPage + 2) > limit_pages_ && WriteOut() < 0) return -1;
    const int64_t end = offset + count;
    for (int64_t at = offset; at < end;) {
        const int64_t index = at / kPage;
        const int64_t page_start = index * kPage;
        const uint32_t from = static_cast<uint32_t>(at - page_start);
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(kPage - from, end - at));
        uint8_t* page = Page(index, from, n);
        if (!page) return -1;
        std::memcpy(page + from, bytes + (at - offset), n);
        at += n;
    }
    length_ = std::max(length_, end);
    return 0;
}

int32_t WriteBackPages::Read(int64_t offset, uint8_t* bytes, uint32_t count) {
    if (failed_) {
        errno = failed_;
        return -1;
    }
    if (offset >= length_) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, length_ - offset));
    const int64_t end = offset + n;
    for (int64_t at = offset; at < end;) {
        const int64_t index = at / kPage;
        const int64_t page_start = index * kPage;
        const uint32_t from = static_cast<uint32_t>(at - page_start);
        const uint32_t k = static_cast<uint32_t>(std::min<int64_t>(kPage - from, end - at));
        auto found = pages_.find(index);
        if (found != pages_.end()) {
            std::memcpy(bytes + (at - offset), found->second.get() + from, k);
        } else if (ReadFile(at, bytes + (at - offset), k) < 0) {
            return -1;
        }
        at += k;
    }
    return static_cast<int32_t>(n);
}

void WriteBackPages::Truncate(int64_t length) {
    if (length < length_) {
        for (auto it = pages_.begin(); it != pages_.end();) {
            const int64_t start = it->first * kPage;
            if (start >= length) {
                it = pages_.erase(it);
                continue;
            }
            if (start + kPage > length)
                std::memset(it->second.get() + (length - start), 0, static_cast<size_t>(start + kPage - length));
            ++it;
        }
        zero_from_ = std::min(zero_from_, length);
    }
    length_ = length;
}

int WriteBackPages::WriteOut() {
    if (failed_) {
        errno = failed_;
        return -1;
    }
    int rc = 0;
    int saved_errno = 0;
    auto fail = [&] {
        if (rc == 0) saved_errno = errno;
        rc = -1;
    };
    // The cut first, then the length: the file's stale bytes are gone
    // before the pages land.
    if (zero_from_ < file_length_) {
        if (Fio().Truncate(fd_, zero_from_) != 0) fail();
        file_length_ = zero_from_;
    }
    zero_from_ = std::numeric_limits<int64_t>::max();
    if (rc == 0 && length_ != file_length_) {
        if (Fio().Truncate(fd_, length_) != 0) fail();
    }
    std::vector<int64_t> order;
    order.reserve(pages_.size());
    for (const auto& held : pages_) order.push_back(held.first);
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size() && rc == 0;) {
        // A run of consecutive pages goes out with one call; runs are cut
        // at kRunPages, so that the copy they are written from stays small.
        size_t j = i + 1;
        while (j < order.size() && j - i < kRunPages && order[j] == order[j - 1] + 1) ++j;
        const int64_t start = order[i] * kPage;
        const size_t bytes = static_cast<size_t>(std::min<int64_t>(int64_t(j - i) * kPage, length_ - start));
        try {
            run_.resize(bytes);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            fail();
            break;
        }
        for (size_t k = i; k < j; ++k) {
            const size_t at = (k - i) * kPage;
            std::memcpy(run_.data() + at, pages_[order[k]].get(), std::min<size_t>(kPage, bytes - at));
        }
        size_t done = 0;
        while (done < bytes) {
            const ssize_t r = Fio().PWrite(fd_, run_.data() + done, bytes - done, start + static_cast<int64_t>(done));
            if (r < 0) {
                if (errno == EINTR) continue;
                fail();
                break;
            }
            if (r == 0) {
                errno = ENOSPC;
                fail();
                break;
            }
            done += static_cast<size_t>(r);
        }
        i = j;
    }
    file_length_ = length_;
    pages_.clear();
    if (rc != 0) errno = failed_ = saved_errno ? saved_errno : EIO;
    return rc;
}

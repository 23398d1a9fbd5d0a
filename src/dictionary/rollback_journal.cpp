#include "dictionary/rollback_journal.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "foundation/file_io.h"
#include "foundation/logs.h"

namespace {

constexpr uint8_t kMagic[8] = {'Q', 'A', 'R', 'N', 'J', 'R', 'N', '1'};
constexpr uint32_t kHeaderBytes = 16;  // magic, original size
constexpr uint32_t kRecordHead = 12;   // page offset, length

uint32_t CheckWord(const uint8_t* p, size_t n, uint64_t seed) {
    uint64_t h = 1469598103934665603ULL ^ seed;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void Put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t Get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
    return v;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = Fio().Write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool NeedsWriter(int e) { return e == EACCES || e == EPERM || e == EROFS; }

bool PWriteAll(int fd, const uint8_t* p, size_t n, int64_t at) {
    while (n > 0) {
        ssize_t w = Fio().PWrite(fd, p, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        at += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

ssize_t PReadAll(int fd, uint8_t* p, size_t n, int64_t at) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = Fio().PRead(fd, p + done, n - done, at + static_cast<int64_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

// Whether the file starts with a valid distribution header. Such a file is
// never opened for writing, so no change of ours can be pending in it: a
// journal beside it belongs to something else.
bool IsDistribution(int fd) {
    DicHeader header;
    const ssize_t got = PReadAll(fd, header.bytes(), DicHeader::kSize, 0);
    return got == static_cast<ssize_t>(DicHeader::kSize) && (header.TypeFlags() & DicHeader::kTypeDistribution) &&
           header.Validate(DicHeader::kKindQarn, true) == 0;
}

bool IsDistribution(const std::string& path) {
    const int fd = Fio().Open(path, kFioRead, 0);
    if (fd < 0) return false;
    const bool distribution = IsDistribution(fd);
    Fio().Close(fd);
    return distribution;
}

}  // namespace

RollbackJournal::~RollbackJournal() { Detach(); }

void RollbackJournal::Attach(const std::string& path) {
    Detach();
    path_ = path;
}

void RollbackJournal::Detach() {
    // A journal still open here belongs to a change that never committed:
    // it stays on disk so that the next open rolls the change back.
    if (journal_fd_ >= 0) Fio().Close(journal_fd_);
    journal_fd_ = -1;
    saved_.clear();
    path_.clear();
}

int RollbackJournal::Begin(int fd) {
    FileStatInfo info;
    if (Fio().Stat(fd, &info) != 0) return -1;
    original_size_ = info.size;
    std::string jp = JournalPath(path_);
    int j = Fio().Open(jp, kFioRead | kFioWrite | kFioCreate | kFioTruncate, 0600);
    if (j < 0) return -1;
    uint8_t head[kHeaderBytes];
    std::memcpy(head, kMagic, 8);
    Put64(head + 8, static_cast<uint64_t>(original_size_));
    if (!WriteAll(j, head, sizeof head) || (durable_ && Fio().Flush(j) != 0)) {
        Fio().Close(j);
        Fio().Remove(jp);
        return -1;
    }
    journal_fd_ = j;
    file_fd_ = fd;
    saved_.clear();
    return 0;
}

int RollbackJournal::SavePages(int fd, int64_t from, int64_t to) {
    if (to > original_size_) to = original_size_;
    if (from >= to) return 0;
    std::vector<uint8_t> record(kRecordHead + kPage + 4);
    bool wrote = false;
    for (int64_t page = from / kPage * kPage; page < to; page += kPage) {
        if (saved_.count(page)) continue;
        uint32_t length = static_cast<uint32_t>(std::min<int64_t>(kPage, original_size_ - page));
        ssize_t got = PReadAll(fd, record.data() + kRecordHead, length, page);
        if (got != static_cast<ssize_t>(length)) return -1;
        Put64(record.data(), static_cast<uint64_t>(page));
        WriteLE32(record.data() + 8, length);
        WriteLE32(record.data() + kRecordHead + length, CheckWord(record.data(), kRecordHead + length, 0));
        if (!WriteAll(journal_fd_, record.data(), kRecordHead + length + 4)) return -1;
        saved_.insert(page);
        wrote = true;
    }
    if (wrote && durable_ && Fio().Flush(journal_fd_) != 0) return -1;
    return 0;
}

int RollbackJournal::BeforeWrite(int fd, int64_t offset, uint32_t count) {
    if (path_.empty() || offset < 0) return path_.empty() ? 0 : -1;
    if (journal_fd_ < 0 && Begin(fd) < 0) return -1;
    return SavePages(fd, offset, offset + count);
}

int RollbackJournal::BeforeTruncate(int fd, int64_t length) {
    if (path_.empty()) return 0;
    if (journal_fd_ < 0 && Begin(fd) < 0) return -1;
    return SavePages(fd, length, original_size_);
}

int RollbackJournal::Commit() {
    if (journal_fd_ < 0) return 0;
    if (durable_ && Fio().Flush(file_fd_) != 0) return -1;
    Fio().Close(journal_fd_);
    journal_fd_ = -1;
    saved_.clear();
    return Fio().Remove(JournalPath(path_)) == 0 || errno == ENOENT ? 0 : -1;
}

int RollbackJournal::Recover(const std::string& path) {
    std::string jp = JournalPath(path);
    FileStatInfo jinfo;
    if (Fio().StatPath(jp, &jinfo) != 0) return 0;
    auto left_alone = [&jp]() {
        DebugLogPrintf("journal beside a distribution dictionary left alone: %s", jp.c_str());
        return 0;
    };
    int fd = Fio().Open(path, kFioRead | kFioWrite, 0666);
    if (fd < 0) {
        if (errno == ENOENT) return Fio().Remove(jp), 0;
        const int e = errno;
        // A distribution is often a file nobody may write.
        if (IsDistribution(path)) return left_alone();
        return NeedsWriter(e) ? -2 : -1;
    }
    if (IsDistribution(fd)) {
        Fio().Close(fd);
        return left_alone();
    }
    if (Fio().Lock(fd, true, false) != 0) {
        Fio().Close(fd);
        return 1;
    }
    int j = Fio().Open(jp, kFioRead, 0);
    if (j < 0) {
        Fio().Close(fd);
        return errno == ENOENT ? 0 : -1;
    }
    // A journal the disk cannot read stays for a later try: only a record
    // cut short (a crash while it was written) ends the pages to put back.
    int rc = 0;
    uint8_t head[kHeaderBytes];
    ssize_t got = PReadAll(j, head, sizeof head, 0);
    if (got < 0) rc = -1;
    if (got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, 8) == 0) {
        int64_t original = static_cast<int64_t>(Get64(head + 8));
        std::vector<uint8_t> record(kRecordHead + kPage + 4);
        int64_t at = kHeaderBytes;
        for (;;) {
            got = PReadAll(j, record.data(), kRecordHead, at);
            if (got < 0) rc = -1;
            if (got != kRecordHead) break;
            int64_t page = static_cast<int64_t>(Get64(record.data()));
            uint32_t length = ReadLE32(record.data() + 8);
            // A record cut short by the crash protects a page that was not
            // touched yet; it and anything after it are ignored.
            if (length == 0 || length > kPage || page < 0 || page % kPage != 0 || page + length > original) break;
            got = PReadAll(j, record.data() + kRecordHead, length + 4, at + kRecordHead);
            if (got < 0) rc = -1;
            if (got != static_cast<ssize_t>(length + 4)) break;
            if (ReadLE32(record.data() + kRecordHead + length) != CheckWord(record.data(), kRecordHead + length, 0))
                break;
            if (!PWriteAll(fd, record.data() + kRecordHead, length, page)) {
                rc = -1;
                break;
            }
            at += kRecordHead + length + 4;
        }
        if (rc == 0 && (Fio().Truncate(fd, original) != 0 || Fio().Flush(fd) != 0)) rc = -1;
    }
    // A journal without a complete head was cut before any page changed.
    Fio().Close(j);
    Fio().Close(fd);
    // Rolling back twice puts the same pages back: a journal that cannot be
    // removed is safe to keep for a writer that can.
    if (rc == 0 && Fio().Remove(jp) != 0) rc = NeedsWriter(errno) ? -2 : -1;
    return rc;
}

bool RollbackJournal::Pending(const std::string& path) {
    int j = Fio().Open(JournalPath(path), kFioRead, 0);
    if (j < 0 && errno == ENOENT) return false;
    if (IsDistribution(path)) {
        if (j >= 0) Fio().Close(j);
        return false;
    }
    if (j < 0) return true;  // one that cannot be read may hold pages
    uint8_t head[kHeaderBytes];
    ssize_t got = PReadAll(j, head, sizeof head, 0);
    Fio().Close(j);
    return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kMagic, 8) == 0;
}

// LAN-shared dictionaries: two processes on one folder (the writer in a
// forked child), the change history and its compaction, stamps, the write
// lock, failed copies, and the plain mode that shares nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "engine/lan_dic.h"
#include "foundation/file_io.h"
#include "legacy_image.h"
#include "legacy_test_util.h"

using namespace qnapiw;
namespace li = legacy_image;

namespace {

int RunChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Gives each test a fresh dictionary with three words, made in plain mode, so no history exists
// until a shared writer runs.
class LanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pause is static and outlives the test, which is why TearDown sets it to 100 again.
        // The short value keeps the busy-lock test quick.
        TLanDic::SetRetryPause(3);
        shared_ = dir_.File("shared.dic");
        Qarn q;
        ASSERT_EQ(q.Create(shared_, "shared", 0), 0);
        for (const char* w : {"alpha", "beta", "gamma"}) {
            Japa e = Entry(std::string("t-") + w);
            ASSERT_EQ(q.Record(w, &e), 0);
        }
        q.Close();
    }
    void TearDown() override { TLanDic::SetRetryPause(100); }

    // A writer in another process: records the words, closes.
    int WriteInChild(std::vector<std::string> words) {
        // The child reports through exit codes, 1 for a failed open and 2 for a failed record,
        // because a failed gtest check in the child would not be seen by the parent.
        return RunChild([&] {
            Qarn q;
            q.SetSharingMode(1);
            if (q.Open(shared_) < 0) return 1;
            for (const std::string& w : words) {
                Japa e = Entry("by the writer " + w);
                if (q.Record(w, &e) < 0) return 2;
            }
            q.Close();
            return 0;
        });
    }

    // Reads the file anew on each call, so a vector kept from before is a snapshot to compare
    // with.
    std::vector<uint8_t> History() { return ReadAll(shared_ + ".HST"); }

    TempFolder dir_;
    std::string shared_;
};

// Joins ranges of offset and length that overlap or touch, after sorting them by offset. For
// example (0,16), (16,16) and (24,32) become (0,56). The max keeps a range lying inside an earlier
// one from shortening it.
std::vector<TLanDic::Range> Merged(std::vector<TLanDic::Range> r) {
    std::sort(r.begin(), r.end());
    std::vector<TLanDic::Range> out;
    for (auto x : r) {
        if (!out.empty() && out.back().first + out.back().second >= x.first)
            out.back().second = std::max(out.back().first + out.back().second, x.first + x.second) - out.back().first;
        else
            out.push_back(x);
    }
    return out;
}

}  // namespace

TEST_F(LanTest, ASecondUserCopiesExactlyTheWrittenRanges) {
    ASSERT_EQ(WriteInChild({"delta"}), 0);  // the history exists from now on
    Qarn reader;
    reader.SetSharingMode(1);
    ASSERT_EQ(reader.Open(shared_), 0);
    ASSERT_NE(reader.lan(), nullptr);
    uint32_t seen = reader.lan()->position;
    std::vector<uint8_t> hist = History();
    uint32_t base = li::Get32(hist, 16);
    // The history has a 256-byte header and then 8-byte records of offset and length. Header field
    // 16 counts the records already dropped from the front, so a position is that base plus the
    // records present, and it stays valid after compaction.
    ASSERT_EQ(seen, base + (hist.size() - 256) / 8);

    ASSERT_EQ(WriteInChild({"epsilon", "alpha"}), 0);
    Japa j;
    // The lookup itself brings the local copy up to date; the reader is not reopened.
    ASSERT_EQ(reader.Find("epsilon", &j), 1);
    EXPECT_EQ(j.translation, "by the writer epsilon");
    ASSERT_EQ(reader.Find("alpha", &j), 1);
    EXPECT_EQ(j.translation, "by the writer alpha");
    EXPECT_FALSE(reader.lan()->last_whole_copy);
    hist = History();
    std::vector<TLanDic::Range> written;
    // Starts at the first record the reader had not seen. Subtracting base turns its position into
    // an index within the present file.
    for (size_t at = 256 + size_t{seen - base} * 8; at + 8 <= hist.size(); at += 8)
        written.push_back({li::Get32(hist, at), li::Get32(hist, at + 4)});
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(reader.lan()->last_ranges, Merged(written));
    // Comparing whole files shows that the copied ranges missed no changed byte.
    EXPECT_EQ(ReadAll(reader.local_name()), ReadAll(shared_));
    // The plain mode shares nothing: no copy, no history, field 208 kept.
    std::string local = reader.local_name();
    reader.Close();
    EXPECT_NE(access(local.c_str(), F_OK), 0);  // the local copy is gone
}

TEST_F(LanTest, PlainModeMakesNoCopyAndKeepsTheChangeCounter) {
    uint32_t counter = li::Get32(ReadAll(shared_), 208);
    Qarn q;
    ASSERT_EQ(q.Open(shared_), 0);
    EXPECT_EQ(q.lan(), nullptr);
    Japa e = Entry("plain");
    ASSERT_EQ(q.Record("zeta", &e), 0);
    q.Close();
    // Field 208 is the change counter. A plain writer leaves it alone even though it did record a
    // word.
    EXPECT_EQ(li::Get32(ReadAll(shared_), 208), counter);
    EXPECT_NE(access((shared_ + ".HST").c_str(), F_OK), 0);
    // A shared writer counts its header flushes.
    ASSERT_EQ(WriteInChild({"eta"}), 0);
    EXPECT_GT(li::Get32(ReadAll(shared_), 208), counter);
}

TEST_F(LanTest, ALongHistoryIsCompactedAndAReaderBehindItCopiesTheWholeFile) {
    ASSERT_EQ(WriteInChild({"delta"}), 0);
    Qarn reader;
    reader.SetSharingMode(1);
    // Opened before the history grows, so the reader's position stays at the few records that
    // existed then.
    ASSERT_EQ(reader.Open(shared_), 0);
    // Grow the history to 98305 records (ranges within the file).
    std::vector<uint8_t> hist = History();
    size_t have = (hist.size() - 256) / 8;
    // 98305 is 3 * 32768 + 1. The header is kept, and the added records are filled in below.
    hist.resize(256 + 98305 * 8, 0);
    for (size_t k = have; k < 98305; ++k) {
        // Offsets cycle through 0, 16 and so on to 240, each with length 16, so every range lies
        // within the first 256 bytes of the dictionary.
        li::Put32(hist, 256 + k * 8, static_cast<uint32_t>((k % 16) * 16));
        li::Put32(hist, 256 + k * 8 + 4, 16);
    }
    WriteAll(shared_ + ".HST", hist);
    ASSERT_EQ(WriteInChild({"epsilon"}), 0);
    hist = History();
    // One block of 32768 records was dropped from the front, leaving at least 65537. The reader's
    // next record was among those dropped, so ranges can no longer bring it up to date.
    EXPECT_EQ(li::Get32(hist, 16), 32768u);
    EXPECT_GE((hist.size() - 256) / 8, 98305u - 32768u);
    Japa j;
    ASSERT_EQ(reader.Find("epsilon", &j), 1);
    EXPECT_TRUE(reader.lan()->last_whole_copy);
    EXPECT_EQ(ReadAll(reader.local_name()), ReadAll(shared_));
}

TEST_F(LanTest, AChangedStampForcesAWholeCopy) {
    ASSERT_EQ(WriteInChild({"delta"}), 0);
    Qarn reader;
    reader.SetSharingMode(1);
    ASSERT_EQ(reader.Open(shared_), 0);
    ASSERT_EQ(WriteInChild({"epsilon"}), 0);
    std::vector<uint8_t> hist = History();
    // The result is always between 1 and 32767 and always differs from the old stamp: 5 becomes 6,
    // and 32767 wraps to 1. The records themselves are untouched, so the stamp alone causes the
    // whole copy.
    li::Put32(hist, 20, li::Get32(hist, 20) % 32767 + 1);
    WriteAll(shared_ + ".HST", hist);
    Japa j;
    ASSERT_EQ(reader.Find("epsilon", &j), 1);
    EXPECT_TRUE(reader.lan()->last_whole_copy);
    EXPECT_EQ(ReadAll(reader.local_name()), ReadAll(shared_));
}

TEST_F(LanTest, ALockBusyThroughThreeTriesFailsWithError20) {
    Qarn writer;
    writer.SetSharingMode(1);
    ASSERT_EQ(writer.Open(shared_), 0);
    // The lock lasts until holder.Close(), which is longer than all the writer's tries.
    FileBuf holder;  // another opener holds the exclusive lock
    ASSERT_EQ(holder.OpenReadWrite(Utf8ToU16(shared_).c_str()), 0);
    Japa e = Entry("blocked");
    EXPECT_EQ(writer.Record("omega", &e), -1);
    EXPECT_EQ(writer.ErrorCode(), 20);
    holder.Close();
    // The refused record must not linger in the writer's own copy either. Once the lock is free,
    // the same writer can record it without reopening.
    EXPECT_EQ(writer.Find("omega", nullptr), 0);
    EXPECT_EQ(writer.Record("omega", &e), 0);
}

namespace {

// Fails writes to one file from the nth on, passing everything else.
class FailWritesTo : public FileIo {
public:
    // nth counts from 1, so 2 lets one write through. The path must match the string given to Open
    // exactly.
    FailWritesTo(std::string path, int nth) : path_(std::move(path)), nth_(nth) {}
    int Open(const std::string& path, unsigned flags, unsigned mode) override {
        int fd = PosixFileIo().Open(path, flags, mode);
        // Remembers the descriptor of the latest open of the path, because PWrite receives only a
        // descriptor.
        if (path == path_) fd_ = fd;
        return fd;
    }
    ssize_t PWrite(int fd, const void* buf, size_t n, int64_t offset) override {
        // The && counts only writes to the watched file, and >= makes every later one fail too, so
        // a retry does not succeed. The count carries on across reopens.
        if (fd == fd_ && ++count_ >= nth_) {
            errno = ENOSPC;
            return -1;
        }
        return PosixFileIo().PWrite(fd, buf, n, offset);
    }
    int Close(int fd) override { return PosixFileIo().Close(fd); }
    ssize_t Read(int fd, void* b, size_t n) override { return PosixFileIo().Read(fd, b, n); }
    // Passed through without counting: only positioned writes can fail here.
    ssize_t Write(int fd, const void* b, size_t n) override { return PosixFileIo().Write(fd, b, n); }
    ssize_t PRead(int fd, void* b, size_t n, int64_t o) override { return PosixFileIo().PRead(fd, b, n, o); }
    int64_t Seek(int fd, int64_t o, FileSeekOrigin w) override { return PosixFileIo().Seek(fd, o, w); }
    int Flush(int fd) override { return PosixFileIo().Flush(fd); }
    int Truncate(int fd, int64_t n) override { return PosixFileIo().Truncate(fd, n); }
    int Lock(int fd, bool e, bool w) override { return PosixFileIo().Lock(fd, e, w); }
    int Unlock(int fd) override { return PosixFileIo().Unlock(fd); }
    int Stat(int fd, FileStatInfo* i) override { return PosixFileIo().Stat(fd, i); }
    int StatPath(const std::string& p, FileStatInfo* i) override { return PosixFileIo().StatPath(p, i); }
    int Rename(const std::string& a, const std::string& b) override { return PosixFileIo().Rename(a, b); }
    int Remove(const std::string& p) override { return PosixFileIo().Remove(p); }
    int FlushFolderOf(const std::string& p) override { return PosixFileIo().FlushFolderOf(p); }
    int Map(int fd, int64_t o, size_t n, const void** out) override { return PosixFileIo().Map(fd, o, n, out); }
    int Unmap(const void* a, size_t n) override { return PosixFileIo().Unmap(a, n); }

private:
    std::string path_;
    int nth_;
    int fd_ = -1;
    int count_ = 0;
};

}  // namespace

TEST_F(LanTest, AFailedCopyIsReportedAndReadersCopyTheWholeFile) {
    ASSERT_EQ(WriteInChild({"delta"}), 0);
    std::vector<uint8_t> before = History();
    Qarn reader;
    reader.SetSharingMode(1);
    ASSERT_EQ(reader.Open(shared_), 0);
    {
        // The inner block limits the faults to this writer. Objects go in reverse order, so the
        // writer is gone before the normal file layer returns, and faults outlives its use by
        // scoped.
        FailWritesTo faults(shared_, 2);  // the second piece copied fails
        ScopedFileIo scoped(&faults);
        Qarn writer;
        writer.SetSharingMode(1);
        ASSERT_EQ(writer.Open(shared_), 0);
        // The long translation makes the update take more than one piece, so the failure comes
        // after the first has already changed the shared file.
        Japa e = Entry(std::string(2000, 'w'));
        EXPECT_EQ(writer.Record("epsilon", &e), -1);
        EXPECT_EQ(writer.ErrorCode(), 20);
        writer.Close();
    }
    // The history's header does not name the shared file as it now is.
    std::vector<uint8_t> after = History();
    FileStatInfo st;
    ASSERT_EQ(PosixFileIo().StatPath(shared_, &st), 0);
    // Converts the Unix time to the Windows file time stored in the history: 100-nanosecond steps
    // since 1601, which is 11644473600 seconds before 1970. The header keeps it as two 32-bit
    // halves at 8 and 12, low half first.
    uint64_t now = static_cast<uint64_t>(st.mtime_sec + 11644473600LL) * 10000000ull + st.mtime_nsec / 100;
    uint64_t named = li::Get32(after, 8) | (uint64_t{li::Get32(after, 12)} << 32);
    EXPECT_NE(named, now);
    EXPECT_NE(before, after);
    // Called only for the refresh it triggers. With the file time not matching, the ranges cannot
    // be relied on and the whole file is copied, including the half-finished update.
    reader.Position("epsilon");
    EXPECT_TRUE(reader.lan()->last_whole_copy);
    EXPECT_EQ(ReadAll(reader.local_name()), ReadAll(shared_));
}

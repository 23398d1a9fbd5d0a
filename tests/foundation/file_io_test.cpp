/*
 * Checks the fault-injecting file layer and two rules of the ordinary file calls. ScopedFileIo
 * puts the injecting object behind Fio() for the length of the scope, so the direct calls and the
 * helpers WriteFull and PReadFull pass through it.
 */
#include "foundation/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string TempPath(const char* name) {
    const char* dir = getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/qarn_fio_" + std::to_string(getpid()) + "_" + name;
}

TEST(FaultInjectingFileIo, FailsTheNthArmedCallOnly) {
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    std::string path = TempPath("nth");
    int fd = Fio().Open(path, kFioRead | kFioWrite | kFioCreate | kFioTruncate, 0600);
    ASSERT_GE(fd, 0);

    // Counting starts here: the write of "a" is the first and passes, that of "b" is the second
    // and fails.
    faults.Arm(FileOp::Write, 2, ENOSPC);
    EXPECT_EQ(WriteFull(fd, "a", 1), 0);
    errno = 0;
    EXPECT_EQ(WriteFull(fd, "b", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(faults.Fired());
    EXPECT_EQ(WriteFull(fd, "c", 1), 0);  // not sticky

    faults.Arm(FileOp::Flush, 1, EIO, /*sticky=*/true);
    EXPECT_EQ(Fio().Flush(fd), -1);
    EXPECT_EQ(Fio().Flush(fd), -1);
    faults.Disarm();
    EXPECT_EQ(Fio().Flush(fd), 0);

    char buf[4] = {};
    EXPECT_EQ(PReadFull(fd, buf, 2, 0), 0);
    // The failed write left no byte behind, so "c" follows "a" directly.
    EXPECT_EQ(std::string(buf, 2), "ac");
    EXPECT_EQ(PReadFull(fd, buf, 4, 0), -1);  // early end of file
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(Fio().Close(fd), 0);
    EXPECT_EQ(Fio().Remove(path), 0);
    EXPECT_GE(faults.Count(FileOp::Write), 3);
}

// The system call open accepts a folder for reading, so the refusal with EISDIR has to come from
// Open itself.
TEST(FileIo, OpeningAFolderFails) {
    EXPECT_EQ(Fio().Open("/", kFioRead), -1);
    EXPECT_EQ(errno, EISDIR);
}

}  // namespace

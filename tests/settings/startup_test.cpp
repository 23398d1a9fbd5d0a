/*
 * Tests the start-up semaphore between two real processes, then the comparison of version texts
 * and the version data read from a program file. The semaphore tests fork a holder which reports
 * through a pipe once it has the semaphore, so the parent starts its own timed attempt against a
 * lock that is already taken. A holder ends either by SIGKILL or by itself after a delay, and the
 * parent measures how long its attempt took. The version tests need no second process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "settings/initial_params.h"
#include "qarn_version.h"
#include "settings/program_version.h"
#include "settings_test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// A second process that takes the start-up semaphore, tells the parent
// through a pipe, then holds it for `hold_ms` (forever when negative).
pid_t StartHolder(int hold_ms) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The record is created after the fork, so it exists only in the child and the parent
        // holds no part of it.
        TInitialParams params;
        char ok = params.AcquireStartupSemaphore() ? 1 : 0;
        (void)!::write(fds[1], &ok, 1);
        if (hold_ms < 0) {
            for (;;) ::pause();
        }
        ::usleep(static_cast<useconds_t>(hold_ms) * 1000);
        ::_exit(0);  // the record is not destroyed: the kernel frees the lock
    }
    ::close(fds[1]);
    char ok = 0;
    // The read blocks until the child has reported. The parent has closed its own write end by
    // now, so a child that dies early gives end of file (0 bytes) and not an endless wait. That
    // case, a failed fork and a reported 0 all become -1.
    if (pid < 0 || ::read(fds[0], &ok, 1) != 1 || !ok) pid = -1;
    ::close(fds[0]);
    return pid;
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(StartupSemaphore, SecondStartWaitsFiveSecondsAndAKilledHolderFreesIt) {
    {
        // The inner scope matters: this record must be gone before the holder is forked, or the
        // child would have to wait for it.
        TInitialParams alone;
        Clock::time_point t = Clock::now();
        EXPECT_TRUE(alone.AcquireStartupSemaphore());
        EXPECT_LT(MsSince(t), 1000);
    }  // released by the destructor

    pid_t holder = StartHolder(-1);
    ASSERT_GT(holder, 0);
    TInitialParams second;
    Clock::time_point t = Clock::now();
    EXPECT_FALSE(second.AcquireStartupSemaphore());
    long long waited = MsSince(t);
    // The bounds leave 100 ms below the five seconds for timer rounding and 3 s above them for a
    // loaded machine.
    EXPECT_GE(waited, 4900);
    EXPECT_LT(waited, 8000);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    t = Clock::now();
    // The record whose attempt has just timed out is used again, so a failed attempt must leave it
    // usable. The waitpid before this makes sure the killed process is really gone.
    EXPECT_TRUE(second.AcquireStartupSemaphore());
    EXPECT_LT(MsSince(t), 1000);
    EXPECT_TRUE(second.IsAcquired());
}

TEST(StartupSemaphore, WaiterProceedsWhenTheFirstStartFinishes) {
    pid_t holder = StartHolder(300);
    ASSERT_GT(holder, 0);
    TInitialParams second;
    Clock::time_point t = Clock::now();
    EXPECT_TRUE(second.AcquireStartupSemaphore());
    // The limit is below the five-second timeout, so success here comes from the holder's exit
    // after 300 ms.
    EXPECT_LT(MsSince(t), 4000);
    ::waitpid(holder, nullptr, 0);

    TInitialParams never;  // never acquired: its destructor releases nothing
    EXPECT_FALSE(never.IsAcquired());
    EXPECT_EQ(never.groupIndex, -1);
    EXPECT_EQ(never.showCommand, 5);
    EXPECT_EQ(never.flags, 0u);
}

struct VersionCase {
    const char16_t* a;
    const char16_t* b;
    int expected;
};

TEST(ProgramVersion, ComparesThreeParts) {
    // Parts compare as numbers, so 6.10 is above 6.9.5 because 10 > 9. Missing parts count as 0
    // (6.9 equals 6.9.0, empty text equals 0.0.0), and a fourth part is ignored.
    for (const VersionCase& c : {VersionCase{u"6.10", u"6.9.5", 1}, VersionCase{u"6.9", u"6.9.0", 0},
                                 VersionCase{u"6.9.1", u"6.10.0", -1}, VersionCase{u"6.9.1.7", u"6.9.1.2", 0},
                                 VersionCase{u"", u"0.0.0", 0}, VersionCase{u"7", u"6.99.99", 1}}) {
        EXPECT_EQ(CompareVersionText(c.a, c.b), c.expected) << U16ToUtf8(c.a) << " vs " << U16ToUtf8(c.b);
        // Swapping the arguments must flip the sign, and 0 stays 0.
        EXPECT_EQ(CompareVersionText(c.b, c.a), -c.expected);
    }
}

TEST(ProgramVersion, RunningProgramAnswersTheBuildsVersionOtherFilesNothing) {
    // A null path stands for the running program.
    ProjectRCVersionString self(nullptr);
    __tnstrW text;
    ASSERT_TRUE(self.GetVersionText(text));
    std::string expected = std::to_string(QARN_VERSION_MAJOR) + "." + std::to_string(QARN_VERSION_MINOR) + "." +
                           std::to_string(QARN_VERSION_PATCH);
    EXPECT_EQ(text.ToUtf8(), expected);
    EXPECT_TRUE(self.GetProductName(text));
    // The major number lies from bit 24 upwards: 0x06090100 >> 24 gives 6.
    EXPECT_EQ(PackedProgramVersion() >> 24, static_cast<uint32_t>(QARN_VERSION_MAJOR));

    ProjectRCVersionString other(u"/etc/hostname");
    EXPECT_FALSE(other.GetVersionText(text));
    EXPECT_FALSE(other.GetProductName(text));
    EXPECT_FALSE(other.GetLegalCopyright(text));
}

}  // namespace

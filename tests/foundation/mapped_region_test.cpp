// Views of files cut short underneath them: pages past the new end read as
// zeros and mark the view damaged instead of killing the process, while a
// fault outside every view still does; a failing Map gives no view.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/file_io.h"
#include "foundation/mapped_region.h"

namespace {

class MappedRegionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MappedRegion::Supported());
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        char name[] = "/tmp/qarn-view-XXXXXX";
        fd_ = mkstemp(name);
        ASSERT_GE(fd_, 0);
        unlink(name);
        std::vector<uint8_t> bytes(3 * page_);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(1 + i % 251);
        ASSERT_EQ(PWriteFull(fd_, bytes.data(), bytes.size(), 0), 0);
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
    }

    size_t page_ = 4096;
    int fd_ = -1;
};

TEST_F(MappedRegionTest, PagesCutOffReadAsZerosAndMarkTheViewDamaged) {
    std::unique_ptr<MappedRegion> view = MappedRegion::Map(fd_, 3 * page_);
    ASSERT_NE(view, nullptr);
    const volatile uint8_t* p = view->data();
    EXPECT_EQ(p[2 * page_ + 5], 1 + (2 * page_ + 5) % 251);
    EXPECT_FALSE(view->damaged());

    // Cut inside the second page: the rest of that page reads as zeros
    // without a fault, the third page faults.
    ASSERT_EQ(ftruncate(fd_, static_cast<off_t>(page_ + 100)), 0);
    EXPECT_EQ(p[page_ + 99], 1 + (page_ + 99) % 251);
    EXPECT_EQ(p[page_ + 200], 0);
    EXPECT_FALSE(view->damaged());
    EXPECT_EQ(p[2 * page_ + 5], 0);
    EXPECT_TRUE(view->damaged());
    EXPECT_EQ(p[2 * page_ + 6], 0);
    EXPECT_EQ(p[10], 1 + 10 % 251);

    // A second view of the short file starts whole.
    std::unique_ptr<MappedRegion> second = MappedRegion::Map(fd_, page_);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->damaged());
    EXPECT_EQ(second->data()[10], 1 + 10 % 251);
}

TEST_F(MappedRegionTest, AFailingMapGivesNoView) {
    FaultInjectingFileIo faults;
    ScopedFileIo scoped(&faults);
    faults.Arm(FileOp::Map, 1, ENOMEM);
    EXPECT_EQ(MappedRegion::Map(fd_, page_), nullptr);
    EXPECT_EQ(faults.Count(FileOp::Map), 1);
    EXPECT_NE(MappedRegion::Map(fd_, page_), nullptr);  // the failure was for the first call only
    EXPECT_EQ(MappedRegion::Map(fd_, 0), nullptr);
}

using MappedRegionDeathTest = MappedRegionTest;

TEST_F(MappedRegionDeathTest, AFaultOutsideEveryViewOrASentSignalStillKills) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<MappedRegion> view = MappedRegion::Map(fd_, page_);  // the handler is in place
    ASSERT_NE(view, nullptr);
    EXPECT_DEATH(
        {
            void* raw = mmap(nullptr, 3 * page_, PROT_READ, MAP_SHARED, fd_, 0);
            if (raw == MAP_FAILED) std::abort();
            if (ftruncate(fd_, 0) != 0) std::abort();
            volatile uint8_t b = static_cast<const volatile uint8_t*>(raw)[2 * page_];
            (void)b;
            std::_Exit(0);  // not reached: the read above faults
        },
        "");
    // A sent signal is no fault, whatever address it carries.
    EXPECT_DEATH(
        {
            raise(SIGBUS);
            std::_Exit(0);
        },
        "");
}

}  // namespace

#include "dictionary/file_buf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "dic_test_util.h"
#include "foundation/file_io.h"
#include "foundation/mapped_region.h"

namespace {

TEST(MapFileError, WindowsTableGivesTheEngineNumbers) {
    struct Row {
        uint32_t code;
        int engine;
    } rows[] = {{0, 0},   {1, 98},  {2, 1},   {3, 16},  {4, 10},  {5, 9},   {6, 99},  {8, 11},  {11, 18},
                {15, 16}, {17, 16}, {19, 16}, {20, 16}, {21, 7},  {23, 5},  {25, 5},  {26, 18}, {27, 18},
                {29, 5},  {30, 5},  {32, 17}, {33, 17}, {34, 16}, {36, 16}, {39, 4},  {40, 99}, {50, 99},
                {51, 20}, {52, 16}, {53, 16}, {54, 20}, {55, 16}, {56, 20}, {112, 20}, {123, 35}};
    for (const Row& r : rows) EXPECT_EQ(MapWindowsError(r.code), r.engine) << r.code;
}

TEST(MapFileError, ErrnoValuesTakeTheNumbersOfTheirWindowsCounterparts) {
    struct Row {
        int err;
        int engine;
    } rows[] = {{0, 0},       {ENOENT, 1},  {ENOTDIR, 16},      {EMFILE, 10},  {EACCES, 9}, {EPERM, 9},
                {EISDIR, 9},  {ENOMEM, 11}, {EROFS, 16},        {EIO, 5},      {EBUSY, 17}, {EWOULDBLOCK, 17},
                {ENOSPC, 4},  {EINVAL, 35}, {ENAMETOOLONG, 20}, {EEXIST, 20},  {ENXIO, 7}};
    for (const Row& r : rows) EXPECT_EQ(MapFileError(r.err), r.engine) << r.err;
}

TEST(FileBuf, OpenErrors) {
    TempFolder dir;
    int error = 0;
    FileBuf file(&error);
    EXPECT_EQ(file.OpenReadWrite(dir.File16("missing.dic").c_str()), -1);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(file.OpenReadWrite(u""), -1);
    EXPECT_EQ(error, 16);
    ASSERT_EQ(file.Create(dir.File16("a.dic").c_str()), 0);
    EXPECT_EQ(file.OpenReadOnly(dir.File16("a.dic").c_str()), -1);
    EXPECT_EQ(error, 8);
    EXPECT_TRUE(file.IsOpen());  // the open file is untouched
    EXPECT_EQ(file.Write("abc", 3), 3);
}

TEST(FileBuf, SharingFollowsTheOpenMode) {
    TempFolder dir;
    std::u16string name = dir.File16("a.dic");
    FileBuf writer;
    ASSERT_EQ(writer.Create(name.c_str()), 0);
    ASSERT_EQ(writer.Write("data", 4), 4);
    FileBuf other;
    EXPECT_EQ(other.OpenReadOnly(name.c_str()), -1);
    EXPECT_EQ(other.error(), 17);
    EXPECT_EQ(other.OpenReadWrite(name.c_str()), -1);
    EXPECT_EQ(other.error(), 17);
    // Creating over a file in use fails and leaves it intact.
    EXPECT_EQ(other.Create(name.c_str()), -1);
    EXPECT_EQ(other.error(), 17);
    EXPECT_EQ(writer.Size(), 4);
    writer.Close();

    FileBuf reader1, reader2;
    ASSERT_EQ(reader1.OpenReadOnly(name.c_str()), 0);
    EXPECT_EQ(reader2.OpenReadOnly(name.c_str()), 0);
    EXPECT_EQ(other.OpenReadWrite(name.c_str()), -1);
    EXPECT_EQ(other.error(), 17);
    char buf[8];
    EXPECT_EQ(reader2.Read(buf, 8), 4);
    EXPECT_EQ(reader2.Read(buf, 8), 0);
}

TEST(FileBuf, FailuresGiveTheirErrorNumbers) {
    TempFolder dir;
    std::u16string name = dir.File16("a.dic");
    int error = 0;
    FileBuf file(&error);
    ASSERT_EQ(file.Create(name.c_str()), 0);
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);

    faults.Arm(FileOp::Write, 1, ENOSPC);
    uint32_t before = file.write_count();
    EXPECT_EQ(file.Write("abcd", 4), -1);
    EXPECT_EQ(error, 4);
    EXPECT_EQ(file.write_count(), before + 1);  // counted first
    faults.Arm(FileOp::Write, 1, EIO);
    EXPECT_EQ(file.Write("abcd", 4), -1);
    EXPECT_EQ(error, 5);
    faults.Arm(FileOp::Read, 1, EIO);
    char buf[4];
    EXPECT_EQ(file.Read(buf, 4), -1);
    EXPECT_EQ(error, 5);
    faults.Arm(FileOp::Seek, 1, EIO);
    EXPECT_EQ(file.Seek(10), -1);
    EXPECT_EQ(error, 6);
    faults.Disarm();
    EXPECT_EQ(file.Seek(0), 0);
    EXPECT_EQ(file.Write("abcd", 4), 4);
    EXPECT_EQ(file.Truncate(2), 0);
    EXPECT_EQ(file.Size(), 2);
    EXPECT_GT(file.GetFileTime(), 116444736000000000ULL);  // after 1970 in 100-ns units since 1601
}

TEST(FileBuf, ViewsServeWhatTheFileHeldAndFollowOurTruncationsAndGrowth) {
    ASSERT_TRUE(MappedRegion::Supported());
    TempFolder dir;
    FileBuf file;
    ASSERT_EQ(file.Create(dir.File16("v.dic").c_str()), 0);
    std::vector<uint8_t> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(file.WriteAt(0, bytes.data(), 20000), 20000);
    const MappedRegion* view = nullptr;
    EXPECT_EQ(file.MappedSpan(100, 10, /*may_map=*/false, &view), nullptr);  // no view yet
    const uint8_t* p = file.MappedSpan(19990, 10, true, &view);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], bytes[19999]);
    EXPECT_EQ(file.MappedSpan(19990, 11, false, &view), nullptr);  // past the file

    // Our own writes show; a truncation stops serving what it cut.
    uint8_t x = 0xEE;
    ASSERT_EQ(file.WriteAt(5000, &x, 1), 1);
    EXPECT_EQ(file.MappedSpan(5000, 1, false, &view)[0], 0xEE);
    ASSERT_EQ(file.Truncate(8000), 0);
    EXPECT_FALSE(file.ViewCut());
    EXPECT_EQ(file.MappedSpan(8000, 1, false, &view), nullptr);
    EXPECT_NE(file.MappedSpan(7999, 1, false, &view), nullptr);

    // Growth is served by a new view, a few times at most.
    for (size_t n = 1; n < FileBuf::kMaxViews; ++n) {
        const int64_t end = 8000 + 4096 * static_cast<int64_t>(n);
        ASSERT_EQ(file.Truncate(end), 0);
        ASSERT_EQ(file.WriteAt(end - 1, &x, 1), 1);
        p = file.MappedSpan(end - 1, 1, true, &view);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p[0], 0xEE);
    }
    ASSERT_EQ(file.Truncate(40000), 0);
    EXPECT_EQ(file.MappedSpan(39000, 1, true, &view), nullptr);
    EXPECT_NE(file.MappedSpan(100, 1, true, &view), nullptr);

    const uint64_t epoch = file.map_epoch();
    file.Close();
    EXPECT_NE(file.map_epoch(), epoch);
    EXPECT_EQ(file.MappedSpan(100, 1, true, &view), nullptr);
}

}  // namespace

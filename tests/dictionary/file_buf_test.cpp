/*
 * Checks the file layer from error numbers up to mapped views and held writes. The first tests pin
 * the tables that turn system errors into engine numbers, and the following ones provoke those
 * numbers through real files and injected faults. The later tests read through mapped views while
 * the file is cut and grown, and compare a file whose writes are held in memory with one written
 * directly. A failed call returns -1 and leaves its number in error() or in the int given to the
 * constructor.
 */
#include "dictionary/file_buf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <vector>

#include "dic_test_util.h"
#include "foundation/file_io.h"
#include "foundation/mapped_region.h"

namespace {

TEST(MapFileError, WindowsTableGivesTheEngineNumbers) {
    // Several codes share a number: 32 and 33 both give 17, which the sharing test expects, and 6,
    // 40 and 50 all give 99.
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
    // ENOSPC takes 4, the number of code 39, and not the 20 that code 112 gives. EBUSY and
    // EWOULDBLOCK take 17, as codes 32 and 33 do.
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
    // A FileBuf holds one file at a time, so a second open is refused with 8 even though the file
    // itself exists.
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
    // A writer shuts out readers and other writers alike. A failed open leaves the object closed,
    // so the same one can be tried again below.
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
    // Create runs before the injector is installed. Each Arm below then makes the next call of
    // that kind fail with the errno given.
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
    // EIO gives 5 from a read or a write, but a failed seek reports 6.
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
    // With may_map false the call looks only among views that exist already, so before the first
    // mapping there is nothing to serve.
    EXPECT_EQ(file.MappedSpan(100, 10, /*may_map=*/false, &view), nullptr);  // no view yet
    const uint8_t* p = file.MappedSpan(19990, 10, true, &view);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], bytes[19999]);
    // 19990 + 11 = 20001, one byte more than the file holds.
    EXPECT_EQ(file.MappedSpan(19990, 11, false, &view), nullptr);  // past the file

    // Our own writes show; a truncation stops serving what it cut.
    uint8_t x = 0xEE;
    ASSERT_EQ(file.WriteAt(5000, &x, 1), 1);
    EXPECT_EQ(file.MappedSpan(5000, 1, false, &view)[0], 0xEE);
    ASSERT_EQ(file.Truncate(8000), 0);
    // The view was made for 20000 bytes. A cut made through this object lowers what is served from
    // it and does not count as ViewCut.
    EXPECT_FALSE(file.ViewCut());
    EXPECT_EQ(file.MappedSpan(8000, 1, false, &view), nullptr);
    EXPECT_NE(file.MappedSpan(7999, 1, false, &view), nullptr);
    // The lock-free look into a borrowed image's view follows the cut too,
    // and gives way to held writes, which the view does not show yet.
    EXPECT_EQ(file.SpanIn(view, 7999, 2), nullptr);
    // p is the address of offset 19990, so offset 7990 must lie 12000 bytes before it in the same
    // view.
    EXPECT_EQ(file.SpanIn(view, 7990, 10), p - (19990 - 7990));
    ASSERT_EQ(file.SetWriteBack(1 << 20), 0);
    ASSERT_EQ(file.WriteAt(7000, &x, 1), 1);
    EXPECT_EQ(file.SpanIn(view, 7000, 1), nullptr);
    ASSERT_EQ(file.WriteBack(), 0);
    ASSERT_NE(file.SpanIn(view, 7000, 1), nullptr);
    EXPECT_EQ(file.SpanIn(view, 7000, 1)[0], 0xEE);
    ASSERT_EQ(file.SetWriteBack(0), 0);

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
    // No further view may be made for offset 39000, so the answer is null even with mapping
    // allowed, while ranges covered by earlier views are still served.
    EXPECT_EQ(file.MappedSpan(39000, 1, true, &view), nullptr);
    EXPECT_NE(file.MappedSpan(100, 1, true, &view), nullptr);

    const uint64_t epoch = file.map_epoch();
    file.Close();
    EXPECT_NE(file.map_epoch(), epoch);
    EXPECT_EQ(file.MappedSpan(100, 1, true, &view), nullptr);
}

// Reads through a separate stream instead of FileBuf, so a comparison sees what has reached the
// file and not what is still held.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Held writes read back, cut and reach the file as plain writes do: the
// same random run of writes, reads, cuts, growths, views and flushes on two
// files, one of them holding its writes in a few pages.
TEST(FileBuf, HeldWritesGiveTheFileThatPlainWritesGive) {
    ASSERT_TRUE(MappedRegion::Supported());
    TempFolder dir;
    FileBuf plain, held;
    ASSERT_EQ(plain.Create(dir.File16("plain.dic").c_str()), 0);
    ASSERT_EQ(held.Create(dir.File16("held.dic").c_str()), 0);
    // The room is three pages, less than the largest write of 3 * 4096 + 99 bytes, so the run also
    // covers writes that do not fit.
    ASSERT_EQ(held.SetWriteBack(3 * 4096), 0);
    // The fixed seed gives the same sequence on each run, so the step number in a failure message
    // leads back to the same state.
    std::mt19937 random(62);
    std::vector<uint8_t> bytes(3 * 4096 + 100), a(bytes.size()), b(bytes.size());
    for (int step = 0; step < 3000; ++step) {
        const int64_t size = plain.Size();
        ASSERT_EQ(held.Size(), size) << step;
        // Offsets reach 39999 and often lie past the end of the file, so writes can leave gaps,
        // reads can come up short and Truncate can lengthen as well as cut.
        const int64_t offset = static_cast<int64_t>(random() % 40000);
        const uint32_t count = random() % 4 == 0 ? static_cast<uint32_t>(random() % bytes.size())
                                                 : static_cast<uint32_t>(random() % 300);
        switch (random() % 10) {
            case 0:
            case 1:
            case 2:
            case 3:
                for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(random());
                ASSERT_EQ(plain.WriteAt(offset, bytes.data(), count), static_cast<int32_t>(count));
                ASSERT_EQ(held.WriteAt(offset, bytes.data(), count), static_cast<int32_t>(count));
                break;
            case 4:
            case 5:
            case 6: {
                const int32_t got = plain.ReadAt(offset, a.data(), count);
                ASSERT_EQ(held.ReadAt(offset, b.data(), count), got) << step;
                ASSERT_TRUE(std::equal(a.begin(), a.begin() + got, b.begin())) << step;
                break;
            }
            case 7:
                ASSERT_EQ(plain.Truncate(offset), 0);
                ASSERT_EQ(held.Truncate(offset), 0);
                break;
            case 8: {
                // A sequential write where the last one left the position.
                for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(random());
                ASSERT_EQ(plain.Seek(offset), 0);
                ASSERT_EQ(held.Seek(offset), 0);
                ASSERT_EQ(plain.Write(bytes.data(), count), static_cast<int32_t>(count));
                ASSERT_EQ(held.Write(bytes.data(), count), static_cast<int32_t>(count));
                break;
            }
            default:
                if (random() % 2) {
                    ASSERT_EQ(held.Flush(), 0);
                    ASSERT_EQ(FileBytes(dir.File("held.dic")), FileBytes(dir.File("plain.dic"))) << step;
                } else if (size > 0) {
                    const MappedRegion* view = nullptr;
                    const uint8_t* p = held.MappedSpan(0, static_cast<uint32_t>(size), true, &view);
                    const int32_t got = plain.ReadAt(0, a.data(), static_cast<uint32_t>(std::min<int64_t>(size, 4096)));
                    // A null view is accepted, since a growing file can use up its views. When
                    // there is one, its first bytes, 4096 at most, must match the plain file.
                    if (p) {
                        ASSERT_TRUE(std::equal(a.begin(), a.begin() + got, p)) << step;
                    }
                }
                break;
        }
    }
    EXPECT_EQ(plain.Close(), 0);
    EXPECT_EQ(held.Close(), 0);
    EXPECT_EQ(FileBytes(dir.File("held.dic")), FileBytes(dir.File("plain.dic")));
}

// A write-out that fails is reported where it happens and by every later
// call, never taken for a file that holds the writes.
TEST(FileBuf, AHeldWriteThatCannotReachTheFileFailsFromThenOn) {
    TempFolder dir;
    int error = 0;
    FileBuf file(&error);
    ASSERT_EQ(file.Create(dir.File16("a.dic").c_str()), 0);
    ASSERT_EQ(file.SetWriteBack(1 << 20), 0);
    std::vector<uint8_t> bytes(10000, 0x5A);
    // The 10000 bytes fit in the room of 1 << 20, so the write succeeds in memory and the full
    // disk shows only at Flush.
    ASSERT_EQ(file.WriteAt(0, bytes.data(), 10000), 10000);
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    faults.Arm(FileOp::Write, 1, ENOSPC);
    EXPECT_EQ(file.Flush(), -1);
    EXPECT_EQ(error, 4);
    EXPECT_TRUE(faults.Fired());
    faults.Disarm();
    // The fault is disarmed and error is cleared, so the 4 seen below comes from the failure that
    // the object remembers.
    error = 0;
    uint8_t back[16];
    EXPECT_EQ(file.ReadAt(0, back, 16), -1);
    EXPECT_EQ(file.WriteAt(0, back, 16), -1);
    EXPECT_EQ(error, 4);
    EXPECT_EQ(file.Flush(), -1);
    EXPECT_EQ(file.Close(), -1);
}

}  // namespace

// The optimisation of generation-5 dictionaries: layouts from the image
// writer (packed, with free units between blocks, blocks out of index
// order, a large block behind more than 64 others) are re-packed and read
// back with the independent reader; a stop keeps every block where it was;
// a failed write and a killed run leave the file as it was before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/qnc_dic.h"
#include "foundation/file_io.h"
#include "gen5_image.h"
#include "gen5_test_util.h"

using namespace gen5test;
using qnapiu::Qarn;
using qnapiu::QncDic;

namespace {

// State and log of one run, shared by the test and Callback. `control` has to stay the first
// member: its address is all that goes to the engine, and Callback casts the pointer it gets to
// the whole OptimizeRun. A `result` of 99 from the helper below means that Optimize was not
// reached, because the open failed.
struct OptimizeRun {
    QNOptimizeControl control{};
    std::string path;
    int stop_at = 0;  // the question answered "stop", 0 for none
    int questions = 0;
    int fd = -1;      // a byte to it at every question
    std::vector<int32_t> events;
    std::vector<int32_t> percents;
    int64_t largest = 0;  // the file's largest size seen during the run
    int result = 99;
};

// Logs each event and takes the percentage at event 6. Event 7 is a question, where a return of 1
// stops the run; a `stop_at` of 0 never matches, since the count is at least 1 by then. The tests
// expect 11 as the last event of a finished run, 12 after a stop and 13 after a failure.
int32_t Callback(int32_t event, void* record) {
    auto* r = static_cast<OptimizeRun*>(record);
    r->events.push_back(event);
    if (event == 6) r->percents.push_back(r->control.percent);
    struct stat st {};
    if (::stat(r->path.c_str(), &st) == 0) r->largest = std::max<int64_t>(r->largest, st.st_size);
    if (event != 7) return 0;
    ++r->questions;
    // In the forked child a lost byte would upset the parent's count; _exit(7) then fails the
    // parent's status assertion without running the test runner's exit handlers.
    if (r->fd >= 0 && write(r->fd, "q", 1) != 1) _exit(7);
    return r->questions == r->stop_at ? 1 : 0;
}

std::unique_ptr<OptimizeRun> Optimize(const std::string& path, int stop_at = 0, int fd = -1) {
    auto run = std::make_unique<OptimizeRun>();
    run->control.callback = &Callback;
    run->path = path;
    run->stop_at = stop_at;
    run->fd = fd;
    QncDic dic;
    if (dic.Open(U16(path).c_str()) < 0) return run;
    run->result = dic.Optimize(&run->control);
    dic.Close();
    return run;
}

// The numbers are zero-padded to a fixed width, so that keys sort as the numbers do: key0002
// before key0010.
std::string Word(size_t block, size_t i) {
    char w[32];
    std::snprintf(w, sizeof w, "key%04zu-%02zu", block, i);
    return Key(U16(w));
}

// `blocks` blocks of three records each, in key order.
gen5::Layout Blocks(size_t blocks) {
    gen5::Layout layout;
    for (size_t b = 0; b < blocks; ++b) {
        gen5::Block block;
        for (size_t i = 0; i < 3; ++i) block.records.push_back({Word(b, i), static_cast<uint8_t>(b % 16), "text"});
        layout.blocks.push_back(block);
    }
    return layout;
}

// The start depends on two sizes kept in the file itself, so it is worked out anew for each image;
// two files with the same blocks may start them at different offsets.
size_t DataStart(const std::string& f) { return 256 + gen5::Get32(f, 184) + size_t{gen5::Get16(f, 148)} * 256; }

// The blocks lie in index order from unit 0, no unit is free, the file
// ends behind the last block, and the records are those of `before`.
void ExpectPacked(const std::string& file, const gen5::Contents& before) {
    const gen5::Contents c = gen5::Read(file);
    ASSERT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_TRUE(c.free_units.empty());
    EXPECT_EQ(gen5::Get32(file, 188), 0xFFFFFFFFu);
    // `unit` is where the next block must start. Blocks of 1, 1 and 3 units have to lie at 0, 1
    // and 2, and the sum 5 must then equal both the data area and the rest of the file. The mask
    // keeps the 15 bits that hold the length.
    uint32_t unit = 0;
    for (const auto& [block, key] : c.entries) {
        ASSERT_EQ(block, unit) << "in index order without gaps";
        unit += gen5::Get16(file, DataStart(file) + size_t{block} * 256) & 0x7FFF;
    }
    EXPECT_EQ(unit, c.data_units);
    EXPECT_EQ(file.size(), DataStart(file) + size_t{unit} * 256);
    ASSERT_EQ(c.records.size(), before.records.size());
    for (const auto& [key, r] : before.records) {
        auto it = c.records.find(key);
        ASSERT_NE(it, c.records.end());
        EXPECT_EQ(it->second.body, r.body);
        EXPECT_EQ(it->second.attribute, r.attribute);
    }
}

}  // namespace

TEST(Gen5Optimize, PacksEveryLayout) {
    struct Case {
        const char* what;
        std::function<gen5::Layout()> layout;
    };
    const std::vector<Case> cases = {
        {"free units between blocks",
         [] {
             auto l = Blocks(12);
             // Gaps of 1, 2 and 3 units in turn, none behind the last block: 11 gaps with 21
             // units, so the file has to lose 21 * 256 = 5,376 bytes.
             for (size_t i = 0; i + 1 < l.blocks.size(); ++i) l.blocks[i].free_after = 1 + i % 3;
             return l;
         }},
        {"the first entry's block at the end",
         [] {
             auto l = Blocks(20);
             // Blocks 1 to 19 come first in the file, so each has to move towards the end by the
             // length of block 0 to make room for it.
             for (size_t i = 1; i < 20; ++i) l.order.push_back(i);
             l.order.push_back(0);
             return l;
         }},
        {"blocks in any order with free units",
         [] {
             auto l = Blocks(150);
             l.order.resize(150);
             std::iota(l.order.begin(), l.order.end(), 0);
             std::shuffle(l.order.begin(), l.order.end(), std::mt19937(7));
             for (size_t i = 0; i < 150; i += 4) l.blocks[i].free_after = 2;
             return l;
         }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("opt.dic");
        const std::string image = gen5::Write(c.layout());
        WriteFile(path, image);
        const gen5::Contents before = gen5::Read(image);
        auto run = Optimize(path);
        EXPECT_EQ(run->result, 0);
        ASSERT_GE(run->events.size(), 2u);
        EXPECT_EQ(run->events.back(), 11);
        EXPECT_EQ(run->percents.back(), 100);
        const std::string after = ReadFile(path);
        ExpectPacked(after, before);
        EXPECT_EQ(after.size(), DataStart(after) + size_t{before.data_units - before.free_units.size()} * 256)
            << "shorter by the free units";
    }
}

TEST(Gen5Optimize, APackedDictionaryStaysAsItIs) {
    TempDir dir;
    const std::string path = dir.File("packed.dic");
    const std::string image = gen5::Write(Blocks(8));
    WriteFile(path, image);
    auto run = Optimize(path);
    EXPECT_EQ(run->result, 0);
    ASSERT_GE(run->events.size(), 2u);
    EXPECT_EQ(run->events[run->events.size() - 2], 6);
    EXPECT_EQ(run->percents.back(), 100);
    EXPECT_EQ(run->events.back(), 11);
    const std::string after = ReadFile(path);
    // Only the data area is compared; the part before it may be rewritten.
    EXPECT_EQ(after.substr(DataStart(after)), image.substr(DataStart(image))) << "every block where it was";
}

TEST(Gen5Optimize, MoreThan64BlocksInTheWayGoToTheEndOnce) {
    // A block of 70 units behind 70 blocks of one unit: clearing its room
    // holds 64 images, then writes them behind the data area and starts
    // the step again.
    TempDir dir;
    gen5::Layout l = Blocks(71);
    // The body of 17,820 bytes lies between 69 units (17,664) and 70 (17,920); the 100 bytes left
    // have to hold the key and the block's own fields.
    l.blocks[0].records = {{Word(0, 0), 1, std::string(70 * 256 - 100, 'h')}};
    l.blocks[0].huge = true;
    for (size_t i = 1; i <= 70; ++i) l.order.push_back(i);
    l.order.push_back(0);
    const std::string image = gen5::Write(l);
    const std::string path = dir.File("wide.dic");
    WriteFile(path, image);
    const gen5::Contents before = gen5::Read(image);
    ASSERT_EQ(gen5::Get16(image, DataStart(image) + 70 * 256) & 0x7FFF, 70) << "the block spans 70 units";
    auto run = Optimize(path);
    EXPECT_EQ(run->result, 0);
    EXPECT_GE(run->largest, static_cast<int64_t>(image.size()) + 64 * 256) << "the buffer went behind the area";
    ExpectPacked(ReadFile(path), before);
}

TEST(Gen5Optimize, StoppingAtTheFirstQuestionMovesNothing) {
    TempDir dir;
    const std::string path = dir.File("stop.dic");
    auto l = Blocks(10);
    std::reverse(l.order.begin(), l.order.end());
    // The blocks lie in reverse, so there is work to do, and a stop at the first question has to
    // come before the first move.
    for (size_t i = 0; i < 10; ++i) l.order.push_back(9 - i);
    const std::string image = gen5::Write(l);
    WriteFile(path, image);
    auto run = Optimize(path, 1);
    EXPECT_EQ(run->result, 1);
    EXPECT_EQ(run->events.back(), 12);
    const std::string after = ReadFile(path);
    EXPECT_EQ(after.substr(DataStart(after)), image.substr(DataStart(image)));
    EXPECT_TRUE(gen5::Read(after).faults.empty());
}

TEST(Gen5Optimize, AFailedWriteLeavesTheFileAsItWas) {
    TempDir dir;
    const std::string path = dir.File("fail.dic");
    auto l = Blocks(30);
    for (size_t i = 0; i < 30; ++i) l.order.push_back(29 - i);
    const std::string image = gen5::Write(l);
    for (int nth : {1, 5, 20}) {
        SCOPED_TRACE(nth);
        WriteFile(path, image);
        FaultInjectingFileIo faults;
        std::unique_ptr<OptimizeRun> run;
        {
            // The scope is opened before dic, so that the dictionary's file calls go through
            // `faults`, and ends before the file is opened and compared below.
            ScopedFileIo scope(&faults);
            QncDic dic;
            ASSERT_EQ(dic.Open(U16(path).c_str()), 0);
            run = std::make_unique<OptimizeRun>();
            run->control.callback = &Callback;
            // Armed only after the open, so that nth counts the writes of Optimize itself, and
            // disarmed before Close, so that the fault cannot hit the closing.
            faults.Arm(FileOp::Write, nth, EIO);
            run->result = dic.Optimize(&run->control);
            faults.Disarm();
            dic.Close();
        }
        EXPECT_EQ(run->result, -1);
        EXPECT_EQ(run->events.back(), 13);
        EXPECT_EQ(run->control.fault, QncDic::kFaultWrite);
        Qarn q;
        // The comparison waits for this open and close, since undoing an unfinished run is part of
        // opening the dictionary for writing.
        ASSERT_EQ(q.Open(U16(path).c_str()), 0);
        q.Close();
        EXPECT_EQ(ReadFile(path), image) << "nothing of the run stays";
    }
}

TEST(Gen5Optimize, AKilledRunLeavesTheOldOrThePackedFile) {
    TempDir dir;
    auto l = Blocks(300);
    l.order.resize(300);
    std::iota(l.order.begin(), l.order.end(), 0);
    std::shuffle(l.order.begin(), l.order.end(), std::mt19937(11));
    for (size_t i = 0; i < 300; i += 3) l.blocks[i].free_after = 1;
    const std::string image = gen5::Write(l);
    const gen5::Contents before = gen5::Read(image);
    std::mt19937 rng(5);
    int packed_files = 0, interrupted = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string path = dir.File("kill.dic");
        WriteFile(path, image);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto run = Optimize(path, 0, fds[1]);
            // _exit keeps the child from going on with the parent's loop and from cleaning up
            // after the test a second time.
            _exit(run->result == 0 ? 0 : 3);
        }
        // The parent's copy of the write end must be closed: otherwise read would not report the
        // end of the pipe once the child is gone, and a wait for more bytes than it sends would
        // hang.
        close(fds[1]);
        // Past the 300 questions of a run, the kill comes after its end.
        const int wanted = 1 + static_cast<int>(rng() % 400);
        char c;
        for (int got = 0; got < wanted && read(fds[0], &c, 1) == 1; ++got) {
        }
        // A child that has already ended is not reaped yet, so the pid is still its own and the
        // signal does nothing; waitpid then gives its exit status.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // Read before the next open, which would remove the traces of the interrupted run.
        if (WIFSIGNALED(status) && ReadFile(path) != image) ++interrupted;
        // The next writer's open rolls an unfinished run back; the check
        // finds nothing wrong.
        {
            QncDic check;
            ASSERT_EQ(check.Open(U16(path).c_str()), 0);
            QNCheckControl control{};
            int free_units = 0;
            // The count of free units from CheckLinks is an input to CheckDataBlocks, so the order
            // is fixed.
            EXPECT_EQ(check.CheckLinks(&control, 0, &free_units), 0);
            EXPECT_EQ(check.CheckDataBlocks(&control, free_units), 0);
            check.Close();
        }
        const std::string after = ReadFile(path);
        if (after != image) {
            ++packed_files;
            ExpectPacked(after, before);
        }
    }
    EXPECT_GT(interrupted, 0) << "some kills came in the middle of the moves";
    EXPECT_GT(packed_files, 0) << "some runs ended before their kill";
}

// Search walks that read the file through its view: the same hits, both
// ways, as the positional reads give when the view cannot be had; and a
// file cut short by another program while a walk runs through the view
// ends the walk with error 5, whether the cut falls inside a data block or
// before one, as it does without the view.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "dic_session.h"
#include "dic_test_util.h"
#include "dictionary/all_search_thread.h"
#include "dictionary/qarn_data.h"
#include "dictionary/record_cursor.h"
#include "foundation/file_io.h"
#include "foundation/mapped_region.h"

namespace {

constexpr int kRecords = 3000;

struct WalkResult {
    std::vector<std::string> hits;
    int answer = 0;  // -2 the end, -1 an error
    int error = 0;
};

class MappedWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MappedRegion::Supported());
        path_ = tmp_.File16("m.dic");
        ASSERT_EQ(s_.Create(path_), 0);
        for (int i = 0; i < kRecords; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "k%05d", i);
            std::u16string text = u"entry " + std::u16string(key, key + 6) + u" with text enough to fill blocks";
            if (i % 7 == 3) {
                text += u" seven";
                expected_.emplace_back(key);
            }
            ASSERT_EQ(s_.Put(key, text), 0);
        }
        ASSERT_EQ(s_.Close(), 0);
        ASSERT_EQ(s_.Open(path_, /*read_only=*/true), 0);
    }

    // Steps forward (or backward) until the end, an error or `stop_after`
    // hits; `threaded` through the cursor's worker thread.
    WalkResult Walk(AllSearchParam& cursor, bool forward = true, size_t stop_after = SIZE_MAX, bool threaded = false) {
        WalkResult w;
        __tnstrbufA key;
        for (;;) {
            const int r = threaded  ? s_.dic.ThreadedStep(&key, nullptr, &cursor, forward)
                          : forward ? s_.dic.NextRecord(&key, nullptr, &cursor)
                                    : s_.dic.PrevRecord(&key, nullptr, &cursor);
            if (threaded && r < -2) {
                cursor.worker->WaitReady(1000);
            } else if (r == 1) {
                w.hits.emplace_back(key.c_str());
                if (w.hits.size() == stop_after) return w;
            } else if (r == -1 || r == -2) {
                w.answer = r;
                w.error = s_.dic.error();
                return w;
            }
        }
    }

    TempFolder tmp_;
    DicSession s_;
    std::u16string path_;
    std::vector<std::string> expected_;
};

TEST_F(MappedWalkTest, WalksGiveTheSameHitsWithTheViewAndWithoutIt) {
    for (bool map_fails : {false, true}) {
        SCOPED_TRACE(map_fails ? "Map fails" : "view");
        // A fresh open, so that the view is made (or refused) anew.
        ASSERT_EQ(s_.Close(), 0);
        FaultInjectingFileIo faults;
        ScopedFileIo scoped(&faults);
        if (map_fails) faults.Arm(FileOp::Map, 1, ENOMEM, /*sticky=*/true);
        ASSERT_EQ(s_.Open(path_, true), 0);

        AllSearchParam cursor;
        ASSERT_TRUE(s_.dic.StartSearch(u"seven", 2, nullptr, &cursor));
        WalkResult half = Walk(cursor, true, expected_.size() / 2);
        // Well into the walk the cursor's image lies in the view, unless
        // there is none.
        EXPECT_EQ(cursor.dataBuf->view() != nullptr, !map_fails);
        WalkResult rest = Walk(cursor);
        EXPECT_EQ(rest.answer, -2) << rest.error;
        half.hits.insert(half.hits.end(), rest.hits.begin(), rest.hits.end());
        EXPECT_EQ(half.hits, expected_);

        ASSERT_TRUE(s_.dic.StartSearch(u"seven", 2, nullptr, &cursor));
        ASSERT_EQ(s_.dic.Jump(nullptr, true, true, &cursor), 0);
        WalkResult back = Walk(cursor, false);
        EXPECT_EQ(back.answer, -2) << back.error;
        EXPECT_EQ(std::vector<std::string>(back.hits.rbegin(), back.hits.rend()), expected_);
        EXPECT_EQ(faults.Count(FileOp::Map), 1);
        EXPECT_EQ(faults.Fired(), map_fails);
    }
}

TEST_F(MappedWalkTest, OurOwnChangesStopTheWalkAndTheNextWalkSeesThemGrowingPastTheView) {
    ASSERT_EQ(s_.Close(), 0);
    ASSERT_EQ(s_.Open(path_), 0);
    AllSearchParam cursor;
    ASSERT_TRUE(s_.dic.StartSearch(u"seven", 2, nullptr, &cursor));
    Walk(cursor, true, expected_.size() / 2);
    ASSERT_NE(cursor.dataBuf->view(), nullptr);
    const int64_t viewed = s_.file.Size();

    // Appended records grow the file past the view; the walk under way is
    // refused, as after any change.
    for (int i = 0; i < 400; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "z%05d", i);
        ASSERT_EQ(s_.Put(key, u"appended seven and words enough to need new blocks at the end"), 0);
        expected_.emplace_back(key);
    }
    ASSERT_GT(s_.file.Size(), viewed);
    WalkResult stale = Walk(cursor);
    EXPECT_EQ(stale.answer, -1);
    EXPECT_EQ(stale.error, IndexData::kErrChanged);

    ASSERT_TRUE(s_.dic.StartSearch(u"seven", 2, nullptr, &cursor));
    WalkResult fresh = Walk(cursor);
    EXPECT_EQ(fresh.answer, -2) << fresh.error;
    EXPECT_EQ(fresh.hits, expected_);
    EXPECT_NE(cursor.dataBuf->view(), nullptr);
}

enum class Cut { kInsideBlock, kBeforeBlock, kLastPage };

struct CutCase {
    const char* name;
    // Inside a data block the walk reaches later, right before it, or in
    // the file's last page (the bytes cut there read as zeros without a
    // fault: the walk's end finds the short file).
    Cut where;
    bool threaded;  // the walk goes on in the cursor's worker thread
};

class MappedWalkCut : public MappedWalkTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(MappedWalkCut, ACutUnderTheViewEndsTheWalkWithError5) {
    AllSearchParam cursor;
    ASSERT_TRUE(s_.dic.StartSearch(u"seven", 2, nullptr, &cursor));
    WalkResult first = Walk(cursor, true, expected_.size() / 4);
    ASSERT_EQ(first.hits.size(), expected_.size() / 4);
    ASSERT_NE(cursor.dataBuf->view(), nullptr);

    // Cut at a block the walk reaches later, through a descriptor of our own
    // (as another program would).
    HQarnData* data = s_.dic.data();
    const int entry = s_.dic.index()->Count() * 3 / 4;
    const auto block = static_cast<int64_t>(s_.dic.index()->Block(entry));
    int64_t cut = static_cast<int64_t>(data->data_start()) + block * data->block_size();
    if (GetParam().where == Cut::kInsideBlock) cut += 100;
    if (GetParam().where == Cut::kLastPage) cut = s_.file.Size() - 100;
    const std::string path(path_.begin(), path_.end());
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, cut), 0);
    ::close(fd);

    WalkResult rest = Walk(cursor, true, SIZE_MAX, GetParam().threaded);
    EXPECT_EQ(rest.answer, -1);
    EXPECT_EQ(rest.error, kDicErrRead);
    if (GetParam().where != Cut::kLastPage) {
        EXPECT_LT(first.hits.size() + rest.hits.size(), expected_.size());
    }
    // A new walk reads the usual way and meets the short file.
    ASSERT_TRUE(s_.dic.StartSearch(u"seven", 2, nullptr, &cursor));
    WalkResult again = Walk(cursor);
    EXPECT_EQ(again.answer, -1);
    EXPECT_EQ(again.error, kDicErrRead);
    EXPECT_EQ(cursor.dataBuf->view(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cuts, MappedWalkCut,
                         ::testing::Values(CutCase{"InsideABlock", Cut::kInsideBlock, false},
                                           CutCase{"BeforeABlock", Cut::kBeforeBlock, false},
                                           CutCase{"InTheLastPage", Cut::kLastPage, false},
                                           CutCase{"InsideABlockInTheWorker", Cut::kInsideBlock, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The page engine over a real group: the pool window (appends, sorted
// inserts, the more-before and more-after bits, heights that move with
// their entries), the fill continued at the pool's edges, moves through
// tall entries and at the ends, hit tests and words updated after edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include <QScrollBar>

#include "foundation/file_io.h"
#include "groups/multi_qarn.h"
#include "wordlist_ui/page_fixture.h"

namespace {

constexpr uint32_t kMoreAfter = SrchStat::kForward;
constexpr uint32_t kMoreBefore = SrchStat::kBackward;

// --- the pool window ----------------------------------------------------------

struct WindowCase {
    const char* name;
    int poolSize;      // entries from w000 on
    int top;
    int index;         // -1: append
    bool followSearch;
    bool keepTop;
    int answer;        // AppendEntry: 1 true, 0 false
    int topAfter;
    const char16_t* topWordAfter;
    uint32_t bitsAfter;
    int countAfter;
};

class PoolWindow : public PageTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PoolWindow, KeepsTheFirstLineAndMarksWhatWasDropped) {
    const WindowCase& c = GetParam();
    Fill(u"w000", c.poolSize);
    ASSERT_EQ(page_->pool.Count(), c.poolSize);
    page_->top = c.top;
    page_->followSearch = c.followSearch;
    page_->srch.state = 0;
    const int heights = page_->pool.Count();
    for (int i = 0; i < heights; ++i) page_->lineHeights[i] = 100 + i;  // marks which entry each height is
    const std::u16string newWord = c.index == 0 ? u"a new" : u"w000 new";
    int answer;
    if (c.index < 0)
        answer = page_->AppendEntry(new __tnstrW(u"zz new"), new Japa, 0, DicSet::All()) ? 1 : 0;
    else
        answer = page_->InsertEntry(c.index, new __tnstrW(newWord.c_str()), new Japa, 0, c.keepTop);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(page_->top, c.topAfter);
    EXPECT_EQ(PoolWord(page_->top), c.topWordAfter);
    EXPECT_EQ(page_->srch.state & (kMoreAfter | kMoreBefore), c.bitsAfter);
    EXPECT_EQ(page_->pool.Count(), c.countAfter);
    // Every height still belongs to its entry; the new entry has none yet.
    for (int i = 0; i < page_->pool.Count(); ++i) {
        const std::u16string w = PoolWord(i);
        if (w == u"zz new") continue;  // measured at once for the scroll range
        if (w == newWord) {
            EXPECT_EQ(page_->lineHeights[i], 0) << i;
        } else {
            const int original = std::stoi(__tnstrW(w.substr(1, 3)).ToUtf8());
            EXPECT_EQ(page_->lineHeights[i], 100 + original) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolWindow,
    ::testing::Values(
        // A full pool drops its first entry; with the top line at 1 the top
        // reaches the pool's start and the forward fill must stop.
        WindowCase{"append_full_top_1", 256, 1, -1, false, false, 0, 0, u"w001", kMoreBefore, 256},
        WindowCase{"append_full_top_9", 256, 9, -1, false, false, 1, 8, u"w009", kMoreBefore, 256},
        WindowCase{"append_room", 20, 3, -1, false, false, 1, 3, u"w003", 0, 21},
        // Inserting at the start keeps the same entry on the first line...
        WindowCase{"insert_0", 20, 3, 0, false, false, 0, 4, u"w003", 0, 21},
        WindowCase{"insert_0_top_0", 20, 0, 0, false, false, 0, 1, u"w000", 0, 21},
        // ...unless the view follows a search or keeps its top line.
        WindowCase{"insert_0_following", 20, 3, 0, true, false, 0, 3, u"w002", 0, 21},
        WindowCase{"insert_0_keep_top", 20, 0, 0, false, true, 0, 0, u"a new", 0, 21},
        // A full pool loses its last entry for an insert at the start.
        WindowCase{"insert_0_full", 256, 3, 0, false, false, 255, 4, u"w003", kMoreAfter, 256},
        // Between the start and the top line of a full pool the first goes.
        WindowCase{"insert_above_top_full", 256, 3, 2, false, false, 1, 3, u"w003", kMoreBefore, 256},
        WindowCase{"insert_above_top", 20, 3, 2, false, false, 0, 4, u"w003", 0, 21},
        WindowCase{"insert_at_top_keep", 20, 3, 3, false, true, 0, 3, u"w000 new", 0, 21},
        // Below the top line of a full pool the last goes.
        WindowCase{"insert_below_top_full", 256, 3, 10, false, false, 255, 3, u"w003", kMoreAfter, 256},
        WindowCase{"insert_past_window", 20, 3, 256, false, false, 0, 3, u"w003", 0, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// --- continuing at the edges ----------------------------------------------------

struct EdgeCase {
    const char* name;
    int poolSize;
    uint32_t bits;
    int position;
    bool backward;
    bool continued;
    int limit;
};

class WindowEdge : public PageTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WindowEdge, ContinuesNearTheEdgeWithItsLimit) {
    const EdgeCase& c = GetParam();
    Fill(u"w020", c.poolSize);
    ASSERT_EQ(page_->pool.Count(), c.poolSize);
    page_->srch.state = c.bits;
    main_.calls.clear();
    EXPECT_EQ(page_->CheckWindowEdge(c.position, c.backward), c.continued);
    if (!c.continued) {
        EXPECT_FALSE(page_->srch.MoreMayCome());
        return;
    }
    EXPECT_TRUE(page_->srch.MoreMayCome());
    EXPECT_EQ(page_->srch.backward, c.backward);
    EXPECT_EQ(page_->srch.limit, c.limit);
    EXPECT_EQ(page_->srch.count, 0);
    ASSERT_EQ(main_.Calls("ShowStatusMessage").size(), 1u);
    EXPECT_EQ(main_.Calls("ShowStatusMessage")[0].value, 0x100002AD);
    // The group walks on from the pool's edge, the edge word left out.
    __tnstrW next;
    const int r = c.backward ? page_->group->PrevSearchStep(&next, nullptr, DicSet::All(), page_->searchState)
                             : page_->group->NextSearchStep(&next, nullptr, DicSet::All(), page_->searchState);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(std::u16string(GetDisplayWord(next.c_str())), c.backward ? u"w019" : Word3(20 + c.poolSize));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowEdge,
                         ::testing::Values(EdgeCase{"back_at_half", 256, kMoreBefore, 128, true, true, 32},
                                           EdgeCase{"back_at_start", 256, kMoreBefore, 0, true, true, 160},
                                           EdgeCase{"back_past_half", 256, kMoreBefore, 129, true, false, 0},
                                           EdgeCase{"back_without_bit", 256, kMoreAfter, 10, true, false, 0},
                                           EdgeCase{"forward_at_half", 256, kMoreAfter, 128, false, true, 32},
                                           EdgeCase{"forward_late", 256, kMoreAfter, 200, false, true, 104},
                                           EdgeCase{"forward_limit_not_negative", 100, kMoreAfter, 60, false, true,
                                                    0},
                                           EdgeCase{"forward_before_half", 256, kMoreAfter, 127, false, false, 0},
                                           EdgeCase{"forward_without_bit", 256, kMoreBefore, 200, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- moves at the ends and through tall entries -----------------------------------

TEST_F(PageTest, ScrollingDownInsideATallEntryMovesAQuarterViewUntilItsEnd) {
    Fill(u"tall", 5);
    ASSERT_EQ(PoolWord(0), u"tall");
    ASSERT_EQ(page_->lastVisible, 0);
    // Drawing lays the entry out only as far as the view shows it.
    page_->MeasureMissing(0, 0);
    const int height = page_->lineHeights[0];
    const int quarter = page_->viewHeight / 4;
    ASSERT_GT(height, 3 * page_->viewHeight);
    int steps = 0;
    while (page_->top == 0) {
        const int offset = page_->topOffset;
        const int answer = page_->ScrollDown1(false);
        Flush();
        if (offset + page_->viewHeight < height) {
            EXPECT_EQ(answer, 1);
            EXPECT_EQ(page_->topOffset, offset + quarter);
        } else {
            EXPECT_EQ(answer, 2);
            EXPECT_EQ(page_->topOffset, 0);
        }
        ASSERT_LT(++steps, 100);
    }
    EXPECT_EQ(steps, (height - page_->viewHeight + quarter - 1) / quarter + 1);
    EXPECT_EQ(PoolWord(page_->top), u"w000");
    // A whole-entry step stops at the tall entry instead.
    page_->top = 0;
    page_->topOffset = 0;
    page_->InvalidateView();
    Flush();
    EXPECT_EQ(page_->ScrollDown1(true), 0);
}

TEST_F(PageTest, GoBottomShowsATallLastEntryAloneAtTheTop) {
    Fill(u"w290", -1);
    ASSERT_EQ(PoolWord(page_->pool.Count() - 1), u"zz tall");
    page_->SetCursor(0, false);
    page_->GoBottom();
    Flush();
    EXPECT_EQ(page_->top, page_->pool.Count() - 1);
    EXPECT_EQ(page_->topOffset, 0);
    EXPECT_EQ(page_->cursor, 0);
}

TEST_F(PageTest, PageDownNeverScrollsPastTheLastEntrysBottom) {
    Fill(u"w000", 30);
    const int tail = page_->LastPageTop();
    ASSERT_GT(tail, 0);
    for (int i = 0; i < 6; ++i) {
        page_->PageDown();
        Flush();
        EXPECT_LE(page_->top, tail);
    }
    EXPECT_EQ(page_->top, tail);
    // The last entry's bottom meets the view's bottom or lies above it...
    EXPECT_LE(page_->LinesHeight(page_->pool.Count() - page_->top), page_->viewHeight);
    // ...and one entry more would not have fitted.
    --page_->top;
    EXPECT_GT(page_->LinesHeight(page_->pool.Count() - page_->top), page_->viewHeight);
}

TEST_F(PageTest, TheThumbPastTheEndPutsTheLastEntryOnTop) {
    Fill(u"w000", 40);
    page_->SetCursor(3, false);
    int position = 500;
    page_->OnScrollBar(4, &position);
    Flush();
    EXPECT_EQ(page_->top, 39);
    EXPECT_EQ(page_->cursor, 0);
    EXPECT_EQ(view_->GetScrollPos(kSquScrollBar), std::min(39, view_->ScrBar()->maximum()));
    // Back up: the cursor keeps its line on screen.
    page_->SetCursor(0, false);
    position = 10;
    page_->OnScrollBar(4, &position);
    EXPECT_EQ(page_->top, 10);
    EXPECT_EQ(page_->cursor, 0);
}

// --- hit tests ------------------------------------------------------------------------

struct HitCase {
    const char* name;
    int x;          // relative to the mark column's left edge; -1000: on the headword
    int line;       // -1 above the view, 99 below it
    int flags;
    int expected;   // + line where a line is hit
    bool plusLine;
};

class HitTests : public PageTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTests, AnswerTheAreaOfThePoint) {
    const HitCase& c = GetParam();
    Fill(u"w000", 30);
    page_->topOffset = 5;  // points are made absolute with the first line's offset
    const int left = items_.Left(kSquItemMarks);
    const int x = c.x == -1000 ? items_.Left(kSquItemWord) + 5 : left + c.x;
    int y;
    if (c.line < 0)
        y = -30;
    else if (c.line == 99)
        y = view_->ClientHeight() + 3;
    else
        y = page_->LineTop(c.line) + 2;
    DrawRect area{};
    EXPECT_EQ(page_->HitTest(x, y, c.flags, &area), c.expected + (c.plusLine ? c.line : 0));
    if (c.plusLine && c.line >= 0 && c.line < 99) {
        EXPECT_EQ(area.top, page_->LineTop(c.line));
        EXPECT_EQ(area.left, left);
    }
}

constexpr int kLine = Squre::kHitLine;
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTests,
    ::testing::Values(HitCase{"memory_mark", 3, 2, kLine, Squre::kHitMemoryMark, true},
                      HitCase{"memory_mark_last_pixel", 15, 4, kLine, Squre::kHitMemoryMark, true},
                      HitCase{"modified_mark", 16, 2, kLine, Squre::kHitModifiedMark, true},
                      HitCase{"modified_mark_right_edge", 32, 3, kLine, Squre::kHitModifiedMark, true},
                      HitCase{"past_the_boxes", 33, 3, kLine, kLine, true},
                      HitCase{"headword", -1000, 0, kLine, kLine, true},
                      HitCase{"above", 3, -1, Squre::kHitAbove | kLine, Squre::kHitAbove, false},
                      HitCase{"above_not_asked", 3, -1, kLine, 0, false},
                      HitCase{"below", 3, 99, Squre::kHitBelow, Squre::kHitBelow, false},
                      HitCase{"lines_not_asked", 3, 2, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, HitTestsOnAnEmptyPoolOrBelowAShortListAnswerNothing) {
    Show();
    EXPECT_EQ(page_->HitTest(5, 5, kLine | Squre::kHitAbove | Squre::kHitBelow, nullptr), 0);
    Fill(u"w000", 3);
    const int below = page_->LineTop(3) + 5;
    EXPECT_EQ(page_->HitTest(5, below, kLine, nullptr), 0);
    EXPECT_EQ(page_->HitTest(5, below, kLine | Squre::kHitBelow, nullptr), Squre::kHitBelow);
    // Without the mark column every point of a line is the line.
    items_.SetVisible(kSquItemMarks, false);
    EXPECT_EQ(page_->HitTest(3, page_->LineTop(1) + 2, kLine, nullptr), kLine + 1);
}

// --- words updated after edits -------------------------------------------------------

enum class Edit { None, Change, Add, Erase, Fault };

struct UpdateCase {
    const char* name;
    const char16_t* word;
    int mode;
    Edit edit;
    bool inPoolAfter;
    const char16_t* translationAfter;  // null: not checked
};

class UpdateWords : public PageTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateWords, FollowTheDictionaries) {
    const UpdateCase& c = GetParam();
    Fill(u"w100", 40);
    page_->SetCursor(2, false);
    MultiQarn& group = *page_->group;
    const std::vector<std::u16string> before = PoolWords();
    const int heightBefore = IndexOf(c.word) >= 0 ? page_->lineHeights[IndexOf(c.word)] : 0;
    Japa e;
    e.translation = u"changed";
    switch (c.edit) {
        case Edit::Change: ASSERT_EQ(group.Update(c.word, &e, 1), 0); break;
        case Edit::Add: ASSERT_EQ(group.Record(c.word, &e, 1), 0); break;
        case Edit::Erase:
            for (int d = 0; d < 3; ++d) group.Erase(c.word, d);
            break;
        default: break;
    }
    FaultInjectingFileIo faults;
    std::unique_ptr<ScopedFileIo> scope;
    if (c.edit == Edit::Fault) {
        scope = std::make_unique<ScopedFileIo>(&faults);
        faults.ArmMask((1u << static_cast<int>(FileOp::Read)) | (1u << static_cast<int>(FileOp::Map)), 1, EIO, true);
    }
    // The headword as the pool holds it, else as typed.
    const int at = IndexOf(c.word);
    const __tnstrW raw(at >= 0 ? page_->pool.Word(at) : c.word);
    page_->UpdateWord(raw.c_str(), c.mode);
    scope.reset();
    const int index = IndexOf(c.word);
    EXPECT_EQ(index >= 0, c.inPoolAfter);
    if (c.edit == Edit::Fault || (c.edit == Edit::None && c.mode == 0)) {
        EXPECT_EQ(PoolWords(), before);
    }
    if (c.translationAfter && index >= 0) {
        EXPECT_EQ(std::u16string(page_->pool.Item(index)->Entry()->translation.view()), c.translationAfter);
    }
    if (c.edit == Edit::Fault) {
        EXPECT_TRUE(faults.Fired());
        EXPECT_EQ(page_->lineHeights[index], heightBefore);
    } else if (index >= 0) {
        EXPECT_EQ(page_->lineHeights[index], 0);
    }
    // Words around it keep their order.
    std::vector<std::u16string> after = PoolWords();
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    EXPECT_TRUE(page_->cursor >= 0 && page_->top + page_->cursor < page_->pool.Count());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateWords,
    ::testing::Values(UpdateCase{"reread_changed", u"w107", 0, Edit::Change, true, u"changed"},
                      UpdateCase{"reread_new_word", u"w105a", 0, Edit::Add, true, u"changed"},
                      UpdateCase{"reread_erased", u"w106", 0, Edit::Erase, false, nullptr},
                      UpdateCase{"reread_unchanged", u"w113", 0, Edit::None, true, nullptr},
                      UpdateCase{"remove", u"w108", 1, Edit::None, false, nullptr},
                      UpdateCase{"remove_absent", u"w500", 1, Edit::None, false, nullptr},
                      UpdateCase{"dictionary_error", u"w111", 0, Edit::Fault, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

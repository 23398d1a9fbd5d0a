/*
 * Checks the list of free block runs and the block chain it is saved as, using small cases worked
 * out by hand. Lists are filled by Register, usually put in order by Normalize, and read back
 * through Runs() as (start, count) pairs. Allocating, taking and moving are judged by the runs
 * they leave. The FreeChain tests write a list into in-memory blocks, load it again, then feed the
 * loader damaged links and catch its trace line through a sink function.
 */
#include "dictionary/empty_list.h"

#include <gtest/gtest.h>

#include "dic_test_util.h"
#include "dictionary/dic_bytes.h"
#include "foundation/debug_trace.h"

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

// The runs cover 10-11, 4-5 and 6-9. Once sorted, each begins where the one before it ends, so
// they become one run of 2 + 4 + 2 = 8 blocks from 4.
TEST(EmptyList, NormalizeSortsAndJoinsRuns) {
    EmptyList list;
    list.Register(10, 2);
    list.Register(4, 2);
    list.Register(6, 4);
    ASSERT_EQ(list.Normalize(), 0);
    EXPECT_EQ(list.Runs(), (Runs{{4, 8}}));
    EXPECT_EQ(list.FirstStart(), 4);
}

TEST(EmptyList, AllocateTakesTheFirstRunThatHoldsTheBlocks) {
    EmptyList list;
    list.Register(2, 2);
    list.Register(10, 5);
    list.Normalize();
    EXPECT_EQ(list.Allocate(3), 10);
    EXPECT_EQ(list.Runs(), (Runs{{2, 2}, {13, 2}}));

    EmptyList small;
    small.Register(20, 2);
    small.Register(5, 1);
    int32_t got = 0;
    // With an out count, a request that no run can hold is met in part: the run of 2 is preferred
    // to the run of 1, handed over whole, and got reports 2 of the 3 blocks.
    EXPECT_EQ(small.Allocate(3, &got), 20);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(small.Runs(), (Runs{{5, 1}}));
    EXPECT_EQ(small.Allocate(3), -1);  // no run long enough, no out count
}

TEST(EmptyList, SingleBlocksComeFromTheMostRecentlyFreedRun) {
    EmptyList list;
    list.Register(3, 2);
    list.Register(9, 1);
    // Without Normalize the list keeps the order of registering, newest first: 9 goes before 3,
    // and block 4 is what remains of the first run.
    EXPECT_EQ(list.Allocate(1), 9);
    EXPECT_EQ(list.Allocate(1), 3);
    EXPECT_EQ(list.Allocate(1), 4);
    EXPECT_EQ(list.Allocate(1), -1);
    EXPECT_EQ(list.FirstStart(), -1);
}

TEST(EmptyList, LowestStartIsHonoured) {
    EmptyList list;
    list.Register(2, 4);
    list.Register(30, 4);
    EXPECT_EQ(list.Allocate(2, nullptr, 10), 30);
    EXPECT_EQ(list.Allocate(1, nullptr, 40), -1);
}

TEST(EmptyList, TakingBlocksSplitsOrShrinksARun) {
    EmptyList list;
    list.Register(4, 6);  // 4-9
    EXPECT_EQ(list.TakeBlock(6), 0);
    list.Normalize();
    EXPECT_EQ(list.Runs(), (Runs{{4, 2}, {7, 3}}));
    EXPECT_EQ(list.TakeBlock(6), -1);
    EXPECT_EQ(list.TakeBlocks(7, 2), 0);
    EXPECT_EQ(list.Runs(), (Runs{{4, 2}, {9, 1}}));
    EXPECT_EQ(list.TakeBlocks(4, 3), -1);  // not all free: nothing changes
    EXPECT_EQ(list.Runs(), (Runs{{4, 2}, {9, 1}}));
    EXPECT_EQ(list.FreeRunLength(4), 2);
    // The length counts from the block asked about to the end of its run, so 5 in 4-5 gives 1 and
    // the used block 6 gives 0.
    EXPECT_EQ(list.FreeRunLength(5), 1);
    EXPECT_EQ(list.FreeRunLength(6), 0);
    list.Shift(2);
    EXPECT_EQ(list.Runs(), (Runs{{2, 2}, {7, 1}}));
}

// Every node's (distance, count), the head's distance first.
Runs Nodes(const EmptyList& list) {
    Runs nodes{{list.distance, 0}};
    for (const EmptyList* r = list.next; r; r = r->next) nodes.emplace_back(r->distance, r->count);
    return nodes;
}

TEST(EmptyList, MovingARunUpLeavesWhatTakeRegisterAndNormalizeLeave) {
    // Moving run 10 up by 9 puts its one block at 19, right against 20-23, hence {19, 5}. Moving
    // 2-3 up by 7 would put it on 9-10, and block 10 already belongs to the next run.
    struct Case {
        int32_t first, by;
        Runs after;
    } cases[] = {
        {2, 3, {{5, 2}, {10, 1}, {20, 4}}},   // the first run, within its gap
        {10, 4, {{2, 2}, {14, 1}, {20, 4}}},  // a middle run
        {10, 9, {{2, 2}, {19, 5}}},           // touches the last run: joined
        {20, 7, {{2, 2}, {10, 1}, {27, 4}}},  // the last run
        {2, 7, {{2, 2}, {10, 1}, {20, 4}}},   // would pass the next run: refused
        {3, 1, {{2, 2}, {10, 1}, {20, 4}}},   // no run starts there: refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first * 100 + c.by);
        auto make = [](EmptyList& l) {
            l.Register(20, 4);
            l.Register(2, 2);
            l.Register(10, 1);
            l.Normalize();
        };
        EmptyList moved, model;
        make(moved);
        make(model);
        // A refused move must leave the list as make built it, so the table marks refusal by
        // repeating the starting runs.
        bool refused = c.after == Runs{{2, 2}, {10, 1}, {20, 4}};
        EXPECT_EQ(moved.MoveRunUp(c.first, c.by), refused ? -1 : 0);
        EXPECT_EQ(moved.Runs(), c.after);
        if (refused) continue;
        // The count is read before the take, because afterwards the run is gone and its length
        // would be 0.
        int32_t count = model.FreeRunLength(c.first);
        model.TakeBlocks(c.first, count);
        model.Register(c.first + c.by, count);
        model.Normalize();
        EXPECT_EQ(Nodes(moved), Nodes(model));
    }
    // A middle run joining the run after it, which is not the last.
    EmptyList moved, model;
    for (EmptyList* l : {&moved, &model}) {
        l->Register(30, 1);
        l->Register(10, 2);
        l->Register(2, 2);
        l->Normalize();
    }
    EXPECT_EQ(moved.MoveRunUp(2, 6), 0);
    model.TakeBlocks(2, 2);
    model.Register(8, 2);
    model.Normalize();
    EXPECT_EQ(moved.Runs(), (Runs{{8, 4}, {30, 1}}));
    EXPECT_EQ(Nodes(moved), Nodes(model));
    // A list pushed in any order is not moved before it is normalised.
    EmptyList unsorted;
    unsorted.Register(10, 1);
    unsorted.Register(2, 2);
    EXPECT_EQ(unsorted.MoveRunUp(2, 1), -1);
}

TEST(FreeChain, SavedBytesLinkEveryFreeBlock) {
    MemoryBlocks blocks(64, 10);
    EmptyList list;
    list.Register(8, 1);
    list.Register(3, 2);
    int32_t first = 0;
    int error = 0;
    ASSERT_EQ(SaveFreeChain(blocks, list, &first, &error), 0);
    // Each free block starts with a 16-bit zero, then the next free block as a little-endian
    // 32-bit number: 3 leads to 4, 4 to 8, and 8 holds -1 as the end.
    EXPECT_EQ(first, 3);
    EXPECT_EQ(Hex(blocks.At(3), 6), "000004000000");
    EXPECT_EQ(Hex(blocks.At(4), 6), "000008000000");
    EXPECT_EQ(Hex(blocks.At(8), 6), "0000ffffffff");

    EmptyList loaded;
    ASSERT_EQ(LoadFreeChain(blocks, first, 10, loaded, &error), 0);
    loaded.Normalize();
    EXPECT_EQ(loaded.Runs(), (Runs{{3, 2}, {8, 1}}));

    EmptyList empty;
    ASSERT_EQ(SaveFreeChain(blocks, empty, &first, &error), 0);
    EXPECT_EQ(first, -1);
    blocks.fail_writes = true;
    EXPECT_EQ(SaveFreeChain(blocks, list, &first, &error), -1);
    EXPECT_EQ(error, 4);
}

std::string g_log;
void Capture(const char* line) { g_log += line; }

TEST(FreeChain, DamagedChainsEndOrFailButNeverLoop) {
    SetDebugTraceSink(&Capture);
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> links;  // block -> next
        int32_t first;
        int result;
        Runs runs;
    } cases[] = {
        {{{2, 2}}, 2, -1, {}},                        // names itself
        {{{1, 4}, {4, 6}, {6, 1}}, 1, -1, {}},        // a longer cycle
        {{{1, 3}, {3, 900}}, 1, 0, {{1, 1}, {3, 1}}},  // leaves the data area: ends there
        {{{1, 5}}, 1, 0, {{1, 1}}},                    // block 5 is in use (count word not 0)
        {{}, 77, 0, {}},                               // first free outside the data area
        {{{1, -7}}, 1, 0, {{1, 1}}},                   // a negative link ends the chain
    };
    for (const Case& c : cases) {
        MemoryBlocks blocks(64, 10);
        // Block 5 gets a nonzero count word before the links are written, so a chain that reaches
        // it must stop there without taking it as free.
        WriteLE16(blocks.At(5), 1);
        for (auto [block, next] : c.links) {
            WriteLE16(blocks.At(block), 0);
            WriteLE32(blocks.At(block) + 2, static_cast<uint32_t>(next));
        }
        EmptyList list;
        int error = 0;
        g_log.clear();
        EXPECT_EQ(LoadFreeChain(blocks, c.first, 10, list, &error), c.result);
        if (c.result < 0) {
            EXPECT_EQ(error, 31);
            EXPECT_EQ(g_log, "empty link list - linkage error");
        }
        // After a linkage error the list has to be empty: blocks followed before the cycle was
        // noticed are not kept as free.
        list.Normalize();
        EXPECT_EQ(list.Runs(), c.runs);
        EXPECT_LE(blocks.reads, 11);  // bounded by the block count
    }
    SetDebugTraceSink(nullptr);
}

}  // namespace

/*
 * Checks the growable arrays, a binary search, the history list and the copying of string lists.
 * For the object arrays, Fill builds an array from a string of one-letter names, Names turns it
 * back into such a string, and Tracked counts deletions, so a test compares short strings and a
 * death count. Much of it is about ownership: which calls delete an item, which give it back to
 * the caller, and which leave a refused item with the caller.
 */
#include "foundation/flex_array.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/string_list.h"

namespace {

// An item that counts its deletions, so ownership mistakes show.
struct Tracked {
    // The counter has to outlive the item, so the tests declare it before the array, which is then
    // destroyed first.
    explicit Tracked(char n, int* deaths) : name(n), deaths_(deaths) {}
    ~Tracked() { ++*deaths_; }
    char name;
    int* deaths_;
};

std::string Names(const FlexObjectArray<Tracked>& a) {
    std::string s;
    for (int i = 0; i < a.Count(); ++i) s += a[i] ? a[i]->name : '-';
    return s;
}

// A '-' adds a null slot, matching what Names prints. A failing ASSERT leaves only this helper,
// not the test that called it.
void Fill(FlexObjectArray<Tracked>& a, const char* names, int* deaths) {
    for (const char* p = names; *p; ++p) ASSERT_EQ(a.Add(*p == '-' ? nullptr : new Tracked(*p, deaths)), 0);
}

TEST(FlexObjectArray, StepZeroGrowsInBlocksOfSixteen) {
    int deaths = 0;
    FlexObjectArray<Tracked> a(0);
    EXPECT_EQ(a.Capacity(), 16);
    for (int i = 0; i < 17; ++i) ASSERT_EQ(a.Add(new Tracked('x', &deaths)), 0);
    EXPECT_EQ(a.Capacity(), 32);
    // Capacity is rounded up to whole steps, so 40 becomes 3 * 16 = 48; a smaller request
    // afterwards does not shrink it.
    EXPECT_TRUE(a.Reserve(40));
    EXPECT_EQ(a.Capacity(), 48);
    EXPECT_TRUE(a.Reserve(10));
    EXPECT_EQ(a.Capacity(), 48);
}

TEST(FlexObjectArray, MaximumCountRefusesAndKeepsContent) {
    int deaths = 0;
    FlexObjectArray<Tracked> a;
    a.SetMaxCount(3);
    Fill(a, "abc", &deaths);
    Tracked* extra = new Tracked('d', &deaths);
    // A refused item is neither stored nor deleted, so extra is still valid for the next calls.
    EXPECT_EQ(a.Add(extra), -1);
    EXPECT_EQ(a.Insert(0, extra), -1);
    EXPECT_EQ(Names(a), "abc");
    EXPECT_EQ(a.AddLimited(extra), 0);  // drops the oldest
    EXPECT_EQ(Names(a), "bcd");
    EXPECT_EQ(deaths, 1);
}

TEST(FlexObjectArray, InsertChecksItsIndex) {
    int deaths = 0;
    FlexObjectArray<Tracked> a;
    Fill(a, "ab", &deaths);
    // An index equal to the count appends.
    EXPECT_EQ(a.Insert(2, new Tracked('c', &deaths)), 0);
    Tracked* far = new Tracked('z', &deaths);
    // With three items the highest valid index is 3, so 4 is refused and far stays with the
    // caller.
    EXPECT_EQ(a.Insert(4, far), -1);
    EXPECT_EQ(a.Insert(-1, far), -1);
    delete far;
    EXPECT_EQ(a.Insert(0, new Tracked('0', &deaths)), 0);
    EXPECT_EQ(Names(a), "0abc");
    // Replace needs an existing slot: four items end at index 3.
    EXPECT_EQ(a.Replace(4, nullptr), -1);
}

struct MoveCase {
    int from, to;
    const char* after;
};

class FlexObjectArrayMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(FlexObjectArrayMove, ShiftsTheItemsBetween) {
    int deaths = 0;
    FlexObjectArray<Tracked> a;
    Fill(a, "abcde", &deaths);
    // The item is taken out and ends up at index to, as in 0 to 3: "abcde" becomes "bcdae". An
    // index outside 0 to 4 on either side changes nothing.
    a.Move(GetParam().from, GetParam().to);
    EXPECT_EQ(Names(a), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlexObjectArrayMove,
                         ::testing::Values(MoveCase{0, 1, "bacde"}, MoveCase{0, 3, "bcdae"}, MoveCase{3, 0, "dabce"},
                                           MoveCase{4, 4, "abcde"}, MoveCase{0, 5, "abcde"},
                                           MoveCase{-1, 2, "abcde"}));

TEST(FlexObjectArray, OwningArrayDeletesWhatItDropsAndNothingElse) {
    int deaths = 0;
    {
        FlexObjectArray<Tracked> a;
        Fill(a, "abc-ef", &deaths);
        a.Replace(0, new Tracked('A', &deaths));
        EXPECT_EQ(deaths, 1);
        a.Delete(1);  // b
        EXPECT_EQ(deaths, 2);
        // Unlink removes the slot but hands the item to the caller, so the count stays at 2 until
        // the explicit delete.
        Tracked* c = a.Unlink(1);
        EXPECT_EQ(deaths, 2);
        delete c;
        EXPECT_EQ(Names(a), "A-ef");
        // Both ends are included: e and f go, and with c the count rises from 2 to 5.
        EXPECT_EQ(a.DeleteRange(2, 3), 2);
        EXPECT_EQ(deaths, 5);
        EXPECT_EQ(Names(a), "A-");
    }
    EXPECT_EQ(deaths, 6);  // the destructor deletes the rest, skipping null

    deaths = 0;
    Tracked kept('k', &deaths);
    {
        // The item lives on the stack, so an array that deleted it would corrupt memory.
        FlexObjectArray<Tracked> a(16, /*owns=*/false);
        a.Add(&kept);
        a.Clear();
    }
    EXPECT_EQ(deaths, 0);

    FlexObjectArray<Tracked> b;
    Tracked* loose = new Tracked('l', &deaths);
    b.Add(loose);
    // Empties the array without deleting; the array remains an owner for items added later.
    EXPECT_EQ(b.Detach(), 0);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(b.Owns());
    delete loose;
}

TEST(FlexObjectArray, PackReverseSortAndLast) {
    int deaths = 0;
    FlexObjectArray<Tracked> a(2);
    Fill(a, "d-b--ca", &deaths);
    EXPECT_EQ(a.Capacity(), 8);
    // Seven slots needed 4 * 2 = 8; removing the three nulls leaves four items and the capacity
    // follows down to 4.
    EXPECT_EQ(a.Pack(), 0);
    EXPECT_EQ(Names(a), "dbca");
    EXPECT_EQ(a.Capacity(), 4);
    a.Reverse();
    EXPECT_EQ(Names(a), "acbd");
    // The comparator receives pointers to the slots, not to the items, hence the double pointer.
    a.Sort([](const void* x, const void* y) {
        return (*static_cast<Tracked* const*>(x))->name - (*static_cast<Tracked* const*>(y))->name;
    });
    EXPECT_EQ(Names(a), "abcd");
    EXPECT_EQ(a.Last()->name, 'd');
    a.MoveToEnd(0);
    EXPECT_EQ(Names(a), "bcda");
    a.Exchange(0, 3);
    EXPECT_EQ(Names(a), "acdb");
    FlexObjectArray<Tracked> empty;
    EXPECT_EQ(empty.Last(), nullptr);
}

TEST(FlexObjectArray, InlineStorageIsLeftOnlyWhenOutgrown) {
    int deaths = 0;
    InlineFlexObjectArray<Tracked, 4> a;
    Fill(a, "abcd", &deaths);
    EXPECT_TRUE(a.IsInline());
    // The inline slots are part of the array object and cannot be given away, so the answer is
    // null and the content stays.
    EXPECT_EQ(a.Release(), nullptr);  // nothing to hand out
    EXPECT_EQ(Names(a), "abcd");
    Fill(a, "e", &deaths);
    EXPECT_FALSE(a.IsInline());
    EXPECT_EQ(Names(a), "abcde");

    // Release hands the heap block over; the items go with it.
    int n = a.Count();
    // From here the caller owns both the items and the block, which has to be returned with free
    // and not delete.
    void** block = a.Release();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(a.Count(), 0);
    for (int i = 0; i < n; ++i) delete static_cast<Tracked*>(block[i]);
    free(block);
    EXPECT_EQ(deaths, 5);
    EXPECT_EQ(a.Add(new Tracked('f', &deaths)), 0);  // usable again
    a.Clear();
    EXPECT_TRUE(a.IsInline());
}

TEST(FlexObjectArray, TakeOverMovesItemsAndOwnership) {
    int deaths = 0;
    {
        InlineFlexObjectArray<Tracked, 16> from_inline;
        Fill(from_inline, "ab", &deaths);
        InlineFlexObjectArray<Tracked, 16> to;
        // Inline items are copied slot by slot into the target's own slots. The source ends up
        // empty and not owning, so no item has two owners.
        to.TakeOver(from_inline);
        EXPECT_TRUE(to.IsInline());
        EXPECT_EQ(Names(to), "ab");
        EXPECT_EQ(from_inline.Count(), 0);
        EXPECT_FALSE(from_inline.Owns());

        FlexObjectArray<Tracked> heap(4);
        heap.TakeOver(to);  // no inline slots: copied to a new heap block
        EXPECT_EQ(Names(heap), "ab");
        FlexObjectArray<Tracked> last;
        last.TakeOver(heap);  // heap block taken as it is
        EXPECT_EQ(Names(last), "ab");
        // Not the 4 that heap was constructed with.
        EXPECT_EQ(last.Step(), 16);  // the step travels with the items
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(FlexArray, GrowsByStepAndClears) {
    FlexArray<int> a(3);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(a.Add(i * i), 0);
    EXPECT_EQ(a.Count(), 10);
    EXPECT_EQ(a.Capacity(), 12);
    EXPECT_EQ(a[9], 81);
    // Clear also gives memory back, down to one step.
    EXPECT_EQ(a.Clear(), 0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 3);

    int slots[2];
    FlexArray<int> b(2, slots);
    b.Add(1);
    b.Add(2);
    EXPECT_EQ(b.Items(), slots);
    // The third item no longer fits the caller's two slots, so the array moves to a block of its
    // own and takes the first two along.
    b.Add(3);
    EXPECT_NE(b.Items(), slots);
    EXPECT_EQ(b[0] + b[1] + b[2], 6);
}

struct SearchCase {
    int key;
    int index;
};

class FlexBinarySearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FlexBinarySearchTable, FindsOrAnswersTheInsertionPlace) {
    static const int kItems[] = {10, 20, 30, 40};
    auto compare = [](const void* k, const void* item) {
        return *static_cast<const int*>(k) - *static_cast<const int*>(item);
    };
    const void* hit = FlexBinarySearch(&GetParam().key, kItems, 4, sizeof(int), compare);
    // On a miss the result points at the first greater item: 25 gives index 2, where 30 stands.
    // For 45 it is one past the end and must not be read.
    EXPECT_EQ(static_cast<const int*>(hit) - kItems, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlexBinarySearchTable,
                         ::testing::Values(SearchCase{10, 0}, SearchCase{40, 3}, SearchCase{5, 0}, SearchCase{25, 2},
                                           SearchCase{45, 4}, SearchCase{30, 2}));

TEST(FlexBinarySearch, EmptyRangeAnswersItsStart) {
    int none[1] = {0};
    auto compare = [](const void*, const void*) { return 0; };
    EXPECT_EQ(FlexBinarySearch(&none[0], none, 0, sizeof(int), compare), none);
}

std::string Joined(const tnstrW_vec& v) {
    std::string s;
    for (int i = 0; i < v.Count(); ++i) s += (i ? "," : "") + __tnstrW(v.Text(i)).ToUtf8();
    return s;
}

struct HistoryCase {
    int maximum;
    bool ignore_case;
    std::vector<const char16_t*> adds;
    const char* after;
};

class HistoryArrayTable : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(HistoryArrayTable, KeepsTheMostRecentLast) {
    const HistoryCase& c = GetParam();
    HistoryArray h(c.maximum);
    if (c.ignore_case) h.SetFlags(HistoryArray::kIgnoreCase);
    // Adding a text that is already there moves it to the end instead of storing it twice, and
    // beyond the maximum the oldest goes.
    for (const char16_t* text : c.adds) ASSERT_EQ(h.Add(text), 0);
    EXPECT_EQ(Joined(h), c.after);
}

// With maximum 2, adding c to a,b drops a, and adding b again turns b,c into c,b. When case is
// ignored the newer spelling wins, and null counts as the empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryArrayTable,
    ::testing::Values(HistoryCase{2, false, {u"a", u"b", u"c"}, "b,c"},
                      HistoryCase{2, false, {u"a", u"b", u"c", u"b"}, "c,b"},
                      HistoryCase{3, true, {u"abc", u"x", u"ABC"}, "x,ABC"},
                      HistoryCase{3, false, {u"abc", u"x", u"ABC"}, "abc,x,ABC"},
                      HistoryCase{3, false, {u"", u"x", nullptr}, "x,"},
                      HistoryCase{20, false, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11",
                                              u"12", u"13", u"14", u"15", u"16", u"17", u"1"},
                                  "2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,1"}));

TEST(HistoryArray, SubclassKeyDecidesEquality) {
    // A history of "word<TAB>extra" lines that compares only the word.
    class WordHistory : public HistoryArray {
    public:
        WordHistory() : HistoryArray(5) {}
        __tnstrW MakeKey(const char16_t* text) override {
            std::u16string_view v = text ? text : u"";
            // Without a tab, find returns npos and substr keeps the whole text.
            return __tnstrW(v.substr(0, v.find(u'\t')));
        }
    };
    WordHistory h;
    h.Add(u"apple\t1");
    h.Add(u"pear\t2");
    h.Add(u"apple\t3");
    EXPECT_EQ(Joined(h), "pear\t2,apple\t3");
    // Find compares by key too, so the part after the tab does not matter.
    EXPECT_EQ(h.Find(u"pear\tanything"), 0);
}

TEST(StringList, AssignCopiesEveryString) {
    tnstrW_vec source;
    source.Add(u"one");
    source.Add(u"two");
    tnstrW_vec target;
    target.Add(u"old");
    EXPECT_EQ(AssignStringArray(target, source), 2);
    EXPECT_EQ(Joined(target), "one,two");
    // Different pointers show that the strings were copied, not shared.
    EXPECT_NE(target.Item(0), source.Item(0));
}

}  // namespace

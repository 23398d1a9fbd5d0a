// Positioning and the searches of the legacy engine: prefix searches,
// walks over all records with their block boundaries, level ranges, moves
// to the end, text searches and the sequential scan.
#include <gtest/gtest.h>

#include "legacy_image.h"
#include "legacy_test_util.h"

using namespace qnapiw;
namespace li = legacy_image;

namespace {

// Steps until a hit or the end; the zeros of block boundaries counted.
int Step(Qarn& q, std::string* word, bool forward = true, int* zeros = nullptr) {
    // A 0 only marks a block boundary, so it is skipped. 1 (hit), -2 (end) and -1 (no search to
    // continue) go back to the caller.
    for (;;) {
        int rc = forward ? q.NextHit(word, nullptr) : q.PrevHit(word, nullptr);
        if (rc != 0) return rc;
        // Added to what the caller passed in, so the count must start at a set value.
        if (zeros) ++*zeros;
    }
}

// Generation 3, three blocks: {aa, ab, abc}, {abd, ac}, {b, ba}.
std::string ThreeBlockFile(const TempFolder& dir) {
    li::Layout l;
    l.version = 0x0300;
    // Generation 3 counts its unit size in steps of 16 bytes, so 16 means units of 256 bytes.
    l.unit_field = 16;
    l.blocks.push_back({{{"aa", li::Plain(1, "t-aa")}, {"ab", li::Plain(2, "t-ab")}, {"abc", li::Plain(3, "t-abc")}}});
    // The one translation that begins with "?", which makes "abd" the only hit of the question
    // mode.
    l.blocks.push_back({{{"abd", li::Plain(5, "?unsure")}, {"ac", li::Plain(6, "t-ac")}}});
    // The low four bits of the attribute are the level, the bits above them marks: 0x24 is level 4
    // with mark 0x20, 0x47 is level 7 with mark 0x40.
    l.blocks.push_back({{{"b", li::Plain(0x24, "t-b")}, {"ba", li::Plain(0x47, "Mixed Case")}}});
    std::string path = dir.File("three.dic");
    WriteAll(path, li::Build(l));
    return path;
}

// Collects the hits of a fresh forward search in file order. The list ends at the first answer
// that is not 1, so -1 and -2 look the same here.
std::vector<std::string> Hits(Qarn& q, std::string_view text, uint32_t flags) {
    std::vector<std::string> out;
    q.StartSearch(text, flags, nullptr);
    std::string w;
    while (Step(q, &w) == 1) out.push_back(w);
    return out;
}

}  // namespace

TEST(LegacySearch, PrefixSearchEndsWhereThePrefixDoes) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(ThreeBlockFile(dir)), 0);
    // The prefix range crosses a boundary: "ab" and "abc" close the first block, "abd" opens the
    // second.
    q.StartSearch("ab", kSearchWord | kSearchAtStart, nullptr);
    std::vector<std::string> got;
    std::string w;
    int rc;
    // Inside one block a prefix search never answers 0.
    while ((rc = q.NextHit(&w, nullptr)) != -2) {
        // The loop waits for -2 alone; without this stop a lasting -1 would keep it running
        // forever.
        ASSERT_NE(rc, -1);
        if (rc == 1) got.push_back(w);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "abc", "abd"}));
    // Backwards from there: the range ends before "ab" as well.
    got.clear();
    // Running off the end leaves the search usable: it stands behind the last hit, so the first
    // step back gives "abd" again.
    while ((rc = q.PrevHit(&w, nullptr)) != -2) {
        ASSERT_NE(rc, -1);
        if (rc == 1) got.push_back(w);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"abd", "abc", "ab"}));
}

TEST(LegacySearch, AllRecordsAnswerZeroAtEveryBlockBoundary) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(ThreeBlockFile(dir)), 0);
    q.StartSearch("", kModeAll, nullptr);
    std::vector<int> answers;
    // The cap of 20 answers turns a search that never ends into a failed comparison instead of a
    // hang.
    for (int rc = 0; answers.size() < 20; ) {
        std::string w;
        rc = q.NextHit(&w, nullptr);
        answers.push_back(rc);
        if (rc == -2) break;
    }
    // Blocks of 3, 2 and 2 records, each closed by a 0. The last block gets its 0 too, before the
    // -2.
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 0, 1, 1, 0, 1, 1, 0, -2}));
}

TEST(LegacySearch, PositionAndFind) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(ThreeBlockFile(dir)), 0);
    EXPECT_EQ(q.Position("zzz"), 0);  // above every key
    // Position settles for the first word at or above the one asked for, while Find below wants
    // the exact word.
    EXPECT_EQ(q.Position("abb"), 1);
    EXPECT_EQ(q.CurrentWord(), "abc");
    EXPECT_EQ(q.Position("acz"), 1);  // past block 2's last record: block 3's first
    EXPECT_EQ(q.CurrentWord(), "b");
    // A miss must leave the caller's entry as it was, which the "keep" text shows.
    Japa untouched = Entry("keep");
    EXPECT_EQ(q.Find("abb", &untouched), 0);
    EXPECT_EQ(untouched.translation, "keep");
    EXPECT_EQ(q.Find("ac", &untouched), 1);
    EXPECT_EQ(untouched.translation, "t-ac");
}

TEST(LegacySearch, ModesOverAllRecords) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(ThreeBlockFile(dir)), 0);
    using V = std::vector<std::string>;
    // Both ends count: "ab" has level 2 and "abd" 5, while "aa" (1), "ac" (6) and "ba" (7) fall
    // outside.
    EXPECT_EQ(Hits(q, "52", kModeLevel), (V{"ab", "abc", "abd", "b"}));  // levels 2 to 5
    EXPECT_EQ(Hits(q, "", kModeMark1), (V{"b"}));
    EXPECT_EQ(Hits(q, "", kModeMark2), (V{"ba"}));
    EXPECT_EQ(Hits(q, "", kModeQuestion), (V{"abd"}));
    EXPECT_EQ(Hits(q, "ab", kSearchWord), (V{"ab", "abc", "abd"}));
    EXPECT_EQ(Hits(q, "mixed", kSearchTranslation | kSearchIgnoreCase), (V{"ba"}));
    EXPECT_EQ(Hits(q, "mixed", kSearchTranslation), V{});
    EXPECT_EQ(Hits(q, "t-a", kSearchTranslation | kSearchAtStart), (V{"aa", "ab", "abc", "ac"}));
}

TEST(LegacySearch, MoveToTheEndThenBack) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(ThreeBlockFile(dir)), 0);
    q.StartSearch("", kModeAll, nullptr);
    ASSERT_EQ(q.MoveSearch("", true, false), 0);
    std::string w;
    ASSERT_EQ(Step(q, &w, false), 1);
    EXPECT_EQ(w, "ba");
    ASSERT_EQ(Step(q, &w, false), 1);
    EXPECT_EQ(w, "b");
    // A move with one-before: the next hit is the word itself, or the first
    // word above it.
    ASSERT_EQ(q.MoveSearch("abd", false, true), 0);
    ASSERT_EQ(Step(q, &w), 1);
    EXPECT_EQ(w, "abd");
    // "abcc" sorts behind the first block's last word, so the hit has to come from the next block.
    ASSERT_EQ(q.MoveSearch("abcc", false, true), 0);
    ASSERT_EQ(Step(q, &w), 1);
    EXPECT_EQ(w, "abd");
    // Backwards over the first block to the start.
    ASSERT_EQ(q.MoveSearch("ab", false, false), 0);
    // Without one-before the search stands on "ab" itself, so a step back gives the word in front
    // of it.
    ASSERT_EQ(Step(q, &w, false), 1);
    EXPECT_EQ(w, "aa");
    EXPECT_EQ(Step(q, &w, false), -2);
}

TEST(LegacySearch, Generation3ScanGivesEveryWordAndTranslation) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.OpenReadOnly(ThreeBlockFile(dir)), 0);
    // Unlike NextHit, the scan passes block boundaries silently: a 0 between blocks would end the
    // loop early and fail the check for -2.
    q.InitScan();
    std::vector<std::pair<std::string, std::string>> got;
    std::string w, t;
    int rc;
    while ((rc = q.NextScan(&w, &t)) == 1) got.emplace_back(w, t);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"aa", "t-aa"},
                                                                    {"ab", "t-ab"},
                                                                    {"abc", "t-abc"},
                                                                    {"abd", "?unsure"},
                                                                    {"ac", "t-ac"},
                                                                    {"b", "t-b"},
                                                                    {"ba", "Mixed Case"}}));
    EXPECT_EQ(q.GetPercent(), 100);
}

TEST(LegacySearch, AChangeEndsARunningSearch) {
    TempFolder dir;
    Qarn q;
    // Opened for writing, since the test records a word in the middle of a search.
    ASSERT_EQ(q.Open(ThreeBlockFile(dir)), 0);
    q.StartSearch("", kModeAll, nullptr);
    std::string w;
    ASSERT_EQ(q.NextHit(&w, nullptr), 1);
    Japa e = Entry("new");
    ASSERT_EQ(q.Record("aab", &e), 0);
    // The search refuses to go on from a position taken before the change.
    EXPECT_EQ(q.NextHit(&w, nullptr), -1);
    // A move is enough to revive the search, with no new StartSearch. It stands on "aa", so the
    // next hit is the word just added.
    ASSERT_EQ(q.MoveSearch("aa", false, false), 0);
    ASSERT_EQ(Step(q, &w), 1);
    EXPECT_EQ(w, "aab");
}

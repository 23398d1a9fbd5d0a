/*
 * Checks bookmarks from single lines up to the whole file. A line holds leading tabs for the
 * depth, then word, time, flags and comment. TBookmarkMan turns such lines into a tree and back,
 * keeps additions made before a tree exists, and merges unsaved changes into a file that was
 * rewritten meanwhile. Its file name has to be set before anything is read or saved, and tests
 * often read back with a second manager so that the result comes from disk and not from memory.
 */
#include <gtest/gtest.h>

#include "dictionary/japa.h"
#include "foundation/time_utils.h"
#include "groups/bookmark_marks.h"
#include "history/bookmark_man.h"
#include "history/word_history.h"
#include "history_env.h"

namespace {

struct LineCase {
    const char16_t* line;
    bool item;
    int depth;
    const char* word;
    int64_t time;  // -2: about now
    int32_t flags;
    const char* comment;
};

TEST(BookmarkLine, FieldsDefaultsAndDepths) {
    // \x01 stands for an empty word, since a bare tab there would count as one more depth. Times
    // are UTC digits: 20240102030405 gives 1704164645, and without the seconds 1704164640. Too few
    // digits give 0, and an impossible date gives the current time. Flags are read up to the first
    // character that does not fit, so "-5x" is -5. Fields after the comment are dropped, and a
    // line of nothing but tabs is no item.
    const LineCase cases[] = {
        {u"\t\x01\t0\t32\t", true, 1, "", 0, 32, ""},
        {u"apple\t20240102030405\t-5x\tnote\textra", true, 0, "apple", 1704164645, -5, "note"},
        {u"\t\tdeep\t202401020304", true, 2, "deep", 1704164640, 0, ""},
        {u"w\t20240230000000\t0\t", true, 0, "w", -2, 0, ""},  // 30 February
        {u"w\t2024\t+7", true, 0, "w", 0, 7, ""},
        {u"w\t\t\tc", true, 0, "w", 0, 0, "c"},
        {u"\t\t\t", false, 0, "", 0, 0, ""},
        {u"", false, 0, "", 0, 0, ""},
    };
    for (const LineCase& c : cases) {
        TBookmarkItem item;
        int depth = -1;
        ASSERT_EQ(ParseBookmarkLine(c.line, &depth, &item), c.item) << __tnstrW(c.line).ToUtf8();
        // For a line that is no item the remaining columns of the case carry no meaning.
        if (!c.item) continue;
        EXPECT_EQ(depth, c.depth);
        EXPECT_EQ(item.word.ToUtf8(), c.word);
        if (c.time == -2) EXPECT_NEAR(static_cast<double>(item.time), static_cast<double>(GetUnixTime64(nullptr)), 5);
        else EXPECT_EQ(item.time, c.time);
        EXPECT_EQ(item.flags, c.flags);
        EXPECT_EQ(item.comment.ToUtf8(), c.comment);
    }
    TBookmarkItem empty(u"", 0, 32, u"");
    EXPECT_EQ(MakeBookmarkLine(empty, 1).ToUtf8(), "\t\x01\t0\t32\t");
    TBookmarkItem tabbed(u"a\tb", 1704164645, -1, u"x\ny");
    // A tab or line break inside a field would split the record, so each is written as a space.
    EXPECT_EQ(MakeBookmarkLine(tabbed, 0).ToUtf8(), "a b\t20240102030405\t-1\tx y");
}

class BookmarkTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        marks_.SetFileName(u"Bookmark.txt");
    }
    std::string Path() { return Work("Bookmark.txt"); }
    // word/depth/mark of every item, in pre-order.
    static std::string Shape(const TBookmarkItems* items, int depth = 0) {
        std::string out;
        // A missing list ends the loop at once, so leaves and a tree that was never read both give
        // an empty string.
        for (int i = 0; items && i < items->Count(); ++i) {
            TBookmarkItem* it = items->Item(i);
            // One '>' per level, then the word, then '*' if marked. An empty word at depth 2 shows
            // as ">>" alone.
            out += std::string(static_cast<size_t>(depth), '>') + it->word.ToUtf8() + (it->marked() ? "*" : "") + " ";
            out += Shape(it->children, depth + 1);
        }
        return out;
    }
    TBookmarkMan marks_;
};

TEST_F(BookmarkTest, ATreeSurvivesSaveAndLoad) {
    EXPECT_EQ(marks_.GetFileName().ToUtf8(), Path());
    // Flag 32 is the mark. The item with the empty word has flag 1 and must come out without a
    // star.
    Put(Path(), "top\t20240102030405\t32\tfirst\r\n\tchild\t0\t0\t\r\n\t\t\x01\t0\t1\tdeep\r\n\tsecond\t0\t32\t\r\nnext\t0\t0\t\r\n");
    ASSERT_TRUE(marks_.Load());
    std::string shape = Shape(marks_.tree());
    EXPECT_EQ(shape, "top* >child >> >second* next ");
    marks_.SetModified(true);
    ASSERT_EQ(marks_.Save(), 1);
    TBookmarkMan again;
    again.SetFileName(W(Path()).c_str());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(Shape(again.tree()), shape);
    TBookmarkItem* top = again.tree()->Item(0);
    EXPECT_EQ(top->time, 1704164645);
    EXPECT_EQ(top->comment.ToUtf8(), "first");
    EXPECT_TRUE(top->children->Item(0)->children->Item(0)->word.IsEmpty());
    // The file comes back byte for byte, including the \x01 placeholder and the line ends.
    EXPECT_EQ(Bytes(Path()), "top\t20240102030405\t32\tfirst\r\n\tchild\t0\t0\t\r\n\t\t\x01\t0\t1\tdeep\r\n"
                             "\tsecond\t0\t32\t\r\nnext\t0\t0\t\r\n");
}

TEST_F(BookmarkTest, DepthsBuildTheTreeWithoutRecursionAndWithABound) {
    struct DepthCase {
        const char* file;
        const char* shape;
    };
    // A line without a parent is dropped. A jump over several depths opens one level only, and
    // stepping back goes by the difference to the line before: b and c at depth 2 sit on level 1,
    // so d at depth 1 moves up to level 0. A step back larger than the current level stops at the
    // top.
    const DepthCase cases[] = {
        {"\tlost\t0\t0\t\r\na\t0\t0\t\r\n", "a "},
        {"a\t0\t0\t\r\n\t\tb\t0\t0\t\r\n\t\tc\t0\t0\t\r\n\td\t0\t0\t\r\n", "a >b >c d "},
        {"a\t0\t0\t\r\n\tb\t0\t0\t\r\n\t\t\tc\t0\t0\t\r\n\t\td\t0\t0\t\r\n", "a >b >>c >d "},
        {"a\t0\t0\t\r\n\t\tb\t0\t0\t\r\n\t\tc\t0\t0\t\r\ne\t0\t0\t\r\n", "a >b >c e "},
    };
    for (const DepthCase& c : cases) {
        Put(Path(), c.file);
        TBookmarkMan m;
        m.SetFileName(W(Path()).c_str());
        ASSERT_TRUE(m.Load());
        EXPECT_EQ(Shape(m.tree()), c.shape) << c.file;
    }
    // 1,000 levels: the reader stops opening levels at 256.
    std::string deep;
    for (int d = 0; d < 1000; ++d) deep += std::string(static_cast<size_t>(d), '\t') + "w\t0\t0\t\r\n";
    Put(Path(), deep);
    TBookmarkMan m;
    m.SetFileName(W(Path()).c_str());
    ASSERT_TRUE(m.Load());
    int levels = 0;
    const TBookmarkItems* items = m.tree();
    const TBookmarkItems* deepest = items;
    // Follows the first child down. The levels past the bound are not nested but lie side by side
    // in the last list.
    while (items && items->Count()) {
        ++levels;
        deepest = items;
        items = items->Item(0)->children;
    }
    // Depths 0 to 256 make 257 levels. The lines of depth 256 to 999 all share the last one, which
    // is 744 items.
    EXPECT_EQ(levels, 257);
    EXPECT_EQ(deepest->Count(), 1000 - 256);
    m.SetModified(true);
    EXPECT_EQ(m.Save(), 1);  // the writer walks it without recursion too
}

TEST_F(BookmarkTest, AddsWithoutATreeWaitAndJoinTheTreeAtTheNextRead) {
    TBookmarkItem* item = marks_.Add(u"pending", true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(marks_.tree(), nullptr);
    EXPECT_TRUE(marks_.modified());
    ASSERT_TRUE(marks_.Load());
    EXPECT_EQ(Shape(marks_.tree()), "pending* ");
    EXPECT_EQ(marks_.SaveIfModified(), 1);
    EXPECT_EQ(marks_.pending_count(), 0u);
    EXPECT_EQ(Lines(Path()).size(), 1u);
    // Reading once more must not join the saved item a second time.
    ASSERT_TRUE(marks_.Load());
    EXPECT_EQ(Shape(marks_.tree()), "pending* ");
}

TEST_F(BookmarkTest, MarksFindContainsAndWords) {
    Put(Path(), "w\t0\t0\t\r\nx\t0\t0\t\r\n\tw\t0\t0\t\r\n\ty\t0\t32\t\r\nw\t0\t0\t\r\n\tz\t0\t0\t\r\n");
    // Find() asks for a marked word, Contains() for any. No Load() comes first, so the lookups
    // read the file themselves.
    EXPECT_FALSE(marks_.Find(u"w"));
    EXPECT_TRUE(marks_.Contains(u"w"));
    // An unknown word changes nothing, so the file must not be written because of it.
    marks_.SetBookmark(u"nobody", false);
    EXPECT_FALSE(marks_.modified());
    // The word stands in three places, and the mark goes to all of them, nested ones included.
    marks_.SetBookmark(u"w", true);
    EXPECT_TRUE(marks_.modified());
    EXPECT_EQ(Shape(marks_.tree()), "w* x >w* >y* w* >z ");
    EXPECT_TRUE(marks_.Find(u"w"));
    tnstrW_vec all, marked;
    marks_.GetWords(all, false);
    marks_.GetWords(marked, true);
    EXPECT_EQ(all.Count(), 4);  // w x y z, each once, z below the second w
    EXPECT_EQ(__tnstrW(all.Text(3)).ToUtf8(), "z");
    EXPECT_EQ(marked.Count(), 2);
    TWordHistory list;
    marks_.CollectBookmarkWords(list, false, false);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(0)->text.ToUtf8(), "w");
    // The list has one entry per word, and its count is the number of places the word was found
    // in.
    EXPECT_EQ(list.Item(0)->count, 3);
    TWordHistory reversed;
    marks_.CollectBookmarkWords(reversed, true, true);
    EXPECT_EQ(reversed.Item(0)->text.ToUtf8(), "z");
}

TEST_F(BookmarkTest, AReloadAfterAnotherProgramKeepsTheUnsavedChanges) {
    Put(Path(), "a\t0\t0\t\r\nb\t0\t0\t\r\n");
    ASSERT_TRUE(marks_.Load());
    marks_.SetBookmark(u"a", true);
    marks_.Add(u"added", false);
    // Another program rewrites the file (a later time).
    Put(Path(), "a\t0\t0\t\r\nc\t0\t0\t\r\n");
    std::filesystem::last_write_time(Path(), std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_TRUE(marks_.IsFileChanged());
    ASSERT_TRUE(marks_.Load());
    // The new file is the base: b is gone and c is there. The unsaved mark on a and the added word
    // are then applied on top.
    EXPECT_EQ(Shape(marks_.tree()), "a* c added ");
    EXPECT_EQ(marks_.SaveIfModified(), 1);
    EXPECT_EQ(Lines(Path()).size(), 3u);
}

TEST_F(BookmarkTest, TheFinderAndTheDialogsOverride) {
    Put(Path(), "kept\t0\t32\t\r\n");
    // The finder is shared by the whole program and points at this fixture's member, so the
    // previous one is put back below.
    TBookmarkFinder* previous = SetBookmarkFinder(&marks_);
    Japa entry;
    entry.attribute = 0;
    MarkBookmarkedEntry(u"kept", entry);
    EXPECT_EQ(entry.attribute & 0x20, 0x20);
    // The entry still carries the flag from the call before, so this shows that an unmarked word
    // clears it.
    MarkBookmarkedEntry(u"other", entry);
    EXPECT_EQ(entry.attribute & 0x20, 0);
    SetBookmarkFinder(previous);

    struct Recorder : TBookmarkUI {
        std::string* log;
        explicit Recorder(std::string* l) : log(l) {}
        ~Recorder() override { *log += "gone "; }
        void SetBookmark(const char16_t* w, bool on) override { *log += "set " + __tnstrW(w).ToUtf8() + " "; }
        TBookmarkItem* Add(const char16_t* w, bool) override {
            *log += "add ";
            return nullptr;
        }
        bool Find(const char16_t*) override {
            *log += "find ";
            return true;
        }
        void Sync() override { *log += "sync "; }
    };
    // marks_ outlives this local string, and the recorder writes to it when destroyed. The UI
    // therefore has to be taken off before the test ends.
    std::string log;
    marks_.SetUI(new Recorder(&log));
    marks_.SetBookmark(u"w", true);
    marks_.Add(u"w", true);
    EXPECT_TRUE(marks_.Find(u"nothing"));
    EXPECT_TRUE(marks_.Contains(u"kept"));  // syncs, then its own tree
    // With a UI set, changes go to the UI alone and the manager's own tree stays unmodified.
    EXPECT_FALSE(marks_.modified());
    // The manager owns the UI: replacing it destroys the recorder, which adds the final "gone".
    marks_.SetUI(nullptr);
    EXPECT_EQ(log, "set w add find sync gone ");
}

TEST_F(BookmarkTest, CodesAndMarks) {
    struct CodeCase {
        int code;
        bool bom;
        std::string start;
    };
    // Each case names the bytes the file must begin with: the byte order mark if one is asked for,
    // otherwise the word's own first character in UTF-8.
    for (CodeCase c : {CodeCase{65001, false, "日"}, CodeCase{0, true, "\xFF\xFE"}, CodeCase{1201, true, "\xFE\xFF"},
                       CodeCase{65001, true, "\xEF\xBB\xBF"}}) {
        SetCode(c.code, c.bom);
        TBookmarkMan m;
        m.SetFileName(W(Path()).c_str());
        // Without this the manager would meet the file of the previous case, stored in another
        // encoding.
        std::filesystem::remove(Path());
        m.Add(u"日本", true);
        ASSERT_EQ(m.SaveIfModified(), 1);
        EXPECT_EQ(Bytes(Path()).substr(0, c.start.size()), c.start);
        TBookmarkMan back;
        back.SetFileName(W(Path()).c_str());
        EXPECT_TRUE(back.Find(u"日本")) << c.code;
    }
}

}  // namespace

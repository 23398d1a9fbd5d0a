/*
 * Tests the bookmark store on a real file in a profile folder made anew for each fixture test. The
 * fixture opens the store first, and a test may then write the file directly, so the store has to
 * answer from the file as it stands at each call. Changes are compared with the whole expected
 * file, its time fields masked by Shown. Further tests cover the escapes, files of another form, a
 * closed store, failing writes, and two helpers that need no file.
 */
#include "popup/ps_bookmark.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "foundation/file_io.h"
#include "groups/search_profile.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

// Style and colour keep the defaults of TPSBMItem, which the expected files show as 0 and 0.
TPSBMItem Item(int position, int length = 1, const char16_t* text = u"x", const char16_t* comment = u"") {
    TPSBMItem item;
    item.position = position;
    item.length = length;
    item.text = text;
    item.comment = comment;
    return item;
}

// The store is reached through free functions, so the fixture holds just the profile and the path
// of the file.
class BookmarkStore : public ::testing::Test {
protected:
    // The profile comes first, since its folder holds the bookmark file. The text settings are
    // written before the store is opened; with TextFileBOM at 0 a new file starts directly with
    // the path, as the expected texts do.
    void SetUp() override {
        profile_ = std::make_unique<FreshProfile>();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
        file_ = profile_->folder + "/PSBookmark.txt";
        OpenPSBookmark(Utf8ToU16(file_).c_str());
    }
    // The store is closed while the folder of its file still belongs to a live profile.
    void TearDown() override {
        ClosePSBookmark();
        profile_.reset();
    }
    // Replaces the file behind the open store's back; the temporary stream is closed at the end of
    // the statement, so the next call sees all of the text.
    void Put(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
    std::string Bytes() const {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The file with every 12-digit time field written as "T".
    std::string Shown() const {
        // Splits at tabs and line feeds but copies each separator, so "\t202401010000\t7\n"
        // becomes "\tT\t7\n". Masking makes the result independent of the clock, and so it can't
        // tell an old time from a new one.
        const std::string bytes = Bytes();
        std::string out;
        size_t start = 0;
        for (;;) {
            const size_t end = bytes.find_first_of("\t\n", start);
            const std::string field = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The test goes by form alone: a text or comment of exactly twelve digits would be
            // masked too.
            const bool stamp = field.size() == 12 && field.find_first_not_of("0123456789") == std::string::npos;
            out += stamp ? "T" : field;
            // The piece after the last separator is added before returning, so a file without a
            // final line feed isn't cut short.
            if (end == std::string::npos) return out;
            out += bytes[end];
            start = end + 1;
        }
    }
    std::unique_ptr<FreshProfile> profile_;
    std::string file_;
};

// A line that starts with a path opens a section: path, time, position and optional extra text. A
// line that starts with a tab is an item of the section above it: time, position, length, style,
// colour, text and comment. The items stand in rising order of position.
const char kTwoFiles[] =
    "/a.txt\t202401010000\t7\n"
    "\t202401010000\t10\t1\t0\t0\tp\t\n"
    "\t202401010000\t30\t1\t0\t0\tq\t\n"
    "/b.txt\t202401010000\t0\n"
    "\t202401010000\t5\t1\t0\t0\tr\t\n";

// The change is a function because the parameters are built before any fixture has opened the
// store; it has to run inside the test body.
struct UpdateCase {
    const char* name;
    const char* before;  // null: no bookmark file
    std::function<bool()> change;
    const char* after;
};

class BookmarkUpdates : public BookmarkStore, public ::testing::WithParamInterface<UpdateCase> {};

// The file is put in place after SetUp has opened the store. With a null `before` the change
// itself must create the file.
TEST_P(BookmarkUpdates, RewriteTheFileAsExpected) {
    if (GetParam().before) Put(GetParam().before);
    EXPECT_TRUE(GetParam().change());
    EXPECT_EQ(Shown(), GetParam().after);
}

// The position identifies an item within its section. In /a.txt, which holds 10 and 30, an item at
// 30 replaces "q", one at 20 goes between the two, and one at 99 goes last but still before the
// line of /b.txt. An unknown path gets a new section at the end of the file. Blank lines are
// dropped on a rewrite, while a line that can't be understood, such as "pathless", is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkUpdates,
    ::testing::Values(
        UpdateCase{"NewFileGetsSectionAndItem", nullptr,
                   [] { return PSBookmarkPutItem(u"/n.txt", Item(4)); }, "/n.txt\tT\t0\n\tT\t4\t1\t0\t0\tx\t\n"},
        UpdateCase{"NewSectionIsAppended", kTwoFiles, [] { return PSBookmarkPutItem(u"/c.txt", Item(1)); },
                   "/a.txt\tT\t7\n\tT\t10\t1\t0\t0\tp\t\n\tT\t30\t1\t0\t0\tq\t\n/b.txt\tT\t0\n"
                   "\tT\t5\t1\t0\t0\tr\t\n/c.txt\tT\t0\n\tT\t1\t1\t0\t0\tx\t\n"},
        UpdateCase{"SamePositionReplaces", kTwoFiles, [] { return PSBookmarkPutItem(u"/a.txt", Item(30, 2, u"new")); },
                   "/a.txt\tT\t7\n\tT\t10\t1\t0\t0\tp\t\n\tT\t30\t2\t0\t0\tnew\t\n/b.txt\tT\t0\n"
                   "\tT\t5\t1\t0\t0\tr\t\n"},
        UpdateCase{"BetweenTwoIsInserted", kTwoFiles, [] { return PSBookmarkPutItem(u"/a.txt", Item(20)); },
                   "/a.txt\tT\t7\n\tT\t10\t1\t0\t0\tp\t\n\tT\t20\t1\t0\t0\tx\t\n\tT\t30\t1\t0\t0\tq\t\n"
                   "/b.txt\tT\t0\n\tT\t5\t1\t0\t0\tr\t\n"},
        UpdateCase{"LastGoesBeforeTheNextSection", kTwoFiles, [] { return PSBookmarkPutItem(u"/a.txt", Item(99)); },
                   "/a.txt\tT\t7\n\tT\t10\t1\t0\t0\tp\t\n\tT\t30\t1\t0\t0\tq\t\n\tT\t99\t1\t0\t0\tx\t\n"
                   "/b.txt\tT\t0\n\tT\t5\t1\t0\t0\tr\t\n"},
        UpdateCase{"DeleteOfAMissingPositionKeepsTheItems", kTwoFiles,
                   [] { return PSBookmarkDeleteItem(u"/a.txt", Item(20)); },
                   "/a.txt\tT\t7\n\tT\t10\t1\t0\t0\tp\t\n\tT\t30\t1\t0\t0\tq\t\n/b.txt\tT\t0\n"
                   "\tT\t5\t1\t0\t0\tr\t\n"},
        UpdateCase{"DeleteRemovesOnlyThatItem", kTwoFiles, [] { return PSBookmarkDeleteItem(u"/a.txt", Item(10)); },
                   "/a.txt\tT\t7\n\tT\t30\t1\t0\t0\tq\t\n/b.txt\tT\t0\n\tT\t5\t1\t0\t0\tr\t\n"},
        UpdateCase{"FileInfoReplacesOnlyTheSectionLine", kTwoFiles,
                   [] { return PSBookmarkPutFileInfo(u"/a.txt", 5, nullptr); },
                   "/a.txt\tT\t5\n\tT\t10\t1\t0\t0\tp\t\n\tT\t30\t1\t0\t0\tq\t\n/b.txt\tT\t0\n"
                   "\tT\t5\t1\t0\t0\tr\t\n"},
        UpdateCase{"BlankLinesGo", "\n/a.txt\t202401010000\t1\n\n\tpathless\n\t202401010000\t3\n",
                   [] { return PSBookmarkPutFileInfo(u"/z.txt", 2, u"ex tra"); },
                   "/a.txt\tT\t1\n\tpathless\n\tT\t3\n/z.txt\tT\t2\tex tra\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing to delete counts as success, but reading items without a file answers false.
TEST_F(BookmarkStore, DeleteWithoutABookmarkFileIsDoneAndWritesNothing) {
    EXPECT_TRUE(PSBookmarkDeleteItem(u"/a.txt", Item(1)));
    EXPECT_FALSE(std::filesystem::exists(file_));
    std::vector<TPSBMItem> items;
    EXPECT_FALSE(PSBookmarkGetItems(u"/a.txt", items));
}

TEST_F(BookmarkStore, TextIsCutAtFortyAndCommentsRoundTrip) {
    // One unit over the limit, against the forty b's below that just fit.
    const std::u16string text41(41, u'a');
    ASSERT_TRUE(PSBookmarkPutItem(u"/a.txt", Item(1, 41, text41.c_str(), u"one\ntwo\tthree\rfour")));
    ASSERT_TRUE(PSBookmarkPutItem(u"/a.txt", Item(2, 40, std::u16string(40, u'b').c_str())));
    // Typed backslash sequences come back as typed.
    ASSERT_TRUE(PSBookmarkPutItem(u"/a.txt", Item(3, 4, uR"(c:\t\n)", uR"(x\\y\)")));
    std::vector<TPSBMItem> items;
    ASSERT_TRUE(PSBookmarkGetItems(u"/a.txt", items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, std::u16string(40, u'a'));
    // Line feed and tab survive, while the carriage return is dropped: "three\rfour" comes back as
    // "threefour".
    EXPECT_EQ(items[0].comment, u"one\ntwo\tthreefour");
    EXPECT_EQ(items[1].text, std::u16string(40, u'b'));
    EXPECT_EQ(items[2].text, uR"(c:\t\n)");
    EXPECT_EQ(items[2].comment, uR"(x\\y\)");
    // In the file a line feed and a tab are a backslash and a letter, since the raw characters
    // would end the line or the field.
    EXPECT_NE(Bytes().find("one\\ntwo\\tthreefour"), std::string::npos);
}

TEST_F(BookmarkStore, ReadsFilesOfTheOlderFormAndSkipsWhatIsMissing) {
    // A backslash before another letter goes with it; a final one goes;
    // missing numbers read 0, a non-number 0, a signed number as signed.
    Put("/a.txt\t202401010000\t-12\textra\ttabbed\n"
        "\t202401010000\t5\tzz\t+2\n"
        "\t202401010000\t8\t1\t0\t255\ta\\qb\\\tc\\\\d\\\n"
        "/a.txt\t202401010000\t99\n\t202401010000\t77\n");
    int32_t position = 0;
    std::u16string extra;
    ASSERT_TRUE(PSBookmarkGetFileInfo(u"/a.txt", &position, &extra));
    EXPECT_EQ(position, -12);
    // Whatever follows the position is one extra text, tabs included.
    EXPECT_EQ(extra, u"extra\ttabbed");
    std::vector<TPSBMItem> items;
    ASSERT_TRUE(PSBookmarkGetItems(u"/a.txt", items));
    ASSERT_EQ(items.size(), 2u);  // only the first section counts
    EXPECT_EQ(items[0].position, 5);
    // "zz" isn't a number and reads 0, while "+2" in the next field reads 2 as the style. The
    // fields after it are absent, so the text is empty.
    EXPECT_EQ(items[0].length, 0);
    EXPECT_EQ(items[0].style, 2);
    EXPECT_EQ(items[0].text, u"");
    EXPECT_EQ(items[1].colour, 255);
    // In the text "a\qb\" the pair "\q" and the final backslash go, leaving "ab". In the comment
    // the doubled backslash becomes a single one.
    EXPECT_EQ(items[1].text, u"ab");
    EXPECT_EQ(items[1].comment, u"c\\d");
    std::vector<std::u16string> files;
    ASSERT_TRUE(PSBookmarkGetFiles(files));
    EXPECT_EQ(files, (std::vector<std::u16string>{u"/a.txt", u"/a.txt"}));
    // Paths are compared exactly.
    EXPECT_TRUE(PSBookmarkGetFileInfo(u"/A.txt", &position, nullptr));
    // An unknown path isn't an error once there is a file: the answer is true and the old -12 is
    // overwritten with 0.
    EXPECT_EQ(position, 0);
}

TEST_F(BookmarkStore, AClosedStoreAnswersFalse) {
    ClosePSBookmark();
    std::vector<TPSBMItem> items;
    std::vector<std::u16string> files;
    // Starts at 3 so that the check for 0 below proves that the output is reset even when the call
    // answers false.
    int32_t position = 3;
    EXPECT_FALSE(PSBookmarkPutItem(u"/a.txt", Item(1)));
    EXPECT_FALSE(PSBookmarkDeleteItem(u"/a.txt", Item(1)));
    EXPECT_FALSE(PSBookmarkPutFileInfo(u"/a.txt", 1, nullptr));
    EXPECT_FALSE(PSBookmarkGetItems(u"/a.txt", items));
    EXPECT_FALSE(PSBookmarkGetFileInfo(u"/a.txt", &position, nullptr));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(PSBookmarkGetFiles(files));
    EXPECT_EQ(PSBookmarkGetFileName(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file_));
}

// A save can fail while writing, while flushing or while renaming. That a failed rename fails the
// save shows that the new content is first written under another name.
TEST_F(BookmarkStore, AFailedWriteAnswersFalseAndKeepsTheFile) {
    Put(kTwoFiles);
    for (FileOp op : {FileOp::Write, FileOp::Flush, FileOp::Rename}) {
        FaultInjectingFileIo faults;
        faults.Arm(op, 1, ENOSPC, true);
        // Declared after `faults`, so it is destroyed first and the injected object outlives its
        // use.
        ScopedFileIo scoped(&faults);
        EXPECT_FALSE(PSBookmarkPutItem(u"/a.txt", Item(20))) << static_cast<int>(op);
    }
    // Compared once after all three rounds, as each round starts from the file that the one before
    // must have left alone. The loop below checks that no temporary file stays behind.
    EXPECT_EQ(Bytes(), kTwoFiles);
    for (const auto& entry : std::filesystem::directory_iterator(profile_->folder))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(BookmarkFindIndex, FindsTheItemAtOrBefore) {
    std::vector<TPSBMItem> items(3);
    items[0].position = 10;
    items[1].position = 20;
    items[2].position = 30;
    const std::pair<int, int> cases[] = {{20, 1}, {25, 1}, {5, 0}, {10, 0}, {35, 2}, {30, 2}};
    // 25 lies between 20 and 30 and gives index 1. A position before the first item gives 0, not
    // -1; -1 is kept for an empty list.
    for (auto [position, index] : cases) EXPECT_EQ(PSBookmarkFindIndex(position, items), index) << position;
    EXPECT_EQ(PSBookmarkFindIndex(5, {}), -1);
}

TEST(BookmarkColour, SwapRedBlueKeepsGreenAndTheTopByte) {
    // Of the bytes 12 34 56 78, the second and the last change places.
    EXPECT_EQ(SwapRedBlue(0x12345678u), 0x12785634u);
    EXPECT_EQ(SwapRedBlue(0x00FF0000u), 0x000000FFu);
}

}  // namespace

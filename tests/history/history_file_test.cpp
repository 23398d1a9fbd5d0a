/*
 * Checks history line parsing and the file rewrites of THistoryFile against exact bytes on disk.
 * Most file tests put known bytes in the fresh profile's working folder, make a call, then compare
 * the file with what should be left. The fixture's file_ is built before SetUp has made the
 * profile, so its bare name has to be resolved when it is used, not when it is given. The text
 * code set in the profile decides the encoding of a rewrite, which is why the import test switches
 * it halfway.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>

#include "foundation/file_io.h"
#include "history/history_file.h"
#include "history/que_history.h"
#include "history_env.h"
#include "platform/temp_home.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

std::vector<std::string> Pieces(const char16_t* text) {
    tnstrW_vec list;
    SplitString(list, text, u"\t");
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(__tnstrW(list.Text(i)).ToUtf8());
    return out;
}

struct SplitCase {
    const char16_t* text;
    std::vector<std::string> pieces;
};

// Only an empty piece after the last tab is dropped, and only that one: "a\t\t" still gives "a"
// and one empty piece, and a lone tab gives one empty piece while an empty text gives none.
TEST(SplitString, KeepsInnerAndFirstEmptyPiecesButNoTrailingOne) {
    const SplitCase cases[] = {
        {u"a\t\tb", {"a", "", "b"}}, {u"a\t", {"a"}},       {u"", {}},
        {u"\ta", {"", "a"}},         {u"a", {"a"}},         {u"\t", {""}},
        {u"a\tb\t", {"a", "b"}},     {u"a\t\t", {"a", ""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(Pieces(c.text), c.pieces) << __tnstrW(c.text).ToUtf8();
}

TEST(ParseHistoryLine, ReadsWordStampAndSourceAndLeavesMissingPiecesAlone) {
    __tnstrW word, source(u"kept");
    int64_t time = 99;
    // The stamp is read as UTC: midnight of that day is 1704153600, and 3 hours 4 minutes add
    // 11040 seconds, giving 1704164640.
    ParseHistoryLine(u"apple\t202401020304\thttps://example.org/a", &word, &source, &time);
    EXPECT_EQ(word.ToUtf8(), "apple");
    EXPECT_EQ(time, 1704164640);  // 2 January 2024, 03:04:00 UTC
    EXPECT_EQ(source.ToUtf8(), "https://example.org/a");

    // Both values are set again so that a line without tabs shows what happens to them: a missing
    // piece leaves the caller's value, so callers must preset it.
    source = u"kept";
    time = 99;
    ParseHistoryLine(u"pear", &word, &source, &time);
    EXPECT_EQ(word.ToUtf8(), "pear");
    EXPECT_EQ(time, 99);
    EXPECT_EQ(source.ToUtf8(), "kept");

    ParseHistoryLine(u"w\t20240102", nullptr, nullptr, &time);
    EXPECT_EQ(time, 1704153600);  // a date alone is its midnight
    // A stamp that is present but names no real day sets the time to 0, unlike a missing one,
    // which left 99 in place above. Null outputs are simply skipped.
    ParseHistoryLine(u"w\t20240230", nullptr, nullptr, &time);
    EXPECT_EQ(time, 0);

    __tnstrW line = MakeHistoryLine(u"word", u"");
    std::string text = line.ToUtf8();
    // The stamp is not passed in, so only its twelve-character length is checked. An empty source
    // adds no second tab.
    ASSERT_EQ(text.size(), 4 + 1 + 12u);
    EXPECT_EQ(text.substr(0, 5), "word\t");
}

class HistoryFileTest : public HistoryTest {
protected:
    std::string Path() { return Work("History.txt"); }
    THistoryFile file_{u"History.txt"};
};

TEST_F(HistoryFileTest, BareNameLivesInTheWorkingFolderAndPathsStayAsGiven) {
    EXPECT_EQ(file_.GetFileName().ToUtf8(), Path());
    file_.SetFileName(u"/elsewhere/h.txt");
    EXPECT_EQ(file_.GetFileName().ToUtf8(), "/elsewhere/h.txt");
}

// What a filter answers per line: 0 keeps it, 1 drops it, and a negative value drops it and ends
// the filtering, so all later lines stay.
int KeepAll(const char16_t*, DELETEWORDPARAM*) { return 0; }
int DropB(const char16_t* line, DELETEWORDPARAM*) { return line[0] == u'b' ? 1 : 0; }
int DropFirstB(const char16_t* line, DELETEWORDPARAM*) { return line[0] == u'b' ? -1 : 0; }

TEST_F(HistoryFileTest, DeletionRewritesOnlyWhenALineGoes) {
    const std::string original = "a\r\n\r\nb1\r\nc\r\n\r\nb2\r\n";
    Put(Path(), original);
    // The result counts the non-empty lines kept, here a, b1, c and b2. It is not the number
    // deleted, so a run that drops nothing does not answer 0.
    EXPECT_EQ(file_.DeleteWords(KeepAll, nullptr), 4);
    EXPECT_EQ(Bytes(Path()), original);  // empty lines included

    // b1 goes and b2 stays although it matches too, because -1 ended the filtering.
    EXPECT_EQ(file_.DeleteWords(DropFirstB, nullptr), 3);
    EXPECT_EQ(Lines(Path()), (std::vector<std::string>{"a", "c", "b2"}));  // empty lines went too

    Put(Path(), original);
    DELETEWORDPARAM param;
    EXPECT_EQ(file_.DeleteWords(DropB, &param), 2);
    EXPECT_EQ(Lines(Path()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(param.last_kept.ToUtf8(), "c");
    // The size is that of the file as it was read, 18 bytes here, not the 6 bytes left after the
    // rewrite.
    EXPECT_EQ(param.size, static_cast<int64_t>(original.size()));
    EXPECT_EQ(file_.DeleteWords(DropB, nullptr), 2);  // nothing left to drop

    std::filesystem::remove(Path());
    // A missing file answers -1, which keeps it apart from a file with no lines left.
    EXPECT_EQ(file_.DeleteWords(DropB, nullptr), -1);
}

TEST_F(HistoryFileTest, DirectSaveOffKeepsABackupOfTheOldFile) {
    AppProfile().WriteInteger(u"History", u"DirectSave", 0);
    Put(Path(), "a\r\nb\r\n");
    EXPECT_EQ(file_.DeleteWords(DropB, nullptr), 1);
    EXPECT_EQ(Bytes(Path()), "a\r\n");
    EXPECT_EQ(Bytes(Path() + ".bak"), "a\r\nb\r\n");
}

TEST_F(HistoryFileTest, ImportPutsTheSourceFirstAndConvertOnlyReencodesOnlyAnotherCode) {
    Put(Path(), "old\r\n");
    Put(Work("older.txt"), "first\r\nsecond\r\n");
    // A source that cannot be read must fail before the history itself is touched.
    EXPECT_FALSE(file_.Import(W(Work("missing.txt")).c_str(), false));
    EXPECT_EQ(Bytes(Path()), "old\r\n");
    EXPECT_TRUE(file_.Import(W(Work("older.txt")).c_str(), false));
    EXPECT_EQ(Lines(Path()), (std::vector<std::string>{"first", "second", "old"}));

    // Already UTF-8: nothing to do.
    EXPECT_FALSE(file_.Import(file_.GetFileName().c_str(), true));
    // Code 0 is UTF-16 little-endian, so the UTF-8 file now differs from the setting and the same
    // call has work to do.
    SetCode(0, true);
    EXPECT_TRUE(file_.Import(file_.GetFileName().c_str(), true));
    std::string bytes = Bytes(Path());
    ASSERT_GE(bytes.size(), 4u);
    // The literal is split because "\xFEf" would be read as one hex escape, and the length is
    // given because the text holds a zero byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE" "f\0", 4));
    EXPECT_EQ(file_.CountLines(), 3);
}

TEST_F(HistoryFileTest, ALeftoverScratchFileGoesAtTheNextRewrite) {
    Put(Path(), "a\r\nb\r\n");
    // Only names with both the history file's prefix and the .tmp ending count as scratch; the
    // .keep file shares the prefix and must survive.
    Put(Work(".History.txt.0badf00d.tmp"), "half");
    Put(Work(".History.txt.keep"), "other");
    EXPECT_EQ(file_.DeleteWords(DropB, nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(Work(".History.txt.0badf00d.tmp")));
    EXPECT_TRUE(std::filesystem::exists(Work(".History.txt.keep")));
}

TEST_F(HistoryFileTest, ATornLastLineGetsItsEndBeforeTheNextAppend) {
    struct TornCase {
        int code;
        std::string before;
        std::string after;
    };
    // In the UTF-16 cases the last byte is half a code unit. It is cut off before the line end is
    // added: 11 bytes lose 1 and gain 4, making 14. Explicit lengths keep the zero bytes in the
    // strings. A file that is empty or already ends its line stays unchanged and still counts as
    // success.
    const TornCase cases[] = {
        {65001, "abc\r\nde", "abc\r\nde\r\n"},
        {65001, "abc\r\n", "abc\r\n"},
        {0, std::string("\xFF\xFE" "a\0\r\0\n\0b\0c", 11), std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0", 14)},
        {1201, std::string("\xFE\xFF\0a\0", 5), std::string("\xFE\xFF\0a\0\r\0\n", 8)},
        {65001, "", ""},
    };
    for (const TornCase& c : cases) {
        Put(Path(), c.before);
        EXPECT_TRUE(MendTornLastLine(W(Path()).c_str(), c.code));
        EXPECT_EQ(Bytes(Path()), c.after) << c.code;
    }
}

}  // namespace

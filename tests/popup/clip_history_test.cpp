// The clipboard history over real files in a private profile: the record
// format, what is recorded, compaction, the list with its templates, and
// removal.
#include <gtest/gtest.h>

#include <filesystem>

#include "history/history_env.h"
#include "popup/clip_history.h"

namespace {

// Exercises the clipboard history through its files, then two text helpers that need none. The
// history tests queue texts with Record, write them with Save, and compare the raw lines of the
// file with the list read back, since the two differ: the file can hold duplicates and escaped
// lines that the list folds away. Settings go through the profile. The last two tests call
// template expansion and word splitting directly on literals. Texts given as narrow strings are
// widened byte by byte, so they must stay ASCII.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Expects the read to succeed, so a test with no history file has to call ReadList itself.
// Templates, when present, come back at the front of the same list.
std::vector<std::string> ListOf(TClipHistory& history, int* templates = nullptr) {
    tnstrW_vec list;
    EXPECT_TRUE(history.ReadList(list, nullptr, templates));
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(__tnstrW(list.Text(i)).ToUtf8());
    return out;
}

class ClipHistoryTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 1);
        // Writing the profile alone doesn't reach settings that are already loaded; the reload
        // makes the new value count.
        TClipHistory::LoadSettings();
    }
    void SetMaxCount(int n) {
        AppProfile().WriteInteger(u"ClipHistory", u"MaxCount", n);
        TClipHistory::LoadSettings();
    }
    std::string File() const { return Work("ClipText.txt"); }
};

struct RecordCase {
    const char* text;
    std::vector<std::string> lines;  // the record in the file
    const char* readBack;
};

TEST_F(ClipHistoryTest, RecordsEscapeDotLinesAndKeepLineBreaks) {
    // A lone dot ends a record, so a text line that is "." is stored as ".." and "..." as "....".
    // The round trip isn't exact: a leading empty line is lost on reading, and a lone CR comes
    // back as CR LF.
    const RecordCase cases[] = {
        {"a\r\n.\r\nb", {"a", "..", "b", "."}, "a\r\n.\r\nb"},
        {"...", {"....", "."}, "..."},
        {"ends\r\n", {"ends", "", "."}, "ends\r\n"},
        {"\r\nstarts", {"", "starts", "."}, "starts"},
        {"cr\ralone", {"cr", "alone", "."}, "cr\r\nalone"},
    };
    TClipHistory history;
    for (const RecordCase& c : cases) ASSERT_TRUE(history.Record(U(c.text)));
    ASSERT_TRUE(history.Save());
    std::vector<std::string> want;
    for (const RecordCase& c : cases) want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Lines(File()), want);
    std::vector<std::string> read;
    for (const RecordCase& c : cases) read.push_back(c.readBack);
    EXPECT_EQ(ListOf(history), read);
}

TEST_F(ClipHistoryTest, AFileCutShortStillGivesItsLastRecordAndSkipsEmptyOnes) {
    // The second dot closes a record with no lines, which is neither listed nor counted. The last
    // record has no closing dot and ends with the file.
    Put(File(), "one\r\n.\r\n.\r\ntwo\r\nlines");
    TClipHistory history;
    EXPECT_EQ(ListOf(history), (std::vector<std::string>{"one", "two\r\nlines"}));
    EXPECT_EQ(history.entry_count(), 2);
}

TEST_F(ClipHistoryTest, RepeatsOfTheLastTextAreRecordedOnceAndTheListKeepsTheNewest) {
    TClipHistory history;
    // The second A equals the text just before it and is refused. The last A follows B, so it is
    // stored again; the file then holds three records while the list shows A once, at its newest
    // place.
    for (const char* t : {"A", "A", "B", "A"}) history.Record(U(t));
    ASSERT_TRUE(history.Save());
    EXPECT_EQ(Lines(File()), (std::vector<std::string>{"A", ".", "B", ".", "A", "."}));
    EXPECT_EQ(ListOf(history), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(AppProfile().ReadInteger(u"ClipHistory", u"Count", 0), 3);
}

struct SizeCase {
    int maxTextSize;
    int saveFile;
    size_t length;
    bool recorded;
};

TEST_F(ClipHistoryTest, TextSizeLimitAndSaveFileDecideWhatIsRecorded) {
    // The limit is inclusive: 10 characters pass at 10, 11 don't. A limit of 0 lets 40000 through,
    // and SaveFile 0 refuses even a short text.
    const SizeCase cases[] = {
        {10, 1, 10, true}, {10, 1, 11, false}, {0, 1, 40000, true}, {32767, 0, 5, false},
    };
    for (const SizeCase& c : cases) {
        AppProfile().WriteInteger(u"ClipHistory", u"MaxTextSize", c.maxTextSize);
        AppProfile().WriteInteger(u"ClipHistory", u"SaveFile", c.saveFile);
        TClipHistory::LoadSettings();
        TClipHistory history;
        EXPECT_EQ(history.Record(std::u16string(c.length, u'x')), c.recorded) << c.maxTextSize << " " << c.length;
        EXPECT_EQ(history.GetLastQueued() != nullptr, c.recorded);
    }
}

TEST_F(ClipHistoryTest, SaveFileOffKeepsTheFileListable) {
    {
        TClipHistory history;
        history.Record(u"kept");
        ASSERT_TRUE(history.Save());
    }
    AppProfile().WriteInteger(u"ClipHistory", u"SaveFile", 0);
    TClipHistory history;
    EXPECT_FALSE(history.Record(u"new"));
    // Nothing was queued, and saving an empty queue counts as success.
    EXPECT_TRUE(history.Save());
    EXPECT_EQ(ListOf(history), (std::vector<std::string>{"kept"}));
}

TEST_F(ClipHistoryTest, TheSaveAfter121TextsCompactsToTheNewest100AndAppendsTheQueue) {
    TClipHistory history;
    for (int i = 0; i < 120; ++i) history.Record(u"t" + U(std::to_string(i)));
    history.Record(u"t5");  // an older duplicate goes with the compaction
    ASSERT_TRUE(history.Save());
    // This save only appends; the 121 records stay in the file until the next save.
    EXPECT_EQ(ListOf(history).size(), 100u);  // 121 read, listed up to MaxCount

    history.Record(u"last");
    ASSERT_TRUE(history.Save());
    std::vector<std::string> list = ListOf(history);
    ASSERT_EQ(list.size(), 100u);
    // Compaction runs before the queue is appended. It drops the older t5 and keeps the newest
    // 100, t21 to t119 and then t5; "last" makes 101. The list again stops at 100, which pushes
    // out t21 and leaves t22 in front.
    EXPECT_EQ(history.entry_count(), 101);  // the file: 100 kept and the new one
    EXPECT_EQ(list.back(), "last");
    EXPECT_EQ(list[list.size() - 2], "t5");
    EXPECT_EQ(list.front(), "t22");
    // A save that follows does not compact again.
    history.Record(u"next");
    ASSERT_TRUE(history.Save());
    // 101 records are already one over MaxCount, yet the save just appends, so being slightly over
    // the limit doesn't trigger a rewrite.
    EXPECT_EQ(history.entry_count(), 102);
}

TEST_F(ClipHistoryTest, MaxCountZeroNeverCompactsAndListsEveryDistinctText) {
    SetMaxCount(0);
    TClipHistory history;
    // Gives t0 to t129 and then t0 to t19 again. No text equals its predecessor, so all 150 are
    // stored; the later t0 makes 151 records with 130 distinct texts.
    for (int i = 0; i < 150; ++i) history.Record(u"t" + U(std::to_string(i % 130)));
    ASSERT_TRUE(history.Save());
    history.Record(u"t0");
    ASSERT_TRUE(history.Save());
    EXPECT_EQ(ListOf(history).size(), 130u);
    EXPECT_EQ(history.entry_count(), 151);
}

TEST_F(ClipHistoryTest, TemplatesComeFirstLastFirstAndNeverReachTheHistoryFile) {
    Put(Work("ClipTextTemp.txt"), "T1\r\n.\r\nT2\r\n.\r\nT1\r\n.\r\n");
    TClipHistory history;
    for (const char* t : {"A", "B", "A", "C"}) history.Record(U(t));
    ASSERT_TRUE(history.Save());
    int templates = 0;
    // Duplicate templates are all kept, while the history's A, B, A, C folds to B, A, C.
    EXPECT_EQ(ListOf(history, &templates), (std::vector<std::string>{"T1", "T2", "T1", "B", "A", "C"}));
    EXPECT_EQ(templates, 3);

    ASSERT_TRUE(history.RemoveText(u"A"));
    EXPECT_EQ(Lines(File()), (std::vector<std::string>{"B", ".", "C", "."}));
    EXPECT_STREQ(__tnstrW(history.last_word()).ToUtf8().c_str(), "C");
    ASSERT_TRUE(history.Compact());
    EXPECT_EQ(Lines(File()), (std::vector<std::string>{"B", ".", "C", "."}));
}

TEST_F(ClipHistoryTest, RemovingATextHeldTwiceRemovesBothRecords) {
    TClipHistory history;
    for (const char* t : {"B", "A", "B", "C"}) history.Record(U(t));
    ASSERT_TRUE(history.Save());
    // Both records must go. If only the newer B were removed, the older one, hidden until then as
    // a duplicate, would show up in the list.
    ASSERT_TRUE(history.RemoveText(u"B"));
    EXPECT_EQ(ListOf(history), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ClipHistoryTest, AMissingFileListsOnlyTemplatesAndRemovalChangesNothing) {
    Put(Work("ClipTextTemp.txt"), "T\r\n.\r\n");
    TClipHistory history;
    tnstrW_vec list;
    int templates = 0;
    // False refers to the missing history file; the template is still listed and counted. Removing
    // "T" fails too, because removal works on the history and not on templates, and it must not
    // create the file.
    EXPECT_FALSE(history.ReadList(list, nullptr, &templates));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(templates, 1);
    EXPECT_FALSE(history.RemoveText(u"T"));
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ClipHistoryTest, AFileThatCannotBeOpenedDropsTheQueueAndKeepsTheCount) {
    // The folder doesn't exist, so the file can't be created either. The failed save still empties
    // the queue, so the text isn't tried again later.
    AppProfile().WriteString(u"ClipHistory", u"FileName", W(Work("missing/ClipText.txt")).c_str());
    AppProfile().WriteInteger(u"ClipHistory", u"Count", 7);
    TClipHistory history;
    history.Record(u"x");
    EXPECT_FALSE(history.Save());
    EXPECT_EQ(history.GetLastQueued(), nullptr);
    EXPECT_EQ(AppProfile().ReadInteger(u"ClipHistory", u"Count", 0), 7);
}

TEST_F(ClipHistoryTest, SkipOnceLeavesOutOneChange) {
    // Asking is what uses up the skip: the first IsClipHistoryEnabled answers false and clears it,
    // the second answers true. An extra call would therefore change the outcome.
    SkipNextClipHistory();
    EXPECT_FALSE(IsClipHistoryEnabled());
    EXPECT_TRUE(IsClipHistoryEnabled());
    AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 0);
    TClipHistory::LoadSettings();
    EXPECT_FALSE(IsClipHistoryEnabled());
}

TEST_F(ClipHistoryTest, ClearDeletesTheFileAndForgetsTheLastText) {
    TClipHistory history;
    history.Record(u"A");
    ASSERT_TRUE(history.Save());
    history.Clear();
    EXPECT_FALSE(std::filesystem::exists(File()));
    // Without forgetting the last text, this A would be refused as a repeat.
    EXPECT_TRUE(history.Record(u"A"));
}

}  // namespace

namespace {

struct TemplateCase {
    const char16_t* text;
    std::vector<std::u16string> answers;  // "\x18" cancels
    std::u16string result;
    std::vector<std::u16string> asked;    // prompt "|" default, per field
};

TEST(ClipTemplate, FieldsAreAskedInOrderWithEscapesKept) {
    // Only an unescaped comma parts prompt from default, and only an unescaped bracket closes the
    // field. Escapes stay in the text as typed, and a field that is never closed is copied through
    // unasked.
    const TemplateCase cases[] = {
        {u"Dear &g(Name,Sir), thanks", {u"Bob"}, u"Dear Bob, thanks", {u"Name|Sir"}},
        {u"&g(A)&g(B,x)", {u"1", u"\x18"}, u"", {u"A|", u"B|x"}},
        {u"a\\,b &g(p\\,q,r)", {u"Z"}, u"a\\,b Z", {u"p\\,q|r"}},
        {u"&g(a\\)b,c) x &g(open", {u"V"}, u"V x &g(open", {u"a\\)b|c"}},
        {u"plain", {}, u"plain", {}},
    };
    for (const TemplateCase& c : cases) {
        std::vector<std::u16string> asked;
        size_t next = 0;
        const std::u16string result =
            ExpandClipTemplateText(c.text, [&](const std::u16string& prompt, std::u16string* value) {
                // On entry the value holds the field's default, so it is noted before the answer
                // replaces it. Returning false cancels the whole text: the second case gives an
                // empty result although its first field was answered.
                asked.push_back(prompt + u"|" + *value);
                const std::u16string answer = next < c.answers.size() ? c.answers[next++] : u"";
                if (answer == u"\x18") return false;
                *value = answer;
                return true;
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace

namespace {

TEST(ClipRegister, TheWordEndsAtAControlOrTwoBlanks) {
    struct Case {
        std::u16string text, word, translation;
    };
    // Blanks and controls before the word are skipped, as are those between word and translation.
    // A single blank belongs to the word, so "big apple" stays whole; with no separator the
    // translation is empty.
    const Case cases[] = {
        {u"apple  \u308a\u3093\u3054", u"apple", u"\u308a\u3093\u3054"},
        {u"apple", u"apple", u""},
        {u"   apple", u"apple", u""},
        {u"big apple\r\n  fruit", u"big apple", u"fruit"},
        {u"  \tone two", u"one two", u""},
    };
    for (const Case& c : cases) {
        std::u16string word, translation;
        SplitClipRegisterText(c.text, &word, &translation);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(translation, c.translation);
    }
}

}  // namespace

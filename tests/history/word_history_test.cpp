/*
 * Checks how a history file becomes a list of distinct words with counts, and how the edit and
 * reading speed logs are written and read. Read puts a text in History.txt, loads it with the
 * given flags and shows the result as one string such as "a(2) b(1)", so that order and counts are
 * compared together. The two logs are shared by the process and have to be enabled before use and
 * disabled afterwards.
 */
#include <gtest/gtest.h>

#include "history/custom_history.h"
#include "history/que_history.h"
#include "history/word_history.h"
#include "history_env.h"

namespace {

class WordListTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        SetHistoryFileName(u"History.txt");
    }
    static std::string Show(const TWordHistory& list) {
        std::string out;
        for (int i = 0; i < list.Count(); ++i) {
            if (i) out += ' ';
            out += list.Item(i)->text.ToUtf8() + "(" + std::to_string(list.Item(i)->count) + ")";
        }
        return out;
    }
    std::string Read(const std::string& text, uint32_t flags, int64_t tail = 0, TWordUrlList* urls = nullptr) {
        Put(Work("History.txt"), text);
        TWordHistory list;
        EXPECT_TRUE(list.ReadHistoryEx(flags, tail, urls));
        return Show(list);
    }
};

struct ReadCase {
    const char* lines;
    uint32_t flags;
    const char* shown;
};

TEST_F(WordListTest, EveryReadFlagRow) {
    // Without flags a word stays where it first appeared. 0x0001 moves a repeated word to the end,
    // 0x0002 sorts by text, 0x0004 by count with the highest first, and 0x0008 by length and then
    // text. Adding 0x8000 turns the order round. Lines with an empty word are skipped, and so is
    // one whose second piece is no proper stamp, as when two lines ran together.
    const ReadCase cases[] = {
        {"a\r\nb\r\na\r\n", 0, "a(2) b(1)"},
        {"a\r\nb\r\na\r\n", 0x0001, "b(1) a(2)"},
        {"a\r\nb\r\na\r\n", 0x8001, "a(2) b(1)"},
        {"b\r\na\r\nb\r\n", 0x0002, "a(1) b(2)"},
        {"a\r\nb\r\nb\r\n", 0x0004, "b(2) a(1)"},
        {"a\r\nb\r\nb\r\n", 0x8004, "a(1) b(2)"},
        {"ccc\r\nb\r\naa\r\nab\r\n", 0x0008, "b(1) aa(1) ab(1) ccc(1)"},
        {"ccc\r\nb\r\n", 0x0009, "b(1) ccc(1)"},  // a sort wins over move to end
        {"\tx\r\n\r\nw\t202401020304\tsrc\r\n", 0, "w(1)"},
        {"good\t202401020304\r\nglued\t2024next\t202401020304\r\n", 0, "good(1)"},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(Read(c.lines, c.flags), c.shown) << c.lines << " " << c.flags;
    std::filesystem::remove(Work("History.txt"));
    TWordHistory list;
    EXPECT_FALSE(list.ReadHistoryEx(0, 0, nullptr));
}

TEST_F(WordListTest, ATailStartsAtTheFirstWholeLineAfterTheCut) {
    std::string text = "first\r\nsecond\r\nthird\r\n";
    // The text has 22 bytes. A tail of 10 starts at byte 12, inside "second", so that line is left
    // out. A tail of 16 starts at byte 6, the line feed of "first", and "second" is still whole.
    EXPECT_EQ(Read(text, 0, 10), "third(1)");
    EXPECT_EQ(Read(text, 0, 16), "second(1) third(1)");
    EXPECT_EQ(Read(text, 0, 1000), "first(1) second(1) third(1)");
    SetCode(0, true);
    RecordWordHistory(u"alpha", nullptr);
    RecordWordHistory(u"beta", nullptr);
    // Read left a UTF-8 file here; without it the flush starts a new one in UTF-16 holding just
    // the queued words.
    std::filesystem::remove(Work("History.txt"));
    ASSERT_TRUE(FlushHistory());
    TWordHistory list;
    EXPECT_TRUE(list.ReadHistoryEx(0, 41, nullptr));  // an odd cut in UTF-16
    EXPECT_EQ(Show(list), "beta(1)");
}

TEST_F(WordListTest, SourcesAreCollectedOnceEachAndOrderBySourceCount) {
    const char* text =
        "none\t202401020304\r\n"
        "x\t202401020304\thttp://a\r\n"
        "y\t202401020304\thttp://b\r\n"
        "z\t202401020304\thttp://b\r\n"
        "x\t202401020304\thttp://c\r\n"
        "x\t202401020304\thttp://a\r\n";
    TWordUrlList urls;
    EXPECT_EQ(Read(text, 0, 0, &urls), "none(1) x(3) y(1) z(1)");
    ASSERT_NE(urls.Find(u"x"), nullptr);
    EXPECT_EQ(*urls.Find(u"x"), (std::vector<std::u16string>{u"http://a", u"http://c"}));
    EXPECT_EQ(urls.Find(u"none"), nullptr);
    TWordUrlList again;
    // x's last source a is on 2 lines, as b is for y and z; none has none.
    std::string shown = Read(text, 0x20, 0, &again);
    // x, y and z tie at 2, so only the place of "none" at the end is checked.
    EXPECT_EQ(shown.substr(shown.size() - 7), "none(1)");
}

TEST_F(WordListTest, LogsWriteTheirLinesAndTheReadingSpeedListReadsThem) {
    EditHistory().Enable(true);
    WpmHistory().Enable(true);
    // As with recorded words, only the part after the tab is logged.
    EditHistory().Record(u"key\tShown", TEditHistory::kUpdate);
    WpmHistory().Add(u"/texts/b.txt", 1234);
    EXPECT_TRUE(EditHistory().Flush());
    EXPECT_TRUE(WpmHistory().Flush());
    std::vector<std::string> edit = Lines(Work("EditHistory.txt"));
    ASSERT_EQ(edit.size(), 1u);
    EXPECT_EQ(edit[0].substr(0, 13), "Shown\tupdate\t");
    EXPECT_EQ(edit[0].size(), 13u + 12u);

    // This replaces the line flushed above. A speed that is no number reads as 0, and a line
    // without a second tab is skipped.
    Put(Work("WpmHistory.txt"), "2024/01/02 03:04\t/t/c.txt\t300\r\n2024/01/03 03:04\t/t/a.txt\tfast\r\n"
                                "no second tab\t/t/x.txt\r\n2024/01/04 03:04\t/t/b.txt\t120\r\n");
    struct WpmCase {
        uint32_t flags;
        const char* shown;
    };
    for (WpmCase c : {WpmCase{0x8001, "/t/b.txt(120) /t/a.txt(0) /t/c.txt(300)"},
                      WpmCase{0x8004, "/t/a.txt(0) /t/b.txt(120) /t/c.txt(300)"},
                      WpmCase{0x0002, "/t/a.txt(0) /t/b.txt(120) /t/c.txt(300)"}}) {
        TWpmSortHistory list;
        EXPECT_TRUE(WpmHistory().Read(list, c.flags));
        EXPECT_EQ(Show(list), c.shown);
        if (c.flags == 0x0002) {
            // For this list the second text of an item holds the date from the start of its line.
            EXPECT_EQ(list.Item(0)->second.ToUtf8(), "2024/01/03 03:04");
        }
    }
    EditHistory().Enable(false);
    WpmHistory().Enable(false);
    EditHistory().Record(u"ignored", TEditHistory::kNew);
    // Once disabled, the log has no file name, so the record just made has no file to go to.
    EXPECT_TRUE(EditHistory().GetFileName().IsEmpty());
}

}  // namespace

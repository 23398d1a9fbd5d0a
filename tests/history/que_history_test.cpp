/*
 * Follows words from RecordWordHistory, which queues them in memory, through FlushHistory, which
 * appends them to History.txt, and on to loading, removal and shrinking. Words reads what is on
 * disk and Queued what still waits, so a test can tell the two stages apart. The queue behind
 * QarnHistory() is shared by all tests in the process, so SetUp empties it and turns the repeat
 * filter on. The size limit is not reset there, and tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include <errno.h>

#include "foundation/file_io.h"
#include "history/que_history.h"
#include "history_env.h"

namespace {

class QueueTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        SetHistoryFileName(u"History.txt");
        QarnHistory().Clear();
        QarnHistory().SetRepeatFilter(true);
    }
    std::vector<std::string> Words() {
        std::vector<std::string> out;
        // A line without a tab is taken whole, since find then answers npos and substr runs to the
        // end.
        for (const std::string& line : Lines(Work("History.txt"))) out.push_back(line.substr(0, line.find('\t')));
        return out;
    }
    std::vector<std::string> Queued() {
        std::vector<std::string> out;
        for (const __tnstrW& line : QarnHistory().queue()) out.push_back(GetHistoryWord(line.c_str()).ToUtf8());
        return out;
    }
};

// The lower limit is the upper one less a fifth in whole numbers: 262144 - 52428 = 209716. Values
// below 1000 act as 1000, yet the profile keeps the number as it was given.
TEST_F(QueueTest, LimitsAreStoredAndTheLowerOneIsFourFifths) {
    struct LimitCase {
        int n, upper, lower;
    };
    for (LimitCase c : {LimitCase{0, 1000, 800}, {262144, 262144, 209716}, {1048576, 1048576, 838861}, {999, 1000, 800}}) {
        SetHistoryLimit(c.n);
        EXPECT_EQ(AppProfile().ReadInteger(u"History", u"LimitUpper", -7), c.n);
        EXPECT_EQ(GetHistoryLimit(), c.upper);
        EXPECT_EQ(QarnHistory().lower_limit(), c.lower);
    }
}

TEST_F(QueueTest, RecordsLongEnoughWordsOnceInARowAndNotifiesOnce) {
    // Static so that the lambda can reach it without a capture, and zeroed by hand because it
    // keeps its value if the test is repeated in one process.
    static int posted = 0;
    posted = 0;
    SetHistoryNotifyPoster([](void*, uint32_t message) { posted += message == kHistoryNotifyMessage; });
    int window = 0;
    SetHistoryNotify(&window, kHistoryNotifyMessage);
    // "a" and "ab" are too short, the second "abc" repeats the word just before it, and of
    // "key\tbcd" only the part after the tab is recorded. The later "abc" counts again because
    // "bcd" came between.
    for (const char16_t* w : {u"a", u"ab", u"abc", u"abc", u"key\tbcd", u"abc", u""}) RecordWordHistory(w, nullptr);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"abc", "bcd", "abc"}));
    // Three words were queued but one message was posted; the next one comes only after a flush
    // has emptied the queue, as "again" shows below.
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(FlushHistory());
    EXPECT_TRUE(QarnHistory().queue().empty());
    RecordWordHistory(u"again", nullptr);
    EXPECT_EQ(posted, 2);
    // The registered window is the address of a local variable, so it must be withdrawn before the
    // test returns and others record words.
    SetHistoryNotify(nullptr, 0);
    SetHistoryNotifyPoster(nullptr);
    EXPECT_TRUE(FlushHistory());
    EXPECT_EQ(Words(), (std::vector<std::string>{"abc", "bcd", "abc", "again"}));
    EXPECT_EQ(CountHistory(), 4);
}

TEST_F(QueueTest, AFlushThatCannotOpenTheFileKeepsTheQueueBounded) {
    SetHistoryLimit(1000);
    // With their stamps these lines are estimated at 10 x 40 + 90 x 42 = 4180 bytes, more than
    // four times the limit.
    for (int i = 0; i < 100; ++i) RecordWordHistory(__tnstrW(("word" + std::to_string(i)).c_str(), true).c_str(), u"");
    {
        // Declared before the scope that points to it, so it is destroyed after the scope has
        // ended.
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        faults.Arm(FileOp::Open, 1, EACCES, true);
        EXPECT_FALSE(FlushHistory());
    }
    // 2 x (length + 2) bytes a line, at most 1000 bytes kept: the newest.
    std::vector<std::string> kept = Queued();
    // A line such as word99 has 19 characters with its stamp, so 42 bytes by the estimate, and at
    // most 23 of them fit in 1000.
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 100u);
    EXPECT_EQ(kept.back(), "word99");
    EXPECT_TRUE(FlushHistory());
    // The next flush writes just the lines that were kept; those dropped after the failure are
    // gone for good.
    EXPECT_EQ(Words(), kept);
}

TEST_F(QueueTest, AFlushAboveTheUpperLimitFirstDropsTheOldestLines) {
    SetHistoryLimit(262144);
    std::string text;
    int lines = 0;
    // UTF-8 lines of 22 bytes; the shrink estimates 2 x (20 + 2) = 44 each.
    while (text.size() < 262145) text += "w" + std::to_string(100000 + lines++) + "\t202401020304\r\n";
    Put(Work("History.txt"), text);
    RecordWordHistory(u"newest", nullptr);
    // The shrink comes before the append, so the new word is never among the lines dropped.
    EXPECT_TRUE(FlushHistory());
    std::vector<std::string> words = Words();
    ASSERT_GT(words.size(), 2u);
    EXPECT_EQ(words.back(), "newest");
    // Lines removed until the estimate fell below 209716 bytes.
    int removed = lines - static_cast<int>(words.size() - 1);
    // The loop above makes 11916 lines, 262152 bytes. Taking off 44 a line passes below 209716
    // after 1192 lines, at 209704. The file really loses only 22 bytes a line, so it stays larger
    // than the estimate says.
    int64_t estimate = static_cast<int64_t>(text.size()) - 44LL * removed;
    EXPECT_LT(estimate, 209716);
    EXPECT_GE(estimate + 44, 209716);
    EXPECT_EQ(words.front(), "w" + std::to_string(100000 + removed));
}

TEST_F(QueueTest, RemovalsTakeTheOldestLineOrAllAndTheRepeatFilterFollows) {
    Put(Work("History.txt"), "one\t202401020304\r\ntwo\t202401020304\r\none\t202401020304\r\n"
                             "three\t202401020304\r\nfour\t202401020304\r\none\t202401020304\r\n");
    // With the second argument false only the oldest "one" goes; with true, below, every one does.
    EXPECT_TRUE(RemoveWordFromHistory(u"one", false, false));
    EXPECT_EQ(Words(), (std::vector<std::string>{"two", "one", "three", "four", "one"}));
    EXPECT_TRUE(RemoveWordFromHistory(u"one", true, false));
    EXPECT_EQ(Words(), (std::vector<std::string>{"two", "three", "four"}));
    // The last word is the last remaining line now, stamp and all, so the
    // word recorded last before the deletion is queued again.
    EXPECT_EQ(QarnHistory().last_word().ToUtf8(), "four\t202401020304");
    RecordWordHistory(u"four", nullptr);
    RecordWordHistory(u"four", nullptr);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"four"}));
    tnstrW_vec three;
    for (const char16_t* w : {u"two", u"three", u"four"}) three.Add(w);
    EXPECT_TRUE(RemoveWordsFromHistory(three, false));
    EXPECT_TRUE(Words().empty());
}

TEST_F(QueueTest, LoadKeepsTheNewestLinesAndWithoutDuplicatesTheLatest) {
    std::string text;
    for (int i = 1; i <= 150; ++i) text += "line" + std::to_string(i) + "\r\n";
    Put(Work("History.txt"), text);
    tnstrW_vec list;
    // Of 150 lines the last 100 are kept, still oldest first. A maximum of 0, used below, means no
    // limit.
    EXPECT_TRUE(QarnHistory().Load(list, 100, false, nullptr));
    ASSERT_EQ(list.Count(), 100);
    EXPECT_EQ(__tnstrW(list.Text(0)).ToUtf8(), "line51");
    EXPECT_EQ(__tnstrW(list.Text(99)).ToUtf8(), "line150");

    Put(Work("History.txt"), "a\r\nb\r\na\r\nc\r\n");
    struct LoadCase {
        bool no_duplicates;
        const char16_t* excluded;
        std::vector<std::string> lines;
    };
    // Without duplicates each word keeps its latest place, so a, b, a, c becomes b, a, c. The
    // excluded word is left out altogether.
    for (const LoadCase& c : {LoadCase{true, nullptr, {"b", "a", "c"}}, LoadCase{false, nullptr, {"a", "b", "a", "c"}},
                              LoadCase{true, u"a", {"b", "c"}}}) {
        tnstrW_vec got;
        EXPECT_TRUE(QarnHistory().Load(got, 0, c.no_duplicates, c.excluded));
        std::vector<std::string> lines;
        for (int i = 0; i < got.Count(); ++i) lines.push_back(__tnstrW(got.Text(i)).ToUtf8());
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(QueueTest, FlushesInTheConfiguredCodeAndReencodesAFileInAnother) {
    SetCode(0, true);
    // Appending UTF-16 to this UTF-8 line would leave two codes in one file, so the flush has to
    // convert the old text first.
    Put(Work("History.txt"), "older\t202401020304\r\n");  // UTF-8 from an earlier setting
    RecordWordHistory(u"日本語", nullptr);
    EXPECT_TRUE(FlushHistory());
    std::string bytes = Bytes(Work("History.txt"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.size() % 2, 0u);
    // Both lines are still counted, so the old one survived the conversion and can be read in the
    // new code.
    EXPECT_EQ(CountHistory(), 2);
}

}  // namespace

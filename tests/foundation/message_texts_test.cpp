/*
 * Exercises the lookup of texts by id, where the range of the id picks the source: registered
 * string resources for small ids, lines of an opened file from 0x10000000, texts set at run time
 * from 0x20000000 and the latest lookups from 0x30000000. The sources are process-wide, so the
 * fixture closes the file and withdraws the resources after each test. Pointers handed out must
 * stay readable when a text is replaced or the file is closed.
 */
#include "foundation/message_texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/debug_monitor.h"
#include "foundation/test_folder.h"

namespace {

class TextResTest : public ::testing::Test {
protected:
    void TearDown() override {
        TextResClose();
        RegisterStringResources(nullptr, 0);
        SetDebugMonitorHook({});
    }
    // Writes `bytes` as a text-resource file and opens it.
    bool OpenBytes(const std::string& bytes) {
        dir_.WriteFile("t.txr", bytes);
        return TextResOpen(dir_.Wide("t.txr").c_str(), -1, 0);
    }
    static std::string Text(uint32_t id) { return U8(GetResText(id)); }

    TestFolder dir_;
};

// Ids count lines, not keys: blank and comment lines take none, while a line without = takes one
// and gives an empty text. The first = splits, so F gives a=b. Of \q only q is left, and a lone
// backslash at the end is dropped.
TEST_F(TextResTest, CountedLinesKeysAndEscapes) {
    ASSERT_TRUE(OpenBytes(
        "# comment\r\n"
        "A=first\r\n"
        "\r\n"
        "B=x\\ty\n"
        "; another comment\n"
        "C=a\\\\b\n"
        "D=50%\n"
        "E=\\q\\n\\r end\\\n"
        "no equals sign\n"
        "F=a=b\n"
        "G=last"));
    EXPECT_EQ(Text(0x10000000), "first");
    EXPECT_EQ(Text(0x10000001), "x\ty");
    EXPECT_EQ(Text(0x10000002), "a\\b");
    EXPECT_EQ(Text(0x10000003), "50%");
    EXPECT_EQ(Text(0x10000004), "q\n\r end");
    EXPECT_EQ(Text(0x10000005), "");
    EXPECT_EQ(Text(0x10000006), "a=b");
    EXPECT_EQ(Text(0x10000007), "last");
    EXPECT_EQ(Text(0x10000008), "");  // past the end
    EXPECT_EQ(Text(0x1FFFFFFF), "");
}

TEST_F(TextResTest, EncodingsByByteOrderMark) {
    struct Case { std::string bytes; };
    // Puts the mark first, then each unit in the chosen byte order: U+65E5 becomes E5 65 or, if
    // big, 65 E5. U+1F600 makes two units, a surrogate pair.
    auto utf16 = [](const std::u16string& s, bool big) {
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : s) {
            char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            out += big ? hi : lo;
            out += big ? lo : hi;
        }
        return out;
    };
    const std::u16string text = u"#c\r\nk=\u65E5\u672C\r\nl=\U0001F600\r\n";
    for (const std::string& bytes : {utf16(text, false), utf16(text, true), "\xEF\xBB\xBF" + U16ToUtf8(text),
                                     U16ToUtf8(text)}) {
        TextResClose();
        ASSERT_TRUE(OpenBytes(bytes));
        EXPECT_EQ(Text(0x10000000), "\xE6\x97\xA5\xE6\x9C\xAC");
        EXPECT_EQ(Text(0x10000001), "\xF0\x9F\x98\x80");
    }
}

TEST_F(TextResTest, ABadLineSpoilsOnlyItself) {
    // The literal is split because a hex escape takes in all hex digits that follow: \xBF and the
    // a would read as one number.
    ASSERT_TRUE(OpenBytes("\xEF\xBB\xBF" "a=one\nb=bad \xFF\xFE bytes\nc=three\n"));
    EXPECT_EQ(Text(0x10000000), "one");
    EXPECT_TRUE(Text(0x10000001).starts_with("bad "));
    EXPECT_EQ(Text(0x10000002), "three");
}

TEST_F(TextResTest, TextsStayValidAfterManyLookups) {
    std::string file;
    for (int i = 0; i < 40; ++i) file += "k" + std::to_string(i) + "=text " + std::to_string(i) + "\n";
    ASSERT_TRUE(OpenBytes(file));
    const char16_t* first = GetResText(0x10000000);
    std::vector<const char16_t*> handed;
    for (uint32_t i = 1; i < 40; ++i) handed.push_back(GetResText(0x10000000 + i));
    EXPECT_EQ(U8(first), "text 0");
    for (uint32_t i = 1; i < 40; ++i) EXPECT_EQ(U8(handed[i - 1]), "text " + std::to_string(i));
    // The last eight lookups, oldest in the slot that comes next.
    EXPECT_EQ(Text(0x30000000 + (39 % 8)), "text 39");
    // Lookup k, counted from 0, lands in slot k % 8: 39 in slot 7, 32 in slot 0. Slot 0 is the
    // next to be overwritten, so finding text 32 there shows that the 0x30000007 lookup just
    // before was not recorded itself.
    EXPECT_EQ(Text(0x30000000 + (32 % 8)), "text 32");
    EXPECT_EQ(GetResText(0x10000000), first);

    // Closing keeps what was handed out.
    TextResClose();
    EXPECT_EQ(U8(first), "text 0");
    EXPECT_EQ(Text(0x10000000), "");
    EXPECT_EQ(Text(0x30000000), "");
}

TEST_F(TextResTest, RunTimeTextsAndIdRanges) {
    ASSERT_TRUE(OpenBytes("a=file\n"));
    EXPECT_EQ(GetResText(0x20000000), nullptr);
    // The result is the id, or -1 if it lies outside the range. A null text removes the entry, and
    // the lookup gives nullptr again.
    EXPECT_EQ(SetVariableText(u"run", 0x20000000), 0x20000000);
    const char16_t* run = GetResText(0x20000000);
    EXPECT_EQ(U8(run), "run");
    EXPECT_EQ(SetVariableText(u"again", 0x20000000), 0x20000000);
    EXPECT_EQ(U8(run), "run");  // the old text is still there for whoever holds it
    EXPECT_EQ(Text(0x20000000), "again");
    EXPECT_EQ(SetVariableText(nullptr, 0x20000000), 0x20000000);
    EXPECT_EQ(GetResText(0x20000000), nullptr);
    EXPECT_EQ(SetVariableText(u"x", 0x20000010), -1);
    EXPECT_EQ(SetVariableText(u"x", 0x1FFFFFFF), -1);
    EXPECT_EQ(Text(0x20000010), "");
    EXPECT_EQ(Text(0x2FFFFFFF), "");

    // Lambdas without a capture can use notes only because it is static; clear() drops what a
    // repeated run would find in it.
    static std::vector<std::string> notes;
    notes.clear();
    SetDebugMonitorHook({[] { return true; },
                         [](unsigned, const void* data, size_t n) { notes.emplace_back(static_cast<const char*>(data), n); }});
    EXPECT_TRUE(DbgFindMonitor());
    EXPECT_EQ(Text(0x30000008), "");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "id error:30000008");
}

TEST_F(TextResTest, MissingFileGivesEmptyTextsAndOpenHappensOnce) {
    EXPECT_FALSE(TextResOpen(dir_.Wide("none.txr").c_str(), -1, 0));
    EXPECT_FALSE(TextResIsLoaded());
    EXPECT_EQ(Text(0x10000000), "");
    dir_.WriteFile("t.txr", "a=late\n");
    // The failed open counts as well: a new try is refused until TextResClose.
    EXPECT_FALSE(TextResOpen(dir_.Wide("t.txr").c_str(), -1, 0));  // already made
    TextResClose();
    EXPECT_TRUE(TextResOpen(dir_.Wide("t.txr").c_str(), 0x10000100, 0));
    EXPECT_EQ(Text(0x10000100), "late");
    EXPECT_EQ(Text(0x10000000), "");
}

TEST_F(TextResTest, StringResourcesAndTextLists) {
    static const StringResource table[] = {{7, u"seven"}, {8, u"a\tb\t\tc"}};
    RegisterStringResources(table, 2);
    EXPECT_EQ(Text(0), "");
    EXPECT_EQ(Text(7), "seven");
    EXPECT_EQ(GetResText(9), nullptr);

    tnstrW_vec list;
    EXPECT_EQ(LoadResTextList(list, 8, u"\t"), 3);
    EXPECT_EQ(U8(list.Text(2)), "c");
    ASSERT_TRUE(OpenBytes("k=x|y,,z\n"));
    // Each character of the last argument separates, and empty parts are left out: x|y,,z gives x,
    // y and z.
    EXPECT_EQ(LoadResTextList(list, 0x10000000, u"|,"), 3);
    EXPECT_EQ(U8(list.Text(0)), "x");
    EXPECT_EQ(U8(list.Text(2)), "z");
    EXPECT_EQ(LoadResTextList(list, 9, u"\t"), 0);
}

TEST_F(TextResTest, ConcurrentLookupsSeeWholeTexts) {
    std::string file;
    for (int i = 0; i < 100; ++i) file += "k=t" + std::to_string(i) + "\n";
    ASSERT_TRUE(OpenBytes(file));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                // 7 and 100 share no factor, so 500 steps take each thread through all 100 texts
                // five times, shifted by t. The repeated key k does not matter, as ids go by line.
                int n = (i * 7 + t) % 100;
                if (U8(GetResText(0x10000000 + n)) != "t" + std::to_string(n)) ++wrong;
                // Which text the slot holds depends on the other threads, so the result is not
                // compared.
                GetResText(0x30000000 + n % 8);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(TextResourcePath, ProgramNameWithTxr) {
    EXPECT_EQ(U8(TextResourcePathOf(u"/opt/q/qarnu")), "/opt/q/qarnu.txr");
    EXPECT_EQ(U8(TextResourcePathOf(u"/opt/q.d/qnconv32.exe")), "/opt/q.d/qnconv32.txr");
}

}  // namespace

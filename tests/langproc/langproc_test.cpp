/*
 * Checks, through fixtures and small files written for each run, how words become keys, how a
 * position in running text becomes a word with its context, and how a group answers prefix
 * queries. The key tests share one fixture whose processor has its main table loaded by Open,
 * while its search table stays unloaded until a test calls LoadSearchTable. The position tests are
 * driven by a table of cases that all pass through one body. The remaining tests compare the
 * processor classes with each other, from storing words as typed to reordering ASCII inside keys,
 * and then query a fake group through its base class.
 */
#include "langproc/langproc.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "langproc/langproc_simple.h"
#include "langproc/langproc_std.h"
#include "lp_test_util.h"

namespace {

using lptest::ScratchDir;
using lptest::Str;
using lptest::TestProc;
using lptest::U16;
using lptest::U8;

// The two tables differ on purpose: the main one lowers every capital and drops the hyphen, while
// the search one only maps A to a and drops the full stop. A result therefore shows which table
// produced it.
class KeyForming : public ::testing::Test {
protected:
    void SetUp() override {
        table_ = dir_.Write("lower.ctt", lptest::LowerNoHyphenTable());
        search_ = dir_.Write("search.ctt", "0x41 0x61\n0x2E 0\n");
        proc_ = std::make_unique<TestProc>(table_, search_);
        ASSERT_TRUE(proc_->Open());
    }
    // Declared first so that it is destroyed last: the folder goes only after the processor using
    // its files.
    ScratchDir dir_;
    std::string table_, search_;
    std::unique_ptr<TestProc> proc_;
};

TEST_F(KeyForming, MakeKeyAndNormalizeExamples) {
    struct Case {
        const char16_t* word;
        const char16_t* key;
        const char16_t* normal;
    };
    // A key text is the mapped word, a tab, then the word as typed: "Co-op" loses its hyphen and
    // its capital and gives "coop", tab, "Co-op".
    const Case cases[] = {
        {u"Co-op", u"coop\tCo-op", u"coop"},
        {u"Colour", u"colour\tColour", u"colour"},
        {u"", u"\t", u""},
        {u"abc\tdef", u"abc\tdef", u"abc\tdef"},  // already a key text
        {u"---", u"---\t---", u""},               // every unit drops: the word on both sides
        {u"\U0001F600A", u"\U0001F600a\t\U0001F600A", u"\U0001F600a"},  // surrogates map unit by unit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Str(proc_->MakeKey(c.word)), c.key) << U8(c.word);
        // A text that already holds a tab is checked through MakeKey only, so the normal column of
        // that row is not compared.
        if (std::u16string_view(c.word).find(u'\t') == std::u16string_view::npos) {
            EXPECT_EQ(Str(proc_->Normalize(c.word)), c.normal) << U8(c.word);
        }
    }
    EXPECT_TRUE(proc_->Normalize(nullptr).IsEmpty());
    // An empty key is replaced by the word itself, the same result as for "---" above.
    EXPECT_EQ(Str(JoinKeyWord(u"Word", u"")), u"Word\tWord");
}

// Opening fails because the table file does not exist, yet MakeKey still answers, with the
// unmapped word on both sides of the tab.
TEST_F(KeyForming, WithoutTablesWordsStayAsTheyAre) {
    TestProc bare(dir_.File("missing.ctt"), dir_.File("missing2.ctt"));
    EXPECT_FALSE(bare.Open());
    EXPECT_TRUE(bare.GetMainTablePath().IsEmpty());
    EXPECT_EQ(Str(bare.MakeKey(u"Co-op")), u"Co-op\tCo-op");
    EXPECT_EQ(std::u16string(bare.GetTableName()), u"");
    char16_t text[] = u"A.B";
    EXPECT_EQ(bare.NormalizeForSearch(text), nullptr);
    EXPECT_FALSE(bare.LoadSearchTable());
    // A failed load leaves the same state as no load: null is returned and the caller's buffer is
    // untouched.
    EXPECT_EQ(bare.NormalizeForSearch(text), nullptr);
    EXPECT_EQ(std::u16string(text), u"A.B");
}

TEST_F(KeyForming, NormalizeForSearchFoldsInPlace) {
    char16_t text[] = u"A.B.A";
    EXPECT_EQ(proc_->NormalizeForSearch(text), nullptr);  // not loaded yet
    ASSERT_TRUE(proc_->LoadSearchTable());
    char16_t* end = proc_->NormalizeForSearch(text);
    // Each A becomes a, both full stops are dropped and B has no entry, so five units shrink to
    // three. The returned pointer marks the new end, at text + 3.
    EXPECT_EQ(std::u16string(text), u"aBa");
    EXPECT_EQ(end, text + 3);
    EXPECT_EQ(proc_->NormalizeForSearch(nullptr), nullptr);
    // A failed reload drops the table.
    std::filesystem::remove(search_);
    EXPECT_FALSE(proc_->LoadSearchTable());
    EXPECT_FALSE(proc_->HasSearchTable());
}

// Key forming is shared by the pop-up worker and the GUI thread: every call
// must stand on its own.
TEST_F(KeyForming, ConcurrentKeysDoNotInterfere) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &wrong] {
            // The two words differ greatly in length and content, so a buffer shared between calls
            // would show up as a wrong key.
            std::u16string word = t % 2 ? u"SHORT" : u"A-MUCH-LONGER-WORD-THAN-THE-OTHER";
            std::u16string expected = t % 2 ? u"short" : u"amuchlongerwordthantheother";
            for (int i = 0; i < 2000; ++i) {
                if (Str(proc_->Normalize(word.c_str())) != expected) ++wrong;
                // The result is not checked, because the search table may not be loaded yet when a
                // worker gets here. The call is made to overlap with the reloads below.
                char16_t text[] = u"AAA";
                proc_->NormalizeForSearch(text);
            }
        });
    }
    // Reloads the search table while the workers are folding text with it. The threads must be
    // joined before wrong is read and before the locals they use go away.
    for (int i = 0; i < 50; ++i) proc_->LoadSearchTable();
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A pos of -1 makes the number be read from the front of the text. word_start and context count
// from the text after that number and its comma, and new_pos counts from the start of the found
// word.
struct PosCase {
    const char16_t* text;
    int pos;
    int word_start;   // -1: answer null
    int new_pos;
    int context;      // -1: no context
};

class WordAtPos : public ::testing::TestWithParam<PosCase> {};

TEST_P(WordAtPos, FindsTheWordAndContext) {
    const PosCase& c = GetParam();
    int pos = c.pos;
    // A non-null marker, so that a null context afterwards proves the call wrote it.
    const char16_t* context = reinterpret_cast<const char16_t*>(1);
    const char16_t* text = c.text;
    const char16_t* rest = ParsePosPrefix(text, &pos);
    // The first call only finds where the text proper begins and may change pos, so pos is set
    // back to the case's value before the real call.
    const char16_t* word = GetWordAtPos(text, &(pos = c.pos), &context);
    if (c.word_start < 0) {
        EXPECT_EQ(word, nullptr);
        return;
    }
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word - rest, c.word_start);
    EXPECT_EQ(pos, c.new_pos);
    if (c.context < 0) EXPECT_EQ(context, nullptr);
    else EXPECT_EQ(context - rest, c.context);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, WordAtPos,
    ::testing::Values(PosCase{u"hello world", 7, 6, 1, 0},       // on "world"
                      PosCase{u"hello world", 5, 0, 5, -1},      // on the space: the word before
                      PosCase{u"hello world", 11, -1, 0, 0},     // beyond the text
                      PosCase{u"I love New York", 12, 11, 1, 2}, // two words of context
                      PosCase{u"  x", 0, 0, 0, -1},              // no word yet: the text start
                      PosCase{u"abc\u3072\u3089", 4, 3, 1, 0},   // script change splits words
                      PosCase{u"12,hello world", -1, -1, 0, 0},  // 12 lies beyond "hello world"
                      PosCase{u"6,hello world", -1, 6, 0, 0},
                      PosCase{u"hello", -1, 0, 0, -1}));         // no digits: position 0

// The number is read only when pos comes in negative; with pos at 3 both the text and pos stay as
// they were. Just one comma is consumed, so "42,,x" leaves ",x".
TEST(PosPrefix, ReadsDigitsAndOneComma) {
    int pos = -1;
    EXPECT_EQ(std::u16string(ParsePosPrefix(u"42,,x", &pos)), u",x");
    EXPECT_EQ(pos, 42);
    pos = 3;
    EXPECT_EQ(std::u16string(ParsePosPrefix(u"42,x", &pos)), u"42,x");
    EXPECT_EQ(pos, 3);
    pos = -1;
    ParsePosPrefix(u"99999999999999999999,x", &pos);
    EXPECT_GT(pos, 0);  // saturates instead of overflowing
}

// Unlike the table-driven processors, the key here is the word alone, without a tab or a second
// copy.
TEST(SimpleProcessors, StoreWordsAsTyped) {
    TLangProcSimple simple;
    EXPECT_TRUE(simple.Open());
    EXPECT_EQ(Str(simple.MakeKey(u"Dog")), u"Dog");
    EXPECT_EQ(Str(simple.MakeKey(u"a\tb")), u"a\tb");
    EXPECT_TRUE(simple.Normalize(u"Dog").IsEmpty());
    EXPECT_EQ(simple.SearchLongest(nullptr, u"Dog", nullptr, 0, 0, nullptr), 0);
    char16_t text[] = u"X";
    EXPECT_EQ(simple.NormalizeForSearch(text), nullptr);
    EXPECT_EQ(std::u16string(simple.GetLocaleName()), u"en-US");
}

TEST(Std0Processor, ReordersPrintableAsciiInKeys) {
    TLangProcStd0 proc;
    CodeMapFunc to_key = proc.GetCodeToKey(), to_code = proc.GetKeyToCode();
    ASSERT_NE(to_key, nullptr);
    ASSERT_NE(to_code, nullptr);
    // Digits move to 0x21, capitals follow at 0x2B and small letters at 0x45, so Z is 0x2B + 25 =
    // 0x44. Punctuation fills 0x5F to 0x7A, and codes from "{" on keep their value.
    const std::pair<uint32_t, uint32_t> cases[] = {{'0', 0x21}, {'9', 0x2A}, {'A', 0x2B}, {'Z', 0x44},
                                                   {'a', 0x45}, {'z', 0x5E}, {'!', 0x5F}, {'/', 0x6D},
                                                   {':', 0x6E}, {'@', 0x74}, {'[', 0x75}, {'`', 0x7A},
                                                   {' ', 0x20}, {'{', 0x7B}, {0xE9, 0xE9}};
    for (auto [code, key] : cases) EXPECT_EQ(to_key(code), key) << code;
    EXPECT_EQ(to_code(0x5F), static_cast<uint32_t>('!'));
    // The round trip over all 256 codes shows that no two of them share a key code.
    for (uint32_t c = 0; c < 0x100; ++c) EXPECT_EQ(to_code(to_key(c)), c);
    // Key bytes through the processor's code context sort digits, capitals,
    // small letters, then punctuation; space and "~" stay outside.
    const CodeContext* context = proc.GetCodeContext();
    // std::string compares its bytes as unsigned, so the comparison below follows the byte order
    // of the keys.
    auto key_bytes = [context](const char16_t* word) {
        uint8_t bytes[64];
        uint8_t* end = Bocu1EncodeRange(word, kNoEndW, bytes, context->to_key);
        return std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(end - bytes));
    };
    const char16_t* ordered[] = {u" x", u"9x", u"Zx", u"ax", u"!x", u"~x"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i)
        EXPECT_LT(key_bytes(ordered[i]), key_bytes(ordered[i + 1])) << U8(ordered[i]);

    TLangProcGen gen;
    EXPECT_EQ(gen.GetCodeToKey(), nullptr);
    EXPECT_EQ(std::u16string(gen.GetLocaleName()), u"en-US");
    TLangProcStd std_proc;
    // Without a group the standard processor answers -1, where the simple one answers 0.
    EXPECT_EQ(std_proc.SearchLongest(nullptr, u"x", nullptr, 0, 0, nullptr), -1);
}

}  // namespace

#include "fake_group.h"

namespace {

// The group seam as the searches see it, over the fake.
TEST(GroupQueries, FakeAnswersThePrefixStates) {
    lptest::ScratchDir dir;
    lptest::TestProc proc(dir.Write("lower.ctt", lptest::LowerNoHyphenTable()));
    proc.Open();
    lptest::FakeGroup group(&proc);
    for (const char16_t* w : {u"Ice cream", u"ice", u"icy", u"New York", u"item#2"}) group.AddWord(w);
    TLangProcGroup& g = group;
    // "ice" is a word and also begins "Ice cream", "new" is only the first word of "New York",
    // "ic" stops inside a word, and nothing begins with "zebra".
    EXPECT_EQ(g.CheckPrefix(u"ice"), 3);
    EXPECT_EQ(g.CheckPrefix(u"new"), 2);
    EXPECT_EQ(g.CheckPrefix(u"ic"), 1);
    EXPECT_EQ(g.CheckPrefix(u"zebra"), 0);
    tnstrW_vec words;
    EXPECT_TRUE(g.CollectWords(proc.Normalize(u"ICE").c_str(), words));
    ASSERT_EQ(words.Count(), 1);
    EXPECT_EQ(std::u16string(words.Text(0)), u"ice\tice");
    EXPECT_TRUE(g.CollectHashWords(u"item", words));
    EXPECT_EQ(g.GetLangProc(), &proc);
    group.FailQueries(5);
    // A failed query gives -1, which keeps it apart from 0 for no match; the error code is fetched
    // separately.
    EXPECT_EQ(g.CheckPrefix(u"ice"), -1);
    EXPECT_EQ(g.GetError(), 5);
}

}  // namespace

// Key conversion, key comparison and the index searches over the test
// writer's books (plain and group leaves, fixed-length keys, a latin book,
// the word index inside a multi-search table).
#include <gtest/gtest.h>

#include "engine/code_tables.h"
#include "engine/index_search.h"
#include "reader_fixture.h"

using namespace yovu;
using namespace yovu_test;

namespace {

// The loop variable is unsigned because a negative char would be widened: 0xB1 would print as
// FFFFFFB1 and not as B1. The buffer needs room for two digits and the terminator.
std::string Hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) snprintf(b, sizeof b, "%02X", c), out += b;
    return out;
}

// `key` is the expected result in hex and is looked at only when `ok` is true. What a failed
// conversion leaves in its output is not tested.
struct KeyCase {
    std::string text;
    bool ok;
    const char* key;
};

class SearchKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SearchKey, ConvertsToTheBooksKeyForm) {
    std::string key;
    EXPECT_EQ(ConvertSearchString(GetParam().text.c_str(), key, true), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(Hex(key), GetParam().key);
    }
}

// Hex digits in brackets are taken as the code itself, and a bracket left open fails. Letters
// become full-width capitals: ab1 gives 2341 2342 2331. A lead byte with no second byte fails, at
// the start or after a good character.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchKey,
    ::testing::Values(KeyCase{"[2422]", true, "2422"}, KeyCase{Sjis("あ") + "[2422", false, ""},
                      KeyCase{Sjis("あい"), true, "24222424"}, KeyCase{"ab1", true, "234123422331"},
                      KeyCase{std::string("\x82"), false, ""}, KeyCase{Sjis("か") + "\x82", false, ""},
                      KeyCase{"\xB1\xDE", true, "2522212B"}));   // half-width a and a lone voiced mark

TEST(CodeConversion, JisToShiftJisAndBack) {
    EXPECT_EQ(JisToSjis(0x2422), 0x82A0);
    // Codes outside the table still give two printable bytes: below it two spaces (0x2020), above
    // it two question marks (0x3F3F).
    EXPECT_EQ(JisToSjis(0x0000), 0x2020);
    EXPECT_EQ(JisToSjis(0x7F21), 0x3F3F);
    // 0x2121 and 0x7E7E are the corners of the code table, and 0x5F21 is the first code after the
    // Shift-JIS lead byte jumps from 0x9F to 0xE0.
    for (uint16_t jis : {0x2121, 0x2422, 0x305F, 0x4F53, 0x5F21, 0x7426, 0x7E7E})
        EXPECT_EQ(SjisToJis(uint8_t(JisToSjis(jis) >> 8), uint8_t(JisToSjis(jis))), jis) << std::hex << jis;
}

// The sign gives the order and the size gives the reason: 1 means that one key is a prefix of the
// other, 2 that a byte differs. AD against ACX is 2, because the second byte decides before the
// lengths count.
TEST(CompareKey, OrdersPrefixesAndDifferences) {
    auto cmp = [](const char* k, const char* e) {
        return CompareKey(reinterpret_cast<const uint8_t*>(k), int(strlen(k)), reinterpret_cast<const uint8_t*>(e),
                          int(strlen(e)));
    };
    EXPECT_EQ(cmp("AB", "AB"), 0);
    EXPECT_EQ(cmp("AB", "ABC"), -1);
    EXPECT_EQ(cmp("ABC", "AB"), 1);
    EXPECT_EQ(cmp("AB", "AC"), -2);
    EXPECT_EQ(cmp("AD", "ACX"), 2);
}

using Hits = HitList;

// The pair is whether leaves are grouped, then the fixed key length in bytes, where 0 means that
// keys have their own length.
class Leaves : public ::testing::TestWithParam<std::pair<bool, int>> {};

TEST_P(Leaves, ExactSearchGivesTheHitThenTheNextHeading) {
    OpenBook book(Kana(GetParam().first, GetParam().second, Jis("検索")));
    ASSERT_TRUE(book.ok);
    const auto& t = book.written.textPositions;
    const auto& h = book.written.headingPositions;
    Hits exact;
    IndexSearch(*book.reader, Sjis("あい").c_str(), &exact.data);
    // A hit adds two positions: the text of あい, then the heading of the entry after it, あいう.
    EXPECT_EQ(exact.Positions(), (std::vector<int64_t>{t[0], h[1]}));
    Hits between;
    IndexSearch(*book.reader, Sjis("あう").c_str(), &between.data);
    // あう is not in the book. It would sort between あいう and あえ, so only the heading of あえ, entry 2,
    // is given.
    EXPECT_EQ(between.Positions(), (std::vector<int64_t>{h[2]}));
}

TEST_P(Leaves, IncrementalSearchDeliversThePrefixRangeOneHitACall) {
    OpenBook book(Kana(GetParam().first, GetParam().second, Jis("検索")));
    ASSERT_TRUE(book.ok);
    Hits hits;
    EBSearchInfo state{};
    // Any value would do. It is set to see that the search hands the state's kind on to the result
    // list.
    state.kind = 7;
    EXPECT_TRUE(IncSearch(*book.reader, &state, Sjis("あ").c_str(), &hits.data));
    EXPECT_EQ(hits.data.kind, 7);
    EXPECT_TRUE(IncSearch(*book.reader, &state, nullptr, &hits.data));
    EXPECT_TRUE(IncSearch(*book.reader, &state, nullptr, &hits.data));
    EXPECT_FALSE(IncSearch(*book.reader, &state, nullptr, &hits.data));   // "かき" sorts after the key
    const auto& t = book.written.textPositions;
    EXPECT_EQ(hits.Positions(), (std::vector<int64_t>{t[0], t[1], t[2]}));
    EXPECT_EQ(state.compareKey, nullptr);   // the ended walk let its keys go
    // Calling again after the end must give false once more, though the state no longer holds a
    // key.
    EXPECT_FALSE(IncSearch(*book.reader, &state, nullptr, &hits.data));
}

// The longest key, あいう, takes 6 bytes, so with a fixed length of 12 every key in the leaf is
// padded.
INSTANTIATE_TEST_SUITE_P(Layouts, Leaves,
                         ::testing::Values(std::make_pair(false, 0), std::make_pair(false, 12),
                                           std::make_pair(true, 0)));

TEST(FixedLengthKeys, APaddedKeyIsComparedWithoutItsPadding) {
    // With the padding, "あい" would be a prefix of every padded key and
    // never equal: the exact search would find nothing.
    OpenBook book(Kana(false, 16, Jis("検索")));
    ASSERT_TRUE(book.ok);
    Hits hits;
    // The key searched for is 6 bytes long and sits in a field of 16.
    IndexSearch(*book.reader, Sjis("あいう").c_str(), &hits.data);
    ASSERT_FALSE(hits.Positions().empty());
    EXPECT_EQ(hits.Positions()[0], book.written.textPositions[1]);
}

TEST(AllSearch, StartsAtTheFullWidthA) {
    WBook b;
    b.title = Jis("英字");
    // ０ sorts before Ａ and must be skipped. The walk gives Ａ and ＡＢ and is over when it reaches Ｂ,
    // so only entries 1 and 2 are expected.
    for (const char* w : {"０", "Ａ", "ＡＢ", "Ｂ"}) b.entries.push_back({{Jis(w)}, Jis(w), Jis(w)});
    OpenBook book(b);
    ASSERT_TRUE(book.ok);
    Hits hits;
    EBSearchInfo state{};
    bool more = AllSearch(*book.reader, &state, &hits.data, true);
    while (more) more = AllSearch(*book.reader, &state, &hits.data, false);
    const auto& t = book.written.textPositions;
    EXPECT_EQ(hits.Positions(), (std::vector<int64_t>{t[1], t[2]}));
}

TEST(LatinBook, KeysAreUpperCasedBytes) {
    WBook b;
    b.title = "Latin Dictionary";
    // The keys are plain ASCII capitals. A latin book has no two-byte form, so the lower-case
    // searches below match only if they are upper-cased and otherwise left as bytes.
    for (const char* w : {"APPLE", "APPLET", "BAND"}) b.entries.push_back({{w}, w, std::string(w) + " text"});
    OpenBook book(b);
    ASSERT_TRUE(book.ok);
    ASSERT_TRUE(book.reader->Latin());
    Hits exact;
    IndexSearch(*book.reader, "apple", &exact.data);
    ASSERT_FALSE(exact.Positions().empty());
    EXPECT_EQ(exact.Positions()[0], book.written.textPositions[0]);
    Hits prefix;
    EBSearchInfo state{};
    bool more = IncSearch(*book.reader, &state, "app", &prefix.data);
    while (more) more = IncSearch(*book.reader, &state, nullptr, &prefix.data);
    // Both APPLE and APPLET start with APP. BAND sorts after them and ends the walk.
    EXPECT_EQ(prefix.Positions(), (std::vector<int64_t>{book.written.textPositions[0], book.written.textPositions[1]}));
    EXPECT_EQ(book.Text(2), "BAND text");
}

TEST(SingleSubbookLayout, ATrailingLongVowelMarkIsDropped) {
    WBook b;
    b.layout = WLayout::kSplit;
    b.title = Jis("分割");
    b.entries.push_back({{Jis("アイ")}, Jis("アイ"), Jis("愛")});
    // This entry's key is exactly the word searched for. That the search lands on アイ, entry 0,
    // shows that the mark was taken off the search word before the comparison.
    b.entries.push_back({{Jis("アイー")}, Jis("アイー"), Jis("長")});
    OpenBook book(b);
    ASSERT_TRUE(book.ok) << book.reader->error;
    Hits hits;
    IndexSearch(*book.reader, Sjis("アイー").c_str(), &hits.data);
    ASSERT_FALSE(hits.Positions().empty());
    EXPECT_EQ(hits.Positions()[0], book.written.textPositions[0]);
}

TEST(MultiSearchTable, HoldsTheWordIndex) {
    WBook b = Kana(false, 0, Jis("検索"));
    // The open must find the word index through the table. Searching for かき, entry 3, then shows
    // that the index found there is the right one.
    b.multiSearch = true;
    OpenBook book(b);
    ASSERT_TRUE(book.ok) << book.reader->error;
    Hits hits;
    IndexSearch(*book.reader, Sjis("かき").c_str(), &hits.data);
    ASSERT_FALSE(hits.Positions().empty());
    EXPECT_EQ(hits.Positions()[0], book.written.textPositions[3]);
}

}  // namespace

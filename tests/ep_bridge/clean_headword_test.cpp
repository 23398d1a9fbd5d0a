// The cleaning of book headwords (8-bit, Shift-JIS) by the conversion
// options, as a table: each option alone, the default 71, the splits at
// commas and bars with their joins, and inputs that end in a lead byte or
// run long (the cleaning keeps inside the headword and its own buffers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/ep_convert.h"
#include "yovu/iconv_text.h"

using yovu_test::Iconv;

namespace {

// The cleaning works on CP932 bytes while this source is UTF-8, so inputs and expected parts with
// Japanese text both pass through here.
std::string S(const char* utf8) { return Iconv("UTF-8", "CP932", utf8); }

// The value argument carries the address of the result vector. Returning true asks for the next
// part.
bool Collect(const char* part, int32_t, uint8_t*, intptr_t value) {
    reinterpret_cast<std::vector<std::string>*>(value)->push_back(part);
    return true;
}

// An empty string in `parts` is a part that was delivered, not a missing one: option 0x8 turns a
// Japanese headword into one empty part.
struct Row {
    const char* name;
    int32_t options;
    std::string headword;
    std::vector<std::string> parts;
};

class CleanHeadword : public ::testing::TestWithParam<Row> {};

TEST_P(CleanHeadword, GivesTheParts) {
    const Row& row = GetParam();
    std::vector<std::string> parts;
    uint8_t stop = 0;
    // The answer is 1 when every part was accepted, even if a part came out empty.
    EXPECT_EQ(CleanEPWingHeadword(row.headword.c_str(), row.options, 2048, &stop, &Collect,
                                  reinterpret_cast<intptr_t>(&parts)),
              1);
    EXPECT_EQ(parts, row.parts);
}

const std::string kLong(3000, 'x');

// Options are bits: 71 is 0x40 + 0x4 + 0x2 + 0x1, so default71 loses its blanks, the leading star
// and the tags. With 0 only the trailing blanks go. After a bar, "-ending" is joined to the part
// before it where the two share letters: "colour|-or" keeps "colo" and adds "r", while "x|-q"
// shares nothing and leaves "-q" as it is. In trailByteIsNoBar the second byte of ポ is 0x7C, the
// code of the bar, and must not split the word.
INSTANTIATE_TEST_SUITE_P(
    Options, CleanHeadword,
    ::testing::Values(
        Row{"default71", 71, "  *<b>apple</b>  ", {"apple"}},
        Row{"none", 0, "  *<b>apple</b>  ", {"  *<b>apple</b>"}},
        Row{"blanksFullWidthToo", 0x1, S("　 語"), {S("語")}},
        Row{"leadingSymbols", 0x2, S("ー*.:語"), {S("語")}},
        Row{"tagsWithTheirBlank", 0x4, "big <i>red</i> dog", {"bigred dog"}},
        Row{"unclosedTagEndsThePart", 0x4, "word <unclosed", {"word"}},
        Row{"englishOnly", 0x8, S("日本"), {""}},
        Row{"englishOnlyKeeps", 0x8, "Japan", {"Japan"}},
        Row{"japaneseOnly", 0x10, "Japan", {""}},
        Row{"japaneseOnlyPassesABracket", 0x10, S("(日本"), {S("(日本")}},
        Row{"cutAtJapanese", 0x20, S("abc日本"), {"abc"}},
        Row{"bracketPair", 0x40, "(word) x", {"word x"}},
        Row{"fullWidthBrackets", 0x40, S("（語）"), {S("語")}},
        Row{"angleBracketsStay", 0x40, "<word>", {"<word>"}},
        Row{"commas", 0x80, "one,two,,three", {"one", "two", "", "three"}},
        Row{"waveDash", 0x100, S("語～"), {S("語")}},
        Row{"lastDigits", 0x200, S("word12１２"), {"word"}},
        Row{"delimiters", 0x400, "a=b\xA5", {"ab"}},
        Row{"barAlternatives", 0x2000, "grey|gray", {"grey", "gray"}},
        Row{"barEndingJoins", 0x2000, "colour|-or", {"colour", "color"}},
        Row{"barJoinAtTheLongestRun", 0x2000, "analyse|-yze", {"analyse", "analyze"}},
        Row{"barEndingWithoutJoin", 0x2000, "x|-q", {"x", "-q"}},
        Row{"barBlanksSkipped", 0x2000, "a|  b", {"a", "b"}},
        Row{"barSecondHyphenJoinsAgain", 0x2000, "ab|-c-d", {"ab--c-d"}},
        Row{"barSecondHyphenAfterBlank", 0x2000, "ab| -c-d", {"ab"}},
        Row{"trailByteIsNoBar", 0x2000, S("ポイント"), {S("ポイント")}},
        Row{"commaThenBar", 0x2080, "a|b,c", {"a", "b", "c"}},
        Row{"finalLeadByte", 71, "ab\x82", {"ab\x82"}},
        Row{"finalLeadByteAfterBar", 0x2000 | 0x200, "a|\x82", {"a", "\x82"}},
        Row{"longPartJoin", 0x2000, kLong + "|-xy", {kLong, kLong + "y"}},
        Row{"longPartTags", 0x4, kLong + "<" + kLong, {kLong}}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts its calls through `value`: the first returns true (1 < 2), the second false.
bool RefuseSecond(const char*, int32_t, uint8_t*, intptr_t value) { return ++*reinterpret_cast<int*>(value) < 2; }

// Of the three parts "c" is never offered: the refusal of "b" ends the run after two calls and
// turns the answer into 0.
TEST(CleanHeadword, ARefusedPartEndsTheHeadword) {
    int calls = 0;
    uint8_t stop = 0;
    EXPECT_EQ(CleanEPWingHeadword("a,b,c", 0x80, 0, &stop, &RefuseSecond, reinterpret_cast<intptr_t>(&calls)), 0);
    EXPECT_EQ(calls, 2);
}

}  // namespace

/*
 * Checks the printf-like formatters: FormatStr for UTF-16 text, FormatStrA for narrow text, and
 * the checked variants for formats that come from data. ValidateFormat compares the conversions of
 * a format with a string of argument kinds, and the checked variants return the format text itself
 * when the two do not match. Cases are mostly tables of results beside the expected text, compared
 * through U and A.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/strings.h"

namespace {

// Uses c_str() because data() is null for an empty result, as shown further down.
std::u16string U(const tnstrW& s) { return std::u16string(s.c_str()); }
std::string A(const tnstrA& s) { return std::string(s.c_str()); }

TEST(FormatStr, WideFormatsFollowTheWindowsWidthRules) {
    // Size prefixes cut the argument: %hd turns 70000 into 70000 - 65536 = 4464, and %hhd turns
    // 300 into 300 - 256 = 44. %ld and %lu take 32-bit arguments, as on Windows, whatever the size
    // of long on the platform.
    const struct {
        tnstrW got;
        const char16_t* want;
    } cases[] = {
        {FormatStr(u"%s|%ws|%ls", u"wide", u"w2", u"w3"), u"wide|w2|w3"},
        {FormatStr(u"%hs|%S", "narrow", "n2"), u"narrow|n2"},
        {FormatStr(u"%hs", "\xE8\xBE\x9E"), u"\u8F9E"},          // valid UTF-8
        {FormatStr(u"%hs", "\x8E\xAB"), u"\u8F9E"},              // else the ANSI code page
        {FormatStr(u"%c%hc%C%wc", u'\u8F9E', 'a', 'b', u'\u00E9'), u"\u8F9Eab\u00E9"},
        {FormatStr(u"%d %i %u", -5, 7, 4000000000u), u"-5 7 4000000000"},
        {FormatStr(u"%x %X %o %#x %#o", 255, 255, 8, 255, 8), u"ff FF 10 0xff 010"},
        {FormatStr(u"%I64d %lld %I64u", -9000000000LL, 9000000000LL, 18446744073709551615ull),
         u"-9000000000 9000000000 18446744073709551615"},
        {FormatStr(u"%I32d %ld %lu", -1, -2, 3000000000u), u"-1 -2 3000000000"},
        {FormatStr(u"%zu %Iu", size_t{5}, size_t{6}), u"5 6"},
        {FormatStr(u"%hd %hu %hhd", 70000, 70000, 300), u"4464 4464 44"},
        {FormatStr(u"100%%"), u"100%"},
        {FormatStr(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {FormatStr(u"%p", reinterpret_cast<void*>(0x12AB)), u"00000000000012AB"},
    };
    for (const auto& c : cases) EXPECT_EQ(U(c.got), c.want);
}

TEST(FormatStr, FlagsWidthAndPrecision) {
    // A precision switches off zero padding for integers, so %05.3d of 7 gives "  007", and %.0d
    // of 0 prints nothing. A negative width passed for * aligns left. Exact halves round to the
    // even digit, so 2.25 becomes 2.2.
    const struct {
        tnstrW got;
        const char16_t* want;
    } cases[] = {
        {FormatStr(u"[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42), u"[   42][42   ][-0042][+42][ 42]"},
        {FormatStr(u"[%.3d][%5.3d][%05.3d][%.0d]", 7, 7, 7, 0), u"[007][  007][  007][]"},
        {FormatStr(u"[%*d][%-*d][%.*s]", 4, 1, 3, 2, 2, u"abc"), u"[   1][2  ][ab]"},
        {FormatStr(u"[%*d]", -4, 1), u"[1   ]"},
        {FormatStr(u"[%6s][%-6s][%.1hs]", u"ab", u"ab", "xyz"), u"[    ab][ab    ][x]"},
        {FormatStr(u"[%05s][%-05d][%+u]", u"ab", 7, 7u), u"[000ab][7    ][7]"},
        {FormatStr(u"[%#06x][%-#6X]", 26, 26), u"[0x001a][0X1A  ]"},
        {FormatStr(u"[%.2f][%8.3e][%g][%-6.1f]", 3.14159, 1234.5, 0.0001, 2.25), u"[3.14][1.234e+03][0.0001][2.2   ]"},
        {FormatStr(u"%.1s", u"\U0001F600"), u""},  // a pair is never split
    };
    for (const auto& c : cases) EXPECT_EQ(U(c.got), c.want);
}

TEST(FormatStr, NarrowFormats) {
    // In narrow formats %s and %hs take narrow strings, %S and %ws wide ones, which come out as
    // UTF-8.
    EXPECT_EQ(A(FormatStrA("%s|%S|%ws|%hs", "a", u"\u00E9", u"w", "h")), "a|\xC3\xA9|w|h");
    EXPECT_EQ(A(FormatStrA("%c%C", 'x', u'\u8F9E')), "x\xE8\xBE\x9E");
    EXPECT_EQ(A(FormatStrA("%04d/%02d/%02d %02d:%02d:%02d %ws", 2024, 6, 1, 9, 5, 0, u"ok")), "2024/06/01 09:05:00 ok");
    // The precision counts characters, not UTF-8 bytes: two of them make four bytes here.
    EXPECT_EQ(A(FormatStrA("%.2S", u"\u00E9\u00E9\u00E9")), "\xC3\xA9\xC3\xA9");
}

TEST(FormatStr, LongResultsGoThroughTheHeap) {
    const std::u16string long_text(1000, u'z');
    EXPECT_EQ(U(FormatStr(u"<%s>", long_text.c_str())), u"<" + long_text + u">");
    EXPECT_EQ(U(FormatStr(u"%1000d", 1)).size(), 1000u);
    EXPECT_EQ(A(FormatStrA("%-300s|", "a")).size(), 301u);
    // An empty result holds no buffer at all.
    EXPECT_EQ(FormatStr(u"").data(), nullptr);
}

TEST(FormatStr, MalformedConversionsAreCopiedAndTakeNoArgument) {
    // The 5 reaches %d, which shows that the copied %n did not use up an argument.
    EXPECT_EQ(U(FormatStr(u"%n|%d", 5)), u"%n|5");
    EXPECT_EQ(U(FormatStr(u"a%yb%d", 3)), u"a%yb3");
    EXPECT_EQ(U(FormatStr(u"50%")), u"50%");
    // An excessive width makes the conversion malformed instead of producing an enormous string.
    EXPECT_EQ(U(FormatStr(u"%99999999d|%d", 4)), u"%99999999d|4");
}

struct ValidateCase {
    const char16_t* format;
    const char* expected;
    bool ok;
};

class FormatValidation : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(FormatValidation, ChecksKindsInOrder) {
    EXPECT_EQ(ValidateFormat(GetParam().format, GetParam().expected), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatValidation,
    ::testing::Values(ValidateCase{u"%d items in %s", "iw", true}, ValidateCase{u"%s has %d", "iw", false},
                      ValidateCase{u"%d", "ii", false}, ValidateCase{u"%d %d", "i", false},
                      ValidateCase{u"%I64d", "I", true}, ValidateCase{u"%lld", "i", false},
                      ValidateCase{u"%hs/%S/%ws", "aaw", true}, ValidateCase{u"%*.*f", "iif", true},
                      ValidateCase{u"%p", "p", true}, ValidateCase{u"100%% %c", "i", true},
                      ValidateCase{u"%n", "p", false}, ValidateCase{u"%d%", "i", false},
                      ValidateCase{u"%q", "", false}, ValidateCase{u"plain", "", true}));

TEST(FormatChecked, UnusableFormatFromDataYieldsTheFormatText) {
    EXPECT_EQ(U(FormatChecked(u"%d words", "i", 12)), u"12 words");
    EXPECT_EQ(U(FormatChecked(u"%s words", "i", 12)), u"%s words");
    // Formatting would read a second argument that was not passed, so the text comes back
    // unchanged.
    EXPECT_EQ(U(FormatChecked(u"%d of %d", "i", 12)), u"%d of %d");
    EXPECT_EQ(A(FormatCheckedA("%s!", "a", "hi")), "hi!");
    // One bad conversion rules out the whole format: the valid %s is not filled in either.
    EXPECT_EQ(A(FormatCheckedA("%s%n!", "a", "hi")), "%s%n!");
}

}  // namespace

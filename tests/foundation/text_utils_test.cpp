/*
 * Checks the small text helpers: character classes, searches, in-place edits, number formatting
 * and parsing, and hex and percent encoding. The tests share no state and mostly run a local table
 * of inputs and expected results. Results are turned into UTF-8 by U8 before comparing, so that a
 * failure prints readable text. Several helpers change the buffer they are given, so those tests
 * pass a writable copy.
 */
#include "foundation/text_utils.h"

#include <gtest/gtest.h>

#include "foundation/test_folder.h"

namespace {

TEST(CharClasses, SeparatorsDelimitersBracketsAndMeta) {
    // The NUL counts as a separator, so a scan for the next separator also stops at the end of the
    // text.
    for (char16_t c : {u'\0', u',', u'\u3000', u'\u3001', u'\u3002', u'\uFF0C', u'\uFF0E', u'\uFF61', u'\uFF64'})
        EXPECT_TRUE(IsSeparatorChar(c)) << int(c);
    EXPECT_FALSE(IsSeparatorChar(u';'));
    EXPECT_TRUE(IsDelimiterChar(u';'));
    EXPECT_TRUE(IsDelimiterChar(u'\uFF1B'));
    EXPECT_TRUE(IsDelimiterChar(u'\n'));
    EXPECT_FALSE(IsDelimiterChar(u'a'));

    EXPECT_TRUE(IsOpenBracket(u'\uFFA2'));
    EXPECT_FALSE(IsOpenBracket(u'\uFF62'));
    EXPECT_TRUE(IsCloseBracket(u'\uFFA3'));
    EXPECT_TRUE(IsWideOpenBracket(u'\uFF08'));
    EXPECT_TRUE(IsWideOpenBracket(u'\u300C'));
    EXPECT_FALSE(IsWideOpenBracket(u'('));
    EXPECT_FALSE(IsWideOpenBracket(u'<'));

    for (char16_t c : std::u16string_view(u"\\[]-+*?.^$()|")) EXPECT_TRUE(IsRegexMeta(c)) << char(c);
    EXPECT_FALSE(IsRegexMeta(u'a'));
    // A lookup in a NUL-terminated list would find the terminator too, so the NUL is checked apart
    // from the loop.
    EXPECT_FALSE(IsRegexMeta(u'\0'));
    EXPECT_TRUE(HasSchemePrefix(u"http://x"));
    // Letters and hyphens may stand before the colon. A digit there, or nothing at all, means
    // there is no scheme.
    EXPECT_TRUE(HasSchemePrefix(u"x-y:"));
    EXPECT_FALSE(HasSchemePrefix(u":x"));
    EXPECT_FALSE(HasSchemePrefix(u"a1:"));
    EXPECT_TRUE(IsAsciiAlnum(u'Z'));
    EXPECT_FALSE(IsAsciiAlnum(u'\uFF21'));
}

TEST(Texts, SmallQueries) {
    const char16_t text[] = u"ab\u3000c d";
    // FindSpace passes over the ideographic space at index 2 and finds the ASCII one at 4, while
    // FindBlank accepts both kinds.
    EXPECT_EQ(FindSpace(text) - text, 4);
    EXPECT_EQ(FindBlank(text) - text, 2);
    EXPECT_EQ(LastChar(u"abc"), u'c');
    EXPECT_EQ(LastChar(u""), 0);
    EXPECT_TRUE(TextEquals(nullptr, u""));
    EXPECT_FALSE(TextEquals(u"a", u"b"));
}

TEST(Texts, FindWordEnd) {
    struct Case { const char16_t* text; int end; };
    // A word ends where the script changes: Latin letters, katakana and kanji each stop before
    // hiragana. An apostrophe, a hyphen and an underscore stay inside a Latin word, so "co-op_x!"
    // ends at 7, before the exclamation mark.
    for (const Case& c : {Case{u"abc\u3072\u3089\u304C\u306A", 3}, Case{u"don't stop", 5}, Case{u"co-op_x!", 7},
                          Case{u"\u30AB\u30FC\u30C9\u3072", 3}, Case{u"\u3072\u3089ab", 2}, Case{u"", 0},
                          Case{u"\u6F22\u5B57\u304B", 2}}) {
        EXPECT_EQ(FindWordEnd(c.text) - c.text, c.end) << U8(c.text);
    }
}

TEST(Texts, RemoveMarkedParts) {
    struct Case { const char16_t* text; const char16_t* marker; const char16_t* second; bool kata; const char* out; };
    for (const Case& c : {
             Case{u"a\u25C6b\u3001c", u"\u25C6", nullptr, false, "ac"},
             Case{u"x\u25C6b\uFF08y\uFF09", u"\u25C6", nullptr, false, "x\uFF08y\uFF09"},
             Case{u"x\u25C6b\u300Ay", u"\u25C6", nullptr, false, "x"},  // U+300A does not stop the cut
             Case{u"x#a\u3001\u30A2b,c", u"#", nullptr, true, "xc"},
             Case{u"x#a\u3001\u30A2b,c", u"#", nullptr, false, "x\u30A2b,c"},
             Case{u"1@a,2@b,3", u"#", u"@", false, "123"},
             Case{u"none", u"#", nullptr, false, "none"},
         }) {
        std::u16string buf(c.text);
        RemoveMarkedParts(buf.data(), c.marker, c.second, c.kata);
        // Read through c_str() because the text is shortened in place: buf keeps its old size, and
        // only the new terminator shows where the result ends.
        EXPECT_EQ(U8(buf.c_str()), c.out) << U8(c.text);
    }
}

TEST(Texts, JoinEscapeCapitalize) {
    __tnstrW s(u"a\r\n\nb\rc\n");
    // Each run of line ends becomes one space, and runs at the start or end of the text disappear.
    JoinLines(s);
    EXPECT_EQ(U8(s), "a b c");
    s = u"\n\nx";
    JoinLines(s);
    EXPECT_EQ(U8(s), "x");

    __tnstrW out;
    EXPECT_TRUE(EscapeRegex(u"a.b", out));
    EXPECT_EQ(U8(out), "a\\.b");
    // The answer tells whether anything had to be escaped. The output is filled in both cases, so
    // a caller can use it without looking at the answer.
    EXPECT_FALSE(EscapeRegex(u"ab", out));
    EXPECT_EQ(U8(out), "ab");

    char16_t word[] = u"hello";
    CapitalizeOrUpper(word);
    EXPECT_EQ(U8(word), "Hello");
    // The second call sees a word that is already capitalized and goes on to all capitals.
    CapitalizeOrUpper(word);
    EXPECT_EQ(U8(word), "HELLO");
}

TEST(Texts, ToggleUmlaut) {
    struct Case { const char16_t* text; const char* out; int pos; };
    for (const Case& c : {Case{u"Mae", "\u00E4", 1}, Case{u"M\u00E4", "ae", 1}, Case{u"M\u00C4", "AE", 1},
                          Case{u"Stra\u00DF", "ss", 4}, Case{u"MAe", "\u00C4", 1}, Case{u"xy", "", 2}}) {
        __tnstrW out;
        int n = static_cast<int>(std::u16string_view(c.text).size());
        // The caret stands at the end of the text. The function moves pos back to the start of the
        // part to be replaced: for "Mae" from 3 to 1, with the umlaut in out to take the place of
        // "ae". When nothing matches, out is empty and pos stays.
        int pos = n;
        ToggleUmlaut(out, c.text, pos, n);
        EXPECT_EQ(U8(out), c.out) << U8(c.text);
        EXPECT_EQ(pos, c.pos) << U8(c.text);
    }
    __tnstrW out;
    int pos = 2;
    ToggleUmlaut(out, u"Mae", pos, 3);  // not at the end: nothing
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(pos, 2);
}

TEST(Numbers, FormatWithGrouping) {
    struct Case { int value; const char* text; };
    // The smallest int is written as a difference because 2147483648 does not fit an int before
    // the minus is applied. Its amount has no positive int either, so the formatter cannot simply
    // negate the value.
    for (const Case& c : {Case{1234567, "1,234,567"}, Case{-1000, "-1,000"}, Case{0, "0"}, Case{999, "999"},
                          Case{-2147483647 - 1, "-2,147,483,648"}}) {
        EXPECT_EQ(U8(FormatNumber(c.value)), c.text);
    }
    EXPECT_EQ(U8(FormatNumber64(18446744073709551615ull)), "18,446,744,073,709,551,615");
    // The argument is unsigned, so -1000 arrives as 2^64 - 1000 and is printed without a sign.
    EXPECT_EQ(U8(FormatNumber64(static_cast<uint64_t>(-1000LL))), "18,446,744,073,709,550,616");
    EXPECT_EQ(U8(FormatNumber64Ex(1234567, false)), "1234567");
}

TEST(Numbers, Parsing) {
    const char16_t* end = nullptr;
    EXPECT_EQ(ParseHexW(u"1aF-", &end), 0x1AFu);
    EXPECT_EQ(*end, u'-');
    EXPECT_EQ(ParseHexW(u"xyz", nullptr), 0u);
    EXPECT_EQ(ParseDecimalN(u"12345", 3), 123);
    // The count is only an upper limit; a character that is not a digit ends the number earlier.
    EXPECT_EQ(ParseDecimalN(u"12a45", 5), 12);

    struct Case { const char16_t* text; int n; int64_t value; };
    // The result is scaled by 10 to the power n: "1.5" with n = 2 gives 150. Missing decimals
    // count as zeros, further ones are dropped, and a second point ends the number, so "1.2.3"
    // gives 120.
    for (const Case& c : {Case{u"1.5", 2, 150}, Case{u"2", 2, 200}, Case{u"1.234", 2, 123}, Case{u".5", 1, 5},
                          Case{u"3.", 2, 300}, Case{u"1.2.3", 2, 120}}) {
        EXPECT_EQ(ParseFixedPoint(c.text, c.n), c.value) << U8(c.text);
    }
    EXPECT_EQ(ParseFixedPoint(nullptr, 2), 0);
}

TEST(Encodings, HexAndPercent) {
    const uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(U8(BytesToHex(bytes, 4)), "000fa5ff");
    // Two digits for each of the four bytes plus the terminator.
    char16_t buf[9];
    BytesToHexBuf(buf, bytes, 4);
    EXPECT_EQ(U8(buf), "000fa5ff");

    __tnstrA a;
    PercentEncodeA("a b/\xC3\xBC", a);
    EXPECT_STREQ(a.c_str(), "a%20b%2F%C3%BC");
    PercentEncodeA("x=1&y~\x7F", a);
    EXPECT_STREQ(a.c_str(), "x%3D1%26y~\x7F");

    __tnstrW w;
    // Up to U+00FF a character becomes one escaped byte with its own value, %FC here, whereas
    // PercentEncodeA escapes the UTF-8 bytes it is given as %C3%BC. The two results are not
    // interchangeable.
    PercentEncodeW(u"a b\u00FC", w);
    EXPECT_EQ(U8(w), "a%20b%FC");
    PercentEncodeW(u"\u65E5\U0001F600", w);  // above U+00FF: its UTF-8 bytes
    EXPECT_EQ(U8(w), "%E6%97%A5%F0%9F%98%80");
}

}  // namespace

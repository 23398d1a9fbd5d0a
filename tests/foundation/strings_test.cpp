/*
 * Checks owning strings, growing buffers, number parsers, raw character helpers and conversion
 * holders, in 16-bit and 8-bit forms. Many checks separate two kinds of empty string: one without
 * a buffer, whose data() is null, and one that owns a buffer holding only a terminator. Buffer
 * growth and parsing run tables of cases through one body each; the other tests keep their values
 * inline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/strings.h"

namespace {

// Turns null into visible text, since building a std::u16string from null is undefined and a
// failed check should print something readable.
std::u16string U(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

TEST(TnStr, EmptySourceAllocatesNothingButAssignOfZeroDoes) {
    tnstrW empty(u"");
    EXPECT_EQ(empty.data(), nullptr);
    tnstrW copy(empty);
    EXPECT_EQ(copy.data(), nullptr);
    EXPECT_TRUE(copy.IsEmpty());
    // c_str() gives an empty text even where data() is null, so callers can read it without a null
    // check.
    EXPECT_EQ(U(copy.c_str()), u"");

    tnstrW assigned;
    assigned.tnstrAssign(u"abc", 0);
    ASSERT_NE(assigned.data(), nullptr);
    EXPECT_TRUE(assigned.IsEmpty());
    // A null source counts as empty whatever the count says, and the string still owns a buffer
    // afterwards.
    assigned.tnstrAssign(nullptr, 5);
    ASSERT_NE(assigned.data(), nullptr);
    EXPECT_EQ(assigned.Length(), 0u);
}

TEST(TnStr, LengthAtEveryAlignmentAndTerminatorPlace) {
    // The terminator in each unit of a 16-byte word, the text starting at
    // each unit, and non-zero units on both sides of the zero's word.
    std::vector<char16_t> buffer(96, u'x');
    for (size_t start = 0; start < 9; ++start)
        for (size_t length = 0; length < 40; ++length) {
            // The filler changes with the length. At length 0 it is 0x0100, whose low byte is
            // zero, so a scan that tested single bytes instead of whole units could stop at the
            // wrong place.
            std::fill(buffer.begin(), buffer.end(), char16_t(0x100 + length));
            buffer[start + length] = 0;
            EXPECT_EQ(__tnstrW::StrLen(buffer.data() + start), length) << start << " " << length;
            EXPECT_EQ(SafeStrLen(buffer.data() + start), length);
        }
    EXPECT_EQ(__tnstrW::StrLen(nullptr), 0u);
}

TEST(TnStr, AssignAndAppendStopAtCountOrNul) {
    tnstrW s;
    s.tnstrAssign(u"abc", 10);
    EXPECT_EQ(U(s), u"abc");
    s.tnstrAssign(u"abcdef", 3);
    EXPECT_EQ(U(s), u"abc");
    // The count limits what is taken from the source, not the total length: "abc" plus two units
    // of "xyz" is "abcxy".
    s.tnstrAppend(u"xyz", 2);
    EXPECT_EQ(U(s), u"abcxy");
    s.tnstrAppend(u"q", 100);
    EXPECT_EQ(U(s), u"abcxyq");

    tnstrW copy(s);
    EXPECT_NE(copy.data(), s.data()) << "copies are deep";
    tnstrW moved(std::move(copy));
    EXPECT_EQ(U(moved), u"abcxyq");
}

TEST(TnStr, ConcatenationAndNumbers) {
    EXPECT_EQ((tnstrW() + u"").data(), nullptr) << "an empty result allocates nothing";
    EXPECT_EQ(U(tnstrW(u"n=") + 42), u"n=42");
    EXPECT_EQ(U(tnstrW(u"a") + nullptr), u"a");
    tnstrW four;
    four.Concat4(u"a", nullptr, u"bc", u"d");
    EXPECT_EQ(U(four), u"abcd");
    EXPECT_EQ(U(tnstrW(-12)), u"-12");
    EXPECT_EQ(U(tnstrW(0)), u"0");
    // The smallest value has no positive counterpart in its own type, so a conversion that simply
    // negated the number first would overflow.
    EXPECT_EQ(U(tnstrW(INT_MIN)), u"-2147483648");
    EXPECT_EQ(U(tnstrW(LLONG_MIN)), u"-9223372036854775808");
    EXPECT_EQ(std::string((tnstrA("ab") + "cd").c_str()), "abcd");
}

TEST(TnStr, FindAndTruncate) {
    // Searching an empty string gives -1 even for an empty pattern, unlike std::u16string::find,
    // which would give 0.
    EXPECT_EQ(tnstrW().tnstrFind(u""), -1);
    EXPECT_EQ(tnstrW().tnstrFind(u"a"), -1);
    tnstrW s(u"hello");
    EXPECT_EQ(s.tnstrFind(u"ll"), 2);
    EXPECT_EQ(s.tnstrFind(u"lo!"), -1);
    EXPECT_EQ(s.tnstrFind(nullptr), -1);
    // The result tells whether anything was cut: "hello" has 5 units, so a limit of 5 changes
    // nothing.
    EXPECT_FALSE(s.tnstrTruncate(5));
    EXPECT_TRUE(s.tnstrTruncate(2));
    EXPECT_EQ(U(s), u"he");
    char16_t raw[] = u"abc";
    EXPECT_FALSE(TruncateAtW(raw, 3));
    EXPECT_TRUE(TruncateAtW(raw, 1));
    EXPECT_EQ(U(raw), u"a");
}

TEST(TnStr, ConversionsFollowTheFlagAndTheEmptyRule) {
    EXPECT_EQ(U(tnstrW("W\xC3\xB6rter", true)), u"Wörter");
    // With the flag false the bytes are Shift-JIS, two for each of these characters; with it true
    // they are UTF-8.
    EXPECT_EQ(U(tnstrW("\x8E\xAB\x8F\x91", false)), u"辞書");
    EXPECT_EQ(std::string(tnstrA(u"辞書", false).c_str()), "\x8E\xAB\x8F\x91");
    EXPECT_EQ(std::string(tnstrA(u"辞書", true).c_str()), "\xE8\xBE\x9E\xE6\x9B\xB8");

    tnstrW null_stays;
    // An empty source leaves a string without a buffer as it was, but one that already held text
    // keeps a non-null buffer and becomes empty.
    null_stays.SetUtf8("");
    EXPECT_EQ(null_stays.data(), nullptr);
    tnstrW emptied(u"old");
    emptied.SetAnsi(nullptr);
    ASSERT_NE(emptied.data(), nullptr);
    EXPECT_TRUE(emptied.IsEmpty());
    tnstrA narrow("old");
    narrow.SetUtf8(u"");
    EXPECT_TRUE(narrow.IsEmpty());
    // Counted forms take only n bytes or units.
    tnstrW part;
    part.SetUtf8("abcdef", 2);
    EXPECT_EQ(U(part), u"ab");
    EXPECT_EQ(tnstrW(u"x\u00E9").ToUtf8(), "x\xC3\xA9");
    EXPECT_EQ(tnstrW(u"辞").ToAnsiString(), "\x8E\xAB");
}

// One step of buffer growth. The expected capacity counts the terminator too, rounded up to a
// multiple of 256: 255 characters need 256 units and fit one step, 256 need 257 and take two.
struct GrowthCase {
    const char* name;
    size_t existing;  // characters Set first (0: none)
    bool append;
    size_t added;
    size_t capacity;
};

class BufferGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(BufferGrowth, CapacityMovesInStepsOf256) {
    const GrowthCase& c = GetParam();
    const std::u16string first(c.existing, u'a');
    const std::u16string more(c.added, u'b');
    tnstrbufW buf;
    // With nothing to set first, the buffer goes into the tested call never written to, which
    // differs from one that holds an empty text.
    if (c.existing) buf.Set(first.c_str(), first.size());
    ASSERT_NE(c.append ? buf.Append(more.c_str(), more.size()) : buf.Set(more.c_str(), more.size()), nullptr);
    EXPECT_EQ(buf.Capacity(), c.capacity);
    EXPECT_EQ(U(buf.c_str()), c.append ? first + more : more);
    EXPECT_EQ(buf.Length(), (c.append ? first + more : more).size());
}

// In AppendKeepsOldText, 200 + 100 + 1 is 301, so the buffer must grow to 512 and carry the old
// text over. In SetSmallerKeepsCapacity, 601 rounds up to 768, and the shorter text does not
// shrink it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BufferGrowth,
    ::testing::Values(GrowthCase{"Append300ToEmpty", 0, true, 300, 512},
                      GrowthCase{"Set300", 0, false, 300, 512},
                      GrowthCase{"Set5", 0, false, 5, 256},
                      GrowthCase{"Set255FitsOneStep", 0, false, 255, 256},
                      GrowthCase{"Set256NeedsTwo", 0, false, 256, 512},
                      GrowthCase{"AppendInPlace", 100, true, 100, 256},
                      GrowthCase{"AppendKeepsOldText", 200, true, 100, 512},
                      GrowthCase{"SetSmallerKeepsCapacity", 600, false, 5, 768}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Buffers, EightBitCatAndCopies) {
    tnstrbufA a;
    a.cat("abc", 2);
    a.cat("def", 10);
    EXPECT_EQ(std::string(a.c_str()), "abdef");
    EXPECT_EQ(a.Capacity(), 256u);
    tnstrbufA b(a);
    EXPECT_EQ(std::string(b.c_str()), "abdef");
    tnstrbufW w;
    EXPECT_EQ(U(w.c_str()), u"");
    w.Set(u"xy");
    // The source lies inside the buffer being overwritten, so Set must not destroy it before the
    // copy is done.
    w.Set(w.c_str() + 1, 1);  // from its own text
    EXPECT_EQ(w.ToWideString(), u"y");
}

// One parser call. The end is an offset into the text, counted from its start, where the parser
// stopped.
struct ParseCase {
    const char* text;
    long (*parse)(const char*, const char**, long);
    long value;
    size_t end;
};

class Parsers : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parsers, ValueAndEnd) {
    const ParseCase& c = GetParam();
    const char* end = nullptr;
    // The -7 is the fallback returned when no digits are found. The end can still move then: "0xZ"
    // gives -7 but stops at 2, after the prefix.
    EXPECT_EQ(c.parse(c.text, &end, -7), c.value) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.end) << c.text;
}

// Decimal digits read in base 16 ("10" is 16): the character tables of the
// language processors are written that way.
INSTANTIATE_TEST_SUITE_P(Cases, Parsers,
                         ::testing::Values(ParseCase{"0x1F", ParseIntA, 31, 4}, ParseCase{"10", ParseIntA, 16, 2},
                                           ParseCase{"255", ParseDigitsA, 0x255, 3},
                                           ParseCase{"12ab", ParseDigitsA, 0x12, 2},
                                           ParseCase{"x5", ParseIntA, -7, 0}, ParseCase{"0xZ", ParseIntA, -7, 2},
                                           ParseCase{"fF9 ", ParseHexA, 0xFF9, 3}, ParseCase{"", ParseIntA, -7, 0}));

TEST(RawHelpers, CaseInsensitiveComparison) {
    // By raw code units 'a' (0x61) would come after 'A' (0x41), so a negative result shows that
    // case is removed before comparing.
    EXPECT_LT(CompareNoCaseW(u"abc", u"ABD"), 0);
    EXPECT_EQ(CompareNoCaseW(u"abc", u"ABC"), 0);
    EXPECT_GT(CompareNoCaseW(u"abcd", u"ABC"), 0);
    EXPECT_EQ(CompareNoCaseW(u"\u00E9t\u00E9", u"\u00C9T\u00C9"), 0);
    EXPECT_EQ(CompareNoCaseW(u"\u0434\u043E\u043C", u"\u0414\u041E\u041C"), 0);
    EXPECT_EQ(CompareNoCaseNW(u"abcX", u"ABCY", 3), 0);
    EXPECT_NE(CompareNoCaseNW(u"abcX", u"ABCY", 4), 0);
    // One unit at a time: simple mappings only; \u00DF has no one-unit upper case.
    EXPECT_EQ(CharUpperW(u'\u00DF'), u'\u00DF');
    EXPECT_EQ(CharUpperW(u'\u03C2'), u'\u03A3');
    EXPECT_EQ(CharUpperW(u'\uFF41'), u'\uFF21');
    // Half of a surrogate pair has no case of its own and must pass through unchanged, or the pair
    // would break.
    EXPECT_EQ(CharUpperW(0xD83D), 0xD83D);
    EXPECT_EQ(CharLowerW(u'\u0130'), u'i');
}

TEST(RawHelpers, DuplicatesAndSpaces) {
    // The copy has room for all 4 requested units plus a terminator, though the text has only 2;
    // d[4] is that last place.
    std::unique_ptr<char16_t[]> d(StrNDupW(u"ab", 4));
    EXPECT_EQ(d[0], u'a');
    EXPECT_EQ(d[2], 0);
    EXPECT_EQ(d[4], 0);
    EXPECT_EQ(StrDupW(nullptr), nullptr);
    EXPECT_EQ(StrNDupW(nullptr, 3), nullptr);
    std::unique_ptr<char16_t[]> w(AnsiToWideDup("a\x82\xA0"));
    EXPECT_EQ(U(w.get()), u"aあ");
    EXPECT_EQ(U(SkipSpacesW(u" \t\r\nx ")), u"x ");
    EXPECT_EQ(std::string(SkipSpacesA("  ")), "");
    // A 64-bit value takes at most 20 units with its sign, plus the terminator.
    char16_t buf[24];
    // The result points at the end of the written text: a sign and 13 digits make 14.
    EXPECT_EQ(Int64ToStrW(-1234567890123LL, buf) - buf, 14);
    EXPECT_EQ(U(buf), u"-1234567890123");
}

TEST(Holders, Utf8FormsAreMadeOnceAndKept) {
    const char16_t* text = u"\u8F9E\u66F8!";
    uustr u(text);
    const char* first = u.Get();
    EXPECT_EQ(std::string(first), "\xE8\xBE\x9E\xE6\x9B\xB8!");
    // Compares addresses, not text: a second call must return the same buffer, so a pointer taken
    // earlier stays good while the holder lives.
    EXPECT_EQ(u.Get(), first);
    uustr counted(text, 1);
    EXPECT_EQ(std::string(counted.Get()), "\xE8\xBE\x9E");
    // Narrow text is taken as it is, with no conversion from UTF-16.
    uustr already("plain");
    EXPECT_EQ(std::string(already.Get()), "plain");
    Utf8Buffer b(u"\U0001F600");
    EXPECT_EQ(std::string(b.Get()), "\xF0\x9F\x98\x80");
    Utf8Buffer none(nullptr);
    EXPECT_EQ(std::string(none.Get()), "");
}

TEST(Holders, VarBufferGrowsABlockAtATime) {
    VarBuffer v(4);
    // Ten entries outnumber the 4 given to the constructor, so the storage must grow; reading all
    // of them back shows that the earlier ones survive.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(v.Add(static_cast<uint16_t>(i * 3)), 0);
    EXPECT_EQ(v.Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i], i * 3);
}

}  // namespace

/*
 * Pins down the conversions between UTF-8 and UTF-16, including their limits. The converters
 * return the number of units written without the NUL, or -1 when the capacity is too small; a
 * count or capacity of -1 means none is given. They tolerate malformed input, whereas IsValidUtf8
 * refuses it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/encodings.h"

namespace {

TEST(Utf8, SupplementaryCharacterBecomesSurrogatePair) {
    char16_t out[8];
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80", -1, out, -1), 2);
    EXPECT_EQ(out[0], 0xD83D);
    EXPECT_EQ(out[1], 0xDE00);
    EXPECT_EQ(out[2], 0);

    const char* next = nullptr;
    const char* s = "\xF0\x9F\x98\x80z";
    // The single-character decoder packs the pair into one value, high surrogate in the upper 16
    // bits, rather than returning the code point.
    EXPECT_EQ(Utf8DecodeChar(s, &next), 0xD83DDE00u);
    EXPECT_EQ(next, s + 4);
}

struct ToUtf8Case {
    const char* name;
    std::u16string text;
    int capacity;
    int result;
    std::string bytes;
};

class Utf16ToUtf8Cases : public ::testing::TestWithParam<ToUtf8Case> {};

TEST_P(Utf16ToUtf8Cases, Converts) {
    const ToUtf8Case& c = GetParam();
    char out[64];
    // Filling the buffer first makes the string comparison depend on a NUL written by the
    // converter.
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(Utf16ToUtf8(c.text.c_str(), static_cast<int>(c.text.size()), out, c.capacity), c.result);
    if (c.result >= 0) {
        EXPECT_EQ(std::string(out), c.bytes);
    }
}

// A capacity of 4 takes two bytes but not three, so two bytes stay free. A high surrogate without
// its partner also swallows the unit after it: a, D800, x, b becomes "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Cases,
    ::testing::Values(
        ToUtf8Case{"AllWidths", u"a\u00E9\u8F9E\U0001F600", -1, 10, "a\xC3\xA9\xE8\xBE\x9E\xF0\x9F\x98\x80"},
        ToUtf8Case{"CapacityFourTakesTwoBytes", u"ab", 4, 2, "ab"},
        ToUtf8Case{"CapacityFourRefusesThird", u"abc", 4, -1, ""},
        ToUtf8Case{"HighSurrogateDroppedWithNext", u"a\xD800xb", -1, 2, "ab"},
        ToUtf8Case{"LoneLowSurrogateThreeBytes", u"\xDC00", -1, 3, "\xED\xB0\x80"},
        ToUtf8Case{"NulEndsCountedText", std::u16string(u"a\0b", 3), -1, 1, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, ToUtf16KeepsTwoUnitsOfCapacityFree) {
    char16_t out[8];
    EXPECT_EQ(Utf8ToUtf16("ab", -1, out, 4), 2);
    EXPECT_EQ(Utf8ToUtf16("abc", -1, out, 4), -1);
    // The pair needs two units plus the two kept free, so a capacity of 3 is one short.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80", -1, out, 3), -1);
}

TEST(Utf8, MalformedInputNeverReadsPastTheEnd) {
    char16_t out[8];
    // A sequence cut by the NUL or by the count ends the conversion.
    EXPECT_EQ(Utf8ToUtf16("a\xE8\xBE", -1, out, -1), 1);
    // The count hides the last byte although it is there in memory, so the character is incomplete
    // and only "a" is converted.
    EXPECT_EQ(Utf8ToUtf16("a\xE8\xBE\x9E", 3, out, -1), 1);
    // A stray continuation byte gives U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\x80z", -1, out, -1), 2);
    EXPECT_EQ(out[0], 0xFFFD);
    // An overlong U+0000 does not cut the text.
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80z", -1, out, -1), 2);
    EXPECT_EQ(out[0], 0xFFFD);
    const char* s = "\xE8\xBE";
    const char* next = nullptr;
    EXPECT_EQ(Utf8DecodeChar(s, &next), 0u);
    EXPECT_EQ(next, s + 2);
}

TEST(Utf8, CharLenAndStrictValidation) {
    EXPECT_EQ(Utf8CharLen(0x7F), 1);
    EXPECT_EQ(Utf8CharLen(0x7FF), 2);
    EXPECT_EQ(Utf8CharLen(0xFFFF), 3);
    EXPECT_EQ(Utf8CharLen(0x10000), 4);
    EXPECT_TRUE(IsValidUtf8("a\xC3\xA9\xE8\xBE\x9E\xF0\x9F\x98\x80", -1));
    // In order: two overlong forms, an encoded surrogate, a value above U+10FFFF, stray
    // continuation bytes and a cut sequence.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x82\xA0", "\xE8\xBE"})
        EXPECT_FALSE(IsValidUtf8(bad, -1)) << bad;
}

}  // namespace

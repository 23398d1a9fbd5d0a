/*
 * Checks conversion between code-page bytes and UTF-16 in both directions, the lead-byte query,
 * and the string holders that give a text in its other width. ToWide and ToBytes carry most of the
 * tests: they ask for the length, allocate, then convert. The remaining tests call the functions
 * directly, to reach the terminator, buffers that are too small and use from several threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/codepage.h"
#include "foundation/mustr.h"

namespace {

std::u16string ToWide(unsigned cp, const std::string& bytes) {
    // A null buffer of size 0 asks only for the length. The second call must return the same
    // number, so counting and converting cannot drift apart.
    const int n = MultiByteToWide(cp, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    EXPECT_EQ(MultiByteToWide(cp, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    return out;
}

std::string ToBytes(unsigned cp, const std::u16string& text) {
    const int n = WideToMultiByte(cp, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::string out(static_cast<size_t>(n), '\0');
    EXPECT_EQ(WideToMultiByte(cp, text.data(), static_cast<int>(text.size()), out.data(), n), n);
    return out;
}

struct Cp932Case {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class Cp932RoundTrip : public ::testing::TestWithParam<Cp932Case> {};

// Only codes that the encoder itself would choose fit here. ED 40, for example, decodes to U+7E8A
// but encodes as FA 5C, so it is tested one way further down.
TEST_P(Cp932RoundTrip, BothWays) {
    EXPECT_EQ(ToWide(kCpAnsi, GetParam().bytes), GetParam().text);
    EXPECT_EQ(ToBytes(kCpAnsi, GetParam().text), GetParam().bytes);
}

// In AsciiTrailByte the second byte of 83 5C equals a backslash; it must be taken as part of the
// pair and not as a character.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932RoundTrip,
    ::testing::Values(Cp932Case{"Ascii", "a\\~", u"a\\~"},
                      Cp932Case{"Kanji", "\x8E\xAB\x8F\x91", u"\u8F9E\u66F8"},
                      Cp932Case{"AsciiTrailByte", "\x83\x5C\x83\x40", u"\u30BD\u30A1"},
                      Cp932Case{"HalfWidthKana", "\xB1\xDD", u"\uFF71\uFF9D"},
                      Cp932Case{"WindowsExtensions", "\x87\x40\xFA\x40", u"\u2460\u2170"},
                      Cp932Case{"WaveDashIsFullwidthTilde", "\x81\x60", u"\uFF5E"},
                      Cp932Case{"SingleBytesWindowsMaps", "\x80\xA0\xFD", u"\u0080\uF8F0\uF8F1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, UnmappableBecomesReplacement) {
    EXPECT_EQ(ToBytes(kCp932, u"a\u00E9b"), "a?b");
    EXPECT_EQ(ToBytes(kCp932, u"\U0001F600"), "??") << "one '?' a unit, as Windows does";
    // An unpaired high surrogate costs one '?' and must not swallow the unit after it.
    EXPECT_EQ(ToBytes(kCp932, u"\xD800x"), "?x");
    // NEC-selected IBM extensions come back as the IBM codes, as on Windows.
    EXPECT_EQ(ToWide(kCp932, "\xED\x40"), u"\u7E8A");
    EXPECT_EQ(ToBytes(kCp932, u"\u7E8A"), "\xFA\x5C");
    // A lead byte without a valid trail: one replacement, the next byte kept.
    EXPECT_EQ(ToWide(kCp932, "\x81 a"), u"\u30FB a");
    EXPECT_EQ(ToWide(kCp932, "a\x81"), u"a\u30FB");
}

TEST(CodePage, CountedBuffersAndTerminator) {
    char16_t out[8];
    // n = -1 converts the NUL too and counts it.
    EXPECT_EQ(MultiByteToWide(kCpAnsi, "\x82\xA0z", -1, nullptr, 0), 3);
    // 82 A0 is one character, so the three units are that character, 'z' and the NUL, which lands
    // in out[2].
    EXPECT_EQ(MultiByteToWide(kCpAnsi, "\x82\xA0z", -1, out, 8), 3);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(MultiByteToWide(kCpAnsi, "abc", 3, out, 2), 0) << "does not fit";
    char bytes[8];
    EXPECT_EQ(WideToMultiByte(kCpAnsi, u"\u3042", -1, bytes, 8), 3);
    EXPECT_EQ(std::string(bytes), "\x82\xA0");
    // Two characters need four bytes; with room for three the result is 0, not the length of a
    // shortened text.
    EXPECT_EQ(WideToMultiByte(kCpAnsi, u"\u3042\u3042", 2, bytes, 3), 0);
    EXPECT_EQ(MultiByteToWide(12345, "a", 1, out, 8), 0) << "unknown code page";
    EXPECT_FALSE(IsCodePageAvailable(12345));
}

TEST(CodePage, OtherCodePages) {
    EXPECT_EQ(ToWide(kCpUtf8, "\xE8\xBE\x9E\xFF"), u"\u8F9E\uFFFD");
    EXPECT_EQ(ToWide(kCpEucJp, "\xBC\xAD\xBD\xF1"), u"\u8F9E\u66F8");
    // This encoding has shift states: ESC $ B enters the two-byte set and ESC ( B returns to
    // ASCII. The return sequence at the end must be counted too, or the buffer in ToBytes would be
    // three bytes short.
    EXPECT_EQ(ToBytes(kCpIso2022Jp, u"a\u8F9E"), "a\x1B$B<-\x1B(B");
    EXPECT_EQ(ToWide(kCpIso2022Jp, "a\x1B$B<-\x1B(B"), u"a\u8F9E");
    EXPECT_EQ(ToBytes(kCp1252, u"\u20AC\u00E9"), "\x80\xE9");
    EXPECT_EQ(ToWide(kCpUtf16BE, std::string("\x30\x42", 2)), u"\u3042");
}

TEST(CodePage, LeadBytes) {
    int leads = 0;
    for (int b = 0; b < 256; ++b) leads += IsDbcsLeadByte(kCpAnsi, static_cast<uint8_t>(b));
    // The two lead-byte ranges hold 31 and 29 values, 60 in all. The sum alone does not say which
    // bytes they are, hence the single checks below.
    EXPECT_EQ(leads, (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1));
    EXPECT_TRUE(IsDbcsLeadByte(kCp932, 0x81));
    EXPECT_FALSE(IsDbcsLeadByte(kCp932, 0xA0));
    EXPECT_FALSE(IsDbcsLeadByte(kCp1252, 0x81));
    EXPECT_EQ(AnsiCodePage(), 932u);
}

TEST(CodePage, ThreadsKeepTheirOwnConverters) {
    std::vector<std::thread> threads;
    // One counter for each thread, allocated before they start, so no lock is needed; the totals
    // are read only after the joins.
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &ok] {
            for (int i = 0; i < 500; ++i) {
                char16_t out[4];
                if (MultiByteToWide(kCpAnsi, "\x8E\xAB", 2, out, 4) == 1 && out[0] == u'\u8F9E') ++ok[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int v : ok) EXPECT_EQ(v, 500);
}

TEST(Mustr, HandsOutTheOtherFormOnce) {
    const char16_t* wide = u"abc";
    __mustr v(wide);
    const char* narrow = v.ToNarrow();
    EXPECT_EQ(std::string(narrow), "abc");
    // The same pointer again shows that the converted text is kept, not made anew, while ToWide
    // gives back the caller's own pointer.
    EXPECT_EQ(v.ToNarrow(), narrow);
    EXPECT_EQ(v.ToWide(), wide);

    // The cast picks the constructor, since a bare nullptr would fit both pointer types. A null
    // text of either width reads as empty.
    __mustr from_null(static_cast<const char*>(nullptr));
    EXPECT_EQ(std::string(from_null.ToNarrow()), "");
    EXPECT_EQ(std::u16string(from_null.ToWide()), u"");
    __mustr wide_null(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(std::string(wide_null.ToNarrow()), "");

    __mustr unmappable(u"\u8F9E\u00E9");
    EXPECT_EQ(std::string(unmappable.ToNarrow()), "\x8E\xAB?");
    __mustr ansi("\x8E\xAB!");
    EXPECT_EQ(std::u16string(ansi.ToWide()), u"\u8F9E!");
    __mstr old("x");
    EXPECT_EQ(std::string(old.ToNarrow()), "x");
}

}  // namespace

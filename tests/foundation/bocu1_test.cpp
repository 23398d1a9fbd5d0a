#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/encodings.h"

namespace {

std::string Hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size() + 1; i += 3) out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Encode(const std::u16string& s, CodeMapFunc map = nullptr) {
    std::vector<uint8_t> buf(s.size() * 3 + 4);
    uint8_t* end = Bocu1EncodeRange(s.data(), s.data() + s.size(), buf.data(), map);
    return Hex(buf.data(), static_cast<size_t>(end - buf.data()));
}

struct DecodeResult {
    std::u16string text;
    size_t consumed;
};

DecodeResult Decode(const std::vector<uint8_t>& bytes, int max_units = 100, CodeMapFunc map = nullptr) {
    std::vector<char16_t> out(static_cast<size_t>(max_units) + 1, u'#');
    const uint8_t* cursor = bytes.data();
    int units = -1;
    Bocu1Decode(&cursor, bytes.data() + bytes.size(), max_units, out.data(), &units, map);
    EXPECT_EQ(out[static_cast<size_t>(units)], 0) << "output is NUL-terminated";
    return {std::u16string(out.data(), static_cast<size_t>(units)), static_cast<size_t>(cursor - bytes.data())};
}

struct EncodeCase {
    const char* name;
    std::u16string text;
    const char* bytes;
};

class Bocu1Encoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Bocu1Encoding, MatchesReferenceBytes) { EXPECT_EQ(Encode(GetParam().text), GetParam().bytes); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Bocu1Encoding,
    ::testing::Values(
        EncodeCase{"Letter", u"a", "B1"},
        EncodeCase{"AsciiKeepsPrev", u"ab", "B1 B2"},
        EncodeCase{"SpaceKeepsPrev", u"\u0439 \u0439", "D3 ED 20 89"},
        EncodeCase{"LineFeedResetsPrev", u"\u0439\n\u0439", "D3 ED 0A D3 ED"},
        EncodeCase{"NegativeTwoBytes", u"\u0439a", "D3 ED 4C 3A"},
        EncodeCase{"HiraganaPrev", u"\u3042\u3042", "FB 11 59 62"},
        // A trail value of 242 is the byte FF; only lead bytes avoid it.
        EncodeCase{"TrailFF", u"\U0001F600", "FC FF 5D"},
        EncodeCase{"HighSurrogateDroppedWithNextUnit", u"a\xD800xb", "B1 B2"},
        EncodeCase{"HighSurrogateBeforeEnd", u"a\xD800", "B1"},
        EncodeCase{"LoneLowSurrogateIsACodePoint", u"\xDC00", "FB C9 48"},
        EncodeCase{"UnitZeroEndsText", std::u16string(u"ab\0cd", 5), "B1 B2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
    const char* name;
    const char* bytes;
    std::u16string text;
    size_t consumed;
};

class Bocu1Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Bocu1Decoding, GivesTextAndCursor) {
    const DecodeResult r = Decode(Bytes(GetParam().bytes));
    EXPECT_EQ(r.text, GetParam().text);
    EXPECT_EQ(r.consumed, GetParam().consumed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bocu1Decoding,
    ::testing::Values(
        DecodeCase{"Plain", "B1 B2", u"ab", 2},
        DecodeCase{"NulEndsBeforeInputEnd", "B1 00 B2", u"a", 2},
        DecodeCase{"ResetByteChangesOnlyPrev", "D3 ED FF 89", u"\u04399", 4},
        DecodeCase{"TrailFF", "FC FF 5D", u"\U0001F600", 3},
        DecodeCase{"BadTrailEndsQuietly", "B1 D3 07 B2", u"a", 1},
        DecodeCase{"CutTrailEndsQuietly", "B1 D3", u"a", 1},
        DecodeCase{"BeyondUnicodeEnds", "B1 FE FF FF FF", u"a", 1},
        DecodeCase{"BelowZeroEnds", "B1 21 01 01 01", u"a", 1},
        DecodeCase{"ControlsAsThemselves", "09 B1 0A", u"\ta\n", 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bocu1, DecodeStopsAtTheUnitLimitAndKeepsPairsWhole) {
    const std::vector<uint8_t> abc = Bytes("B1 B2 B3");
    DecodeResult r = Decode(abc, 2);
    EXPECT_EQ(r.text, u"ab");
    EXPECT_EQ(r.consumed, 2u);

    r = Decode(Bytes("B1 FC FF 5D"), 2);
    EXPECT_EQ(r.text, u"a");
    EXPECT_EQ(r.consumed, 1u);
}

TEST(Bocu1, CursorWalksConsecutiveTexts) {
    const std::vector<uint8_t> bytes = Bytes("B1 00 B2 B3 00");
    const uint8_t* cursor = bytes.data();
    std::unique_ptr<char16_t[]> first(Bocu1Decode(&cursor, kNoEndB, 10, nullptr, nullptr, nullptr));
    std::unique_ptr<char16_t[]> second(Bocu1Decode(&cursor, kNoEndB, 10, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::u16string(first.get()), u"a");
    EXPECT_EQ(std::u16string(second.get()), u"bc");
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
}

uint32_t UpperAscii(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
uint32_t NewlineToX(uint32_t c) { return c == '\n' ? 'X' : c; }

TEST(Bocu1, MappingFunction) {
    EXPECT_EQ(Encode(u"ab", UpperAscii), "91 92");
    // The decoder maps code points but not the control bytes 01-20.
    EXPECT_EQ(Decode(Bytes("B1 0A"), 10, UpperAscii).text, u"A\n");
    EXPECT_EQ(Decode(Bytes("0A"), 10, NewlineToX).text, u"\n");
}

TEST(Bocu1, CountWithoutDestinationAndStringForm) {
    const std::u16string text = u"Wörterbuch \u8F9E\u66F8 \U0001F600";
    std::vector<uint8_t> buf(text.size() * 3 + 1);
    const int n = Bocu1Encode(text.c_str(), kNoEndW, buf.data());
    EXPECT_EQ(Bocu1Encode(text.c_str(), nullptr, nullptr), n);
    buf.resize(static_cast<size_t>(n));
    buf.push_back(0);
    const uint8_t* nul = nullptr;
    std::unique_ptr<char16_t[]> back(Bocu1DecodeString(buf.data(), &nul));
    EXPECT_EQ(std::u16string(back.get()), text);
    EXPECT_EQ(nul, buf.data() + n);
}

// ---- ICU's converter as the oracle -----------------------------------------
//
// ICU codes the same bytes for well-formed text without U+0000. Where we
// deviate on purpose ICU differs: it codes U+0000 as 00 and goes on, it
// refuses unpaired surrogates, and it reports malformed bytes instead of
// ending quietly. Both start every conversion with prev = 0x40 (ICU resets
// its converter at each ucnv_fromUChars / ucnv_toUChars) and treat FF as a
// reset, so the state agrees text by text; DeviatesOnlyWhereIntended shows
// each point.
class IcuBocu1 {
public:
    IcuBocu1() {
        UErrorCode e = U_ZERO_ERROR;
        cnv_ = ucnv_open("BOCU-1", &e);
        EXPECT_TRUE(U_SUCCESS(e));
    }
    ~IcuBocu1() { ucnv_close(cnv_); }
    std::vector<uint8_t> Encode(const std::u16string& s) {
        std::vector<uint8_t> out(s.size() * 4 + 8);
        UErrorCode e = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(cnv_, reinterpret_cast<char*>(out.data()), static_cast<int32_t>(out.size()),
                                          reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()), &e);
        EXPECT_TRUE(U_SUCCESS(e));
        out.resize(static_cast<size_t>(n));
        return out;
    }
    std::u16string Decode(const std::vector<uint8_t>& b) {
        // One byte can stand for a whole surrogate pair.
        std::u16string out(2 * b.size() + 4, u'\0');
        UErrorCode e = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(cnv_, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                        reinterpret_cast<const char*>(b.data()), static_cast<int32_t>(b.size()), &e);
        EXPECT_TRUE(U_SUCCESS(e));
        out.resize(static_cast<size_t>(n));
        return out;
    }

private:
    UConverter* cnv_ = nullptr;
};

void AppendCodePoint(std::u16string& s, char32_t c) {
    if (c >= 0x10000) {
        s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        s += static_cast<char16_t>(c);
    }
}

// Random texts drawn from the scripts a dictionary holds, mixed within a
// text so that every kind of difference (short, long, both signs) occurs.
std::u16string RandomText(std::mt19937& rng) {
    struct Range {
        char32_t lo, hi;
    };
    static const Range kRanges[] = {
        {0x01, 0x1F},       {0x20, 0x7E},       {0xA0, 0x24F},      {0x370, 0x52F},   {0x590, 0x6FF},
        {0x900, 0xDFF},     {0xE00, 0xEFF},     {0x1100, 0x11FF},   {0x2000, 0x2BFF}, {0x3000, 0x303F},
        {0x3040, 0x309F},   {0x30A0, 0x30FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FA5}, {0x9FA6, 0x9FFF},
        {0xAC00, 0xD7A3},   {0xD7A4, 0xD7FF},   {0xE000, 0xF8FF},   {0xF900, 0xFFFF}, {0x10000, 0x1FFFF},
        {0x1F300, 0x1FAFF}, {0x20000, 0x2A6DF}, {0x2A6E0, 0x10FFFF}};
    constexpr int kRangeCount = sizeof kRanges / sizeof kRanges[0];
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> pick(0, kRangeCount - 1);
    std::uniform_int_distribution<int> stay(0, 3);
    std::u16string s;
    int range = pick(rng);
    for (int n = length(rng); n > 0; --n) {
        if (stay(rng) == 0) range = pick(rng);
        std::uniform_int_distribution<uint32_t> cp(kRanges[range].lo, kRanges[range].hi);
        AppendCodePoint(s, cp(rng));
    }
    return s;
}

TEST(Bocu1, AgreesWithIcuOnRandomTextsOfEveryScript) {
    IcuBocu1 icu;
    std::mt19937 rng(20240601);
    for (int i = 0; i < 5000; ++i) {
        const std::u16string text = RandomText(rng);
        const std::vector<uint8_t> expected = icu.Encode(text);
        std::vector<uint8_t> ours(text.size() * 3 + 1);
        ours.resize(static_cast<size_t>(Bocu1EncodeRange(text.data(), text.data() + text.size(), ours.data(), nullptr) - ours.data()));
        ASSERT_EQ(Hex(ours.data(), ours.size()), Hex(expected.data(), expected.size())) << "text " << i;
        ASSERT_EQ(Decode(expected, static_cast<int>(text.size())).text, text) << "text " << i;
        ASSERT_EQ(icu.Decode(ours), text) << "text " << i;
    }
}

std::u32string CodePoints(const std::u16string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size()) {
            out += static_cast<char32_t>(0x10000 + ((s[i] - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<uint8_t> EncodeBytes(const std::u16string& s) {
    std::vector<uint8_t> out(s.size() * 3 + 1);
    out.resize(static_cast<size_t>(Bocu1EncodeRange(s.data(), s.data() + s.size(), out.data(), nullptr) - out.data()));
    return out;
}

// Long runs below 0x80 are coded several units at a time: a NUL or a
// wider unit at each place of such a run must end or break it exactly.
TEST(Bocu1, RunsBelow0x80StopAtEveryPlace) {
    const std::u16string run = u"Ab c\x01d-efghij klmnop~qrs";
    IcuBocu1 icu;
    for (char16_t odd : {u'\0', u'\x80', u'\xE4', u'\x3042'})
        for (size_t at = 0; at < run.size(); ++at) {
            std::u16string text = run;
            text[at] = odd;
            // A NUL ends the text.
            const std::vector<uint8_t> expected = icu.Encode(odd == 0 ? text.substr(0, at) : text);
            const std::vector<uint8_t> ours = EncodeBytes(text);
            EXPECT_EQ(Hex(ours.data(), ours.size()), Hex(expected.data(), expected.size())) << int(odd) << " at " << at;
        }
}

// Dictionary keys are compared as bytes, so the byte order of coded texts
// must be the code-point order of the texts.
TEST(Bocu1, ByteOrderIsCodePointOrder) {
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; ++i) {
        const std::u16string a = RandomText(rng);
        std::u16string b = i % 2 ? RandomText(rng) : a;
        if (i % 2 == 0) {
            // Same prefix, then a change: the interesting comparisons.
            const std::u16string tail = RandomText(rng);
            size_t cut = a.empty() ? 0 : rng() % a.size();
            if (cut > 0 && b[cut - 1] >= 0xD800 && b[cut - 1] <= 0xDBFF) --cut;
            b = b.substr(0, cut) + tail;
        }
        const int by_code_point = CodePoints(a).compare(CodePoints(b));
        const std::vector<uint8_t> ea = EncodeBytes(a), eb = EncodeBytes(b);
        const bool less = std::lexicographical_compare(ea.begin(), ea.end(), eb.begin(), eb.end());
        const bool greater = std::lexicographical_compare(eb.begin(), eb.end(), ea.begin(), ea.end());
        ASSERT_EQ(by_code_point < 0, less) << i;
        ASSERT_EQ(by_code_point > 0, greater) << i;
    }
}

TEST(Bocu1, DeviatesFromIcuOnlyWhereIntended) {
    IcuBocu1 icu;
    // Same: FF resets prev, and each conversion starts afresh.
    EXPECT_EQ(icu.Decode(Bytes("D3 ED FF 89")), u"\u04399");
    EXPECT_EQ(icu.Encode(u"\u0439"), icu.Encode(u"\u0439"));
    EXPECT_EQ(Hex(icu.Encode(u"\U0001F600").data(), 3), "FC FF 5D");
    // Different: ICU keeps U+0000 and goes on; for us 00 ends the text.
    EXPECT_EQ(icu.Decode(Bytes("B1 00 B2")), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Decode(Bytes("B1 00 B2")).text, u"a");
    EXPECT_EQ(Hex(icu.Encode(std::u16string(u"a\0b", 3)).data(), 3), "B1 00 B2");
    EXPECT_EQ(Encode(std::u16string(u"a\0b", 3)), "B1");
}

}  // namespace

namespace {

TEST(Bocu1, WalkStandsWhereDecodingDoes) {
    // Random texts of mixed scripts (pairs, controls, spaces, reset bytes put
    // in by hand): walking to every byte stops on exactly the character
    // boundaries decoding passes, with the code point before and the state
    // the encoder had there; a 00 stops the walk.
    const std::u16string alphabet = u"abz AZ09,\n\tßäéʊˈ€Жжあねカ日本한\U0001F600";
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes;
        std::vector<size_t> bounds{0};
        std::vector<int32_t> points{-1}, states{0x40};
        int32_t state = 0x40;
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            if (rng() % 12 == 0) {
                bytes.push_back(0xFF);  // a reset byte: no character
                state = 0x40;
                bounds.push_back(bytes.size());
                points.push_back(points.back());
                states.push_back(state);
                continue;
            }
            size_t k = rng() % alphabet.size();
            uint32_t c = alphabet[k];
            if (c >= 0xD800 && c < 0xDC00) c = 0x1F600;
            else if (c >= 0xDC00 && c < 0xE000) c = u'q';
            uint8_t out[4];
            const int w = Bocu1EncodeCodePoint(c, &state, out);
            bytes.insert(bytes.end(), out, out + w);
            bounds.push_back(bytes.size());
            points.push_back(static_cast<int32_t>(c));
            states.push_back(state);
        }
        const uint8_t* begin = bytes.data();
        const uint8_t* end = begin + bytes.size();
        size_t next = 1;
        for (size_t t = 1; t <= bytes.size(); ++t) {
            const uint8_t* cursor = begin;
            int32_t prev = 0x40, last = -1;
            const Bocu1Walked walked = Bocu1Walk(&cursor, begin + t, end, &prev, &last);
            while (next < bounds.size() && bounds[next] < t) ++next;
            if (bounds[next] == t) {
                ASSERT_EQ(walked, kBocu1AtTarget) << "round " << round << " at " << t;
                EXPECT_EQ(last, points[next]);
                EXPECT_EQ(prev, states[next]);
            } else {
                ASSERT_EQ(walked, kBocu1PastTarget) << "round " << round << " at " << t;
            }
        }
    }
    // Where it stops, decoding leaves the cursor: after a 00, else at the
    // character that does not decode (a bad trail byte, a cut sequence).
    struct Stop {
        std::vector<uint8_t> bytes;
        size_t at;
    };
    for (const Stop& s : std::vector<Stop>{{{0x91, 0x00, 0x92}, 2}, {{0x91, 0xD0, 0x00, 0x92}, 1}, {{0x91, 0xFB, 0x30}, 1}}) {
        const uint8_t* begin = s.bytes.data();
        const uint8_t* cursor = begin;
        int32_t prev = 0x40, last = -1;
        EXPECT_EQ(Bocu1Walk(&cursor, begin + s.bytes.size(), begin + s.bytes.size(), &prev, &last), kBocu1Stopped);
        EXPECT_EQ(cursor, begin + s.at);
        EXPECT_EQ(last, u'A');
    }
}

}  // namespace

namespace {

// ---- Dense text beyond the BMP -----------------------------------------------
//
// After a character beyond U+FFFF one byte can stand for a whole surrogate
// pair, so n bytes decode to as many as 2n units. Every entry point, at
// every output limit from 0 to 2n + 2, must write no more than the limit
// (the output buffers are exactly limit + 1 units, so AddressSanitizer sees
// a unit too many) and give ICU's decoding or its longest prefix that ends
// on a whole character and fits, with the cursor just after the bytes of
// that prefix.

std::u16string Units(const std::u32string& code_points) {
    std::u16string s;
    for (char32_t c : code_points) AppendCodePoint(s, c);
    return s;
}

std::u32string Scatter(char32_t lo, char32_t hi, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> cp(lo, hi);
    std::u32string s;
    for (int i = 0; i < count; ++i) s += static_cast<char32_t>(cp(rng));
    return s;
}

std::u32string Alternate(char32_t a, char32_t b, int count) {
    std::u32string s;
    for (int i = 0; i < count; ++i) s += i % 2 ? b : a;
    return s;
}

struct DenseCase {
    const char* name;
    std::u16string text;
};
void PrintTo(const DenseCase& c, std::ostream* os) { *os << c.name; }

uint32_t SameCodePoint(uint32_t c) { return c; }

bool IsHighUnit(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowUnit(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

class Bocu1DenseText : public ::testing::TestWithParam<DenseCase> {};

TEST_P(Bocu1DenseText, EveryEntryPointStaysWithinItsLimit) {
    IcuBocu1 icu;
    const std::vector<uint8_t> bytes = EncodeBytes(GetParam().text);
    const std::u16string full = icu.Decode(bytes);
    ASSERT_FALSE(full.empty());
    std::vector<uint8_t> terminated = bytes;
    terminated.push_back(0);
    const uint8_t* const begin = bytes.data();
    const uint8_t* const end = begin + bytes.size();

    // What a decode of at most `limit` units may give: units, output, cursor.
    auto check = [&](const char* how, int limit, int units, const char16_t* out, size_t taken) {
        SCOPED_TRACE(std::string(how) + ", limit " + std::to_string(limit));
        ASSERT_GE(units, 0);
        ASSERT_LE(units, limit);
        const size_t k = static_cast<size_t>(units);
        ASSERT_EQ(out[k], 0) << "output is NUL-terminated";
        ASSERT_EQ(std::u16string(out, k), full.substr(0, k));
        if (k < full.size()) {
            ASSERT_FALSE(k > 0 && IsHighUnit(full[k - 1]) && IsLowUnit(full[k])) << "a pair was cut";
            const size_t next = IsHighUnit(full[k]) && k + 1 < full.size() && IsLowUnit(full[k + 1]) ? 2 : 1;
            ASSERT_GT(k + next, static_cast<size_t>(limit)) << "stopped while the next character fit";
        }
        if (taken > bytes.size()) taken = bytes.size();  // after the NUL of the terminated copy
        ASSERT_EQ(icu.Decode(std::vector<uint8_t>(begin, begin + taken)), std::u16string(out, k)) << "cursor";
    };

    const int top = 2 * static_cast<int>(bytes.size()) + 2;
    for (int limit = 0; limit <= top; ++limit) {
        std::unique_ptr<char16_t[]> out(new char16_t[static_cast<size_t>(limit) + 1]);
        for (CodeMapFunc map : {static_cast<CodeMapFunc>(nullptr), &SameCodePoint}) {
            const char* mapped = map ? " mapped" : "";
            const uint8_t* cursor = begin;
            int units = -1;
            Bocu1Decode(&cursor, end, limit, out.get(), &units, map);
            check((std::string("bounded") + mapped).c_str(), limit, units, out.get(), static_cast<size_t>(cursor - begin));

            cursor = terminated.data();
            units = -1;
            Bocu1Decode(&cursor, kNoEndB, limit, out.get(), &units, map);
            check((std::string("to the NUL") + mapped).c_str(), limit, units, out.get(),
                  static_cast<size_t>(cursor - terminated.data()));
        }
        {
            // Padded: the bytes after the text are more of a run (so only
            // `end` ends it there), and the output has 16 units of room.
            std::vector<uint8_t> padded = bytes;
            padded.insert(padded.end(), 16, 0x91);
            std::unique_ptr<char16_t[]> room(new char16_t[static_cast<size_t>(limit) + 17]);
            const uint8_t* cursor = padded.data();
            const int units = Bocu1DecodePadded(&cursor, padded.data() + bytes.size(), limit, room.get());
            check("padded", limit, units, room.get(), static_cast<size_t>(cursor - padded.data()));
        }
        const uint8_t* cursor = begin;
        int units = -1;
        std::unique_ptr<char16_t[]> made(Bocu1Decode(&cursor, end, limit, nullptr, &units, nullptr));
        ASSERT_NE(made, nullptr);
        check("allocated", limit, units, made.get(), static_cast<size_t>(cursor - begin));
        if (HasFatalFailure()) return;
    }

    const uint8_t* nul = nullptr;
    std::unique_ptr<char16_t[]> whole(Bocu1DecodeString(terminated.data(), &nul));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::u16string(whole.get()), full);
    EXPECT_EQ(nul, terminated.data() + bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Bocu1DenseText,
    ::testing::Values(
        // One byte a character after the first: each stays within 64 of the last.
        DenseCase{"NearbyEmoji", Units(Scatter(0x1F600, 0x1F67F, 700, 1))},
        // Two bytes a character, two units each.
        DenseCase{"ExtensionB", Units(Scatter(0x20000, 0x21FFF, 300, 2))},
        // Three- and four-byte differences.
        DenseCase{"FarApart", Units(Alternate(0x10400, 0x2A000, 80) + Alternate(0x10000, 0x10FFFD, 40))},
        DenseCase{"MixedWithBmpAndAscii",
                  Units(U"dictionary \U0001F600\U0001F601\U0001F602 \u8F9E\u66F8\n\U00020B9F\U00020BB7 a\U0001F64F"
                        U"\U0001F600b \u3042\U0001F680\U0001F681\U0001F682\U0001F683 ok\t\U0001F9E0\U0001F9E1") +
                      Units(Scatter(0x1F300, 0x1F37F, 64, 3)) + u"plain ascii tail"},
        // A headword as a key holds it: runs in the ASCII state between
        // letters of Latin-1, a TAB, and the end right after a run.
        DenseCase{"KeyLike", u"oberfl\u00e4chenleitung\tOberfl\u00e4chenleitung 0-Leitung"},
        // A lone low surrogate is coded as a code point among the pairs.
        DenseCase{"LoneSurrogate", Units(U"\U0001F600\U0001F601") + u"\xDC00" + Units(U"\U0001F602\U0001F603\U0001F604")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

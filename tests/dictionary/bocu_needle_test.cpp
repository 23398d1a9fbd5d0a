// The byte pre-filter of full-text searches against decoding the whole
// field: for random texts of mixed scripts (state changes, spaces, line
// breaks, case pairs in other blocks such as the Kelvin sign and dotted
// capital I, characters beyond the BMP) and search texts taken from them with their case changed, a
// field scanned by its bytes must answer what the decoded field answers.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/bocu_needle.h"
#include "dictionary/record_cursor.h"
#include "foundation/encodings.h"
#include "foundation/regexp_binding.h"
#include "foundation/strings.h"
#include "regexp/regexp_test_support.h"

namespace {

const std::u16string kAlphabet =
    u"abcdeiknrstuvAEIKNRSTäöüÄÖÜßéˈʊŋ \n\t,.-<>"
    u"日本語辞書ねこカタカナ한국"
    u"\u212A\u0130\u017F\u0131";

// Characters beyond the BMP, after which a character of the BMP takes three
// or four bytes.
const std::u16string kWide[] = {u"\U00020000", u"\U000F0041"};

std::u16string RandomText(std::mt19937& rng, size_t length) {
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    std::u16string t;
    for (size_t i = 0; i < length; ++i) t += rng() % 16 ? std::u16string(1, kAlphabet[pick(rng)]) : kWide[rng() % 2];
    return t;
}

std::u16string ChangeCase(std::mt19937& rng, std::u16string t) {
    for (char16_t& c : t)
        if (rng() % 2) c = (rng() % 2) ? CharUpperW(c) : CharLowerW(c);
    return t;
}

std::vector<uint8_t> Encode(const std::u16string& text) {
    std::vector<uint8_t> bytes(text.size() * 4 + 4);
    uint8_t* end = Bocu1EncodeRange(text.data(), text.data() + text.size(), bytes.data(), nullptr);
    bytes.resize(static_cast<size_t>(end - bytes.data()));
    return bytes;
}

TEST(BocuNeedle, ScanningTheBytesAnswersAsTheDecodedField) {
    std::mt19937 rng(20261226);
    int usable = 0, tails = 0, hits = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::u16string field = RandomText(rng, 1 + rng() % 120);
        std::u16string pattern;
        if (rng() % 4 == 0) {
            pattern = RandomText(rng, 2 + rng() % 3);
        } else {
            const size_t at = rng() % field.size();
            pattern = field.substr(at, 2 + rng() % 6);
        }
        const bool no_case = rng() % 2;
        if (no_case) pattern = ChangeCase(rng, pattern);
        if (pattern.size() < 2 || pattern.find(u'\0') != std::u16string::npos) continue;
        const uint32_t mode = no_case ? 0x802 : 0x2;
        AllSearchParam cursor;
        ASSERT_TRUE(cursor.Init(pattern.c_str(), mode, nullptr, nullptr));
        const std::vector<uint8_t> bytes = Encode(field);
        const uint8_t* begin = bytes.data();
        const bool expected = cursor.TestTextLen(field.c_str(), field.size(), 2);
        const bool scanned = cursor.ScanAndTest(begin, begin + bytes.size(), 0x40001, 2);
        ASSERT_EQ(scanned, expected) << "pattern " << U16ToUtf8(pattern) << " in " << U16ToUtf8(field)
                                     << (no_case ? " (no case)" : "");
        usable += cursor.needle.usable();
        tails += cursor.needle.covers_tail();
        hits += expected;
    }
    // The filter was really in play, for hits and misses alike, and so was
    // the confirmation of needles that cover the text after its first unit.
    EXPECT_GT(usable, 1000);
    EXPECT_GT(tails, 500);
    EXPECT_GT(hits, 500);
}

TEST(BocuNeedle, ResetBytesBeforeTheNeedleScanAsDecoded) {
    // A reset byte (FF) right before the bytes of the search text after its
    // first unit: they are decoded from the ASCII state, which the needle
    // assumes only after an ASCII first unit.
    struct {
        const char16_t* before;
        const char16_t* pattern;
        bool found;
    } cases[] = {
        {u"xo", u"of", true},
        {u"a本", u"本語", false},
        {u"aß", u"ß辞v", false},
    };
    // Short fields, and long ones whose places the vector scan looks at.
    for (const std::u16string lead : {u"", u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})
    for (const auto& c : cases) {
        const std::u16string pattern = c.pattern;
        std::vector<uint8_t> bytes = Encode(lead + c.before);
        bytes.push_back(0xFF);
        const std::vector<uint8_t> whole = Encode(pattern), first = Encode(pattern.substr(0, 1));
        bytes.insert(bytes.end(), whole.begin() + static_cast<ptrdiff_t>(first.size()), whole.end());
        // A line of its own after a long field's text.
        const std::vector<uint8_t> after = Encode(lead.empty() ? u"" : u"\n" + std::u16string(40, u'y'));
        bytes.insert(bytes.end(), after.begin(), after.end());
        AllSearchParam cursor;
        ASSERT_TRUE(cursor.Init(c.pattern, 0x2, nullptr, nullptr));
        ASSERT_TRUE(cursor.needle.covers_tail()) << U16ToUtf8(pattern);
        // What decoding the whole field shows.
        const uint8_t* from = bytes.data();
        int units = 0;
        std::unique_ptr<char16_t[]> decoded(Bocu1Decode(&from, bytes.data() + bytes.size(), 256, nullptr, &units, nullptr));
        ASSERT_EQ(cursor.TestTextLen(decoded.get(), static_cast<size_t>(units), 2), c.found) << U16ToUtf8(pattern);
        EXPECT_EQ(cursor.ScanAndTest(bytes.data(), bytes.data() + bytes.size(), 0x40001, 2), c.found)
            << U16ToUtf8(pattern) << " after " << U16ToUtf8(c.before) << " FF";
    }
}

TEST(BocuNeedle, FieldsOfOneImageScanAsDecoded) {
    // Several fields laid out in one block image, with other bytes between
    // them, each scanned with the look running on to the image's end.
    std::mt19937 rng(99);
    int hits = 0;
    for (int round = 0; round < 300; ++round) {
        const std::u16string pattern = RandomText(rng, 2 + rng() % 3);
        if (pattern.find_first_of(u"\n\t") != std::u16string::npos) continue;
        AllSearchParam cursor;
        ASSERT_TRUE(cursor.Init(pattern.c_str(), rng() % 2 ? 0x802 : 0x2, nullptr, nullptr));
        std::vector<std::u16string> fields;
        std::vector<uint8_t> image;
        std::vector<std::pair<size_t, size_t>> spans;
        for (int f = 0; f < 6; ++f) {
            std::u16string field = RandomText(rng, 1 + rng() % 60);
            if (rng() % 3 == 0) {
                // Not between the halves of a pair: the encoder drops a
                // high surrogate with the unit after it.
                size_t at = rng() % field.size();
                if (at > 0 && field[at] >= 0xDC00 && field[at] <= 0xDFFF) --at;
                field.insert(at, pattern);
            }
            for (int k = 0; k < 3; ++k) image.push_back(static_cast<uint8_t>(rng()));  // a record head
            const std::vector<uint8_t> bytes = Encode(field);
            spans.emplace_back(image.size(), bytes.size());
            image.insert(image.end(), bytes.begin(), bytes.end());
            fields.push_back(field);
        }
        const uint8_t* limit = image.data() + image.size();
        for (size_t f = 0; f < fields.size(); ++f) {
            const uint8_t* begin = image.data() + spans[f].first;
            const bool expected = cursor.TestTextLen(fields[f].c_str(), fields[f].size(), 2);
            ASSERT_EQ(cursor.ScanAndTest(begin, begin + spans[f].second, 0x40001, 2, limit, round), expected)
                << U16ToUtf8(pattern) << " in " << U16ToUtf8(fields[f]);
            hits += expected;
        }
    }
    EXPECT_GT(hits, 100);
}

TEST(BocuNeedle, TextsWithoutAByteFormScanEveryField) {
    // One code point, a control character, a lone surrogate: no needle.
    for (const char16_t* text : {u"a", u"a\tb", u"\xD800x"}) {
        BocuNeedle needle;
        EXPECT_FALSE(needle.Build(text, std::u16string(text).size(), false)) << U16ToUtf8(text);
    }
    BocuNeedle needle;
    ASSERT_TRUE(needle.Build(u"ab", 2, false));
    EXPECT_EQ(needle.length(), 1);  // the state is known only after the first code point
}

}  // namespace

namespace {

TEST(BocuNeedle, RequiredLiteralsOfRegularExpressions) {
    struct {
        const char16_t* pattern;
        std::vector<std::u16string> literals;  // empty: none
    } cases[] = {
        {u"Hund|Katze", {u"Hund", u"Katze"}},
        {u"colou?r", {u"colo"}},
        {u"(ein|zwei|drei)mal", {u"mal"}},
        {u"ab*cde", {u"cde"}},
        {u"x{2,3}yz", {u"yz"}},
        {u"[a-z]+ung", {u"ung"}},
        {u"[]ab]cd", {u"cd"}},
        {u"^to be$", {u"to be"}},
        {u"1[89][0-9]", {}},      // no run of two units
        {u"ab|c", {}},            // one alternative without
        {u"ab|", {}},             // an empty alternative matches anything
        {u"a\\.bc", {}},          // escapes are beyond this reading
        {u"(?i)hund", {}},        // so are inline options
        {u"(ab", {}},
    };
    struct {
        const char16_t* pattern;
        std::vector<std::u16string> sets;  // empty: none
    } class_cases[] = {
        {u"1[89][0-9][0-9]", {u"1", u"89", u"0123456789", u"0123456789"}},
        {u"x?a[b-dk]c+", {u"a", u"bcdk"}},
        {u"(ab)[cd]e", {u"cd", u"e"}},
        {u"[^0-9]ab", {}},   // negation
        {u"[a-]b", {}},      // a '-' of its own
        {u"1|[0-9]", {}},    // alternatives
        {u"ä[ab]", {}},      // not ASCII: no run of two
        {u"\\d[0-9]", {}}, // escapes
    };
    for (const auto& c : class_cases) {
        std::vector<std::u16string> got;
        const bool ok = BocuNeedle::RequiredClassRun(c.pattern, &got);
        EXPECT_EQ(ok, !c.sets.empty()) << U16ToUtf8(c.pattern);
        if (ok) {
            EXPECT_EQ(got, c.sets) << U16ToUtf8(c.pattern);
        }
    }
    for (const auto& c : cases) {
        std::vector<std::u16string> got;
        const bool ok = BocuNeedle::RequiredLiterals(c.pattern, &got);
        EXPECT_EQ(ok, !c.literals.empty()) << U16ToUtf8(c.pattern);
        if (ok) {
            EXPECT_EQ(got, c.literals) << U16ToUtf8(c.pattern);
        }
    }
}

TEST(BocuNeedle, ExpressionFieldsScanAsDecoded) {
    UseBuiltBregonig use_built;
    const char16_t* patterns[] = {u"ab|kn", u"ä?ss", u"(x|i)ne", u"日本|ねこ", u"r.c", u"t[a-z]+e", u"Kn|ßa",
                                u"1[89][0-9][0-9]", u"[bk][nr][a-s]t?", u"r[.,]c"};
    std::mt19937 rng(7);
    for (const char16_t* pattern : patterns) {
        auto expression = std::make_unique<TBregonig>();
        ASSERT_TRUE(expression->Load());
        ASSERT_NE(expression->SetPattern(pattern), nullptr);
        AllSearchParam cursor;
        ASSERT_TRUE(cursor.Init(pattern, 0x2002, expression.get(), nullptr));
        // Every pattern but two gives the scan needles.
        const std::u16string_view p(pattern);
        EXPECT_EQ(cursor.expressionNeedles.empty(), p == u"r.c" || p == u"t[a-z]+e") << U16ToUtf8(pattern);
        int hits = 0;
        for (int round = 0; round < 400; ++round) {
            std::u16string field = RandomText(rng, 1 + rng() % 80);
            if (round % 3 == 0) field.insert(rng() % field.size(), u"abknssinexne日本r.ctxe");
            if (round % 5 == 0) field.insert(rng() % field.size(), round % 2 ? u"ä1987" : u"11899");
            const std::vector<uint8_t> bytes = Encode(field);
            const bool expected = cursor.TestTextLen(field.c_str(), field.size(), 2);
            EXPECT_EQ(cursor.ScanAndTest(bytes.data(), bytes.data() + bytes.size(), 0x40001, 2), expected)
                << U16ToUtf8(pattern) << " in " << U16ToUtf8(field);
            hits += expected;
        }
        EXPECT_GT(hits, 0) << U16ToUtf8(pattern);
    }
}

}  // namespace

// The legacy record codec (plain and extended bodies, compressed fields,
// objects kept whole, bounded decoding) and the merge frame (separators
// and markers).
#include <gtest/gtest.h>

#include <random>

#include "engine/find_str.h"
#include "engine/lha.h"
#include "legacy_test_util.h"

using namespace qnapiw;

namespace {

// Most tests here turn a Japa into body bytes with Encoded and read it back with Decoded,
// comparing both the exact bytes and the resulting record. Handmade bodies from Bytes go straight
// to the decoder to show where it stops or refuses. The last two tests never touch a body: they
// run Merge, the length cuts and the imported-text splitter on Japa objects in memory. The tests
// share only these helpers and constants, so they can run in any order.
constexpr uint32_t kGen4Options = kOptWide | kOptTypeBit | kOptCompress;

// Encode reports failure as 0, which becomes an empty string here. A successful body has at least
// its attribute byte, so callers can test empty() to tell the two apart.
std::string Encoded(const Japa& j, uint32_t options = kGen4Options, size_t limit = 1 << 20) {
    std::string out;
    uint32_t n = j.Encode(options, limit, &out);
    return n ? out : std::string();
}

// A refused body only records a test failure, so the caller still gets j with whatever was decoded
// before the stop.
Japa Decoded(const std::string& body, bool wide = false) {
    Japa j;
    EXPECT_TRUE(j.Decode(reinterpret_cast<const uint8_t*>(body.data()), body.size(), wide, 1 << 20));
    return j;
}

// Takes ints so that values such as 0x80 and 0xFF need no casts, and appends byte by byte so that
// embedded zeros are kept.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

}  // namespace

TEST(LegacyCodec, PlainEntryIsAttributeAndTranslation) {
    Japa j = Entry("cat", 0x25);
    std::string body = Encoded(j);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the c
    // and a of "cat" would join \x25.
    EXPECT_EQ(body, "\x25" "cat");
    EXPECT_EQ(Decoded(body), j);
}

TEST(LegacyCodec, ExtendedFieldsRoundTrip) {
    Japa j = Entry("dog", 3, "a dog barks");
    j.pronunciation = "dOg";
    qnapiw::JLink file;
    file.kind = 2;
    // The explicit length of 10 is four control bytes, a space and "title". Without it the string
    // would end at the \x00, after three bytes.
    file.data = std::string("\x01\x02\x03\x00 title", 10);
    qnapiw::JLink ref;
    ref.kind = 7;
    ref.book = 2;
    ref.position = 0x12345;
    j.links = {file, ref};
    std::string body = Encoded(j);
    // Attribute 3 plus bit 0x10, which marks an extended body; 0x80 at the end closes the field
    // list.
    EXPECT_EQ(static_cast<uint8_t>(body[0]), 0x13);
    EXPECT_EQ(body.substr(1, 4), std::string("dog\0", 4));
    EXPECT_EQ(static_cast<uint8_t>(body.back()), 0x80);
    EXPECT_EQ(Decoded(body), j);
    // In a huge-record block the lengths are 32-bit.
    std::string wide;
    ASSERT_NE(j.Encode(kGen4Options, 1 << 20, &wide), 0u);
}

TEST(LegacyCodec, LongExampleIsStoredCompressedWhenItPays) {
    std::string repetitive;
    while (repetitive.size() < 5000) repetitive += "the quick brown fox ";
    repetitive.resize(5000);
    std::mt19937 rng(5);
    std::string noise(5000, ' ');
    // Values run from 1 to 255, never 0, because an uncompressed example (type 0x01) is stored
    // NUL-terminated. The fixed seed gives the same noise in every run.
    for (char& c : noise) c = static_cast<char>(1 + rng() % 255);
    struct Case { std::string example; uint32_t options; uint8_t type; };
    // Compression wanted (options 0x113); allowed but the field fits; not
    // allowed.
    const uint32_t wanted = kGen4Options | kOptCompressWanted;
    // Only the first case meets both conditions for type 0x51: compression is wanted and the text
    // shrinks. Noise falls back to 0x01 although compression was asked for.
    for (const Case& c : {Case{repetitive, wanted, 0x51}, Case{noise, wanted, 0x01},
                          Case{repetitive, kGen4Options, 0x01}, Case{repetitive, kOptWide, 0x01}}) {
        Japa j = Entry("fox", 1, c.example);
        std::string body = Encoded(j, c.options);
        ASSERT_FALSE(body.empty());
        // Byte 0 is the attribute, bytes 1 to 4 are "fox" with its NUL, so byte 5 is the type of
        // the first field.
        EXPECT_EQ(static_cast<uint8_t>(body[5]), c.type);
        if (c.type == 0x51) {
            EXPECT_LT(body.size(), 1000u);
        }
        EXPECT_EQ(Decoded(body), j);
    }
    // A record that does not fit its limit without compression fails.
    Japa j = Entry("fox", 1, noise);
    std::string out;
    EXPECT_EQ(j.Encode(kOptWide, 3000, &out), 0u);
}

TEST(LegacyCodec, UnknownTypeEndsDecoding) {
    // Attribute 2 with the extended bit, translation "tr", example "ex", then type 0x03. Decoding
    // stops there and still succeeds, so the field "no" behind it is not read.
    std::string body = Bytes({0x12, 't', 'r', 0, 0x01, 'e', 'x', 0, 0x03, 0x02, 'n', 'o', 0, 0x80});
    Japa j = Decoded(body);
    EXPECT_EQ(j.translation, "tr");
    EXPECT_EQ(j.example, "ex");
    EXPECT_EQ(j.pronunciation, "");
    EXPECT_EQ(j.attribute, 0x02);
}

TEST(LegacyCodec, DamagedBodiesAreBounded) {
    // Lengths past the body, a translation without its NUL, and a stream
    // that claims more than a field can hold.
    std::string stream(kLhaHeaderSize, '\0');
    stream[0] = 18;
    std::memcpy(stream.data() + 2, "-lh6-", 5);
    // The LHA header keeps the original size in bytes 11 to 14, low byte first, so 0x10 in the top
    // byte gives 0x10000000.
    stream[14] = 0x10;  // 256 MiB
    struct Case { const char* what; std::string body; bool ok; };
    // After the attribute and an empty translation come a type and a 16-bit length. In the first
    // case that length is 255 with one byte left; in the raw count case the field has two bytes, a
    // count of 5 and a single 'x'. The stream case alone decodes successfully, but its example
    // stays empty.
    for (const Case& c : {Case{"field length past the body", Bytes({0x10, 0, 0x11, 0xFF, 0x00, 'a'}), false},
                          Case{"translation without NUL", Bytes({0x10, 'a', 'b'}), false},
                          Case{"object field too short", Bytes({0x10, 0, 0x14, 0, 0}), false},
                          Case{"raw count past the field", Bytes({0x10, 0, 0x51, 2, 0, 5, 'x'}), false},
                          Case{"stream claiming 256 MiB",
                               Bytes({0x10, 0, 0x51, 20, 0, 0}) + stream + Bytes({0x80}), true}}) {
        std::string body = c.body;
        // The field holds the raw count byte and then the stream, hence size plus one. Only the
        // low length byte is patched; the high one stays 0.
        if (std::string(c.what) == "stream claiming 256 MiB") body[3] = static_cast<char>(stream.size() + 1);
        Japa j;
        EXPECT_EQ(j.Decode(reinterpret_cast<const uint8_t*>(body.data()), body.size(), false, 1 << 20), c.ok)
            << c.what;
        EXPECT_TRUE(j.example.empty()) << c.what;
    }
}

TEST(LegacyCodec, MergeWithSeparatorsAndMarkers) {
    struct Case {
        std::string dst, src;
        const char* sep;
        uint32_t flags;
        std::string translation;
        int level;
    };
    const std::string level_marker = "\x81\x79\x83\x8C\x83\x78\x83\x8B\x81\x7A";  // 【レベル】
    const std::string at_marker = "\x81\x79\x81\x97\x81\x7A";                   // 【＠】
    // A destination of "?" counts as empty, so no separator is added. The level marker goes
    // together with its digit and the Shift-JIS comma 0x81 0x41, and the 3 moves to the low four
    // attribute bits. Removing the at marker also takes the note up to and including its comma, so
    // "y" and "z" close up.
    for (const Case& c : {
             Case{"?", "cat", "; ", kMergeTranslation, "cat", 0},
             Case{"", "cat", "; ", kMergeTranslation, "cat", 0},
             Case{"dog", "cat", "; ", kMergeTranslation, "dog; cat", 0},
             Case{"", level_marker + "3\x81\x41word", "; ", kMergeTranslation | kMergeLevelMarker, "word", 3},
             Case{"x", "y" + at_marker + "note,z", "/", kMergeTranslation | kMergeRemoveAt, "x/yz", 0},
         }) {
        Japa dst = Entry(c.dst, 0), src = Entry(c.src, 0);
        EXPECT_EQ(Merge(dst, src, c.sep, 0, c.flags), 0) << c.src;
        EXPECT_EQ(dst.translation, c.translation) << c.src;
        EXPECT_EQ(dst.attribute & 0x0F, c.level) << c.src;
    }
    // Examples after " / ", pronunciations after the separator, marks.
    Japa dst = Entry("d", 0, "one"), src = Entry("s", 0x65, "two");
    src.pronunciation = "p";
    ASSERT_EQ(Merge(dst, src, ",", 0, kMergeExample | kMergePronunciation | kMergeMark1 | kMergeNormalize1), 0);
    EXPECT_EQ(dst.example, "one / two");
    EXPECT_EQ(dst.pronunciation, "p");
    // The source's 0x65 gives only its upper bits 0x60; the level 5 in the low four bits is not
    // taken over.
    EXPECT_EQ(dst.attribute, 0x60);
    // Without a separator the word-list merge decides; none given: failure.
    EXPECT_EQ(Merge(dst, src, nullptr, 0, kMergeTranslation), -1);
}

TEST(LegacyCodec, LimitsAndImportedText) {
    Japa j = Entry(std::string(3500, 't'), 0, std::string(25000, 'e'));
    j.pronunciation.assign(1200, 'p');
    EXPECT_TRUE(j.TooLong());
    EXPECT_TRUE(j.CutToLimits());
    EXPECT_EQ(j.translation.size(), 3000u);
    EXPECT_EQ(j.example.size(), 20000u);
    EXPECT_EQ(j.pronunciation.size(), 1000u);
    // The general limits are looser than the V2 ones: a record just cut to the former still needs
    // the second cut.
    EXPECT_FALSE(j.FitsV2());
    EXPECT_TRUE(j.CutToV2());
    EXPECT_TRUE(j.FitsV2());
    Japa split;
    SplitImportedText("a / b", split, true, false);
    EXPECT_EQ(split.translation, "a");
    EXPECT_EQ(split.example, "b");
    SplitImportedText("one \\ two / x", split, false, true);
    EXPECT_EQ(split.translation, "one\r\ntwo / x");
    // The extra byte matches a plain body, which is one attribute byte followed by the text.
    EXPECT_EQ(split.SizeEstimate(), split.translation.size() + 1);
}

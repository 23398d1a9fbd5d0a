/*
 * Turns entries into stored records and back, and compares bytes, texts and objects on both sides.
 * The Encode helper packs the result of Japa::Encode into a Stored, which keeps the attribute byte
 * and the length size beside the data, because the data alone does not tell how to read it; the
 * Decode helper passes the three on to Japa::Decode. Many tests then encode the decoded entry
 * again and expect the same bytes, so that loading and saving does not alter a record. Others
 * build records by hand to reach tags, limits and damage that the encoder does not produce.
 */
#include "dictionary/japa.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dic_test_util.h"
#include "dictionary/block_format.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/rc1.h"
#include "foundation/debug_trace.h"
#include "foundation/encodings.h"

namespace {

constexpr uint32_t kNoLimit = 0x7FFFFFFF;
constexpr uint32_t kStoreFlags = kEncodeWideLengths;  // what the index-and-data layer passes

// An encoded record: data bytes and the attribute byte stored beside them.
struct Stored {
    std::vector<uint8_t> data;
    uint8_t attribute = 0;
    bool wide = false;
    int64_t result = 0;
};

// Encodes into a 2 MB buffer, more than the entries here need, so a failure comes from the
// encoder's own limits. On a negative result data stays empty and result holds the code, which the
// tests of refused entries look at.
Stored Encode(Japa& e, uint32_t flags = kStoreFlags, uint32_t maximum = kNoLimit) {
    Stored s;
    std::vector<uint8_t> buffer(1 << 21);
    s.result = e.Encode(buffer.data(), buffer.size(), flags, maximum);
    if (s.result < 0) return s;
    // A successful result carries the length in its low 31 bits and the flag for 4-byte lengths
    // outside them, so the two have to be taken apart.
    size_t n = static_cast<size_t>(s.result & 0x7FFFFFFF);
    s.wide = (s.result & kEncodedWideLengths) != 0;
    s.data.assign(buffer.begin(), buffer.begin() + static_cast<long>(n));
    // The encoder puts the attribute byte right behind the n data bytes; it is not counted in the
    // length.
    s.attribute = buffer[n];
    return s;
}

void Decode(const Stored& s, Japa* e, DicOwner* dic) {
    // Exactly-sized copy: a read past the record is caught by the sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[s.data.size() + 1]);
    if (!s.data.empty()) std::memcpy(exact.get(), s.data.data(), s.data.size());
    e->Decode(exact.get(), static_cast<uint32_t>(s.data.size()), dic, s.wide, s.attribute);
}

// The result has no closing NUL, so callers that build a field add it themselves.
std::vector<uint8_t> Bocu(const char16_t* text) {
    std::vector<uint8_t> v(3 * std::u16string(text).size() + 4);
    int n = Bocu1Encode(text, nullptr, v.data());
    v.resize(static_cast<size_t>(n));
    return v;
}

// Builds the stored form by hand: a 4-byte id, of which just the low byte is filled, a 4-byte
// value of 0x22, then the payload. GetStoredSize is therefore the payload plus 8. The tests hand
// the pointer to an entry's object list and do not delete it.
JLUFO* Ufo(uint8_t kind, const std::vector<uint8_t>& payload, uint32_t id = 7) {
    std::vector<uint8_t> stored = {static_cast<uint8_t>(id), 0, 0, 0, 0x22, 0, 0, 0};
    stored.insert(stored.end(), payload.begin(), payload.end());
    auto* ufo = new JLUFO(kind, nullptr, 0);
    ufo->ReadStored(stored.data(), static_cast<uint32_t>(stored.size()));
    return ufo;
}

// The text is 27 characters long and repeats, so it shrinks well under rc1; the last copy is cut
// to give exactly n bytes.
std::vector<uint8_t> Compressible(size_t n) {
    std::vector<uint8_t> v;
    const char* text = "lorem ipsum dolor sit amet ";
    while (v.size() < n) v.insert(v.end(), text, text + 27);
    v.resize(n);
    return v;
}

TEST(JapaEncode, TextOnlyEntryIsItsTranslationBytes) {
    Japa e;
    e.translation = u"apple";
    e.attribute = 0x13;
    Stored s = Encode(e);
    // For these letters BOCU-1 gives the character code plus 0x50, so a, 0x61, becomes b1. An
    // entry with nothing but a translation has neither a closing NUL nor an end tag.
    EXPECT_EQ(Hex(s.data), "b1c0c0bcb5");
    EXPECT_EQ(s.attribute, 0x03);  // bit 4 cleared
    Japa back;
    Decode(s, &back, nullptr);
    EXPECT_EQ(back.translation.view(), u"apple");
    EXPECT_EQ(back.attribute, 0x03);
    EXPECT_TRUE(back.IsTextOnly());
}

TEST(JapaEncode, FieldsAreTaggedAfterTheTranslation) {
    // Once there is another field the translation gets a closing 00, even when it is empty. Then
    // come tag 01 with the example and tag 02 with the pronunciation, both closed by 00, and 80
    // ends the record. In the last case a is b1 in all three places: the encoding starts afresh
    // for each field.
    struct Case {
        const char16_t* translation;
        const char16_t* example;
        const char16_t* pronunciation;
        const char* hex;
    } cases[] = {
        {u"", nullptr, u"apple", "00" "02b1c0c0bcb500" "80"},
        {u"apple", u"apple", nullptr, "b1c0c0bcb500" "01b1c0c0bcb500" "80"},
        {u"a", u"a", u"a", "b100" "01b100" "02b100" "80"},
    };
    for (const Case& c : cases) {
        Japa e;
        e.translation = c.translation;
        if (c.example) e.example = c.example;
        if (c.pronunciation) e.pronunciation = c.pronunciation;
        Stored s = Encode(e);
        EXPECT_EQ(Hex(s.data), c.hex);
        EXPECT_EQ(s.attribute & kAttrExtended, kAttrExtended);
        Japa back;
        Decode(s, &back, nullptr);
        EXPECT_TRUE(back.SameText(e));
    }
}

TEST(JapaEncode, ObjectFieldsCarryKindAndRealLength) {
    Japa e;
    e.translation = u"a";
    e.objects.Add(Ufo(9, {0xAA, 0xBB}));
    // This reference has two numbers of fixed size and so is stored without a length, low byte
    // first: 0x0102 becomes 02 01.
    e.objects.Add(CreateEPWingReference(nullptr, 0, 0x0102, 0x03040506));
    Stored s = Encode(e);
    // tag 0x14, length 11 (kind + 10 stored bytes), kind 9, id, extra, payload;
    // tag 0x05 with the 16-bit and 32-bit values; end tag.
    EXPECT_EQ(Hex(s.data), "b100" "14" "0b00" "09" "07000000" "22000000" "aabb" "05" "0201" "06050403" "80");
}

TEST(JapaEncode, PronunciationLimits) {
    Japa e;
    e.translation = u"x";
    std::u16string far_apart;
    // BOCU-1 stores the distance between neighbouring characters, so jumping between Hiragana and
    // Cyrillic costs several bytes a step.
    for (int i = 0; i < 500; ++i) far_apart += u"\u3042\u0416";  // 1000 units, well over 1000 bytes
    e.pronunciation = far_apart.c_str();
    EXPECT_EQ(Encode(e).result, -1);
    e.pronunciation = std::u16string(1000, u'a').c_str();  // 1001 bytes with the NUL
    EXPECT_EQ(Encode(e).result, -1);
    // 999 letters and the NUL make exactly 1000 bytes, the largest pronunciation accepted.
    e.pronunciation = std::u16string(999, u'a').c_str();
    EXPECT_GE(Encode(e).result, 0);
}

TEST(JapaEncode, EstimateChoosesTheLengthSize) {
    // 2 x (32236 + 1) units + (8 + P + 5) + 9 - 3: P = 10 gives 64503, P = 11 gives 64504.
    for (auto [payload, wide] : {std::pair<size_t, bool>{10, false}, {11, true}}) {
        Japa e;
        e.translation = std::u16string(32236, u'a').c_str();
        e.example = u"b";
        e.objects.Add(Ufo(9, std::vector<uint8_t>(payload, 1)));
        // The estimate counts two bytes for a unit, but these letters take one when encoded, so
        // the real record is about half as large. The switch to 4-byte lengths at 64504 thus
        // follows the estimate and not the bytes written.
        ASSERT_EQ(e.EstimatedSize(), 64493u + payload);
        Stored s = Encode(e);
        ASSERT_GE(s.result, 0);
        EXPECT_EQ(s.wide, wide);
        Japa back;
        TestDictionary dic;
        Decode(s, &back, &dic);
        ASSERT_EQ(back.objects.Count(), 1);
        EXPECT_EQ(back.objects.Get(0)->GetStoredSize(), 8 + payload);
    }
}

// A body that reaches the long form is read back with 4-byte lengths, so it
// must be written with them even when the estimate chose 2-byte lengths.
TEST(JapaEncode, LongFormBodiesAlwaysUse4ByteLengths) {
    Japa e;
    e.translation = u"a";
    e.objects.Add(Ufo(9, Compressible(64485)));
    // 64503 is the largest estimate that still chooses 2-byte lengths. The body, however, has 2
    // bytes of translation, 1 of tag, 4 of length, 1 of kind, 8 + 64485 of object and 1 end tag,
    // 64502 in all, which reaches the long form.
    ASSERT_EQ(e.EstimatedSize(), 64503u);
    Stored s = Encode(e);
    ASSERT_GE(s.result, 0);
    ASSERT_GE(s.data.size(), kLongFormBody);
    EXPECT_TRUE(s.wide);
    Japa back;
    TestDictionary dic;
    Decode(s, &back, &dic);
    ASSERT_EQ(back.objects.Count(), 1);
    EXPECT_EQ(back.objects.Get(0)->GetStoredSize(), 8u + 64485);
    EXPECT_EQ(Encode(back).data, s.data);
    // Without 4-byte lengths allowed such an entry cannot be stored.
    EXPECT_EQ(Encode(e, 0).result, -1);
}

TEST(JapaEncode, ObjectsOver65535BytesNeed4ByteLengths) {
    Japa e;
    e.translation = u"a";
    e.objects.Add(Ufo(9, std::vector<uint8_t>(70000, 3)));
    EXPECT_EQ(Encode(e, 0).result, -1);  // refused, not truncated
    Stored s = Encode(e);
    ASSERT_GE(s.result, 0);
    EXPECT_TRUE(s.wide);
    // Offset 3 skips b1, 00 and the tag. The length counts the kind byte, the 8 bytes in front of
    // the payload and the 70000 bytes of payload.
    EXPECT_EQ(ReadLE32(s.data.data() + 3), 70009u);
    Japa back;
    TestDictionary dic;
    Decode(s, &back, &dic);
    EXPECT_EQ(Encode(back).data, s.data);
}

// An object whose stored size is only an upper bound (a title reserved at
// its largest) gets the length of what it really wrote: no slack is stored,
// and saving again changes nothing.
class BoundedObject : public JLink {
public:
    BoundedObject() : JLink(9, nullptr, 0) {}
    // Claims 100 bytes while WriteStored fills 40. A length taken from this number would store 60
    // bytes that were not written.
    uint32_t GetStoredSize() override { return 100; }
    uint8_t* WriteStored(uint8_t* place, uint32_t capacity) override {
        if (capacity < 40) return nullptr;
        for (int i = 0; i < 40; ++i) place[i] = static_cast<uint8_t>(i + 1);
        return place + 40;
    }
    bool ReadStored(const uint8_t*, uint32_t) override { return true; }
    JLink* CloneFor(DicOwner*) override { return new BoundedObject; }
    const char16_t* GetDisplayName(__tnstrW& out) override { return out.c_str(); }
    int CanOpen() override { return 0; }
};

TEST(JapaEncode, ObjectLengthIsTheRealLength) {
    Japa e;
    e.translation = u"a";
    e.objects.Add(new BoundedObject);
    Stored s = Encode(e);
    // 40 bytes written plus the kind byte.
    EXPECT_EQ(ReadLE16(s.data.data() + 3), 41u);
    EXPECT_EQ(s.data.size(), 2u + 1 + 2 + 41 + 1);
    Stored again = s;
    // Each round decodes the result of the one before, so slack that crept in would add up and
    // show.
    for (int round = 0; round < 3; ++round) {
        Japa back;
        Decode(again, &back, nullptr);
        again = Encode(back);
        EXPECT_EQ(again.data, s.data);
    }
}

TEST(JapaEncode, CompressesObjectsThatWouldNotFit) {
    Japa e;
    e.translation = u"entry";
    std::vector<uint8_t> payload = Compressible(5000);
    e.objects.Add(Ufo(5, payload));
    Stored plain = Encode(e, kStoreFlags);
    Stored packed = Encode(e, kStoreFlags | kEncodeCompress, 4000);
    ASSERT_GE(packed.result, 0);
    EXPECT_LT(packed.data.size(), 4000u);
    // entry and its NUL take offsets 0 to 5, so offset 6 is the object's tag: 0x54 in place of the
    // plain 0x14 marks it as compressed.
    EXPECT_EQ(packed.data[6], 0x54);
    EXPECT_EQ(Encode(e, kStoreFlags, 4000).result, -1);  // too long without compression
    Japa back;
    Decode(packed, &back, nullptr);
    ASSERT_EQ(back.objects.Count(), 1);
    EXPECT_EQ(back.objects.Get(0)->kind(), 5);
    // The decoded object holds the unpacked payload, so encoding without compression gives the
    // plain record again.
    Stored replain = Encode(back, kStoreFlags);
    EXPECT_EQ(replain.data, plain.data);
    Stored repacked = Encode(back, kStoreFlags | kEncodeCompress, 4000);
    EXPECT_EQ(repacked.data, packed.data);
}

TEST(JapaEncode, EveryKindRoundTripsByteForByte) {
    TestDictionary dic;
    Japa e;
    e.translation = u"\u82f1\u548c translation";
    e.example = u"example \U0001F600";
    e.pronunciation = u"\u0440\u0443\u0441";
    e.attribute = 0x25;
    for (uint8_t kind : {0, 1, 2, 5, 9, 200}) e.objects.Add(Ufo(kind, {kind, 0, 1, 2}));
    e.objects.Add(CreateEPWingReference(&dic, 0, 9, 99));
    e.objects.Add(Ufo(3, Compressible(3000)));
    // No maximum is passed, so the second set of flags has objects compressed even though the
    // record would fit without it.
    for (uint32_t flags : {kStoreFlags, kStoreFlags | kEncodeCompress | kEncodeCompressObjects}) {
        Stored s = Encode(e, flags);
        ASSERT_GE(s.result, 0);
        Japa back;
        Decode(s, &back, &dic);
        EXPECT_TRUE(back.SameText(e));
        EXPECT_EQ(back.attribute, e.attribute | kAttrExtended);
        ASSERT_EQ(back.objects.Count(), e.objects.Count());
        for (int i = 0; i < e.objects.Count(); ++i) EXPECT_EQ(back.objects.Get(i)->kind(), e.objects.Get(i)->kind());
        EXPECT_EQ(Encode(back, flags).data, s.data);
    }
}

TEST(JapaDecode, LoadFilterLeavesObjectsOut) {
    // Makers for kind 1 so that it reports its kind-bit (0x02).
    RegisterLinkMaker(1, [](DicOwner* d, uint8_t kind, bool) -> JLink* { return new JLUFO(kind, d, 0); });
    Japa e;
    e.translation = u"t";
    e.objects.Add(Ufo(1, {1, 2, 3}));
    e.objects.Add(Ufo(1, Compressible(4000)));
    e.objects.Add(CreateEPWingReference(nullptr, 0, 1, 2));
    Stored s = Encode(e, kStoreFlags | kEncodeCompress | kEncodeCompressObjects);
    TestDictionary dic;
    // Bit 0x02 leaves out kind 1. The compressed object disappears, while the plain one keeps its
    // place as an empty object of size 0, which with the reference makes two.
    dic.filter = 0x02;
    Japa back;
    Decode(s, &back, &dic);
    ASSERT_EQ(back.objects.Count(), 2);  // the compressed OLE object is skipped entirely
    EXPECT_EQ(back.objects.Get(0)->kind(), 1);
    EXPECT_EQ(back.objects.Get(0)->GetStoredSize(), 0u);  // the plain one is unloaded
    EXPECT_EQ(back.objects.Get(1)->kind(), 7);
    dic.filter = 0x20;
    // Decoding into the same entry replaces what it held. Again two objects remain, but now they
    // are both of kind 1.
    Decode(s, &back, &dic);
    EXPECT_EQ(back.objects.Count(), 2);  // the EPWING reference is dropped
    EXPECT_EQ(back.objects.FindKind(7, 0), -1);
    // The table of makers is shared by the whole program, so the entry is taken out again for the
    // tests that follow.
    RegisterLinkMaker(1, nullptr);
}

TEST(JapaDecode, ReadsTheTagsTheEncoderNeverWrites) {
    std::vector<uint8_t> example = Bocu(u"an example");
    example.push_back(0);
    std::vector<uint8_t> pron = Bocu(u"pron");
    pron.push_back(0);
    std::vector<uint8_t> data = {0xB1, 0x00};  // "a"
    // The example under a second tag: a 16-bit length stands in front of the text, and it includes
    // the closing NUL.
    data.push_back(0x11);
    data.push_back(static_cast<uint8_t>(example.size()));
    data.push_back(0);
    data.insert(data.end(), example.begin(), example.end());
    // Compressed pronunciation: m = 2 prefix bytes, then an rc1 stream of the rest.
    std::vector<uint8_t> stream(256);
    uint32_t n = 0;
    ASSERT_EQ(Rc1Compress(pron.data() + 2, static_cast<uint32_t>(pron.size() - 2), stream.data(), 256, &n), 1);
    data.push_back(0x52);
    // The length covers the byte holding m, the 2 prefix bytes and the n bytes of the stream; it
    // is then stored low byte first.
    uint32_t field = 1 + 2 + n;
    data.push_back(static_cast<uint8_t>(field));
    data.push_back(static_cast<uint8_t>(field >> 8));
    data.push_back(2);
    data.insert(data.end(), pron.begin(), pron.begin() + 2);
    data.insert(data.end(), stream.begin(), stream.begin() + n);
    data.insert(data.end(), {0x1F, 0x02, 0x00, 0xEE, 0xEE});  // unknown tag with a length: skipped
    data.insert(data.end(), {0x01, 0xB2, 0x00});              // a later example replaces the first
    data.insert(data.end(), {0x33, 0x01, 0x00});              // unknown tag without a length: the end
    Stored s{data, kAttrExtended, false, 0};
    Japa back;
    Decode(s, &back, nullptr);
    EXPECT_EQ(back.translation.view(), u"a");
    EXPECT_EQ(back.pronunciation.view(), u"pron");
    EXPECT_EQ(back.example.view(), u"b");
}

// The trace sink is a plain function pointer and cannot carry state, so the captured text has to
// be global.
std::string g_trace;
void Capture(const char* line) { g_trace += line; }

TEST(JapaDecode, RejectsCompressedFieldsThatClaimTooMuch) {
    std::vector<uint8_t> stream(20, 0);
    stream[0] = 20;
    std::memcpy(stream.data() + 4, "rc1", 4);
    WriteLE32(stream.data() + 12, 2101);  // over 100 x 21 bytes
    WriteLE32(stream.data() + 16, 8192);
    stream.push_back(0);
    // The 20-byte header and one byte of data make 21 bytes, for which 2100 is the most that may
    // be claimed; 2101 is one too many. The field length is 22, because the byte for m, here 0,
    // comes first.
    std::vector<uint8_t> data = {0xB1, 0x00, 0x52, static_cast<uint8_t>(stream.size() + 1), 0x00, 0x00};
    data.insert(data.end(), stream.begin(), stream.end());
    data.insert(data.end(), {0x01, 0xB2, 0x00, 0x80});
    SetDebugTraceSink(&Capture);
    g_trace.clear();
    Japa back;
    Decode(Stored{data, kAttrExtended, false, 0}, &back, nullptr);
    SetDebugTraceSink(nullptr);
    EXPECT_EQ(g_trace, "orglen=2101 complen=21");
    EXPECT_EQ(back.translation.view(), u"a");
    EXPECT_TRUE(back.example.IsEmpty());  // decoding stopped at the rejected field
}

TEST(JapaDecode, DamagedRecordsNeverReadOutside) {
    TestDictionary dic;
    Japa e;
    e.translation = u"translation";
    e.example = u"example";
    e.pronunciation = u"pron";
    e.objects.Add(Ufo(9, {1, 2, 3, 4}));
    e.objects.Add(Ufo(2, Compressible(2000)));
    e.objects.Add(CreateEPWingReference(&dic, 0, 1, 2));
    for (uint32_t flags : {kStoreFlags, kStoreFlags | kEncodeCompress | kEncodeCompressObjects}) {
        Stored s = Encode(e, flags);
        ASSERT_GE(s.result, 0);
        // Reads the damaged bytes with both length sizes but with the intact attribute, so they
        // are still taken as tagged fields. Not crashing is the main point; the count of 3 is what
        // the whole record holds, and damage must not add objects.
        auto decode_both = [&](const std::vector<uint8_t>& bad) {
            for (bool wide : {false, true}) {
                Japa back;
                Decode(Stored{bad, s.attribute, wide, 0}, &back, &dic);
                EXPECT_LE(back.objects.Count(), 3);
            }
        };
        ForEachTruncation(s.data, decode_both);
        ForEachBitFlip(s.data, std::min<size_t>(s.data.size(), 160), decode_both);
    }
}

// A long-form record can hold more nearby emoji than the shared decode
// buffer has units for, at one byte each: the translation is cut on a
// pair's boundary at the buffer's limit, never written past it.
TEST(JapaDecode, DenseTextBeyondTheBmpStopsAtTheSharedBuffer) {
    std::vector<uint8_t> body{0xFC, 0xFF, 0x5D};  // U+1F600; then each 0x90 is U+1F640
    body.resize(300000, 0x90);
    Japa back;
    back.Decode(body.data(), static_cast<uint32_t>(body.size()), nullptr, true, 0);
    const size_t n = back.translation.Length();
    EXPECT_GE(n, 2 * Japa::kMaxTextUnits);
    // 300000 bytes stand for 299998 characters: the first takes 3 bytes and the rest one each. At
    // two units a character the full text would have 2 x (size - 2) units, so a smaller n shows
    // that it was cut.
    EXPECT_LT(n, 2 * (body.size() - 2));
    ASSERT_EQ(n % 2, 0u);
    EXPECT_EQ(back.translation.view().substr(0, 4), u"\U0001F600\U0001F640");
    EXPECT_EQ(back.translation.view().substr(n - 2), u"\U0001F640");
}

TEST(Japa, SetTextSplitsAtTheFirstSeparator) {
    Japa e;
    e.SetText(u"one / two / three", true);
    EXPECT_EQ(e.translation.view(), u"one");
    EXPECT_EQ(e.example.view(), u"two / three");
    // The second call passes false, so the separator stays in the translation, and the example
    // left by the first call must be cleared.
    e.SetText(u"one / two", false);
    EXPECT_EQ(e.translation.view(), u"one / two");
    EXPECT_TRUE(e.example.IsEmpty());
    e.SetText(u"?", true);
    EXPECT_TRUE(e.IsPlaceholder());
}

TEST(Japa, AssignClonesObjectsAndDigestCoversTextAndObjects) {
    Japa a;
    a.translation = u"t";
    a.objects.Add(Ufo(9, {1, 2}));
    Japa b;
    b.Assign(a);
    ASSERT_EQ(b.objects.Count(), 1);
    // The copy gets objects of its own, not pointers to those of a; both entries can then be
    // changed and destroyed separately.
    EXPECT_NE(b.objects.Get(0), a.objects.Get(0));
    uint8_t da[16], db[16];
    a.GetDigest(da);
    b.GetDigest(db);
    EXPECT_EQ(Hex(da, 16), Hex(db, 16));
    b.objects.Add(Ufo(1, {5}));  // OLE objects do not count
    b.GetDigest(db);
    EXPECT_EQ(Hex(da, 16), Hex(db, 16));
    b.translation = u"u";
    b.GetDigest(db);
    EXPECT_NE(Hex(da, 16), Hex(db, 16));
    EXPECT_EQ(CompareJapaText(a, b), 1);
}

TEST(Japa, LimitsAndSharedEncoding) {
    Japa e;
    e.translation = std::u16string(Japa::kMaxTextUnits + 1, u'a').c_str();
    EXPECT_TRUE(e.IsTooLong());
    EXPECT_TRUE(e.Truncate());
    EXPECT_FALSE(e.IsTooLong());
    e.translation = u"apple";
    uint32_t n = 0;
    const uint8_t* bytes = e.EncodeShared(&n, kStoreFlags, 1000, nullptr);
    ASSERT_NE(bytes, nullptr);
    // n does not count the attribute byte, so n + 1 bytes are compared and the 00 at the end is
    // the attribute.
    EXPECT_EQ(Hex(bytes, n + 1), "b1c0c0bcb5" "00");
    // The entry needs 5 bytes and would fit, but the check uses the estimate of 2 x 5 = 10.
    EXPECT_EQ(e.EncodeShared(&n, 0, 10, nullptr), nullptr);  // estimate 10 not below the maximum
    __tnstrW s;
    // s is still empty here, so no separator goes in front of a. Later calls put theirs between
    // the old text and the new one.
    AppendWithSeparator(s, u", ", u"a");
    AppendWithSeparator(s, u", ", u"b");
    AppendWithSeparator(s, u"", u"c");
    EXPECT_EQ(s.view(), u"a, bc");
}

}  // namespace

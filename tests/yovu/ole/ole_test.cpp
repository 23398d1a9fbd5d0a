// The compound-file reader over written and damaged images, and the data
// objects, format enumerators and drop targets with their answer codes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ole_compound.h"
#include "engine/ole_container.h"
#include "engine/ole_data_object.h"
#include "yovu/compound_writer.h"

using namespace yovu;

namespace {

// Reads a little-endian value. The top byte is cast before the shift because a promoted int would
// overflow from 0x80 on. The caller must make sure that four bytes exist at the offset.
uint32_t Get32(const cfbtest::Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Where things lie in a written image: sector s at (s + 1) * 512; the FAT
// is sector 0, the directory sector 1 (128 bytes an entry).
size_t Entry(size_t i) { return 2 * 512 + i * 128; }

}  // namespace

// Each shape goes through the whole object reader; after that the plain one is opened as a bare
// compound file to check a long stream byte for byte.
TEST(CompoundFile, ReadsTheObjectStreams) {
    struct Case {
        cfbtest::ObjectShape shape;
        int32_t kind;
    };
    cfbtest::ObjectShape plain;
    plain.width = 5292;  // 200 pixels at 96 per inch
    plain.height = 2646;
    plain.contents = 10000;  // a stream in whole sectors beside the mini stream
    cfbtest::ObjectShape link = plain;
    link.link = 2;
    cfbtest::ObjectShape dangling;
    dangling.link = 1;
    for (const Case& c : {Case{plain, 2}, Case{link, 5}, Case{dangling, 1}}) {
        const cfbtest::Bytes image = cfbtest::Object(c.shape);
        ObjectInfo info;
        std::string why;
        ASSERT_TRUE(ReadObjectImage(image.data(), image.size(), 1, info, &why)) << why;
        EXPECT_EQ(info.className, u"Paint.Picture");
        EXPECT_EQ(info.typeName, u"Bitmap Image");
        EXPECT_EQ(info.kind, c.kind);
        // The size is optional: an image written without a width must still be read, with the flag
        // off and the two extents left unchecked.
        EXPECT_EQ(info.hasSize, c.shape.width != 0);
        if (info.hasSize) {
            // 5292 hundredths of a millimetre * 96 / 2540 = 200.01, and 2646 gives 100.006, so
            // both come out as whole pixels after rounding.
            EXPECT_EQ(HimetricToPixels(info.widthHimetric), 200);
            EXPECT_EQ(HimetricToPixels(info.heightHimetric), 100);
        }
    }
    // The big stream reads back whole.
    const cfbtest::Bytes image = cfbtest::Object(plain);
    CompoundFile file;
    ASSERT_TRUE(file.Open(image.data(), image.size())) << file.error;
    // The search starts from entry 0, the root, and ignores case: the stream is stored as
    // CONTENTS. The root's own index can't be the answer, so a hit is above 0.
    const int at = file.Find(0, u"contents");
    ASSERT_GT(at, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.Read(static_cast<uint32_t>(at), bytes));
    ASSERT_EQ(bytes.size(), 10000u);
    // The last byte lies in the twentieth sector, of which only 10000 - 19 * 512 = 272 bytes are
    // used, so this checks the partly filled end. 9999 * 7 + 3 = 69996 is 108 in one byte.
    EXPECT_EQ(bytes[9999], static_cast<uint8_t>(9999 * 7 + 3));
}

TEST(CompoundFile, RefusesDamagedImages) {
    cfbtest::ObjectShape shape;
    shape.width = 100;
    shape.height = 100;
    shape.contents = 5000;
    const cfbtest::Bytes good = cfbtest::Object(shape);
    // Streams: 1 CompObj, 2 OlePres000, 3 Ole, 4 CONTENTS (sectors from its start).
    const uint32_t contents_start = Get32(good, Entry(4) + 116);
    // Each case changes a fresh copy of the good image in one respect, and the name is shown when
    // its check fails.
    struct Case {
        const char* what;
        std::function<void(cfbtest::Bytes&)> damage;
    };
    // Offsets below 512 are header fields; 512 + 4 * s is the FAT slot of sector s, so writing 1
    // into slot 1 makes the directory follow itself. The 5000-byte stream needs ten sectors: an
    // end mark in its third slot leaves 1536 bytes, and a link back to its start makes a loop.
    // Entry(i) plus 116 or 120 is a stream's start or size.
    const Case cases[] = {
        {"truncated to the header", [](cfbtest::Bytes& b) { b.resize(512); }},
        {"cut inside a stream", [](cfbtest::Bytes& b) { b.erase(b.end() - 1024, b.end()); }},
        {"wrong signature", [](cfbtest::Bytes& b) { b[0] = 0; }},
        {"unknown sector size", [](cfbtest::Bytes& b) { cfbtest::Put16(b, 30, 10); }},
        {"table sector outside", [](cfbtest::Bytes& b) { cfbtest::Put32(b, 76, 5000); }},
        {"more table sectors than sectors", [](cfbtest::Bytes& b) { cfbtest::Put32(b, 44, 100000); }},
        {"directory chain outside", [](cfbtest::Bytes& b) { cfbtest::Put32(b, 48, 70000); }},
        {"directory chain loops", [](cfbtest::Bytes& b) { cfbtest::Put32(b, 512 + 4 * 1, 1); }},
        {"stream chain loops",
         [&](cfbtest::Bytes& b) { cfbtest::Put32(b, 512 + 4 * (contents_start + 2), contents_start); }},
        {"stream chain ends early",
         [&](cfbtest::Bytes& b) { cfbtest::Put32(b, 512 + 4 * (contents_start + 2), 0xFFFFFFFE); }},
        {"stream larger than the image", [](cfbtest::Bytes& b) { cfbtest::Put32(b, Entry(4) + 120, 0x7FFFFFF0); }},
        {"sibling loops back", [](cfbtest::Bytes& b) { cfbtest::Put32(b, Entry(3) + 72, 1); }},
        {"child index outside", [](cfbtest::Bytes& b) { cfbtest::Put32(b, Entry(0) + 76, 999); }},
        {"root is not a root", [](cfbtest::Bytes& b) { b[Entry(0) + 66] = 1; }},
        {"mini stream past the image", [](cfbtest::Bytes& b) { cfbtest::Put32(b, Entry(0) + 120, 0x10000000); }},
        {"mini chain loops", [](cfbtest::Bytes& b) {
             const uint32_t minifat = Get32(b, 60);
             const uint32_t first = Get32(b, Entry(1) + 116);
             // Points the stream's first mini sector at itself. The + 1 steps over the header,
             // which fills the first 512 bytes of the image.
             cfbtest::Put32(b, (minifat + 1) * 512 + 4 * first, first);
         }},
        {"name without its end", [](cfbtest::Bytes& b) { cfbtest::Put16(b, Entry(1) + 64, 66); }},
    };
    // The undamaged image must open first, or the refusals below would prove nothing about the
    // damage.
    CompoundFile file;
    ASSERT_TRUE(file.Open(good.data(), good.size())) << file.error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cfbtest::Bytes bad = good;
        c.damage(bad);
        ObjectInfo info;
        EXPECT_FALSE(ReadObjectImage(bad.data(), bad.size(), 1, info));
        TOleContainer2 container("x");
        // The container holds a good object before the bad load, so the last check shows that a
        // refused image also clears what was there.
        ASSERT_TRUE(container.LoadFromBuffer(good.data(), good.size(), 1));
        EXPECT_FALSE(container.LoadFromBuffer(bad.data(), bad.size(), 1));
        EXPECT_FALSE(container.HasObject());
    }
}

namespace {

// Returns a data object with one reference, which the caller must release. The container is
// destroyed on return, so the data object has to live without it. EXPECT is used because ASSERT
// cannot leave a function that returns a value.
TGenericDataObject* ObjectData(int32_t aspect) {
    cfbtest::ObjectShape shape;
    shape.width = 847;
    shape.height = 423;
    const cfbtest::Bytes image = cfbtest::Object(shape);
    TOleContainer2 object("o");
    EXPECT_TRUE(object.LoadFromBuffer(image.data(), image.size(), aspect));
    return BuildDataObject(object);
}

}  // namespace

TEST(GenericDataObject, OffersThreeFormatsInTheObjectsAspect) {
    TGenericDataObject* data = ObjectData(kAspectIcon);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->refs(), 1u);
    ASSERT_EQ(data->count(), 3u);
    // A request that allows global memory or storage gets the storage.
    OleFormatEtc want{FormatEmbeddedObject(), nullptr, kAspectIcon, 5, kTymedHGlobal | kTymedStorage};
    OleMedium medium;
    ASSERT_EQ(data->GetData(&want, &medium), kS_OK);
    EXPECT_EQ(medium.tymed, kTymedStorage);
    EXPECT_EQ(medium.owner, data);
    EXPECT_EQ(data->refs(), 2u) << "the medium holds the data object";
    // Gives back the reference the medium held through its owner; without this the count would
    // stay at 2 and the final Release would not reach 0.
    ReleaseMedium(medium);
    EXPECT_EQ(data->refs(), 1u);
    // The content aspect finds nothing for an object shown as an icon.
    want.aspect = kAspectContent;
    // The same mismatch has two answers: an error code from GetData, but S_FALSE from
    // QueryGetData. S_FALSE counts as success in a plain sign test, so callers must compare with
    // S_OK.
    EXPECT_EQ(data->GetData(&want, &medium), kDV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&want), kS_FALSE);
    want.aspect = kAspectIcon;
    EXPECT_EQ(data->QueryGetData(&want), kS_OK);
    // GetDataHere only for exactly storage.
    OleMedium here;
    // The request still allows global memory as well as storage, and that mixture is refused here
    // although GetData accepted it.
    EXPECT_EQ(data->GetDataHere(&want, &here), kDV_E_FORMATETC);
    want.tymed = kTymedStorage;
    EXPECT_EQ(data->GetDataHere(&want, &here), kS_OK);
    ASSERT_TRUE(here.data);
    EXPECT_EQ(here.data->size() % 512, 0u);
    OleFormatEtc out;
    EXPECT_EQ(data->GetCanonicalFormatEtc(&want, &out), kDATA_S_SAMEFORMATETC);
    EXPECT_EQ(data->SetData(&want, &here, false), kE_FAIL);
    EXPECT_EQ(data->DAdvise(&want, 0, nullptr, nullptr), kOLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(1), kOLE_E_NOCONNECTION);
    EXPECT_EQ(data->EnumDAdvise(nullptr), kOLE_E_ADVISENOTSUPPORTED);
    // Starts as a non-null dummy, so the check after the call proves that a refused direction
    // clears the pointer.
    TGenericEnumFormatEtc* e = reinterpret_cast<TGenericEnumFormatEtc*>(1);
    EXPECT_EQ(data->EnumFormatEtc(kDataSet, &e), kS_FALSE);
    EXPECT_EQ(e, nullptr);
    void* p = nullptr;
    EXPECT_EQ(data->QueryInterface(kIidDropTarget, &p), kE_NOINTERFACE);
    // Reaching 0 shows that no call above kept a reference, GetDataHere included, since its medium
    // was not released.
    EXPECT_EQ(data->Release(), 0u);
}

TEST(GenericDataObject, EnumeratorStepsAndSkips) {
    TGenericDataObject* data = ObjectData(kAspectContent);
    TGenericEnumFormatEtc* e = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(kDataGet, &e), kS_OK);
    EXPECT_EQ(data->refs(), 2u) << "the enumerator holds the data object";
    const uint32_t expected[3] = {FormatEmbeddedObject(), FormatObjectDescriptor(), kFormatPicture};
    OleFormatEtc f[4];
    for (uint32_t want : expected) {
        // The fetched count may be null when one format is asked for.
        ASSERT_EQ(e->Next(1, f, nullptr), kS_OK);
        EXPECT_EQ(f[0].format, want);
        EXPECT_EQ(f[0].index, -1);
    }
    EXPECT_EQ(e->Next(1, f, nullptr), kS_FALSE);
    EXPECT_EQ(e->Reset(), kS_OK);
    EXPECT_EQ(e->Next(2, f, nullptr), kE_UNEXPECTED) << "more than one needs the fetched count";
    uint32_t fetched = 0;
    // Three of four formats is still S_OK; S_FALSE comes when nothing is left. The full three also
    // show that the refused call before it did not move the position.
    EXPECT_EQ(e->Next(4, f, &fetched), kS_OK);
    EXPECT_EQ(fetched, 3u);
    e->Reset();
    // Skipping too far stops at the end, position 3, and reports S_FALSE.
    EXPECT_EQ(e->Skip(5), kS_FALSE);
    EXPECT_EQ(e->position(), 3u);
    EXPECT_EQ(e->Next(1, f, nullptr), kS_FALSE);
    e->Reset();
    EXPECT_EQ(e->Skip(2), kS_OK);
    TGenericEnumFormatEtc* copy = nullptr;
    // A clone starts at the position of its source and holds its own reference to the data object,
    // hence 3 below.
    ASSERT_EQ(e->Clone(&copy), kS_OK);
    EXPECT_EQ(copy->position(), 2u);
    EXPECT_EQ(data->refs(), 3u);
    copy->Release();
    e->Release();
    EXPECT_EQ(data->refs(), 1u);
    data->Release();
}

namespace {

// Counts the host's callbacks and sets what two of them answer: accept for Enter, take for Drop.
struct Calls {
    int enter = 0, over = 0, leave = 0, drop = 0;
    uint8_t accept = 1, take = 1;
};
// Global because the callbacks are plain functions that carry no state of their own; it is reset
// for each case.
Calls g_calls;

// Leaves a copy effect behind, so the target must clear the value again before the next call and
// after the drop.
uint8_t Enter(intptr_t user, uint32_t, int32_t, int32_t, uint32_t* effect) {
    EXPECT_EQ(user, 77);
    EXPECT_EQ(*effect, kDropNone) << "cleared before each call";
    ++g_calls.enter;
    *effect = kDropCopy;
    return g_calls.accept;
}
// The running count is also the return value, so it is nonzero, yet DragOver and DragLeave still
// answer S_OK.
int32_t Over(intptr_t, uint32_t, int32_t, int32_t, uint32_t*) { return ++g_calls.over; }
int32_t Leave(intptr_t) { return ++g_calls.leave; }
uint8_t Drop(intptr_t, void* data, uint32_t, int32_t, int32_t, uint32_t*) {
    EXPECT_NE(data, nullptr);
    ++g_calls.drop;
    return g_calls.take;
}

}  // namespace

// Each case runs two drags on one target, and DragOver and DragLeave are called in the first
// alone, so an accepted case counts one of each.
TEST(DropTarget, HandsAcceptedDragsToTheHost) {
    struct Case {
        const char* what;
        uint8_t accept;
        bool with_drop;
        uint8_t take;
        int32_t drop_answer;
        int overs, leaves, drops;
    };
    // A refused enter keeps the host out of everything that follows, and the drop fails without a
    // call. With no drop function an accepted drop answers S_OK.
    const Case cases[] = {
        {"enter refused", 0, true, 1, kE_FAIL, 0, 0, 0},
        {"taken", 1, true, 1, kS_OK, 1, 1, 1},
        {"refused by the drop function", 1, true, 0, kE_FAIL, 1, 1, 1},
        {"no drop function", 1, false, 0, kS_OK, 1, 1, 0},
    };
    TGenericDataObject* data = ObjectData(kAspectContent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_calls = Calls{};
        g_calls.accept = c.accept;
        g_calls.take = c.take;
        auto* t = new TDropTarget;
        t->AddRef();
        t->user = 77;
        t->enter = &Enter;
        t->over = &Over;
        t->leave = &Leave;
        t->drop = c.with_drop ? &Drop : nullptr;
        // An arbitrary start value, so that Enter can see it was cleared.
        uint32_t effect = 9;
        // One drag that leaves, then one that drops.
        EXPECT_EQ(t->DragEnter(data, kKeyLButton, 1, 2, &effect), kS_OK);
        // The target keeps the data object only while an accepted drag is over it.
        EXPECT_EQ(t->held() != nullptr, c.accept != 0);
        EXPECT_EQ(t->DragOver(kKeyLButton, 3, 4, &effect), kS_OK);
        EXPECT_EQ(t->DragLeave(), kS_OK);
        EXPECT_EQ(t->DragEnter(data, kKeyLButton, 1, 2, &effect), kS_OK);
        EXPECT_EQ(t->Drop(data, 0, 5, 6, &effect), c.drop_answer);
        EXPECT_EQ(effect, kDropNone);
        EXPECT_EQ(g_calls.over, c.overs);
        EXPECT_EQ(g_calls.leave, c.leaves);
        EXPECT_EQ(g_calls.drop, c.drops);
        EXPECT_EQ(t->held(), nullptr);
        EXPECT_EQ(data->refs(), 1u) << "nothing held after the drop";
        t->Release();
    }
    data->Release();
}

TEST(DropSource, EndsOnEscapeOrRelease) {
    auto* s = new TDropSource;
    s->AddRef();
    // Escape wins even while the button is down.
    EXPECT_EQ(s->QueryContinueDrag(true, kKeyLButton), kDRAGDROP_S_CANCEL);
    // With no button held the drag ends in a drop; with the left one still down it goes on.
    EXPECT_EQ(s->QueryContinueDrag(false, 0), kDRAGDROP_S_DROP);
    EXPECT_EQ(s->QueryContinueDrag(false, kKeyLButton), kS_OK);
    EXPECT_EQ(s->GiveFeedback(kDropCopy), kDRAGDROP_S_USEDEFAULTCURSORS);
    s->Release();
}

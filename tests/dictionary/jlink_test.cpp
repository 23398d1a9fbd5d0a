/*
 * Checks link objects outside any real dictionary: the byte form they are read from and written
 * to, cloning and change of owner, lookup by identifier or kind, stored titles and caption
 * drawing. Stored bytes start with two little-endian 32-bit numbers, the identifier and an extra
 * value, and the rest is payload. TestDictionary stands in as owner, and its counter shows when
 * identifiers are handed out. Drawing goes to a painter set for the whole process, so the test
 * that installs one also takes it out.
 */
#include "dictionary/jlink.h"

#include <gtest/gtest.h>

#include <memory>

#include "dic_test_util.h"
#include "dictionary/dic_bytes.h"
#include "foundation/encodings.h"

namespace {

// Builds the stored form by hand, so reading is tested apart from writing. Three payload bytes
// make 8 + 3 = 11 stored bytes. The constructor's identifier of 0 is replaced by the one in the
// bytes.
std::unique_ptr<JLUFO> Ufo(DicOwner* dic, uint32_t id, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> stored(8, 0);
    WriteLE32(stored.data(), id);
    WriteLE32(stored.data() + 4, 0xABCD);
    stored.insert(stored.end(), payload.begin(), payload.end());
    auto ufo = std::make_unique<JLUFO>(9, dic, 0);
    EXPECT_TRUE(ufo->ReadStored(stored.data(), static_cast<uint32_t>(stored.size())));
    return ufo;
}

TEST(JLUFO, EightBytesGiveNoPayloadAndNothingToStore) {
    uint8_t stored[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    JLUFO ufo(9, nullptr, 0);
    ASSERT_TRUE(ufo.ReadStored(stored, 8));
    EXPECT_EQ(ufo.payload(), nullptr);
    EXPECT_EQ(ufo.id(), 1u);
    EXPECT_EQ(ufo.extra(), 2u);
    EXPECT_EQ(ufo.GetStoredSize(), 0u);
    uint8_t short_bytes[3] = {7, 7, 7};  // fewer than 8: read what is there
    ASSERT_TRUE(ufo.ReadStored(short_bytes, 3));
    EXPECT_EQ(ufo.id(), 0x070707u);
}

TEST(JLUFO, WritesItsBytesBackUnchanged) {
    std::vector<uint8_t> payload = {0, 1, 2, 3, 0xFF};
    auto ufo = Ufo(nullptr, 0x11223344, payload);
    // 8 header bytes and 5 of payload. The header is counted again once there is a payload, unlike
    // the bare header above, which stores as 0 bytes.
    ASSERT_EQ(ufo->GetStoredSize(), 13u);
    uint8_t out[13];
    EXPECT_EQ(ufo->WriteStored(out, 12), nullptr);  // no room: refused, not cut
    ASSERT_EQ(ufo->WriteStored(out, 13), out + 13);
    EXPECT_EQ(Hex(out, 13), "44332211" "cdab0000" "00010203ff");
    EXPECT_EQ(ufo->kind(), 9);
    __tnstrW name;
    EXPECT_EQ(std::u16string(ufo->GetDisplayName(name)), u"<<Unknown Object>>");
    EXPECT_EQ(ufo->CanOpen(), 0);
}

TEST(JLUFO, CloneIntoAnotherDictionaryKeepsTheIdentifierAndSharesThePayload) {
    TestDictionary a, b;
    auto ufo = Ufo(&a, 5, {1, 2, 3});
    ufo->title() = u"caption";
    ufo->set_zoom(150, 80);
    std::unique_ptr<JLink> clone(ufo->CloneFor(&b));
    auto* c = static_cast<JLUFO*>(clone.get());
    // The counter moves from 100 to 101 although the clone keeps identifier 5: cloning takes a
    // number from the new dictionary without using it for the clone.
    EXPECT_EQ(b.counter, 101u);  // advanced once
    EXPECT_EQ(c->id(), 5u);
    EXPECT_EQ(c->dictionary(), &b);
    EXPECT_EQ(c->payload(), ufo->payload());
    EXPECT_EQ(std::u16string(c->title().c_str()), u"caption");
    EXPECT_EQ(c->zoom_x(), 150);
    ufo.reset();  // the clone keeps the shared payload alive
    uint8_t out[11];
    ASSERT_NE(c->WriteStored(out, 11), nullptr);
    EXPECT_EQ(Hex(out + 8, 3), "010203");
}

TEST(JLinks, SetOwnerAndFinders) {
    TestDictionary a, b;
    JLinks links;
    links.Add(Ufo(&a, 1, {}).release());
    links.Add(new JLUFO(1, &a, 2));
    links.Add(CreateEPWingReference(&a, 3, 1, 2));
    EXPECT_EQ(links.SetOwner(&a), 3);
    EXPECT_EQ(a.counter, 100u);  // already theirs: unchanged
    EXPECT_EQ(links.FindById(2), 1);
    EXPECT_EQ(links.FindKind(7, 0), 2);
    // The one kind-9 object sits at index 0, so asking with 1 finds nothing.
    EXPECT_EQ(links.FindKind(9, 1), -1);
    EXPECT_EQ(links.GetMainObject(false), nullptr);
    EXPECT_EQ(links.GetMainObject(true), links.Get(1));  // the kind-1 object
    links.SetOwner(&b);
    // Moving to another dictionary renumbers the links in list order: they get 100, 101 and 102,
    // and the counter is left at 103, the next free number.
    EXPECT_EQ(b.counter, 103u);
    EXPECT_EQ(links.Get(0)->dictionary(), &b);
    EXPECT_EQ(links.Get(2)->id(), 102u);
}

TEST(JLink, RegistryFindsSiblings) {
    TestDictionary d;
    JLUFO one(9, &d, 42), two(9, &d, 42), other(9, &d, 43);
    // Both objects carry the same dictionary and identifier, so the lookup has to pass over the
    // asking object itself. With no second holder, as for 43, the answer is null.
    EXPECT_EQ(one.FindSibling(&d, 42), &two);
    EXPECT_EQ(other.FindSibling(&d, 43), nullptr);
    int first = FindLinkInRegistry(0, &d, 42);
    ASSERT_GE(first, 0);
    EXPECT_GT(FindLinkInRegistry(first + 1, &d, 42), first);
}

TEST(JLink, StoredTitleTakesExactlyItsBytes) {
    for (const char16_t* title : {u"", u"photo.jpg", u"\u5199\u771f\u3068\u8aac\u660e", u"a\U0001F600\u0416"}) {
        JLUFO link(9, nullptr, 0);
        link.title() = title;
        uint32_t n = link.TitleStoredSize();
        EXPECT_EQ(n, static_cast<uint32_t>(Bocu1Encode(title, nullptr, nullptr)) + 1);
        EXPECT_LE(n, link.TitleSizeBound());
        // Four spare bytes filled with 0xEE show a write past n. They also give the reader below
        // more than the title, so it must stop at the NUL and report n, not n + 4.
        std::vector<uint8_t> place(n + 4, 0xEE);
        EXPECT_EQ(link.WriteTitle(place.data(), n - 1), nullptr);
        uint8_t* end = link.WriteTitle(place.data(), n);
        ASSERT_EQ(end, place.data() + n);
        EXPECT_EQ(place[n - 1], 0);
        EXPECT_EQ(place[n], 0xEE);
        JLUFO back(9, nullptr, 0);
        EXPECT_EQ(back.SetTitleFromBytes(place.data(), place.size()), n);
        EXPECT_EQ(std::u16string(back.title().c_str()), std::u16string(title));
    }
    // No NUL inside the bytes given: the title ends with them.
    JLUFO cut(9, nullptr, 0);
    EXPECT_EQ(cut.SetTitleFromBytes(K("\xb1\xc0"), 2), 2u);
}

// Replaces real text output with fixed sizes, 10 high and 3 wide for each UTF-16 unit, so the
// expected rectangles can be worked out by hand. Calls are recorded in order for the tests to look
// at.
class RecordingPainter : public CaptionPainter {
public:
    int Draw4Text(DrawContext*, const char16_t* markup, DrawRect* rect, int width, unsigned flags) override {
        texts.push_back(markup);
        text_flags.push_back(flags);
        rect->bottom = rect->top + 10;
        rect->right = rect->left + static_cast<int>(std::u16string(markup).size()) * 3;
        return 10;
    }
    void InvertRect(DrawContext*, const DrawRect&) override { ++inverted; }
    int BorderWidth() override { return 2; }
    void SetZoom(DrawContext*, int, int, int zx, int zy) override { zooms.push_back({zx, zy}); }
    std::vector<std::u16string> texts;
    std::vector<unsigned> text_flags;
    std::vector<std::pair<int, int>> zooms;
    int inverted = 0;
};

TEST(JLink, DrawCaptionMeasuresOrDrawsCaptionAndTitle) {
    RecordingPainter painter;
    // The painter is a local object behind a process-wide pointer. The checks here are EXPECT,
    // which do not leave the test early, so the reset at the end is reached before the painter
    // dies.
    SetCaptionPainter(&painter);
    JLUFO link(9, nullptr, 0);
    link.title() = u"Title text";
    DrawRect r{10, 20, 210, 0};
    EXPECT_EQ(link.DrawCaption(nullptr, &r, 0, nullptr, true), 20);
    EXPECT_EQ(painter.texts[0], u"<<Link failure>>");
    EXPECT_EQ(painter.text_flags[0], kDrawTextMeasure);
    EXPECT_EQ(r.bottom, 40);
    // The wider text decides: the failure caption has 16 units, 48 wide, against 30 for the title.
    // The right edge moves in from 210 to 58.
    EXPECT_EQ(r.right, 10 + 16 * 3);
    EXPECT_EQ(painter.inverted, 0);

    r = DrawRect{0, 0, 100, 0};
    EXPECT_EQ(link.DrawCaption(nullptr, &r, 0x01 | 0x08, u"cap", true), 20);
    EXPECT_EQ(painter.text_flags.back(), kDrawTextDraw);
    EXPECT_EQ(painter.inverted, 8);  // four bands and four handles
    EXPECT_EQ(link.frame_height(), 10);

    r = DrawRect{0, 0, 100, 0};
    EXPECT_EQ(link.DrawCaption(nullptr, &r, 0x01 | 0x100, u"cap", false), 10);  // 0x100: measure only
    EXPECT_EQ(painter.text_flags.back(), kDrawTextMeasure);

    link.set_zoom(200, 100);
    link.SetZoomMapping(nullptr, 0, 0);
    EXPECT_EQ(painter.zooms.back(), (std::pair<int, int>{200, 200}));  // isotropic
    link.set_zoom(200, 50);
    link.SetZoomMapping(nullptr, 0, 0);
    // The second zoom value is a percentage of the first: 200 * 50 / 100 = 100, and 100 percent
    // above gave 200 on both axes.
    EXPECT_EQ(painter.zooms.back(), (std::pair<int, int>{200, 100}));
    SetCaptionPainter(nullptr);
}

}  // namespace

/*
 * Checks how the word list's fonts are stored, looked up and turned into live font objects. The
 * tests change the one table behind SquFonts(), which the fixture resets around each test, and
 * settings go through a freshly emptied key. Saving and loading move a font record between that
 * table and the key, and the own-font bit decides whether an item draws in its own record or in
 * the common one. FontHandles and the Begin/End pair then build fonts from the table, so the table
 * has to be filled before either is called.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/squ_font.h"
#include "render/text_metrics.h"
#include "wordlist/wordlist_test_env.h"

namespace {

// The height is narrowed to eight signed bits, so only -128 to 127 passes through unchanged.
TFontAttr Attr(const char16_t* face, int height, uint8_t style, uint8_t charset) {
    TFontAttr a;
    a.faceName = face;
    a.height = static_cast<int8_t>(height);
    a.style = style;
    a.charSet = charset;
    return a;
}

// The table outlives a single test, so it is reset on both sides: own-font bits or heights left
// behind would change which record the next test gets.
class ViewFonts : public ::testing::Test {
protected:
    void SetUp() override { ResetViewFonts(); }
    void TearDown() override { ResetViewFonts(); }
};

TEST_F(ViewFonts, RoundTripUnderTheItemsValueNames) {
    struct Case {
        int n;
        const char16_t* name;
        const char16_t* ascii_name;
    };
    // Number -1 is the common font, whose value names carry no number; items add theirs, as in
    // FontName2.
    for (const Case& c : {Case{-1, u"FontName", u"FontNameASC"}, Case{2, u"FontName2", u"FontNameASC2"},
                          Case{5, u"FontName5", u"FontNameASC5"}}) {
        // Emptied for each case. Otherwise the FontName values of one case would still be there
        // for the next, and the ValueExists checks would prove nothing.
        auto key = FreshKey(u"RoundTrip");
        if (c.n >= 0) SquFonts().SetOwnFont(c.n, true);
        TFontAttr saved = Attr(u"Noto Serif", -17, kStyleBold | kStyleItalic, 128);
        TFontAttr ascii = Attr(u"DejaVu Sans", -17, kStyleBold, 0);
        SaveFontAttr(key.get(), c.n, &saved, 0x112233, 0x445566, &ascii);
        EXPECT_EQ(key->ReadString(c.name, u"").view(), u"Noto Serif") << c.n;
        EXPECT_EQ(key->ReadString(c.ascii_name, u"").view(), u"DejaVu Sans") << c.n;
        if (c.n >= 0) {
            EXPECT_EQ(key->ReadInteger(SquKeyName(u"FontUseUniq", c.n).c_str(), 0), 1);
        }
        EXPECT_FALSE(key->ValueExists(u"FontUseUniq")) << "the common font has no own-font value";

        // The bit is cleared and the target record filled with other values first, so what is
        // checked below must have come out of the key.
        SquFonts().SetOwnFont(c.n, false);
        TFontAttr loaded = Attr(u"Default", -12, kStyleItalic, 0), loaded_ascii;
        COLORREF color = 0, link = 0;
        LoadFontAttr(key.get(), c.n, &loaded, &color, &link, &loaded_ascii);
        EXPECT_EQ(loaded.faceName.view(), u"Noto Serif");
        EXPECT_EQ(loaded.height, -17);
        // The record was saved bold and italic but loaded over one that was italic only: bold
        // comes from the key, while italic was there already.
        EXPECT_EQ(loaded.style, kStyleBold | kStyleItalic);  // only the bold bit is stored
        EXPECT_EQ(loaded.charSet, 128);
        EXPECT_EQ(color, 0x112233u);
        EXPECT_EQ(link, 0x445566u);
        EXPECT_EQ(loaded_ascii.faceName.view(), u"DejaVu Sans");
        EXPECT_EQ(loaded_ascii.height, -17);
        if (c.n >= 0) {
            EXPECT_TRUE(SquFonts().OwnFont(c.n));
        }

        // The key still holds the second face from the first save, so this shows that saving with
        // null removes the values and does not just skip them.
        SaveFontAttr(key.get(), c.n, &saved, 0, 0, nullptr);
        EXPECT_FALSE(key->ValueExists(c.ascii_name)) << "a font without a second face drops its values";
    }
}

TEST_F(ViewFonts, AnEmptyFaceClearsTheOwnFontBit) {
    auto key = FreshKey(u"EmptyFace");
    // The stored own-font flag is 1 and a height is present, yet the empty face outweighs both:
    // the bit goes off and the record keeps its -12.
    key->WriteString(u"FontName2", u"");
    key->WriteInteger(u"FontUseUniq2", 1);
    key->WriteInteger(u"FontHeight2", -30);
    SquFonts().SetOwnFont(2, true);
    SquFonts().items[2] = Attr(u"", -12, 0, 0);
    LoadFontAttr(key.get(), 2, &SquFonts().items[2], nullptr, nullptr, nullptr);
    EXPECT_FALSE(SquFonts().OwnFont(2));
    EXPECT_EQ(SquFonts().items[2].height, -12) << "nothing is read without a face";
    EXPECT_EQ(GetFontAttrFromSN(2), &SquFonts().common) << "the headword draws in the common font";

    // Only the face changes; FontUseUniq2 is still 1 in the key, so this load turns the own font
    // on again.
    key->WriteString(u"FontName2", u"Noto Serif");
    LoadFontAttr(key.get(), 2, &SquFonts().items[2], nullptr, nullptr, nullptr);
    EXPECT_EQ(GetFontAttrFromSN(2), &SquFonts().items[2]);
}

TEST_F(ViewFonts, StoredHeightsKeepTheirLowEightBits) {
    struct Case {
        int stored;
        int kept;
    };
    // The low byte is read as signed: 200 - 256 = -56, -200 + 256 = 56 and 300 - 256 = 44. The two
    // ends of the range, 127 and -128, come back unchanged.
    for (const Case& c : {Case{200, -56}, Case{-200, 56}, Case{300, 44}, Case{127, 127}, Case{-128, -128}}) {
        auto key = FreshKey(u"Heights");
        key->WriteString(u"FontName", u"Noto Sans");
        key->WriteInteger(u"FontHeight", c.stored);
        TFontAttr a;
        LoadFontAttr(key.get(), -1, &a, nullptr, nullptr, nullptr);
        EXPECT_EQ(a.height, c.kept) << c.stored;
    }
}

TEST_F(ViewFonts, PointsOfPixelsAndTheirText) {
    // The answer is in tenths of a point, without the sign: 16 * 720 / 96 = 120 and 16 * 720 / 144
    // = 80. A resolution of 0 gives 0 and does not divide.
    EXPECT_EQ(PixelsToPoints10(-16, 96), 120);
    EXPECT_EQ(PixelsToPoints10(16, 144), 80);
    EXPECT_EQ(PixelsToPoints10(16, 0), 0);
    struct Case {
        int tenths;
        const char16_t* text;
    };
    // The text moves in half points and is not rounded to the nearest one: 129 still gives 12.5,
    // not 13.
    for (const Case& c : {Case{120, u"12"}, Case{122, u"12"}, Case{123, u"12.5"}, Case{129, u"12.5"}, Case{0, u"0"},
                          Case{95, u"9.5"}})
        EXPECT_EQ(PointsText(c.tenths).view(), std::u16string_view(c.text)) << c.tenths;
}

TEST_F(ViewFonts, HandlesMakeAndDeleteOnlyTheOwnFonts) {
    SquFonts().SetOwnFont(6, true);
    SquFonts().items[6] = Attr(u"Noto Serif", -20, 0, 0);
    // The live count covers the whole process, so the checks use the difference from this start
    // value. Two are expected: the common font and the one of item 6.
    const int before = FontHandles::LiveFonts();
    {
        FontHandles handles;
        const QFont* common = handles.Create(false);
        EXPECT_EQ(FontHandles::LiveFonts() - before, 2);
        EXPECT_EQ(handles.Create(true), common) << "a second create answers the handles made";
        EXPECT_EQ(FontHandles::LiveFonts() - before, 2);
        EXPECT_EQ(handles.Handle(5), common) << "the objects share the common font";
        // Positions here are not item numbers: the font of item 6 sits at position 4, as its 20
        // pixels show.
        EXPECT_NE(handles.Handle(4), common);
        EXPECT_EQ(handles.Handle(4)->pixelSize(), 20);
        handles.Delete();
        EXPECT_EQ(FontHandles::LiveFonts(), before);
        EXPECT_EQ(handles.Handle(0), nullptr);
        // Made again after Delete so that the destructor has fonts to remove; without this the
        // last check would pass by itself.
        handles.Create(false);
    }
    EXPECT_EQ(FontHandles::LiveFonts(), before) << "the destructor deletes what Create made";
}

TEST_F(ViewFonts, NormalSizeBitsGiveTheDefaultSize) {
    SquFonts().SetOwnFont(3, true);
    SquFonts().items[3] = Attr(u"Noto Sans", -30, 0, 0);
    SquFonts().SetOwnFont(7, true);
    SquFonts().items[7] = Attr(u"Noto Sans", -30, 0, 0);
    // Both bits are set and both items ask for 30 pixels, but only the pronunciation gives way to
    // the default size.
    SquFonts().normalSize = 0x08 | 0x80;
    FontHandles handles;
    handles.Create(false);
    EXPECT_NE(handles.Handle(2)->pixelSize(), 30) << "pronunciation at the default size";
    EXPECT_EQ(handles.Handle(5)->pixelSize(), 30) << "objects never take the default size";
}

TEST_F(ViewFonts, NestedSharedFontsAreMadeAndDeletedOnce) {
    FixedMetricsBackend metrics;
    DrawContext dc(metrics), other(metrics);
    // Item 6 alone gets its own font, which is why number 7 answers the common one below. Number 4
    // has no font at all, hence null and a line height of 0.
    SquFonts().SetOwnFont(6, true);
    EXPECT_EQ(SquFont(0), nullptr);
    BeginSquFonts(&dc);
    TNFONT* common = SquFont(0);
    TNFONT* example = SquFont(6);
    ASSERT_NE(common, nullptr);
    EXPECT_NE(example, common);
    EXPECT_EQ(SquFont(7), common);
    EXPECT_EQ(SquFont(-1), common);
    EXPECT_EQ(SquFont(4), nullptr);
    EXPECT_EQ(SquFontLineHeight(2), 16);
    EXPECT_EQ(SquFontLineHeight(4), 0);
    EXPECT_EQ(common->linkColor, kDefaultLinkColor);
    // Raises the use count to two, so the first End must leave the fonts alive and only the second
    // may delete them.
    BeginSquFonts(&dc);
    EXPECT_EQ(SquFont(0), common) << "a nested begin shares the fonts";
    SetSquFontsDC(&other);
    EXPECT_EQ(common->dc, &other);
    EXPECT_EQ(example->dc, &other);
    EndSquFonts();
    EXPECT_EQ(SquFont(0), common);
    EndSquFonts();
    EXPECT_EQ(SquFont(0), nullptr);
    EXPECT_EQ(SquFontUses(), 0);
    EndSquFonts();
    EXPECT_EQ(SquFontUses(), 0) << "an end without a begin does nothing";
}

TEST_F(ViewFonts, OnlyTextItemsHaveARecordByNumber) {
    // Has to exist before the wrong numbers are tried: it takes the assertion's message box and
    // lets the call go on to return null.
    BoxRecorder boxes;
    for (int n : {2, 3, 5, 6}) EXPECT_NE(GetFontAttrFromSN(n), nullptr) << n;
    EXPECT_TRUE(boxes.boxes.empty());
    for (int n : {7, 4, -1}) {
        EXPECT_EQ(GetFontAttrFromSN(n), nullptr) << n;
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().caption, u"Assertion Failure");
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(boxes.boxes.back().text.rfind(u"qarnLib\\squfont:GetFontAttrFromSN:", 0), 0u);
    }
}

TEST_F(ViewFonts, ControlFontRecordsByItemKind) {
    SquFonts().SetOwnFont(2, true);
    struct Case {
        unsigned bits;
        const TFontAttr* record;
        int normal_bit;
    };
    // Only item 2 has its own font, so the other bits answer the common record, each with its own
    // size bit. In 0x18 both 0x10 and 0x08 are set and 0x10 wins; no bits at all gives 0x80.
    for (const Case& c : {Case{0x10, &SquFonts().items[2], 0x10}, Case{0x18, &SquFonts().items[2], 0x10},
                          Case{0x08, &SquFonts().common, 0x08}, Case{0x01, &SquFonts().common, 0x01},
                          Case{0x02, &SquFonts().common, 0x02}, Case{0x100, &SquFonts().common, 0x100},
                          Case{0, &SquFonts().common, 0x80}}) {
        int bit = 0;
        // Compares addresses: the function must return the table's own record, not an equal copy.
        EXPECT_EQ(&ItemFontRecord(c.bits, &bit), c.record) << c.bits;
        EXPECT_EQ(bit, c.normal_bit) << c.bits;
    }
}

}  // namespace

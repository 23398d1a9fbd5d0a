/*
 * Checks how the fonts kept per item in the shared table SquFonts() reach Qt controls, stored
 * settings and the drawing context of a view. The fixture replaces that global table before and
 * after each of its tests, so an own-font bit or a face set for one item cannot leak into the
 * next. Drawing follows a fixed bracket: acquire the context, begin the shared fonts, draw and
 * measure, deselect, end the fonts, release, and only then grab the picture. The closing test
 * needs no fixture and checks the default column widths.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "desktop/ui/window_utils.h"
#include "render/font_attr.h"
#include "render/squ_font.h"
#include "render/ui/item_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "ui_support/ui_env.h"
#include "wordlist/squ_item_view.h"
#include "wordlist/ui/item_layout.h"
#include "wordlist/ui/square_view.h"
#include "wordlist_ui/recording_handler.h"
#include "platform/event_wait.h"

namespace {

class ItemFonts : public ::testing::Test {
protected:
    // Heights in the table are negative and come back as positive pixel sizes, so -14 here is the
    // 14 that a later test expects from an item without its own font.
    void SetUp() override {
        SquFonts() = SquFontTable();
        SquFonts().common.faceName = u"Noto Sans";
        SquFonts().common.height = -14;
    }
    void TearDown() override { SquFonts() = SquFontTable(); }
    // Deletes the named key before creating it, so values left by an earlier run cannot satisfy a
    // test. The caller owns the result, which stays in use after the parent object is gone.
    static std::unique_ptr<TRegKey> Key(const char16_t* name) {
        std::unique_ptr<TRegKey> parent(AppProfile().CreateKey(u"WordListUiTests"));
        parent->DeleteKey(name);
        return std::unique_ptr<TRegKey>(parent->CreateKey(name));
    }
};

TEST_F(ItemFonts, AControlTakesItsItemsFontAndHeight) {
    SquFonts().SetOwnFont(2, true);
    SquFonts().items[2].faceName = u"Noto Serif";
    SquFonts().items[2].height = -30;
    QLineEdit edit;
    // The first argument selects the item by a mask, not by its index: 0x10 reaches items[2], set
    // just above. A limit of -1 means no cap on the height.
    SetItemFont(0x10, nullptr, &edit, -1);
    EXPECT_EQ(edit.font().pixelSize(), 30);
    QFont measured;
    // The line height depends on the installed font, so it is measured on a scratch QFont instead
    // of being written as a number; the control is 2 pixels taller.
    const int h = SetFontFromDataEx(measured, SquFonts().items[2], false, &edit, false);
    EXPECT_EQ(edit.height(), h + 2);
    SetItemFont(0x10, nullptr, &edit, 20);
    EXPECT_EQ(edit.height(), 20) << "the limit caps the height";

    // The same mask value 0x10 marks the item in normalSize. It overrides the stored height of -30
    // but leaves the face alone, as the family check shows.
    SquFonts().normalSize = 0x10;
    SetItemFont(0x10, nullptr, &edit, -1);
    // Sizes are compared through QFontInfo because QFont::pixelSize() is -1 for a font whose size
    // was set in points.
    EXPECT_EQ(QFontInfo(edit.font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize())
        << "the normal-size bit gives the default size";
    EXPECT_EQ(edit.font().family(), "Noto Serif");

    QFont font;
    SetItemFont(0x08, &font, nullptr, -1);
    EXPECT_EQ(font.pixelSize(), 14) << "an item without its own font takes the common one";
}

TEST_F(ItemFonts, FontObjectsRoundTripWithTheirStyleBits) {
    auto key = Key(u"FontObject");
    QFont font("Noto Serif");
    font.setPixelSize(18);
    font.setBold(true);
    font.setItalic(true);
    SaveFontObject(key.get(), 4, font, 0x123456, 0x654321);
    // Bold and italic share one stored number, 3 when both are set. The item number 4 is the
    // suffix of each value name.
    EXPECT_EQ(key->ReadInteger(u"FontBold4", 0), 3);
    EXPECT_EQ(key->ReadString(u"FontName4", u"").view(), u"Noto Serif");

    QFont back;
    COLORREF color = 0, link = 0;
    LoadFontObject(key.get(), 4, &back, &color, &link);
    EXPECT_EQ(back.family(), "Noto Serif");
    EXPECT_EQ(back.pixelSize(), 18);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic());
    EXPECT_FALSE(back.underline());
    EXPECT_EQ(color, 0x123456u);
    EXPECT_EQ(link, 0x654321u);
    EXPECT_TRUE(SquFonts().OwnFont(4));

    // This load must follow the successful one: that one set item 4's own-font bit, so only now
    // can the test see the bit being cleared while the caller's font stays as it was.
    auto empty = Key(u"NoFont");
    QFont kept("DejaVu Sans");
    kept.setPixelSize(11);
    LoadFontObject(empty.get(), 4, &kept, &color, &link);
    EXPECT_EQ(kept.family(), "DejaVu Sans");
    EXPECT_EQ(kept.pixelSize(), 11);
    EXPECT_FALSE(SquFonts().OwnFont(4)) << "no stored face clears the item's bit";
}

// The shared fonts made on the view's context draw into its image; the
// headword's own font is larger than the common one.
TEST_F(ItemFonts, SharedFontsDrawOnTheViewsContext) {
    SquFonts().SetOwnFont(2, true);
    SquFonts().items[2].faceName = u"Noto Sans CJK JP";
    SquFonts().items[2].height = -28;
    SquFonts().items[2].style = kStyleBold;
    RecordingHandler handler;
    TSquareView view(nullptr);
    view.SetHandler(&handler);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kEventWaitMs));
    QApplication::processEvents();

    DrawContext* dc = view.AcquireDC();
    BeginSquFonts(dc);
    FillRect(dc, DrawRect{0, 0, view.ClientWidth(), view.ClientHeight()}, 0xFFFFFF);
    dc->textColor = 0;
    dc->bgColor = 0xFFFFFF;
    SelectFont(dc, SquFont(2));
    TextOut(dc, 4, 4, u"見出語", 3);
    // Height and width are taken while the shared fonts are still begun, since the checks after
    // EndSquFonts need the sizes that were really drawn.
    const int word_height = SquFontLineHeight(2);
    const int word_width = SquFont(2)->Metrics().Width(u"見出語", 3);
    SelectFont(dc, SquFont(0));
    TextOut(dc, 4, 4 + word_height, u"common", 6);
    const int common_height = SquFontLineHeight(0);
    // The context lets go of the shared font before EndSquFonts ends the set it belongs to.
    SelectFont(dc, nullptr);
    EndSquFonts();
    EXPECT_TRUE(view.ReleaseDC());
    EXPECT_GT(word_height, common_height);

    QApplication::processEvents();
    QImage shown = view.PaintBox()->grab().toImage();
    shown.save(QString::fromStdString(ScreenshotPath("wordlist_item_fonts.png")));
    // The bounds start inverted, so ink_right stays -1 if no dark pixel is found, which the
    // assertion below relies on.
    int ink_left = shown.width(), ink_right = -1, ink_bottom = -1;
    // Only rows above 4 + word_height count, which keeps the "common" line out of the bounds. The
    // threshold of 128 ignores the pale edges of smoothed glyphs.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 128 && y < 4 + word_height) {
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x);
                ink_bottom = std::max(ink_bottom, y);
            }
    ASSERT_GE(ink_right, 0) << "the headword shows";
    EXPECT_GE(ink_left, 4);
    EXPECT_LE(ink_right, 4 + word_width);
    EXPECT_GT(ink_right - ink_left, word_width * 2 / 3) << "three wide glyphs";
    view.SetHandler(nullptr);
}

}  // namespace

namespace {

TEST(ItemLayout, WidthsInTheInterfaceCharacterUnit) {
    TSquItemView items;
    SetItemViewDefaults(items);
    const int unit = GetUICharWidth();
    // The widths scale with the character unit in integer arithmetic: a unit of 8 gives 320 and
    // 60, a unit of 7 gives 280 and 52, the half pixel being dropped.
    EXPECT_EQ(items.Width(5), 320 * unit / 8);
    EXPECT_EQ(items.Width(2), 60 * unit / 8);
    EXPECT_EQ(items.Unit(), unit);
    EXPECT_EQ(items.items[3].name.view(), u"発音記号");
}

}  // namespace

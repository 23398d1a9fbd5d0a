// Emphasis bands, selection updates and link areas, checked as pixels over
// the fixed-width metrics (8 pixels a unit, lines 18 high with spacing).
// Text and background are white, so only inversions leave black.
#include "render/enph_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "render/draw4.h"
#include "render/hyper_link.h"
#include "render_test_util.h"

namespace {

QImage Expected(const QImage& like, std::initializer_list<QRect> black) {
    QImage out(like.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    for (const QRect& r : black)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) out.setPixel(x, y, 0xFF000000);
    return out;
}

int DrawSpans(PaintSurface& s, const std::u16string& text, EnphTextVec& spans, DrawRect rect) {
    return Draw4Text(&s.base, text.c_str(), &rect, rect.right - rect.left, kDrawTextDraw, nullptr, &spans);
}

void UpdateSelection(PaintSurface& s, const std::u16string& text, int old_from, int old_to, int from, int to,
                     int width = 200) {
    Draw4PosInfo pos;
    pos.oldFrom = old_from;
    pos.oldTo = old_to;
    pos.selFrom = from;
    pos.selTo = to;
    DrawRect rect{0, 0, width, 100};
    Draw4Text(&s.base, text.c_str(), &rect, width, kDrawTextDraw | kDrawTextSelUpdate, &pos);
}

TEST(Emphasis, AHitInsideOneLineCoversItsCharactersInTheBottomBand) {
    PaintSurface s;
    EnphTextVec spans;
    spans.Add(2, 5);
    DrawSpans(s, u"abcdefgh", spans, DrawRect{10, 20, 190, 100});
    // 14/16 of 18 is 15: the band runs from row 35 to the line's bottom (38).
    EXPECT_EQ(s.image, Expected(s.image, {QRect(26, 35, 24, 3)}));
}

TEST(Emphasis, AHitOverThreeLinesRunsToEachLineEnd) {
    PaintSurface s;
    EnphTextVec spans;
    spans.Add(2, 12);   // "aa" .. "cc" of "aaaa bbbb cccc" in lines of 40
    DrawSpans(s, u"aaaa bbbb cccc", spans, DrawRect{0, 0, 40, 100});
    EXPECT_EQ(s.image, Expected(s.image, {QRect(16, 15, 24, 3), QRect(0, 33, 40, 3), QRect(0, 51, 16, 3)}));
}

TEST(Emphasis, EnphTopMovesTheBandAndSpansNeedNotBeSorted) {
    PaintSurface s;
    EnphTextVec spans;
    spans.Add(6, 7);
    spans.Add(0, 1);
    GetDraw4Params().enphTop = 8;   // half the line: 18 * 8 / 16 = 9
    DrawSpans(s, u"abcdefgh", spans, DrawRect{0, 0, 190, 100});
    GetDraw4Params().enphTop = 14;
    EXPECT_EQ(s.image, Expected(s.image, {QRect(0, 9, 8, 9), QRect(48, 9, 8, 9)}));
}

TEST(Selection, AnUpdateInvertsOnlyWhatChanged) {
    const std::u16string text = u"abcdefghij";
    PaintSurface s;
    UpdateSelection(s, text, 2, 2, 2, 5);   // a new selection
    EXPECT_EQ(s.image, Expected(s.image, {QRect(16, 0, 24, 16)}));
    UpdateSelection(s, text, 2, 5, 2, 8);   // the end moves on: only 5..8 changes
    EXPECT_EQ(s.image, Expected(s.image, {QRect(16, 0, 48, 16)}));
    UpdateSelection(s, text, 2, 8, 2, 5);   // and back
    EXPECT_EQ(s.image, Expected(s.image, {QRect(16, 0, 24, 16)}));
    UpdateSelection(s, text, 2, 5, 2, 0);   // the drag crosses the anchor at 2
    EXPECT_EQ(s.image, Expected(s.image, {QRect(0, 0, 16, 16)}));
    UpdateSelection(s, text, 2, 0, 2, 2);   // back to nothing: the old range goes
    EXPECT_EQ(s.image, Expected(s.image, {}));

    // Equal old and new ranges invert the whole range: drawn twice, the
    // band is gone and every pixel is as before.
    PaintSurface twice;
    UpdateSelection(twice, text, 3, 6, 3, 6);
    EXPECT_EQ(twice.image, Expected(twice.image, {QRect(24, 0, 24, 16)}));
    UpdateSelection(twice, text, 3, 6, 3, 6);
    EXPECT_EQ(twice.image, Expected(twice.image, {}));
}

TEST(Selection, ABarAndLinesBetween) {
    PaintSurface s;
    SetDraw4SelBar(2);
    UpdateSelection(s, u"aaaa bbbb cccc", 2, 2, 2, 12, 40);
    SetDraw4SelBar(0);
    EXPECT_EQ(s.image, Expected(s.image, {QRect(16, 14, 24, 2), QRect(0, 32, 40, 2), QRect(0, 50, 16, 2)}));
}

TEST(Selection, ToTheEndOfATextThatEndsWithALineBreakStaysInverted) {
    PaintSurface s;
    UpdateSelection(s, u"abc\r\n", 0, 0, 0, 5);
    EXPECT_EQ(s.image, Expected(s.image, {QRect(0, 0, 24, 16)}));
}

TEST(LinkAreas, OneLineAndTwoLineLinks) {
    PaintSurface s;
    THyperLink one, two;
    EnphTextVec spans;
    spans.Add(5, 9, 0, &one);   // "bbbb" on the second line
    spans.Add(2, 7, 0, &two);   // "aa bb" over the first two
    DrawSpans(s, u"aaaa bbbb cccc", spans, DrawRect{0, 0, 40, 100});
    EXPECT_EQ(s.image, Expected(s.image, {}));   // areas draw nothing

    EXPECT_EQ((std::vector<int>{one.rect[0], one.rect[1], one.rect[2], one.rect[3], one.lineHeight}),
              (std::vector<int>{0, 18, 32, 36, 0}));
    EXPECT_EQ((std::vector<int>{two.rect[0], two.rect[1], two.rect[2], two.rect[3], two.lineHeight, two.firstLeft,
                                two.lastRight}),
              (std::vector<int>{0, 0, 40, 36, 18, 16, 16}));
    EXPECT_TRUE(HitTestRect(two, 20, 5));
    EXPECT_FALSE(HitTestRect(two, 10, 5));
    EXPECT_TRUE(HitTestRect(two, 10, 20));
    EXPECT_FALSE(HitTestRect(two, 20, 20));   // right of its end on the last line
}

TEST(LinkAreas, FoundLinksGetTheirAreasWhileDrawn) {
    PaintSurface s;
    const std::u16string text = u"see http://ex.com/ab";
    THyperLinks links;
    links.FindLinks(1, text.c_str());
    links.FindLinks(2, u"http://other");
    EnphTextVec spans;
    spans.AddLinks(links, 1);
    ASSERT_EQ(spans.Count(), 1);
    DrawSpans(s, text, spans, DrawRect{0, 0, 80, 100});
    // "see http:/" on the first line, "/ex.com/ab" on the second.
    const THyperLink& link = *links.Item(0);
    EXPECT_EQ((std::vector<int>{link.rect[0], link.rect[1], link.rect[2], link.rect[3], link.lineHeight,
                                link.firstLeft, link.lastRight}),
              (std::vector<int>{0, 0, 80, 36, 18, 32, 80}));
    EXPECT_EQ(links.Item(1)->rect[2], 0);   // another owner's link is left alone
}

TEST(InvertRect, ASecondInversionRestoresEveryPixel) {
    QImage image(16, 4, QImage::Format_RGB32);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y) image.setPixel(x, y, qRgb(x * 16, y * 60, 200 - x * 7));
    const QImage before = image;
    QPainter painter(&image);
    DrawContext dc(image, painter);
    InvertRect(&dc, DrawRect{2, 1, 12, 3});
    EXPECT_EQ(image.pixel(2, 1), qRgb(255 - 32, 255 - 60, 255 - 186));
    EXPECT_EQ(image.pixel(1, 1), before.pixel(1, 1));
    InvertRect(&dc, DrawRect{2, 1, 12, 3});
    EXPECT_EQ(image, before);
}

}  // namespace

// Attached objects draw their captions through the engine's painter seam;
// once the renderer is installed that painter is Draw4Text on the view's
// picture, with inversions and the zoom mapping on the same painter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dictionary/caption_painter.h"
#include "dictionary/jlink.h"
#include "render/draw_context.h"
#include "render/renderer.h"
#include "render_test_util.h"

namespace {

TEST(CaptionPainter, ACaptionAppearsOnceTheRendererIsInstalled) {
    QImage image(320, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawContext dc(image, painter);
    JLUFO object(9, nullptr, 0);
    object.title() = u"Title";

    SetCaptionPainter(nullptr);
    DrawRect rect{10, 10, 300, 10};
    EXPECT_EQ(object.DrawCaption(&dc, &rect, 0x01, u"<b>Caption</b> 見出し", true), 0);
    EXPECT_TRUE(InkBox(image).isNull());

    InstallRenderer();
    rect = DrawRect{10, 10, 300, 10};
    DrawRect measured = rect;
    int h = object.DrawCaption(&dc, &measured, 0x100, u"<b>Caption</b> 見出し", true);   // measure only
    EXPECT_TRUE(InkBox(image).isNull());
    ASSERT_GT(h, 20);   // two lines: the caption and the title
    EXPECT_EQ(measured.bottom, 10 + h);
    EXPECT_GT(measured.right, 60);
    EXPECT_LT(measured.right, 300);

    EXPECT_EQ(object.DrawCaption(&dc, &rect, 0x01, u"<b>Caption</b> 見出し", true), h);
    EXPECT_EQ(rect.right, measured.right);
    QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.right(), measured.right);
    EXPECT_LT(ink.bottom(), 10 + h);
    EXPECT_GT(ink.bottom(), 10 + h / 2);   // the title's line has ink too
}

TEST(CaptionPainter, TheZoomMappingScalesAroundItsPoint) {
    InstallRenderer();
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawContext dc(image, painter);
    CaptionPainter& p = Painter();
    EXPECT_EQ(p.BorderWidth(), 1);
    p.SetZoom(&dc, 10, 10, 200, 300);
    p.InvertRect(&dc, DrawRect{10, 10, 20, 20});
    p.SetZoom(&dc, 0, 0, 100, 100);
    p.InvertRect(&dc, DrawRect{50, 50, 52, 52});
    EXPECT_EQ(AreaOf(image, 0xFF000000).count, 20 * 30 + 4);
    EXPECT_EQ(image.pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(image.pixel(29, 39), 0xFF000000u);
    EXPECT_EQ(image.pixel(30, 39), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(50, 50), 0xFF000000u);
}

}  // namespace

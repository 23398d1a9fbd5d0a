// Drawing with the Qt metrics: Latin and Japanese text ends where it was
// measured, every character is covered by the font that draws it (no
// missing-glyph boxes), and a whole entry (bold, a link, a closed and an
// open box, an emphasised hit) is drawn at two sizes and saved for the eye
// in the build's test output folder.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/char_step.h"
#include "render/draw4.h"
#include "render/font_attr.h"
#include "render/hyper_link.h"
#include "render/line_layout.h"
#include "render_test_util.h"

namespace {

TFontAttr Face(const char16_t* face, int height, uint8_t style = 0) {
    TFontAttr a;
    a.faceName = face;
    a.height = int8_t(height);
    a.style = style;
    return a;
}

struct InkCase {
    const char16_t* face;
    int height;
    uint8_t style;
    const char16_t* text;
};

class MeasuredInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(MeasuredInk, EndsWhereTheTextWasMeasured) {
    const InkCase& c = GetParam();
    QtCanvas canvas(900, 80);
    TNFONT font(&canvas.dc, Face(c.face, c.height, c.style), 0xFF0000);
    DrawRect rect{20, 10, 880, 80};
    ASSERT_GT(Draw4Text(&font, c.text, &rect, 860, kDrawTextDraw), 0);
    const int right = Draw4LastRight();
    QRect ink = InkBox(canvas.image);
    ASSERT_FALSE(ink.isNull());
    EXPECT_LE(ink.right(), right) << "ink ends at " << ink.right() << ", measured end " << right;
    EXPECT_GE(ink.left(), 19);
    EXPECT_GT(ink.right(), right - std::abs(c.height) / 2 - 4);   // and it does reach the end
}

INSTANTIATE_TEST_SUITE_P(
    QtDraw, MeasuredInk,
    ::testing::Values(InkCase{u"DejaVu Sans", -15, 0, u"Wörterbuch AVAWAY office dictionary"},
                      InkCase{u"DejaVu Sans", -24, kStyleBold, u"Wörterbuch AVAWAY office dictionary"},
                      InkCase{u"Noto Sans CJK JP", -16, 0, u"日本語の辞書では見出し語"},
                      InkCase{u"DejaVu Sans", -15, 0, u"辞書 (じしょ) means dictionary 見出し"},
                      InkCase{u"", -22, kStyleBold, u"かな漢字 and Latin 混在"},
                      InkCase{u"DejaVu Serif", 18, 0, u"Lexikon 用例 tab\tand dot\x01 end"}));

// The entry every picture of this file shows.
const char16_t kEntry[] =
    u"<b>辞書</b> [じしょ] <i>noun</i>: a dictionary; 日本語の<font color=red>辞書</font> lists words "
    u"with <word:meaning> and http://example.org/jisho.\r\n"
    u"<bx title=\"用例 (examples)\">辞書を引く: to consult a dictionary</bx> "
    u"<bx title=\"Notes\">open box: 参考になる notes</bx> <u>end</u>";

int Find(const char16_t* hay, const char16_t* needle, int from = 0) {
    return int(std::u16string(hay).find(needle, size_t(from)));
}

TEST(QtDraw, EveryCharacterIsCoveredByTheFontThatDrawsIt) {
    DrawContext dc(QtMetrics());
    for (int height : {-14, -22}) {
        TNFONT base(&dc, Face(u"DejaVu Sans", height), 0xFF0000);
        TFontAttrMap cache;
        TDispLinesInfo lines;
        THyperLinks links;
        links.collect = links.current = 1;
        LayoutText(&base, &lines, kEntry, DrawRect{0, 0, 500, 2000}, Draw4Params{}, &cache, &links);
        ASSERT_GT(lines.lines.size(), 5u);
        int checked = 0;
        for (const TDispLineInfo& run : lines.lines) {
            const THyperLink* box = run.attr.subst;
            const char16_t* s = box && box->IsClosedBox() ? box->target.c_str() + (run.loc - box->start) : kEntry + run.loc;
            const char16_t* end = s + run.tlength;
            for (const char16_t* p = s; p < end; p = CharNextW(p, end)) {
                char32_t c = CodePointAt(p, end);
                if (c <= 0x20) continue;
                QTextLayout layout(QString::fromUcs4(&c, 1), run.font->font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                const QList<QGlyphRun> glyphs = layout.glyphRuns();
                ASSERT_EQ(glyphs.size(), 1) << std::hex << uint32_t(c);
                EXPECT_TRUE(glyphs[0].rawFont().supportsCharacter(uint(c)))
                    << std::hex << uint32_t(c) << " in " << glyphs[0].rawFont().familyName().toStdString();
                EXPECT_NE(glyphs[0].glyphIndexes().value(0), 0u) << std::hex << uint32_t(c);
                ++checked;
            }
        }
        EXPECT_GT(checked, 100);
    }
}

TEST(QtDraw, AnEntryAtTwoSizes) {
    const std::string dir = std::string(QARN_TEST_OUTPUT_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    for (int height : {-14, -22}) {
        QtCanvas canvas(540, height == -14 ? 150 : 230);
        TNFONT base(&canvas.dc, Face(u"DejaVu Sans", height), RGBColor(204, 0, 0));
        DrawRect rect{10, 10, 530, 1000};
        // A first measure collects the boxes; the second box is opened.
        THyperLinks links;
        links.collect = links.current = 1;
        DrawRect probe = rect;
        Draw4Text(&base, kEntry, &probe, 520, kDrawTextMeasure, nullptr, nullptr, &links);
        THyperLink* notes = nullptr;
        for (int i = 0; i < links.Count(); ++i)
            if (links.Item(i)->IsBox() && std::u16string(links.Item(i)->target.c_str()) == u"Notes") notes = links.Item(i);
        ASSERT_NE(notes, nullptr);
        notes->state |= kBoxOpen;
        links.collect = 0;
        links.Rewind();

        // The hit "dictionary" is emphasised; its area is recorded beside it
        // to find the band again.
        const int hit = Find(kEntry, u"dictionary");
        THyperLink hit_area;
        THyperLink url_area;
        EnphTextVec spans;
        spans.Add(hit, hit + 10);
        spans.Add(hit, hit + 10, 0, &hit_area);
        const int url = Find(kEntry, u"http://");
        spans.Add(url, url + 24, 0, &url_area);
        spans.SortByStart();
        int h = Draw4Text(&base, kEntry, &rect, 520, kDrawTextDraw, nullptr, &spans, &links);
        ASSERT_GT(h, 3 * (-height));
        ASSERT_TRUE(canvas.image.save(QString::fromStdString(dir + "/entry_" + std::to_string(-height) + "px.png")));

        QRect ink = InkBox(canvas.image);
        EXPECT_GE(ink.left(), 10);
        EXPECT_LE(ink.right(), 10 + 520);
        EXPECT_LE(ink.bottom(), 10 + h);

        // The band: the bottom eighth of the hit's line, dark but for the
        // few glyph pixels it crosses.
        ASSERT_EQ(hit_area.lineHeight, 0);
        const int line_h = hit_area.rect[3] - hit_area.rect[1];
        const int band_top = hit_area.rect[1] + 14 * line_h / 16;
        int dark = 0, total = 0;
        for (int y = band_top; y < hit_area.rect[3]; ++y)
            for (int x = hit_area.rect[0]; x < hit_area.rect[2]; ++x, ++total)
                if (qGray(canvas.image.pixel(x, y)) < 96) ++dark;
        EXPECT_GT(total, 10 * 2);
        EXPECT_GT(dark * 10, total * 8);
        // Nothing dark in the band's rows just left and right of the hit.
        EXPECT_GT(qGray(canvas.image.pixel(hit_area.rect[0] - 2, hit_area.rect[3] - 1)), 160);
        EXPECT_GT(qGray(canvas.image.pixel(hit_area.rect[2] + 1, hit_area.rect[3] - 1)), 160);

        // The link area lies over the link's red ink.
        QRect area = url_area.lineHeight == 0
                         ? QRect(QPoint(url_area.rect[0], url_area.rect[1]), QPoint(url_area.rect[2] - 1, url_area.rect[3] - 1))
                         : QRect(QPoint(url_area.rect[0] + url_area.firstLeft, url_area.rect[1]),
                                 QPoint(url_area.rect[2] - 1, url_area.rect[1] + url_area.lineHeight - 1));
        int red = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                QColor c = canvas.image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
            }
        EXPECT_GT(red, 20);
    }
}

}  // namespace

// The text output through a context that keeps layouts: a text laid out
// before (at another top) and drawn from its kept layout and shaped glyphs
// leaves the pixels, the measured geometry and the hit of a point that a
// layout made anew leaves, in a clipped painter too; layouts that depend on
// link state are not kept.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>

#include "render/draw4.h"
#include "render/font_attr.h"
#include "render/hit_info.h"
#include "render/hyper_link.h"
#include "render/layout_cache.h"
#include "render_test_util.h"

namespace {

struct Canvas : QtCanvas {
    Canvas() : QtCanvas(560, 260) {}
};

struct TextCase {
    const char* name;
    const char16_t* face;
    int height;
    uint8_t style;
    const char16_t* text;
    int width;
    int indent;
    unsigned flags;
    bool kept;   // the layout is one to keep
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// What one call leaves: its answer and the geometry in the parameters.
struct Result {
    int height, right, bottom, lastRight, lastTop, maxWidth, firstIndent;
    bool operator==(const Result&) const = default;
};

Result Draw(Canvas& canvas, const TextCase& c, int top, unsigned flags, THyperLinks* links = nullptr,
            EnphTextVec* spans = nullptr, Draw4PosInfo* hit = nullptr) {
    TFontAttr attr;
    attr.faceName = c.face;
    attr.height = int8_t(c.height);
    attr.style = c.style;
    TNFONT font(&canvas.dc, attr, RGBColor(0, 120, 0));
    SelectFont(&canvas.dc, &font);
    canvas.dc.textColor = RGBColor(20, 20, 90);
    canvas.dc.bgColor = RGBColor(250, 250, 235);
    DrawRect rect{12, top, 12 + c.width, 1000};
    Draw4Params& params = GetDraw4Params();
    params.firstIndent = c.indent;
    if (links) links->Rewind();
    Result r{};
    r.height = c.indent ? Draw4TextContinued(&font, c.text, &rect, c.width, flags, hit, spans)
                        : Draw4Text(&font, c.text, &rect, c.width, flags, hit, spans, links);
    r.right = rect.right;
    r.bottom = rect.bottom;
    r.lastRight = params.lastRight;
    r.lastTop = params.lastTop;
    r.maxWidth = params.maxWidth;
    r.firstIndent = params.firstIndent;
    params.firstIndent = 0;
    SelectFont(&canvas.dc, nullptr);
    return r;
}

class KeptTextLayouts : public ::testing::TestWithParam<TextCase> {};

TEST_P(KeptTextLayouts, DrawAndMeasureAsALayoutMadeAnew) {
    const TextCase& c = GetParam();
    const unsigned flags = kDrawTextDraw | c.flags;
    // The hits of "the" (or the first three units) emphasised.
    EnphTextVec spans;
    const std::u16string text(c.text);
    const size_t the = text.find(u"the");
    spans.Add(the == std::u16string::npos ? 0 : int(the), the == std::u16string::npos ? 3 : int(the) + 3);
    // A box in the text finds its link; the link list is the same each time.
    THyperLinks links;
    links.collect = links.current = 1;
    {
        Canvas scratch;
        Draw(scratch, c, 40, kDrawTextMeasure, &links);
    }
    links.collect = 0;

    Canvas anew;
    const Result expected = Draw(anew, c, 40, flags, &links, &spans);

    TextLayoutCache cache;
    Canvas first, again;
    first.dc.layouts = again.dc.layouts = &cache;
    Draw(first, c, 3, flags, &links, &spans);   // laid out and kept at another top
    EXPECT_EQ(cache.stores, c.kept ? 1u : 0u);
    const Result drawn = Draw(again, c, 40, flags, &links, &spans);
    EXPECT_EQ(cache.hits, c.kept ? 1u : 0u);
    EXPECT_TRUE(drawn == expected);
    EXPECT_TRUE(again.image == anew.image);
    const std::string dir = std::string(QARN_TEST_OUTPUT_DIR) + "/screenshots";
    std::filesystem::create_directories(dir);
    again.image.save(QString::fromStdString(dir + "/kept_layout_" + c.name + ".png"));

    // Measured, and a point hit, from the kept layout.
    Canvas measure;
    measure.dc.layouts = &cache;
    const auto hitAt = [&](Canvas& canvas, int x, int y, Result* r) {
        Draw4PosInfo pos;
        InitHitInfo(&pos, 1, x, y);
        *r = Draw(canvas, c, 40, kDrawTextMeasure, &links, nullptr, &pos);
        return std::make_pair(pos.pos, pos.where);
    };
    for (const auto& [x, y] : {std::pair{60, 45}, std::pair{200, 70}, std::pair{400, 100}, std::pair{30, 250}}) {
        Canvas plain;
        Result kept_result{}, plain_result{};
        EXPECT_EQ(hitAt(measure, x, y, &kept_result), hitAt(plain, x, y, &plain_result)) << x << "," << y;
        EXPECT_TRUE(kept_result == plain_result);
    }

    // Drawn into a band of clipped rows: the band as drawn whole, every
    // other pixel untouched.
    Canvas clipped;
    clipped.dc.layouts = &cache;
    const QRect band(0, 58, clipped.image.width(), 31);
    clipped.painter.setClipRect(band);
    Draw(clipped, c, 40, flags, &links, &spans);
    QImage banded(anew.image.size(), anew.image.format());
    banded.fill(Qt::white);
    QPainter(&banded).drawImage(band.topLeft(), anew.image, band);
    EXPECT_TRUE(clipped.image == banded);
}

const char16_t kGerman[] =
    u"das Wörterbuch, die Wörterbücher: a book that lists the words of a language with their meanings, "
    u"Nachschlagewerk für Wörter und Wendungen";
const char16_t kJapanese[] =
    u"これは日本語の長い訳文です。列の幅を越えると、語の切れ目がなくても文字の間で折り返されます。"
    u"the 辞書を引く";
const char16_t kMarkup[] =
    u"<b>bold</b> <i>italic</i> <u>underlined</u> <s>struck</s> <font size=5 color=red>big red</font> "
    u"<small>small</small> <word:Hinweis> http://example.org/wb &#x263A; <ex>example</ex> the end";

INSTANTIATE_TEST_SUITE_P(
    Texts, KeptTextLayouts,
    ::testing::Values(TextCase{"latin_wrapped", u"DejaVu Sans", -15, 0, kGerman, 300, 0, 0, true},
                      TextCase{"latin_bold_filled", u"DejaVu Serif", -18, kStyleBold, kGerman, 420, 0,
                               kDrawTextFillRight, true},
                      TextCase{"latin_reversed", u"DejaVu Sans", -14, kStyleItalic, kGerman, 360, 0,
                               kDrawTextReverse, true},
                      TextCase{"japanese_wrapped", u"Noto Sans CJK JP", -16, 0, kJapanese, 250, 0, 0, true},
                      TextCase{"continued", u"", -15, 0, kJapanese, 320, 140, 0, true},
                      TextCase{"markup", u"DejaVu Sans", -15, 0, kMarkup, 330, 0, 0, true},
                      TextCase{"tabs_and_controls", u"DejaVu Sans", -15, 0,
                               u"column\tafter a tab\tand\x01 a control, the words wrap at the end", 240, 0, 0,
                               true},
                      TextCase{"box", u"DejaVu Sans", -15, 0,
                               u"before <bx title=\"Notes\">the body of a closed box</bx> after the box", 300, 0, 0,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

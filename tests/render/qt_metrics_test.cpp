// The Qt metrics back end: fits and kept widths agree with Qt's own advances of the counted
// prefix, and a marked-up Latin and Japanese entry lays out in 600 pixels
// with line heights from the fonts it uses.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <map>
#include <string>

#include "render/char_step.h"
#include "render/font_attr.h"
#include "render/line_layout.h"

namespace {

int Advance(const QFont& font, const char16_t* s, int n) {
    return qRound(QFontMetricsF(font).horizontalAdvance(QString::fromRawData(reinterpret_cast<const QChar*>(s), n)));
}

TFontAttr Face(int height) {
    TFontAttr a;
    a.height = int8_t(height);
    a.faceName = u"DejaVu Sans";
    return a;
}

TEST(QtMetricsTest, FitAgreesWithTheAdvanceOfTheCountedPrefix) {
    DrawContext dc(QtMetrics());
    TNFONT font(&dc, Face(-16), 0);
    std::u16string text = u"Wörterbuch 辞書 (じしょ), AVAWAY office \U0001F600 ffi.";
    const char16_t* s = text.c_str();
    const int n = int(text.size());
    for (int extent : {0, 5, 17, 40, 77, 120, 160, 200, 1000}) {
        int width = -1, total = -1;
        int k = font.Metrics().Fit(s, n, extent, &width, &total);
        EXPECT_EQ(width, Advance(font.font, s, k)) << extent;
        EXPECT_LE(width, extent);
        EXPECT_EQ(total, Advance(font.font, s, n));
        EXPECT_FALSE(k > 0 && k < n && IsLowSurrogate(s[k])) << "cut inside a pair at " << extent;
        if (k < n) {
            int next = k + CharUnits(s + k, s + n);
            EXPECT_GT(Advance(font.font, s, next), extent) << extent;
        }
    }
    EXPECT_EQ(font.Metrics().Width(s, n), Advance(font.font, s, n));
}

// Widths are kept per font: asking again, in another font, for a prefix or
// an extension of a text measured before, or for a text past the longest
// one kept, must always give the width shaping gives.
TEST(QtMetricsTest, KeptWidthsAreThoseOfShapingForEveryTextAndFont) {
    DrawContext dc(QtMetrics());
    TFontAttr bold = Face(-16);
    bold.style |= kStyleBold;
    TNFONT small(&dc, Face(-12), 0), large(&dc, Face(-20), 0), heavy(&dc, bold, 0);
    const std::u16string texts[] = {
        u"AVAWAY office", u"AVAWAY offic", u"AVAWAY office ffi", u"AVAWAY officf",
        u"Wörterbuch 辞書 \U0001F600", u"Wörterbuch 辞書 \U0001F601", u"辞書", u"",
        std::u16string(600, u'W') + u"i", std::u16string(600, u'W') + u"l",
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (TNFONT* font : {&small, &large, &heavy}) {
            for (const std::u16string& t : texts) {
                const int n = int(t.size());
                EXPECT_EQ(font->Metrics().Width(t.c_str(), n), Advance(font->font, t.c_str(), n))
                    << "pass " << pass << ", size " << int(font->attr.height) << ", length " << n;
            }
        }
    }
    EXPECT_NE(small.Metrics().Width(texts[0].c_str(), int(texts[0].size())),
              large.Metrics().Width(texts[0].c_str(), int(texts[0].size())));
}

TEST(QtMetricsTest, AMarkedUpEntryLaysOutInSixHundredPixels) {
    DrawContext dc(QtMetrics());
    TNFONT base(&dc, Face(-15), 0x008000);
    TFontAttrMap cache;
    std::u16string text =
        u"<b>辞書</b> [じしょ] <i>noun</i>: a dictionary, a lexicon; a book that lists the words of a language "
        u"with their meanings, often with <font size=\"+2\">用例</font> and their <font color=red>pronunciation"
        u"</font>.\r\n日本語の辞書では、見出し語の後に読み方と意味が書かれ、用例が続くことが多い。see "
        u"<word:lexicon> and http://example.org/dictionary";
    TDispLinesInfo out;
    LayoutText(&base, &out, text.c_str(), DrawRect{0, 0, 600, 2000}, Draw4Params{}, &cache, nullptr);
    ASSERT_GE(out.lineCount, 3);
    EXPECT_LE(out.maxWidth, 600);
    std::map<int, int> tallest;   // line top -> tallest font line height on it
    for (const TDispLineInfo& p : out.lines) {
        EXPECT_LE(p.left + p.cx, 600);
        const char16_t* piece = text.c_str() + p.loc;
        if (!(p.dmt & (kTokTab | kTokControl)) && !(p.dmt & kTokCharRef)) {
            EXPECT_EQ(p.font->Metrics().Width(piece, p.tlength), Advance(p.font->font, piece, p.tlength));
        }
        if (p.tlength > 0) tallest[p.top] = std::max(tallest[p.top], p.font->lineHeight);
    }
    ASSERT_EQ(int(tallest.size()), out.lineCount);
    int line = 0;
    for (const auto& [top, height] : tallest) EXPECT_EQ(out.lineHeights[size_t(line++)], height + 2) << top;
    EXPECT_GT(cache.Count(), 3);   // bold, italic, the larger size, red and the link colour
}

}  // namespace

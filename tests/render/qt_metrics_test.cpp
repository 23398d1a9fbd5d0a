// The Qt metrics back end: fits agree with Qt's own advances of the counted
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

// Font attributes: the size steps and the fonts made from them, the logical
// font record both ways, the font cache's key, and the two word counters.
#include "render/font_attr.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <string>

#include "render_test_util.h"

namespace {

// Both values are narrowed to int8_t, so they must lie between -128 and 127.
TFontAttr Sized(int height, int step) {
    TFontAttr a;
    a.height = int8_t(height);
    a.step = int8_t(step);
    return a;
}

struct StepCase {
    int height;
    int step;
    // Negative values are a character height in pixels, positive ones the height of the whole
    // cell.
    int logical;   // the height after the steps
};

class SizeSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(SizeSteps, ScaleByTwelveTenthsPerStep) {
    const StepCase& c = GetParam();
    TFontAttr a = Sized(c.height, c.step);
    EXPECT_EQ(a.FontHeight(false), c.logical);
    // With true the attribute's own height and steps are ignored and 0 stands for the
    // application's size.
    EXPECT_EQ(a.FontHeight(true), 0);
    if (c.logical < 0) {
        EXPECT_EQ(a.CreateFont(false).pixelSize(), -c.logical);
    }
}

// Each step adds or takes two tenths of the base height, without compounding, and the result is
// rounded to the nearest whole number: -16 with step 1 is -19.2, so -19; with step -2 it is -9.6,
// so -10; 12 with step 4 is 21.6, so 22. A height of 0 with a step becomes -1, which keeps it
// apart from the 0 of the application's size.
INSTANTIATE_TEST_SUITE_P(Fonts, SizeSteps,
                         ::testing::Values(StepCase{-16, 1, -19}, StepCase{-16, 2, -22}, StepCase{-16, -1, -13},
                                           StepCase{-16, -2, -10}, StepCase{12, 4, 22}, StepCase{0, 1, -1},
                                           StepCase{-1, -2, -1}, StepCase{-16, 0, -16}));

// The font for a cell of 22 must be the largest that fits: its ascent and descent stay within half
// a pixel of 22, and one pixel more in size goes over.
TEST(CreateFontTest, PositiveHeightIsTheCellAndZeroTheApplicationSize) {
    QFont cell = Sized(22, 0).CreateFont(false);
    QFontMetricsF fm(cell);
    EXPECT_LE(fm.ascent() + fm.descent(), 22.5);
    QFont bigger = cell;
    bigger.setPixelSize(cell.pixelSize() + 1);
    QFontMetricsF fm_bigger(bigger);
    EXPECT_GT(fm_bigger.ascent() + fm_bigger.descent(), 22.5);

    QFont app = QGuiApplication::font();
    QFont normal = Sized(0, 3).CreateFont(true);
    // Qt answers -1 for pixelSize when a font was set in points, so the comparison uses whichever
    // unit the application font has.
    if (app.pixelSize() > 0) {
        EXPECT_EQ(normal.pixelSize(), app.pixelSize());
    } else {
        EXPECT_DOUBLE_EQ(normal.pointSizeF(), app.pointSizeF());
    }
}

TEST(CreateFontTest, StylesAndTheJapaneseFaceAfterTheFace) {
    TFontAttr a = Sized(-14, 0);
    a.style = kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrikeOut;
    a.faceName = u"DejaVu Serif";
    QFont f = a.CreateFont(false);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic() && f.underline() && f.strikeOut());
    EXPECT_EQ(f.families(), (QStringList{"DejaVu Serif", QString::fromUtf16(kCjkFace)}));
    // Without a face name the Japanese face still comes second. value(1) gives an empty text for a
    // shorter list, so a missing entry fails the comparison instead of reading past the end.
    EXPECT_EQ(Sized(-14, 0).CreateFont(false).families().value(1), QString::fromUtf16(kCjkFace));
}

TEST(LogFontTest, RoundTripsAndCutsTheFaceToItsField) {
    TFontAttr a = Sized(-20, 2);
    a.style = kStyleBold | kStyleUnderline;
    a.charSet = 128;
    a.color = 0x123456;
    a.faceName = u"0123456789012345678901234567890123456789";
    LogFont lf;
    a.ToLogFont(&lf);
    // The record takes the plain height; the two steps set above are not worked into it.
    EXPECT_EQ(lf.height, -20);
    EXPECT_EQ(lf.weight, 700);
    EXPECT_EQ(lf.underline, 1);
    EXPECT_EQ(lf.italic, 0);
    EXPECT_EQ(lf.charSet, 128);
    EXPECT_EQ(lf.FaceNameLength(), 31);

    TFontAttr b;
    b.step = 1;
    b.color = 0x654321;
    b.FromLogFont(lf);
    EXPECT_EQ(b.height, -20);
    EXPECT_EQ(b.style, kStyleBold | kStyleUnderline);
    EXPECT_EQ(b.charSet, 128);
    EXPECT_EQ(b.faceName.Length(), 31u);
    EXPECT_EQ(b.step, 1);              // step and colours stay
    EXPECT_EQ(b.color, 0x654321u);

    // 600 is not bold yet, while 700 above and 800 below are.
    lf.weight = 600;
    b.FromLogFont(lf);
    EXPECT_EQ(b.style & kStyleBold, 0);
    lf.weight = 800;
    b.FromLogFont(lf);
    EXPECT_EQ(b.style & kStyleBold, kStyleBold);
}

TEST(LogFontTest, APairAtTheCutIsDroppedWhole) {
    TFontAttr a;
    // 30 letters and a pair make 32 units. A cut at 31 would leave the first half of the pair
    // alone, so 30 remain.
    a.faceName = (std::u16string(30, u'a') + u"\U0001F600").c_str();
    LogFont lf;
    a.ToLogFont(&lf);
    EXPECT_EQ(lf.FaceNameLength(), 30);
}

TEST(FontCache, KeysOnTheWholeAttributeColoursIncluded) {
    FakeSurface surface;
    TFontAttr a = Sized(-16, 0), b = a;
    b.bgColor = 0x00FFFF;
    EXPECT_TRUE(a.Differs(b));
    // Exactly one must come before the other. If neither did, the cache would take them for the
    // same key and hand out one font for both.
    EXPECT_TRUE(a.Less(b) != b.Less(a));
    TDispLineInfo run;
    TFontAttrEx wa, wb;
    static_cast<TFontAttr&>(wa) = a;
    static_cast<TFontAttr&>(wb) = b;
    SelectRunFont(&surface.dc, &run, &surface.cache, wa);
    TNFONT* fa = run.font;
    SelectRunFont(&surface.dc, &run, &surface.cache, wb);
    EXPECT_NE(run.font, fa);
    EXPECT_EQ(surface.cache.Count(), 2);
    EXPECT_EQ(surface.dc.font, run.font);
    SelectRunFont(&surface.dc, &run, &surface.cache, wa);
    // The same attribute brings back the same font object, and the count of 2 shows that no third
    // one was made.
    EXPECT_EQ(run.font, fa);
    EXPECT_EQ(surface.cache.Count(), 2);
}

TEST(FontCache, OrdersByTheLeadBytesAsOneSignedNumber) {
    TFontAttr low, high;
    high.charSet = 0x80;   // the top byte: negative
    low.style = 1;
    EXPECT_TRUE(high.Less(low));
    // The second byte does not reach the sign, so 0xFF makes the number larger. Compared as plain
    // heights, -1 would come before 0.
    TFontAttr tall = Sized(-1, 0), flat;  // height 0xFF in the second byte
    EXPECT_TRUE(flat.Less(tall));
}

TEST(FontMetrics, LineAndCharacterHeightsComeFromTheBackEnd) {
    FakeSurface surface(7);
    EXPECT_EQ(surface.base.lineHeight, 16);
    EXPECT_EQ(surface.base.charHeight, 16);
    EXPECT_EQ(surface.base.spaceWidth, 7);
    EXPECT_EQ(surface.base.dotWidth, 7);
    FixedMetricsBackend leading(8, 10, 3, 2);
    DrawContext dc(leading);
    TNFONT f(&dc, TFontAttr{}, 0);
    EXPECT_EQ(f.lineHeight, 15);
    EXPECT_EQ(f.charHeight, 13);
}

// A word counts as soon as it begins before the end pointer: at offset 5 the t of "two" is inside,
// at offset 4 it is not. The token counter skips runs without a letter or digit, so "-- a1 ?! x"
// has two.
TEST(WordCounters, CountWordsAndAlnumTokens) {
    EXPECT_EQ(CountWords(u"don't stop"), 2);
    EXPECT_EQ(CountWords(u"a#b #1 #"), 2);       // '#' continues a word, a digit after it begins one
    EXPECT_EQ(CountWords(u"\u00E9t\u00E9 caf\u00E9"), 2);
    std::u16string text = u"one two three";
    EXPECT_EQ(CountWords(text.c_str(), text.c_str() + 5), 2);   // "two" begins before the end
    EXPECT_EQ(CountWords(text.c_str(), text.c_str() + 4), 1);
    EXPECT_EQ(CountAlnumTokens(u"-- a1 ?! x"), 2);
    EXPECT_EQ(CountAlnumTokens(u"... ,,, !!"), 0);
    EXPECT_EQ(CountAlnumTokens(text.c_str(), text.c_str() + 8), 2);
    EXPECT_EQ(CountWords(nullptr), 0);
}

}  // namespace

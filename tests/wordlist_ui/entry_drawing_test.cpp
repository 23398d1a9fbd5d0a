// Entries drawn in the list, looked at as pixels of the view's picture:
// a measured height is the drawn height, the level bars in their three
// forms, the cursor bar, and nothing painted while the list is not ready.
#include <gtest/gtest.h>

#include <QPainter>

#include <memory>
#include <string>

#include "dictionary/jlink_file.h"
#include "render/draw4.h"
#include "wordlist_ui/page_fixture.h"

namespace {

struct EntryText {
    const char16_t* word;
    const char16_t* pron = u"";
    const char16_t* trans = u"";
    const char16_t* example = u"";
    int level = 0;
    bool objects = false;
};

class EntryDrawing : public PageTest {
protected:
    // The entry alone in the pool, not shown (so nothing paints it but
    // the call under test).
    Japa* Put(const EntryText& t) {
        page_->ResetList();
        auto e = std::make_unique<Japa>();
        e->pronunciation = t.pron;
        e->translation = t.trans;
        e->example = t.example;
        e->attribute = static_cast<uint8_t>(t.level);
        if (t.objects) {
            auto* file = new JLFile(nullptr, u"notes.txt", 1);
            file->title() = u"Notes of the word";
            e->objects.Add(file);
            auto* other = new JLUFO(99, nullptr, 2);
            other->title() = u"An object of another kind";
            e->objects.Add(other);
        }
        page_->shown = false;
        page_->AppendEntry(new __tnstrW(t.word), e.release(), 0, DicSet::All());
        Flush();
        return page_->pool.Item(0)->Entry();
    }
    // The view's picture cleared to the background.
    void Clear() {
        DrawContext* dc = view_->AcquireDC();
        FillRect(dc, DrawRect{0, 0, view_->ClientWidth(), view_->ClientHeight()}, ResolveBackColor(page_->bkColor));
        view_->ReleaseDC();
    }
    int Measure() {
        page_->ClearHeights();
        return page_->DrawLine(0, page_->pool.Word(0), false, page_->pool.Item(0)->Entry(), 0, nullptr);
    }
    int Draw(unsigned flags = Squre::kLineDraw, Draw4PosInfo* hit = nullptr, bool current = false) {
        DrawContext* dc = view_->AcquireDC();
        const int h = page_->DrawLine(0, page_->pool.Word(0), current, page_->pool.Item(0)->Entry(), flags, hit);
        (void)dc;
        view_->ReleaseDC();
        return h;
    }
    // Rows [from, to) hold a pixel other than the background.
    bool Inked(int from, int to, int left = 0, int right = -1) const {
        const QImage img = Picture();
        if (right < 0) right = img.width();
        for (int y = std::max(from, 0); y < std::min(to, img.height()); ++y)
            for (int x = left; x < right; ++x)
                if (img.pixel(x, y) != Background()) return true;
        return false;
    }
    QImage Crop(int x, int y, int w, int h) const { return Picture().copy(x, y, w, h); }
};

// --- measured and drawn heights ---------------------------------------------------------

struct HeightCase {
    const char* name;
    EntryText entry;
    bool pronCR;
    bool concatExp;
    bool oneLine;
};

class DrawnHeights : public EntryDrawing, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(DrawnHeights, MeasuredIsDrawnAndCoversThePicture) {
    const HeightCase& c = GetParam();
    page_->pronCR = c.pronCR;
    page_->concatExp = c.concatExp;
    page_->oneLine = c.oneLine;
    Put(c.entry);
    const int measured = Measure();
    ASSERT_GE(measured, page_->minLineHeight);
    Clear();
    page_->ClearHeights();
    const int drawn = Draw();
    EXPECT_EQ(drawn, measured);
    EXPECT_EQ(page_->lineHeights[0], drawn);
    // What was drawn lies inside the height, and its last rows are used.
    EXPECT_FALSE(Inked(drawn, view_->ClientHeight()));
    EXPECT_TRUE(Inked(drawn - page_->fontLineHeight - 8, drawn));
    Picture().save(QString::fromStdString(ScreenshotPath(std::string("entry_") + c.name + ".png")));
}

const char16_t kLongWord[] = u"an uncommonly long headword";
const char16_t kJapanese[] =
    u"これは日本語の長い訳文です。列の幅を越えると、語の切れ目がなくても文字の間で折り返されます。"
    u"二行目から三行目へと続き、全体の高さは行の数で決まります。";

INSTANTIATE_TEST_SUITE_P(
    Entries, DrawnHeights,
    ::testing::Values(
        HeightCase{"long_headword", {kLongWord, u"prəˈnʌn", u"a translation"}, false, false, false},
        HeightCase{"long_headword_pron_cr", {kLongWord, u"prəˈnʌn", u"a translation"}, true, false, false},
        HeightCase{"example_below", {u"word", u"", u"the translation", u"an example of it"}, false, false, false},
        HeightCase{"example_concatenated", {u"word", u"", u"the translation", u"an example of it"}, false, true,
                   false},
        HeightCase{"concatenated_after_wrap", {u"word", u"", kJapanese, u"例文です"}, false, true, false},
        HeightCase{"level_0", {u"word", u"", u"levelled", u"", 0}, false, false, false},
        HeightCase{"level_5", {u"word", u"", u"levelled", u"", 5}, false, false, false},
        HeightCase{"level_12", {u"word", u"", u"levelled", u"", 12}, false, false, false},
        HeightCase{"objects", {u"word", u"", u"with objects", u"", 0, true}, false, false, false},
        HeightCase{"one_line", {kLongWord, u"pron", u"a <b>marked</b> translation", u"example", 3}, false, false,
                   true},
        HeightCase{"japanese_wrapped", {u"日本語", u"にほんご", kJapanese}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryDrawing, PronunciationFollowsALongHeadwordOrStartsItsOwnLine) {
    const EntryText t{kLongWord, u"pron", u"x"};
    const int left = items_.Left(kSquItemPron), right = items_.Left(kSquItemLevel);
    const int h = page_->fontLineHeight;
    Put(t);
    Clear();
    Draw();
    // Right after the headword, past the pronunciation column's start...
    EXPECT_FALSE(Inked(h + 4, 2 * h, left, right));
    const int after = page_->lineHeights[0];
    page_->pronCR = true;
    Put(t);
    Clear();
    Draw();
    // ...or on the next line at the column.
    EXPECT_TRUE(Inked(h + 4, 2 * h, left, right));
    EXPECT_EQ(page_->lineHeights[0], after);
    // The example follows the translation on its line after " / ".
    page_->pronCR = false;
    Put(EntryText{u"w", u"", u"tr", u"ex"});
    const int apart = Measure();
    page_->concatExp = true;
    EXPECT_LT(Measure(), apart);
}

// --- level bars ---------------------------------------------------------------------

class LevelBars : public EntryDrawing {
protected:
    // The bars' geometry on line 0.
    int H() const { return page_->fontLineHeight; }
    int G(int form) const { return form ? (H() + 15) / 16 : 0; }
    int W() const { return H() * 2 / 3; }
    int BarLeft(int bar, int form) const { return items_.Left(kSquItemLevel) + G(form) + bar * W(); }
    QImage Bar(int bar, int form) const {
        return Crop(BarLeft(bar, form), G(form), W() - 2, H() - 2 * G(form));
    }
    void DrawLevel(int level, int form) {
        SquSwitches().levelValue = form;
        Put(EntryText{u"w", u"", u"", u"", level});
        Clear();
        Draw();
    }
};

TEST_F(LevelBars, TheNumberInsideTheBars) {
    DrawLevel(0, 0);
    const QImage plainBar = Crop(0, 0, 1, 1);
    DrawLevel(1, 2);
    const QImage one = Bar(0, 2);
    DrawLevel(2, 2);
    const QImage two = Bar(0, 2);
    DrawLevel(12, 2);
    Picture().save(QString::fromStdString(ScreenshotPath("level_12_inside.png")));
    // 12: "1" in the first bar, "2" in the second, the others plain.
    EXPECT_EQ(Bar(0, 2), one);
    EXPECT_EQ(Bar(1, 2), two);
    EXPECT_NE(one, two);
    QImage plain(one.size(), QImage::Format_RGB32);
    plain.fill(TextColour());
    EXPECT_NE(one, plain);
    for (int bar = 2; bar < 12; ++bar) EXPECT_EQ(Bar(bar, 2), plain) << bar;
    // Between the bars lies the background.
    EXPECT_EQ(Picture().pixel(BarLeft(0, 2) + W() - 1, H() / 2), Background());
    (void)plainBar;
}

TEST_F(LevelBars, BarsAloneOrFollowedByTheNumber) {
    DrawLevel(5, 0);
    const int end0 = BarLeft(5, 0);
    EXPECT_EQ(Bar(4, 0).pixel(1, 1), TextColour());
    EXPECT_FALSE(Inked(0, H(), end0, items_.Left(kSquItemTrans)));
    DrawLevel(5, 1);
    Picture().save(QString::fromStdString(ScreenshotPath("level_5_number.png")));
    const int end1 = BarLeft(5, 1);
    // The number "5" right after the last bar, in the text colour.
    EXPECT_TRUE(Inked(0, H(), end1, end1 + page_->charWidth * 2));
    bool textColoured = false;
    const QImage img = Picture();
    for (int y = 0; y < H(); ++y)
        for (int x = end1; x < end1 + page_->charWidth * 2; ++x) textColoured |= img.pixel(x, y) == TextColour();
    EXPECT_TRUE(textColoured);
    // Measured without a context, the number widens the level area too.
    SquSwitches().levelValue = 0;
    const int bars = DrawLevelBars(nullptr, 5, 0, 0, 1000, H(), page_->charWidth);
    SquSwitches().levelValue = 1;
    EXPECT_GT(DrawLevelBars(nullptr, 5, 0, 0, 1000, H(), page_->charWidth), bars + G(1));
}

TEST_F(LevelBars, LevelZeroDrawsNoLevelAreaUnlessAsked) {
    Put(EntryText{u"w", u"", u"t", u"", 0});
    const int left = items_.Left(kSquItemLevel), right = items_.Left(kSquItemTrans);
    const auto redLevelArea = [&] {
        DrawContext* dc = view_->AcquireDC();
        FillRect(dc, DrawRect{left, 0, right, H()}, RGBColor(255, 0, 0));
        view_->ReleaseDC();
    };
    const auto red = [&] { return Picture().pixel(left + 3, H() / 2) == qRgb(255, 0, 0); };
    Draw4PosInfo level;
    InitHitInfo(&level, kSquItemLevel);
    redLevelArea();
    Draw(Squre::kLineItemOnly | Squre::kLineDraw, &level);
    EXPECT_TRUE(red());
    redLevelArea();
    Draw(Squre::kLineItemOnly | Squre::kLineLevelArea | Squre::kLineDraw, &level);
    EXPECT_FALSE(red());
    EXPECT_FALSE(Inked(0, H(), left, right));
}

// --- the cursor bar -----------------------------------------------------------------

class CursorBar : public EntryDrawing {
protected:
    void SetUp() override {
        EntryDrawing::SetUp();
        Fill(u"w001", 6);
        word_.SetText(page_->pool.Word(0));
        page_->SetCursor(0, false);
    }
    QRgb At(int x) const { return Picture().pixel(x, page_->LineTop(0) + 1); }
};

TEST_F(CursorBar, CoversTheHeadwordToItsColumnsEdge) {
    Picture().save(QString::fromStdString(ScreenshotPath("cursor_bar.png")));
    const int word = items_.Left(kSquItemWord), edge = word + items_.Width(kSquItemWord);
    EXPECT_EQ(At(word), TextColour());
    EXPECT_EQ(At(edge - 1), TextColour());
    EXPECT_EQ(At(edge + 1), Background());
    EXPECT_EQ(At(items_.Left(kSquItemTrans) + 1), Background());
    // Moving the cursor takes the bar along; without the word in the input
    // it takes the cursor colour.
    page_->SetCursor(1, false);
    EXPECT_EQ(At(word), Background());
    EXPECT_EQ(Picture().pixel(word, page_->LineTop(1) + 1), ToQColor(page_->hiliteColor).rgb() | 0xFF000000u);
}

TEST_F(CursorBar, WithLongBarCoversTheWholeEntry) {
    page_->longBar = true;
    page_->SetCursor(0, false);
    Picture().save(QString::fromStdString(ScreenshotPath("cursor_long_bar.png")));
    EXPECT_EQ(At(items_.Left(kSquItemWord)), TextColour());
    EXPECT_EQ(At(items_.Left(kSquItemTrans) + 1), TextColour());
}

TEST_F(CursorBar, TakesTheCursorColourWhileTheInputDiffers) {
    word_.SetText(u"something else");
    page_->SetCursor(0, false);
    EXPECT_EQ(page_->MatchesInput(), 2);
    EXPECT_EQ(At(items_.Left(kSquItemWord)), ToQColor(page_->hiliteColor).rgb() | 0xFF000000u);
    EXPECT_NE(page_->hiliteColor, ResolveTextColor(page_->textColor));
}

// --- nothing painted ------------------------------------------------------------------

TEST_F(EntryDrawing, AnEmptyPoolOrAListNotReadyPaintsNothing) {
    Fill(u"w000", 10);
    page_->shown = false;
    const int drawn = page_->linesDrawn;
    Clear();
    page_->InvalidateView();
    Flush();
    EXPECT_FALSE(Inked(0, view_->ClientHeight()));
    EXPECT_EQ(page_->linesDrawn, drawn);
    page_->ResetList();
    page_->shown = true;
    page_->InvalidateView();
    Flush();
    EXPECT_FALSE(Inked(0, view_->ClientHeight()));
    EXPECT_EQ(page_->linesDrawn, drawn);
}

}  // namespace

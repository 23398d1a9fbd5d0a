// Moving through a shown page with QTest offscreen: wheel steps, line and
// page moves and the scroll bar's arrows and thumb. Moves by lines and
// pixels scroll the picture and paint only the strip they uncover (and the
// cursor line); page moves and the thumb paint the view again. The paints
// the view asks for are counted, and scrolled pixels are compared.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "wordlist_ui/page_fixture.h"
#include "wordlist_ui/scroll_bar_point.h"

namespace {

class PageMoves : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page_->ShowScrollBar(true);
        Flush();
        Fill(u"w100", 80);
        page_->SetCursor(3, false);
        Flush();
        Reset();
    }
    void Reset() {
        counter_->clips.clear();
        drawn_ = page_->linesDrawn;
        before_ = Picture();
    }
    int Drawn() const { return page_->linesDrawn - drawn_; }
    // Pixels of the pool above the view's top.
    int Scrolled() const {
        int sum = page_->topOffset;
        for (int i = 0; i < page_->top; ++i) sum += page_->lineHeights[i] + items_.lineInter;
        return sum;
    }
    int ClientHeight() const { return view_->ClientHeight(); }
    // The translation column of the picture moved by dy (down when positive).
    bool ShiftedBy(int dy) const {
        const QImage after = Picture();
        const int left = items_.Left(kSquItemTrans), right = view_->ClientWidth();
        for (int y = std::max(0, dy); y < ClientHeight() + std::min(0, dy); ++y)
            for (int x = left; x < right; ++x)
                if (after.pixel(x, y) != before_.pixel(x, y - dy)) return false;
        return true;
    }
    bool FullPaint() const {
        return counter_->clips.size() == 1 && counter_->clips[0].top == 0 &&
               counter_->clips[0].bottom == ClientHeight();
    }
    QPoint BarPoint(QStyle::SubControl part) const { return ScrollBarPartCentre(view_->ScrBar(), part); }

    int drawn_ = 0;
    QImage before_;
};

TEST_F(PageMoves, AWheelStepScrollsFourMinimumLinesAndPaintsTheStrip) {
    const int a = 4 * page_->minLineHeight;
    const int top = page_->top, offset = page_->topOffset;
    const int scrolled = Scrolled();
    page_->WheelDown();
    Flush();
    // The content moved up by a (whole entries leave the top on the way).
    EXPECT_EQ(Scrolled(), scrolled + a);
    EXPECT_LT(page_->topOffset, page_->lineHeights[page_->top] + items_.lineInter);
    ASSERT_EQ(counter_->clips.size(), 1u);
    EXPECT_EQ(counter_->clips[0].top, ClientHeight() - a);
    EXPECT_EQ(counter_->clips[0].bottom, ClientHeight());
    EXPECT_TRUE(ShiftedBy(-a));
    EXPECT_LE(Drawn(), a / page_->minLineHeight + 2);

    // Back up: a step goes at most a, and first to the top entry's start.
    for (int steps = 0; Scrolled() > scrolled; ++steps) {
        ASSERT_LT(steps, 4);
        Reset();
        const int from = Scrolled();
        page_->WheelUp();
        Flush();
        const int moved = from - Scrolled();
        ASSERT_GT(moved, 0);
        EXPECT_LE(moved, a);
        ASSERT_EQ(counter_->clips.size(), 1u);
        EXPECT_EQ(counter_->clips[0].top, 0);
        EXPECT_EQ(counter_->clips[0].bottom, moved);
        EXPECT_TRUE(ShiftedBy(moved));
    }
    EXPECT_EQ(page_->top, top);
    EXPECT_EQ(page_->topOffset, offset);
}

TEST_F(PageMoves, TheCursorMovesWithoutPaintingUntilItLeavesTheView) {
    page_->CursorDown();
    Flush();
    EXPECT_EQ(page_->cursor, 4);
    EXPECT_TRUE(counter_->clips.empty());
    EXPECT_EQ(Drawn(), 0);
    ASSERT_FALSE(main_.Calls("SetWordText").empty());
    EXPECT_EQ(main_.Calls("SetWordText").back().text, std::u16string(page_->pool.Word(page_->top + 4)));

    // At the last visible line the list scrolls under the cursor.
    page_->SetCursor(page_->lastVisible, false);
    Flush();
    Reset();
    const int top = page_->top;
    const int moved = page_->ScrollDown(true, 1);
    Flush();
    ASSERT_GE(moved, 1);
    EXPECT_EQ(page_->top, top + moved);
    ASSERT_EQ(counter_->clips.size(), 1u);
    const int strip = counter_->clips[0].bottom - counter_->clips[0].top;
    EXPECT_EQ(counter_->clips[0].bottom, ClientHeight());
    EXPECT_TRUE(ShiftedBy(-strip));
    EXPECT_LE(Drawn(), moved + 3);
}

TEST_F(PageMoves, TheScrollBarsArrowsMoveByOneEntry) {
    const int top = page_->top;
    const int space = page_->lineHeights[top] + items_.lineInter;
    QTest::mouseClick(view_->ScrBar(), Qt::LeftButton, {}, BarPoint(QStyle::SC_ScrollBarAddLine));
    Flush();
    EXPECT_EQ(page_->top, top + 1);
    EXPECT_EQ(view_->ScrBar()->value(), top + 1);
    ASSERT_EQ(counter_->clips.size(), 1u);
    EXPECT_EQ(counter_->clips[0].top, ClientHeight() - space);
    EXPECT_TRUE(ShiftedBy(-space));

    Reset();
    QTest::mouseClick(view_->ScrBar(), Qt::LeftButton, {}, BarPoint(QStyle::SC_ScrollBarSubLine));
    Flush();
    EXPECT_EQ(page_->top, top);
    ASSERT_EQ(counter_->clips.size(), 1u);
    EXPECT_EQ(counter_->clips[0].bottom, space);
    EXPECT_TRUE(ShiftedBy(space));
}

TEST_F(PageMoves, PagesAndTheThumbPaintTheViewAgain) {
    const int top = page_->top;
    QTest::mouseClick(view_->ScrBar(), Qt::LeftButton, {}, BarPoint(QStyle::SC_ScrollBarAddPage));
    Flush();
    EXPECT_GT(page_->top, top);
    EXPECT_TRUE(FullPaint());
    EXPECT_LE(Drawn(), page_->lastVisible + 2);
    EXPECT_GE(Drawn(), page_->lastVisible + 1);

    Reset();
    page_->PageUp();
    Flush();
    EXPECT_EQ(page_->top, top);
    EXPECT_TRUE(FullPaint());

    Reset();
    QScrollBar* bar = view_->ScrBar();
    const QPoint handle = BarPoint(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    QTest::mouseMove(bar, handle + QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(0, 40));
    Flush();
    EXPECT_GT(page_->top, top);
    EXPECT_EQ(bar->value(), page_->top);
    EXPECT_FALSE(counter_->clips.empty());
    EXPECT_EQ(counter_->clips.back().top, 0);
    EXPECT_EQ(counter_->clips.back().bottom, ClientHeight());
}

}  // namespace

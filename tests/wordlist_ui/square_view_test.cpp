/*
 * Drives a real TSquareView with synthetic Qt input and checks the handler calls, image pixels and
 * scroll bar values that result. The ShownView tests put a RecordingHandler behind the view and
 * read its recorded calls, moves and paints, while the page tests connect a Squre or TSquare and
 * read the page's own fields. Repaints, timers and posted messages come through the event loop, so
 * a test pumps events before it reads what depends on them. Handlers are attached by plain
 * pointer, which makes the order of destruction or an explicit detach matter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <memory>

#include "platform/ui/app_message.h"
#include "render/draw_context.h"
#include "render/squ_font.h"
#include "settings/qn_profile.h"
#include "settings/reg_key.h"
#include "ui_support/ui_env.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_view.h"
#include "wordlist_ui/recording_handler.h"
#include "wordlist_ui/scroll_bar_point.h"
#include "platform/event_wait.h"

namespace {

// The view keeps a plain pointer to handler_, so handler_ is declared first: members are destroyed
// in reverse order and the view goes while its handler still exists.
class ShownView : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_unique<TSquareView>(nullptr);
        handler_.view = view_.get();
        view_->SetHandler(&handler_);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), kEventWaitMs));
        QApplication::processEvents();
        // Drops the calls made while the window came up. Only calls is cleared, so paints may
        // already hold the first paint, and tests that count paints must allow for it.
        handler_.calls.clear();
    }
    QPoint ScrollBarPoint(QStyle::SubControl part) { return ScrollBarPartCentre(view_->ScrBar(), part); }

    RecordingHandler handler_;
    std::unique_ptr<TSquareView> view_;
};

TEST_F(ShownView, FormLayout) {
    EXPECT_EQ(view_->objectName(), "SquareView");
    EXPECT_EQ(view_->findChild<QWidget*>("PaintBox"), view_->PaintBox());
    QScrollBar* bar = view_->findChild<QScrollBar*>("ScrBar");
    ASSERT_EQ(bar, view_->ScrBar());
    EXPECT_EQ(bar->width(), 17);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->pageStep(), 0);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    // The bar takes 17 pixels beside the paint box, and the image covers the paint box alone: a
    // view 300 wide has an image 283 wide.
    EXPECT_EQ(view_->PaintBox()->width() + 17, view_->width());
    EXPECT_EQ(view_->Image().size(), view_->PaintBox()->size());
}

TEST_F(ShownView, ScrollBarActionsReachTheEngineAsItsCodes) {
    view_->SetScrollRange(kSquScrollBar, 0, 100);
    view_->SetScrollPos(kSquScrollBar, 40);
    QScrollBar* bar = view_->ScrBar();
    struct Case {
        QStyle::SubControl part;
        int code;
    };
    // The bar parts map to codes 0 to 3. With move_by at 0 the handler leaves the list where it
    // is, so each click must report position 40 and the bar must still stand at 40 for the next
    // case.
    for (const Case& c : {Case{QStyle::SC_ScrollBarSubLine, 0}, Case{QStyle::SC_ScrollBarAddLine, 1},
                          Case{QStyle::SC_ScrollBarSubPage, 2}, Case{QStyle::SC_ScrollBarAddPage, 3}}) {
        handler_.calls.clear();
        QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPoint(c.part));
        ASSERT_FALSE(handler_.calls.empty()) << c.code;
        EXPECT_EQ(handler_.calls.front(), (ViewCall{"scroll", c.code, 40})) << c.code;
        EXPECT_EQ(bar->value(), 40) << "only the engine moves the list";
    }

    handler_.calls.clear();
    // Now the handler answers a scroll by moving the list 5 on, so the bar has to go from 40 to
    // 45.
    handler_.move_by = 5;
    QTest::mouseClick(bar, Qt::LeftButton, {}, ScrollBarPoint(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(bar->value(), 45) << "the bar shows where the engine put the list";
    handler_.move_by = 0;

    handler_.calls.clear();
    // The thumb's centre depends on the bar's value, so it is worked out only after the move to
    // 45.
    const QPoint thumb = ScrollBarPoint(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(bar, thumb + QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb + QPoint(0, 40));
    std::vector<ViewCall> moves = handler_.Calls("scroll");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().a, 4);
    // How far 40 pixels carry the thumb depends on the length of the bar, so the last position is
    // only required to lie beyond 45.
    EXPECT_GT(moves.back().b, 45) << "the thumb's position goes with code 4";
}

TEST(PageScrollBar, RangeIsZeroToAtLeastOne) {
    TSquareView view(nullptr);
    TSquItemView items;
    Squre page(nullptr, &view, &items);
    view.SetHandler(&page);
    struct Case {
        int max, bar_max;
    };
    // A maximum below 1 is raised to 1, so 0 and -3 both give the range 0 to 1, while 255 passes
    // unchanged.
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{255, 255}}) {
        page.SetScrollRange(c.max);
        EXPECT_EQ(view.ScrBar()->minimum(), 0);
        EXPECT_EQ(view.ScrBar()->maximum(), c.bar_max) << c.max;
    }
    page.SetScrollPos(7);
    EXPECT_EQ(page.GetScrollPos(), 7);
    page.ShowScrollBar(false);
    EXPECT_TRUE(view.ScrBar()->isHidden());
    EXPECT_EQ(view.GetScrollPos(2), -1) << "only the vertical bar is there";
    // Locals are destroyed in reverse order, so page goes before view. Detaching it first leaves
    // the view no pointer to a page that is gone.
    view.SetHandler(nullptr);
}

TEST(PageResize, LayoutHeightFollowsAndTheImageKeepsThePaintBoxSize) {
    TSquareView view(nullptr);
    TSquItemView items;
    Squre page(nullptr, &view, &items);
    view.SetHandler(&page);
    page.minLineHeight = 20;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kEventWaitMs));
    struct Case {
        int height, layout;
    };
    // With a minimum line height of 20, a paint box 60 high still gets a layout height of 100,
    // while 600 and 243 are taken as they are.
    for (const Case& c : {Case{60, 100}, Case{600, 600}, Case{243, 243}}) {
        // A nonzero marker is written anew in each round, so the 0 read later can only come from
        // the resize.
        page.lineHeights[3] = 17;
        view.resize(300, c.height);
        // A window's resize may take effect later, so the new height is waited for before the
        // page's fields are read.
        QTRY_COMPARE_WITH_TIMEOUT(view.PaintBox()->height(), c.height, kEventWaitMs);
        QApplication::processEvents();
        EXPECT_EQ(page.viewHeight, c.layout) << c.height;
        EXPECT_EQ(page.lineHeights[3], 0) << "a new size forgets the line heights";
        DrawContext* dc = view.AcquireDC();
        EXPECT_EQ(dc->image->size(), view.PaintBox()->size());
        view.ReleaseDC();
        EXPECT_EQ(view.Image().size(), QSize(283, c.height));
    }
    view.SetHandler(nullptr);
}

TEST_F(ShownView, DoubleClickPostsItsMessageWithCtrl) {
    // Sits in front of the view and notes each application message. It returns false for every
    // event, so the view still handles the message and the handler gets its dblclick too.
    struct Recorder : QObject {
        std::vector<std::pair<uint32_t, uintptr_t>> messages;
        bool eventFilter(QObject*, QEvent* e) override {
            // The type has to be tested before the static_cast, since the filter sees all of the
            // view's events.
            if (e->type() == AppMessage::EventType()) {
                auto* m = static_cast<AppMessage*>(e);
                messages.push_back({m->code, m->wParam});
            }
            return false;
        }
    } recorder;
    view_->installEventFilter(&recorder);
    for (auto [modifiers, wparam] : {std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), 8}, std::pair{Qt::KeyboardModifiers(), 0}}) {
        recorder.messages.clear();
        handler_.calls.clear();
        QTest::mouseDClick(view_->PaintBox(), Qt::LeftButton, modifiers, QPoint(30, 40));
        QApplication::processEvents();
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0], (std::pair<uint32_t, uintptr_t>{0x0800, static_cast<uintptr_t>(wparam)}));
        ASSERT_EQ(handler_.Calls("dblclick").size(), 1u);
        EXPECT_EQ(handler_.Calls("dblclick")[0].a, wparam);
    }
    view_->removeEventFilter(&recorder);
}

TEST_F(ShownView, MouseButtonsAndTheirKeyFlag) {
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* down;
        int keys;
        const char* up;
    };
    // The key value is a single choice and not a sum of bits: Shift with the left button gives 4,
    // not 1 + 4 = 5, and Alt with Ctrl gives 0 although Ctrl alone gives 8. A null down marks a
    // button that must record nothing.
    for (const Case& c : {Case{Qt::LeftButton, {}, "ldown", 1, "lup"},
                          Case{Qt::LeftButton, Qt::ShiftModifier, "ldown", 4, "lup"},
                          Case{Qt::LeftButton, Qt::ControlModifier, "ldown", 8, "lup"},
                          Case{Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier, "ldown", 0, "lup"},
                          Case{Qt::RightButton, {}, "rdown", 2, "rup"},
                          Case{Qt::MiddleButton, {}, nullptr, 0, nullptr}}) {
        handler_.calls.clear();
        QTest::mousePress(view_->PaintBox(), c.button, c.modifiers, QPoint(11, 12));
        QTest::mouseRelease(view_->PaintBox(), c.button, c.modifiers, QPoint(13, 14));
        if (!c.down) {
            EXPECT_TRUE(handler_.calls.empty()) << "other buttons are ignored";
            continue;
        }
        ASSERT_EQ(handler_.calls.size(), 2u) << c.down;
        EXPECT_EQ(handler_.calls[0], (ViewCall{c.down, c.keys, 11, 12}));
        EXPECT_EQ(handler_.calls[1].what, c.up);
        // Field b holds x, so 13 shows that the release carries its own position and not the 11 of
        // the press.
        EXPECT_EQ(handler_.calls[1].b, 13);
    }
    // Moves go into a list of their own, which is why the press and release above could be counted
    // as exactly two calls.
    QTest::mouseMove(view_->PaintBox(), QPoint(50, 60));
    ASSERT_FALSE(handler_.moves.empty());
    EXPECT_EQ(handler_.moves.back(), (ViewCall{"move", 0, 50, 60}));
}

TEST_F(ShownView, CountedContextSharesOnePainterAndShowsWhatWasDrawn) {
    // The first paint must be in before the count is taken; arriving later, it would look like a
    // repaint caused by the drawing below.
    QTRY_VERIFY_WITH_TIMEOUT(!handler_.paints.empty(), kEventWaitMs);
    const size_t paints = handler_.paints.size();
    DrawContext* a = view_->AcquireDC();
    DrawContext* b = view_->AcquireDC();
    EXPECT_EQ(a, b);
    ASSERT_TRUE(a->CanDraw());
    // Draws a red line one pixel high, on row 50 from x 10 up to 30. The colour keeps red in its
    // low byte, so 0x0000FF reads back as (255, 0, 0).
    FillRect(a, DrawRect{10, 50, 30, 51}, 0x0000FF);
    // Two acquires need two releases. The inner one returns false and leaves the painter active;
    // the outer one ends it and returns true.
    EXPECT_FALSE(view_->ReleaseDC());
    EXPECT_TRUE(a->painter->isActive()) << "the outer user still draws";
    EXPECT_TRUE(view_->ReleaseDC());
    EXPECT_FALSE(a->CanDraw());
    EXPECT_FALSE(view_->ReleaseDC()) << "a release without an acquire does nothing";
    EXPECT_EQ(view_->Image().pixelColor(20, 50), QColor(255, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(handler_.paints.size(), paints) << "drawn outside a paint: shown, not painted again";
    // Grabbing renders the widget itself, so this checks what the paint box shows and not just the
    // image behind it.
    EXPECT_EQ(view_->PaintBox()->grab().toImage().pixelColor(20, 50), QColor(255, 0, 0));

    // Scrolling by -10 takes the line from row 50 to row 40 and uncovers the bottom ten rows, from
    // h - 10 to h.
    view_->ScrollContents(0, -10);
    EXPECT_EQ(view_->Image().pixelColor(20, 40), QColor(255, 0, 0)) << "the contents moved up";
    QApplication::processEvents();
    ASSERT_GT(handler_.paints.size(), paints);
    const DrawRect strip = handler_.paints.back();
    const int h = view_->PaintBox()->height();
    EXPECT_EQ(strip.top, h - 10) << "only the uncovered strip is painted";
    EXPECT_EQ(strip.bottom, h);
    EXPECT_EQ(strip.right, view_->PaintBox()->width());

    // Scrolling while the context is taken keeps the painter's font.
    DrawContext* dc = view_->AcquireDC();
    QFont font("Noto Sans");
    font.setPixelSize(31);
    dc->painter->setFont(font);
    view_->ScrollContents(3, 5);
    EXPECT_TRUE(dc->painter->isActive());
    EXPECT_EQ(dc->painter->font().pixelSize(), 31);
    // The pixel at (20, 40) has moved by (3, 5) to (23, 45), even though the context was held
    // during the scroll.
    EXPECT_EQ(view_->Image().pixelColor(23, 45), QColor(255, 0, 0));
    view_->ReleaseDC();

    handler_.paint_color = QColor(0, 128, 0);
    view_->InvalidatePaintBox();
    QApplication::processEvents();
    EXPECT_EQ(handler_.paints.back().bottom, h);
    EXPECT_EQ(handler_.paints.back().top, 0);
    // This point lay on the red line after the last scroll (row 45, x 13 up to 33), so green here
    // proves that the whole box was painted over.
    EXPECT_EQ(view_->Image().pixelColor(20, 45), QColor(0, 128, 0));
}

TEST_F(ShownView, ScrollContentsMovesThePixelsAndRepaintsWhatItUncovers) {
    QTRY_VERIFY_WITH_TIMEOUT(!handler_.paints.empty(), kEventWaitMs);
    const int w = view_->PaintBox()->width(), h = view_->PaintBox()->height();
    struct Case {
        int dx, dy;
        QRect strip;  // what is painted again
    };
    // The strip lies on the side the contents moved away from: dy = 7 uncovers the top 7 rows, dx
    // = -4 the right 4 columns. A shift of at least the full width or height keeps nothing, so the
    // whole box is painted.
    for (const Case& c : {Case{0, -10, QRect(0, h - 10, w, 10)}, Case{0, 7, QRect(0, 0, w, 7)},
                          Case{5, 0, QRect(0, 0, 5, h)}, Case{-4, 0, QRect(w - 4, 0, 4, h)},
                          Case{0, h + 50, QRect(0, 0, w, h)}, Case{-w, 0, QRect(0, 0, w, h)}}) {
        DrawContext* dc = view_->AcquireDC();
        // Covers the box with 10-pixel tiles coloured by column and row, so that contents moved by
        // a wrong distance or direction no longer match the snapshot.
        for (int y = 0; y < h; y += 10)
            for (int x = 0; x < w; x += 10)
                FillRect(dc, DrawRect{x, y, x + 10, y + 10}, RGBColor(x / 10 * 37, y / 10 * 53, 128));
        view_->ReleaseDC();
        const QImage before = view_->Image().copy();
        handler_.paints.clear();
        view_->ScrollContents(c.dx, c.dy);
        // The part that survives is the box intersected with itself shifted. For dx = 5 that is
        // columns 5 to w - 1, and column 5 must equal the old column 0. When nothing survives the
        // rectangle is empty and the loops do not run.
        const QRect kept = QRect(0, 0, w, h).intersected(QRect(c.dx, c.dy, w, h));
        // Mismatches are counted and checked once, so a bad scroll gives one failure instead of
        // one per pixel.
        int wrong = 0;
        for (int y = kept.top(); y <= kept.bottom(); ++y)
            for (int x = kept.left(); x <= kept.right(); ++x)
                wrong += view_->Image().pixel(x, y) != before.pixel(x - c.dx, y - c.dy);
        EXPECT_EQ(wrong, 0) << c.dx << "," << c.dy;
        QApplication::processEvents();
        ASSERT_EQ(handler_.paints.size(), 1u) << c.dx << "," << c.dy;
        const DrawRect& p = handler_.paints[0];
        // DrawRect's right and bottom are exclusive, so plain differences give the width and
        // height that QRect takes.
        EXPECT_EQ(QRect(p.left, p.top, p.right - p.left, p.bottom - p.top), c.strip) << c.dx << "," << c.dy;
    }
}

TEST_F(ShownView, TimersFireOncePerSettingAndNeverAfterTheView) {
    view_->SetTimer(143, 1);
    view_->SetTimer(144, 5000);
    // Setting 144 again replaces its 5000 ms with 1 ms, so it fires within the wait, and only
    // once. Timer 145 is killed before any event runs, which leaves two calls.
    view_->SetTimer(144, 1);
    view_->SetTimer(145, 1);
    view_->KillTimer(145);
    QTRY_COMPARE_WITH_TIMEOUT(handler_.Calls("timer").size(), size_t(2), kEventWaitMs);
    // The extra wait gives a repeating timer or the killed one time to show up in the exact
    // comparison that follows.
    QTest::qWait(20);
    EXPECT_EQ(handler_.Calls("timer"), (std::vector<ViewCall>{{"timer", 143}, {"timer", 144}}));
    EXPECT_FALSE(view_->TimerActive(144));

    RecordingHandler other;
    // Made with new so that the view can be deleted while its 1 ms timer is still pending; other
    // outlives it and would record a late call.
    auto* gone = new TSquareView(nullptr);
    gone->SetHandler(&other);
    gone->SetTimer(1, 1);
    delete gone;
    QTest::qWait(20);
    EXPECT_TRUE(other.calls.empty());
}

TEST_F(ShownView, PostedMessagesGoToTheEngine) {
    EXPECT_EQ(SendAppMessage(view_.get(), 0x0111, 131), 0);
    // Here the high word is 1. The list compared below has no command 132, so such a message must
    // not reach the handler as a command.
    SendAppMessage(view_.get(), 0x0111, (1u << 16) | 132);
    EXPECT_EQ(SendAppMessage(view_.get(), 0x0622, 2, 77), 1);
    EXPECT_EQ(SendAppMessage(view_.get(), 0x8201, 0x26, 3), 5);
    EXPECT_EQ(SendAppMessage(view_.get(), 0x8203, u'a', 1), 6);
    // Arrives as a timer call for 147 although no such timer was set.
    SendAppMessage(view_.get(), 0x0113, 147);
    EXPECT_EQ(handler_.calls, (std::vector<ViewCall>{{"command", 131}, {"ole", 2, 77}, {"key", 0x26, 3},
                                                      {"char", u'a', 1}, {"timer", 147}}));
}

TEST_F(ShownView, ContextMenuCarriesTheCommandsAndSendsTheChosenOne) {
    EntryMenuState state;
    state.attr = 0x20 | 5;
    view_->ShowPopupMenu(BuildEntryMenu(state), 20, 20);
    // A QPointer turns null when its menu is deleted, which is how the replacement is noticed
    // further down.
    QPointer<QMenu> first = view_->CurrentMenu();
    ASSERT_TRUE(first);
    QAction* memory = nullptr;
    for (QAction* a : first->actions())
        if (a->data().toInt() == 131) memory = a;
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->isChecked());
    EXPECT_EQ(memory->text(), QU(u"暗記必須マーク\tTAB"));
    memory->trigger();
    QApplication::processEvents();
    EXPECT_EQ(handler_.Calls("command"), (std::vector<ViewCall>{{"command", 131}}));

    state.onLevelArea = true;
    view_->ShowPopupMenu(BuildEntryMenu(state), 20, 20);
    EXPECT_TRUE(first.isNull()) << "the next menu replaces the last";
    EXPECT_EQ(view_->CurrentMenu()->actions().size(), 16);
    view_->CurrentMenu()->hide();
}

TEST_F(ShownView, GesturesStepTheFontsAndTheList) {
    // Scale changes count 200 units per 1.0: from 1.0 to 2.25 is 250 units and gives two steps
    // larger, back to 1.75 is 100 units and gives one smaller. The closing zoomed call comes once,
    // and only if a step was made: 1.0 to 1.2 is 40 units and records nothing.
    view_->HandlePinch(Qt::GestureStarted, 1.0);
    view_->HandlePinch(Qt::GestureUpdated, 2.25);  // 250 units outwards
    view_->HandlePinch(Qt::GestureUpdated, 1.75);  // back by 100
    view_->HandlePinch(Qt::GestureFinished, 1.75);
    EXPECT_EQ(handler_.calls, (std::vector<ViewCall>{{"larger"}, {"larger"}, {"smaller"}, {"zoomed"}}));

    handler_.calls.clear();
    view_->HandlePinch(Qt::GestureStarted, 1.0);
    view_->HandlePinch(Qt::GestureFinished, 1.2);
    EXPECT_TRUE(handler_.calls.empty()) << "a zoom that changed nothing tells nobody";

    // A downward pan of 72 gives one wheelup, and the last 8 up to 80 add no second one. The
    // sideways drift of 3 triggers no link, just as the 4 downwards in the next pan triggers no
    // wheel step.
    view_->HandlePan(Qt::GestureStarted, QPointF(0, 0), 96);
    view_->HandlePan(Qt::GestureUpdated, QPointF(3, 72), 96);
    view_->HandlePan(Qt::GestureFinished, QPointF(3, 80), 96);
    EXPECT_EQ(handler_.calls, (std::vector<ViewCall>{{"wheelup"}}));
    handler_.calls.clear();
    view_->HandlePan(Qt::GestureStarted, QPointF(0, 0), 96);
    view_->HandlePan(Qt::GestureFinished, QPointF(-120, 4), 96);
    EXPECT_EQ(handler_.calls, (std::vector<ViewCall>{{"link", 0}}));
}

// Hand-edited settings: a page over them lays out and paints its view in
// the background colour cut to 24 bits.
TEST(PageBadSettings, TheViewStillPaints) {
    struct Case {
        const char16_t* name;
        int value;
    };
    const Case cases[] = {{u"BackColor", 0x7F123456}, {u"LineInter", 1 << 30}, {u"FontHeight", 200},
                          {u"TabCol", -7},           {u"LevelValue", 99},     {u"Color", -2}};
    TRegKey* common = AppProfile().GetCommonKey();
    // Round n applies the first n bad values on top of the font name and TitleWidth, so the damage
    // adds up: round 0 has only those two and round 6 has everything.
    for (int n = 0; n <= 6; ++n) {
        common->DeleteValue(nullptr);
        common->WriteString(u"FontName", u"Noto Sans");
        common->WriteString(u"TitleWidth", u"-99,99999999,8,8,8,-2147483648");
        for (int i = 0; i < n; ++i) common->WriteInteger(cases[i].name, cases[i].value);
        TSquareView view(nullptr);
        TSquItemView items;
        items.SetNames();
        items.SetDefaults(10, 7);
        TSquare page(nullptr, &view, &items);
        page.active = true;
        view.SetHandler(&page);
        // The settings are loaded after the values are written and before the view is shown, so
        // the first layout already works with them.
        page.LoadSettings();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kEventWaitMs));
        page.UpdateMetrics(view.AcquireDC());
        view.ReleaseDC();
        EXPECT_GT(page.viewHeight, 0) << n;
        EXPECT_GT(page.minLineHeight, 0) << n;
        QImage shot = view.PaintBox()->grab().toImage();
        EXPECT_EQ(shot.size(), view.PaintBox()->size());
        // BackColor is the first case, so it is set from round 1 on. 0x7F123456 loses its top
        // byte, and with red lowest 0x123456 is red 0x56, green 0x34, blue 0x12.
        if (n >= 1) {
            EXPECT_EQ(shot.pixelColor(5, 5), QColor(0x56, 0x34, 0x12)) << n;
        }
        if (n == 6) view.grab().save(QString::fromStdString(ScreenshotPath("wordlist_bad_settings.png")));
        view.SetHandler(nullptr);
    }
    // The profile and the font table are shared beyond this test, so both are reset for the tests
    // that run after it.
    common->DeleteValue(nullptr);
    SquFonts() = SquFontTable();
}

}  // namespace

/*
 * Drives the custom controls with synthetic events and reads back both their state and the pixels
 * they paint. The two button tests hover through Enter and Leave and count colours with PixelsOf,
 * without showing the widget. Header sharing is checked first as plain arithmetic, then on a shown
 * header with clicks and a drag. The last test moves focus between siblings in one form, so it has
 * to wait until that window is active.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include "desktop/ui/color_button.h"
#include "desktop/ui/header_control.h"
#include "desktop/ui/header_widths.h"
#include "desktop/ui/ime_edit.h"
#include "desktop/ui/label_button.h"
#include "foundation/ui/window_helpers.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

// Sends the event straight to the widget, so the real pointer need not move. The handler has run
// by the time sendEvent returns.
void Enter(QWidget* w) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// Pixels of exactly `colour` in the widget as it paints now.
int PixelsOf(QWidget* w, const QColor& colour) {
    // grab() renders a widget that was never shown. Antialiased edge pixels are blends and don't
    // match, so callers ask for a minimum count when a colour should be there and for exactly 0
    // when it should be gone.
    QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

TEST(LabelButton, PressShowsTheHoverColourAndReleaseItsOwnAgain) {
    TTntLabelButton label("リンク link");
    QFont f = label.font();
    // Large glyphs have strokes wide enough to contain pixels of the pure font colour; in small
    // text antialiasing could leave too few exact matches.
    f.setPointSize(28);
    label.setFont(f);
    label.adjustSize();
    QSignalSpy clicks(&label, &TTntLabelButton::Click);
    EXPECT_TRUE(label.font().underline());
    EXPECT_EQ(label.FontColor(), QColor(Qt::blue));

    Enter(&label);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label.ShownColor(), QColor(Qt::blue)) << "hovering alone changes no colour";
    EXPECT_EQ(PixelsOf(&label, Qt::magenta), 0);

    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    label.grab().save(QString::fromStdString(ScreenshotPath("label_button_pressed.png")));
    EXPECT_EQ(label.ShownColor(), QColor(Qt::magenta));
    EXPECT_GT(PixelsOf(&label, Qt::magenta), 20);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(label.ShownColor(), QColor(Qt::blue));
    EXPECT_GT(PixelsOf(&label, Qt::blue), 20);
    EXPECT_EQ(PixelsOf(&label, Qt::magenta), 0);
    EXPECT_EQ(clicks.count(), 1);

    Leave(&label);
    EXPECT_NE(label.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ColorButton, HoverShowsTheHoverColourAndLeavingTheBackColourAgain) {
    TColorButton button("色");
    button.resize(80, 30);
    button.SetBackColor(QColor(200, 10, 10));
    button.SetHoverColor(QColor(10, 200, 10));
    // 80 by 30 gives 2400 pixels, so a limit of 500 leaves ample room for the caption and the
    // border.
    EXPECT_GT(PixelsOf(&button, QColor(200, 10, 10)), 500);
    Enter(&button);
    button.grab().save(QString::fromStdString(ScreenshotPath("color_button_hover.png")));
    // BackColor() answers with the colour in effect, so it gives the hover colour while the
    // pointer is inside and the colour that was set once it has left.
    EXPECT_EQ(button.BackColor(), QColor(10, 200, 10));
    EXPECT_GT(PixelsOf(&button, QColor(10, 200, 10)), 500);
    EXPECT_EQ(PixelsOf(&button, QColor(200, 10, 10)), 0);
    Leave(&button);
    EXPECT_EQ(button.BackColor(), QColor(200, 10, 10));
    EXPECT_GT(PixelsOf(&button, QColor(200, 10, 10)), 500);
}

struct ShareCase {
    // Also becomes the suffix of the test name, so it must be unique and consist of letters,
    // digits or underscores.
    const char* name;
    // Each entry holds the width, the minimum, the maximum and the auto-size flag, in that order.
    std::vector<HeaderWidthLimits> sections;
    int client;
    std::vector<int> widths;
};

class HeaderSharing : public ::testing::TestWithParam<ShareCase> {};

TEST_P(HeaderSharing, FreeWidthGoesToTheAutoSizeSections) {
    EXPECT_EQ(ShareHeaderWidths(GetParam().sections, GetParam().client), GetParam().widths);
}

// Fixed sections are subtracted first and the auto-size ones split what is left: 151 - 50 = 101
// gives 51 and 50. With a maximum of 40, an equal share of 100 is cut to 40 and the other two
// split 260. Limits win over filling the client width: AllLimited uses only 50 of 1000, and
// NoRoomAtAll adds up to 205 in a client of 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderSharing,
    ::testing::Values(
        ShareCase{"NoneAutoSizeKeepTheirs", {{40, 0, 10000, false}, {60, 0, 10000, false}}, 300, {40, 60}},
        ShareCase{"RemainderToTheFirst", {{50, 0, 10000, false}, {0, 0, 10000, true}, {0, 0, 10000, true}}, 151, {50, 51, 50}},
        // The first is held at its maximum; the rest shares the remainder again.
        ShareCase{"MaximumTakesASectionOut",
                  {{30, 0, 40, true}, {0, 0, 10000, true}, {0, 0, 10000, true}},
                  300,
                  {40, 130, 130}},
        // Too little room: held at the minimum, the other one takes the rest.
        ShareCase{"MinimumTakesASectionOut", {{0, 0, 10000, true}, {0, 80, 10000, true}}, 100, {20, 80}},
        ShareCase{"AllLimited", {{0, 10, 20, true}, {0, 10, 30, true}}, 1000, {20, 30}},
        ShareCase{"NoRoomAtAll", {{200, 0, 10000, false}, {0, 5, 10000, true}}, 100, {200, 5}}),
    [](const ::testing::TestParamInfo<ShareCase>& info) { return std::string(info.param.name); });

TEST(HeaderControl, ClicksResizesAndSharingOnTheWidget) {
    TTntHeaderControl header;
    header.resize(300, 20);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header, kEventWaitMs));
    header.AddSection("語", 100);
    // This reference is used again after another section has been added, so AddSection must not
    // move the existing sections.
    TTntHeaderSection& quiet = header.AddSection("訳", 80);
    quiet.SetAllowClick(false);
    TTntHeaderSection& rest = header.AddSection("例", 0);
    rest.SetMaxWidth(500);
    rest.SetAutoSize(true);
    // The auto-size section takes what the others leave: 300 - 100 - 80 = 120.
    EXPECT_EQ(rest.Width(), 120);
    QSignalSpy clicks(&header, &TTntHeaderControl::SectionClick);
    QSignalSpy resizes(&header, &TTntHeaderControl::SectionResize);

    // The sections now start at 0, 100 and 180, so x = 50 hits the first one and x = 140 the one
    // that refuses clicks.
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(140, 10));
    ASSERT_EQ(clicks.count(), 1) << "the section without allow-click ignores the click";
    EXPECT_EQ(clicks[0][0].toInt(), 0);

    // Dragging the first divider to the right, past the maximum.
    header.Section(0).SetMaxWidth(130);
    // x = 100 is the border between the first two sections, so this press grabs the divider. The
    // move by 50 asks for a width of 150, which the maximum cuts to 130.
    QTest::mousePress(&header, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&header, QPoint(150, 10));
    EXPECT_EQ(header.Section(0).Width(), 130) << "full drag resizes at once, within the limits";
    QTest::mouseRelease(&header, Qt::LeftButton, {}, QPoint(150, 10));
    ASSERT_EQ(resizes.count(), 1);
    EXPECT_EQ(resizes[0][0].toInt(), 0);
    EXPECT_EQ(clicks.count(), 1) << "a drag is no click";

    header.resize(400, 20);
    header.grab().save(QString::fromStdString(ScreenshotPath("header_control.png")));
    EXPECT_EQ(rest.Width(), 400 - 130 - 80);
    quiet.SetMinWidth(200);
    EXPECT_EQ(quiet.Width(), 200) << "the width follows a new minimum";
    quiet.SetMaxWidth(50);
    EXPECT_EQ(quiet.MaxWidth(), 200) << "the maximum stays above the minimum";
}

TEST(ImeEdit, RegainsItsSelectionAndInputMethodStateAfterAFocusChange) {
    // The form is the parent of all three controls and deletes them when it goes out of scope.
    QWidget form;
    auto* edit = new TTntImeEdit(&form);
    auto* other = new QLineEdit(&form);
    edit->setText("abcdefgh");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kEventWaitMs));
    edit->setFocus();
    // Starts at index 2 and takes three characters: "cde".
    edit->setSelection(2, 3);
    SetImeOpen(edit, true);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(edit->hasSelectedText()) << "a one-line edit drops its selection on leaving";
    // Gives the input method the opposite state while the other field has the focus. Without this,
    // the open state seen later could simply be left over instead of restored.
    SetImeOpen(other, false);
    edit->setFocus(Qt::TabFocusReason);  // tabbing in would select everything
    EXPECT_EQ(edit->selectionStart(), 2);
    EXPECT_EQ(edit->selectedText(), "cde");
    EXPECT_TRUE(IsImeOpen(edit));

    edit->SetImeControl(false);
    other->setFocus();
    SetImeOpen(other, false);
    edit->setFocus();
    EXPECT_FALSE(IsImeOpen(edit)) << "without input-method control the state is left alone";

    auto* memo = new TTntImeMemo(&form);
    memo->setPlainText("one\ntwo");
    memo->show();
    memo->SetImeMode(TImeMode::Open);
    EXPECT_TRUE(memo->RememberedImeOpen()) << "the mode sets the first state";
    memo->setFocus();
    EXPECT_TRUE(IsImeOpen(memo));
    QTextCursor c = memo->textCursor();
    c.setPosition(1);
    // The line break counts as one position, so 1 to 6 runs from the "n" of "one" to the "w" of
    // "two" and covers a selection across lines.
    c.setPosition(6, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    other->setFocus();
    // A multi-line edit keeps its cursor when it loses the focus, so the selection is cleared by
    // hand. Otherwise the checks below would pass even if nothing were restored.
    memo->setTextCursor(QTextCursor(memo->document()));
    memo->setFocus();
    EXPECT_EQ(memo->textCursor().selectionStart(), 1);
    EXPECT_EQ(memo->textCursor().selectionEnd(), 6);
    SetImeOpen(nullptr, false);
}

}  // namespace

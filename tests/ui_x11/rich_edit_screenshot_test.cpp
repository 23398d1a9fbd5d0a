// The rich edit with Japanese text in the four formats and a background
// colour, on a real X server: the picture is saved for the eye, and what
// can be measured is checked - the face has every character, bold is
// heavier, underline and strike-out are lines at their heights, italic
// differs from upright, the background shows its colour.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRawFont>
#include <QTest>
#include <QTextEdit>

#include "editing/ui/rich_edit_helper.h"
#include "foundation/ui/window_helpers.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

constexpr char16_t kWord[] = u"日本語";  // each run is this word
constexpr int kRuns = 6;                 // normal, bold, italic, underline, strike-out, background
constexpr uint32_t kBack = 0x0000E0FF;   // 0x00BBGGRR: an orange

struct RunBox {
    int left;
    int right;
    int top;
    int bottom;
};

RunBox BoxOf(QTextEdit& edit, int run) {
    QTextCursor c(edit.document());
    c.setPosition(run * 4);
    QRect a = edit.cursorRect(c);
    c.setPosition(run * 4 + 3);
    QRect b = edit.cursorRect(c);
    return {a.x() + 1, b.x() - 1, a.top(), a.bottom()};
}

int Dark(const QImage& image, const RunBox& r) {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// Rows (relative to the run's top) that are dark over nearly all the run.
std::vector<int> LineRows(const QImage& image, const RunBox& r) {
    std::vector<int> rows;
    for (int y = r.top; y <= r.bottom; ++y) {
        int dark = 0;
        for (int x = r.left; x <= r.right; ++x) dark += qGray(image.pixel(x, y)) < 128;
        if (dark >= (r.right - r.left + 1) * 95 / 100) rows.push_back(y - r.top);
    }
    return rows;
}

QImage Cut(const QImage& image, const RunBox& r) {
    return image.copy(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

TEST(RichEditScreenshot, JapaneseTextInTheFourFormats) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server (DISPLAY)";
    QTextEdit edit;
    edit.setFont(InterfaceFont(20));
    edit.resize(760, 120);
    QString text;
    for (int i = 0; i < kRuns; ++i) text += QU(kWord) + (i + 1 < kRuns ? " " : "");
    edit.setPlainText(text);
    TRichEditHelper h(&edit);
    h.SetSel(4, 7);
    h.ToggleBold();
    h.SetSel(8, 11);
    h.ToggleItalic();
    h.SetSel(12, 15);
    h.ToggleUnderline();
    h.SetSel(16, 19);
    h.ToggleStrikeOut();
    h.SetSel(20, 23);
    h.SetBackColor(kBack);
    h.SetSel(0, 0);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit, kEventWaitMs));
    QRawFont raw = QRawFont::fromFont(edit.font());
    for (QChar c : QU(kWord)) EXPECT_TRUE(raw.supportsCharacter(c)) << raw.familyName().toStdString();

    QImage shot = edit.viewport()->grab().toImage();
    ASSERT_TRUE(edit.grab().save(QString::fromStdString(ScreenshotPath("rich_edit_formats_ja.png"))));
    RunBox normal = BoxOf(edit, 0), bold = BoxOf(edit, 1), italic = BoxOf(edit, 2), under = BoxOf(edit, 3),
           strike = BoxOf(edit, 4), back = BoxOf(edit, 5);
    const int height = normal.bottom - normal.top + 1;
    EXPECT_GT(Dark(shot, bold), Dark(shot, normal) * 11 / 10) << "bold is heavier";
    EXPECT_TRUE(LineRows(shot, normal).empty());
    std::vector<int> u = LineRows(shot, under), s = LineRows(shot, strike);
    ASSERT_FALSE(u.empty()) << "an underline";
    ASSERT_FALSE(s.empty()) << "a strike-out line";
    EXPECT_GT(u.front(), height * 2 / 3) << "the underline is low";
    EXPECT_GT(s.front(), height / 4) << "the strike-out line is in the middle";
    EXPECT_LT(s.back(), height * 3 / 4);
    EXPECT_NE(Cut(shot, italic), Cut(shot, normal).copy(0, 0, italic.right - italic.left + 1, height))
        << "italic is slanted";
    int back_pixels = 0;
    for (int y = back.top; y <= back.bottom; ++y)
        for (int x = back.left; x <= back.right; ++x) back_pixels += shot.pixelColor(x, y) == QColor(0xFF, 0xE0, 0x00);
    EXPECT_GT(back_pixels, (back.right - back.left) * height / 3);
}

}  // namespace

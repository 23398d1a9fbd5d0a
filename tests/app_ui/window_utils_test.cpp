/*
 * Checks the desktop helpers for widgets: Ctrl+Backspace word deletion in three kinds of edit,
 * then window opacity, menus, dropped files, image resources, the UI font count and the foreground
 * window. The deletion cases are a table, and each row runs against all three controls. The
 * foreground test swaps the global desktop for a fake and must put it back before the fake goes
 * out of scope.
 */
#include "desktop/ui/window_utils.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

#include "desktop/ui/edit_keys.h"
#include "platform/desktop.h"
#include "platform/desktop_fake.h"
#include "ui_support/ui_env.h"

#include <filesystem>
#include <fstream>

namespace {

struct WordCase {
    const char16_t* before;
    int caret;
    const char16_t* after;
};

class CtrlBackspace : public ::testing::TestWithParam<WordCase> {};

// The keys are installed on `control`, but the press goes to `focus_target`. The two differ for an
// editable combo box, whose inner line edit is what receives typing.
void Delete(QWidget* control, QWidget* focus_target) {
    InstallEditKeys(control);
    QTest::keyClick(focus_target, Qt::Key_Backspace, Qt::ControlModifier);
}

TEST_P(CtrlBackspace, DeletesTheRunBeforeTheCaretInEveryKindOfEdit) {
    const WordCase& c = GetParam();
    QLineEdit line(QU(c.before));
    line.setCursorPosition(c.caret);
    Delete(&line, &line);
    EXPECT_EQ(line.text(), QU(c.after));

    QComboBox combo;
    combo.setEditable(true);
    combo.setEditText(QU(c.before));
    combo.lineEdit()->setCursorPosition(c.caret);
    Delete(&combo, combo.lineEdit());
    EXPECT_EQ(combo.currentText(), QU(c.after));

    QPlainTextEdit memo(QU(c.before));
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(c.caret);
    memo.setTextCursor(cursor);
    Delete(&memo, &memo);
    EXPECT_EQ(memo.toPlainText(), QU(c.after));
}

// One press removes one run of like characters. In "foo bar" with the caret at 7 only "bar" goes
// and the space stays; in "foo " the space alone goes; in "a, b" with the caret at 2 only the
// comma goes. The apostrophe counts as part of a word, so "don't" goes whole.
INSTANTIATE_TEST_SUITE_P(Texts, CtrlBackspace, ::testing::Values(
    WordCase{u"foo bar", 7, u"foo "},
    WordCase{u"foo ", 4, u"foo"},
    WordCase{u"foo", 0, u"foo"},                       // at the start: nothing, still consumed
    WordCase{u"ab コーヒー", 7, u"ab "},                // the prolonged sound mark is a word character
    WordCase{u"don't stop", 5, u" stop"},
    WordCase{u"a, b", 2, u"a b"}));

TEST(CtrlBackspaceKey, OtherKeysAreLeftAloneAndTheKeyIsConsumed) {
    QLineEdit edit("foo bar");
    // Selects the two letters "oo", so deleting the selection leaves "f bar" and no further word
    // is taken.
    edit.setSelection(1, 2);
    int key = kKeyCtrlBackspace;
    DeleteWordBeforeCaret(&edit, key);
    EXPECT_EQ(edit.text(), "f bar");  // a selection goes first
    EXPECT_EQ(key, 0);
    // A key the function does not handle keeps its value; a handled one is set to 0.
    key = 'x';
    DeleteWordBeforeCaret(&edit, key);
    EXPECT_EQ(key, 'x');
    EXPECT_EQ(edit.text(), "f bar");
}

TEST(WindowUtils, AlphaMenusDropsAndImages) {
    QWidget w;
    SetWindowAlpha(&w, 255);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
    SetWindowAlpha(&w, 128);
    EXPECT_NEAR(w.windowOpacity(), 128 / 255.0, 0.01);
    // A value above 255 gives a fully opaque window and does not wrap round to 0.
    SetWindowAlpha(&w, 256);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);

    TNMenu menu({{101, u"開く(&O)"}, {0, u"-"}, {102, u"閉じる"}});
    ASSERT_EQ(menu.Menu()->actions().size(), 3);
    EXPECT_TRUE(menu.Menu()->actions()[1]->isSeparator());
    ASSERT_NE(menu.FindCommand(102), nullptr);
    EXPECT_EQ(menu.FindCommand(102)->text(), QU(u"閉じる"));
    EXPECT_EQ(menu.FindCommand(7), nullptr);

    QMimeData data;
    // The web address in the middle is left out, so three URLs give two files, and the `%20` form
    // of a blank does not show in the path.
    data.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("https://x.example/"), QUrl::fromLocalFile("/tmp/c")});
    auto files = GetDroppedFiles(&data);
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->Count(), 2);
    EXPECT_EQ(QString::fromUtf16(files->Text(0)), "/tmp/a b.txt");
    QMimeData none;
    // Data without files gives null, not an empty list, so callers have to test the pointer.
    EXPECT_EQ(GetDroppedFiles(&none), nullptr);

    EXPECT_TRUE(LoadImageResource(4242).isEmpty());
    std::filesystem::create_directories(TempHome::Root() + "/bin/images");
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the next line reads them. Four bytes are no complete image: the loader hands back the raw
    // content.
    std::ofstream(TempHome::Root() + "/bin/images/4243.png") << "\x89PNG";
    EXPECT_EQ(LoadImageResource(4243), QByteArray("\x89PNG"));
    EXPECT_EQ(UIFontUsers(), 0);
    AcquireUIFont();
    ReleaseUIFont();
    EXPECT_EQ(UIFontUsers(), 0);
    EXPECT_GT(GetUILineHeight(), 2);
}

}  // namespace

namespace {

TEST(WindowUtils, TheForegroundWindowComesFromTheDesktopLayer) {
    FakeDesktop desktop;
    SetDesktop(&desktop);
    DesktopWindow other = desktop.AddWindow(u"another program", 4242, DesktopRect{0, 0, 100, 100});
    desktop.SetForeground(other);
    EXPECT_EQ(GetTopLevelForegroundWindow(), other);
    // `desktop` lives in this function, so the global pointer has to let go of it before the
    // return.
    SetDesktop(nullptr);
}

}  // namespace

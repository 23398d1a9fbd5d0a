/*
 * Reads from and writes to Qt edit controls through file objects. A seam wraps the widget; an
 * input file gives the selected text line by line, and an output file collects what is written and
 * puts it in place of the selection when closed. The seam may outlive its widget, and the files
 * then answer -1.
 */
#include "editing/ui/edit_control_seam.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <vector>

#include "foundation/edit_control_file.h"
#include "ui_support/ui_env.h"

namespace {

// Stops at an answer below zero, so an answer of 0 still adds a line.
std::vector<std::u16string> Lines(TIFile& file) {
    std::vector<std::u16string> lines;
    std::u16string line;
    while (file.ReadLine(line) >= 0) lines.push_back(line);
    return lines;
}

TEST(EditControlFiles, InputReadsTheSelectedLines) {
    QPlainTextEdit memo;
    memo.setPlainText("one\ntwo\nthree");
    TEditControlSeam seam(&memo);
    TEditIFile in;
    EXPECT_EQ(in.Open(&seam), -1) << "nothing selected";
    QTextCursor c = memo.textCursor();
    // Positions 2 to 9 run from the e of one to the t of three, which cuts the first and the last
    // line short.
    c.setPosition(2);
    c.setPosition(9, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    ASSERT_EQ(in.Open(&seam), 0);
    EXPECT_TRUE(in.CrLf());
    EXPECT_EQ(std::u16string(in.FileName()), u"Edit Control");
    EXPECT_EQ(Lines(in), (std::vector<std::u16string>{u"e", u"two", u"t"}));

    QTextEdit rich;
    rich.setPlainText(QU(u"日本\n語"));
    rich.selectAll();
    TEditControlSeam rich_seam(&rich);
    TRichEditIFile rich_in;
    ASSERT_EQ(rich_in.Open(&rich_seam), 0);
    EXPECT_EQ(Lines(rich_in), (std::vector<std::u16string>{u"日本", u"語"}));
}

TEST(EditControlFiles, OutputInsertsAtTheSelectionAndCreateEmptiesFirst) {
    QPlainTextEdit memo;
    memo.setPlainText("head tail");
    QTextCursor c = memo.textCursor();
    c.setPosition(5);
    c.setPosition(9, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    TEditControlSeam seam(&memo);
    TEditOFile out;
    ASSERT_EQ(out.Open(&seam), 0);
    out.WriteLine(u"new");
    out.Write(u"end");
    EXPECT_EQ(memo.toPlainText(), "head tail") << "nothing before the flush";
    ASSERT_EQ(out.Close(), 0);
    EXPECT_EQ(memo.toPlainText(), "head new\nend");
    // 5 for "head ", 3 for new, 1 for the line break and 3 for end: the caret stands after the
    // inserted text.
    EXPECT_EQ(memo.textCursor().position(), 12);

    QLineEdit line;
    line.setText("old");
    TEditControlSeam line_seam(&line);
    TEditOFile fresh;
    ASSERT_EQ(fresh.Create(&line_seam), 0);
    // Create empties the control at once, before anything is written or closed.
    EXPECT_TRUE(line.text().isEmpty());
    fresh.Write(u"new");
    ASSERT_EQ(fresh.Close(), 0);
    EXPECT_EQ(line.text(), "new");
}

TEST(EditControlFiles, ADeletedWidgetAnswersMinusOne) {
    auto* memo = new QPlainTextEdit;
    memo->setPlainText("text");
    memo->selectAll();
    TEditControlSeam seam(memo);
    // Opened while the widget still exists, so Close is the first call that can find it gone.
    TEditOFile open_before;
    ASSERT_EQ(open_before.Open(&seam), 0);
    open_before.Write(u"lost");
    delete memo;
    EXPECT_FALSE(seam.Exists());
    EXPECT_EQ(open_before.Close(), -1) << "the text had nowhere to go";
    TEditOFile out;
    EXPECT_EQ(out.Open(&seam), -1);
    EXPECT_EQ(out.Create(&seam), -1);
    TEditIFile in;
    EXPECT_EQ(in.Open(&seam), -1);
    EXPECT_TRUE(in.Error());
}

}  // namespace

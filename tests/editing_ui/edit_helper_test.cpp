/*
 * Drives the edit helpers over several kinds of Qt control to show that words, lines, searches and
 * sentences come out the same on each. Typed tests run one body per control type: the one-line
 * cases on five kinds, the multi-line cases on the two document widgets. A test sets the caret or
 * selection with SetSel, calls one operation and reads the result back through GetSel or the text
 * it returns. Positions count characters from 0, with a line break as one.
 */
#include "editing/ui/edit_file_helper.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "desktop/ui/ime_edit.h"
#include "edit_test_util.h"

namespace {

// ---- One line, on every kind of edit ----

template <class W>
class OneLineWords : public ::testing::Test {};
using EditKinds = ::testing::Types<QLineEdit, QPlainTextEdit, QTextEdit, TTntImeEdit, TTntImeMemo>;
TYPED_TEST_SUITE(OneLineWords, EditKinds);

// "alpha beta gamma": alpha 0-5, beta 6-10, gamma 11-16.
struct Selection {
    int start;
    // One past the last character: beta, 6-10, is the characters 6 to 9. A bare caret has start
    // equal to end.
    int end;
};

// Runs one step on a fresh control with nothing selected and returns the selection it leaves, so
// the cases cannot influence each other.
template <class W>
Selection After(const std::function<void(TEditFileHelper&)>& step, int caret) {
    auto edit = MakeEdit<W>(u"alpha beta gamma");
    TEditFileHelper h(edit.get());
    h.SetSel(caret, caret);
    step(h);
    Selection s{};
    h.GetSel(&s.start, &s.end);
    return s;
}

TYPED_TEST(OneLineWords, PrevWordTakesTheWordStartingAtOrBeforeTheCaret) {
    struct Case {
        int caret;
        Selection selected;
    } cases[] = {{6, {6, 10}},   // exactly at a word's start: that word
                 {8, {6, 10}},   // inside it: its start
                 {5, {0, 5}},    // in the gap after a word
                 {16, {11, 16}}};
    for (const Case& c : cases) {
        Selection s = After<TypeParam>([](TEditFileHelper& h) { EXPECT_TRUE(h.PrevWord(true)); }, c.caret);
        EXPECT_EQ(s.start, c.selected.start) << c.caret;
        EXPECT_EQ(s.end, c.selected.end) << c.caret;
    }
    // With false the caret goes to the word's start without selecting: from 8, inside beta, to 6.
    Selection moved = After<TypeParam>([](TEditFileHelper& h) { h.PrevWord(false); }, 8);
    EXPECT_EQ(moved.start, 6);
    EXPECT_EQ(moved.end, 6);
}

TYPED_TEST(OneLineWords, NextWordMovesPastTheCaretsWordAndNotPastTheEnd) {
    // From 7, inside beta, the next word is gamma at 11; from the gap at 5 it is beta itself, at
    // 6.
    Selection inside = After<TypeParam>([](TEditFileHelper& h) { h.NextWord(true); }, 7);
    EXPECT_EQ(inside.start, 11);
    EXPECT_EQ(inside.end, 16);
    Selection gap = After<TypeParam>([](TEditFileHelper& h) { h.NextWord(false); }, 5);
    EXPECT_EQ(gap.start, 6);
    EXPECT_EQ(gap.end, 6);
    Selection last = After<TypeParam>([](TEditFileHelper& h) { h.NextWord(true); }, 13);
    EXPECT_EQ(last.start, 13) << "no word follows: nothing changes";
    EXPECT_EQ(last.end, 13);
}

TYPED_TEST(OneLineWords, SelectWordAtCaretSelectsFromTheNextWordCharacterToTheWordsEnd) {
    Selection gap = After<TypeParam>([](TEditFileHelper& h) { h.SelectWordAtCaret(); }, 5);
    EXPECT_EQ(gap.start, 6);
    EXPECT_EQ(gap.end, 10);
    // The selection begins at the caret and not at the word's start: from 8 it is 8-10, where
    // PrevWord would give 6-10.
    Selection inside = After<TypeParam>([](TEditFileHelper& h) { h.SelectWordAtCaret(); }, 8);
    EXPECT_EQ(inside.start, 8);
    EXPECT_EQ(inside.end, 10);
}

TYPED_TEST(OneLineWords, FindTextOnTheStartLineOnlyFromTheColumn) {
    auto edit = MakeEdit<TypeParam>(u"cat dog cat");
    TEditFileHelper h(edit.get());
    SubstringMatcher cat(u"cat");
    // The cat at 0 starts before column 1, so the one at 8 is found.
    ASSERT_EQ(h.FindText(cat, 1), 1);
    int s = 0, e = 0;
    h.GetSel(&s, &e);
    EXPECT_EQ(s, 8);
    EXPECT_EQ(e, 11);
    // No cat starts at or after column 9, and the search does not wrap round to the beginning.
    EXPECT_EQ(h.FindText(cat, 9), 0);
    SubstringMatcher dog(u"dog");
    // The column alone decides where the search starts: the selection still stands at 8, yet dog
    // is found at 4.
    ASSERT_EQ(h.FindText(dog, 0), 1);
    EXPECT_EQ(h.GetSelStart(), 4);
}

TYPED_TEST(OneLineWords, GetSelTextNeedsRoomForTheNul) {
    auto edit = MakeEdit<TypeParam>(u"alpha beta");
    TEditHelper<TypeParam> h(edit.get());
    h.SetSel(6, 10);
    char16_t buffer[8] = u"xxxxxxx";
    // beta takes 4 characters and its NUL a fifth. With room for 4 the call is refused and the
    // buffer stays as it was, not filled with a shortened text.
    EXPECT_FALSE(h.GetSelText(buffer, 4));
    EXPECT_EQ(buffer[0], u'x');
    ASSERT_TRUE(h.GetSelText(buffer, 5));
    EXPECT_EQ(std::u16string(buffer), u"beta");
}

// ---- Several lines, on the memo and the rich edit ----

template <class W>
class MultiLine : public ::testing::Test {};
using DocumentKinds = ::testing::Types<QPlainTextEdit, QTextEdit>;
TYPED_TEST_SUITE(MultiLine, DocumentKinds);

TYPED_TEST(MultiLine, LinesAndPositionsCountABreakAsOne) {
    auto edit = MakeEdit<TypeParam>(u"first\n  second\nthird");
    TEditFileHelper h(edit.get());
    EXPECT_EQ(h.GetLineCount(), 3);
    EXPECT_EQ(h.LineIndex(1), 6);
    EXPECT_EQ(h.LineIndex(3), -1);
    // 14 is the break after second; a break belongs to the line it ends.
    EXPECT_EQ(h.LineFromChar(14), 1);
    EXPECT_EQ(h.LineLength(1), 8);
    __tnstrW text;
    EXPECT_EQ(h.GetLineText(1, text, 5, false, 0), 1);
    EXPECT_EQ(U8(text.ToWideString()), "  second\nthird");
    EXPECT_EQ(h.GetLineText(1, text, 0, true, 8), -1) << "no character at index 8 of line 1";
    char16_t small[4];
    // Room for three characters and the NUL. GetLine still fills in what fits and answers false
    // because the line was cut.
    EXPECT_FALSE(h.GetLine(small, 4, 0));
    EXPECT_EQ(std::u16string(small), u"fir");
    h.SetSel(3, 9);
    EXPECT_EQ(U8(h.SelectedText()), "st\n  s");
    h.SetSel(-1, 0);
    int s = 0, e = 0;
    h.GetSel(&s, &e);
    EXPECT_EQ(s, 9) << "a start of -1 drops the selection and keeps the caret";
    EXPECT_EQ(e, 9);
    // An end of -1 reaches to the end of the text.
    h.SetSel(2, -1);
    EXPECT_EQ(U8(h.SelectedText()), "rst\n  second\nthird");
}

TYPED_TEST(MultiLine, WordsAcrossLines) {
    auto edit = MakeEdit<TypeParam>(u"first\n  second");
    TEditFileHelper h(edit.get());
    h.SetSel(7, 7);  // in the blanks before "second"
    ASSERT_TRUE(h.PrevWord(true));
    int s = 0, e = 0;
    h.GetSel(&s, &e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 5);
    h.SetSel(2, 2);
    h.NextWord(true);
    h.GetSel(&s, &e);
    EXPECT_EQ(s, 8);
    EXPECT_EQ(e, 14);
    auto leading = MakeEdit<TypeParam>(u"  x");
    TEditFileHelper blank(leading.get());
    blank.SetSel(1, 1);
    EXPECT_FALSE(blank.PrevWord(true)) << "before the first word of the first line";
}

TYPED_TEST(MultiLine, FindTextGoesOnToLaterLinesFromTheirStart) {
    auto edit = MakeEdit<TypeParam>(u"cat x\ndog cat");
    TEditFileHelper h(edit.get());
    SubstringMatcher cat(u"cat");
    ASSERT_EQ(h.FindText(cat, 1), 1);
    int s = 0, e = 0;
    h.GetSel(&s, &e);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(e, 13);
}

TYPED_TEST(MultiLine, CaretWordOverTwoLinesAsTheWordEditDialogAsks) {
    auto edit = MakeEdit<TypeParam>(u"the quick brown\nfox jumps. Over it");
    TEditFileHelper h(edit.get());
    OneProcGroup group;
    h.SetSel(6, 6);  // on "quick"
    __tnstrW text;
    int word = -1, caret = -1, length = 0;
    ASSERT_TRUE(h.GetCaretWord(text, 0xA0064, 1, &word, &caret, &group, &length));
    // Extended over the following line up to the sentence end.
    EXPECT_EQ(U8(text.ToWideString()), "the quick brown\nfox jumps.");
    // quick begins at index 4 of the returned text, and the caret at 6 is 2 characters into it.
    // The length of 26 is 15 for the first line, 1 for the break and 10 for "fox jumps.".
    EXPECT_EQ(word, 4);
    EXPECT_EQ(caret, 2);
    EXPECT_EQ(length, 26);

    // Flags 0: no extension, no extra line; the context still starts a
    // word or two before.
    ASSERT_TRUE(h.GetCaretWord(text, 0, 0, &word, &caret, &group, &length));
    EXPECT_EQ(U8(text.ToWideString()), "the quick");
    EXPECT_EQ(word, 4);

    h.SetSel(15, 15);  // the end of the first line: no character there
    EXPECT_FALSE(h.GetCaretWord(text, 0, 0, &word, &caret, &group, &length));
    EXPECT_FALSE(h.GetCaretWord(text, 0, 0, &word, &caret, nullptr, &length)) << "no group, no processor";

    h.SetSel(4, 9);
    // With a selection the text is just the selected part, so the word index is 0 and the length
    // is -1. No group is needed in this case, whereas the call above fails without one.
    ASSERT_TRUE(h.GetCaretWord(text, 0xA0064, 1, &word, &caret, nullptr, &length));
    EXPECT_EQ(U8(text.ToWideString()), "quick");
    EXPECT_EQ(word, 0);
    EXPECT_EQ(length, -1);
}

TYPED_TEST(MultiLine, SentenceAtCaretAcrossLines) {
    auto edit = MakeEdit<TypeParam>(u"He came home. It was\nlate and dark. Then");
    TEditFileHelper h(edit.get());
    OneProcGroup group;
    // The first line has 20 characters and its break is at 20, so late begins at 21.
    h.SetSel(21 + 2, 21 + 2);  // in "late"
    __tnstrW sentence;
    int position = -1;
    ASSERT_TRUE(h.GetSentenceAtCaret(sentence, &position, &group));
    // The line break comes back as a blank, which keeps the positions aligned: "It was " is 7
    // characters, so late starts at 7.
    EXPECT_EQ(U8(sentence.ToWideString()), "It was late and dark.");
    EXPECT_EQ(position, 7) << "the start of the word under the caret";
}

TEST(EditHelper, DeletedControlLeavesTheHelperHarmless) {
    auto edit = MakeEdit<QTextEdit>(u"text");
    TEditFileHelper h(edit.get());
    // The helper outlives its control from here on. Calls that change something do nothing, and
    // queries answer 0, -1 or an empty text; SaveFile fails and still sets its error code.
    edit.reset();
    EXPECT_FALSE(h.IsValid());
    h.SetSel(0, 2);
    h.NextWord(true);
    h.ReplaceSel(u"x");
    EXPECT_EQ(h.GetLineCount(), 0);
    EXPECT_EQ(h.LineIndex(0), -1);
    EXPECT_TRUE(h.SelectedText().empty());
    int error = 0;
    EXPECT_FALSE(h.SaveFile(u"/tmp/never", &error));
    EXPECT_EQ(error, 2);
}

}  // namespace

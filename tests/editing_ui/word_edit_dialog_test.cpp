/*
 * Drives the real edit dialog through its widgets, key events and drops, and checks the texts, the
 * result code and the boxes it opens. Each test builds the dialog over a record it owns, acts on
 * fields found by object name, and closes it with done(). A refusal or a question blocks in a
 * modal loop, so those calls run inside AnswerBoxes, which presses the buttons from a timer. Tests
 * that changed a text mostly close with kEditResultDelete, because cancelling would ask about the
 * change. Settings live in the application profile, which the dialogs and tests share.
 */
#include "editing/ui/word_edit_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "editing_ui/word_edit_test_util.h"
#include "foundation/message_texts.h"
#include "foundation/ui/screens.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"

namespace {

QString Res(uint32_t id) { return QString::fromUtf16(GetResText(id)); }

// Keeps the record and the dialog over it together. `own` is declared before `dialog`, so it is
// built first and destroyed last, and the pointer handed to SetRecord stays valid for the dialog's
// whole life. After an OK the tests read the edited texts back from `own`.
struct Shown {
    OwnRecord own;
    TJEditDialog dialog;
    Shown(int state, MultiQarn* group = nullptr, const char16_t* word = u"apple", const char16_t* japa = u"fruit")
        : own(word, japa), dialog(nullptr, nullptr, group) {
        dialog.Setup(state, false, 0);
        dialog.SetRecord(&own.record);
        dialog.show();
    }
    // Finds a field by object name and widget type; a wrong name or the other type gives null. The
    // word and keyword are single lines, the translation and example are memos.
    QLineEdit* Line(const char* name) { return dialog.findChild<QLineEdit*>(name); }
    QPlainTextEdit* Memo(const char* name) { return dialog.findChild<QPlainTextEdit*>(name); }
};

// Writes to the profile shared by the whole process, so a value set here outlives the test that
// set it.
void SetJEdit(const char16_t* name, int value) { AppProfile().WriteInteger(u"JEdit", name, value); }

TEST(WordEditDialog, CaptionsAndDeleteFollowTheState) {
    for (int state : {0, 1}) {
        Shown s(state);
        // The second half of the title follows the state, with the ids in reverse order: state 0
        // takes 0x100002D2 and state 1 takes 0x100002D1.
        EXPECT_EQ(s.dialog.windowTitle(), Res(0x100002D0) + " : " + Res(state == 0 ? 0x100002D2 : 0x100002D1));
        EXPECT_EQ(s.dialog.findChild<QPushButton*>("btnDelete")->isVisible(), state == 1);
        EXPECT_EQ(s.Line("edWord")->text(), "apple");
        EXPECT_EQ(s.Memo("edJapa")->toPlainText(), "fruit");
        // Asks the dialog for its own focus child, which is known even when the window system has
        // not activated the window.
        EXPECT_EQ(s.dialog.focusWidget(), s.Memo("edJapa"));
        // Without a group there is no dictionary to choose.
        EXPECT_FALSE(s.dialog.findChild<QComboBox*>("cbDic")->isVisible());
        // Nothing was edited, so cancelling opens no question that would block the loop.
        s.dialog.done(QDialog::Rejected);
    }
}

TEST(WordEditDialog, TheKeyTableEditsTheTexts) {
    // Has to come before the first key command, so that the regular expression library is looked
    // for in the build's binary folder.
    UseBuiltRegex regex;
    const QString link = QString::fromUtf8("<a href=\"http://old.example\">old text</a>");
    struct Case {
        const char* name;
        const char* field;
        QString text;
        // Positions count characters of the raw text, tags included. In "x <b>bold</b> y" the
        // range 2 to 13 covers both tags, and the command then removes them. In "one apple two"
        // the caret at 6 stands inside "apple", and the whole word is wrapped.
        int selStart, selEnd;  // equal: the caret
        int key;
        Qt::KeyboardModifiers mods;
        QString clipboard;
        QString expected;
        // Tells where typing would go on. For "a  b" with the caret at 2 the result is "a <b></b>
        // b" and 5 lies just behind "<b>", between the two tags. Only the memo branch below checks
        // it.
        int caret;  // -1: not checked
    } cases[] = {
        {"bold inside a word", "edJapa", "one apple two", 6, 6, Qt::Key_B, Qt::ControlModifier, {},
         "one <b>apple</b> two", -1},
        {"bold between blanks", "edJapa", "a  b", 2, 2, Qt::Key_B, Qt::ControlModifier, {}, "a <b></b> b", 5},
        {"bold on a tagged selection", "edExp", "x <b>bold</b> y", 2, 13, Qt::Key_B, Qt::ControlModifier, {},
         "x bold y", -1},
        {"underline a word", "edExp", "word", 0, 0, Qt::Key_U, Qt::ControlModifier, {}, "<u>word</u>", -1},
        {"highlight", "edJapa", "use", 0, 3, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, {},
         QString::fromUtf8("<bx title=\"用例\" bgcolor=\"#ffff00\">use</bx>"), -1},
        {"example tag off", "edJapa", "<ex k=\"1\">e.g.</ex>", 0, 19, Qt::Key_X,
         Qt::ControlModifier | Qt::ShiftModifier, {}, "e.g.", -1},
        {"a URL over a link", "edJapa", link, 0, static_cast<int>(link.size()), Qt::Key_E, Qt::ControlModifier,
         "https://new.example/p", "<a href=\"https://new.example/p\">old text</a>", -1},
        {"a URL over plain text", "edPron", "see", 0, 3, Qt::Key_E, Qt::ControlModifier, "http://h.example",
         "<a href=\"http://h.example\">see</a>", -1},
        {"a plain word", "edExp", "", 0, 0, Qt::Key_E, Qt::ControlModifier, "plain", "plain", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown s(1);
        // Rows without a clipboard text leave the clipboard as it was; none of them uses Ctrl+E,
        // the command whose rows supply one.
        if (!c.clipboard.isEmpty()) QGuiApplication::clipboard()->setText(c.clipboard);
        QWidget* field = s.dialog.findChild<QWidget*>(c.field);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            memo->setPlainText(c.text);
            // textCursor() gives a copy, so the selection takes effect only with setTextCursor.
            // The first setPosition sets the anchor and the second moves just the caret; equal
            // values leave no selection.
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(c.selStart);
            cursor.setPosition(c.selEnd, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
        } else {
            auto* line = static_cast<QLineEdit*>(field);
            line->setText(c.text);
            // QLineEdit wants a start and a length, not an end.
            line->setSelection(c.selStart, c.selEnd - c.selStart);
        }
        // The key goes to the field itself, as it would when the field has the focus.
        QTest::keyClick(field, static_cast<Qt::Key>(c.key), c.mods);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            EXPECT_EQ(memo->toPlainText(), c.expected);
            if (c.caret >= 0) {
                EXPECT_EQ(memo->textCursor().position(), c.caret);
            }
        } else {
            EXPECT_EQ(static_cast<QLineEdit*>(field)->text(), c.expected);
        }
        // An edit command must not close the dialog as a side effect.
        EXPECT_TRUE(s.dialog.isVisible());
        s.dialog.done(kEditResultDelete);
    }
}

TEST(WordEditDialog, CtrlBackspaceTakesTheBlankThenTheHyphenatedWord) {
    // One single-line field and one memo, since the two widget classes have separate key handling
    // in Qt and must behave alike here.
    for (const char* name : {"edWord", "edExp"}) {
        SCOPED_TRACE(name);
        Shown s(1);
        QWidget* field = s.dialog.findChild<QWidget*>(name);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
            memo->setPlainText("a well-known ");
            // setPlainText leaves the caret at the start, while setText on a line edit puts it at
            // the end, so only the memo needs moving.
            memo->moveCursor(QTextCursor::End);
        } else {
            static_cast<QLineEdit*>(field)->setText("a well-known ");
        }
        auto text = [&] {
            auto* memo = qobject_cast<QPlainTextEdit*>(field);
            return memo ? memo->toPlainText() : static_cast<QLineEdit*>(field)->text();
        };
        // The first press takes just the trailing blank. The second takes "well-known" as one
        // word, hyphen included, and leaves the blank before it, giving "a ".
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(text(), "a well-known");
        QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(text(), "a ");
        s.dialog.done(kEditResultDelete);
    }
}

TEST(WordEditDialog, WantReturnsDecidesWhatEnterDoes) {
    {
        SetJEdit(u"WantReturns", 0);
        Shown s(1);
        QPlainTextEdit* japa = s.Memo("edJapa");
        QTest::keyClick(japa, Qt::Key_Return);
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.result(), kEditResultOk);
        // The translation is still "fruit": the Enter that accepted the dialog did not also put a
        // line break into the text.
        EXPECT_EQ(s.own.entry.translation.view(), u"fruit");
    }
    {
        SetJEdit(u"WantReturns", 1);
        Shown s(1);
        QPlainTextEdit* japa = s.Memo("edJapa");
        // Without this the break and "red" would land in front of "fruit".
        japa->moveCursor(QTextCursor::End);
        QTest::keyClick(japa, Qt::Key_Return);
        QTest::keyClicks(japa, "red");
        EXPECT_TRUE(s.dialog.isVisible());
        // With WantReturns on, a plain Enter is text, so Ctrl+Enter is the key that accepts.
        QTest::keyClick(japa, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.result(), kEditResultOk);
        EXPECT_EQ(s.own.entry.translation.view(), u"fruit\nred");
    }
    // Puts the setting back to 0 for the tests that follow in the same process.
    SetJEdit(u"WantReturns", 0);
}

TEST(WordEditDialog, CancelAsksOnlyWhenATextChanged) {
    {
        // The level and the memory mark do not count.
        Shown s(1);
        s.dialog.findChild<QComboBox*>("cbLevel")->setCurrentIndex(5);
        // The answer would be No, which keeps the dialog open, so a question asked by mistake
        // shows both in the count and in the visibility check.
        int asked = AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::No); },
                                [&] { s.dialog.done(QDialog::Rejected); });
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(s.dialog.isVisible());
    }
    {
        Shown s(1);
        s.Memo("edExp")->setPlainText("typed");
        int asked = 0;
        // No means go on editing: the dialog stays open and the next cancel asks again. Yes gives
        // up the typed text and closes.
        asked += AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::No); },
                             [&] { s.dialog.done(QDialog::Rejected); });
        EXPECT_TRUE(s.dialog.isVisible());
        asked += AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::Yes); },
                             [&] { s.dialog.done(QDialog::Rejected); });
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(s.dialog.isVisible());
    }
}

TEST(WordEditDialog, RefusedOkKeepsEveryField) {
    Shown s(0);
    s.Line("edWord")->clear();
    s.Memo("edJapa")->setPlainText("typed");
    s.Memo("edExp")->setPlainText("ex");
    // The click returns only after the warning is closed, so the answer has to come from the timer
    // while the click is still running.
    int warned = AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::Ok); },
                             [&] { QTest::mouseClick(s.dialog.findChild<QPushButton*>("btnOk"), Qt::LeftButton); });
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(s.dialog.isVisible());
    EXPECT_EQ(s.Memo("edJapa")->toPlainText(), "typed");
    EXPECT_EQ(s.Memo("edExp")->toPlainText(), "ex");
    // After the refusal the focus moves to the empty word field, the one that caused it.
    EXPECT_EQ(s.dialog.focusWidget(), s.Line("edWord"));
    // An empty entry without objects is refused too; Delete skips that check.
    s.Line("edWord")->setText("pear");
    s.Memo("edJapa")->clear();
    s.Memo("edExp")->clear();
    warned = AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::Ok); },
                         [&] { s.dialog.done(kEditResultOk); });
    EXPECT_EQ(warned, 1);
    EXPECT_TRUE(s.dialog.isVisible());
    // The same empty entry that OK has just refused passes when the argument is true.
    EXPECT_TRUE(s.dialog.CheckInput(true));
    s.dialog.done(kEditResultDelete);
}

TEST(WordEditDialog, AWordThatExistsAsksMergeOrOverwriteOnce) {
    // Declared before the dialog so that the dictionaries outlive it. The stored headword has two
    // parts separated by a tab, both "apple".
    TempGroup g(TestDics{TestDic{{u"apple\tapple", u"stored"}}});
    // Opens on "pear", which is not stored; only the edits below make the entry collide with the
    // stored one.
    Shown s(0, &g.group, u"pear", u"typed");
    s.Line("edWord")->setText("apple");
    s.Line("edKeyword")->setText("apple");
    // The choice is pressed by its object name "161". NoButton matches no standard button, so
    // ClickButton goes on to the name.
    int asked = AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::NoButton, "161"); },
                            [&] { s.dialog.done(kEditResultOk); });
    EXPECT_EQ(asked, 1);
    // Merged: the dialog stays open and shows both texts.
    EXPECT_TRUE(s.dialog.isVisible());
    const QString merged = s.Memo("edJapa")->toPlainText();
    EXPECT_TRUE(merged.contains("stored") && merged.contains("typed")) << merged.toStdString();
    // "apple" is still in the dictionary, yet the second OK must save the merged text without
    // asking again, or the user could never get past the question.
    asked = AnswerBoxes(&s.dialog, [](QWidget* b) { ClickButton(b, QMessageBox::NoButton, "161"); },
                        [&] { s.dialog.done(kEditResultOk); });
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.own.word.view(), u"apple");
}

TEST(WordEditDialog, DroppedFilesGoIntoTheMemosOnly) {
    Shown s(1);
    s.Memo("edExp")->clear();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/pictures/cat.png")});
    // The text form matters: a line edit takes dropped text by default, so without it the check on
    // edWord would prove nothing.
    files.setText("file:///tmp/pictures/cat.png");
    // Sends the enter event before the drop, the order in which Qt delivers them, straight to the
    // target without a real drag.
    auto drop = [&](QWidget* target) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const QString word = s.Line("edWord")->text();
    drop(s.Line("edWord"));
    EXPECT_EQ(s.Line("edWord")->text(), word);
    // A memo is a scroll area, so its drops arrive at the viewport and not at the memo itself.
    drop(s.Memo("edExp")->viewport());
    EXPECT_EQ(s.Memo("edExp")->toPlainText(), "<file:/tmp/pictures/cat.png>\n");
    s.dialog.done(kEditResultDelete);
}

TEST(WordEditDialog, KeyCommandsGoOnToTheMainWindowWithG) {
    // Stands in for the main window: notes the wParam of each application message and leaves other
    // events to QWidget.
    struct Main : QWidget {
        std::vector<uintptr_t> seen;
        bool event(QEvent* e) override {
            if (e->type() != AppMessage::EventType()) return QWidget::event(e);
            auto* m = static_cast<AppMessage*>(e);
            seen.push_back(m->wParam);
            // An arbitrary reply; getting 7 back from SendAppMessage shows that the dialog passes
            // on the main window's answer.
            m->result = 7;
            return true;
        }
    } main;
    QWidget* previous = MainWindowHandle();
    SetMainWindowHandle(&main);
    Shown s(1);
    EXPECT_EQ(SendAppMessage(&s.dialog, kMsgJEditKeyCommand, 'G', 0), 7);
    EXPECT_EQ(SendAppMessage(&s.dialog, kMsgJEditKeyCommand, 'H', 0), 7);
    // 'G' arrives with 0x1000 added, as 0x1047, while 'H' arrives unchanged as 0x48.
    EXPECT_EQ(main.seen, (std::vector<uintptr_t>{'G' | 0x1000, 'H'}));
    // `main` is a local, so the global handle must stop pointing at it before the test returns.
    SetMainWindowHandle(previous);
    s.dialog.done(kEditResultDelete);
}

TEST(WordEditDialog, PlacementAndTheBottomPanelAreKept) {
    {
        Shown s(1);
        s.dialog.resize(700, 460);
        s.dialog.done(kEditResultDelete);
    }
    // Read after the first dialog is gone and before the second is made, so it is the value the
    // first one saved. The default of -1 makes a missing entry fail the next check.
    const int height = AppProfile().ReadInteger(u"JEdit", u"ExpHeight", -1);
    EXPECT_GT(height, 0);
    Shown again(1);
    EXPECT_EQ(again.dialog.size(), QSize(700, 460));
    EXPECT_EQ(again.dialog.findChild<QWidget*>("pnBottom")->height(), height);
    again.dialog.done(kEditResultDelete);
}

}  // namespace

/*
 * Drives the search window through its form, its tabs, the main window's command services and
 * simulated keys, and checks what a user or a caller would see. A typical test writes files with
 * Put(), gets the form from Window() and works on the active tab's editor, then compares captions,
 * caret, text or file bytes. Message boxes take their answers from answers_, and the file and line
 * dialogs from lambdas in DialogsOf(), so both must be set before the command that opens them. The
 * fixture deletes the form and clears these answers after a test, so the tests do not lean on one
 * another.
 */
#include "psw_fixture.h"

#include "foundation/file_io.h"

#include <QMenuBar>
#include <QTextBlock>

#include "editing/ui/rich_edit_helper.h"
#include "platform/event_wait.h"

namespace {

class PswWindow : public PswTest {};

TEST_F(PswWindow, TabNumberingStartsAgainAfterTheLastTabCloses) {
    TPSMainForm* form = Window();
    // With no recent file to reopen, the window starts with one tab.
    ASSERT_EQ(form->TabCount(), 1);
    form->NewTab();
    EXPECT_EQ(form->GetActiveEditor()->objectName(), "Edit2");
    ASSERT_TRUE(form->CloseTab());
    ASSERT_TRUE(form->CloseTab());
    EXPECT_EQ(form->TabCount(), 0);
    // The count has just reached zero, so both the editor's name and the caption begin at 1 again.
    EXPECT_EQ(form->NewTab()->objectName(), "Edit1");
    EXPECT_EQ(form->Pages()->tabText(0), "Page1");
}

// What the main window's adapter reaches through the commands' services:
// the window only when it exists, its current editor, and a text sent to
// it, which starts a running reading-speed measurement again.
TEST_F(PswWindow, TheMainWindowReachesTheEditorAndSendsItText) {
    TMainCommandServices& services = MainCommandServices();
    // The services are there from SetUp on, before a window exists. Asking for the handle must
    // report null and must not create the form.
    EXPECT_EQ(services.PopupSearchWindowHandle(), nullptr);
    services.SetPopupSearchWindowText(u"ignored");  // no window: nothing made
    EXPECT_EQ(GetPSMainForm(), nullptr);
    services.ShowPopupSearchWindow();
    TPSMainForm* form = GetPSMainForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(services.PopupSearchWindowHandle(), form);
    // The service hands out the text widget inside the frame, not the TPopEditFrame itself.
    EXPECT_EQ(services.PopupSearchWindowEditor(), form->GetActiveEditor()->Editor());
    TPopEditFrame* editor = form->GetActiveEditor();
    // Measuring has to be running before the text is replaced, since the test is about a
    // replacement in the middle of a measurement.
    editor->SetWpmMeasuring(true);
    services.SetPopupSearchWindowText(u"sent text");
    EXPECT_EQ(editor->Editor()->toPlainText(), QStringLiteral("sent text"));
    EXPECT_TRUE(editor->IsWpmMeasuring());
    EXPECT_LT(editor->PendingWpm(), 0) << "the measurement over the old text is not recorded";
}

TEST_F(PswWindow, AnOpenFileActivatesItsOwnTab) {
    Put("a.txt", "alpha\n");
    Put("b.txt", "beta\n");
    TPSMainForm* form = Window();
    // Opening loads into the current tab here, so the first tab takes a.txt and the one NewTab()
    // adds takes b.txt, which makes two tabs.
    ASSERT_TRUE(form->OpenFile(U("a.txt").c_str(), -1, 0));
    form->NewTab();
    ASSERT_TRUE(form->OpenFile(U("b.txt").c_str(), -1, 0));
    ASSERT_EQ(form->TabCount(), 2);
    // Position 2 with length 1 selects the "p" of "alpha". The file is already open in tab 0, so
    // that tab comes forward and no third one appears.
    ASSERT_TRUE(form->OpenFile(U("a.txt").c_str(), 2, 1));
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_EQ(form->Pages()->currentIndex(), 0);
    EXPECT_EQ(form->GetActiveEditor()->Editor()->textCursor().selectedText(), "p");
    EXPECT_EQ(form->Pages()->tabText(0), "a.txt");
}

TEST_F(PswWindow, CancelOnTheSecondOfThreeModifiedTabsKeepsTheWindow) {
    TPSMainForm* form = Window();
    for (int i = 0; i < 3; ++i) {
        // The window brings its first tab along, so just two more are added to make three.
        TPopEditFrame* e = i == 0 ? form->GetActiveEditor() : form->NewTab();
        e->SetText(u"text", true);
    }
    // No closes the first tab without saving, and Cancel on the second stops the whole close. The
    // third tab is not asked about, which gives two boxes and 3 - 1 = 2 tabs left.
    answers_ = {kIdNo, kIdCancel};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(shown_.size(), 2u);
    EXPECT_EQ(form->TabCount(), 2);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PswWindow, ShowingAgainReopensTheMostRecentFileOnce) {
    Put("a.txt", "one\ntwo\n");
    TPSMainForm* form = Window();
    ASSERT_TRUE(form->OpenFile(U("a.txt").c_str(), -1, 0));
    // "one" and its line break take offsets 0 to 3, so 4 is the start of "two".
    form->GetActiveEditor()->MoveToPosition(4, 0);
    ASSERT_TRUE(form->CloseTab());
    form->hide();
    // The form is deleted, not just hidden, so the next Window() has to build a new one and find
    // the file and caret again.
    DeletePSMainForm();
    form = Window();
    ASSERT_EQ(form->TabCount(), 1);
    EXPECT_EQ(form->GetActiveEditor()->FileName(), U("a.txt"));
    // The caret comes back where the tab was closed.
    EXPECT_EQ(form->GetActiveEditor()->GetCaretPosition(), 4);
    // Hiding and showing the same form must not reopen the recent file a second time.
    form->hide();
    form->show();
    EXPECT_EQ(form->TabCount(), 1);
}

TEST_F(PswWindow, SavingAReadOnlyEditorIsRefusedAndNewFileMakesItEditable) {
    Put("m.txt", "marked text\n");
    // The bookmark has to be stored before the file is opened, because opening a file that has
    // bookmarks is what makes the editor read-only. Open and close come as a pair, which gives the
    // shared user count back.
    OpenPSBookmarkShared();
    TPSBMItem item;
    // Position 0 and length 6 cover the word "marked".
    item.position = 0;
    item.length = 6;
    item.colour = 0xFF0000;
    item.text = u"marked";
    ASSERT_TRUE(PSBookmarkPutItem(U("m.txt").c_str(), item));
    ClosePSBookmarkShared();
    TPSMainForm* form = Window();
    ASSERT_TRUE(form->OpenFile(U("m.txt").c_str(), -1, 0));
    TPopEditFrame* e = form->GetActiveEditor();
    EXPECT_TRUE(e->IsReadOnly());
    EXPECT_TRUE(e->Editor()->isReadOnly());
    EXPECT_EQ(form->Pages()->tabText(0), "[R] m.txt");
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(ShownMessage(0x1000027B));
    form->NewFile();
    // NewFile() clears the same frame and does not replace it, so e is still the active editor and
    // can be asked again.
    EXPECT_FALSE(e->IsReadOnly());
    EXPECT_TRUE(e->FileName().empty());
}

TEST_F(PswWindow, SaveWritesRichTextByExtensionAndAsksForAName) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = form->GetActiveEditor();
    e->SetText(u"hello", true);
    std::u16string asked;
    // The lambda plays the user: it fills in the name and the code page, and true means the dialog
    // was accepted.
    TPSMainForm::DialogsOf().saveFile = [&](QWidget*, std::u16string* name, int* code) {
        *name = U("out.RTF");
        *code = 65001;
        return true;
    };
    // The text has no file name yet, so Save() has to ask for one.
    ASSERT_TRUE(form->Save());
    // rfind() with position 0 can match only at the very start, so this checks a prefix. The
    // upper-case extension counts as rich text too.
    EXPECT_EQ(Bytes("out.RTF").rfind("{\\rtf", 0), 0u);
    EXPECT_FALSE(e->IsModified());
    EXPECT_EQ(form->Pages()->tabText(0), "out.RTF");
    TPSMainForm::DialogsOf().saveFile = [&](QWidget*, std::u16string* name, int* code) {
        *name = U("plain");
        *code = 65001;
        return true;
    };
    // SaveAs() asks again although the tab has a name by now. A name without an extension gives
    // plain text, so the file begins with the words themselves.
    ASSERT_TRUE(form->SaveAs());
    EXPECT_EQ(Bytes("plain").substr(0, 5), "hello");
}

TEST_F(PswWindow, AFailedSaveKeepsTheFileTheTextAndTheModifiedState) {
    Put("k.txt", "old\n");
    TPSMainForm* form = Window();
    ASSERT_TRUE(form->OpenFile(U("k.txt").c_str(), -1, 0));
    TPopEditFrame* e = form->GetActiveEditor();
    // Selecting and inserting changes the document as typing would, which sets the modified state
    // that the test needs.
    e->Editor()->selectAll();
    e->Editor()->insertPlainText(QStringLiteral("new text"));
    ASSERT_TRUE(e->IsModified());
    bool saved = true;
    {
        // The file system refuses every rename (the tests may run as root,
        // whom folder permissions do not stop).
        FaultInjectingFileIo faults;
        faults.Arm(FileOp::Rename, 1, EACCES, true);
        // Declared after faults, so it is destroyed first and the replacement is lifted while the
        // object it points to still lives. The block ends before Bytes() looks at the file.
        ScopedFileIo scoped(&faults);
        saved = form->Save();
    }
    EXPECT_FALSE(saved);
    // The old bytes are still there because new contents reach this name by a rename, and that was
    // refused.
    EXPECT_EQ(Bytes("k.txt"), "old\n");
    EXPECT_EQ(Text(e), u"new text");
    EXPECT_TRUE(e->IsModified());
    EXPECT_EQ(form->Pages()->tabText(0), "* k.txt");
}

TEST_F(PswWindow, OpeningAMissingFileShowsItsNameAndKeepsTheTab) {
    TPSMainForm* form = Window();
    form->GetActiveEditor()->SetText(u"kept", false);
    EXPECT_FALSE(form->OpenFile(U("missing.txt").c_str(), -1, 0));
    ASSERT_FALSE(shown_.empty());
    // The message has to contain the full path, so the user can tell which file was meant.
    EXPECT_NE(shown_.back().find(U("missing.txt")), std::u16string::npos);
    EXPECT_EQ(Text(form->GetActiveEditor()), u"kept");
}

TEST_F(PswWindow, GoToLineReadsTheAnswerAndCtrlQClosesTheWindow) {
    Put("g.txt", "l1\nl2\nl3\n");
    TPSMainForm* form = Window();
    ASSERT_TRUE(form->OpenFile(U("g.txt").c_str(), -1, 0));
    TPopEditFrame* e = form->GetActiveEditor();
    for (auto [answer, position] : {std::pair{u"3", 6}, {u"0", 0}, {u"2", 3}, {u"1", 0}}) {
        // The init-capture copies the answer under a name of its own, since C++17 does not let a
        // lambda capture a structured binding directly.
        TPSMainForm::DialogsOf().gotoLine = [a = answer](QWidget*, std::u16string* out) {
            *out = a;
            return true;
        };
        form->ShowGotoLine();
        EXPECT_EQ(e->GetCaretPosition(), position) << U16ToUtf8(answer);
    }
    form->activateWindow();
    // The shortcut is matched only in an active window, so the test waits before it sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, kEventWaitMs));
    e->Editor()->setFocus();
    QTest::keyClick(e->Editor(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PswWindow, EscThenADigitStoresTheMarkAndTypesTheDigit) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = form->GetActiveEditor();
    e->SetText(u"abcdef", false);
    e->MoveToPosition(2, 0);
    // Esc makes the next digit name a quick mark. The mark holds the caret from before the digit
    // goes in, so it is 2 and not 3, and the "3" is still typed between "ab" and "cdef".
    QTest::keyClick(e->Editor(), Qt::Key_Escape);
    QTest::keyClick(e->Editor(), Qt::Key_3);
    EXPECT_EQ(e->QuickMark(3), 2);
    EXPECT_EQ(Text(e), u"ab3cdef");
}

TEST_F(PswWindow, FontSizesStayWithinFourToFortyEight) {
    TPopEditFrame* e = Window()->GetActiveEditor();
    e->SetFontSize(2);
    EXPECT_EQ(e->FontSize(), 4);
    e->SetFontSize(60);
    EXPECT_EQ(e->FontSize(), 48);
    // A change of size is not a change of the text, so it must not lead to a question about
    // saving.
    EXPECT_FALSE(e->IsModified());
}

TEST_F(PswWindow, MenusKeepTheirCaptionsAndShortcuts) {
    TPSMainForm* form = Window();
    struct Item {
        const char* name;
        const char16_t* caption;
        QKeySequence keys;
    };
    const Item items[] = {{"miOpen", u"&開く(&O)...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                          {"miExit", u"終了(&X)", QKeySequence(Qt::CTRL | Qt::Key_Q)},
                          {"miBookmark", u"ブックマーク(&B)", QKeySequence(Qt::CTRL | Qt::Key_D)},
                          {"miSpellCheck", u"スペルチェック(&S)", QKeySequence(Qt::Key_F9)},
                          {"miCloseTab", u"タブを閉じる(&C)", QKeySequence(Qt::ALT | Qt::Key_C)}};
    for (const Item& item : items) {
        // The lookup goes by object name, so renaming an action in the form fails here, before
        // captions and keys are compared.
        auto* a = form->findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_NE(a, nullptr) << item.name;
        EXPECT_EQ(a->text(), QString::fromUtf16(item.caption));
        EXPECT_EQ(a->shortcut(), item.keys) << item.name;
    }
}

}  // namespace

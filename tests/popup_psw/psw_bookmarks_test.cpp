/*
 * Tests bookmarks and reading speed in the real window, and the bookmark dialog on its own.
 * Positions are followed from the caret through the shared store to the colour drawn in the
 * editor. The store is opened only around direct access in the window tests, while the dialog
 * tests keep it open throughout. Clock, recorder, message answers and the property dialog are
 * replaced, so nothing waits for a user.
 */
#include "psw_fixture.h"

#include "foundation/file_io.h"

#include <QListWidget>
#include <QTextBlock>

#include "editing/ui/rich_edit_helper.h"
#include "popup/ps_text_reading.h"
#include "popup/ui/ps_bookmark_dialogs.h"

namespace {

class PswBookmarks : public PswTest {
protected:
    // Three paragraphs, each long enough to wrap in a narrow window.
    TPopEditFrame* OpenThreeParagraphs(TPSMainForm* form) {
        // With its break each long paragraph takes 301 positions, so the second starts at 301 and
        // the third at 602.
        const std::string long_line(300, 'w');
        Put("p.txt", long_line + "\n" + long_line + "\nthird paragraph\n");
        form->resize(300, 300);
        EXPECT_TRUE(form->OpenFile(U("p.txt").c_str(), -1, 0));
        return form->GetActiveEditor();
    }
    // QTextCursor::charFormat describes the character before the cursor, so the cursor is set one
    // past the wanted character.
    QColor BackAt(TPopEditFrame* e, int editorPosition) {
        QTextCursor c(e->Editor()->document());
        c.setPosition(editorPosition + 1);
        return c.charFormat().background().color();
    }
};

TEST_F(PswBookmarks, ABookmarkOnTheThirdParagraphOfWrappedTextIsDrawnThere) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = OpenThreeParagraphs(form);
    // Three unwrapped lines would be lower than this, so the test is sure to run on wrapped text.
    ASSERT_GT(e->Editor()->document()->documentLayout()->documentSize().height(), 60);
    // Goes to paragraph 2, offset 0, and selects five characters; the selection becomes the
    // bookmark's text.
    e->MoveToLine(2, 0, 5);
    ASSERT_EQ(e->Editor()->textCursor().selectedText(), "third");
    const int stored = e->GetCaretPosition();
    EXPECT_EQ(stored, 602);
    e->AddBookmark();
    EXPECT_TRUE(e->IsReadOnly());
    OpenPSBookmarkShared();
    std::vector<TPSBMItem> items;
    ASSERT_TRUE(PSBookmarkGetItems(U("p.txt").c_str(), items));
    ClosePSBookmarkShared();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].position, 602);
    EXPECT_EQ(items[0].colour, 255);  // blue on screen, 0x0000FF stored
    EXPECT_EQ(items[0].text, u"third");
    // Reopened, the mark is drawn on the same characters.
    form->NewTab();
    form->Pages()->setCurrentIndex(0);
    // The extra tab keeps the window in use while the first is closed. The file is then loaded
    // anew, so the mark can only come from the store.
    ASSERT_TRUE(form->CloseTab());
    ASSERT_TRUE(form->OpenFile(U("p.txt").c_str(), -1, 0));
    e = form->GetActiveEditor();
    // Block numbers count paragraphs, not the lines on screen that wrapping makes.
    const QTextBlock third = e->Editor()->document()->findBlockByNumber(2);
    EXPECT_EQ(BackAt(e, third.position()), QColor(0, 0, 255));
    // The position just before the block is the paragraph break, so two before it is the last "w"
    // of the second paragraph.
    EXPECT_NE(BackAt(e, third.position() - 2), QColor(0, 0, 255));
    form->resize(800, 600);
    e->Editor()->grab().save(QString::fromStdString(ScreenshotPath("psw_bookmark_third_paragraph.png")));
}

TEST_F(PswBookmarks, MoveToLineAndTheSourceContextCountParagraphs) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = OpenThreeParagraphs(form);
    e->MoveToLine(0, 0, 0);
    EXPECT_EQ(e->GetCaretPosition(), 0);
    e->MoveToLine(1, 0, 0);
    EXPECT_EQ(e->GetCaretPosition(), 301);
    e->MoveToLine(99, 0, 0);
    // A paragraph past the end goes to the end of the text. characterCount includes Qt's final
    // paragraph separator, hence the minus one.
    EXPECT_EQ(e->Editor()->textCursor().position(), e->Editor()->document()->characterCount() - 1);
    e->MoveToLine(2, 4, 0);
    int paragraph = 0, offset = 0;
    e->CaretParagraph(&paragraph, &offset);
    EXPECT_EQ(SourceContext(e->FileName(), paragraph, offset), U("p.txt") + u"|2,4");
    form->GotoLine(paragraph, offset);
    // The paragraph and offset taken from the caret lead back to the same place: 602 + 4 = 606.
    EXPECT_EQ(e->GetCaretPosition(), 606);
}

TEST_F(PswBookmarks, PreviousAndNextBookmark) {
    Put("n.txt", "0123456789012345678901234567890123456789\n");
    OpenPSBookmarkShared();
    for (int position : {10, 30}) {
        TPSBMItem item;
        item.position = position;
        item.length = 3;
        ASSERT_TRUE(PSBookmarkPutItem(U("n.txt").c_str(), item));
    }
    ClosePSBookmarkShared();
    TPSMainForm* form = Window();
    // Opens with the caret at 11, within the first bookmark, which covers 10 to 12.
    ASSERT_TRUE(form->OpenFile(U("n.txt").c_str(), 11, 0));
    TPopEditFrame* e = form->GetActiveEditor();
    e->GotoPrevBookmark();  // inside the first: nothing
    EXPECT_EQ(e->GetCaretPosition(), 11);
    e->GotoNextBookmark();
    EXPECT_EQ(e->GetCaretPosition(), 30);
    e->GotoNextBookmark();  // at the last: nothing
    EXPECT_EQ(e->GetCaretPosition(), 30);
    // From the start of the second bookmark this goes to the one before it.
    e->GotoPrevBookmark();
    EXPECT_EQ(e->GetCaretPosition(), 10);
    // Before the first bookmark, "next" means that first one.
    e->MoveToPosition(2, 0);
    e->GotoNextBookmark();
    EXPECT_EQ(e->GetCaretPosition(), 10);
}

TEST_F(PswBookmarks, AddingNeedsASavedUnmodifiedFile) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = form->GetActiveEditor();
    e->SetText(u"unsaved", true);
    answers_ = {kIdNo};
    e->AddBookmark();
    EXPECT_TRUE(ShownMessage(0x100002A9));
    Put("s.txt", "saved\n");
    ASSERT_TRUE(form->OpenFile(U("s.txt").c_str(), -1, 0));
    answers_ = {kIdNo};
    form->OpenFile(U("s.txt").c_str(), -1, 0);
    e = form->GetActiveEditor();
    // The file has a name and exists, so now it is the unsaved change alone that prevents the
    // bookmark.
    e->Editor()->insertPlainText(QStringLiteral("x"));
    e->AddBookmark();
    EXPECT_TRUE(ShownMessage(0x1000025C));
    // Neither refused attempt may have created the store's file.
    EXPECT_FALSE(std::filesystem::exists(Path("PSBookmark.txt")));
}

TEST_F(PswBookmarks, ReadingSpeedSkipsTheHeaderAndRecordsNamedFiles) {
    long long now = 1000;
    TPopEditFrame::SetTickSource([&] { return now; });
    std::vector<std::pair<std::u16string, int>> recorded;
    // Clock and recorder are set before the file is opened, because opening it already starts the
    // measurement.
    TPopEditFrame::SetWpmRecorder([&](const std::u16string& f, int w) { recorded.push_back({f, w}); });
    Put("r.txt", "Title: x\nAuthor-Name: y\nThe cat sat.\n");
    TPSMainForm* form = Window();
    ASSERT_TRUE(form->OpenFile(U("r.txt").c_str(), -1, 0));
    TPopEditFrame* e = form->GetActiveEditor();
    ASSERT_TRUE(e->IsWpmMeasuring());
    // Ticks are milliseconds: one minute for the three words after the two header lines gives a
    // speed of 3.
    now += 60000;
    e->SetWpmMeasuring(false);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].second, 3);
    // Stopped within the same tick: 0, still recorded.
    e->SetWpmMeasuring(true);
    e->SetWpmMeasuring(false);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].second, 0);
    // Without a file name the speed waits for the save.
    form->NewFile();
    e->SetText(u"one two", false);
    e->SetWpmMeasuring(true);
    now += 60000;
    e->SetWpmMeasuring(false);
    // Two words in one minute. The recorder isn't called until SaveToFile supplies the name to
    // record them under.
    EXPECT_EQ(e->PendingWpm(), 2);
    EXPECT_EQ(recorded.size(), 2u);
    ASSERT_TRUE(e->SaveToFile(U("later.txt")));
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[2].first, U("later.txt"));
}

class PswBookmarkDialog : public PswTest {
protected:
    void SetUp() override {
        PswTest::SetUp();
        OpenPSBookmarkShared();
        for (auto [file, position, length] : {std::tuple{"a.txt", 10, 20}, {"a.txt", 30, 2}, {"b.txt", 5, 1}}) {
            TPSBMItem item;
            item.position = position;
            item.length = length;
            item.text = u"t" + Utf8ToU16(std::to_string(position));
            ASSERT_TRUE(PSBookmarkPutItem(U(file).c_str(), item));
        }
        // The view flag is static and would otherwise carry over from an earlier dialog.
        TPSBookmarkDialog::AllFilesView() = false;
    }
    void TearDown() override {
        // The runner is static too, so it is removed before the next test.
        TPSBookmarkDialog::SetPropRunner(nullptr);
        ClosePSBookmarkShared();
        PswTest::TearDown();
    }
};

TEST_F(PswBookmarkDialog, SelectsTheBookmarkAtOrBeforeTheCaretInBothViews) {
    TPSBookmarkDialog dialog(nullptr);
    dialog.SetCurrentFile(U("a.txt"));
    dialog.SetInitialPosition(25);
    dialog.show();
    EXPECT_EQ(dialog.List()->count(), 2);
    // Position 25 lies after the bookmark at 10 and before the one at 30, so the first row is
    // selected.
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    dialog.findChild<QAction*>("miAllFiles")->trigger();
    // Two headers and three bookmarks: a.txt, 10, 30, b.txt, 5.
    EXPECT_EQ(dialog.List()->count(), 5);
    // The selected bookmark stays selected: row 1 under the header.
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    EXPECT_EQ(dialog.FindRow(U("a.txt"), 31), 2);
    dialog.List()->setCurrentRow(3);  // the header of b.txt
    dialog.Jump();
    // A header stands for a file without a position: the jump gives -1 and makes b.txt the current
    // file.
    EXPECT_EQ(dialog.JumpPosition(), -1);
    EXPECT_EQ(dialog.CurrentFile(), U("b.txt"));
}

TEST_F(PswBookmarkDialog, EditStoresTheColourAndAFailedWriteKeepsTheRow) {
    TPSBookmarkDialog dialog(nullptr);
    dialog.SetCurrentFile(U("a.txt"));
    dialog.show();
    // Stands in for the property dialog and accepts at once. Its colour has red and blue the other
    // way round from the stored one, so 0x00FF0000 is stored as 255.
    TPSBookmarkDialog::SetPropRunner([](QWidget*, const TPSBMItem&, uint32_t* colour, std::u16string* comment) {
        *colour = 0x00FF0000;
        *comment = u"edited";
        return true;
    });
    dialog.List()->setCurrentRow(0);
    dialog.Edit();
    EXPECT_TRUE(dialog.Changed());
    std::vector<TPSBMItem> items;
    ASSERT_TRUE(PSBookmarkGetItems(U("a.txt").c_str(), items));
    EXPECT_EQ(items[0].colour, 255);
    EXPECT_EQ(items[0].comment, u"edited");
    dialog.List()->setCurrentRow(1);
    // Taken after the successful edit, so the comparison below covers only the two refused
    // changes.
    const std::string before = Bytes("PSBookmark.txt");
    {
        // The file system refuses every rename (the tests may run as root,
        // whom folder permissions do not stop).
        FaultInjectingFileIo faults;
        faults.Arm(FileOp::Rename, 1, EACCES, true);
        ScopedFileIo scoped(&faults);
        dialog.Edit();
        dialog.Delete();
    }
    // The file and the row must agree after a failure: the bytes are the same, both rows remain,
    // and the second hasn't taken over "edited".
    EXPECT_EQ(Bytes("PSBookmark.txt"), before);
    EXPECT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->item(1)->data(Qt::UserRole + 2).toString(), "");
    EXPECT_TRUE(ShownMessage(0x10000278));
}

TEST_F(PswBookmarkDialog, DeletingAnotherFilesBookmarkLeavesTheCurrentOnes) {
    TPSBookmarkDialog::AllFilesView() = true;
    TPSBookmarkDialog dialog(nullptr);
    dialog.SetCurrentFile(U("a.txt"));
    dialog.show();
    ASSERT_EQ(dialog.List()->count(), 5);
    // Row 4 is the one bookmark of b.txt, below its header in row 3.
    dialog.List()->setCurrentRow(4);
    dialog.Delete();
    EXPECT_EQ(dialog.List()->count(), 4);
    std::vector<TPSBMItem> a, b;
    ASSERT_TRUE(PSBookmarkGetItems(U("a.txt").c_str(), a));
    ASSERT_TRUE(PSBookmarkGetItems(U("b.txt").c_str(), b));
    EXPECT_EQ(a.size(), 2u);
    // The section of b.txt outlives its last item, so reading it succeeds with an empty list, and
    // its header stays among the four rows.
    EXPECT_TRUE(b.empty());
}

}  // namespace

// The entry objects dialog, driven as a user drives it: its rows, the
// buttons and menus that follow the selection, removing and moving rows,
// pending paste commands with only a file list on the clipboard, title
// editing in place and through F2, objects that cannot be run or renamed,
// OLE objects kept whole, and a pasted clipboard picture that survives the
// dictionary being closed and reopened.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "desktop/ui/line_edit_dialog.h"
#include "dictionary/dic_session.h"
#include "dictionary/jlink_file.h"
#include "dictionary/jlink_ole.h"
#include "editing/edit_objects.h"
#include "editing/ui/edit_object_dialog.h"
#include "editing/ui/object_insert.h"
#include "foundation/message_texts.h"
#include "object_test_util.h"
#include "platform/event_wait.h"

namespace {

// Each test fills a JLinks list, opens the objects dialog over it and checks both the tree rows
// and the list behind them. The wrapper finds the tree and the arrow buttons by object name and
// keeps plain pointers to them. The dialog works on the caller's list, so the list and owner are
// declared before the wrapper and outlive it. Steps that arrive as posted events need a turn of
// the event loop before they are checked, and a modal title dialog has to be answered from a timer
// queued beforehand.
struct Dialog {
    explicit Dialog(JLinks* objects, DicOwner* owner) : dialog(nullptr, objects, owner) {
        list = dialog.findChild<QTreeWidget*>("lvObjects");
        up = dialog.findChild<QPushButton*>("btnUp");
        down = dialog.findChild<QPushButton*>("btnDown");
    }
    QAction* Action(const char* name) { return dialog.findChild<QAction*>(name); }
    // Reads the selection rather than the current item, and gives -1 when nothing is selected,
    // which is what an emptied list must show.
    int Row() const {
        auto selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
    }
    // The row must exist: topLevelItem returns null outside the list, so tests check the row count
    // or a selected row first.
    QString Cell(int row, int column) const { return list->topLevelItem(row)->text(column); }
    TEditObjectDialog dialog;
    QTreeWidget* list;
    QPushButton* up;
    QPushButton* down;
};

class ObjectsDialog : public ObjectFiles {};

TEST_F(ObjectsDialog, RowsShowNameSizeAndState) {
    FolderOwner owner;
    JLinks objects;
    // A size above a million needs two group separators in the size column, as in 1,234,567.
    const std::string big = Make("big.bin", std::string(1234567, 'x'));
    objects.Add(new JLFile(&owner, Utf8ToU16(Make("here.txt", "x")).c_str(), 1));
    objects.Add(new JLFile(&owner, u"/nowhere/gone.txt", 2));
    objects.Add(new JLFileImage(&owner, Utf8ToU16(big).c_str(), 3));
    auto* ole = new JLOle(&owner, nullptr);
    const std::vector<uint8_t> form = OleForm(4, u"picture", 80, u"Paint.Picture", 7, "ole bytes");
    ASSERT_TRUE(ole->ReadStored(form.data(), uint32_t(form.size())));
    objects.Add(ole);
    objects.Get(0)->title() = u"a title";
    Dialog d(&objects, &owner);
    // The dialog has not been shown yet, so the rows must already be filled when its constructor
    // returns.
    ASSERT_EQ(d.list->topLevelItemCount(), 4);
    EXPECT_EQ(d.Cell(0, 0), "a title");
    EXPECT_EQ(d.Cell(0, 1), QString("File:") + QString::fromStdString(Path("here.txt")));
    EXPECT_EQ(d.Cell(0, 3), "");
    // The missing file is reported through the state column, while the row for here.txt, which was
    // made on disk, leaves that column empty.
    EXPECT_EQ(d.Cell(1, 3), QString::fromUtf16(GetResText(0x100001DE)));
    // An embedded image shows its bare file name, unlike a link, whose cell carries the full path.
    EXPECT_EQ(d.Cell(2, 1), "Image:big.bin");
    // The last three digits are left open, so the check pins the grouping and the magnitude but
    // not an exact byte count.
    EXPECT_TRUE(QRegularExpression("^1,234,[0-9]{3}$").match(d.Cell(2, 2)).hasMatch()) << d.Cell(2, 2).toStdString();
    EXPECT_EQ(d.Cell(2, 3), "");
    EXPECT_EQ(d.Cell(3, 2), QString::number(ole->GetStoredSize()));
    EXPECT_EQ(d.Cell(3, 3), QString::fromUtf16(GetResText(0x100001DF)));
    const QStringList headers = {"タイトル", "オブジェクト名", "サイズ", "状態"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d.list->headerItem()->text(c), headers[c]);

    d.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog, kEventWaitMs));
    d.dialog.grab().save(QString::fromStdString(ScreenshotPath("edit_object_dialog.png")));

    // The OLE object moves and survives with its stored bytes whole.
    d.list->setCurrentItem(d.list->topLevelItem(3));
    // Two clicks take the object from row 3 to 2 and then to 1. The second click moves the same
    // object because the selection travels with the moved row.
    d.up->click();
    d.up->click();
    // Comparing pointers shows that moving reorders the existing object instead of building a
    // copy.
    EXPECT_EQ(objects.Get(1), ole);
    EXPECT_FALSE(d.Action("miDoVerb")->isEnabled());
    EXPECT_FALSE(d.Action("miInsertOleObject")->isEnabled());
    EXPECT_EQ(Written(*ole), form);
    d.dialog.hide();
}

TEST_F(ObjectsDialog, ButtonsFollowTheSelectionAndRemovingKeepsAPlace) {
    FolderOwner owner;
    JLinks objects;
    for (uint32_t i = 0; i < 3; ++i)
        objects.Add(new JLFile(&owner, Utf8ToU16(Path("f" + std::to_string(i))).c_str(), i));
    Dialog d(&objects, &owner);
    // Set before show, so that the dialog already has row 2 selected when it appears.
    d.dialog.SetInitialSelection(2);
    d.dialog.show();
    EXPECT_EQ(d.Row(), 2);
    EXPECT_TRUE(d.up->isEnabled());
    EXPECT_FALSE(d.down->isEnabled());
    d.dialog.Delete();  // the last of three: the new last is selected
    EXPECT_EQ(objects.Count(), 2);
    EXPECT_EQ(d.Row(), 1);
    d.list->setCurrentItem(d.list->topLevelItem(0));
    EXPECT_FALSE(d.up->isEnabled());
    EXPECT_TRUE(d.down->isEnabled());
    // The list f0, f1 becomes f1, f0, and the selection stays on f0, now at row 1.
    d.dialog.MoveDown();
    EXPECT_EQ(d.Row(), 1);
    EXPECT_EQ(d.Cell(1, 1), QString("File:") + QString::fromStdString(Path("f0")));
    // The row text alone could change without the data, so the object list is checked for the same
    // order.
    EXPECT_EQ(static_cast<JLFile*>(objects.Get(1))->file_name().ToUtf8(), Path("f0"));
    // Removes f0 from row 1. The selection falls back to f1 at row 0, and the next Delete depends
    // on that.
    d.dialog.Delete();
    d.dialog.Delete();  // the only row: nothing is left to select
    EXPECT_EQ(d.list->topLevelItemCount(), 0);
    EXPECT_EQ(d.Row(), -1);
    EXPECT_EQ(d.dialog.last_selection(), -1);
    EXPECT_FALSE(d.up->isEnabled());
    EXPECT_FALSE(d.down->isEnabled());
    EXPECT_TRUE(d.dialog.modified());
    d.dialog.hide();

    // A second dialog over the same list starts unmodified: the flag belongs to one dialog, not to
    // the list it edits.
    Dialog fresh(&objects, &owner);
    fresh.dialog.show();
    EXPECT_FALSE(fresh.dialog.modified());
    fresh.dialog.hide();
}

TEST_F(ObjectsDialog, PendingPastesTakeTheFirstFileOfAFileList) {
    FolderOwner owner;
    struct Case {
        int command;
        std::string file;
        int kind;
    };
    // Both command numbers appear with a picture and with another file, so it is the file that
    // decides the kind: 5 for an embedded picture, 2 for a link. The mixed case in Photo.PnG
    // checks that the extension is matched without regard to case.
    const Case cases[] = {{5, MakeImage("Photo.PnG", 4, 4, Qt::red), 5},
                          {6, MakeImage("shot.png", 4, 4, Qt::red), 5},
                          {5, Make("notes.txt", "text"), 2},
                          {6, Make("README", "no extension"), 2}};
    for (const Case& c : cases) {
        // The second path is there to be ignored; the count of one below proves it.
        SetClipboardFiles({c.file, Path("second.txt")});
        JLinks objects;
        Dialog d(&objects, &owner);
        // The menu's own paste entries stay off for a clipboard with just a file list, although a
        // pending command accepts the same clipboard.
        EXPECT_FALSE(d.Action("miPaste")->isEnabled());
        EXPECT_FALSE(d.Action("miPasteLink")->isEnabled());
        SetPendingObjectCommand(c.command);
        d.dialog.show();
        // Showing the dialog clears the pending command at once, before the paste itself has run,
        // so a later dialog cannot pick it up again.
        EXPECT_EQ(GetPendingObjectCommand(), 0);
        QApplication::processEvents();  // the command arrives as a posted message
        ASSERT_EQ(objects.Count(), 1) << c.file;
        EXPECT_EQ(objects.Get(0)->kind(), c.kind) << c.file;
        auto* file = static_cast<JLFileCommon*>(objects.Get(0));
        // An embedded picture keeps the file name alone, such as shot.png, while a link has to
        // keep the whole path to find its file.
        const std::string want = c.kind == 5 ? std::filesystem::path(c.file).filename().string() : c.file;
        EXPECT_EQ(file->file_name().ToUtf8(), want);
        EXPECT_TRUE(d.dialog.modified());
        d.dialog.hide();
    }
    // Dropped files become links by their full paths, in order.
    JLinks objects;
    Dialog d(&objects, &owner);
    // Dropping differs from pasting: a.png becomes a link of kind 2 here, where a pending paste
    // would embed a picture file.
    d.dialog.AddDroppedFiles({QString::fromStdString(Path("a.png")), QString::fromStdString(Path("b.txt"))});
    ASSERT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects.Get(0)->kind(), 2);
    EXPECT_EQ(static_cast<JLFile*>(objects.Get(1))->file_name().ToUtf8(), Path("b.txt"));
}

TEST_F(ObjectsDialog, TitlesAreEditedInPlaceAndThroughTheTitleDialog) {
    FolderOwner owner;
    JLinks objects;
    objects.Add(new JLFile(&owner, Utf8ToU16(Make("t.txt", "x")).c_str(), 1));
    objects.Add(new JLEPWing(&owner, 2, 1, 2));
    Dialog d(&objects, &owner);
    d.dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.dialog, kEventWaitMs));

    // Esc first ends the edit in place, then closes the dialog.
    d.list->editItem(d.list->topLevelItem(0), 0);
    QApplication::processEvents();
    // While a cell is being edited, the tree holds the delegate's editor as that cell's index
    // widget; null means no edit is open.
    QWidget* editor = d.list->indexWidget(d.list->model()->index(0, 0));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "never kept");
    // Calls the slot that Esc leads to. With an editor open it discards the typed text and leaves
    // the dialog up.
    d.dialog.reject();
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.list->indexWidget(d.list->model()->index(0, 0)), nullptr);
    EXPECT_EQ(objects.Get(0)->title().ToUtf8(), "");

    // An edit in place that is kept becomes the title.
    d.list->editItem(d.list->topLevelItem(0), 0);
    QApplication::processEvents();
    editor = d.list->indexWidget(d.list->model()->index(0, 0));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "kept");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the delegate commits on its next turn
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(d.Cell(0, 0), "kept");
    EXPECT_EQ(objects.Get(0)->title().ToUtf8(), "kept");

    // F2: the title dialog takes at most 80 characters.
    QTimer::singleShot(0, [] {
        auto* input = qobject_cast<TLineEditDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        auto* edit = input->findChild<QLineEdit*>("edText");
        // Typing must replace what is in the field. If "kept" stayed, the limit would leave room
        // for just 76 of the typed letters and the comparison with 80 would fail.
        edit->selectAll();
        QTest::keyClicks(edit, QString(100, QChar('t')));
        input->accept();
    });
    QTest::keyClick(d.list, Qt::Key_F2);
    EXPECT_EQ(objects.Get(0)->title().ToUtf8(), std::string(80, 't'));
    EXPECT_EQ(d.Cell(0, 0).size(), 80);

    // An EPWING reference is neither run nor renamed, but can move.
    d.list->setCurrentItem(d.list->topLevelItem(1));
    d.dialog.UpdateMenuStates();
    EXPECT_FALSE(d.Action("miDoVerb")->isEnabled());
    EXPECT_FALSE(d.Action("miEditTitle")->isEnabled());
    EXPECT_TRUE(d.up->isEnabled());
    // Writes to the item directly, going round the disabled menu entry. The dialog must put the
    // empty cell back and leave the object's title alone.
    d.list->topLevelItem(1)->setText(0, "renamed");
    EXPECT_EQ(d.Cell(1, 0), "");
    EXPECT_EQ(objects.Get(1)->title().ToUtf8(), "");
    // No cell is being edited now, so a single reject closes the dialog.
    d.dialog.reject();
    EXPECT_FALSE(d.dialog.isVisible());
}

TEST_F(ObjectsDialog, APastedPictureComesBackAfterTheDictionaryIsReopened) {
    QImage picture(37, 23, QImage::Format_ARGB32);
    // The colours vary with the position, so a shifted, flipped or cropped picture would not
    // match. Red reaches 36 * 7 = 252 and green 22 * 11 = 242; the blue product can reach 36 * 22
    // = 792 and is wrapped to fit a byte.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, 255));
    QApplication::clipboard()->setImage(picture);

    const std::u16string path = U16Path("pictures.dic");
    uint32_t number = 0;
    {
        DicSession s;
        ASSERT_EQ(s.Create(path), 0);
        Japa entry;
        entry.translation = u"a picture";
        JLinks* objects = &entry.objects;
        // The open dictionary is the owner here, so the pasted picture belongs to it and can be
        // read back from it later.
        Dialog d(objects, &s.dic);
        d.dialog.Paste();
        ASSERT_EQ(objects->Count(), 1);
        auto* kept = dynamic_cast<JLFileImage*>(objects->Get(0));
        ASSERT_NE(kept, nullptr);
        number = kept->id();
        // The name is built from the object's number, so a picture numbered 7 would be called
        // Image7.png.
        EXPECT_EQ(kept->file_name().ToUtf8(), "Image" + std::to_string(number) + ".png");
        ASSERT_GE(s.dic.InsertRecord(reinterpret_cast<const uint8_t*>("pic"), 3, &entry), 0);
        // The first session must close without error before the block ends, so that the second one
        // reads what reached the file and not memory.
        ASSERT_EQ(s.Close(), 0);
    }
    DicSession s;
    ASSERT_EQ(s.Open(path), 0);
    // The search has to come first: it finds the entry that ReadRecord then loads.
    ASSERT_EQ(s.dic.Search(reinterpret_cast<const uint8_t*>("pic")), 1);
    Japa entry;
    ASSERT_GE(s.dic.ReadRecord(&entry), 0);
    ASSERT_EQ(entry.objects.Count(), 1);
    auto* kept = dynamic_cast<JLFileImage*>(entry.objects.Get(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->id(), number);
    ASSERT_NE(kept->bytes(), nullptr);
    // Decoding may yield another pixel format, and QImage treats images of different formats as
    // unequal, hence the conversion before comparing.
    const QImage back = QImage::fromData(kept->bytes()->data(), int(kept->bytes()->size()), "PNG");
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), picture);
}

}  // namespace

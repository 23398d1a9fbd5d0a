// The dictionary settings dialog over stored groups of real dictionaries:
// naming, renaming, closing on an empty group, drops onto groups, the
// limit of 100 dictionaries, late reader results, what is stored after
// each command, the dictionary menu's state, and a picture.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

#include <map>
#include <mutex>

#include "dic_settings_ui/settings_fixture.h"
#include "foundation/file_io.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/ui/dic_add_sel_dialog.h"
#include "groups/ui/dic_setting_dialog.h"
#include "groups/ui/dic_utilities.h"
#include "platform/event_wait.h"
#include <QAbstractButton>
#include <QButtonGroup>

namespace {

// Drives the settings dialog over stored groups: a test stores them, Open rereads them and shows
// the dialog, and commands are then called on it directly. Results are checked in the widgets and
// in the store, which GroupNames and StoredFiles read afresh. Background readers fill in the word
// counts and row states, so tests that need these call WaitInfo first. Scripted message boxes and
// dialog runners answer in the user's place. TearDown closes and destroys the dialog before it
// joins the readers.
class DicSettingTest : public SettingsTest {
protected:
    void TearDown() override {
        // A test may end with its dialog still open, also after a failed assertion. Closing on an
        // empty group asks a question, hence the prepared Yes.
        if (dialog_ && !dialog_->Closed()) {
            ScriptedBoxes yes;
            yes.answers = {kIdYes};
            dialog_->done(QDialog::Accepted);
        }
        dialog_.reset();
        // Joined before the base class tears down, so no reader is still at work on the test's
        // files by then.
        JoinDicInfoReaders();
        SettingsTest::TearDown();
    }
    TDicSettingDialog& Open(int sel = 0) {
        // StoreGroup only writes to the store; without this reread the dialog would not know the
        // groups.
        AppGroups().ReadGroupDicList();
        // Has to come before the dialog is made, which opens on the application's selected group.
        AppGroups().SetSel(sel);
        dialog_ = std::make_unique<TDicSettingDialog>(nullptr);
        dialog_->show();
        return *dialog_;
    }
    // Waits until every row's reader has reported.
    bool WaitInfo() {
        return QTest::qWaitFor(
            [&] {
                QTreeWidget* list = dialog_->lvDicList;
                // A list without rows counts as finished at once.
                for (int i = 0; i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->data(0, Qt::UserRole + 1).toInt() < 0) return false;
                return true;
            },
            kEventWaitMs);
    }
    // The state is negative until the row's reader has reported. After that the tests meet 0 for a
    // dictionary that was read, 1 for a missing one and 2 for one of an older generation.
    int State(int row) { return dialog_->lvDicList->topLevelItem(row)->data(0, Qt::UserRole + 1).toInt(); }
    QString Cell(int row, int column) { return dialog_->lvDicList->topLevelItem(row)->text(column); }
    // Reads the store and not the dialog's list, so it shows what has really been written.
    std::vector<std::u16string> GroupNames() {
        tnstrW_vec names;
        ReadStoredGroupNames(names);
        std::vector<std::u16string> out;
        for (int i = 0; i < names.Count(); ++i) out.emplace_back(names.Text(i));
        return out;
    }
    // Gives the state of the last UpdateDicMenu, so tests call that after changing the selection.
    bool Enabled(const char* action) { return dialog_->pmDicList->findChild<QAction*>(action)->isEnabled(); }
    // The first of the rows also becomes the current one, so the list of rows must not be empty.
    void SelectRows(std::initializer_list<int> rows) {
        dialog_->lvDicList->clearSelection();
        for (int r : rows) dialog_->lvDicList->topLevelItem(r)->setSelected(true);
        dialog_->lvDicList->setCurrentItem(dialog_->lvDicList->topLevelItem(*rows.begin()));
    }
    // Delivers a drop of the dictionary list's selection at `at` of a
    // list's viewport.
    static void Drop(QWidget* viewport, const QPoint& at) {
        QMimeData data;
        // The bytes name no row and are the same for each drop; which dictionaries are meant
        // follows from the selection in the list.
        data.setData(kDicDragFormat, QByteArray("rows"));
        // The drop goes to the widget that accepted the drag's entry.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns only after the event is handled, so both events can point to data on
        // this stack.
        QCoreApplication::sendEvent(viewport, &enter);
        // A failed assertion returns from Drop alone: no drop is sent and the calling test goes
        // on.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
    }
    void DropDicsOnGroup(int n) {
        QListWidget* groups = dialog_->lvGroupList;
        // visualItemRect is in viewport coordinates, which is why the event goes to the viewport
        // and not to the list itself.
        Drop(groups->viewport(), groups->visualItemRect(groups->item(n)).center());
    }
    void DropDicsOnRow(int n) {
        QTreeWidget* list = dialog_->lvDicList;
        Drop(list->viewport(), list->visualItemRect(list->topLevelItem(n)).center());
    }
    std::unique_ptr<TDicSettingDialog> dialog_;
};

TEST_F(DicSettingTest, ANewGroupTakesTheFirstFreeNumberAndIsStored) {
    ScriptedBoxes boxes;
    const std::u16string base = GetResText(0x10000003);
    auto dic = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup((base + u" 1").c_str(), {dic});
    StoreGroup((base + u" 2").c_str(), {dic});
    TDicSettingDialog& d = Open(1);
    // The numbers 1 and 2 are taken, so the new group becomes number 3. It is added at the end and
    // its index 2 is returned.
    ASSERT_EQ(d.AddGroup(false), 2);
    EXPECT_EQ(d.lvGroupList->item(2)->text(), QString::fromStdU16String(base + u" 3"));
    // The new name is in the store already, while the dialog is still open.
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{base + u" 1", base + u" 2", base + u" 3"}));
    EXPECT_EQ(d.GroupIndex(), 2);
}

TEST_F(DicSettingTest, RenamesRefuseAnotherGroupsNameInAnyCaseAndControlCharacters) {
    ScriptedBoxes boxes;
    auto dic = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup(u"Fruit", {dic});
    StoreGroup(u"Nuts", {dic});
    TDicSettingDialog& d = Open();
    // Differs from group 0, "Fruit", only in case, which is enough for a refusal.
    d.GroupNameEdited(1, QStringLiteral("fRUIT"));
    EXPECT_EQ(d.lvGroupList->item(1)->text(), QStringLiteral("Nuts"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetResText(0x10000273));
    for (const char* bad : {"Tab\tName", "", "Line\nBreak"}) {
        d.GroupNameEdited(1, QString::fromUtf8(bad));
        EXPECT_EQ(d.lvGroupList->item(1)->text(), QStringLiteral("Nuts")) << bad;
    }
    // Read once after the loop, this covers the refused duplicate and the three bad names
    // together.
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"Fruit", u"Nuts"}));
    d.GroupNameEdited(1, QStringLiteral("Seeds"));
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"Fruit", u"Seeds"}));
    // The group's dictionaries have to follow it to the new name.
    EXPECT_EQ(StoredFiles(u"Seeds"), std::vector<std::u16string>{dic});

    // An edit ended by selecting another group: refused, and the edited
    // group stays selected with its name open for editing again.
    boxes.boxes.clear();
    d.lvGroupList->setCurrentRow(1);
    d.EditGroupName();
    // While a name is being edited, the item view keeps its editor as a child; finding a QLineEdit
    // means that an edit is open.
    auto* editor = d.lvGroupList->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("FRUIT"));
    const QPoint first = d.lvGroupList->visualItemRect(d.lvGroupList->item(0)).center();
    // The click on another row takes the focus from the editor and so ends the edit with "FRUIT"
    // in it.
    QTest::mouseClick(d.lvGroupList->viewport(), Qt::LeftButton, {}, first);
    // Both conditions are needed: the click alone would make row 0 current, and the refusal has to
    // bring back row 1 with an editor open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.lvGroupList->findChild<QLineEdit*>() != nullptr && d.lvGroupList->currentRow() == 1; }, kEventWaitMs));
    // Ending the edit and changing the row belong to one user action, so the refusal may warn only
    // once.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetResText(0x10000273));
    EXPECT_EQ(d.lvGroupList->item(1)->text(), QStringLiteral("Seeds"));
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"Fruit", u"Seeds"}));
}

TEST_F(DicSettingTest, ClosingOnAnEmptyGroupAsksAndNoKeepsTheDialogOpen) {
    ScriptedBoxes boxes;  // No
    auto dic = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup(u"Full", {dic});
    StoreGroup(u"Empty", {});
    TDicSettingDialog& d = Open(1);
    d.done(QDialog::Accepted);
    // The scripted No has stopped done() from closing, and the same dialog can be asked again
    // below.
    EXPECT_FALSE(d.Closed());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(u"Empty"), std::u16string::npos);
    boxes.answers = {kIdYes};
    d.done(QDialog::Accepted);
    EXPECT_TRUE(d.Closed());
    // After Yes the empty group is gone from the store. Its index 1 no longer exists, so the
    // selection falls back to 0.
    EXPECT_EQ(GroupNames(), std::vector<std::u16string>{u"Full"});
    EXPECT_EQ(AppGroups().GetSel(), 0);
}

TEST_F(DicSettingTest, DroppingDictionariesCopiesThemToAnotherGroupButNotTwice) {
    ScriptedBoxes boxes;
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    auto b = MakeDic(folder_, "b.dic", {u"x"});
    StoreGroup(u"One", {a, b});
    StoreGroup(u"Two", {b});
    Open();
    SelectRows({0});
    // Row 0 is a.dic and group 1 holds only b.dic; the copy goes to the end, which gives b, a.
    DropDicsOnGroup(1);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(StoredFiles(u"Two"), (std::vector<std::u16string>{b, a}));
    // The group that holds them already.
    DropDicsOnGroup(0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(GetResText(0x10000219)), std::u16string::npos);
    // Group 1 got a.dic from the first drop, so the same drop is now refused like the one on its
    // own group, and the stored lists stay as they were.
    DropDicsOnGroup(1);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(StoredFiles(u"Two"), (std::vector<std::u16string>{b, a}));
    EXPECT_EQ(StoredFiles(u"One"), (std::vector<std::u16string>{a, b}));
}

TEST_F(DicSettingTest, AHundredDictionariesRefuseANewAndAnExistingOne) {
    ScriptedBoxes boxes;
    std::vector<std::u16string> files;
    // None of these files exists; the limit counts names, not readable dictionaries.
    for (int i = 0; i < kMaxGroupDics; ++i) files.push_back(Utf8ToU16(folder_ + "/d" + std::to_string(i) + ".dic"));
    StoreGroup(u"Full", files);
    auto extra = MakeDic(folder_, "extra.dic", {u"w"});
    TDicSettingDialog& d = Open();
    int dialogs = 0;
    // Counts each dialog that would open and rejects it. The limit has to be checked before a file
    // is asked for, so the count must stay at 0.
    ScopedDialogRunner runner([&](QDialog*) { return ++dialogs, int(QDialog::Rejected); });
    d.AddNewDic();
    tnstrW_vec list;
    list.Add(extra.c_str());
    d.AddDics(list);
    EXPECT_EQ(dialogs, 0);
    // One box for each of the two commands.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes) EXPECT_NE(box.text.find(GetResText(0x10000220)), std::u16string::npos);
    EXPECT_EQ(d.Names().Count(), kMaxGroupDics);
}

TEST_F(DicSettingTest, CountsArriveForTheCurrentListAndLateResultsAreDropped) {
    auto a = MakeDic(folder_, "a.dic", {u"one", u"two", u"three"});
    auto b = MakeDic(folder_, "b.dic", {u"x"});
    StoreGroup(u"One", {a, Utf8ToU16(folder_ + "/missing.dic")});
    StoreGroup(u"Two", {b});
    TDicSettingDialog& d = Open();
    ASSERT_TRUE(WaitInfo());
    EXPECT_EQ(Cell(0, 1), QStringLiteral("3"));
    EXPECT_EQ(State(0), 0);
    EXPECT_EQ(State(1), 1);
    // Three words in one dictionary that could be read; the missing file adds to neither number.
    EXPECT_EQ(d.lbWords->text(), QStringLiteral("3 (1)"));
    // Each result carries the generation of the list it was read for. The old number is kept to
    // build a result that arrives after the group has changed.
    const int old = d.Generation();
    d.SelectGroup(1);
    ASSERT_TRUE(WaitInfo());
    DicInfoResult late;
    late.generation = old;
    late.index = 0;
    late.valid = true;
    late.records = 777;
    d.PostResultForTest(late);
    // Posted results are delivered by the event loop, so without this the next check would prove
    // nothing.
    QCoreApplication::processEvents();
    // The row still shows the single word of b.dic; had the late result been taken, it would say
    // 777.
    EXPECT_EQ(Cell(0, 1), QStringLiteral("1"));
    // The same result with the current generation is accepted, so it was the generation that kept
    // the first one out. The count is shown with commas between the thousands.
    late.generation = d.Generation();
    late.records = 1234567;
    d.PostResultForTest(late);
    QCoreApplication::processEvents();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("1,234,567"));
}

TEST_F(DicSettingTest, ReadersStillRunningWhenTheDialogGoesNeverReachIt) {
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    auto b = MakeDic(folder_, "b.dic", {u"x"});
    StoreGroup(u"One", {a, b});
    {
        // The readers wait for the module lock, which this thread holds,
        // while the dialog closes and goes: a close that waited for them
        // would never return.
        std::lock_guard<std::mutex> busy(DicInfoReadLock());
        TDicSettingDialog& d = Open();
        d.done(QDialog::Accepted);
        EXPECT_TRUE(d.Closed());
        // The closing dialog has let go of its readers even though they are still waiting for the
        // lock.
        EXPECT_EQ(d.Holder().Count(), 0);
        // No reader could report, so the row is still in its starting state.
        EXPECT_EQ(State(0), -1);
        // A result already on its way is dropped too.
        DicInfoResult late;
        // This one carries the current generation, so it has to be refused because the dialog is
        // closed and not because it is old.
        late.generation = d.Generation();
        late.valid = true;
        d.PostResultForTest(late);
        dialog_.reset();
    }
    // Only possible after the block: while this thread held the module lock, the readers could not
    // finish and the join would hang.
    JoinDicInfoReaders();
    // Anything a reader had posted to the destroyed dialog would come up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredFiles(u"One"), (std::vector<std::u16string>{a, b}));
}

TEST_F(DicSettingTest, CommandsOnGroupsAndDictionariesAreStored) {
    ScriptedBoxes boxes;
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    auto b = MakeDic(folder_, "b.dic", {u"x"});
    auto c = MakeDic(folder_, "c.dic", {u"y"});
    StoreGroup(u"One", {a, b});
    StoreGroup(u"Two", {c});
    TDicSettingDialog& d = Open();
    // Duplicate, then move the copy to the top.
    ASSERT_EQ(d.AddGroup(true), 1);
    // The copy is named after its source with a number added and stands right behind it.
    EXPECT_EQ(StoredFiles(u"One 1"), (std::vector<std::u16string>{a, b}));
    d.MoveGroup(-1);
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"One 1", u"One", u"Two"}));
    // Add after the selected row, move it up, remove another.
    d.SelectGroup(1);
    SelectRows({0});
    tnstrW_vec list;
    list.Add(c.c_str());
    // The group is a, b with row 0 selected, so c goes in behind a: a, c, b. The added row is the
    // one that MoveDic(-1) then moves, which gives c, a, b.
    d.AddDics(list);
    // The file dialogs opened meanwhile see the group as it is edited.
    DicNames current;
    ASSERT_TRUE(GetDicsOfCurrentGroup(current));
    // Counts the row just added, before the dialog has left the group.
    EXPECT_EQ(current.Count(), 3);
    d.MoveDic(-1);
    d.SelectGroup(2);
    EXPECT_EQ(StoredFiles(u"One"), (std::vector<std::u16string>{c, a, b}));
    d.SelectGroup(1);
    SelectRows({2});
    boxes.answers = {kIdYes};
    d.RemoveDics();
    // Removing takes the dictionary out of the group but leaves its file on disk.
    EXPECT_TRUE(std::filesystem::exists(U16ToUtf8(b)));
    // Rows dragged onto another row take its place.
    d.SelectGroup(2);
    // Names() follows the group shown, and the edits of the other group must not have changed this
    // one.
    ASSERT_EQ(d.Names().Count(), 1);
    d.SelectGroup(1);
    SelectRows({0});
    // Row 0 is c in the list c, a; dropped on row 1 it gives a, c. The second drop below moves it
    // back, so the final check expects c, a again.
    DropDicsOnRow(1);
    EXPECT_EQ(d.Names()[1]->FullPath().ToWideString(), c);
    SelectRows({1});
    DropDicsOnRow(0);
    // A group dragged onto another row.
    d.DropGroup(1, 2);
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"One 1", u"Two", u"One"}));
    boxes.answers = {kIdYes};
    d.SelectGroup(0);
    d.RemoveGroup();
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"Two", u"One"}));
    d.done(QDialog::Accepted);
    EXPECT_EQ(StoredFiles(u"One"), (std::vector<std::u16string>{c, a}));
    EXPECT_TRUE(d.GroupsChanged());
}

TEST_F(DicSettingTest, AFailedWriteOfTheGroupsIsReportedAndTheNameKept) {
    ScriptedBoxes boxes;
    auto dic = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup(u"One", {dic});
    StoreGroup(u"Two", {dic});
    TDicSettingDialog& d = Open();
    FaultInjectingFileIo faults;
    // The mask has one bit for each file operation, here writing and renaming, so a store that
    // writes a new file and renames it over the old one is hit at either step. ENOSPC is the error
    // of a full disk.
    faults.ArmMask((1u << int(FileOp::Write)) | (1u << int(FileOp::Rename)), 1, ENOSPC, true);
    {
        // The faults hold only inside this block, so the reads and the closing write below use
        // working file access.
        ScopedFileIo scoped(&faults);
        d.GroupNameEdited(1, QStringLiteral("Three"));
        // Moves the selected first group down. The dialog then holds Two, One while the store
        // still has One, Two, which the two checks below compare.
        d.MoveGroup(1);
    }
    ASSERT_TRUE(faults.Fired());
    // The refused rename, then the move's two writes (the group and the
    // list of names); the dialog goes on with what it holds.
    EXPECT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(d.lvGroupList->item(0)->text(), QStringLiteral("Two"));
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"One", u"Two"}));
    // Closing writes it once the store takes writes again.
    d.done(QDialog::Accepted);
    EXPECT_EQ(GroupNames(), (std::vector<std::u16string>{u"Two", u"One"}));
    EXPECT_EQ(StoredFiles(u"One"), std::vector<std::u16string>{dic});
}

TEST_F(DicSettingTest, ATextDictionaryIsConvertedIntoTheDictionaryFolderWithoutReplacingOneUnasked) {
    ScriptedBoxes boxes;
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup(u"One", {a});
    __tnstrW unused;
    const std::u16string text = MakeTextWithCopy(unused);
    TDicSettingDialog& d = Open();
    int asked = 0;
    ScopedDialogRunner runner([&](QDialog* dialog) {
        // The runner gets every dialog that would open. One of another type is rejected and not
        // counted.
        auto* ask = qobject_cast<TDicAddSelDialog*>(dialog);
        if (!ask) return int(QDialog::Rejected);
        ++asked;
        ask->rgAction->button(0)->setChecked(true);  // convert
        return int(QDialog::Accepted);
    });
    tnstrW_vec list;
    list.Add(text.c_str());
    d.AddDics(list);
    EXPECT_EQ(asked, 1);
    // The converted file takes the text's base name and goes into the dictionary folder, not
    // beside the text.
    const std::u16string made = Utf8ToU16(dicFolder_ + "/words.dic");
    ASSERT_EQ(d.Names().Count(), 2);
    EXPECT_EQ(d.Names()[1]->FullPath().ToWideString(), made);
    {
        Qarn q;
        ASSERT_EQ(q.Open(made.c_str(), QarnBase::kReadOnly), 0);
        // The ready-made copy from MakeTextWithCopy holds one record, so two records show that the
        // text itself was converted.
        EXPECT_EQ(q.header()->RecordCount(), 2u);
        // Closed before the second AddDics, so that this open handle has no part in how the
        // existing file is treated.
        q.Close();
    }
    // Again: the converted file is there, and No keeps it.
    const std::string before = Read(made);
    // Without a prepared answer the scripted box says No. The content then stays the same, and the
    // folder listing shows that no second file was made under another name.
    d.AddDics(list);
    ASSERT_FALSE(boxes.boxes.empty());
    EXPECT_NE(boxes.boxes.back().text.find(made), std::u16string::npos);
    EXPECT_EQ(Read(made), before);
    EXPECT_EQ(Files(dicFolder_), std::vector<std::string>{"words.dic"});
}

TEST_F(DicSettingTest, TheDictionaryMenuFollowsTheSelectionAndWhatWasRead) {
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup(u"One", {a, Utf8ToU16(folder_ + "/missing.dic")});
    TDicSettingDialog& d = Open();
    ASSERT_TRUE(WaitInfo());
    d.lvDicList->clearSelection();
    // The menu's state is worked out in this call, so each change of the selection or of what was
    // read needs it again before the checks.
    d.UpdateDicMenu();
    for (const char* name : {"miDelete", "miMoveUp", "miMoveDown", "miDicCheck", "miDicCreate", "miProperty"})
        EXPECT_FALSE(Enabled(name)) << name;
    SelectRows({0});
    d.UpdateDicMenu();
    for (const char* name : {"miDelete", "miMoveUp", "miDicCheck", "miDicCreate"}) EXPECT_TRUE(Enabled(name)) << name;
    // Those without a utility stay off.
    for (const char* name : {"miMerge", "miExtract"}) EXPECT_FALSE(Enabled(name)) << name;
    for (const char* name : {"miConvert", "miWaei", "miConvertBookmark"}) EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_FALSE(d.pmDicList->findChild<QAction*>("miConfigWebDic")->isVisible());
    SelectRows({1});
    d.UpdateDicMenu();
    // The second row's file is missing: there is nothing to check, but creating it is still
    // possible.
    EXPECT_FALSE(Enabled("miDicCheck"));
    EXPECT_TRUE(Enabled("miDicCreate"));
    // Sets the flag by hand in place of a reader's report of a converted copy. Creating is then no
    // longer offered for this row.
    d.Names()[1]->infoConverted = 1;
    d.UpdateDicMenu();
    EXPECT_FALSE(Enabled("miDicCreate"));
    d.Names()[0]->infoConverted = 1;
    SelectRows({0});
    d.UpdateDicMenu();
    // A converted dictionary can still be checked, but the three conversions go off.
    EXPECT_TRUE(Enabled("miDicCheck"));
    for (const char* name : {"miConvert", "miWaei", "miConvertBookmark"}) EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_EQ(d.pmDicList->findChild<QAction*>("miDicCheck")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(d.pmDicGroup->findChild<QAction*>("miAddGroup")->shortcut(), QKeySequence(Qt::Key_Insert));

    // Ctrl+T that the disabled initialise item leaves opens the menu; from
    // the group list too; without a selected dictionary nothing opens.
    d.lvDicList->setFocus();
    QTest::keyClick(d.lvDicList, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(d.pmDicList->isVisible());
    d.pmDicList->hide();
    QTest::keyClick(d.lvGroupList, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(d.pmDicList->isVisible());
    d.pmDicList->hide();
    d.lvDicList->clearSelection();
    QTest::keyClick(d.lvGroupList, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(d.pmDicList->isVisible());
}

// The web-dictionary item shows for a dictionary that a site serves and is
// enabled as the site says; it opens that site's settings. (The sites come
// from the web search's plug-ins, which have tests of their own; here a
// table answers for them.)
TEST_F(DicSettingTest, TheWebDictionaryItemFollowsTheSiteOfTheSelection) {
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    auto b = MakeDic(folder_, "bsite.dic", {u"w"});
    auto c = MakeDic(folder_, "csite.dic", {u"w"});
    StoreGroup(u"One", {a, b, c});
    std::vector<std::u16string> configured;
    WebDicSettings web;
    // The return value says whether a site serves the file, which shows the item; *can says
    // whether the item is enabled. The name "bsite" gives both and "csite" only the first.
    web.has_settings = [](const char16_t* file, bool* can) {
        const std::u16string f(file);
        *can = f.find(u"bsite") != std::u16string::npos;
        return *can || f.find(u"csite") != std::u16string::npos;
    };
    web.configure = [&](QWidget*, const char16_t* file) { configured.emplace_back(file); };
    SetWebDicSettings(web);
    TDicSettingDialog& d = Open();
    ASSERT_TRUE(WaitInfo());
    QAction* item = d.pmDicList->findChild<QAction*>("miConfigWebDic");
    // Selected through the selection model: the item view's own selection
    // follows the modifiers an earlier test's key clicks may have left.
    auto select = [&d](int row) {
        d.lvDicList->selectionModel()->setCurrentIndex(d.lvDicList->model()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    // Visible and enabled for each row: a.dic has no site, bsite.dic can be configured and
    // csite.dic cannot.
    const std::vector<std::pair<bool, bool>> expected{{false, false}, {true, true}, {true, false}};
    for (int row = 0; row < 3; ++row) {
        select(row);
        d.UpdateDicMenu();
        EXPECT_EQ(std::make_pair(item->isVisible(), item->isEnabled()), expected[static_cast<size_t>(row)]) << row;
    }
    select(1);
    d.UpdateDicMenu();
    item->trigger();
    // Taken back before the assertion that may end the test, because the configure hook refers to
    // a local vector.
    SetWebDicSettings({});
    ASSERT_EQ(configured.size(), 1u);
    EXPECT_NE(configured[0].find(u"bsite.dic"), std::u16string::npos);
}

// Stands for the version-up notifier (its own tests read the group keys):
// answers from a table and records the hand-overs.
class TableVersions : public GroupVersionSource {
public:
    // False means that the group is not in the table, and both strings are then left alone. An
    // entry with empty versions still returns true.
    bool GetGroupVersion(const char16_t* group, __tnstrW& installed, __tnstrW& shown) override {
        auto it = versions.find(group);
        if (it == versions.end()) return false;
        installed = it->second.first.c_str();
        shown = it->second.second.c_str();
        return true;
    }
    void StartGroupVersionUp(QWidget*, const char16_t* group) override { handed.push_back(group); }
    std::map<std::u16string, std::pair<std::u16string, std::u16string>> versions;
    std::vector<std::u16string> handed;
};

TEST_F(DicSettingTest, TheGroupPanelShowsAnInstalledGroupAndHandsANewerVersionOver) {
    auto dic = MakeDic(folder_, "a.dic", {u"w"});
    StoreGroup(u"Plain", {dic});
    StoreGroup(u"Pack", {dic});
    StoreGroup(u"Same", {dic});
    for (const char16_t* name : {u"Pack", u"Same"}) {
        std::unique_ptr<TRegKey> section(AppProfile().CreateKey(u"Group"));
        std::unique_ptr<TRegKey> key(section->CreateKey(name));
        key->WriteString(u"Copyright", u"(c) <b>Maker</b>");
        key->WriteString(u"DicUrl", u"https://dictionary.example/pack");
    }
    TableVersions versions;
    // Three cases: empty versions, which hide the panel; an installed 1.0 with 1.2 available; and
    // two equal versions, which leave nothing to offer.
    versions.versions = {{u"Plain", {u"", u""}}, {u"Pack", {u"1.0", u"1.2"}}, {u"Same", {u"1.2", u"1.2"}}};
    // Set before Open, because the panel is already filled for the first group while the dialog
    // opens.
    SetGroupVersionSource(&versions);
    TDicSettingDialog& d = Open();
    QWidget* panel = d.pnlGroupProperty;
    auto label = [&](const char* name) { return panel->findChild<QLabel*>(name); };
    EXPECT_TRUE(panel->isHidden()) << "a group without a version";
    d.SelectGroup(1);
    ASSERT_FALSE(panel->isHidden());
    EXPECT_EQ(label("txtCopyright")->text(), QStringLiteral("(c) <b>Maker</b>"));
    EXPECT_EQ(label("txtCopyright")->textFormat(), Qt::PlainText) << "stored texts show as they stand";
    EXPECT_EQ(label("txtVersion")->text(), QStringLiteral("1.0"));
    EXPECT_FALSE(label("txtLatestVersion")->isHidden());
    EXPECT_TRUE(label("lbShowReadMe")->isHidden()) << "no read-me stored";
    // Stands for a click on the link; the selected group's name has to reach StartGroupVersionUp.
    emit label("txtLatestVersion")->linkActivated("#");
    EXPECT_EQ(versions.handed, std::vector<std::u16string>{u"Pack"});
    d.SelectGroup(2);
    ASSERT_FALSE(panel->isHidden());
    EXPECT_TRUE(label("txtLatestVersion")->isHidden()) << "the latest version is the installed one";
    // The point lies in the corner, so the click is meant for the panel itself and not for a label
    // on it.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(panel->isHidden()) << "a click on the panel hides it";
    // Selecting a group with a version brings the panel back, so that the next line has something
    // to hide.
    d.SelectGroup(1);
    SelectRows({0});
    EXPECT_TRUE(panel->isHidden()) << "selecting a dictionary hides it";
    // The table is a local of this test, while TearDown still closes the dialog after it is gone;
    // the global pointer has to be cleared first.
    SetGroupVersionSource(nullptr);
}

TEST_F(DicSettingTest, PictureOfAGroupOfThreeDictionariesWithTheirCounts) {
    auto a = MakeDic(folder_, "english.dic", {u"apple", u"banana", u"cherry", u"date"});
    auto b = MakeDic(folder_, "japanese.dic", {u"りんご", u"みかん"});
    auto c = MakeDic(folder_, "terms.dic", {u"alpha", u"beta", u"gamma", u"delta", u"epsilon", u"zeta"});
    StoreGroup(u"辞書グループ", {a, b, c});
    StoreGroup(u"Other", {a});
    TDicSettingDialog& d = Open();
    // A fixed size keeps the picture's layout independent of the default one.
    d.resize(760, 420);
    // Without the wait the picture could be taken before the counts are in.
    ASSERT_TRUE(WaitInfo());
    EXPECT_EQ(Cell(0, 1), QStringLiteral("4"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("2"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("6"));
    // 4 + 2 + 6 words from three dictionaries.
    EXPECT_EQ(d.lbWords->text(), QStringLiteral("12 (3)"));
    EXPECT_TRUE(Cell(0, 3).endsWith(u'%'));
    QImage shot = d.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("dic_setting_dialog.png"))));
}

}  // namespace

namespace {

// Stands for the code-conversion wizard (its own tests drive it): answers
// a converted file and records what it was asked for.
class OlderConverter : public BuiltInDicUtilities {
public:
    bool HasConvertOlder() override { return true; }
    // Writes through converted without a check, so the caller has to pass a string. True reports
    // success, and the name is then taken over into the group.
    bool ConvertOlder(QWidget*, const char16_t* file, __tnstrW* converted) override {
        asked.push_back(file);
        *converted = result.c_str();
        return true;
    }
    std::vector<std::u16string> asked;
    std::u16string result;
};

// A dictionary of an older generation (state 2) is converted through the
// wizard and its name replaced in the group; other rows keep the
// utilities' conversion.
TEST_F(DicSettingTest, AnOlderDictionaryIsConvertedAndItsNameReplaced) {
    auto a = MakeDic(folder_, "a.dic", {u"w"});
    auto old = Utf8ToU16(folder_ + "/old.dic");
    // 300 equal bytes are no readable dictionary, so the row has a file but gets its state 2 from
    // the result posted below.
    WriteFileBytes(folder_ + "/old.dic", std::string(300, 'x'));
    StoreGroup(u"One", {a, old});
    OlderConverter converter;
    // A real dictionary, so the replaced row names a file that can be read again.
    converter.result = MakeDic(folder_, "oldU.dic", {u"v"});
    SetDicUtilities(&converter);
    TDicSettingDialog& d = Open();
    // The row's own reader has to report first; otherwise its result could arrive later and
    // overwrite the posted one.
    ASSERT_TRUE(WaitInfo());
    DicInfoResult older;
    older.generation = d.Generation();
    older.index = 1;
    // With this file type and valid left at its default, the row gets state 2, the one that leads
    // to the wizard.
    older.fileType = 19;
    d.PostResultForTest(older);
    QCoreApplication::processEvents();
    ASSERT_EQ(State(1), 2);
    SelectRows({1});
    d.UpdateDicMenu();
    EXPECT_TRUE(Enabled("miConvert"));
    d.ConvertDic();
    ASSERT_EQ(converter.asked.size(), 1u);
    // The wizard is asked once and with the old name, so the other row was left out.
    EXPECT_EQ(converter.asked[0], old);
    // The new name stands at the same place in the group; nothing is added at the end.
    EXPECT_EQ(d.Names()[1]->FullPath().ToWideString(), converter.result);
    EXPECT_TRUE(d.GroupsChanged());
    // Clears the pointer to the local converter before it goes out of scope, as TearDown still has
    // the dialog to close.
    SetDicUtilities(nullptr);
}

}  // namespace

// The dictionary file-open dialog over a real (non-native) file dialog:
// the group's lines, the quoted paths they put into the name field, the
// double click, the dialog's own controls hiding and coming back, and an
// empty group.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "desktop/ui/file_dialogs.h"
#include "dic_settings_ui/settings_fixture.h"
#include "foundation/path_utils.h"
#include "foundation/string_list.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/ui/dic_file_open_dialog.h"
#include "platform/event_wait.h"

namespace {

// Drives the dictionary file-open dialog over a stored group "G" of three dictionaries, one of
// them in a second folder. SetUp stores the group, rereads the group list and selects it before a
// dialog is made, since the dialog's lines come from that group. Each test builds its dialog
// through Make, works the list or the box, and reads the outcome from the name field, from
// selectedFiles or from path_. The remembered state of the box outlives a dialog, so SetUp turns
// it off to give each test the same start.
class DicFileOpenTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        InstallDicFileOpenDialog();
        SetDicFileOpenRemembered(false);
        std::filesystem::create_directories(folder_ + "/other");
        a_ = MakeDic(folder_, "alpha.dic", {u"a"});
        b_ = MakeDic(folder_ + "/other", "beta.dic", {u"b"});
        c_ = MakeDic(folder_, "gamma.dic", {u"c"});
        StoreGroup(u"G", {a_, b_, c_});
        AppGroups().ReadGroupDicList();
        AppGroups().SetSel(0);
    }
    void TearDown() override {
        // The factory is a global hook, so it is cleared here to keep it from reaching tests of
        // other fixtures.
        SetDicOpenDialogFactory(nullptr);
        SettingsTest::TearDown();
    }
    // The dialog as OpenFileDialog makes it for dictionary files, shown.
    DicFileOpenDialog* Make(bool multi) {
        __tnstrW path;
        // path_ is a member because Execute fills it after this method has returned. The new
        // dialog is made before reset destroys the old one, so pointers from an earlier Make are
        // dangling once this line is done.
        dialog_.reset(MakeFileDialog(nullptr, 0, path_, 0, 0, multi, false, true));
        // The cast gives null when the factory made another kind of dialog, which is why callers
        // assert on the result first.
        auto* d = dynamic_cast<DicFileOpenDialog*>(dialog_.get());
        if (!d) return nullptr;
        d->Dialog()->show();
        // Runs the events that show() queued, so that layout and visibility are settled before a
        // test looks at them.
        QCoreApplication::processEvents();
        return d;
    }
    // "fileNameEdit" is the object name inside Qt's own dialog. A native dialog would have no such
    // child and findChild would return null.
    QString Field() { return dialog_->Dialog()->findChild<QLineEdit*>("fileNameEdit")->text(); }
    static QString Quoted(const std::u16string& p) { return u'"' + QString::fromStdU16String(p) + u'"'; }

    std::u16string a_, b_, c_;
    __tnstrW path_;
    std::unique_ptr<CommFileDialog> dialog_;
};

TEST_F(DicFileOpenTest, LinesShowTwelveCharacterNamesAndPutQuotedFullPathsInLineOrder) {
    DicFileOpenDialog* d = Make(true);
    ASSERT_NE(d, nullptr);
    QListWidget* list = d->GroupList();
    ASSERT_EQ(list->count(), 3);
    // "alpha.dic" has nine characters, so three blanks fill it up to twelve.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("alpha.dic   "));
    EXPECT_EQ(list->item(1)->text().size(), 12);
    // The last line is selected before the first, yet the field must name a_ first: the order is
    // that of the lines, not of the selecting.
    list->item(2)->setSelected(true);
    list->item(0)->setSelected(true);
    EXPECT_EQ(Field(), Quoted(a_) + u' ' + Quoted(c_));

    // Two folders: the dialog resolves both, and the result keeps them.
    list->clearSelection();
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    tnstrW_vec chosen;
    // Takes the place of the modal loop: it accepts at once and hands back the result, so Execute
    // returns without a user.
    ScopedDialogRunner runner([](QDialog* dialog) {
        dialog->accept();
        return dialog->result();
    });
    ASSERT_TRUE(d->Execute());
    SplitFileNames(path_.c_str(), chosen, true, -1);
    // Asserted rather than expected, because the two Text calls below need both entries.
    ASSERT_EQ(chosen.Count(), 2);
    EXPECT_EQ(std::u16string(chosen.Text(0)), a_);
    EXPECT_EQ(std::u16string(chosen.Text(1)), b_);
}

TEST_F(DicFileOpenTest, SingleSelectionGivesOnePathAndADoubleClickAccepts) {
    DicFileOpenDialog* d = Make(false);
    ASSERT_NE(d, nullptr);
    // The list starts hidden. Showing it first gives the lines real rectangles for the mouse
    // events below.
    d->GroupBox()->click();
    QListWidget* list = d->GroupList();
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    list->setCurrentRow(1);
    EXPECT_EQ(Field(), Quoted(b_));
    QRect r = list->visualItemRect(list->item(2));
    // A press first, as a user's double click begins.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    // Waits instead of checking at once, so an acceptance that comes in a later turn of the event
    // loop counts too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d->Dialog()->result() == QDialog::Accepted; }, kEventWaitMs));
    EXPECT_EQ(Field(), Quoted(c_));
    // The quotes belong to the name field only; the selected file comes back without them.
    EXPECT_EQ(d->Dialog()->selectedFiles(), QStringList{QString::fromStdU16String(c_)});
}

TEST_F(DicFileOpenTest, TheBoxHidesTheDialogsControlsAndIsRememberedForTheNextDialog) {
    DicFileOpenDialog* d = Make(false);
    ASSERT_NE(d, nullptr);
    QFileDialog* f = d->Dialog();
    auto visible = [f](const char* name) { return f->findChild<QWidget*>(name)->isVisible(); };
    EXPECT_FALSE(d->GroupList()->isVisible());
    d->GroupBox()->click();
    EXPECT_TRUE(d->GroupList()->isVisible());
    // Without an active window no widget has the focus, as can happen on a headless platform, so
    // that case passes as well.
    EXPECT_TRUE(d->GroupList()->hasFocus() || QApplication::focusWidget() == nullptr);
    for (const char* name : {"fileTypeCombo", "lookInCombo", "lookInLabel", "splitter", "backButton", "toParentButton"})
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_TRUE(visible("fileNameEdit"));
    EXPECT_TRUE(DicFileOpenRemembered());
    f->hide();

    // Make destroys the first dialog here, so d, f and the lambda that holds f must not be used
    // below this line.
    DicFileOpenDialog* next = Make(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->GroupBox()->isChecked());
    EXPECT_TRUE(next->GroupList()->isVisible());
    next->GroupBox()->click();
    for (const char* name : {"fileTypeCombo", "lookInCombo", "splitter", "backButton"})
        EXPECT_TRUE(next->Dialog()->findChild<QWidget*>(name)->isVisible()) << name;
    EXPECT_FALSE(next->GroupList()->isVisible());
}

TEST_F(DicFileOpenTest, AnEmptyGroupDisablesTheBoxAndTurnsTheChoiceOff) {
    // Starts from a remembered "on", so that the checks below show the empty group overriding it:
    // the box ends unchecked and the remembered choice is off.
    SetDicFileOpenRemembered(true);
    StoreGroup(u"G", {});
    AppGroups().ReadGroupDicList();
    DicFileOpenDialog* d = Make(false);
    ASSERT_NE(d, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->GroupBox()->isEnabled());
    EXPECT_FALSE(d->GroupBox()->isChecked());
    EXPECT_FALSE(d->GroupList()->isVisible());
    EXPECT_TRUE(d->Dialog()->findChild<QWidget*>("splitter")->isVisible());
    EXPECT_FALSE(DicFileOpenRemembered());
    // Other kinds keep the plain dialog.
    __tnstrW path;
    std::unique_ptr<CommFileDialog> plain(MakeFileDialog(nullptr, 0x80, path, 0, 0, true, false, true));
    EXPECT_EQ(dynamic_cast<DicFileOpenDialog*>(plain.get()), nullptr);
}

}  // namespace

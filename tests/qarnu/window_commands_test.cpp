// The main window's commands through the program's own services: the
// Insert menu and its paste items, the list of newer dictionaries with its
// install choice and acknowledgement, and a text link opened at its line
// and column in the Popup Search Window.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <fstream>

#include "app/ui/shell/qarn_main_menus.h"
#include "desktop/associate_execute.h"
#include "program/ui/main_commands.h"
#include "qarnu/program_fixture.h"
#include "settings/reg_key.h"
#include "wizards/dic_vup_notify.h"
#include "wordlist/squ_menu.h"

namespace {

using WindowCommands = ProgramTest;

TEST_F(WindowCommands, ThePasteItemsFollowTheClipboardAndTheirCommandsReachThePage) {
    Start();
    TMainMenus* menus = form_->Menus();
    auto enabled = [&](const char* item) { return menus->Action(item)->isEnabled(); };
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    // The items are brought up to date by this call, so it is repeated after each change of the
    // clipboard before their state is read.
    menus->UpdateInsertMenu();
    EXPECT_TRUE(enabled("miInsertFileLink"));
    EXPECT_TRUE(enabled("miInsertOLE"));
    EXPECT_FALSE(enabled("miInsertPasteObject"));
    EXPECT_FALSE(enabled("miInsertPasteFormat"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    menus->UpdateInsertMenu();
    EXPECT_TRUE(enabled("miInsertPasteObject"));
    EXPECT_TRUE(enabled("miInsertPasteFormat"));
    EXPECT_FALSE(enabled("miInsertPasteOleLink")) << "no server objects to link to here";

    form_->SetWordAndSearch(u"apple", true);
    // Made before the trigger, because the dialog runs its own event loop inside it; the watch
    // notes the dialog there and rejects it, which lets trigger() return.
    ModalWatch watch;
    menus->Action("miInsertPasteFormat")->trigger();
    ASSERT_TRUE(watch.WaitFor(1));
    EXPECT_EQ(watch.seen[0], "SelObjectDialog") << "the form of the paste is asked first";
    // Server objects, new or linked, only say that they are not here.
    QLabel* status = form_->findChild<QLabel*>("lbMessage");
    for (int command : {kCmdNewOle, kCmdPasteOleLink}) {
        // Emptied in each round, or the text left by the first command would satisfy the check for
        // the second.
        status->clear();
        EXPECT_TRUE(MainCommandServices().ViewCommand(Page(), command));
        EXPECT_EQ(status->text(), QString::fromUtf16(kNoServerObjectsText)) << command;
    }
    // Still only the paste dialog from above: the two commands answer in the status line and open
    // no modal dialog.
    EXPECT_EQ(watch.seen.size(), 1u);
}

TEST_F(WindowCommands, TheListOfNewerDictionariesInstallsOrAcknowledgesTheGroups) {
    {
        // Written, flushed and closed before Start(), so the program comes up with a group that
        // has version 1.0 installed and a newer one known. The UpgradeKey is the same string that
        // `news` below pairs with the group's name.
        std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Group\\Fruit"));
        ASSERT_NE(key, nullptr);
        key->WriteString(u"UpgradeKey", u"0123456789ABCDEF01");
        key->WriteString(u"Version", u"1.0");
        key->WriteString(u"VersionLatest", u"1.2");
        key->WriteString(u"VersionDisp", u"1.2 (2026)");
        key->Flush();
    }
    Start();
    const TDicVupNotify::NewsMap news = {{u"Fruit", u"0123456789ABCDEF01"}};
    struct Case {
        const char* button;
        bool acknowledge;
        bool installs;
    };
    // The order matters: closing with the box ticked stores the acknowledgement, and installing
    // with it unticked follows. The check after the loop thus also shows that the second round
    // leaves the stored value alone.
    for (const Case& c : {Case{"btnClose", true, false}, Case{"btnInstall", false, true}}) {
        SCOPED_TRACE(c.button);
        QString installed, shown;
        // Runs while the dialog is open, so the row's texts are copied out here. With any other
        // number of rows both strings stay empty and the comparisons below fail. The click closes
        // the dialog with the button's own result, before the watch would reject it.
        ModalWatch watch([&](QWidget* dialog) {
            auto* rows = dialog->findChild<QTreeWidget*>("lvGroups");
            if (rows && rows->topLevelItemCount() == 1) {
                installed = rows->topLevelItem(0)->text(1);
                shown = rows->topLevelItem(0)->text(2);
            }
            dialog->findChild<QCheckBox*>("cbNeverAsk")->setChecked(c.acknowledge);
            dialog->findChild<QPushButton*>(c.button)->click();
        });
        tnstrW_vec install;
        // Returns once the dialog has closed, true only for the install button; only then does
        // `install` hold the group's name.
        EXPECT_EQ(MainCommandServices().ShowDicVupList(form_.get(), news, &install), c.installs);
        EXPECT_EQ(watch.seen, std::vector<std::string>{"DicVupListDialog"});
        EXPECT_EQ(installed, "1.0");
        EXPECT_EQ(shown, "1.2 (2026)");
        EXPECT_EQ(install.Count(), c.installs ? 1 : 0);
        if (c.installs) {
            EXPECT_EQ(std::u16string(install.Text(0)), u"Fruit");
        }
    }
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Group\\Fruit"));
    // What is kept is the version as displayed, "1.2 (2026)", not the plain "1.2" of
    // VersionLatest.
    EXPECT_EQ(key->ReadString(u"VersionAckLatest", u"").ToWideString(), u"1.2 (2026)") << "acknowledged once";
}

TEST_F(WindowCommands, ATextLinkOpensItsFileInThePopupSearchWindowAtTheLineAndColumn) {
    std::ofstream notes(folder_ + "/notes.txt");
    // Two lines follow the tenth, so a caret that merely went to the end of the file would not
    // pass.
    for (int i = 1; i <= 12; ++i) notes << "line " << i << " of the notes\n";
    notes.close();
    Start();
    // Found beside the group's dictionary, as an entry's link names it.
    ASSERT_TRUE(AssociateExecuteEx(form_.get(), u"notes.txt|10|3", 7, true, nullptr));
    auto* editor = qobject_cast<QTextEdit*>(MainCommandServices().PopupSearchWindowEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(IsPopupSearchWindowVisible());
    const QTextCursor caret = editor->textCursor();
    // The link counts lines and columns from 1, the cursor from 0: "10|3" becomes block 9 and
    // position 2, just before the "n" of "line".
    EXPECT_EQ(caret.blockNumber(), 9) << "line 10";
    EXPECT_EQ(caret.positionInBlock(), 2) << "column 3";
    EXPECT_EQ(caret.block().text().toStdString(), "line 10 of the notes");
    // The window goes here, while the program it belongs to is still composed; TearDown takes that
    // apart next.
    DeletePopupSearchWindow();
}

}  // namespace

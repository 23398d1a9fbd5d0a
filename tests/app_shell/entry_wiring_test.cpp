// The entry commands as the program's start-up connects them: every new
// page of a frame chooses dictionaries in the dictionary selection dialog
// and runs the batch dialog, the program's dialogs stand behind the
// commands, the edit history writes and the bookmark manager answers for
// the groups which words are bookmarked.
#include <QApplication>
#include <QTest>

#include "app/ui/shell/entry_wiring.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/bookmark_marks.h"
#include "groups/ui/dic_select_frame.h"
#include "history/bookmark_man.h"
#include "history/custom_history.h"
#include "wordlist/squ_entry_services.h"
#include "wordlist/ui/batch_del_word_dialog.h"
#include "wordlist/ui/entry_services_ui.h"
#include "wordlist/ui/square_frame.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"

namespace {

class EntryWiringTest : public FrameEnvTest {
protected:
    void TearDown() override {
        SetSquPageSetup({});
        SetEntryServices(nullptr);
        EditHistory().Enable(false);
        FrameEnvTest::TearDown();
    }
    FakeWordEdit word_;
    FakeUIMain main_{&word_};
};

TEST_F(EntryWiringTest, NewPagesGetTheProgramsDialogs) {
    InstallEntryCommands();
    EXPECT_EQ(&EntryServices(), static_cast<SquEntryServices*>(&EntryServicesUi()));
    EXPECT_TRUE(EditHistory().Enabled());
    TBookmarkFinder* finder = SetBookmarkFinder(nullptr);
    EXPECT_EQ(finder, static_cast<TBookmarkFinder*>(&BookmarkMan()));
    SetBookmarkFinder(finder);

    TSquareFrame frame(nullptr, &word_, &main_);
    frame.LoadSettings();
    ASSERT_TRUE(frame.AddPage());
    Squre* page = frame.ActivePage()->Engine();
    ASSERT_TRUE(page->dicChooser);
    ASSERT_TRUE(page->batchDialog);

    // The selection dialog: cancel chooses nothing, "all" keeps what was
    // offered, a mask keeps only offered dictionaries.
    DicSet offered;
    offered.Set(0, true);
    offered.Set(2, true);
    std::vector<QString> titles;
    int reply = QDialog::Rejected;
    ScopedDialogRunner runner([&](QDialog* dialog) {
        titles.push_back(dialog->windowTitle());
        return reply;
    });
    EXPECT_EQ(page->dicChooser(0x100002D6, offered), DicSet());
    reply = QDialog::Accepted;
    DicSelectRecord().all = 1;
    EXPECT_EQ(page->dicChooser(0x100002D6, offered), offered);
    DicSelectRecord().all = 0;
    DicSelectRecord().mask = DicSet();
    DicSelectRecord().mask.Set(1, true);
    DicSelectRecord().mask.Set(2, true);
    DicSet two;
    two.Set(2, true);
    EXPECT_EQ(page->dicChooser(0x100002D6, offered), two);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], QString::fromStdU16String(GetResText(0x100002D6)));
    DicSelectRecord() = DicSelection();

    // The batch dialog runs with the page's words.
    Squre::BatchRequest request;
    request.words.Add(u"w");
    request.marked = {false};
    request.ticked = {false};
    bool batchShown = false;
    {
        ScopedDialogRunner batch([&](QDialog* dialog) {
            batchShown = qobject_cast<TBatchDelWordDialog*>(dialog) != nullptr;
            return int(QDialog::Rejected);
        });
        page->batchDialog(request);
    }
    EXPECT_TRUE(batchShown);
    EXPECT_EQ(request.action, 0);
}

}  // namespace

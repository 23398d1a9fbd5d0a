#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "foundation/clipboard.h"
#include "history/ui/history_dialog.h"
#include "history/ui/playing_dialog.h"
#include "history_ui_env.h"
#include "platform/spawn_recorder.h"
#include "platform/event_wait.h"

namespace {

class HistoryDialogTest : public HistoryUiTest {
protected:
    void SetUp() override {
        HistoryUiTest::SetUp();
        Put(Work("History.txt"),
            "banana\t202401020304\thttp://b.example/1\r\n"
            "apple\t202401020304\thttp://a.example/1\r\n"
            "日本語\t202401020304\thttp://j.example/1\r\n"
            "apple\t202401020304\thttp://a.example/2\r\n"
            "単語帳\t202401020304\r\n"
            "apple\t202401020304\thttp://a.example/3\r\n"
            "cherry\t202401020304\t" + Work("notes.txt") + "|5,3\r\n"
            "音声\t202401020304\thttp://a.example/3\r\n"
            "banana\t202401020304\r\n");
        dialog_ = std::make_unique<THistoryDialog>(nullptr);
        dialog_->show();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get(), kEventWaitMs));
        list_ = dialog_->findChild<QTreeWidget*>("lvHist");
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        dialog_.reset();
        HistoryUiTest::TearDown();
    }
    std::string Rows() const {
        std::string out;
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list_->topLevelItem(i);
            out += row->text(0).toStdString() + "(" + row->text(1).toStdString() + ") ";
        }
        return out;
    }
    void Select(std::initializer_list<const char*> words) {
        list_->clearSelection();
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            for (const char* w : words)
                if (list_->topLevelItem(i)->text(0) == QString::fromUtf8(w)) list_->topLevelItem(i)->setSelected(true);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(list_, static_cast<Qt::Key>(key), mods);
    }
    std::unique_ptr<THistoryDialog> dialog_;
    QTreeWidget* list_ = nullptr;
};

TEST_F(HistoryDialogTest, FiveOrdersAndTheStoredOne) {
    struct OrderCase {
        int index;
        const char* rows;
    };
    const OrderCase cases[] = {
        {0, "banana(2) 音声(1) cherry(1) apple(3) 単語帳(1) 日本語(1) "},
        {2, "apple(3) banana(2) cherry(1) 単語帳(1) 日本語(1) 音声(1) "},
        {3, "音声(1) 単語帳(1) 日本語(1) apple(3) banana(2) cherry(1) "},
        {4, "apple(3) 音声(1) banana(2) 日本語(1) cherry(1) 単語帳(1) "},
        {1, "apple(3) banana(2) "},  // equal counts follow in any order
    };
    auto* sort = dialog_->findChild<QComboBox*>("cbSort");
    for (const OrderCase& c : cases) {
        sort->setCurrentIndex(c.index);
        dialog_->FillList();
        EXPECT_EQ(Rows().substr(0, std::string(c.rows).size()), c.rows) << c.index;
    }
    EXPECT_EQ(dialog_->findChild<QLabel*>("lbCount")->text(), "6");
    sort->setCurrentIndex(3);
    dialog_->hide();
    EXPECT_EQ(AppProfile().ReadInteger(u"History", u"ViewSort", -1), 3);
    AppProfile().WriteInteger(u"History", u"ViewSort", 17);
    dialog_->show();
    EXPECT_EQ(sort->currentIndex(), 0);  // out of range: by date
    // A row shows the word's first source.
    sort->setCurrentIndex(4);
    dialog_->FillList();
    EXPECT_EQ(list_->topLevelItem(0)->text(2).toStdString(), "http://a.example/1");
}

TEST_F(HistoryDialogTest, DeleteWithAndWithoutTheDoNotRecordList) {
    auto* never = dialog_->findChild<QAction*>("miAntiHistory");
    ASSERT_TRUE(never->isChecked());
    Select({"banana"});
    Key(Qt::Key_Delete);
    EXPECT_EQ(Rows().find("banana"), std::string::npos);
    EXPECT_EQ(Bytes(Work("History.txt")).find("banana"), std::string::npos);
    EXPECT_FALSE(RecordWordHistory(u"banana", nullptr));  // never again
    CloseNoRecList();  // the list is written back to its text file
    EXPECT_NE(Bytes(Work("History-norec.txt")).find("banana"), std::string::npos);
    EXPECT_FALSE(RecordWordHistory(u"banana", nullptr));  // and read again

    never->trigger();
    EXPECT_FALSE(never->isChecked());
    Select({"cherry"});
    Key(Qt::Key_Delete);
    EXPECT_TRUE(RecordWordHistory(u"cherry", nullptr));
    // The rows after go up; deleting the last rows selects the new last.
    Select({"単語帳", "日本語"});
    Key(Qt::Key_Delete);
    ASSERT_EQ(list_->selectedItems().size(), 1);
    EXPECT_EQ(list_->selectedItems().first()->text(0), "apple");
    Select({"apple", "音声"});
    Key(Qt::Key_Delete);
    EXPECT_TRUE(list_->selectedItems().isEmpty());
    EXPECT_EQ(dialog_->findChild<QLabel*>("lbCount")->text(), "0");
}

TEST_F(HistoryDialogTest, CopyJoinsSelectedWordsByLineFeeds) {
    auto clipboard = [] {
        std::u16string text;
        Clipboard().GetText(nullptr, &text);
        return __tnstrW(text.c_str()).ToUtf8();
    };
    Select({"cherry"});
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "cherry");
    Select({"banana", "apple"});
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "banana\napple\n");
}

TEST_F(HistoryDialogTest, OneSourceOpensAndThreePopUpAMenu) {
    RecordingSpawner spawner;
    Select({"banana"});
    Key(Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(spawner.Count(), 1u);
    EXPECT_EQ(spawner.Requests()[0].argv.back(), "http://b.example/1");
    Select({"cherry"});
    Key(Qt::Key_J, Qt::ControlModifier);
    ASSERT_FALSE(services_.calls.empty());
    EXPECT_EQ(services_.calls.back(), "ps " + Work("notes.txt") + " 5,3");
    Select({"apple"});
    Key(Qt::Key_J, Qt::ControlModifier);
    QMenu* urls = dialog_->urls_menu();
    EXPECT_TRUE(urls->isVisible());
    ASSERT_EQ(urls->actions().size(), 3);
    EXPECT_EQ(urls->actions()[2]->objectName(), "mi2");
    urls->actions()[1]->trigger();
    EXPECT_EQ(spawner.Requests().back().argv.back(), "http://a.example/2");
    urls->hide();
    // A source that would start a program asks first; No starts nothing.
    size_t before = spawner.Count();
    OnModal([](QWidget* modal) {
        if (auto* box = qobject_cast<QDialog*>(modal)) box->done(0);
    });
    EXPECT_FALSE(OpenHistorySource(u"|open|/bin/sh|-c id|", dialog_.get()));
    EXPECT_EQ(spawner.Count(), before);
    // Without a source the menu item is off.
    Select({"単語帳"});
    dialog_->UpdatePopup();
    EXPECT_FALSE(dialog_->findChild<QAction*>("miJumpToWeb")->isEnabled());
    list_->clearSelection();
    dialog_->UpdatePopup();
    EXPECT_FALSE(dialog_->findChild<QAction*>("miDelete")->isEnabled());
}

TEST_F(HistoryDialogTest, RefillsAfterAnotherWriterButNotAfterItsOwnDeletion) {
    dialog_->findChild<QTimer*>("tmRefreshWatcher")->setInterval(50);
    QTreeWidgetItem* first = list_->topLevelItem(0);
    Select({"apple"});
    Key(Qt::Key_Delete);
    QTest::qWait(200);
    EXPECT_EQ(list_->topLevelItem(0), first);  // not filled again
    // Another process appends.
    std::ofstream(Work("History.txt"), std::ios::binary | std::ios::app) << "辞書\t202401020304\r\n";
    std::filesystem::last_write_time(Work("History.txt"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(3));
    QTRY_VERIFY_WITH_TIMEOUT(Rows().find("辞書") != std::string::npos, kEventWaitMs);
}

TEST_F(HistoryDialogTest, SearchMarksPlayAndEditGoToTheMainWindowAndServices) {
    Select({"banana"});
    Key(Qt::Key_Return);
    EXPECT_EQ(main_.calls, (std::vector<std::string>{"input banana", "sub"}));
    EXPECT_FALSE(dialog_->isVisible());
    dialog_->show();
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get(), kEventWaitMs));
    Select({"cherry"});
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(main_.calls.back(), "toggle cherry 32");
    Key(Qt::Key_Return, Qt::ControlModifier);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    Select({"apple"});
    Key(Qt::Key_R, Qt::ControlModifier);  // one word with a sound file: played
    Select({"banana"});
    Key(Qt::Key_R, Qt::ControlModifier);  // one word without: spoken
    EXPECT_EQ(services_.calls,
              (std::vector<std::string>{"edit cherry", "edit-choose cherry", "play apple.mp3", "speak banana"}));
    // Several words go to the playing dialog, from the first selected on.
    Select({"apple", "単語帳"});
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_NE(dialog_->playing(), nullptr);
    EXPECT_TRUE(dialog_->playing()->isVisible());
}

TEST_F(HistoryDialogTest, ScreenshotOfJapaneseWords) {
    dialog_->resize(640, 320);
    Select({"日本語"});
    QTest::qWait(250);  // the marks are computed
    QImage shot = dialog_->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("history_dialog.png"))));
    // The Japanese rows are drawn: dark pixels in the first column's rows.
    QRect row = list_->visualItemRect(list_->topLevelItem(4));
    QPoint origin = list_->viewport()->mapTo(dialog_.get(), row.topLeft());
    int dark = 0;
    for (int x = origin.x() + 20; x < origin.x() + 120; ++x)
        for (int y = origin.y(); y < origin.y() + row.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
}

}  // namespace

namespace {

struct SiteServices : FakeServices {
    std::vector<std::u16string> WebSearchSites() override { return {u"Site A", u"Site B"}; }
    bool RunWebSearch(void*, int site, const char16_t* word) override {
        calls.push_back("web " + std::to_string(site) + " " + __tnstrW(word).ToUtf8());
        return true;
    }
};

TEST_F(HistoryUiTest, OneHistoryDialogWebSitesAndTheGroupFilter) {
    Put(Work("History.txt"), "banana\t202401020304\r\n");
    THistoryDialog* first = OpenHistoryDialog(nullptr);
    EXPECT_EQ(OpenHistoryDialog(nullptr), first);  // only brought to the front
    EXPECT_TRUE(IsHistoryDialogVisible());
    SiteServices sites;
    THistoryServices* previous = SetHistoryServices(&sites);
    auto* list = first->findChild<QTreeWidget*>("lvHist");
    list->topLevelItem(0)->setSelected(true);
    first->UpdatePopup();
    auto* web = first->findChild<QMenu*>("miSearchWeb");
    ASSERT_EQ(web->actions().size(), 2);
    EXPECT_TRUE(web->menuAction()->isEnabled());
    web->actions()[1]->trigger();
    EXPECT_EQ(sites.calls, (std::vector<std::string>{"web 1 banana"}));
    SetHistoryServices(previous);
    CloseHistoryDialog();
    EXPECT_EQ(GetHistoryDialog(), nullptr);

    // Words that no dictionary of the active group holds never reach the file.
    RecordWordHistory(u"cherry", nullptr);
    RecordWordHistory(u"unknown", nullptr);
    RecordWordHistory(u"日本語", nullptr);
    ASSERT_TRUE(FlushHistory());
    std::string text = Bytes(Work("History.txt"));
    EXPECT_NE(text.find("cherry\t"), std::string::npos);
    EXPECT_NE(text.find("日本語\t"), std::string::npos);
    EXPECT_EQ(text.find("unknown"), std::string::npos);
}

}  // namespace

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "foundation/file_io.h"
#include "history/bookmark_man.h"
#include "history/ui/bookmark_dialog.h"
#include "history/ui/bookmark_prop_dialog.h"
#include "history_ui_env.h"
#include "platform/event_wait.h"

namespace {

class BookmarkDialogTest : public HistoryUiTest {
protected:
    void SetUp() override {
        HistoryUiTest::SetUp();
        path_ = Work("Bookmark.txt");
        Put(path_,
            "日本語\t20240102030405\t32\t大事\r\n"
            "\t辞書\t0\t0\t\r\n"
            "\t単語帳\t0\t32\t\r\n"
            "apple\t0\t0\t\r\n"
            "banana\t0\t0\t\r\n"
            "\tcherry\t0\t0\t\r\n");
        manager_.SetFileName(__tnstrW(path_.c_str(), true).c_str());
        Open();
    }
    void Open() {
        dialog_ = std::make_unique<TBookmarkDialog>(nullptr, &manager_);
        dialog_->show();
        dialog_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get(), kEventWaitMs));
        tree_ = dialog_->tree();
    }
    void TearDown() override {
        dialog_.reset();
        HistoryUiTest::TearDown();
    }
    // word, '*' when marked, '>' per level.
    std::string Shape() const {
        std::string out;
        for (QTreeWidgetItem* node : dialog_->Nodes()) {
            int depth = 0;
            for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++depth;
            TBookmarkItem* item = TBookmarkDialog::ItemOf(node);
            out += std::string(static_cast<size_t>(depth), '>') + node->text(0).toStdString() +
                   (item && item->marked() ? "*" : "") + " ";
        }
        return out;
    }
    void Select(const char* word) {
        for (QTreeWidgetItem* node : dialog_->Nodes())
            if (node->text(0) == QString::fromUtf8(word)) tree_->setCurrentItem(node);
    }
    std::string Current() const { return tree_->currentItem() ? tree_->currentItem()->text(0).toStdString() : ""; }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : tree_;
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
        QCoreApplication::processEvents();  // an edit is committed by a queued call
    }
    std::string path_;
    TBookmarkMan manager_;
    std::unique_ptr<TBookmarkDialog> dialog_;
    TBookmarkTree* tree_ = nullptr;
};

TEST_F(BookmarkDialogTest, ShowsTheFileAsATreeAndTakesTheWordOperations) {
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* apple banana >cherry ");
    EXPECT_EQ(manager_.tree(), nullptr);  // the dialog holds the items
    EXPECT_TRUE(manager_.Find(u"単語帳"));
    manager_.SetBookmark(u"apple", true);
    manager_.SetBookmark(u"new", true);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* apple* banana >cherry new* ");
    EXPECT_TRUE(dialog_->modified());
    EXPECT_TRUE(manager_.Contains(u"new"));  // syncs: saved and shown again
    EXPECT_FALSE(dialog_->modified());
    EXPECT_NE(Bytes(path_).find("new\t"), std::string::npos);
    dialog_->close();
    EXPECT_EQ(manager_.GetUI(), nullptr);
    EXPECT_TRUE(manager_.Find(u"apple"));
}

TEST_F(BookmarkDialogTest, KeysOfTheTree) {
    Select("apple");
    Key(Qt::Key_Return);  // search
    EXPECT_EQ(main_.calls, (std::vector<std::string>{"input apple", "sub"}));
    main_.calls.clear();
    // F2, a new word, Enter: the edit ends and nothing is searched.
    Key(Qt::Key_F2);
    ASSERT_TRUE(tree_->IsEditing());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "pear");
    Key(Qt::Key_Return);
    EXPECT_FALSE(tree_->IsEditing());
    EXPECT_EQ(Current(), "pear");
    for (const std::string& call : main_.calls) EXPECT_NE(call, "sub");
    // The 10 ms notify: apple is no longer held by any node.
    QTRY_VERIFY_WITH_TIMEOUT(std::find(main_.calls.begin(), main_.calls.end(), "attr apple 0") != main_.calls.end(), kEventWaitMs);
    // Tab and Ctrl+Space flip the mark; the main window hears of it.
    Key(Qt::Key_Tab);
    EXPECT_EQ(main_.calls.back(), "attr pear 32");
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(main_.calls.back(), "attr pear 0");
    // Ins adds an item after the selected one and edits it; Esc while
    // editing ends the edit first.
    Key(Qt::Key_Insert);
    EXPECT_TRUE(tree_->IsEditing());
    QTest::keyClicks(QApplication::focusWidget(), "fig");
    Key(Qt::Key_Return);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* pear fig banana >cherry ");
    Key(Qt::Key_Delete);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* pear banana >cherry ");
    // Moves and their no-op cases.
    struct MoveCase {
        const char* select;
        int key;
        const char* shape;
    };
    const MoveCase moves[] = {
        {"辞書", Qt::Key_Right, "日本語* >辞書 >単語帳* pear banana >cherry "},    // first child: nothing
        {"pear", Qt::Key_Left, "日本語* >辞書 >単語帳* pear banana >cherry "},     // top level: nothing
        {"辞書", Qt::Key_Down, "日本語* >単語帳* >辞書 pear banana >cherry "},     // second-to-last goes last
        {"辞書", Qt::Key_Down, "日本語* >単語帳* >辞書 pear banana >cherry "},     // last: nothing
        {"辞書", Qt::Key_Up, "日本語* >辞書 >単語帳* pear banana >cherry "},
        {"辞書", Qt::Key_Up, "日本語* >辞書 >単語帳* pear banana >cherry "},       // first: nothing
        {"単語帳", Qt::Key_Right, "日本語* >辞書 >>単語帳* pear banana >cherry "},
        {"単語帳", Qt::Key_Left, "日本語* >辞書 >単語帳* pear banana >cherry "},
        {"cherry", Qt::Key_Left, "日本語* >辞書 >単語帳* pear banana cherry "},
        {"pear", Qt::Key_Up, "pear 日本語* >辞書 >単語帳* banana cherry "},
    };
    for (const MoveCase& m : moves) {
        Select(m.select);
        Key(m.key, Qt::ControlModifier);
        EXPECT_EQ(Shape(), m.shape) << m.select << " " << m.key;
        EXPECT_EQ(Current(), m.select);
    }
}

TEST_F(BookmarkDialogTest, PropertiesRenameCommentAndMark) {
    Select("banana");
    OnModal([](QWidget* modal) {
        auto* props = qobject_cast<TBookmarkPropDialog*>(modal);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->windowTitle(), QString::fromUtf16(u"単語帳 - 項目の設定"));
        EXPECT_EQ(props->lbDate->text().size(), 19);
        props->edWord->setText(QString::fromUtf16(u"単語帳"));
        props->edComment->setText("a note");
        props->cbMark->setChecked(true);
        props->accept();
    });
    Key(Qt::Key_Return, Qt::AltModifier);
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get(), kEventWaitMs));
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* apple 単語帳* >cherry ");
    EXPECT_EQ(TBookmarkDialog::ItemOf(tree_->currentItem())->comment.ToUtf8(), "a note");
    QTRY_VERIFY_WITH_TIMEOUT(std::find(main_.calls.begin(), main_.calls.end(), "attr banana 0") != main_.calls.end(), kEventWaitMs);
    // Renaming in place to a word another node holds takes over its mark.
    Select("apple");
    Key(Qt::Key_F2);
    QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf16(u"日本語"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* 日本語* 単語帳* >cherry ");
    dialog_->close();
    EXPECT_NE(Bytes(path_).find("a note"), std::string::npos);
}

TEST_F(BookmarkDialogTest, ADropMovesTheSelectedNodeInFrontOfTheTarget) {
    Select("cherry");
    QTreeWidgetItem* target = nullptr;
    for (QTreeWidgetItem* node : dialog_->Nodes())
        if (node->text(0) == "apple") target = node;
    QPoint at = tree_->visualItemRect(target).center();
    QMimeData mime;
    mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &enter);
    QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &drop);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* cherry apple banana ");
    EXPECT_TRUE(dialog_->modified());
    // A drop onto its own child does nothing.
    Select("日本語");
    QPoint child = tree_->visualItemRect(dialog_->Nodes()[1]).center();
    QDropEvent inside(child, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &inside);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* cherry apple banana ");
    // Nor a drop outside any node.
    QDropEvent outside(QPoint(5, tree_->viewport()->height() - 3), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree_->viewport(), &outside);
    EXPECT_EQ(Shape(), "日本語* >辞書 >単語帳* cherry apple banana ");
}

TEST_F(BookmarkDialogTest, TheSelectionComesBackAndOutOfRangeSelectsTheFirst) {
    Select("cherry");
    dialog_->close();
    EXPECT_EQ(AppProfile().ReadInteger(u"Bookmark", u"ItemSel", -1), 5);
    Open();
    EXPECT_EQ(Current(), "cherry");
    dialog_->close();
    AppProfile().WriteInteger(u"Bookmark", u"ItemSel", 99);
    Open();
    EXPECT_EQ(Current(), "日本語");
}

TEST_F(BookmarkDialogTest, ARefreshNeverReplacesUnsavedEdits) {
    auto* refresh = dialog_->findChild<QTimer*>("RefreshTimer");
    refresh->setInterval(20);
    auto touch = [this](const std::string& text) {
        Put(path_, text);
        std::filesystem::last_write_time(path_, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(9));
    };
    Select("banana");
    touch("o1\t0\t0\t\r\no2\t0\t0\t\r\no3\t0\t0\t\r\no4\t0\t0\t\r\nbanana\t0\t0\t\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Shape()), QString("o1 o2 o3 o4 banana "), kEventWaitMs);
    EXPECT_EQ(Current(), "banana");  // the row index comes back
    Key(Qt::Key_Insert);
    QTest::keyClicks(QApplication::focusWidget(), "mine");
    Key(Qt::Key_Return);
    touch("third\t0\t0\t\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(dialog_->status()->isVisible(), kEventWaitMs);
    EXPECT_EQ(Shape(), "o1 o2 o3 o4 banana mine ");
    // A failed save keeps the edits and the flag, and says so.
    bool told = false;
    OnModal([&told](QWidget* modal) {
        told = true;
        if (auto* d = qobject_cast<QDialog*>(modal)) d->done(0);
    });
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        faults.Arm(FileOp::Write, 1, ENOSPC, true);
        dialog_->close();
    }
    EXPECT_TRUE(told);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(dialog_->modified());
    EXPECT_EQ(Bytes(path_), "third\t0\t0\t\r\n");
    dialog_->close();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_NE(Bytes(path_).find("mine"), std::string::npos);
}

TEST_F(BookmarkDialogTest, ScreenshotOfJapaneseWords) {
    dialog_->resize(300, 220);
    Select("単語帳");
    QImage shot = dialog_->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(ScreenshotPath("bookmark_dialog.png"))));
    QRect row = tree_->visualItemRect(dialog_->Nodes()[0]);
    QPoint origin = tree_->viewport()->mapTo(dialog_.get(), row.topLeft());
    int dark = 0;
    for (int x = origin.x() + 20; x < std::min(shot.width(), origin.x() + 120); ++x)
        for (int y = origin.y(); y < origin.y() + row.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
}

}  // namespace

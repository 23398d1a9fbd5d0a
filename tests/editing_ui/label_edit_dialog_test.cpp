// The label editor over a label file made in the test: the preview, moving
// and saving nodes, list options applied downwards, closing with and
// without changes, and a label file that cannot be written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "editing/label_list.h"
#include "editing/ui/label_edit_dialog.h"
#include "editing/ui/labeling_menu.h"
#include "foundation/message_box.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "platform/event_wait.h"

namespace {

namespace fs = std::filesystem;

// Runs the label editor on a real file at the profile's label path and compares the saved bytes
// with text encoded by this function. The fixture clears the file and the settings before a test
// and replaces message boxes with a hook that records the text and returns a preset answer. Tests
// write a file, open the editor, find nodes by their text, move or edit them and then accept or
// reject. The answer must be set before rejecting a changed editor, since it decides whether the
// window closes.
std::string Utf16Le(const std::u16string& s) {
    std::string out = "\xFF\xFE";
    // The low byte goes first: x, U+0078, becomes 78 00 after the leading mark FF FE.
    for (char16_t c : s) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}

class LabelEditor : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = AppProfile().GetLabelFilePath(true).ToUtf8();
        // Removes a whole tree, not just a file, because one test puts a folder at this path.
        fs::remove_all(path_);
        // The editor restores its selection from this value, so one left by an earlier test would
        // change the starting node.
        AppProfile().WriteInteger(u"Labeling", u"Sel", 0);
        AppProfile().WriteInteger(u"Labeling", u"EnableRB", 0);
        // Without the hook a message box would wait for a user and stall the test.
        old_hook_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned) {
            boxes_.push_back(QString::fromUtf16(text));
            return answer_;
        });
    }
    void TearDown() override {
        // The installed hook captures this fixture, so it must be taken out before the fixture is
        // destroyed.
        SetMessageBoxHook(old_hook_);
        fs::remove_all(path_);
    }
    // Writes the bytes as given, without a mark and with bare line feeds. The temporary stream is
    // closed at the end of the statement, so the file is complete before an editor opens it.
    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Searches all levels for the full text, including a comment part such as "x;y". Duplicates
    // give the first match and no match gives null, so the tests use distinct labels.
    static QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
        auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    std::string path_;
    MessageBoxHook old_hook_;
    QStringList boxes_;
    int answer_ = kIdYes;
};

TEST_F(LabelEditor, PreviewMovesAndSaving) {
    Write(";Options\t(\t)\t1\nx;y\n-\n|\n;BeginChild\tSub\nonly\n;EndChild\n");
    TLabelEditDialog editor(nullptr);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, kEventWaitMs));
    QTreeWidget* tree = editor.tree();
    auto* preview = editor.findChild<QLabel*>("lbLabel");
    struct Case {
        const char* node;
        const char* shown;
    };
    // The root options put brackets around its labels and the preview drops what follows the
    // semicolon, so "x;y" shows "(x)". The label "only" stays bare because the sub-list does not
    // take over the root's options.
    for (const Case& c : {Case{"-", "--- ｾﾊﾟﾚｰﾀ ---"}, Case{"|", "--- ﾒﾆｭｰﾌﾞﾚｰｸ ---"}, Case{"x;y", "(x)"},
                          Case{"Sub", ""}, Case{"only", "only"}}) {
        tree->setCurrentItem(Find(tree, c.node));
        EXPECT_EQ(preview->text(), QString::fromUtf8(c.shown)) << c.node;
    }
    editor.grab().save(QString::fromStdString(ScreenshotPath("label_editor.png")));
    // Walking through the nodes must not count as a change.
    EXPECT_FALSE(editor.modified());

    // The only child of a sub-list moves out; the empty sub-list is saved
    // as a plain label.
    tree->setCurrentItem(Find(tree, "only"));
    editor.MoveLeft();
    EXPECT_EQ(Find(tree, "only")->parent(), tree->topLevelItem(0));
    EXPECT_TRUE(editor.modified());
    editor.findChild<QCheckBox*>("cbRightClick")->setChecked(true);
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Saving rewrites the plain input as UTF-16 with CRLF line ends. Sub has lost its only child,
    // so its BeginChild and EndChild lines are gone.
    EXPECT_EQ(Read(), Utf16Le(u";Options\t(\t)\t1\r\nx;y\r\n-\r\n|\r\nSub\r\nonly\r\n"));
    EXPECT_EQ(AppProfile().ReadInteger(u"Labeling", u"EnableRB", 0), 1);
    // The selection is stored as a position counted from the root: root 0, "x;y" 1, "-" 2, "|" 3,
    // Sub 4, only 5.
    EXPECT_EQ(AppProfile().ReadInteger(u"Labeling", u"Sel", -1), 5);
    EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(LabelEditor, NodesMoveRightDownAndByDrop) {
    Write("a\nb\nc\nd\n");
    TLabelEditDialog editor(nullptr);
    editor.show();
    QTreeWidget* tree = editor.tree();
    // Writes the tree as text with children in parentheses, so "a(b)cd" means b lies under a. It
    // is a std::function because the lambda has to call itself by name.
    std::function<QString(QTreeWidgetItem*)> dump = [&](QTreeWidgetItem* node) {
        QString out;
        for (int i = 0; i < node->childCount(); ++i) {
            out += node->child(i)->text(0);
            if (node->child(i)->childCount()) out += "(" + dump(node->child(i)) + ")";
        }
        return out;
    };
    QTreeWidgetItem* root = tree->topLevelItem(0);
    tree->setCurrentItem(Find(tree, "b"));
    editor.MoveRight();  // into the previous sibling
    EXPECT_EQ(dump(root), "a(b)cd");
    tree->setCurrentItem(Find(tree, "c"));
    editor.MoveDown();
    EXPECT_EQ(dump(root), "a(b)dc");
    editor.MoveDown();  // already the last
    EXPECT_EQ(dump(root), "a(b)dc");
    // The first node is moved to stand before the second, so c leaves the root and becomes a child
    // of a, ahead of b.
    editor.DropBefore(Find(tree, "c"), Find(tree, "b"));
    EXPECT_EQ(dump(root), "a(cb)d");
    editor.DropBefore(Find(tree, "a"), Find(tree, "c"));  // never below itself
    EXPECT_EQ(dump(root), "a(cb)d");
    EXPECT_EQ(tree->currentItem()->text(0), "c");
    // The tree has changed, so rejecting asks first; yes lets the editor close.
    answer_ = kIdYes;
    editor.reject();
}

TEST_F(LabelEditor, OptionsApplyToTheListOrEveryListBelow) {
    Write(";BeginChild\tA\n;BeginChild\tB\nb\n;EndChild\na\n;EndChild\n");
    TLabelEditDialog editor(nullptr);
    editor.show();
    QTreeWidget* tree = editor.tree();
    tree->setCurrentItem(Find(tree, "A"));
    // EditOptions blocks in a modal dialog, so the code that fills it in has to be queued
    // beforehand.
    QTimer::singleShot(0, [] {
        auto* options = qobject_cast<TLabelConfigDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(options->edLeft->isEnabled());
        QTest::mouseClick(options->cbAppendStr, Qt::LeftButton);
        EXPECT_TRUE(options->edLeft->isEnabled() && options->lbRight->isEnabled());
        QTest::keyClicks(options->edLeft, "<<");
        // The field goes from "word >" to "word" and then to empty, so the ">>" typed afterwards
        // is its whole content.
        QTest::keyClicks(options->edRight, "word >");
        QTest::keyClick(options->edRight, Qt::Key_Backspace, Qt::ControlModifier);  // takes " >"
        QTest::keyClick(options->edRight, Qt::Key_Backspace, Qt::ControlModifier);  // takes "word"
        QTest::keyClicks(options->edRight, ">>");
        // Makes the options reach B, which lies inside A; the loop after the dialog checks both
        // lists.
        options->rbApplyAll->setChecked(true);
        options->grab().save(QString::fromStdString(ScreenshotPath("label_options.png")));
        options->accept();
    });
    editor.EditOptions();
    for (const char* node : {"A", "B"}) {
        const ListItemEdit o = NodeOptions(Find(tree, node));
        EXPECT_TRUE(o.append) << node;
        EXPECT_EQ(o.left, "<<") << node;
        EXPECT_EQ(o.right, ">>") << node;
    }
    tree->setCurrentItem(Find(tree, "b"));
    EXPECT_EQ(editor.findChild<QLabel*>("lbLabel")->text(), "<<b>>");
    // A node without children has no options.
    editor.EditOptions();
    ASSERT_EQ(boxes_.size(), 1);
    answer_ = kIdYes;
    editor.reject();
}

TEST_F(LabelEditor, CancelAsksOnlyAfterChangesAndTheSelectionIsKept) {
    Write("one\ntwo\n");
    {
        TLabelEditDialog editor(nullptr);
        editor.show();
        editor.tree()->setCurrentItem(Find(editor.tree(), "two"));
        editor.reject();
        EXPECT_TRUE(boxes_.isEmpty());
        EXPECT_FALSE(editor.isVisible());
        // Cancelling without changes still stores the selection; "two" is the second node after
        // the root.
        EXPECT_EQ(AppProfile().ReadInteger(u"Labeling", u"Sel", -1), 2);
    }
    TLabelEditDialog editor(nullptr);
    editor.show();
    EXPECT_EQ(editor.tree()->currentItem()->text(0), "two");
    // Moves "two" above "one", which makes the editor modified and puts the selected node at
    // position 1.
    editor.MoveUp();
    answer_ = kIdNo;
    editor.reject();
    EXPECT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(editor.isVisible());
    answer_ = kIdYes;
    editor.reject();
    EXPECT_FALSE(editor.isVisible());
    // The position comes from the discarded order, where "two" stood first, although the file
    // still lists it second.
    EXPECT_EQ(AppProfile().ReadInteger(u"Labeling", u"Sel", -1), 1);
    // The bytes are the ones the test wrote, without a mark or CRLF, so cancelling did not rewrite
    // the file.
    EXPECT_EQ(Read(), "one\ntwo\n");
}

TEST_F(LabelEditor, AFileThatCannotBeWrittenIsReportedAndTheEditorStaysOpen) {
    Write("keep me\n");
    TLabelEditDialog editor(nullptr);
    editor.show();
    editor.tree()->setCurrentItem(editor.tree()->topLevelItem(0));
    editor.InsertNode();
    QApplication::processEvents();
    // Inserting opens an edit in place, and after the event turn that editor has the focus and
    // receives the keys.
    QTest::keyClicks(QApplication::focusWidget(), "new label");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(Find(editor.tree(), "new label"), nullptr);
    // The label file's place is taken by a folder: no file can go there.
    fs::remove(path_);
    // The inner folder keeps the one at the path from being empty, so it cannot simply be deleted
    // or replaced by a file.
    fs::create_directories(path_ + "/inside");
    editor.accept();
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_[0].contains(QString::fromStdString(path_))) << boxes_[0].toStdString();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_NE(Find(editor.tree(), "new label"), nullptr);
    EXPECT_TRUE(fs::is_directory(path_ + "/inside"));
    fs::remove_all(path_);
    // With the path free again the same editor saves, which shows that the failed attempt lost
    // neither the new label nor the chance to retry.
    editor.accept();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(Read(), Utf16Le(u"keep me\r\nnew label\r\n"));
}

}  // namespace

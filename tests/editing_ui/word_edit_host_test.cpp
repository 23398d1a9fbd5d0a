/*
 * Runs EditWordDialog from call to stored entry, with the real dialog and temporary dictionaries.
 * The fixture installs a host that lends the test's group and puts the previous host back
 * afterwards. EditWordDialog returns only when its dialog has closed, so AnswerBoxes plays the
 * user meanwhile; the tests then check the return code, the dictionary and the notices to the
 * owner.
 */
#include "editing/ui/word_edit_host.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "editing/ui/word_edit_dialog.h"
#include "editing_ui/word_edit_test_util.h"
#include "platform/ui/app_message.h"
#include "settings/qn_profile.h"

namespace {

// Only lends the group: each test points it at a TempGroup of its own, and it is null until then.
struct GroupHost : TJEditorQtHost {
    MultiQarn* group = nullptr;
    MultiQarn* ActiveGroup() override { return group; }
};

// The owner's window: records the word-changed notices it is sent.
struct Owner : QWidget {
    std::vector<std::u16string> notices;
    bool event(QEvent* e) override {
        if (e->type() != AppMessage::EventType()) return QWidget::event(e);
        auto* m = static_cast<AppMessage*>(e);
        // Copies the text at once, so the notices do not depend on the sender's buffer.
        if (m->code == kWordChangedMessage) notices.emplace_back(reinterpret_cast<const char16_t*>(m->lParam));
        return true;
    }
};

class WordEditing : public ::testing::Test {
protected:
    void SetUp() override {
        // SetJEditorHost hands back the host it replaces, which TearDown needs.
        previous_ = SetJEditorHost(&host_);
        InstallEditWordDialog();
    }
    void TearDown() override { SetJEditorHost(previous_); }
    GroupHost host_;
    TJEditorHost* previous_ = nullptr;
};

// A word typed into the real dialog is stored and announced to the owner.
TEST_F(WordEditing, EditWordDialogAddsThroughTheDialog) {
    // One dictionary without entries, so the word is sure to be new.
    TempGroup g(TestDics(1));
    host_.group = &g.group;
    Owner owner;
    int r = 0;
    AnswerBoxes(
        nullptr,
        [](QWidget* w) {
            // The base is null here, so the edit dialog itself counts as the first modal box.
            auto* d = qobject_cast<TJEditDialog*>(w);
            if (!d) return;
            d->findChild<QPlainTextEdit*>("edJapa")->setPlainText(QString::fromUtf8("すもも"));
            QTest::mouseClick(d->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        },
        [&] { r = EditWordDialog(&owner, u"plum", -1, nullptr, false, false); });
    EXPECT_EQ(r, kEditAdded);
    // Only "plum" was passed in; the entry is stored under the two-part headword.
    EXPECT_EQ(g.Stored(u"plum\tplum", 0), u"すもも");
    EXPECT_EQ(owner.notices, std::vector<std::u16string>{u"plum\tplum"});
}

// Common\OldJEdit off leaves the changed mark; Delete names the entry the
// dialog was opened on.
TEST_F(WordEditing, TheHostReadsOldJEditAndNamesTheDeletedEntry) {
    AppProfile().WriteInteger(u"Common", u"OldJEdit", 0);
    EXPECT_FALSE(host_.MarkChangedTexts());
    AppProfile().WriteInteger(u"Common", u"OldJEdit", 1);
    EXPECT_TRUE(host_.MarkChangedTexts());

    TempGroup g(TestDics{TestDic{{u"bank\tbank", u"b0"}, {u"apple\tapple", u"a0"}}});
    host_.group = &g.group;
    // Stored answers "-" for a missing entry, so without this check the deletion test below could
    // pass on an entry that never existed.
    ASSERT_EQ(g.Stored(u"bank\tbank", 0), u"b0");
    QString question;
    int r = 0;
    AnswerBoxes(
        nullptr,
        [&](QWidget* w) {
            if (auto* d = qobject_cast<TJEditDialog*>(w)) {
                // Changes the word to another stored entry before Delete. The question must still
                // name "bank", and "apple" must survive.
                d->findChild<QLineEdit*>("edWord")->setText("apple");
                // The click opens the confirmation and waits in it; the poll finds that box and
                // the other branch answers Yes.
                QTest::mouseClick(d->findChild<QPushButton*>("btnDelete"), Qt::LeftButton);
            } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        },
        [&] { r = EditWordDialog(nullptr, u"bank", -1, nullptr, false, false); });
    EXPECT_EQ(r, kEditDeleted);
    EXPECT_TRUE(question.contains("bank")) << question.toStdString();
    EXPECT_EQ(g.Stored(u"bank\tbank", 0), u"-");
    EXPECT_EQ(g.Stored(u"apple\tapple", 0), u"a0");
}

}  // namespace

#include "editing/ui/word_edit_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "dictionary/dic_header.h"
#include "editing/ui/word_edit_dialog.h"
#include "groups/multi_qarn.h"

namespace {

struct GroupHost : TJEditorQtHost {
    MultiQarn* group = nullptr;
    MultiQarn* ActiveGroup() override { return group; }
    void RecordHistory(const char16_t*, int) override {}
};

// A word typed into the real dialog is stored and announced to the owner.
TEST(WordEditing, EditWordDialogAddsThroughTheDialog) {
    char pattern[] = "/tmp/qarn-edit-ui-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::u16string path = Utf8ToU16(folder + "/d.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"T", 0, DicHeader::kTypeKeyCoding, 0), 0);
    }
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    GroupHost host;
    host.group = &group;
    TJEditorHost* previous = SetJEditorHost(&host);
    InstallEditWordDialog();
    std::vector<std::u16string> notices;
    SetWordChangedHandler([&](QWidget*, const char16_t* h) { notices.emplace_back(h); });
    QWidget owner;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TJEditDialog*>(w)) {
                d->findChild<QPlainTextEdit*>("edJapa")->setPlainText(QString::fromUtf8("すもも"));
                QTest::mouseClick(d->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
            }
    });
    EXPECT_EQ(EditWordDialog(&owner, u"plum", -1, nullptr, false, false), kEditAdded);
    Japa e;
    ASSERT_EQ(group.ReadWordAt(u"plum\tplum", &e, 0), 1);
    EXPECT_EQ(e.translation.view(), u"すもも");
    EXPECT_EQ(notices, std::vector<std::u16string>{u"plum\tplum"});
    SetWordChangedHandler(nullptr);
    SetJEditorHost(previous);
    group.CloseAll();
    std::filesystem::remove_all(folder);
}

}  // namespace

/*
 * Runs modal dialogs without a user. A ScopedDialogRunner is handed each dialog when it would be
 * executed, works its child widgets by object name and returns the result code, which the calling
 * function turns into its answer and its stored values. A runner counts only while it is in scope,
 * so a test that needs a cancel and then an accept puts the first in its own block. Dialogs that
 * need no modal run are built and queried directly.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include <fstream>

#include "app/ui/msg_accept_dialog.h"
#include "desktop/ui/about_dialog.h"
#include "desktop/ui/change_font_dialog.h"
#include "desktop/ui/file_dialogs.h"
#include "desktop/ui/label_button.h"
#include "desktop/ui/line_edit_dialog.h"
#include "desktop/ui/progress_dialog.h"
#include "foundation/message_box.h"
#include "foundation/ui/comm_file_dialog.h"
#include "foundation/ui/dialog_exec.h"
#include "platform/spawn_recorder.h"
#include "qarn_version.h"
#include "ui_support/ui_env.h"

namespace {

TEST(FileDialog, KindsChooseThePatternFilterAndExtension) {
    // The index counts from 1, as in the common file dialogs of Windows: index 5 is
    // nameFilters()[4] in the next test. Kinds 0, 4, 8 and 9 share one filter list and differ in
    // the entry they start on.
    struct Case { int kind; const char* pattern; int index; const char* ext; uint32_t filter; };
    for (const Case& c : {Case{0, "*.dic", 1, "dic", 0x10000025}, Case{8, "", 5, "", 0x10000025},
                          Case{7, "catalog*.*", 1, "", 0x1000002A}, Case{9, "*.*", 4, "", 0x10000025},
                          Case{4, "*.csv", 3, "csv", 0x10000025}, Case{17, "*.ini", 1, "ini", 0x1000002B}}) {
        FileKindSetup s = FileKindOf(c.kind, nullptr);
        EXPECT_EQ(s.pattern, c.pattern) << c.kind;
        EXPECT_EQ(s.filter_index, c.index) << c.kind;
        EXPECT_EQ(s.default_ext, c.ext) << c.kind;
        EXPECT_EQ(s.filter_id, c.filter) << c.kind;
    }
}

TEST(FileDialog, Kind8StartsEmptyOnTheFifthFilter) {
    __tnstrW path;
    std::unique_ptr<CommFileDialog> d(MakeFileDialog(nullptr, 8, path, 0x100002F9, 0, false, false, true));
    QFileDialog* fd = d->Dialog();
    EXPECT_EQ(path.ToUtf8(), "");
    EXPECT_EQ(fd->nameFilters().size(), 5);
    EXPECT_EQ(fd->selectedNameFilter(), fd->nameFilters()[4]);
    EXPECT_EQ(fd->windowTitle(), QU(u"ファイルの選択"));
    EXPECT_EQ(fd->defaultSuffix(), "");
}

TEST(FileDialog, ChoiceIsStoredCancelKeepsThePath) {
    std::string dir = FreshFolder("filedialog");
    std::ofstream(dir + "/words.dic") << "x";
    __tnstrW path(Utf8ToU16(dir + "/old.dic").c_str());
    {
        ScopedDialogRunner cancel([](QDialog*) { return QDialog::Rejected; });
        EXPECT_FALSE(FileDialog(nullptr, 0x80, path, nullptr, 0, 0, false, false, true));
        EXPECT_EQ(path.ToUtf8(), dir + "/old.dic");
    }
    ScopedDialogRunner choose([](QDialog* d) {
        // "fileNameEdit" is the name Qt gives the input field of its own, non-native file dialog.
        // Only a bare file name is typed; the folder comes from the path passed in.
        d->findChild<QLineEdit*>("fileNameEdit")->setText("words.dic");
        return QDialog::Accepted;
    });
    int offset = 0;
    EXPECT_TRUE(FileDialog(nullptr, 0x80, path, &offset, 0, 0, false, false, true));
    EXPECT_EQ(path.ToUtf8(), dir + "/words.dic");
    // The offset points at the file name within the path: for "/a/b/words.dic" the folder has 4
    // characters, and 1 more for the slash gives 5.
    EXPECT_EQ(offset, static_cast<int>(dir.size()) + 1);
}

TEST(InputLineDialog, BrowseKindMinusOneOpensKind15) {
    LineEditSetup setup;
    setup.browse = true;
    setup.browse_kind = -1;
    TLineEditDialog d(nullptr, setup, "/tmp/x.dat");
    // The dialog is never shown, so isVisible() would be false for both buttons; isVisibleTo()
    // tells whether they would appear along with it.
    EXPECT_TRUE(d.findChild<QPushButton*>("btBrowse")->isVisibleTo(&d));
    EXPECT_FALSE(d.findChild<QPushButton*>("btHelp")->isVisibleTo(&d));
    QStringList filters;
    // A value the dialog would not supply, so an empty suffix afterwards proves that the runner
    // was called and read it.
    QString suffix = "unset";
    ScopedDialogRunner runner([&](QDialog* dialog) {
        auto* fd = static_cast<QFileDialog*>(dialog);
        filters = fd->nameFilters();
        suffix = fd->defaultSuffix();
        fd->findChild<QLineEdit*>("fileNameEdit")->setText("/tmp/chosen.dat");
        return QDialog::Accepted;
    });
    d.Browse();
    // Kind 15 has no pattern of its own: the fifth filter, no extension.
    EXPECT_EQ(filters.size(), 5);
    EXPECT_EQ(suffix, "");
    EXPECT_EQ(d.Text(), "/tmp/chosen.dat");
}

TEST(InputLineDialog, OkStoresTheTextCancelDoesNot) {
    __tnstrW text(u"before");
    {
        ScopedDialogRunner runner([](QDialog* d) {
            // The edit does change here, so the unchanged text below shows that cancelling
            // discards what was typed.
            QTest::keyClicks(d->findChild<QLineEdit*>("edText"), " after");
            return QDialog::Rejected;
        });
        EXPECT_FALSE(InputLineDialog(nullptr, u"c", text, 0, u"label", 0, false, 0, false, false, nullptr, nullptr));
        EXPECT_EQ(text.ToUtf8(), "before");
    }
    ScopedDialogRunner runner([](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("edText");
        // Goes to the end and drops any selection, so that typing appends to the preset text
        // instead of replacing it.
        edit->end(false);
        QTest::keyClicks(edit, " after");
        // Ctrl+Backspace deletes the word before the cursor: "before after" becomes "before ",
        // with the space kept.
        QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
        return QDialog::Accepted;
    });
    EXPECT_TRUE(InputLineDialog(nullptr, u"c", text, 0, u"label", 0, false, 0, false, false, nullptr, nullptr));
    EXPECT_EQ(text.ToUtf8(), "before ");
}

TEST(ProgressDialog, ElapsedTimeTitleCountAndCancel) {
    TProgressDialog d;
    d.setWindowTitle(QU(u"辞書の変換"));
    d.show();
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5.
    d.SetElapsed(3725);
    EXPECT_EQ(d.findChild<QLabel*>("lbElapseTime")->text(), "01:02:05");
    d.SetTitle(u"a.dic");
    // A second title replaces the first: it is put in front of the base title, not in front of
    // "a.dic - ...". Null brings the base title back alone.
    d.SetTitle(u"b.dic");
    EXPECT_EQ(d.windowTitle(), QU(u"b.dic - 辞書の変換"));
    d.SetTitle(nullptr);
    EXPECT_EQ(d.windowTitle(), QU(u"辞書の変換"));
    auto* unit = d.findChild<QLabel*>("lbUnit");
    EXPECT_FALSE(unit->isVisible());
    d.SetCountOf(3, 10);
    EXPECT_EQ(d.findChild<QLabel*>("lbCount")->text(), "3 / 10");
    EXPECT_TRUE(unit->isVisible());
    d.SetPercent(7);
    // The number is right-aligned in three places, so the text keeps its length from 0 to 100.
    EXPECT_EQ(d.findChild<QLabel*>("lbPercent")->text(), "  7%");
    EXPECT_FALSE(d.IsCancelled());
    d.findChild<QPushButton*>("btCancel")->click();
    EXPECT_TRUE(d.IsCancelled());
    d.Reset();
    EXPECT_FALSE(d.IsCancelled());
    EXPECT_TRUE(d.findChild<QLabel*>("lbStatus")->text().isEmpty());
}

TEST(ChangeFontDialog, ASecondDialogIsRefusedWithTheWarning) {
    QFont font("DejaVu Sans");
    font.setPointSize(12);
    QColor text_colour;
    std::vector<std::u16string> boxes;
    // With no hook set, the warning runs as a real QMessageBox and reaches the runner below, where
    // its text can be collected. The previous hook is put back at the end.
    MessageBoxHook previous = SetMessageBoxHook({});
    bool second_answer = true;
    ScopedDialogRunner runner([&](QDialog* d) -> int {
        // The runner is entered twice: first for the font dialog and then, nested inside that
        // call, for the warning raised by second.Execute(). The message box has to be sorted out
        // first, because it has none of the children looked up below.
        if (auto* box = qobject_cast<QMessageBox*>(d)) {
            boxes.push_back(box->text().toStdU16String());
            return 0;
        }
        EXPECT_FALSE(d->findChild<QPushButton*>("14")->isVisibleTo(d));   // no background option
        EXPECT_TRUE(d->findChild<QCheckBox*>("220")->isVisibleTo(d));
        QFont chosen("DejaVu Sans");
        chosen.setPointSize(20);
        chosen.setBold(true);
        static_cast<QFontDialog*>(d)->setCurrentFont(chosen);
        d->findChild<QCheckBox*>("220")->setChecked(true);
        QFont other;
        // Created and executed while the first dialog is still running, which is the condition for
        // the refusal.
        CChangeFontDialog second(nullptr, &other, nullptr, QColor(), false, 0);
        second_answer = second.Execute();
        return QDialog::Accepted;
    });
    CChangeFontDialog first(nullptr, &font, &text_colour, QColor(), false, kFontShowPerGroup);
    first.SetSizeRange(6, 72);
    EXPECT_TRUE(first.Execute());
    EXPECT_FALSE(second_answer);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetResText(0x10000245));
    EXPECT_TRUE(font.bold());
    // 20 * 96 / 72 = 26.67, rounded to 27; the result is held as a pixel size, not in points.
    EXPECT_EQ(font.pixelSize(), 27);  // 20 points at 96 dots an inch
    EXPECT_TRUE(first.GetPerGroup());
    EXPECT_TRUE(text_colour.isValid());
    SetMessageBoxHook(previous);
}

TEST(MsgAcceptDialog, AddressesAreLinksThatGoToTheSafeOpener) {
    QString html = TMsgAcceptDialog::MessageHtml("see https://x.example/a?b=<c> and\nmore");
    // The address ends before "<", so no bracket gets into the href, and the rest is escaped as
    // ordinary text. The line break turns into <br>.
    EXPECT_TRUE(html.contains("<a href=\"https://x.example/a?b=\">https://x.example/a?b=</a>&lt;c&gt;"));
    EXPECT_TRUE(html.contains("and<br>more"));
    // Must exist before the links are activated, since it collects the requests to start a
    // program.
    RecordingSpawner recorder;
    TMsgAcceptDialog d;
    ScopedDialogRunner runner([](QDialog* dialog) {
        auto* browser = dialog->findChild<QTextBrowser*>("reMessage");
        EXPECT_TRUE(browser->isReadOnly());
        emit browser->anchorClicked(QUrl("https://x.example/a"));
        // Only the https address may lead to a start, which is why a single request is expected
        // below.
        emit browser->anchorClicked(QUrl("javascript:alert(1)"));
        dialog->findChild<QCheckBox*>("cbNoMore")->setChecked(true);
        dialog->findChild<QPushButton*>("btOK")->click();
        // Clicking btOK has already finished the dialog, so its own result is passed on instead of
        // a fixed code.
        return dialog->result();
    });
    EXPECT_TRUE(d.Run(u"visit https://x.example/a", u"notice", true));
    EXPECT_EQ(d.result(), 1);
    ASSERT_EQ(recorder.Count(), 1u);
    EXPECT_EQ(recorder.Requests()[0].argv, (std::vector<std::string>{"xdg-open", "https://x.example/a"}));
}

TEST(AboutDialog, VersionLineAndTheNewerVersion) {
    // The second argument adds nothing at 0, "portable" at 1, and the number after a slash at 3.
    EXPECT_EQ(TAboutDialog::VersionLine("6.0.0", 0), "Ver.6.0.0");
    EXPECT_EQ(TAboutDialog::VersionLine("6.0.0", 1), "Ver.6.0.0  portable");
    EXPECT_EQ(TAboutDialog::VersionLine("6.0.0", 3), "Ver.6.0.0  portable/3");
    struct Check : IProgramVersionCheck {
        // The dialog takes ownership of the check, so the count lives in the test and is reached
        // through a pointer. It is declared before the dialog and therefore outlives it.
        int* acted;
        explicit Check(int* a) : acted(a) {}
        bool KnowsNewerVersion() const override { return true; }
        QString NewerVersionText() const override { return "6.1.0"; }
        void ActOnNewerVersion(QWidget*) override { ++*acted; }
    };
    int acted = 0;
    TAboutDialog d(nullptr, false, std::make_unique<Check>(&acted));
    auto* latest = d.findChild<TTntLabelButton*>("lbLatestVersion");
    // findChild also matches the type: a plain label of that name would give null, so this has to
    // stop the test before the pointer is used.
    ASSERT_NE(latest, nullptr) << "a label button";
    EXPECT_TRUE(latest->isVisibleTo(&d));
    EXPECT_TRUE(latest->text().contains(QU(u"最新バージョン: Ver.6.1.0")));
    QTest::mouseClick(latest, Qt::LeftButton);
    EXPECT_EQ(acted, 1);
    EXPECT_TRUE(d.findChild<QLabel*>("lbVersion")->text().startsWith("Ver." QARN_VERSION_TEXT));
}

}  // namespace

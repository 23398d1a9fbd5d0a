/*
 * Follows a search result from the chosen target and format to a sink, its file name and its
 * template text, then drives the dialogs that show, edit and preview those templates. Templates
 * live as files in the work folder and their names in the profile, so a test stores a template
 * first and then looks at what the sinks, frames or editor read back. Template numbers count from
 * 0 in the code and from 1 in file names. Questions put to the user take their replies from
 * boxes_.answers, which has to be filled before the step that asks.
 */
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/file_io.h"
#include "foundation/folders.h"
#include "groups/multi_qarn.h"
#include "groups/srch_out.h"
#include "groups/ui/search_adv_dialogs.h"
#include "groups/ui/search_frames.h"
#include "groups/ui/search_output.h"
#include "groups/ui/user_temp_dialog.h"
#include "groups_ui_env.h"
#include "platform/spawn_recorder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" visible to the comparisons. A file that cannot be opened reads as an
// empty string, so existence needs its own check.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class SearchOutputTest : public GroupsUiTest {
protected:
    // Saved files are compared byte for byte below. Code page 65001 (UTF-8) without a byte order
    // mark makes "one\r\n" the whole content, with nothing in front.
    void SetUp() override {
        GroupsUiTest::SetUp();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteInteger(u"Common", u"TextFileBOM", 0);
    }
    std::string Work(const std::string& name) const { return folder_ + "/work/" + name; }
};

TEST_F(SearchOutputTest, SinksFollowTheTargetAndBareNamesTheirSearch) {
    AppProfile().SetDictionaryPath(Utf8ToU16(folder_ + "/dics/").c_str());
    SearchOutputChoice choice;
    // A default choice has the screen as its target, and the null result is the normal answer
    // there. Callers have to expect it.
    EXPECT_EQ(MakeSearchOutput(choice, false), nullptr) << "the screen needs no sink";
    choice.target = SearchOutputChoice::kFile;
    choice.file = u"hits.txt";
    std::unique_ptr<SrchOut> full(MakeSearchOutput(choice, false));
    // The second argument tells the history search from the full search. It decides only where a
    // bare name lands: the work folder for history, the dictionary folder otherwise.
    std::unique_ptr<SrchOut> history(MakeSearchOutput(choice, true));
    EXPECT_EQ(full->FileName.ToUtf8(), folder_ + "/dics/hits.txt");
    EXPECT_EQ(history->FileName.ToUtf8(), Work("hits.txt"));
    EXPECT_EQ(full->Mode, SrchOutBase::kModeTextFile);
    // A name that brings its own folder is taken as it stands, even for the history search, which
    // would put a bare name into the work folder.
    choice.file = Utf8ToU16(folder_ + "/elsewhere/out.txt").c_str();
    EXPECT_EQ(std::unique_ptr<SrchOut>(MakeSearchOutput(choice, true))->FileName.ToUtf8(), folder_ + "/elsewhere/out.txt");

    // Template format: the sink carries the template's text.
    ASSERT_TRUE(SaveTemplateText(2, u"<b>%word%</b>\n"));
    choice.target = SearchOutputChoice::kClipboard;
    choice.format = kUserTemplateFormat;
    choice.templateNumber = 2;
    std::unique_ptr<SrchOut> clip(MakeSearchOutput(choice, false));
    EXPECT_EQ(clip->Mode, SrchOutBase::kModeClipboard);
    EXPECT_EQ(clip->Kind, 8u);
    EXPECT_EQ(clip->TemplateText.view(), u"<b>%word%</b>\n");
    choice.target = SearchOutputChoice::kPopupWindow;
    EXPECT_EQ(std::unique_ptr<SrchOut>(MakeSearchOutput(choice, false))->Mode, SrchOutBase::kModeEdit);
}

TEST_F(SearchOutputTest, BrowserFilesAreNewPrivateFilesEachTimeAndTheNamingEnds) {
    SearchOutputChoice choice;
    choice.target = SearchOutputChoice::kBrowser;
    choice.format = 4;
    // Both ways of naming are run. The two sinks of a round are alive together, so the second has
    // to get past the name the first one took.
    for (bool history : {false, true}) {
        std::unique_ptr<SrchOut> a(MakeSearchOutput(choice, history));
        std::unique_ptr<SrchOut> b(MakeSearchOutput(choice, history));
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->FileName.view(), b->FileName.view());
        for (SrchOut* sink : {a.get(), b.get()}) {
            const std::string path = sink->FileName.ToUtf8();
            EXPECT_EQ(fs::path(path).extension(), ".htm");
            EXPECT_EQ(fs::path(path).filename().string().rfind("BW", 0), 0u);
            EXPECT_EQ(fs::path(path).parent_path().string() + "/", GetTempFolder().ToUtf8());
            // The file exists before any result is written, which is what keeps its name from
            // being handed out twice.
            EXPECT_TRUE(fs::is_regular_file(path));
            EXPECT_EQ(sink->Mode, SrchOutBase::kModeTextFile | SrchOutBase::kModeOpenAfter);
            fs::remove(path);
        }
    }
    // Every name taken: the history naming gives up instead of running on
    // past 'Z'.
    FaultInjectingFileIo io;
    ScopedFileIo scoped(&io);
    // Each open from the first on fails with EEXIST, as if every candidate name were in use. Only
    // a bounded search for a name can return from this.
    io.Arm(FileOp::Open, 1, EEXIST, true);
    __tnstrW out;
    EXPECT_FALSE(MakeBrowserFile(true, out));
    // The count pins the bound: 2,800 tries, then false. A change to the naming scheme changes
    // this number.
    EXPECT_EQ(io.Count(FileOp::Open), 28 * 100);
}

TEST_F(SearchOutputTest, TemplatesByNumberWithTheirNames) {
    // The number is zero-based while the file name counts from 1 with two digits, so 8 gives
    // tpl09.htm.
    EXPECT_EQ(fs::path(TemplateFileName(8, true).ToUtf8()).filename(), "tpl09.htm");
    EXPECT_EQ(TemplateFileName(0, true).ToUtf8(), Work("tpl01.htm"));
    EXPECT_EQ(TemplateDisplayName(8).view(), u"テンプレート9");
    // The profile key is the zero-based number as text, "8" for the template shown as 9. The
    // numbered default name applies only while that entry is missing.
    AppProfile().WriteString(u"Template", u"8", u"一覧");
    EXPECT_EQ(TemplateDisplayName(8).view(), u"一覧");
    // The text starts non-empty so that the check below proves a failed load clears it instead of
    // leaving the old content.
    __tnstrW text = u"x";
    EXPECT_FALSE(LoadTemplateText(4, text));
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_TRUE(SaveTemplateText(4, u"a\n\nb\n"));
    ASSERT_TRUE(LoadTemplateText(4, text));
    EXPECT_EQ(text.view(), u"a\n\nb\n") << "lines survive a round trip unchanged";
}

TEST_F(SearchOutputTest, TheOutputFrameShowsTheSelectedTemplatesTextWhenAsked) {
    ASSERT_TRUE(SaveTemplateText(2, u"<b>%word%</b>\n"));
    TSearchAdvOutputFrame frame(nullptr);
    auto* label = frame.findChild<QLabel*>("lbTemplateText");
    auto* list = frame.findChild<QComboBox*>("cbUserTemp");
    ASSERT_TRUE(label && list);
    list->setCurrentIndex(2);
    // isHidden() reads the label's own flag. isVisible() would be false in any case here, because
    // the frame itself is never shown.
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(label->text().isEmpty()) << "not read while hidden";
    frame.ShowTemplateText(true);
    EXPECT_EQ(label->text(), QString::fromUtf16(u"<b>%word%</b>\n")) << "shown as plain text";
    list->setCurrentIndex(3);
    EXPECT_TRUE(label->text().isEmpty()) << "a template without a file";
    ASSERT_TRUE(SaveTemplateText(3, u"three\n"));
    // The selection stays at 3, so no index change announces the new file. Refilling the list has
    // to refresh the label by itself.
    frame.FillTemplates();  // as after the template editor
    EXPECT_EQ(label->text(), QString("three\n"));
}

TEST_F(SearchOutputTest, TheSearchDialogsShowTheStoredTemplatesTextUnderTheirOutput) {
    ASSERT_TRUE(SaveTemplateText(5, u"<i>%word%</i>\n"));
    HistorySearchSettings history;
    history.advanced.output.templateNumber = 5;
    TSearchHistoryDialog historyDialog(nullptr, false, history);
    SearchAdvanced advanced;
    advanced.output.templateNumber = 5;
    TSearchWordAdvConfigDialog advancedDialog(nullptr, advanced);
    for (QDialog* dialog : std::initializer_list<QDialog*>{&historyDialog, &advancedDialog}) {
        // isVisible() is true only when all the parents are shown as well, so the dialog must be
        // shown before the label is checked.
        dialog->show();
        auto* label = dialog->findChild<QLabel*>("lbTemplateText");
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->isVisible()) << dialog->objectName().toStdString();
        EXPECT_EQ(label->text(), QString::fromUtf16(u"<i>%word%</i>\n"));
    }
}

class TemplateEditorTest : public SearchOutputTest {
protected:
    // Widgets are found by object name, so renaming one in the dialog makes these helpers return
    // null.
    static QPlainTextEdit* Memo(QWidget* d) { return d->findChild<QPlainTextEdit*>("Text"); }
    static QComboBox* Number(QWidget* d) { return d->findChild<QComboBox*>("cbUserNum"); }
};

TEST_F(TemplateEditorTest, SavesSwitchesAndAsksBeforeLosingChanges) {
    ASSERT_TRUE(SaveTemplateText(1, u"two\n"));
    // Template 0 has no file yet, so the editor opens empty. Template 1, stored above, is the one
    // to switch to.
    TUserTempDialog dialog(nullptr, 0, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"ユーザー定義テンプレート編集"));
    EXPECT_TRUE(dialog.findChild<QLabel*>("lbFilename")->text().endsWith("/tpl01.htm"));
    EXPECT_TRUE(Memo(&dialog)->toPlainText().isEmpty());
    QTest::keyClicks(Memo(&dialog), "one");
    dialog.findChild<QLineEdit*>("edName")->setText(QString::fromUtf16(u"最初"));
    // Ctrl+2 selects the second template, index 1. The switch stores text and name of the template
    // being left before it loads the next, otherwise "one" would be lost.
    QTest::keyClick(&dialog, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(Number(&dialog)->currentIndex(), 1);
    // The last line gets its line break on saving: "one" was typed and "one\r\n" is stored.
    EXPECT_EQ(Read(Work("tpl01.htm")), "one\r\n") << "the shown template was saved first";
    EXPECT_EQ(TemplateDisplayName(0).view(), u"最初");
    EXPECT_EQ(Memo(&dialog)->toPlainText(), "two\n");

    // Cancel with changes asks; No keeps the dialog, Yes closes it.
    QTest::keyClicks(Memo(&dialog), "!");
    // The replies are used in order: No for the click on Cancel, Yes for Escape further down.
    boxes_.answers = {kIdNo, kIdYes};
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes_.boxes.back().text, u"変更を破棄しますか?");
    // Escape goes to the text field, where the focus would be, and must still reach the dialog and
    // take the same path as Cancel.
    QTest::keyClick(Memo(&dialog), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // The discarded "!" never reached the file.
    EXPECT_EQ(Read(Work("tpl02.htm")), "two\r\n");
}

TEST_F(TemplateEditorTest, OkSavesAndAChangeOnDiskIsOfferedForReloading) {
    ASSERT_TRUE(SaveTemplateText(3, u"old\n"));
    TUserTempDialog dialog(nullptr, 3, nullptr);
    dialog.show();
    // The dialog looks for changes on disk when it becomes active again, so it is activated and
    // left once before the file is touched.
    QApplication::setActiveWindow(&dialog);
    QApplication::setActiveWindow(nullptr);
    std::ofstream(Work("tpl04.htm")) << "from elsewhere\n";
    // Two writes in quick succession can carry the same time stamp. Five seconds ahead makes the
    // change certain to show. This has to follow the write, which would set the time anew.
    fs::last_write_time(Work("tpl04.htm"), fs::file_time_type::clock::now() + std::chrono::seconds(5));
    // Queued before the activation because the activation itself brings up the question.
    boxes_.answers = {kIdYes};
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"テンプレートが他のプログラムで変更されました。読み込み直しますか?");
    EXPECT_EQ(Memo(&dialog)->toPlainText(), "from elsewhere\n");
    Memo(&dialog)->setPlainText("mine");
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Read(Work("tpl04.htm")), "mine\r\n");
}

TEST_F(TemplateEditorTest, AnUnreadableTemplateIsNeverBlankedWithoutAsking) {
    // A folder under the template's name is a simple way to get a path that exists but cannot be
    // read as a file.
    fs::create_directories(Work("tpl06.htm"));  // there, but no file to read
    {
        TUserTempDialog dialog(nullptr, 5, nullptr);
        dialog.show();
        EXPECT_TRUE(Memo(&dialog)->toPlainText().isEmpty());
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << "nothing typed: closes, writes nothing";
        EXPECT_TRUE(boxes_.boxes.empty());
    }
    EXPECT_TRUE(fs::is_directory(Work("tpl06.htm")));
    TUserTempDialog dialog(nullptr, 5, nullptr);
    dialog.show();
    QTest::keyClicks(Memo(&dialog), "new");
    // Now there is text to store over something that could not be read, so OK asks first. No must
    // leave both the dialog and the path on disk as they were.
    boxes_.answers = {kIdNo};
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible()) << "the user kept the file";
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_TRUE(fs::is_directory(Work("tpl06.htm")));
}

TEST_F(TemplateEditorTest, PreviewWritesAHundredEntriesOfTheGroupThroughTheTemplate) {
    std::vector<std::u16string> words;
    // Four digits throughout, w1000 to w1119, keep the words in numeric order when sorted as text.
    // The first hundred end at w1099, so w1100 must be missing from the page.
    for (int i = 0; i < 120; ++i) words.push_back(u"w" + Utf8ToU16(std::to_string(1000 + i)));
    const std::u16string path = MakeDic(folder_, "many.dic", words);
    MultiQarn group;
    ASSERT_EQ(group.Open(-1, path.c_str(), nullptr, nullptr, nullptr, 0, nullptr), 0);
    // The lambda refers to the local group, so the source has to be reset before the group is
    // destroyed. The second half of the test does that.
    SetActiveGroupSource([&group] { return &group; });
    RecordingSpawner spawner;
    // Declared outside the block so that the path can still be checked once the dialog is gone.
    std::string first;
    {
        TUserTempDialog dialog(nullptr, 0, WriteTemplatePreview);
        dialog.show();
        Memo(&dialog)->setPlainText("<p>%word%=%trans%</p>\n");
        dialog.btnPreviewClick();
        first = dialog.PreviewFile().ToUtf8();
        const std::string page = Read(first);
        EXPECT_EQ(Occurrences(page, "<p>"), 100);
        EXPECT_NE(page.find("<p>w1000=tw1000</p>"), std::string::npos);
        EXPECT_EQ(page.find("w1100"), std::string::npos);
        ASSERT_EQ(spawner.Count(), 1u);
        // A second preview replaces the first file.
        dialog.btnPreviewClick();
        EXPECT_FALSE(fs::exists(first));
        first = dialog.PreviewFile().ToUtf8();
        EXPECT_TRUE(fs::exists(first));
    }
    EXPECT_FALSE(fs::exists(first)) << "the dialog deletes its preview";

    // Without a group the plain template is the preview.
    SetActiveGroupSource(nullptr);
    TUserTempDialog dialog(nullptr, 0, WriteTemplatePreview);
    dialog.show();
    Memo(&dialog)->setPlainText("plain %word%");
    dialog.btnPreviewClick();
    // Unlike saving, the preview adds no line break, and with no entries to fill in %word% stays
    // as typed.
    EXPECT_EQ(Read(dialog.PreviewFile().ToUtf8()), "plain %word%");

}

TEST_F(SearchOutputTest, CancellingTheColourDialogKeepsItsCustomColours) {
    // The last letter of the key is the slot: A is 0, B is 1 and P is 15. A COLORREF keeps red in
    // its low byte, so 0x00FF00 is green and 0x0000FF is red.
    AppProfile().WriteInteger(u"Common", u"CustomColorB", 0x00FF00);
    COLORREF colour = 0x0000FF;
    ScopedDialogRunner runner([](QDialog* d) {
        EXPECT_EQ(QColorDialog::customColor(1), QColor(0, 0xFF, 0));
        EXPECT_EQ(QColorDialog::customColor(2), QColor(0, 0, 0)) << "a missing value reads as 0";
        EXPECT_EQ(static_cast<QColorDialog*>(d)->currentColor(), QColor(0xFF, 0, 0));
        // Slot 15 is stored under P. Red 0x12, green 0x34 and blue 0x56 become 0x563412, with blue
        // in the high byte.
        QColorDialog::setCustomColor(15, QColor(0x12, 0x34, 0x56));
        return static_cast<int>(QDialog::Rejected);
    });
    // Cancelling leaves the caller's colour alone, yet the custom colours changed in the dialog
    // are still written to the profile.
    EXPECT_FALSE(ChooseColorDialog(nullptr, colour));
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"CustomColorP", -1), 0x563412);
    EXPECT_EQ(AppProfile().ReadInteger(u"Common", u"CustomColorB", -1), 0x00FF00);

    // This runner takes over while the first is still in scope. The two are undone in reverse
    // order at the end of the test.
    ScopedDialogRunner ok([](QDialog* d) {
        static_cast<QColorDialog*>(d)->setCurrentColor(QColor(1, 2, 3));
        d->accept();
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_TRUE(ChooseColorDialog(nullptr, colour));
    // 3 << 16 | 2 << 8 | 1 gives 0x030201.
    EXPECT_EQ(colour, 0x030201u);
}

}  // namespace

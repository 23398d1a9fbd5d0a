// The clipboard history dialog and the settings page, offscreen, over real
// history files in a private profile.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "foundation/clipboard.h"
#include "foundation/message_box.h"
#include "popup/clip_history.h"
#include "popup/ui/capture/clip_history_dialog.h"
#include "popup/ui/config_clip_history_frame.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"
#include "groups/search_profile.h"

namespace {

std::u16string ClipboardText() {
    std::u16string text;
    Clipboard().GetText(nullptr, &text);
    return text;
}

// Each test gets a fresh profile with the history switched on, builds its data with Fill and then
// looks at the list widget through Rows. Message boxes are caught by a hook, so a refusal shows up
// as an entry in `boxes_` and does not block the run.
class ClipDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<FreshProfile>();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteInteger(u"ClipHistory", u"Enabled", 1);
        // The settings are kept in memory, so they are loaded again after the profile values above
        // are written.
        TClipHistory::LoadSettings();
        boxes_.clear();
        SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned) {
            boxes_.push_back(text);
            return kIdOk;
        });
    }
    void TearDown() override {
        // The hook holds `this`, so it is removed before the fixture is destroyed.
        SetMessageBoxHook({});
        profile_.reset();
    }
    // Records the texts oldest first, so the last argument becomes the top row. The templates file
    // is written before the history and the dialog are built; in it a line with a single dot ends
    // each template.
    void Fill(std::initializer_list<const char16_t*> texts, const char* templates = nullptr) {
        if (templates) std::ofstream(profile_->folder + "/work/ClipTextTemp.txt", std::ios::binary) << templates;
        history_ = std::make_unique<TClipHistory>();
        for (const char16_t* t : texts) history_->Record(t);
        ASSERT_TRUE(history_->Save());
        dialog_ = std::make_unique<TClipHistoryDialog>(*history_, nullptr);
        dialog_->show();
        list_ = dialog_->findChild<QListWidget*>("lbHistory");
        ASSERT_TRUE(list_);
    }
    std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        for (int r = 0; r < list_->count(); ++r) rows.push_back(dialog_->RowText(r));
        return rows;
    }
    std::unique_ptr<FreshProfile> profile_;
    std::unique_ptr<TClipHistory> history_;
    // Built on `*history_` and declared after it, so it is destroyed first.
    std::unique_ptr<TClipHistoryDialog> dialog_;
    QListWidget* list_ = nullptr;
    std::vector<std::u16string> boxes_;
};

TEST_F(ClipDialogTest, RowsRunNewestFirstThenTheTemplatesInFileOrder) {
    Fill({u"A", u"B", u"C"}, "T1\r\n.\r\nT2\r\n.\r\n");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"C", u"B", u"A", u"T1", u"T2"}));
    EXPECT_EQ(list_->currentRow(), 0);
    EXPECT_EQ(dialog_->TemplateCount(), 2);
}

TEST_F(ClipDialogTest, TheFilterIgnoresCaseAndClearingItShowsAllWithNoSelection) {
    Fill({u"xABCx", u"ab c", u"other"});
    auto* filter = dialog_->findChild<QLineEdit*>("edSearch");
    // "ab c" drops out because the blank breaks the match; "xABCx" matches inside the text and in
    // the other case.
    QTest::keyClicks(filter, "abc");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"xABCx"}));
    EXPECT_EQ(list_->currentRow(), 0);
    filter->clear();
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(list_->currentRow(), -1);
}

TEST_F(ClipDialogTest, CopyJoinsCheckedRowsAndATemplateCopyIsNotRecorded) {
    Fill({u"A", u"B", u"C"}, "T1\r\n.\r\n");
    // The rows are C, B, A, so items 1 and 2 are B and A. Once rows are checked they alone are
    // copied, in list order and joined by CRLF; the current row C is left out.
    list_->item(1)->setCheckState(Qt::Checked);  // B
    list_->item(2)->setCheckState(Qt::Checked);  // A
    list_->setCurrentRow(0);                     // C
    dialog_->Copy();
    EXPECT_EQ(ClipboardText(), u"B\r\nA");
    EXPECT_TRUE(IsClipHistoryEnabled());  // a history entry: its change is recorded

    dialog_ = std::make_unique<TClipHistoryDialog>(*history_, nullptr);
    dialog_->show();
    // The old list went away with the old dialog, so the pointer has to be looked up again.
    list_ = dialog_->findChild<QListWidget*>("lbHistory");
    list_->setCurrentRow(3);  // T1
    dialog_->Copy();
    EXPECT_EQ(ClipboardText(), u"T1");
    // The query itself uses up the skip: the first call after a template copy answers false, the
    // next one true. An extra call in between would change the outcome.
    EXPECT_FALSE(IsClipHistoryEnabled());  // the change that follows is skipped once
    EXPECT_TRUE(IsClipHistoryEnabled());
}

TEST_F(ClipDialogTest, CheckingARowMovesTheSelectionDown) {
    Fill({u"A", u"B", u"C"});
    list_->setCurrentRow(0);
    list_->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(list_->currentRow(), 1);
}

TEST_F(ClipDialogTest, DeleteRemovesEveryRecordOfTheTextAndKeepsThePlace) {
    // Four records give three rows, as a repeated text is shown once, at its newest place.
    // Deleting row 1 takes both B records out, which the count of 2 in the stored list confirms;
    // the selection stays on index 1, now A.
    Fill({u"B", u"A", u"B", u"C"});
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"C", u"B", u"A"}));
    list_->setCurrentRow(1);
    dialog_->findChild<QPushButton*>("btnDelete")->click();
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"C", u"A"}));
    EXPECT_EQ(list_->currentRow(), 1);
    tnstrW_vec list;
    ASSERT_TRUE(history_->ReadList(list, nullptr, nullptr));
    EXPECT_EQ(list.Count(), 2);

    auto* all = dialog_->findChild<QCheckBox*>("cbAll");
    // With this box checked Delete works on the whole history and not on the selected row, and the
    // history file itself is removed.
    all->setChecked(true);
    EXPECT_FALSE(list_->isEnabled());
    dialog_->Delete();
    EXPECT_EQ(list_->count(), 0);
    EXPECT_FALSE(dialog_->findChild<QPushButton*>("btnCopy")->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(profile_->folder + "/work/ClipText.txt"));
}

TEST_F(ClipDialogTest, SettingsPageChecksItsRangesAndAppliesAtOnce) {
    TConfigClipHistoryFrame frame;
    frame.Load();
    auto* enabled = frame.findChild<QCheckBox*>("cbEnabled");
    auto* notSave = frame.findChild<QCheckBox*>("cbNotSaveFile");
    auto* maxHistory = frame.findChild<QLineEdit*>("edMaxHistory");
    auto* maxSize = frame.findChild<QLineEdit*>("edMaxSize");
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_TRUE(notSave->isEnabled());
    enabled->setChecked(false);
    EXPECT_FALSE(notSave->isEnabled());

    struct Case {
        const char* count;
        const char* size;
        bool leaves;
    };
    // The first row holds the largest values the test expects to pass. A refused page shows
    // exactly one box, even in the third row, where both fields differ from the accepted ones.
    for (const Case& c : {Case{"1000", "32767", true}, Case{"1001", "10", false}, Case{"0", "32768", false},
                          Case{"x", "10", false}}) {
        maxHistory->setText(c.count);
        maxSize->setText(c.size);
        boxes_.clear();
        EXPECT_EQ(frame.CanLeave(), c.leaves) << c.count << " " << c.size;
        EXPECT_EQ(boxes_.size(), c.leaves ? 0u : 1u);
    }
    maxHistory->setText("1000");
    maxSize->setText("11");
    // The box is disabled since `enabled` was unchecked, yet its state is still saved. Its sense
    // is inverted: checked is stored as SaveFile 0.
    notSave->setChecked(true);
    frame.Save();
    // The fallback values passed here and in the next line differ from the expected ones, so a key
    // that was not written fails the test.
    EXPECT_EQ(AppProfile().ReadInteger(u"ClipHistory", u"MaxCount", 0), 1000);
    EXPECT_EQ(AppProfile().ReadInteger(u"ClipHistory", u"SaveFile", 1), 0);
    // The test does not call LoadSettings after Save, so these values show that Save also updates
    // the settings in use.
    EXPECT_EQ(ClipHistorySettings().maxTextSize, 11);
    EXPECT_FALSE(ClipHistorySettings().enabled);
}

}  // namespace

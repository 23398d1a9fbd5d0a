// Pop-up searches from the editor over a real group of small dictionaries.
#include "popup_ui/popup_fixture.h"

#include <QPainter>
#include <QTabWidget>
#include <QTextEdit>

#include "groups/search_profile.h"
#include "platform/event_wait.h"
#include "popup/ps_bookmark.h"
#include "popup/ps_bookmark_utils.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/ps_main_form.h"
#include "popup/ui/ps_window_install.h"
#include "program/ui/main_commands.h"

namespace {

// Joins the dictionary group of PopupTest with the search window's own set-up. form_ and editor_
// are borrowed pointers that stay good until TearDown deletes the form.
class PswPopup : public PopupTest {
protected:
    void SetUp() override {
        // The base set-up runs first and its TearDown last, so what it prepares surrounds the
        // window's whole life.
        PopupTest::SetUp();
        profile_ = std::make_unique<FreshProfile>();
        AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001);
        AppProfile().WriteString(u"PSBookmark", u"BookmarkName", Utf8ToU16(folder_ + "/PSBookmark.txt").c_str());
        InstallPopupSearchWindow(true);
        TPSBookmarkUtils::ResetInstance();
        // Counting the calls tells a test whether Ctrl+D reached the bookmark command. The dialog
        // is accepted at once and its comment is left as it came.
        TPopEditFrame::SetPropDialogRunner([this](QWidget*, const std::u16string&, uint32_t* colour, std::u16string*) {
            ++bookmarkDialogs_;
            *colour = 0x0000FFFF;
            return true;
        });
        // The tests rely on these offsets: "quick" starts at 4 and is 5 characters long. The
        // temporary stream has closed the file by the time OpenFile() reads it.
        std::ofstream(folder_ + "/text.txt") << "the quick brown fox\nstopped the car\n";
        form_ = ShowPSMainForm(nullptr);
        form_->resize(640, 360);
        // A fatal failure here leaves SetUp and skips the test body, so no test runs with a null
        // editor_.
        ASSERT_TRUE(form_->OpenFile(Utf8ToU16(folder_ + "/text.txt").c_str(), -1, 0));
        editor_ = form_->GetActiveEditor();
    }
    void TearDown() override {
        DeletePSMainForm();
        SetMainCommandServices(nullptr);
        TPopEditFrame::SetPropDialogRunner(nullptr);
        while (PSBookmarkUsers() > 0) ClosePSBookmarkShared();
        profile_.reset();
        PopupTest::TearDown();
    }
    // The editor's search shows its window and returns; the window stays
    // open while the editor goes on.
    void Search(const std::u16string& text, const std::function<void(TPopupSearch*)>& step) {
        editor_->StartPopupSearch(text, false, 0, 0, u"", 0, QPoint(40, 60), false);
        // The step has to run between starting and closing, because the result window or menu it
        // looks at is gone after ClosePopup().
        step(&PSWPopupSearch());
        editor_->ClosePopup();
        Settle();
    }
    // SetUp names this file but does not create it, so its existence means that a bookmark was
    // written.
    bool BookmarkFileExists() const { return std::filesystem::exists(folder_ + "/PSBookmark.txt"); }

    std::unique_ptr<FreshProfile> profile_;
    TPSMainForm* form_ = nullptr;
    TPopEditFrame* editor_ = nullptr;
    int bookmarkDialogs_ = 0;
};

TEST_F(PswPopup, WithAResultWindowOpenCtrlDGoesToThePopup) {
    // Position 4 with length 5 selects "quick" in the first line.
    editor_->MoveToPosition(4, 5);
    bool open = false;
    std::u16string shown;
    Search(u"quick", [&](TPopupSearch* s) {
        open = editor_->IsPopupOpen();
        shown = Shown(s);
        // Window, tabs and the pop-up over the text in one picture.
        form_->NewTab();
        // Brings the tab of editor_ to the front again, so the picture shows the text under the
        // pop-up and the new tab beside it.
        form_->Pages()->setCurrentIndex(0);
        // Grabbing the form does not include a separate top-level window, so the pop-up is grabbed
        // on its own and painted at the difference of the two screen origins. A form at (100, 100)
        // and a pop-up at (140, 160) give (40, 60).
        QImage picture = form_->grab().toImage();
        QWidget* popup = PSWPopupSearch().GetWindowHandle();
        if (popup) {
            QPainter p(&picture);
            p.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - form_->mapToGlobal(QPoint(0, 0)), popup->grab());
        }
        picture.save(QString::fromStdString(ScreenshotPath("psw_window_popup.png")));
        QTest::keyClick(editor_->Editor(), Qt::Key_D, Qt::ControlModifier);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(shown, u"quick");
    // A key that went to the editor would leave one of three traces: a dialog counted, a bookmark
    // file written or the text changed.
    EXPECT_EQ(bookmarkDialogs_, 0);
    EXPECT_FALSE(BookmarkFileExists());
    EXPECT_EQ(editor_->Editor()->toPlainText().left(9), "the quick");
}

TEST_F(PswPopup, WithTheCandidateMenuOpenCtrlDAddsTheBookmark) {
    editor_->MoveToPosition(4, 5);
    bool menu = false;
    // No dictionary word matches "zzzq", so the search ends in the candidate menu instead of a
    // result window.
    Search(u"zzzq", [&](TPopupSearch* s) {
        menu = editor_->IsCandidateMenuOpen();
        // Qt matches a window's shortcut only while that window is active, so activation and focus
        // have to be settled before the key is sent.
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_, kEventWaitMs));
        editor_->Editor()->setFocus();
        QTest::keyClick(editor_->Editor(), Qt::Key_D, Qt::ControlModifier);
    });
    EXPECT_TRUE(menu);
    EXPECT_EQ(bookmarkDialogs_, 1);
    EXPECT_TRUE(BookmarkFileExists());
}

TEST_F(PswPopup, FullWidthLettersAreSearchedAsAsciiWithTheSourceContext) {
    editor_->MoveToLine(1, 4, 0);
    // These are the full-width letters c, a and r. Each lies 0xFEE0 above its ASCII letter: 0xFF43
    // - 0xFEE0 = 0x63, which is "c".
    Search(u"\uFF43\uFF41\uFF52", [&](TPopupSearch*) {});
    EXPECT_EQ(editor_->LastSearchText(), u"car");
    // The context is the file's path, a bar, then the line and column given to MoveToLine().
    EXPECT_EQ(editor_->LastSearchContext(), Utf8ToU16(folder_ + "/text.txt") + u"|1,4");
}

}  // namespace

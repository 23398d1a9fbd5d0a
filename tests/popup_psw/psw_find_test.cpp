// The window's find commands, its reading-speed history, its help and the
// keep-foreground flag of a click activation.
#include "psw_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include "desktop/ui/find_word_dialog.h"
#include "editing/ui/rich_edit_helper.h"
#include "foundation/regexp_binding.h"
#include "foundation/ui/dialog_exec.h"
#include "history/custom_history.h"
#include "platform/spawn_recorder.h"
#include "popup/ui/popup_search.h"
#include "platform/event_wait.h"

namespace {

// Drives the find dialog through a runner that takes the place of its modal loop.
class PswFind : public PswTest {
protected:
    // The find settings and the speed history outlive a window, so patterns, flags and recording
    // are put back here; otherwise a later test would be offered an earlier pattern.
    void TearDown() override {
        FindWordSettings& settings = TPSMainForm::FindSettings();
        settings.patterns.FreeAll();
        settings.case_sensitive = settings.regular = false;
        WpmHistory().Enable(false);
        PswTest::TearDown();
    }
    // The selection of the active editor as (start, end).
    static std::pair<int, int> Selection(TPopEditFrame* e) {
        int s = 0, t = 0;
        e->Helper().GetSel(&s, &t);
        return {s, t};
    }
    // Runs ShowFind; the dialog gets `pattern` (unless empty) and the case
    // flag, then OK or Cancel.
    void Find(TPSMainForm* form, const QString& pattern, bool caseSensitive, bool ok, bool regular = false) {
        // The runner handles the dialog while ShowFind is waiting for it, so all its fields must
        // be set before the runner returns.
        ScopedDialogRunner runner([&](QDialog* d) {
            d->findChild<QCheckBox*>(QStringLiteral("cbRegular"))->setChecked(regular);
            // Read before the pattern is replaced, so it holds what the dialog itself offered.
            shownPattern_ = d->findChild<QComboBox*>(QStringLiteral("cbxPattern"))->currentText();
            if (!pattern.isEmpty()) d->findChild<QComboBox*>(QStringLiteral("cbxPattern"))->setCurrentText(pattern);
            d->findChild<QCheckBox*>(QStringLiteral("cbCaseSense"))->setChecked(caseSensitive);
            if (!ok) return static_cast<int>(QDialog::Rejected);
            d->accept();
            // The result is read back after accept rather than assumed, so a dialog that doesn't
            // accept is seen as such.
            return d->result();
        });
        form->ShowFind();
    }
    QString shownPattern_;
};

TEST_F(PswFind, FindAndFindNextWalkTheHitsAndStopWithTheSelectionKept) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = form->GetActiveEditor();
    e->SetText(u"alpha beta\nAlpha gamma alpha", false);
    e->Helper().SetSel(0, 0);
    Find(form, QStringLiteral("alpha"), false, true);
    // The break counts as one position: "alpha" is at 0, "Alpha" at 11 and the last "alpha" at 23.
    EXPECT_EQ(Selection(e), std::make_pair(0, 5));
    form->FindNext();
    EXPECT_EQ(Selection(e), std::make_pair(11, 16)) << "case is ignored";
    form->FindNext();
    EXPECT_EQ(Selection(e), std::make_pair(23, 28));
    form->FindNext();  // nothing more: a beep, the selection as it was
    EXPECT_EQ(Selection(e), std::make_pair(23, 28));

    // Case-sensitive from the start skips "Alpha".
    e->Helper().SetSel(5, 5);
    // The empty pattern leaves the offered one in place. With nothing selected, that is the
    // "alpha" of the search before.
    Find(form, QString(), true, true);
    EXPECT_EQ(Selection(e), std::make_pair(23, 28));
}

TEST_F(PswFind, RegularExpressionsFindTheirMatchAndABadOneSearchesNothing) {
    // The path of the expression library has to be set before the first regular search needs it.
    TBregonig::SetLibraryName(__tnstrW(QARN_BIN_DIR "/bregonig.dll", true).c_str());
    TPSMainForm* form = Window();
    TPopEditFrame* e = form->GetActiveEditor();
    e->SetText(u"dog cat COT cut", false);
    e->Helper().SetSel(0, 0);
    Find(form, QStringLiteral("c.t"), false, true, true);
    // The matches are three long: "cat" at 4, "COT" at 8 and "cut" at 12; "dog" is passed over.
    EXPECT_EQ(Selection(e), std::make_pair(4, 7));
    form->FindNext();
    EXPECT_EQ(Selection(e), std::make_pair(8, 11)) << "case is ignored";
    form->FindNext();
    EXPECT_EQ(Selection(e), std::make_pair(12, 15));
    // Cleared so that the message checked below can only come from the bad pattern.
    shown_.clear();
    e->Helper().SetSel(0, 0);
    // The group is never closed, so the expression can't be compiled, and the selection has to
    // stay at 0.
    Find(form, QStringLiteral("c(t"), false, true, true);
    EXPECT_TRUE(ShownMessage(0x100002B7));
    EXPECT_EQ(Selection(e), std::make_pair(0, 0));
}

TEST_F(PswFind, ASelectionIsOfferedAndCancelTakesItBackOut) {
    TPSMainForm* form = Window();
    TPopEditFrame* e = form->GetActiveEditor();
    e->SetText(u"one two one two", false);
    e->Helper().SetSel(0, 3);
    Find(form, QString(), false, true);
    EXPECT_EQ(shownPattern_, QStringLiteral("one"));
    // The search goes on from the selected "one" at 0 and finds the other at 8, not the selection
    // itself.
    EXPECT_EQ(Selection(e), std::make_pair(8, 11));
    // A reference to the shared settings, so the checks after the second dialog see its effect
    // without asking again.
    HistoryArray& patterns = TPSMainForm::FindSettings().patterns;
    ASSERT_EQ(patterns.Count(), 1);

    e->Helper().SetSel(4, 7);
    Find(form, QString(), false, false);
    EXPECT_EQ(shownPattern_, QStringLiteral("two"));
    // "two" was offered but cancelled, so "one" must again be the only entry.
    ASSERT_EQ(patterns.Count(), 1);
    EXPECT_EQ(std::u16string(patterns.Text(0)), u"one");
    EXPECT_EQ(Selection(e), std::make_pair(4, 7));
}

TEST_F(PswFind, AChosenReadingSpeedFileOpensAndIsMeasuredAgain) {
    Put("read.txt", "The cat sat on the mat.\n");
    WpmHistory().Enable(true);
    WpmHistory().Add(U("read.txt").c_str(), 120);
    // Writes the entry out before the history dialog is shown.
    ASSERT_TRUE(WpmHistory().Flush());
    TPSMainForm* form = Window();
    // Stopped first, so that the measuring seen at the end must have been started by the opened
    // file.
    form->GetActiveEditor()->SetWpmMeasuring(false);
    ScopedDialogRunner runner([](QDialog* d) {
        d->show();  // the list is read as the dialog shows
        auto* list = d->findChild<QTreeWidget*>(QStringLiteral("lvHist"));
        // EXPECT rather than ASSERT, because a fatal assertion can't return from a lambda that
        // yields a value; the next line leaves instead.
        EXPECT_NE(list, nullptr);
        if (!list || list->topLevelItemCount() == 0) return static_cast<int>(QDialog::Rejected);
        list->setCurrentItem(list->topLevelItem(0));
        // The row is made both current and selected before the action is triggered, so the action
        // has a file to work on.
        list->topLevelItem(0)->setSelected(true);
        d->findChild<QAction*>(QStringLiteral("miOpenFile"))->trigger();
        return d->result();
    });
    form->ShowWpmHistory();
    TPopEditFrame* e = form->GetActiveEditor();
    EXPECT_EQ(e->FileName(), U("read.txt"));
    EXPECT_TRUE(e->IsWpmMeasuring());
    EXPECT_TRUE(shown_.empty()) << "no speed is told for the moment of the open";
}

TEST_F(PswFind, NamedReadingSpeedsGoIntoTheHistory) {
    long long now = 1000;
    TPopEditFrame::SetTickSource([&] { return now; });
    Put("r.txt", "one two three\n");
    WpmHistory().Enable(true);
    TPSMainForm* form = Window();
    ASSERT_TRUE(form->OpenFile(U("r.txt").c_str(), -1, 0));
    now += 60000;
    form->GetActiveEditor()->SetWpmMeasuring(false);
    // The log is read from disk below, so pending entries must be written first.
    ASSERT_TRUE(WpmHistory().Flush());
    std::ifstream in(WpmHistory().GetFileName().ToUtf8(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    // Three words in one minute: the entry has the path, a tab and the speed 3.
    EXPECT_NE(log.find(Path("r.txt") + "\t3"), std::string::npos) << log;
}

TEST_F(PswFind, HelpOpensTheEditorsTopic) {
    const std::string page = ProgramFolder().ToUtf8() + "help/1280.html";
    std::filesystem::create_directories(ProgramFolder().ToUtf8() + "help");
    std::ofstream(page) << "<html>editor</html>";
    // Placed before ShowHelp so that the request to open the page is recorded and can be compared
    // word for word.
    RecordingSpawner spawner;
    TPSMainForm* form = Window();
    form->ShowHelp();
    ASSERT_EQ(spawner.Count(), 1u);
    EXPECT_EQ(spawner.Requests()[0].argv, (std::vector<std::string>{"xdg-open", page}));
}

TEST_F(PswFind, AClickThatActivatesTheWindowKeepsTheForeground) {
    TPSMainForm* form = Window();
    // A second window takes the activation away, so that the form can be activated anew, once
    // without a click and once with one.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kEventWaitMs));
    SetPopupKeepForeground(false);
    // Activated without a click: the flag stays off.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, kEventWaitMs));
    EXPECT_FALSE(PopupKeepForeground());
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kEventWaitMs));
    // The button is pressed while the other window is still active and released only after the
    // check, so the form is activated with the button down.
    QTest::mousePress(form->GetActiveEditor()->Editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, kEventWaitMs));
    EXPECT_TRUE(PopupKeepForeground());
    QTest::mouseRelease(form->GetActiveEditor()->Editor()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The flag isn't tied to this window, so it is switched off again for later tests.
    SetPopupKeepForeground(false);
}

}  // namespace

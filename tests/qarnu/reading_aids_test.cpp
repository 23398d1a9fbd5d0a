// The Popup Search Window's editor, the word edit dialog and the label menu
// over the services the composition root installs: a link opens through
// the safe opener, the font dialog applies, history words are marked
// through a temporary dictionary that goes, reading aloud goes on line
// after line until stopped, a missing translation key is asked for, the
// bookmark list's pop-up search, labels in the main input and in a search
// dialog, a field's selection across focus changes, and the edit dialog's
// translation of the words at the caret.
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dictionary/japa.h"
#include "dictionary/qarn.h"
#include "editing/label_list.h"
#include "editing/ui/labeling_menu.h"
#include "editing/ui/rich_edit_helper.h"
#include "editing/ui/word_edit_dialog.h"
#include "foundation/folders.h"
#include "foundation/path_utils.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/search_profile.h"
#include "groups/ui/search_word_dialogs.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "inet/local_http_server.h"
#include "inet/skylex_dll.h"
#include "platform/spawn_recorder.h"
#include "popup/ps_bookmark.h"
#include "popup/ps_bookmark_utils.h"
#include "popup/ui/pop_edit_frame.h"
#include "popup/ui/popup_base_window.h"
#include "popup/ui/popup_search.h"
#include "popup/ui/ps_bookmark_dialogs.h"
#include "popup/ui/ps_main_form.h"
#include "program/ui/main_commands.h"
#include "program/ui/main_services.h"
#include "qarnu/program_fixture.h"
#include "settings/qn_profile.h"
#include "web/audio_sink.h"
#include "web/local_speech.h"
#include "web/web_endpoints.h"

namespace {

// A pop-up window of the program is showing.
bool PopupShowing() {
    // A window counts by its class name, so subclasses of TPopupBaseWindow count too. A pop-up
    // that exists but is hidden does not, which lets a test wait for the moment it is shown.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("TPopupBaseWindow") && w->isVisible()) return true;
    return false;
}

// The middle of the character at `position`, in viewport coordinates.
QPoint CharCentre(QTextEdit* edit, int position) {
    // Takes the caret's rectangle before and after the character and halves the way between them:
    // left edges at x 40 and 48 give 44. `position` + 1 must still lie in the document and on the
    // same visual line, or the middle falls elsewhere.
    QTextCursor c(edit->document());
    c.setPosition(position);
    const QRect left = edit->cursorRect(c);
    c.setPosition(position + 1);
    const QRect right = edit->cursorRect(c);
    return QPoint((left.x() + right.x()) / 2, left.center().y());
}

// The format of the character at `position` of the editor.
QTextCharFormat FormatAt(TPopEditFrame* frame, int position) {
    QTextCursor c(frame->Editor()->document());
    // A cursor without a selection reports the format of the character before it, so it is set one
    // further on: for character 15 it stands at 16.
    c.setPosition(position + 1);
    return c.charFormat();
}

// Key clicks and hasFocus() only work in the active window, so the cases call this before they set
// a focus. Returns false when the window does not become active within Qt's waiting time.
bool Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The cases of the table are free functions, which cannot reach the protected members of
// ProgramTest; the public helpers here open up what they need.
class ReadingAids : public ProgramTest {
public:
    void TearDown() override {
        // The pop-ups and the Popup Search Window go while the composed program still stands;
        // ProgramTest::TearDown then decomposes it and destroys the main window.
        CloseAllPopupSearches();
        DeletePSMainForm();
        ProgramTest::TearDown();
    }

    // The Popup Search Window's editor holding `text`, the caret at its start.
    TPopEditFrame* OpenEditor(const char16_t* text) {
        Start();
        GetMainWindowServices().send_text_to_popup_window(text);
        auto* edit = qobject_cast<QTextEdit*>(MainCommandServices().PopupSearchWindowEditor());
        EXPECT_NE(edit, nullptr);
        if (!edit) return nullptr;
        // The text may arrive only after some rounds of the event loop, and positions counted by
        // the cases hold only once it is all there.
        EXPECT_TRUE(PumpUntil([&] { return edit->toPlainText() == QString::fromUtf16(text); }));
        // The service hands out the bare text edit; the frame with the reading commands is one of
        // its parents. Without such a parent the loop ends at null and the caller's ASSERT_NE
        // reports it.
        QWidget* w = edit;
        while (w && !qobject_cast<TPopEditFrame*>(w)) w = w->parentWidget();
        auto* frame = qobject_cast<TPopEditFrame*>(w);
        // With the caret in the first line to begin with, a later caret in the second line proves
        // that something moved it.
        if (frame) frame->Helper().SetSel(0, 0);
        return frame;
    }
    // Runs a command of the window's menus.
    static void Trigger(const char* name) {
        // Without a Popup Search Window the action is null as well. The assertion then leaves only
        // this helper, not the calling case, which goes on to its own checks.
        QAction* action = GetPSMainForm() ? GetPSMainForm()->findChild<QAction*>(QString::fromLatin1(name)) : nullptr;
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    TQarnMain* Form() const { return form_.get(); }
    const std::string& Folder() const { return folder_; }
    void Begin() { Start(); }
};

// --- one case a behaviour, over the real editor and the installed services --

void FontDialogAppliesToTheEditor(ReadingAids& t) {
    TPopEditFrame* frame = t.OpenEditor(u"some text to read");
    ASSERT_NE(frame, nullptr);
    int dialogs = 0;
    // The runner is entered twice, the second time from within the first: the click on the
    // background button below opens the colour dialog while the font dialog is still being
    // answered. The colour dialog is therefore told apart first, and a dialog of any other kind is
    // rejected.
    ScopedDialogRunner runner([&](QDialog* d) -> int {
        ++dialogs;
        if (auto* colours = qobject_cast<QColorDialog*>(d)) {
            colours->setCurrentColor(QColor(255, 255, 0));
            return QDialog::Accepted;
        }
        auto* fonts = qobject_cast<QFontDialog*>(d);
        if (!fonts) return QDialog::Rejected;
        QFont chosen(QStringLiteral("DejaVu Sans"));
        chosen.setPointSize(20);
        chosen.setBold(true);
        fonts->setCurrentFont(chosen);
        // The button is found by its object name. isVisibleTo() asks whether it would show if the
        // dialog did, so the check holds even when the runner never puts the dialog on the screen.
        auto* background = d->findChild<QPushButton*>(QStringLiteral("14"));
        EXPECT_TRUE(background && background->isVisibleTo(d)) << "the background colour is offered";
        if (background) background->click();
        return QDialog::Accepted;
    });
    ReadingAids::Trigger("miFont");
    EXPECT_EQ(dialogs, 2) << "the font dialog and its background colour";
    const QFont font = frame->Editor()->font();
    EXPECT_EQ(font.pointSize(), 20);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(frame->Editor()->palette().color(QPalette::Base), QColor(255, 255, 0));
    // The profile holds the colour with red in the lowest byte and blue in the highest: red 255,
    // green 255, blue 0 becomes 0x00FFFF, not 0xFFFF00. The default of -1 shows up a value that
    // was never written.
    EXPECT_EQ(AppProfile().ReadInteger(u"PSWindow", u"BackColor", -1), 0x00FFFF) << "kept for the next tab";
    EXPECT_FALSE(frame->IsModified()) << "the look is no change of the text";
    frame->SetFontSize(frame->FontSize() + 1);
    EXPECT_EQ(frame->FontSize(), 21) << "the size commands go on from the chosen size";
}

void HistoryWordsAreMarkedAndTheTemporaryDictionaryGoes(ReadingAids& t) {
    t.Begin();
    // Only "banana" enters the history. "apple" stands in the group's dictionary as well, so an
    // unmarked "apple" shows that being a headword is not enough. The flush comes before the
    // marking command.
    ASSERT_TRUE(RecordWordHistory(u"banana", u""));
    ASSERT_TRUE(FlushHistory());
    TPopEditFrame* frame = t.OpenEditor(u"an apple and a banana");
    ASSERT_NE(frame, nullptr);
    ReadingAids::Trigger("miMarkHistWord");
    auto formatAt = [&](int position) { return FormatAt(frame, position); };
    // Counted from 0, "banana" starts at 15 and "apple" at 3 in "an apple and a banana".
    EXPECT_EQ(formatAt(15).fontWeight(), QFont::Bold) << "banana, a history word";
    EXPECT_EQ(formatAt(15).foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(formatAt(3).fontWeight(), QFont::Bold) << "apple is no history word";
    // rfind("MH", 0) gives 0 only for a name that starts with "MH", so each such file left in the
    // temporary folder fails the check, whoever wrote it.
    const std::filesystem::path temp(MakeTempPathA("").c_str());
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        EXPECT_NE(entry.path().filename().string().rfind("MH", 0), 0u) << entry.path();
}

void TwoWordHeadwordsAreMarked(ReadingAids& t) {
    {
        // The entry is recorded and the dictionary closed before OpenEditor starts the program, so
        // the group is opened with the new headword in it. Open and Record both return 0 on
        // success.
        Qarn dic;
        ASSERT_EQ(dic.Open(Utf8ToU16(t.Folder() + "/fruit.dic").c_str(), QarnBase::kReadWrite), 0);
        Japa entry;
        entry.translation = u"a sweet";
        ASSERT_EQ(dic.Record(u"banana split", &entry, true), 0);
        dic.Close();
    }
    TPopEditFrame* frame = t.OpenEditor(u"a banana split and a cherry");
    ASSERT_NE(frame, nullptr);
    ReadingAids::Trigger("miMarkWords");
    auto boldAt = [&](int position) { return FormatAt(frame, position).fontWeight() == QFont::Bold; };
    // In "a banana split and a cherry" the phrase runs from 2 to 13. "banana" is a headword by
    // itself, so it is the last letter of "split" that shows the phrase was matched as a whole;
    // "cherry" starts at 21.
    EXPECT_TRUE(boldAt(2) && boldAt(13)) << "banana split, two words";
    EXPECT_FALSE(boldAt(21)) << "cherry is one word";
}

void SpeechGoesOnToTheNextLineAndStopsOnRequest(ReadingAids& t) {
    using namespace qarn::web;
    auto log = std::make_shared<NullSinkLog>();
    // The factory holds its own share of the log, so the log lives as long as a sink may still be
    // made from it.
    SetAudioSinkFactory([log] { return std::make_unique<NullSink>(log, true); });  // at the pace of speech
    struct Restore {
        // Runs on each way out of the case, the skip and failed assertions included, so that later
        // cases do not get this sink.
        ~Restore() { SetAudioSinkFactory(nullptr); }
    } restore;
    if (!LocalSpeech().Available()) GTEST_SKIP() << "espeak-ng has no voice data here";
    TPopEditFrame* frame = t.OpenEditor(u"one\ntwo three four five six seven eight nine ten eleven twelve");
    ASSERT_NE(frame, nullptr);
    ReadingAids::Trigger("miSpeak");
    EXPECT_TRUE(frame->IsSpeaking());
    // The first line is one short word, so its end comes soon; the second is long, so that speech
    // is still under way when Escape is pressed. The long limit allows for audio that runs in real
    // time.
    ASSERT_TRUE(PumpUntil([&] { return frame->Editor()->textCursor().blockNumber() == 1; }, 20000))
        << "the caret follows the speech to the second line";
    EXPECT_TRUE(frame->IsSpeaking());
    QTest::keyClick(frame->Editor(), Qt::Key_Escape);
    EXPECT_FALSE(frame->IsSpeaking());
    // The frame's own state must change with the key press, but the speech itself may need a while
    // to end, so only this check pumps.
    EXPECT_TRUE(PumpUntil([] { return !LocalSpeech().Speaking(); }, 5000)) << "the stop reached the speech";
}

void AMissingTranslationKeyIsAskedFor(ReadingAids& t) {
    TPopEditFrame* frame = t.OpenEditor(u"apple pie");
    ASSERT_NE(frame, nullptr);
    AppProfile().SetGoogleTransKey(u"");
    // Must stand before the command is triggered: a modal dialog keeps trigger() from returning,
    // and the watch's timer closes it from the dialog's own event loop.
    ModalWatch watch;  // cancels the question
    ReadingAids::Trigger("miGoogleTrans");
    ASSERT_TRUE(watch.WaitFor(1));
    EXPECT_EQ(watch.seen[0], "Google翻訳");
}

void TheBookmarkListSearchesTheBookmarkedWord(ReadingAids& t) {
    t.Begin();
    const std::u16string file = Utf8ToU16(t.Folder() + "/read.txt");
    std::ofstream(U16ToUtf8(file)) << "I ate a banana\n";
    OpenPSBookmarkShared();
    TPSBMItem item;
    item.position = 8;
    item.length = 6;
    item.text = u"banana";
    // The bookmark is filed under the converted path, while the dialog below is given the plain
    // one; the single row in its list shows that both lead to the same file.
    ASSERT_TRUE(PSBookmarkPutItem(TPSBookmarkUtils::Instance().ToDbxPath(file).c_str(), item));
    ClosePSBookmarkShared();
    TPSBookmarkDialog dialog(t.Form());
    dialog.SetCurrentFile(file);
    dialog.show();
    ASSERT_EQ(dialog.List()->count(), 1);
    dialog.List()->setCurrentRow(0);
    auto* search = dialog.findChild<QAction*>(QStringLiteral("miPopupSearch"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Space));
    // The search runs until its pop-up closes: it is seen, then closed.
    bool shown = false;
    // trigger() does not return while the pop-up is open, so the looking is left to a timer that
    // fires inside the search's event loop.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!PopupShowing()) return;
        shown = true;
        CloseAllPopupSearches();
    });
    look.start();
    // A second way out: if no visible pop-up is noticed, a search still waiting is let go after
    // ten seconds and `shown` stays false, so the case fails instead of hanging.
    QTimer::singleShot(10000, [] { CloseAllPopupSearches(); });
    search->trigger();
    EXPECT_TRUE(shown) << "a pop-up of the bookmark's word";
}

void LabelsReachTheMainInputAndASearchDialog(ReadingAids& t) {
    t.Begin();
    ListArray labels;
    labels.AddLabel(u"alpha");
    labels.AddLabel(u"beta");
    ASSERT_EQ(SaveLabelFile(AppProfile().GetLabelFilePath(true).c_str(), labels), 0);
    // The list held in memory is dropped after the file is saved; the menu must then offer exactly
    // the two labels of the file.
    DropLabelList();
    ASSERT_TRUE(Activate(t.Form()));
    auto* input = t.Form()->findChild<QLineEdit*>(QStringLiteral("cbWordEdit"));
    ASSERT_NE(input, nullptr);
    input->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return input->hasFocus(); }));
    EXPECT_GT(LabelingMenuCount(), 0) << "the main input holds the label menu while focused";
    QTest::keyClick(input, Qt::Key_L, Qt::ControlModifier);
    QMenu* menu = LabelingPopupMenu();
    ASSERT_NE(menu, nullptr) << "Ctrl+L shows the labels";
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[0]->trigger();
    ASSERT_TRUE(PumpUntil([&] { return input->text() == "alpha"; })) << input->text().toStdString();
    // Closed before the second half, where LabelingPopupMenu() is asked again and has to give the
    // menu of the dialog's field.
    menu->close();

    // The pattern slots point into `settings`, so it has to be declared before the dialog and
    // outlive it.
    SearchWordSettings settings;
    SearchPatternSlot patterns[2];
    patterns[0].list = &settings.list1;
    patterns[0].part = &settings.parts[0];
    patterns[1].list = &settings.list2;
    patterns[1].part = &settings.parts[1];
    TSearchWordConfigExDialog dialog(t.Form(), patterns, settings, 0);
    ASSERT_TRUE(Activate(&dialog));
    // The combo box's inner line edit is what takes the focus and the key. The second label is
    // picked this time, so a leftover "alpha" cannot pass for it.
    QLineEdit* pattern = dialog.findChild<QComboBox*>(QStringLiteral("cbPattern2"))->lineEdit();
    pattern->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return pattern->hasFocus(); }));
    QTest::keyClick(pattern, Qt::Key_L, Qt::ControlModifier);
    menu = LabelingPopupMenu();
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger();
    EXPECT_TRUE(PumpUntil([&] { return pattern->text() == "beta"; })) << pattern->text().toStdString();
    EXPECT_EQ(pattern->selectedText(), "beta") << "put in by the dialog, selected";
    menu->close();
    dialog.hide();
}

void AnEditFieldKeepsItsSelectionAcrossFocusChanges(ReadingAids& t) {
    t.Begin();
    TJEditDialog dialog(t.Form(), nullptr, GetUIMainActiveGroup());
    ASSERT_TRUE(Activate(&dialog));
    auto* word = dialog.findChild<QLineEdit*>(QStringLiteral("edWord"));
    auto* japa = dialog.findChild<QPlainTextEdit*>(QStringLiteral("edJapa"));
    ASSERT_TRUE(word && japa);
    word->setText(QStringLiteral("banana split"));
    word->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(PumpUntil([&] { return word->hasFocus(); }));
    // Selects five characters from position 7, "split". It is done after the field has the focus,
    // so that gaining it cannot disturb the selection.
    word->setSelection(7, 5);
    japa->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(PumpUntil([&] { return japa->hasFocus(); }));
    word->setFocus(Qt::BacktabFocusReason);  // a plain line edit selects all when tabbed into
    ASSERT_TRUE(PumpUntil([&] { return word->hasFocus(); }));
    // Had the field selected everything on the way back, this would read "banana split".
    EXPECT_EQ(word->selectedText(), "split");
}

// One row of the table. The name ends up in the test's name, so it must be unique and made of
// letters, digits or underscores.
struct AidCase {
    const char* name;
    void (*run)(ReadingAids&);
};

// Adds the parameter here and leaves ReadingAids a plain fixture, which the TEST_F cases further
// down use directly.
class ReadingAidsTable : public ReadingAids, public ::testing::WithParamInterface<AidCase> {};

// Each row is a test with its own SetUp and TearDown, so no case sees the program of another.
TEST_P(ReadingAidsTable, WorkThroughTheInstalledServices) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(
    Aids, ReadingAidsTable,
    ::testing::Values(AidCase{"FontDialog", &FontDialogAppliesToTheEditor},
                      AidCase{"HistoryMarks", &HistoryWordsAreMarkedAndTheTemporaryDictionaryGoes},
                      AidCase{"TwoWordHeadwords", &TwoWordHeadwordsAreMarked},
                      AidCase{"Speech", &SpeechGoesOnToTheNextLineAndStopsOnRequest},
                      AidCase{"TranslationKey", &AMissingTranslationKeyIsAskedFor},
                      AidCase{"BookmarkPopupSearch", &TheBookmarkListSearchesTheBookmarkedWord},
                      AidCase{"Labels", &LabelsReachTheMainInputAndASearchDialog},
                      AidCase{"FieldSelection", &AnEditFieldKeepsItsSelectionAcrossFocusChanges}),
    [](const ::testing::TestParamInfo<AidCase>& info) { return std::string(info.param.name); });

// --- links and translation --------------------------------------------------

TEST_F(ReadingAids, AClickOnALinkInTheEditorOpensItThroughTheSafeOpener) {
    TPopEditFrame* frame = OpenEditor(u"see https://example.org/page?x=1 here");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Activate(GetPSMainForm()));
    RecordingSpawner spawner;
    QTextEdit* edit = frame->Editor();
    // The link runs from 4 to 31, and character 12 is the first "e" of "example", well inside it.
    // The spawner is in place before the click, so the start is recorded.
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, CharCentre(edit, 12));
    ASSERT_TRUE(PumpUntil([&] { return spawner.Count() >= 1; }));
    // The address must arrive whole as a single argument, its query included and the following
    // word left out.
    EXPECT_EQ(spawner.Requests()[0].argv, (std::vector<std::string>{"xdg-open", "https://example.org/page?x=1"}));
}

TEST_F(ReadingAids, TranslateInTheWordEditDialogSendsTheWordsAtTheCaretAndShowsTheAnswer) {
    Start();
    TSkylexDll::SetLibraryName(u"" QARN_BIN_DIR "/skylex.dll");
    const std::string served = folder_ + "/served";
    std::filesystem::create_directories(served);
    LocalHttpServer server;
    ASSERT_TRUE(server.Start(served));
    server.Serve("translate.json", R"({"data":{"translations":[{"translatedText":"猫が座った"}]}})");
    qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kTranslate, server.Url("/json/translate.json"));
    struct Restore {
        // Declared after the server and so destroyed before it: the endpoint is reset before the
        // address it names stops answering, also when an assertion ends the test early.
        ~Restore() { qarn::web::SetWebEndpoint(qarn::web::WebEndpoint::kTranslate, ""); }
    } restore;
    AppProfile().SetGoogleTransKey(u"test-key");
    AppProfile().SetGoogleTransKeyValid(true);
    struct ForgetKey {
        ~ForgetKey() { AppProfile().SetGoogleTransKey(u""); }
    } forget;

    TJEditDialog dialog(form_.get(), nullptr, GetUIMainActiveGroup());
    ASSERT_TRUE(Activate(&dialog));
    auto* japa = dialog.findChild<QPlainTextEdit*>(QStringLiteral("edJapa"));
    japa->setPlainText(QStringLiteral("the cat sat\non the mat"));
    japa->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return japa->hasFocus(); }));
    QTextCursor caret = japa->textCursor();
    caret.setPosition(5);  // inside "cat"
    // textCursor() gives a copy; moving that copy does nothing to the editor until it is set back.
    japa->setTextCursor(caret);
    QTest::keyClick(japa, Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return PopupShowing(); }, 15000)) << "the answer in a pop-up";
    // The server leaves the body of the request in this file. It is read only after the pop-up is
    // up, when the request has long been received.
    std::ifstream posted(served + "/uploaded.bin");
    const std::string body((std::istreambuf_iterator<char>(posted)), {});
    // The caret stands between "c" and "a" of "cat", so the text sent must reach back to the start
    // of the word at 4 but leave out "the". Matching the opening quote of the value catches a text
    // that starts earlier.
    EXPECT_NE(body.find("\"q\":\"cat sat"), std::string::npos) << "from the caret's word on: " << body;
    // "mat" occurs only in the second line. It is looked for by itself, so the check does not
    // depend on how the line break is written in the request.
    EXPECT_NE(body.find("mat"), std::string::npos) << "over the following lines: " << body;
}

}  // namespace

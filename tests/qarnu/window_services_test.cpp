// The main window's message dispatch reaching the program's own commands
// through the services the composition root installs: 0x8039, the DDE
// items that post it or open the pop-up settings, dropped dictionaries, the
// reverse dictionary after an edit, the view's history steps, sounds, text
// for the Popup Search Window, and the Z-order guard's activation counter.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <fstream>

#include "app/ui/shell/main_messages.h"
#include "conversion/native_engine.h"
#include "dictionary/file_link_view.h"
#include "dictionary/find_str.h"
#include "foundation/path_utils.h"
#include "foundation/string_list.h"
#include "foundation/ui/zorder_guard.h"
#include "platform/child_process.h"
#include "platform/temp_home.h"
#include "platform/ui/app_message.h"
#include "program/ui/main_commands.h"
#include "qarnu/program_fixture.h"
#include "platform/event_wait.h"

namespace {

// Drives the running main window the way outside events do, by posted messages, DDE pokes, key
// clicks and direct calls into the installed services, then checks what the user would see.
// Dictionaries, groups and profile entries that startup must find are stored before Start(), which
// the tests call ahead of anything touching form_. Most effects arrive through the event loop, so
// the tests pump it until a condition holds instead of checking at once. Dialogs are caught by a
// ModalWatch and message boxes by a BoxRecorder, each created before the action that opens them.
class WindowServices : public ProgramTest {
protected:
    // The page's cursor on `word`, found by typing it.
    void TypeWord(const char16_t* word) {
        // An ASSERT in a helper returns from the helper only. The calling test runs on after a
        // word that was not found, with the failure already recorded.
        form_->SetWordAndSearch(word, true);
        ASSERT_TRUE(PumpUntil([&] { return Page()->CursorOnEntry(); }));
    }
    // Runs a client script (dde_script) against the program's DDE service,
    // pumping this thread; answers the client's output lines.
    std::vector<std::string> Dde(const std::string& script) {
        QProcess p;
        p.start(QString::fromStdString(BinProgram("dde_script")), {"QARNU"});
        EXPECT_TRUE(p.waitForStarted(kEventWaitMs));
        p.write(script.data(), static_cast<qint64>(script.size()));
        p.closeWriteChannel();
        // The service answers on this thread, so one long blocking wait would starve the client of
        // its replies. Each pass blocks for at most 2 ms, and PumpUntil handles the requests in
        // between.
        PumpUntil([&] { return p.state() == QProcess::NotRunning || p.waitForFinished(2); });
        std::vector<std::string> lines;
        // Skipping empty parts drops the piece after the final newline, so the result holds one
        // string per answer and can be compared whole.
        for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            lines.push_back(l.toStdString());
        return lines;
    }
};

TEST_F(WindowServices, OpenCommandEditsTheCurrentEntryOrOpensTheOptionsOnTheItemsPage) {
    Start();
    TypeWord(u"banana");
    QString word, page;
    // The callback runs for both dialogs, and the null checks let each fill only the string whose
    // widget it has. The strings are declared first so that they outlive the watch that refers to
    // them.
    ModalWatch watch([&](QWidget* modal) {
        if (auto* edit = modal->findChild<QLineEdit*>("edWord")) word = edit->text();
        if (auto* tree = modal->findChild<QTreeWidget*>("tvSelect"); tree && tree->currentItem())
            page = tree->currentItem()->text(0);
    });
    PostAppMessage(form_.get(), kMsgOpenCommand, 0, 0);
    ASSERT_TRUE(watch.WaitFor(1));
    EXPECT_EQ(watch.seen[0], "JEditDialog");
    EXPECT_EQ(word, "banana");
    PostAppMessage(form_.get(), kMsgOpenCommand, 1, 0);
    ASSERT_TRUE(watch.WaitFor(2));
    EXPECT_EQ(watch.seen[1], "SettingDialog");
    EXPECT_EQ(page, QString::fromUtf16(u"表示項目"));
    // Other values do nothing.
    PostAppMessage(form_.get(), kMsgOpenCommand, 2, 0);
    // A third dialog is awaited for a short time only, because here the timeout is the passing
    // result.
    EXPECT_FALSE(watch.WaitFor(3, 300));
}

TEST_F(WindowServices, DdeEnterEditsTheCurrentEntryAndPopupSearchDialogOpensThePopupSettings) {
    Start();
    TypeWord(u"apple");
    ModalWatch watch;
    // Five lines give five answers: the two connects yield "conv" and the three pokes "ack", in
    // script order.
    const std::vector<std::string> answers =
        Dde("connect\tSimulate\np\tEnter\nconnect\tDictionary\np\tOpen\np\tPopupSearchDialog\tx\n");
    EXPECT_EQ(answers, (std::vector<std::string>{"conv", "ack", "conv", "ack", "ack"}));
    ASSERT_TRUE(watch.WaitFor(2));
    // The two dialogs may be noted in either order, so the names are sorted before the comparison.
    std::sort(watch.seen.begin(), watch.seen.end());
    EXPECT_EQ(watch.seen, (std::vector<std::string>{"JEditDialog", "PopupConfigDialog"}));
}

TEST_F(WindowServices, ADroppedTextDictionaryIsConvertedAndJoinsTheGroupOfItsLanguage) {
    Start();
    BoxRecorder boxes;
    const std::string source = folder_ + "/grapes.tsv";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the drop is posted.
    std::ofstream(source) << "grape\tぶどう\t\nlemon\tレモン\t\n";
    // The message carries only the pointer and is handled later from the loop, so the list must
    // outlive this statement. It is on the heap, and the test does not delete it.
    auto* dropped = new tnstrW_vec;
    dropped->Add(Utf8ToU16(source).c_str());
    PostAppMessage(form_.get(), kMsgDroppedFiles, 0, reinterpret_cast<intptr_t>(dropped));
    ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.empty(); }));
    std::u16string target = AppProfile().GetDictionaryPath(true).ToWideString();
    // A separator is added only if the folder lacks one. The source's extension stays in the name:
    // grapes.tsv becomes grapes.tsv.dic.
    if (target.back() != u'/') target += u'/';
    target += u"grapes.tsv.dic";
    EXPECT_TRUE(FileExists(target.c_str()));
    const std::vector<std::u16string> files = StoredFiles(u"Fruit");
    EXPECT_NE(std::find(files.begin(), files.end(), target), files.end()) << "the group of its language, selected";
    EXPECT_NE(boxes.texts[0].find(target), std::u16string::npos);
    EXPECT_NE(boxes.texts[0].find(u"Fruit"), std::u16string::npos);
    // The group opens again with it: the new words are found.
    ASSERT_TRUE(PumpUntil([&] { return form_->IsGroupOpen(); }));
    TypeWord(u"lemon");
}

TEST_F(WindowServices, AnEditOfADictionaryWithAReverseNameBringsTheReverseDictionaryUpToDate) {
    const std::u16string reverse = Utf8ToU16(folder_ + "/fruit_waei.dic");
    {
        GroupArray groups;
        groups.ReadGroupDicList();
        DicNames names;
        tnstrW_vec list;
        list.Add(fruit_.c_str());
        names.SetNames(list);
        names[0]->autoWaeiName = reverse.c_str();
        ASSERT_TRUE(groups.Write(groups.FindName(u"Fruit"), names));
    }
    Start();
    Qarn* dic = Page()->GetDic()->Dic(0);
    ASSERT_NE(dic, nullptr);
    Japa entry;
    // The comma separates two translations, so this single entry must give two reverse heads, each
    // leading back to "date".
    entry.translation = u"なつめやし, デーツ";
    ASSERT_EQ(dic->Record(u"date", &entry, true), 0);
    ASSERT_TRUE(PumpUntil([&] { return FileExists(reverse.c_str()); }));
    std::vector<std::u16string> heads;
    // The file can exist before all its entries are written, so each pass starts an empty list and
    // reads from the beginning until five heads are there. The result is not asserted; the checks
    // below name whichever head is missing.
    PumpUntil([&] {
        heads.clear();
        int error = 0;
        std::unique_ptr<NativeDicFile> read(OpenNativeDic(reverse.c_str(), kNativeRead, 0, &error));
        if (!read) return false;
        __tnstrW word;
        Japa e;
        while (read->ReadNext(word, e) == 0) heads.push_back(GetDisplayWord(word.c_str()) + std::u16string(u"=") + e.translation.c_str());
        read->Close();
        return heads.size() >= 5;
    });
    // The last pair comes from an entry older than the edit, which shows that the reverse
    // dictionary covers the whole source and not just the new word.
    for (const char16_t* expected : {u"なつめやし=date", u"デーツ=date", u"tapple=apple"})
        EXPECT_NE(std::find(heads.begin(), heads.end(), expected), heads.end()) << QString::fromStdU16String(expected).toStdString();
}

TEST_F(WindowServices, BackAndForwardKeysStepTheViewsLinkHistory) {
    const std::u16string linked = Utf8ToU16(folder_ + "/linked.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(linked.c_str(), u"L", 0, DicHeader::kTypeKeyCoding, -1), 0);
        q.Close();
        ASSERT_EQ(q.Open(linked.c_str(), QarnBase::kReadWrite), 0);
        for (auto [head, trans] : {std::pair{u"kiwi", u"see word:mango"}, std::pair{u"mango", u"a fruit"}}) {
            Japa e;
            e.translation = trans;
            ASSERT_EQ(q.Record(head, &e, true), 0);
        }
        q.Close();
    }
    StoreGroup(u"Fruit", {linked});
    Start();
    TypeWord(u"kiwi");
    // Forward at the end of the history follows the entry's first word link.
    ASSERT_TRUE(Page()->LinkMove(true));
    // The history is now kiwi, mango with mango current, so Back must show kiwi and Forward mango
    // again.
    ASSERT_TRUE(PumpUntil([&] { return form_->WordBox()->currentText() == "mango"; }));
    QTest::keyClick(form_.get(), Qt::Key_Back);
    EXPECT_TRUE(PumpUntil([&] { return form_->WordBox()->currentText() == "kiwi"; }));
    QTest::keyClick(form_.get(), Qt::Key_Forward);
    EXPECT_TRUE(PumpUntil([&] { return form_->WordBox()->currentText() == "mango"; }));
}

// The sound device is the system boundary: the player records what it is
// asked to play.
class RecordingPlayer : public TAudioFile {
public:
    // Returns at once with a fixed 1 and keeps only the path; the other two arguments are ignored.
    int Play(const char16_t* path, bool, int) override {
        played.push_back(path);
        return 1;
    }
    std::vector<std::u16string> played;
};

TEST_F(WindowServices, TheCaptureTogglePlaysTheConfiguredSoundsAndTextGoesToThePopupSearchWindow) {
    Start();
    AppProfile().WriteString(u"Wave", u"AlmAutoOn", u"/sounds/on.wav");
    AppProfile().WriteString(u"Wave", u"AlmAutoOff", u"/sounds/off.wav");
    RecordingPlayer player;
    // The player is a local object, so the previous one is kept and put back before the test ends.
    // No ASSERT stands in between that could return early and leave a dangling pointer installed.
    TAudioFile* installed = SetAudioPlayer(&player);
    // The same command is sent twice: the first call switches the capture on, the second off,
    // which gives the two sounds in that order and leaves the state as it began.
    form_->Messages()->WMUserCommand(0, 0);
    form_->Messages()->WMUserCommand(0, 0);
    SetAudioPlayer(installed);
    EXPECT_EQ(player.played, (std::vector<std::u16string>{u"/sounds/on.wav", u"/sounds/off.wav"}));

    // Command 17 hands the clipboard's text on (where the capture reads it
    // from depends on the desktop): the service it calls.
    GetMainWindowServices().send_text_to_popup_window(u"read this aloud");
    auto* editor = qobject_cast<QTextEdit*>(MainCommandServices().PopupSearchWindowEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return editor->toPlainText() == "read this aloud"; })) << editor->toPlainText().toStdString();
    EXPECT_TRUE(IsPopupSearchWindowVisible());
}

TEST_F(WindowServices, BringingTheWindowForwardLetsItPassTheZOrderGuard) {
    Start();
    // The counter is compared with its earlier value, so the test does not depend on it starting
    // at zero.
    const int before = MainActivationCounter();
    form_->BringToFront();
    // Read before any pumping, so the raise has to happen inside BringToFront itself; the drop
    // back may come later, from the loop.
    EXPECT_EQ(MainActivationCounter(), before + 1) << "raised while the activation settles";
    EXPECT_TRUE(PumpUntil([&] { return MainActivationCounter() == before; }));
}

}  // namespace

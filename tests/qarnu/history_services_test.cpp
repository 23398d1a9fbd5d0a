// The history's and bookmarks' searches and services as the program wires
// them: the composition root runs as main() runs it, and the searches, the
// result file, the sound, the word editor and the Popup Search Window are
// the program's own. Only the start of the browser (a recording spawner)
// and the sound device (a null sink with a log) stand in, at the edge of
// the system.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "app/ui/shell/qarn_main.h"
#include "composition.h"
#include "dictionary/jlink_file.h"
#include "foundation/message_texts.h"
#include "groups/multi_qarn.h"
#include "groups/srch_out.h"
#include "groups/ui/search_adv_dialogs.h"
#include "groups/ui/search_output.h"
#include "history/bookmark_man.h"
#include "history/history_main.h"
#include "history/que_history.h"
#include "langproc/langproc.h"
#include "platform/spawn_recorder.h"
#include "program/ui/main_commands.h"
#include "vocabtest/ui/testing_dialog.h"
#include "vocabtest/wtest_setting.h"
#include "web/audio_sink.h"
#include "wordlist/squre.h"
#include "wordlist/ui/square_if.h"
#include "wordlist_ui/frame_fixture.h"
#include "platform/event_wait.h"

namespace {

using namespace std::chrono_literals;

// A mono 8 kHz WAV of a short tone.
void WriteWav(const std::string& path) {
    const uint32_t frames = 800;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v)); out.put(static_cast<char>(v >> 8)); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 16) < 8 ? 8000 : -8000));
}

// The bytes of a file as text, whichever of UTF-8 and UTF-16 it holds.
QString ReadText(const std::u16string& path) {
    std::ifstream in(U16ToUtf8(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                                  static_cast<qsizetype>((bytes.size() - 2) / 2));
    return QString::fromUtf8(bytes);
}

class ProgramHistory : public FrameEnvTest {
protected:
    void SetUp() override {
        FrameEnvTest::SetUp();
        AppProfile().WriteString(u"Common", u"HistName", Utf8ToU16(folder_ + "/History.txt").c_str());
        AppProfile().WriteString(u"Bookmark", u"BookmarkName", Utf8ToU16(folder_ + "/Bookmark.txt").c_str());
        ComposeServices();
        ComposeAfterStartup();
        // "plum" as an import without display parts stores it: the key alone.
        dic_ = MakeDic(folder_, "words.dic", {u"plum"});
        for (const char16_t* w : {u"apple", u"banana", u"cherry"}) AddWord(w, nullptr);
        AddDrum();
        StoreGroup(u"Words", {dic_});
        form_ = std::make_unique<TQarnMain>();
        ComposeMainWindow(*form_);
        form_->FormCreate();
        ComposeAfterFormCreate(*form_);
        form_->FirstIdle();
        ASSERT_TRUE(form_->IsGroupOpen());
    }
    void TearDown() override {
        DecomposeProgram();
        form_.reset();
        FrameEnvTest::TearDown();
    }
    // A word under its key form, as the program's editor and import store
    // it (key, TAB, the word), with an optional linked file.
    void AddWord(const char16_t* word, const char* linked) {
        Qarn q;
        ASSERT_EQ(q.Open(dic_.c_str(), QarnBase::kReadWrite), 0);
        Japa e;
        e.translation = (u"t" + std::u16string(word)).c_str();
        if (linked) e.objects.Add(new JLFile(nullptr, Utf8ToU16(linked).c_str(), 0));
        const std::u16string key = std::u16string(word) + u"\t" + word;
        ASSERT_EQ(q.Record(key.c_str(), &e, true), 0) << q.error();
        q.Close();
    }
    // "drum", whose entry links a WAV.
    void AddDrum() {
        wav_ = folder_ + "/drum.wav";
        WriteWav(wav_);
        AddWord(u"drum", wav_.c_str());
    }
    // A history or bookmark search of the stored settings into the browser.
    std::u16string SearchIntoBrowser(bool bookmarks, int order) {
        HistorySearchSettings settings;
        settings.order = order;
        settings.advanced.output.target = SearchOutputChoice::kBrowser;
        settings.advanced.output.format = 4;
        SaveHistorySearchSettings(settings);
        std::unique_ptr<SrchOut> out(MakeSearchOutput(settings.advanced.output, true));
        EXPECT_TRUE(out);
        if (!out) return {};
        const std::u16string file = out->FileName.ToWideString();
        form_->SearchWithOutput(out.get(), nullptr, bookmarks);
        return file;
    }
    static int At(const QString& text, const char* word) { return text.indexOf(QString::fromUtf8(word)); }

    std::u16string dic_;
    std::string wav_;
    std::unique_ptr<TQarnMain> form_;
};

TEST_F(ProgramHistory, HistoryAndBookmarkWordsGoToTheBrowserFileThatTheOpenerStarts) {
    for (const char16_t* w : {u"banana", u"apple", u"banana", u"nowhere", u"Plum"}) RecordWordHistory(w, nullptr);
    ASSERT_TRUE(FlushHistory());
    BookmarkMan().Add(u"cherry", false);
    BookmarkMan().Add(u"apple", true);
    ASSERT_EQ(BookmarkMan().SaveIfModified(), 1);

    RecordingSpawner spawner;
    ScriptedBoxes boxes;
    const std::u16string byCount = SearchIntoBrowser(false, 1);
    ASSERT_EQ(spawner.Count(), 1u);
    const SpawnRequest started = spawner.Requests()[0];
    EXPECT_EQ(started.argv.back(), U16ToUtf8(byCount)) << "the written file is what the browser gets";
    QString text = ReadText(byCount);
    ASSERT_GE(At(text, "apple"), 0) << text.toStdString();
    EXPECT_LT(At(text, "banana"), At(text, "apple")) << "the most searched word first";
    EXPECT_LT(At(text, "nowhere"), 0) << "a word no dictionary holds never reached the history";
    EXPECT_GT(At(text, "plum"), 0) << "a headword kept as its key alone holds its word";

    const std::u16string marks = SearchIntoBrowser(true, 0);
    ASSERT_EQ(spawner.Count(), 2u);
    text = ReadText(marks);
    ASSERT_GE(At(text, "cherry"), 0) << text.toStdString();
    EXPECT_LT(At(text, "apple"), At(text, "cherry")) << "alphabetical";
    EXPECT_LT(At(text, "banana"), 0);
    EXPECT_TRUE(boxes.boxes.empty());

    // Nothing to write: the box says so, nothing starts, and the page still
    // keeps the file for its clean-up.
    tnstrW_vec all;
    all.Add(u"banana");
    all.Add(u"apple");
    all.Add(u"Plum");
    ASSERT_TRUE(RemoveWordsFromHistory(all, false));
    const std::u16string empty = SearchIntoBrowser(false, 0);
    EXPECT_EQ(spawner.Count(), 2u);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetResText(0x10000200));
    const tnstrW_vec& kept = form_->ActivePage()->Engine()->tempFiles;
    ASSERT_GE(kept.Count(), 3);
    EXPECT_EQ(std::u16string(kept.Text(kept.Count() - 1)), empty);
}

TEST_F(ProgramHistory, PlayingEditingAndOpeningReachTheProgramsOwnParts) {
    // The sound linked from the entry of "drum" plays through the audio player.
    auto log = std::make_shared<qarn::web::NullSinkLog>();
    qarn::web::SetAudioSinkFactory([log] { return std::make_unique<qarn::web::NullSink>(log, false); });
    Japa entry;
    ASSERT_TRUE(FindWordEntry(GetUIMainActiveGroup(), u"drum", &entry));
    JLink* sound = FindSoundLink(entry);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(HistoryServices().PlaySoundLink(form_.get(), sound));
    EXPECT_TRUE(PollUntil([&] { return log->gotSamples.load(); })) << "the WAV reached the sound output";
    EXPECT_EQ(log->rate, 8000);

    // The listening test plays the entry's sound object at once, through
    // the same services.
    log->Reset();
    {
        auto* dialog = new TWordTestingDialog(nullptr, WTestSetting::kListening, 0, 0);
        TWordTestingStdModel model(dialog, 0, WTestSetting::kListening, false, nullptr);
        dialog->SetSound(sound);
        dialog->ShowWord(u"drum", entry, false);
        EXPECT_TRUE(PollUntil([&] { return log->gotSamples.load(); })) << "the listening question played the linked WAV";
    }
    qarn::web::SetAudioSinkFactory(nullptr);

    // "Edit word" opens the word editor on the word.
    QString editorTitle;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            editorTitle = modal->windowTitle();
            modal->close();
        }
    });
    HistoryServices().EditWordDialog(form_.get(), u"drum", -1, nullptr, false, 0);
    EXPECT_FALSE(editorTitle.isEmpty()) << "a modal editor came up";

    // A text-file source opens in the Popup Search Window with its range.
    const std::string text = folder_ + "/notes.txt";
    std::ofstream(text) << "first line\nthe drum sound\n";
    ASSERT_TRUE(HistoryServices().OpenTextInPSWindow(Utf8ToU16(text).c_str(), 15, 4, -1));
    auto* editor = qobject_cast<QTextEdit*>(MainCommandServices().PopupSearchWindowEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("drum"));
    DeletePopupSearchWindow();
}

TEST_F(ProgramHistory, QueuedWordsReachTheFileWhenTheWindowShutsDown) {
    // Committed just before the close, with no idle step in between.
    ASSERT_TRUE(RecordWordHistory(u"cherry", nullptr));
    form_->ShutdownForm();
    EXPECT_TRUE(ReadText(GetHistoryFileName().ToWideString()).contains(QStringLiteral("cherry\t")));
}

}  // namespace

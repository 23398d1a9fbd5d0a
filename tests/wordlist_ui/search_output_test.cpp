// Search output sinks over the converter: no output, the delayed template
// writer, and real output searches of a page into a file (kinds 1 and 8),
// the clipboard, an edit control and a string; the page's result files.
#include <QPlainTextEdit>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "editing/ui/edit_control_seam.h"
#include "foundation/clipboard.h"
#include "foundation/folders.h"
#include "foundation/message_box.h"
#include "groups/srch_out.h"
#include "wordlist/ui/squ_open_dialogs.h"
#include "wordlist_ui/search_fixture.h"
#include "wordlist_ui/template_recorder.h"

namespace {

// Passed as the search mode, so terms are matched against translations. That is why the tests
// search for "tw00" but then look for headwords such as w000 in the output.
constexpr uint32_t kTranslation = 2;

// Replaces just the converter of kind 8, so the sink's own buffering and closing still run as they
// do outside the test. The converter writes into log through a pointer, so the log can be checked
// between calls to Output.
class RecordingOut : public SrchOut {
public:
    RecordingOut() : SrchOut(nullptr) {}
    TemplateLog log;

protected:
    // The template writer, recording; other kinds as they are.
    Dictionary* CreateConverter(int kind) override {
        return kind == 8 ? NewRecordingUserFile(&log) : SrchOut::CreateConverter(kind);
    }
};

// Reads the whole file as little-endian UTF-16 and drops a leading FF FE mark, so offsets in the
// result count from the first real character. A file that can't be opened gives an empty string,
// and an odd last byte is ignored.
std::u16string ReadUtf16File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function instead of a string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string out;
    size_t i = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
    // Each byte goes through uint8_t first, because a plain char may be signed and a byte of 0x80
    // or more would then fill the high bits. The bytes 77 00 give u'w'.
    for (; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return out;
}

int CountOf(const std::u16string& text, const std::u16string& part) {
    int n = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" is found
    // twice in "aaa". The callers pass line breaks, where this makes no difference.
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A file name is set on purpose: the mode alone must keep the file from being made, while Output
// still reports success so that a search would carry on.
TEST(SrchOutSink, NothingModeOpensAndWritesNothing) {
    SrchOut sink(nullptr);
    sink.Mode = SrchOutBase::kModeNothing;
    const std::string path = FreshFolder("sink_nothing") + "/out.txt";
    sink.FileName = Utf8ToU16(path).c_str();
    ASSERT_EQ(sink.Open(nullptr), 0);
    Japa e;
    EXPECT_TRUE(sink.Output(u"word", e, 0));
    EXPECT_EQ(sink.GetErrorCode(), 0);
    sink.Close();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A record can be marked as last only once it is known that none follows. The sink therefore holds
// the newest record back until the next Output or Close, and the bool in each log pair carries
// that mark.
TEST(SrchOutSink, TemplateRecordsArriveOneCallLateAndTheLastOnClose) {
    __tnstrW text;
    RecordingOut sink;
    sink.Mode = SrchOutBase::kModeString;
    sink.Target = &text;
    sink.Kind = 8;
    ASSERT_EQ(sink.Open(nullptr), 0);
    Japa e;
    // Entry i is the log expected after call i + 1: nothing after "one", then "one" once "two" has
    // come in, and so on. No record is marked last before Close.
    const std::vector<std::vector<std::pair<std::u16string, bool>>> after = {
        {}, {{u"one", false}}, {{u"one", false}, {u"two", false}}};
    const char16_t* words[] = {u"one", u"two", u"three"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sink.Output(words[i], e, i));
        EXPECT_EQ(sink.log, after[static_cast<size_t>(i)]) << i;
    }
    sink.Close();
    ASSERT_EQ(sink.log.size(), 3u);
    EXPECT_EQ(sink.log.back(), std::make_pair(std::u16string(u"three"), true));
    EXPECT_EQ(std::u16string(text.view()), u"one\t\ntwo\t\nthree\t\n");

    // With no record held back, Close must not send an empty one to the writer.
    RecordingOut empty;
    __tnstrW none;
    empty.Mode = SrchOutBase::kModeString;
    empty.Target = &none;
    empty.Kind = 8;
    ASSERT_EQ(empty.Open(nullptr), 0);
    empty.Close();
    EXPECT_TRUE(empty.log.empty());
    EXPECT_TRUE(none.IsEmpty());
}

TEST(SrchOutSink, KindWithoutFormatAndStringWithoutTargetFailToOpen) {
    SrchOut sink(nullptr);
    sink.Mode = SrchOutBase::kModeString;
    EXPECT_EQ(sink.Open(nullptr), -1);
    __tnstrW text;
    // The target is supplied before the second attempt, so that the unknown kind is the one thing
    // left to make Open fail.
    sink.Target = &text;
    sink.Kind = 777;
    EXPECT_EQ(sink.Open(nullptr), -1);
}

class OutputSearch : public SearchPageTest {
protected:
    // An output search runs its own loop and returns after the sink is closed, so callers can read
    // the result at once. The default text matches ten entries, w000 to w009, which leaves MaxHits
    // to decide how many are written.
    int Run(SrchOut& sink, const char16_t* text = u"tw00") {
        return page_->search(text, kTranslation, DicSet::All(), nullptr, &sink, 0, 15, 0);
    }
};

TEST_F(OutputSearch, FileOfKindOneWithLimitTenHoldsTenEntries) {
    const std::string path = FreshFolder("out_kind1") + "/result.txt";
    SrchOut sink(page_.get());
    sink.Mode = SrchOutBase::kModeTextFile;
    sink.Kind = 1;
    sink.MaxHits = 10;
    sink.FileName = Utf8ToU16(path).c_str();
    ASSERT_EQ(Run(sink, u"tw0"), 0);
    const std::u16string text = ReadUtf16File(path);
    // Two lines an entry: the headword, then its translation.
    EXPECT_EQ(CountOf(text, u"\n"), 20) << U16ToUtf8(text);
    EXPECT_EQ(text.substr(0, 5), u"w000\n");
    EXPECT_NE(text.find(u"w009\n"), std::u16string::npos);
    // "tw0" matches a hundred words, so the absence of w010 shows that the limit ended the output
    // and not a lack of hits.
    EXPECT_EQ(text.find(u"w010"), std::u16string::npos);
}

struct ExistingCase {
    const char* name;
    int answer;  // to the question about the existing file
    // Cancel makes the sink fail to open, and the search passes that on as -1.
    int result;  // of the search
    bool keepsOld, hasNew;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

class ExistingResultFile : public OutputSearch, public ::testing::WithParamInterface<ExistingCase> {};

// Two searches write to the same path: the first creates the file, the second meets it and
// triggers the question. w001 can come only from the first and w002 only from the second, so their
// presence tells adding, replacing and cancelling apart.
TEST_P(ExistingResultFile, IsAddedToReplacedOrLeftAsTheUserAnswers) {
    const ExistingCase& c = GetParam();
    // The case name is part of the folder, so no case finds a result file left by another.
    const std::string path = FreshFolder(std::string("out_existing_") + c.name) + "/result.txt";
    const auto to = [&](SrchOut& sink) {
        sink.Mode = SrchOutBase::kModeTextFile;
        sink.Kind = 1;
        sink.FileName = Utf8ToU16(path).c_str();
    };
    std::vector<std::u16string> asked;
    const MessageBoxHook old = SetMessageBoxHook([&](void*, const char16_t* text, const char16_t*, unsigned flags) {
        asked.emplace_back(text);
        EXPECT_EQ(flags & kMbButtonMask, kMbYesNoCancel);
        return c.answer;
    });
    SrchOut first(page_.get());
    to(first);
    ASSERT_EQ(Run(first, u"tw001 "), 0);
    EXPECT_TRUE(asked.empty()) << "a new file is made without a question";
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    SrchOut second(page_.get());
    to(second);
    EXPECT_EQ(Run(second, u"tw002 "), c.result);
    // Restored before the assertions below, since a failing ASSERT leaves the test at once and the
    // hook refers to local variables.
    SetMessageBoxHook(old);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(Utf8ToU16(path)), std::u16string::npos) << "the question names the file";
    const std::u16string text = ReadUtf16File(path);
    EXPECT_EQ(text.find(u"w001\n") != std::u16string::npos, c.keepsOld) << U16ToUtf8(text);
    EXPECT_EQ(text.find(u"w002\n") != std::u16string::npos, c.hasNew) << U16ToUtf8(text);
    // Compares raw bytes, which also catches a changed byte order mark or an emptied file that was
    // written again.
    if (!c.hasNew) {
        std::ifstream again(path, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before) << "cancel leaves the file as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ExistingResultFile,
                         ::testing::Values(ExistingCase{"Add", kIdYes, 0, true, true},
                                           ExistingCase{"Replace", kIdNo, 0, false, true},
                                           ExistingCase{"Cancel", kIdCancel, -1, true, false}),
                         [](const ::testing::TestParamInfo<ExistingCase>& info) { return std::string(info.param.name); });

TEST_F(OutputSearch, FileOfKindEightUsesTheTemplateWriter) {
    const std::string path = FreshFolder("out_kind8") + "/result.txt";
    SrchOut sink(page_.get());
    sink.Mode = SrchOutBase::kModeTextFile;
    sink.Kind = 8;
    sink.FileName = Utf8ToU16(path).c_str();
    ASSERT_EQ(Run(sink, u"tw001 "), 0);
    const std::u16string text = ReadUtf16File(path);
    EXPECT_EQ(text.substr(0, 5), u"w001\t") << U16ToUtf8(text);
    // The template puts headword and translation on one line separated by a tab, where kind 1
    // takes two lines.
    EXPECT_EQ(CountOf(text, u"\n"), 1);
}

// No Kind is set, and the default writes two lines an entry, so the line breaks are twice MaxHits:
// 6 for three hits, 4 for two, 2 for one.
TEST_F(OutputSearch, ClipboardEditControlAndStringGetTheEntries) {
    SrchOut clip(page_.get());
    clip.Mode = SrchOutBase::kModeClipboard;
    clip.MaxHits = 3;
    ASSERT_EQ(Run(clip), 0);
    std::u16string onClipboard;
    ASSERT_TRUE(Clipboard().GetText(nullptr, &onClipboard));
    EXPECT_EQ(onClipboard.substr(0, 5), u"w000\n");
    EXPECT_EQ(CountOf(onClipboard, u"\n"), 6);

    InstallSquOpenDialogs();
    QPlainTextEdit editor;
    // The edit sink gets no Target; the control reaches it through the main-window adapter.
    ui_.popupEditor = &editor;
    SrchOut edit(page_.get());
    edit.Mode = SrchOutBase::kModeEdit;
    edit.MaxHits = 2;
    ASSERT_EQ(Run(edit), 0);
    EXPECT_EQ(editor.toPlainText().toStdU16String().substr(0, 5), u"w000\n");
    EXPECT_EQ(CountOf(editor.toPlainText().toStdU16String(), u"\n"), 4);

    __tnstrW text;
    SrchOut str(page_.get());
    str.Mode = SrchOutBase::kModeString;
    str.Target = &text;
    str.MaxHits = 1;
    ASSERT_EQ(Run(str), 0);
    EXPECT_EQ(std::u16string(text.view()).substr(0, 5), u"w000\n");
    EXPECT_EQ(CountOf(std::u16string(text.view()), u"\n"), 2);
}

// The page remembers ten result files. The user's file and ten made ones are eleven entries, so
// the user's file drops off the list first; the next file then pushes out made[0], which is
// deleted from disk.
TEST_F(OutputSearch, EleventhResultFileDeletesTheOldestTheProgramMade) {
    const __tnstrW temp = GetTempFolder();
    ASSERT_FALSE(temp.IsEmpty());
    // A file the user named stays on disk; it is only forgotten.
    const std::string userFile = FreshFolder("user_result") + "/mine.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // page hears of it.
    std::ofstream(userFile) << "keep";
    page_->AddTempFile(Utf8ToU16(userFile).c_str());
    std::vector<std::string> made;
    for (int i = 0; i < 10; ++i) {
        __tnstrW path;
        ASSERT_TRUE(MakeTempFileName(u"res", path));
        made.push_back(path.ToUtf8());
        page_->AddTempFile(path.c_str());
    }
    EXPECT_TRUE(std::filesystem::exists(userFile));
    for (const auto& f : made) EXPECT_TRUE(std::filesystem::exists(f));
    __tnstrW eleventh;
    ASSERT_TRUE(MakeTempFileName(u"res", eleventh));
    page_->AddTempFile(eleventh.c_str());
    EXPECT_FALSE(std::filesystem::exists(made[0]));
    EXPECT_EQ(page_->tempFiles.Count(), 10);
    page_.reset();  // the page goes: its own files go with it
    for (size_t i = 1; i < made.size(); ++i) EXPECT_FALSE(std::filesystem::exists(made[i]));
    EXPECT_FALSE(std::filesystem::exists(eleventh.ToUtf8()));
    EXPECT_TRUE(std::filesystem::exists(userFile));
}

TEST_F(OutputSearch, DumpWithoutPathWritesIntoThePrivateTemporaryFolder) {
    Fill(u"w000", 3);
    AppProfile().WriteInteger(u"Common", u"SearchMT", 1);
    ASSERT_TRUE(page_->DumpPool(u""));
    // The name is appended directly, as the folder path already ends in a separator.
    const std::string path = GetTempFolder().ToUtf8() + "t1.txt";
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    // Accepts either line ending. The empty check must come first, because back() on an empty
    // string is undefined.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    EXPECT_EQ(first, "--- pool.word : 3");
    std::string word;
    std::getline(in, word);
    if (!word.empty() && word.back() == '\r') word.pop_back();
    EXPECT_EQ(word, "w000");
}

}  // namespace

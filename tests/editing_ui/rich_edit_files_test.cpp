/*
 * Checks how TRichEditHelper loads files into a QTextEdit and saves them, as plain text in several
 * codes and as RTF. Saved files are compared byte by byte and often read back through a second
 * editor and helper. Questions to the user are answered by Boxes, and failing reads, writes and
 * opens come from FaultInjectingFileIo. The error variable usually starts at -1, a value none of
 * the calls is expected to report, so that an untouched result shows.
 */
#include "editing/ui/rich_edit_helper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "editing/ui/rich_text.h"
#include "foundation/file_io.h"
#include "foundation/message_box.h"
#include "settings/qn_profile.h"
#include "ui_support/ui_env.h"

namespace {

std::string Bytes(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

__tnstrW W(const std::string& path) { return __tnstrW(path.c_str(), true); }

std::u16string PlainText(QTextEdit& edit) { return edit.toPlainText().toStdU16String(); }

// Answers every message box with `answer` and keeps the texts shown.
struct Boxes {
    // The hook captures this object's address, so a Boxes has to stay in place while it is
    // installed. The destructor restores the earlier hook, which lets a test answer No in an inner
    // block and Yes afterwards.
    explicit Boxes(int answer) {
        previous = SetMessageBoxHook([this, answer](void*, const char16_t* text, const char16_t*, unsigned) {
            shown.push_back(U16ToUtf8(text));
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHook(previous); }
    MessageBoxHook previous;
    std::vector<std::string> shown;
};

// Records what the loader reports, so a test can check the number of starts and the length given
// for each line.
class Progress : public TLoadProgress {
public:
    void ReadStart() override { ++starts; }
    void LineRead(int length) override { lengths.push_back(length); }
    int starts = 0;
    std::vector<int> lengths;
};

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RichEditFiles, LinesLoadWholeWithABreakEachAndNothingToUndo) {
    std::string dir = FreshFolder("long");
    // Makes seven lines: one of 12000 characters ending in CR LF, five of 2499 ending in LF, and
    // "last" with no line end. The lengths differ so that a split or joined line would show in the
    // progress list.
    std::string body = std::string(12000, 'x') + "\r\n";
    for (int i = 0; i < 5; ++i) body += std::string(2499, static_cast<char>('a' + i)) + "\n";
    body += "last";
    WriteFileBytes(dir + "/t.txt", body);
    QTextEdit edit;
    TRichEditHelper h(&edit);
    Progress progress;
    h.SetProgress(&progress);
    int error = -1;
    ASSERT_TRUE(h.LoadFile(W(dir + "/t.txt"), &error, 2, 3, 4));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(h.RtfMode());
    EXPECT_EQ(h.LineLength(0), 12000);
    // Seven lines with a break after each leave an empty eighth one at the end.
    EXPECT_EQ(h.GetLineCount(), 8) << "each line is followed by a break, the last one too";
    EXPECT_EQ(U16ToUtf8(h.LineText(6)), "last");
    EXPECT_EQ(progress.starts, 1);
    // The lengths leave out the line ends, for CR LF as well as for LF.
    EXPECT_EQ(progress.lengths, (std::vector<int>{12000, 2499, 2499, 2499, 2499, 2499, 4}));
    int s = 0, e = 0;
    h.GetSel(&s, &e);
    EXPECT_EQ(s, h.LineIndex(2) + 3);
    EXPECT_EQ(e, s + 4);
    EXPECT_FALSE(h.IsModified());
    EXPECT_FALSE(edit.document()->isUndoAvailable()) << "an undo must not take the loaded text away";
    EXPECT_EQ(h.Code(), 65001) << "an ASCII file saves back as UTF-8";
    EXPECT_FALSE(h.Bom());
}

// One way of saving the same two lines: the code and mark that are asked for, and the exact bytes
// expected in the file.
struct SaveCase {
    const char* name;
    int code;
    bool bom;
    std::string bytes;
};

class SaveByCode : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveByCode, WritesTheCodesBytesWithCrLf) {
    const SaveCase& c = GetParam();
    std::string path = FreshFolder("save") + "/out.txt";
    QTextEdit edit;
    edit.setPlainText(QU(u"aあ\nb"));
    TRichEditHelper h(&edit);
    h.SetCode(c.code);
    h.SetBom(c.bom);
    int error = -1;
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Bytes(path), c.bytes);

    // Read back: the same text, code and mark.
    QTextEdit again;
    TRichEditHelper back(&again);
    ASSERT_TRUE(back.LoadFile(W(path), &error, -1, 0, 0));
    // The text comes back with one more break than was saved, because loading puts a break after
    // the last line too.
    EXPECT_EQ(PlainText(again), u"aあ\nb\n");
    EXPECT_EQ(back.Code(), c.code);
    // Code 1 writes 8-bit text, which has no mark, so asking for one there must read back as
    // false.
    EXPECT_EQ(back.Bom(), c.bom && c.code != 1);
}

// The UTF-16 strings need their length given, since the constructor would otherwise stop at the
// first zero byte: a mark and five characters of two bytes each make 12. The literals are split
// after some marks because the letter a would be read as one more hex digit of the escape before
// it.
INSTANTIATE_TEST_SUITE_P(
    Codes, SaveByCode,
    ::testing::Values(SaveCase{"Ansi", 1, true, std::string("a\x82\xa0\r\nb")},  // no mark in 8-bit text
                      SaveCase{"Utf16LeMark", 0, true, std::string("\xff\xfe" "a\0\x42\x30\r\0\n\0b\0", 12)},
                      SaveCase{"Utf16BeMark", 1201, true, std::string("\xfe\xff\0a\x30\x42\0\r\0\n\0b", 12)},
                      SaveCase{"Utf8Mark", 65001, true, std::string("\xef\xbb\xbf" "a\xe3\x81\x82\r\nb")},
                      SaveCase{"Utf8", 65001, false, std::string("a\xe3\x81\x82\r\nb")}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(RichEditFiles, Utf16WithoutMarkIsWrittenAsAsked) {
    std::string path = FreshFolder("nomark") + "/out.txt";
    QTextEdit edit;
    edit.setPlainText("ab");
    TRichEditHelper h(&edit);
    h.SetCode(0);
    h.SetBom(false);
    int error = -1;
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    // Two characters of two bytes each, low byte first, with nothing before them. The length 4
    // keeps the zero bytes in the expected string.
    EXPECT_EQ(Bytes(path), std::string("a\0b\0", 4));
}

TEST(RichEditFiles, RtfHeaderReadAsUtf16IsText) {
    std::string path = FreshFolder("u16rtf") + "/t.rtf";
    // The mark makes the loader read UTF-16, and there the RTF header is ordinary text, in spite
    // of the file's extension.
    std::u16string text = u"\xfeff{\\rtf1 hello}";
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    QTextEdit edit;
    TRichEditHelper h(&edit);
    int error = -1;
    ASSERT_TRUE(h.LoadFile(W(path), &error, -1, 0, 0));
    EXPECT_FALSE(h.RtfMode());
    EXPECT_EQ(U16ToUtf8(h.LineText(0)), "{\\rtf1 hello}");
    EXPECT_EQ(h.Code(), 0);
    EXPECT_TRUE(h.Bom());
}

// Text made with the editor's own commands, in all four formats, with a
// background colour and Japanese text.
void MakeFormattedText(QTextEdit& edit, TRichEditHelper& h) {
    // The selections below count characters from zero: 4 to 6 is the bold word, 7 to 9 the italic
    // one, 10 to 12 the underlined, 13 to 16 the struck out and 17 to 19 the one with a
    // background. The spaces between them stay plain.
    edit.setPlainText(QU(u"日本語の太字 斜体 下線 取消線 背景\n二行目"));
    h.SetSel(4, 6);
    h.ToggleBold();
    h.SetSel(7, 9);
    h.ToggleItalic();
    h.SetSel(10, 12);
    h.ToggleUnderline();
    h.SetSel(13, 16);
    h.ToggleStrikeOut();
    h.SetSel(17, 19);
    h.SetBackColor(0x0080FFFF);
    h.SetSel(0, 0);
}

TEST(RichEditFiles, RtfMadeByTheEditorLoadsSavesAndLoadsTheSame) {
    std::string dir = FreshFolder("rtf");
    QTextEdit edit;
    TRichEditHelper h(&edit);
    MakeFormattedText(edit, h);
    EXPECT_TRUE(h.FormatChanged());
    EXPECT_FALSE(HoldsMoreThanRtf(*edit.document())) << "the editor's commands make nothing the RTF drops";
    h.SetRtfMode(true);
    EXPECT_TRUE(h.IsModified()) << "in RTF mode a changed format is a change";
    int error = -1;
    ASSERT_TRUE(h.SaveFile(W(dir + "/a.rtf"), &error)) << error;
    const RtfDocument made = DocumentToRtf(*edit.document());
    ASSERT_EQ(made.paragraphs.size(), 2u);
    // Five formatted words, the plain text before the first and the four plain spaces between them
    // make ten runs.
    EXPECT_EQ(made.paragraphs[0].runs.size(), 10u);

    QTextEdit loaded;
    TRichEditHelper l(&loaded);
    ASSERT_TRUE(l.LoadFile(W(dir + "/a.rtf"), &error, -1, 0, 0));
    EXPECT_TRUE(l.RtfMode());
    EXPECT_FALSE(l.BeyondSubset());
    EXPECT_FALSE(l.IsModified());
    EXPECT_EQ(DocumentToRtf(*loaded.document()), made);
    l.SetSel(4, 6);
    // The selection covers just the bold word, so the italic bit must be clear while the bold one
    // is set.
    EXPECT_EQ(l.GetSelEffects() & (kCfeBold | kCfeItalic), kCfeBold);
    ASSERT_TRUE(l.SaveFile(W(dir + "/b.rtf"), &error));
    // Saving what was loaded gives the same bytes, so opening and saving again and again does not
    // change the file bit by bit.
    EXPECT_EQ(Bytes(dir + "/b.rtf"), Bytes(dir + "/a.rtf"));
}

TEST(RichEditFiles, RicherRtfAsksBeforeItIsRewritten) {
    std::string path = FreshFolder("richer") + "/r.rtf";
    // The second font and the size are what goes beyond the subset the helper writes. The loaded
    // text is still complete, but a save would lose them.
    const std::string original = "{\\rtf1\\ansi{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f0 one \\f1\\fs40 two\\par}";
    WriteFileBytes(path, original);
    QTextEdit edit;
    TRichEditHelper h(&edit);
    int error = -1;
    ASSERT_TRUE(h.LoadFile(W(path), &error, -1, 0, 0));
    EXPECT_TRUE(h.RtfMode());
    EXPECT_TRUE(h.BeyondSubset());
    EXPECT_EQ(U16ToUtf8(h.LineText(0)), "one two");
    {
        Boxes no(kIdNo);
        EXPECT_FALSE(h.SaveFile(W(path), &error));
        // A refusal returns false with error 0, which tells it apart from a save that failed.
        EXPECT_EQ(error, 0) << "the user chose not to save";
        ASSERT_EQ(no.shown.size(), 1u);
        EXPECT_NE(no.shown[0].find(path), std::string::npos) << no.shown[0];
        EXPECT_EQ(Bytes(path), original);
    }
    Boxes yes(kIdYes);
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    EXPECT_EQ(yes.shown.size(), 1u);
    // Saving brings the document down to what the file holds, so the flag is cleared and the next
    // save has nothing to ask. The same Boxes stays installed, and its count remains 1.
    EXPECT_FALSE(h.BeyondSubset());
    EXPECT_EQ(Bytes(path).find("\\f1"), std::string::npos);
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    EXPECT_EQ(yes.shown.size(), 1u) << "what was saved holds nothing more to lose";
}

TEST(RichEditFiles, PastedRichTextAsksBeforeItsFormattingIsDropped) {
    std::string path = FreshFolder("pasted") + "/p.rtf";
    QTextEdit edit;
    // The margin, the size, the font and the link are the parts that the RTF cannot keep. Bold is
    // in the text to show that supported formats survive.
    QTextCursor(edit.document())
        .insertHtml("<p style='margin-left:30px'><span style='font-size:30pt; font-family:Serif'>big</span> "
                    "<b>bold</b> <a href='http://x.example/'>anchor</a></p>");
    TRichEditHelper h(&edit);
    h.SetRtfMode(true);
    ASSERT_TRUE(HoldsMoreThanRtf(*edit.document()));
    int error = -1;
    {
        Boxes no(kIdNo);
        EXPECT_FALSE(h.SaveFile(W(path), &error));
        EXPECT_EQ(no.shown.size(), 1u);
        // The question comes before the file is touched: after No there is not even an empty file.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    Boxes yes(kIdYes);
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    EXPECT_FALSE(HoldsMoreThanRtf(*edit.document())) << "the editor shows what the file holds";
    EXPECT_EQ(edit.toPlainText(), "big bold anchor");
    RtfDocument doc = DocumentToRtf(*edit.document());
    // Once the size and font are gone, "big" and the space after it look alike and form one run.
    // The runs are then "big ", "bold", a space and "anchor".
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 4u);  // the anchor keeps its underline and colour
    EXPECT_EQ(doc.paragraphs[0].runs[1].text, u"bold");
    EXPECT_TRUE(doc.paragraphs[0].runs[1].format.bold);
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    EXPECT_EQ(yes.shown.size(), 1u);

    // Typing keeps to what the RTF holds.
    QTextEdit typed;
    typed.setPlainText("x");
    typed.moveCursor(QTextCursor::End);
    // One key event carries both characters, as input methods may deliver them, so this way of
    // typing is covered along with single keys.
    QKeyEvent japanese(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"日本"));
    QApplication::sendEvent(&typed, &japanese);
    QTest::keyClicks(&typed, " text");
    QTest::keyClick(&typed, Qt::Key_Return);
    QTest::keyClicks(&typed, "more");
    EXPECT_EQ(typed.toPlainText(), QString::fromUtf16(u"x日本 text\nmore"));
    EXPECT_FALSE(HoldsMoreThanRtf(*typed.document()));
}

TEST(RichEditFiles, AnsiSaveOfCharactersOutsideTheCodePageAsks) {
    std::string path = FreshFolder("ansi") + "/t.txt";
    WriteFileBytes(path, "old");
    QTextEdit edit;
    // The Korean letters have no form in the 8-bit code, so saving would lose them and the user is
    // asked first.
    edit.setPlainText(QU(u"한국어 and 日本語"));
    TRichEditHelper h(&edit);
    h.SetCode(1);
    int error = -1;
    Boxes no(kIdNo);
    EXPECT_FALSE(h.SaveFile(W(path), &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(no.shown.size(), 1u);
    EXPECT_EQ(Bytes(path), "old");
    // The hook still answers No, so this save can succeed only if nothing is asked. The question
    // mark in the text must not be taken for a character that could not be converted.
    edit.setPlainText(QU(u"日本語〜だけ?"));  // the wave dash has a form in CP932
    ASSERT_TRUE(h.SaveFile(W(path), &error));
    EXPECT_EQ(no.shown.size(), 1u);
}

TEST(RichEditFiles, SaveIntoAFolderThatTakesNoNewFileReportsError2AndChangesNothing) {
    std::string dir = FreshFolder("locked");
    std::string path = dir + "/keep.txt";
    WriteFileBytes(path, "the user's only copy");
    QTextEdit edit;
    edit.setPlainText("new text");
    TRichEditHelper h(&edit);
    int error = -1;
    // Root ignores the folder's mode; then the file seam refuses the new
    // file beside the old one, as the folder would.
    FaultInjectingFileIo faults;
    std::unique_ptr<ScopedFileIo> scope;
    if (geteuid() == 0) {
        scope = std::make_unique<ScopedFileIo>(&faults);
        faults.Arm(FileOp::Open, 2, EACCES);  // the probe of the old file passes, the new file fails
    } else {
        // Reading and entering the folder stay allowed, so the old file can be found, but no new
        // file can be made beside it.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    EXPECT_FALSE(h.SaveFile(W(path), &error));
    EXPECT_EQ(error, 2);
    // The real file access and the folder's mode come back before the checks, which read the file
    // and list the folder. The listing also shows that no temporary file is left.
    scope.reset();
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_EQ(Bytes(path), "the user's only copy");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"keep.txt"});
}

TEST(RichEditFiles, WriteFailureHalfWayLeavesTheOldFileWhole) {
    std::string dir = FreshFolder("halfway");
    std::string path = dir + "/keep.txt";
    WriteFileBytes(path, "the user's only copy");
    QTextEdit edit;
    // At two bytes a character this makes 80000 bytes, enough for the save to take several writes,
    // of which the third is made to fail.
    edit.setPlainText(QString(40000, QChar(u'z')));
    TRichEditHelper h(&edit);
    h.SetCode(0);
    int error = -1;
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        faults.Arm(FileOp::Write, 3, ENOSPC);
        EXPECT_FALSE(h.SaveFile(W(path), &error));
        EXPECT_TRUE(faults.Fired());
    }
    // Error 4 stands here for a failure while the data is being transferred. A file that cannot be
    // opened or created gives 2 in the other tests.
    EXPECT_EQ(error, 4);
    EXPECT_EQ(Bytes(path), "the user's only copy");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"keep.txt"});
}

TEST(RichEditFiles, ReadFailureIsAnErrorNotAShorterText) {
    std::string path = FreshFolder("readfail") + "/big.txt";
    std::string body;
    for (int i = 0; i < 4000; ++i) body += "line " + std::to_string(i) + "\n";
    WriteFileBytes(path, body);
    QTextEdit edit;
    TRichEditHelper h(&edit);
    int error = -1;
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        // The first load runs without a fault and serves to count the reads. The counts are then
        // reset, so that the number given to Arm() refers to the second load alone.
        ASSERT_TRUE(h.LoadFile(W(path), &error, -1, 0, 0));
        const int64_t reads = faults.Count(FileOp::Read);
        faults.ResetCounts();
        faults.Arm(FileOp::Read, reads - 1, EIO);  // late in the text, after the probe
        EXPECT_FALSE(h.LoadFile(W(path), &error, -1, 0, 0));
        EXPECT_TRUE(faults.Fired());
    }
    EXPECT_EQ(error, 4);
    // The first load had filled the editor, so an empty one shows that the failed load leaves
    // neither the old text nor part of the new.
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    EXPECT_FALSE(h.LoadFile(W(path + ".missing"), &error, -1, 0, 0));
    EXPECT_EQ(error, 2);
}

TEST(RichEditFiles, ClearTakesTheSettingsDefaultsAndLeavesRtfMode) {
    QTextEdit edit;
    TRichEditHelper h(&edit);
    // Moves the helper away from plain text first, so that Clear() has something to undo. The
    // expected code and mark are read from the profile, not fixed here, because they follow the
    // user's settings.
    h.SetRtfMode(true);
    h.SetCode(1201);
    h.Clear();
    EXPECT_FALSE(h.RtfMode());
    EXPECT_EQ(h.Code(), AppProfile().GetTextFileCode());
    EXPECT_EQ(h.Bom(), AppProfile().GetTextFileBOM() != 0);
}

}  // namespace

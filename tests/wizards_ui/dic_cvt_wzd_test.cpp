// The code-conversion wizard driven with QTest over real older dictionaries
// written through the access libraries (libqnapiw.so for 8-bit texts,
// libqnapiu.so for generation 5): the page graph of both kinds, the code
// tables chosen on the item pages and the sample they decode, the converted
// dictionary's entries, conversion in place (a read-only source too, and a
// rename failure injected through the file seam), keeping an existing
// destination, Cancel while the samples are read, an empty table folder,
// and the font button.
#include "wizards/ui/dic_cvt_wzd_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cstring>

#include "conversion/dll_dictionary.h"
#include "conversion/engine_install.h"
#include "conversion/file_types.h"
#include "conversion/qarn2.h"
#include "conversion/scratch_files.h"
#include "conversion/uty_convert.h"
#include "desktop/ui/color_button.h"
#include "foundation/file_io.h"
#include "langproc/cconv_table_man.h"
#include "options/ui/font_frame.h"
#include "qnapiu/client/qn_client.h"
#include "qnapiw/legacy_image.h"
#include "wizards/wizard_env.h"
#include "wizards_ui/wizard_drive.h"

namespace {

// One entry of an older dictionary with 8-bit texts. It owns none of the strings, so what the
// pointers refer to must live until Gen4() has written it.
struct OldEntry {
    const char* word;
    const char* translation;
    const char* example;
    const char* pronunciation;
};

// CP932 bytes: かな, 日本語, 例文.
const OldEntry kEntries[] = {
    {"kana-\x82\xA9\x82\xC8", "\x93\xFA\x96\x7B\x8C\xEA", "\x97\xE1\x95\xB6 A", "Ab"},
    {"plain", "text", "", "AA"},
    {"third", "\x82\xA0", "ex", ""},
};

// What the converted dictionary must hold for kEntries when the
// pronunciation decodes with the test table (A -> U+0251).
const std::u16string kWords[] = {u"kana-かな", u"plain", u"third"};
const std::u16string kTrans[] = {u"日本語", u"text", u"あ"};
// The test table maps one byte, 0x41 to U+0251; b passes through unmapped and an empty
// pronunciation stays empty. Index i belongs to kEntries[i] in all three arrays.
const std::u16string kPron[] = {u"ɑb", u"ɑɑ", u""};

// Fixture that writes older dictionaries with Gen4() and Gen5(), runs the modal wizard over them
// with Run() and reads the result with Entries(). The table folder and the converter's settings
// are global, so SetUp() points them at the test's own folder and TearDown() undoes that.
class DicCvtWzdTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<Profile>(std::string("dcvt_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        profile_->Use();
        InstallQarnEngine();  // false: no language processor is registered here
        EnableAccessLibraries(true, QARN_BIN_DIR);
        std::string missing;
        ASSERT_TRUE(ansi_.Load(std::string(QARN_BIN_DIR) + "/libqnapiw.so", &missing)) << missing;
        ASSERT_TRUE(uni_.Load(std::string(QARN_BIN_DIR) + "/libqnapiu.so", &missing)) << missing;
        tables_ = profile_->folder() + "/tables/";
        std::filesystem::create_directories(tables_);
        std::filesystem::copy_file(QARN_BIN_DIR "/CP932.TXT", tables_ + "CP932.TXT");
        // The "# Name" line is what the combo box shows (Pron test), while the model keeps the
        // file name PRON.TXT.
        WriteFileBytes(tables_ + "PRON.TXT", "# Name: Pron test\n0x41\t0x0251\n");
        previousFolder_ = DefaultCCTableFolder;
        DefaultCCTableFolder = __tnstrW(U16(tables_).c_str());
        // Forgets what an earlier test chose, then loads from the profile made current above, so
        // Use() has to come first.
        TUtyConvertBase::ResetSettings();
        TUtyConvertBase::LoadSettings();
    }
    void TearDown() override {
        EnableAccessLibraries(false);
        DefaultCCTableFolder = previousFolder_;
        TUtyConvertBase::ResetSettings();
    }

    std::string Gen4(const std::string& name, const OldEntry* entries, size_t n) {
        const std::string path = profile_->DicFolder() + "/" + name;
        void* h = ansi_.CreateHandle();
        const int32_t plain = 0;
        // A return of 1 means success in these library calls, unlike Qarn2, where 0 does. The
        // checks do not stop the function, so the handle is released even when one fails.
        EXPECT_EQ(ansi_.Create(h, path.c_str(), &plain), 1);
        for (size_t i = 0; i < n; ++i) {
            qnclient::EntryRecord<char> r;
            r.word = entries[i].word;
            r.translation = entries[i].translation;
            r.example = entries[i].example;
            r.pronunciation = entries[i].pronunciation;
            EXPECT_EQ(ansi_.RecordEntry(h, &r), 1);
        }
        ansi_.DeleteHandle(h);
        return path;
    }
    std::string Gen4(const std::string& name = "old.dic") { return Gen4(name, kEntries, std::size(kEntries)); }
    std::string Gen5(const std::string& name) {
        const std::string path = profile_->DicFolder() + "/" + name;
        void* h = uni_.CreateHandle();
        const int32_t plain = 0;
        EXPECT_EQ(uni_.Create(h, U16(path).c_str(), &plain), 1);
        qnclient::EntryRecord<char16_t> r;
        r.word = u"ünicode";
        r.translation = u"ユニコード";
        EXPECT_EQ(uni_.RecordEntry(h, &r), 1);
        uni_.DeleteHandle(h);
        return path;
    }

    // Every entry of a native dictionary: headword, translation, pronunciation.
    static std::vector<std::array<std::u16string, 3>> Entries(const std::string& path) {
        std::vector<std::array<std::u16string, 3>> out;
        Qarn2 dic;
        EXPECT_EQ(dic.Open(U16(path).c_str(), kDicModeRead), 0) << path;
        __tnstrW word;
        Japa japa;
        while (dic.ReadNext(word, japa) == 0) {
            out.push_back({std::u16string(word.view()), std::u16string(japa.translation.view()),
                           std::u16string(japa.pronunciation.view())});
            // Cleared so that a field of one entry cannot show up in the next.
            japa.Clear();
        }
        // The file's format is checked too, so an older file left in place would not pass for a
        // converted one.
        EXPECT_EQ(dic.Format(), kFormatQarn);
        return out;
    }

    // Runs the wizard on `source`; `drive` gets the shown dialog.
    bool Run(const std::string& source, bool inPlace, __tnstrW* dest,
             const std::function<void(TDicCvtWzdDialog*)>& drive) {
        bool converted = false, shown = false;
        // ExecDicCvtWizard() blocks in the dialog's own event loop until the wizard closes, so the
        // test's steps must run from a timer inside that loop.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TDicCvtWzdDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            // Stopped before drive() runs, because a click may spin the event loop again and a
            // further tick would start the steps a second time.
            poll.stop();
            shown = true;
            drive(d);
            // A step that returned early, for instance on a failed ASSERT, leaves the dialog open;
            // closing it here lets ExecDicCvtWizard() return instead of hanging the run.
            if (d->isVisible()) d->done(QDialog::Accepted);
        });
        poll.start();
        converted = ExecDicCvtWizard(nullptr, U16(source).c_str(), dest, inPlace);
        EXPECT_TRUE(shown);
        return converted;
    }

    static QComboBox* CodeCombo(TDicCvtWzdDialog* d) { return Child<QComboBox>(d, "cbCodePage"); }
    static void Choose(QComboBox* combo, const QString& name) {
        const int i = combo->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        combo->setCurrentIndex(i);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice by the user, so
        // the signal is sent by hand to reach the wizard's handler.
        emit combo->activated(i);
    }

    std::unique_ptr<Profile> profile_;
    qnclient::Calls<char> ansi_;
    qnclient::Calls<char16_t> uni_;
    std::string tables_;
    __tnstrW previousFolder_;
};

// The full way through the pages: 0 to 6 in turn, then 8. Page 7 is passed over because no
// dictionary exists under the destination's name.
TEST_F(DicCvtWzdTest, ByteTextsVisitTheTablePagesAndConvertWithTheChosenTables) {
    const std::string source = Gen4();
    __tnstrW dest;
    Boxes boxes(kIdOk);
    const bool converted = Run(source, false, &dest, [&](TDicCvtWzdDialog* d) {
        TDicCvtWzdModel* m = d->Wzd();
        EXPECT_EQ(Child<QLineEdit>(d, "edFileName")->text().toStdString(), profile_->DicFolder() + "/oldU.dic");
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 1);
        Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 2);
        EXPECT_EQ(d->CurrentFrame()->objectName(), QStringLiteral("CodeBase2"));
        EXPECT_EQ(CodeCombo(d)->count(), 2);
        EXPECT_EQ(CodeCombo(d)->currentText(), QStringLiteral("CP932"));
        EXPECT_EQ(Child<QPlainTextEdit>(d, "edSample")->toPlainText(), QStringLiteral("kana-かな\nplain\nthird"));
        EXPECT_TRUE(Child<QPlainTextEdit>(d, "edDescription")->isVisible());
        EXPECT_FALSE(Child<QLabel>(d, "lbGettingInfo")->isVisible());
        for (int page : {3, 4, 5}) {
            Click(d, "btnNext");
            EXPECT_EQ(m->CurPage, page);
        }
        EXPECT_EQ(d->CurrentFrame()->objectName(), QStringLiteral("CodeBase3"));
        Choose(CodeCombo(d), QStringLiteral("Pron test"));
        // The pronunciation's table has index 3 although its page is 5: table indices are not page
        // numbers.
        EXPECT_EQ(m->GetCCTable(3).ToUtf8(), "PRON.TXT");
        // Three entries give two lines, since the third has no pronunciation.
        EXPECT_EQ(Child<QPlainTextEdit>(d, "edSample")->toPlainText(), QStringLiteral("ɑb\nɑɑ"));
        Shot(d, "dic_cvt_wzd_pron");
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 6);
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 8);
        EXPECT_EQ(Child<QLabel>(d, "lbMessage")->text(), Res(0x1000018A));
        Click(d, "btnFinish");
    });
    ASSERT_TRUE(converted);
    EXPECT_EQ(dest.ToUtf8(), profile_->DicFolder() + "/oldU.dic");
    const auto entries = Entries(dest.ToUtf8());
    ASSERT_EQ(entries.size(), std::size(kEntries));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i][0], kWords[i]);
        EXPECT_EQ(entries[i][1], kTrans[i]);
        EXPECT_EQ(entries[i][2], kPron[i]);
    }
    // The source is as it was.
    EXPECT_EQ(GetDicFileType(U16(source).c_str()), 18);
}

TEST_F(DicCvtWzdTest, PageGraphOfBothKindsAndSkip) {
    const std::string gen5 = Gen5("new");
    Boxes boxes(kIdOk);
    Run(gen5, false, nullptr, [&](TDicCvtWzdDialog* d) {
        // A name without an extension gives the same destination form.
        EXPECT_EQ(d->Wzd()->DstFileName.ToUtf8(), profile_->DicFolder() + "/newU.dic");
        Click(d, "btnNext");
        // UTF-16 texts need no code table, so Next jumps from 0 to 6, and Back must return by the
        // same jump.
        EXPECT_EQ(d->Wzd()->CurPage, 6);
        Click(d, "btnBack");
        EXPECT_EQ(d->Wzd()->CurPage, 0);
    });
    const std::string old = Gen4();
    Run(old, false, nullptr, [&](TDicCvtWzdDialog* d) {
        TDicCvtWzdModel* m = d->Wzd();
        // Set before the code pages are visited, so the checks after Skip show that leaving those
        // pages early keeps both choices.
        m->SetCCTable(6, u"PRON.TXT");
        m->SetCCTable(3, u"CP932.TXT");
        for (int i = 0; i < 3; ++i) Click(d, "btnNext");
        ASSERT_EQ(m->CurPage, 3);
        EXPECT_TRUE(Child<QPushButton>(d, "btnSkip")->isVisible());
        Click(d, "btnSkip");
        EXPECT_EQ(m->CurPage, 6);
        EXPECT_EQ(m->GetCCTable(6).ToUtf8(), "PRON.TXT");
        EXPECT_EQ(m->GetCCTable(3).ToUtf8(), "CP932.TXT");
        Click(d, "btnBack");
        // Back goes to the last code page, 5, and not to page 3, where Skip was pressed.
        EXPECT_EQ(m->CurPage, 5);
    });
}

TEST_F(DicCvtWzdTest, InPlaceReplacesTheSourceEvenWhenReadOnly) {
    const std::string source = Gen4();
    // The mode takes away writing to the file but not to its folder, and under POSIX a rename over
    // the file needs just the folder's permission.
    ASSERT_EQ(::chmod(source.c_str(), 0444), 0);
    __tnstrW dest;
    Boxes boxes(kIdOk);
    const bool converted = Run(source, true, &dest, [&](TDicCvtWzdDialog* d) {
        TDicCvtWzdModel* m = d->Wzd();
        Click(d, "btnNext");  // destination equals source: OK
        EXPECT_TRUE(boxes.Saw(0x10000184));
        ASSERT_EQ(m->CurPage, 1);
        m->GoSkip();  // not on a code page: nothing
        // Five clicks from page 1 reach 6 by way of 2, 3, 4 and 5; had GoSkip() moved the page,
        // the count would come out wrong.
        for (int i = 0; i < 5; ++i) Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 6);
        Click(d, "btnNext");
        EXPECT_EQ(m->CurPage, 8);
        Click(d, "btnFinish");
    });
    ASSERT_TRUE(converted);
    EXPECT_EQ(dest.ToUtf8(), source);
    EXPECT_EQ(ScratchFilesIn(profile_->DicFolder()), std::vector<std::string>{});
    EXPECT_EQ(GetDicFileType(U16(source).c_str()), 0);
    EXPECT_EQ(Entries(source).size(), std::size(kEntries));
}

// Calls the model without the dialog, so that a fault can be set between its two steps: Convert()
// writes the new dictionary beside the source, then ReplaceSourceFile() renames it over the
// source.
TEST_F(DicCvtWzdTest, AFailedRenameKeepsTheSourceAndRemovesTheTemporaryFile) {
    const std::string source = Gen4();
    const std::vector<uint8_t> before = ReadFileBytes(source);
    Boxes boxes(kIdOk);
    TDicCvtWzdModel model(nullptr);
    model.InPlace = true;
    model.SetFileName(U16(source).c_str());
    ASSERT_TRUE(model.Convert());
    ASSERT_EQ(ScratchFilesIn(profile_->DicFolder()).size(), 1u) << "the new dictionary, beside the source";
    FaultInjectingFileIo faults;
    // The failing file access is put in place after Convert(), whose own file work has to succeed.
    ScopedFileIo use(&faults);
    faults.Arm(FileOp::Rename, 1, EACCES, true);
    EXPECT_FALSE(model.ReplaceSourceFile());
    EXPECT_TRUE(faults.Fired());
    EXPECT_TRUE(boxes.Saw(0x10000188));
    EXPECT_EQ(ReadFileBytes(source), before);
    EXPECT_EQ(ScratchFilesIn(profile_->DicFolder()), std::vector<std::string>{});
}

// A No to the question leads to page 7 and then 8 with nothing converted. The run still counts as
// a success, because the dictionary that was there becomes the result.
TEST_F(DicCvtWzdTest, NoToAnExistingNativeDestinationKeepsIt) {
    const std::string source = Gen5("old.dic");
    const std::string existing = profile_->DicFolder() + "/oldU.dic";
    ASSERT_TRUE(MakeDictionary(existing, {u"kept"}));
    __tnstrW dest;
    Boxes boxes(kIdNo);
    const bool converted = Run(source, false, &dest, [&](TDicCvtWzdDialog* d) {
        Click(d, "btnNext");
        EXPECT_TRUE(boxes.Saw(0x10000185));
        ASSERT_EQ(d->Wzd()->CurPage, 7);
        EXPECT_EQ(Child<QLabel>(d, "lbFileName")->text().toStdString(), existing);
        Click(d, "btnNext");
        EXPECT_EQ(d->Wzd()->CurPage, 8);
        Click(d, "btnFinish");
    });
    EXPECT_TRUE(converted);
    EXPECT_EQ(dest.ToUtf8(), existing);
    const auto entries = Entries(existing);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0][0], u"kept");
}

TEST_F(DicCvtWzdTest, CancelWhileSamplesAreReadStopsTheReadingAndKeepsTheDialog) {
    // Without pronunciations the reading would run to the end of the source.
    std::vector<OldEntry> many(400, OldEntry{"w", "t", "", ""});
    // The vector keeps the text that many[i].word points at. It gets its full size at once, since
    // growing it would move the strings and leave the pointers dangling.
    std::vector<std::string> words(many.size());
    for (size_t i = 0; i < many.size(); ++i) many[i].word = (words[i] = "w" + std::to_string(i)).c_str();
    const std::string source = Gen4("many.dic", many.data(), many.size());
    Boxes boxes(kIdNo);
    Run(source, false, nullptr, [&](TDicCvtWzdDialog* d) {
        TDicCvtWzdModel* m = d->Wzd();
        Click(d, "btnNext");
        bool wasReading = false;
        // Queued before the click, because that click returns only when the reading has ended; the
        // timer fires in the event loop that runs while samples are read.
        QTimer::singleShot(0, d, [&] {
            wasReading = m->Reading;
            Click(d, "btnCancel");
        });
        Click(d, "btnNext");  // page 2 starts reading the samples
        EXPECT_TRUE(wasReading);
        EXPECT_TRUE(m->Abort);
        EXPECT_FALSE(m->Reading);
        // Cancel during the reading sets Abort and asks nothing. The close question comes with a
        // Cancel pressed when no reading runs.
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(boxes.texts.empty());
        // The reading must have stopped early: of 400 headwords, fewer than nine line breaks'
        // worth were gathered.
        EXPECT_LT(std::count(m->SampleWords.begin(), m->SampleWords.end(), '\n'), 9);
        Click(d, "btnCancel");  // now the close question, answered No
        EXPECT_TRUE(boxes.Saw(0x1000014C));
        EXPECT_TRUE(d->isVisible());
    });
}

// An older dictionary cut short (it no longer opens) and one that breaks
// off in the middle (a record of its second block runs past the block),
// each converted into a new dictionary, over an existing one and in place:
// the finish page reports the failure after the source's error, and
// nothing is left but the files as they were.
TEST_F(DicCvtWzdTest, ASourceCutInTheMiddleLeavesEveryFileAsItWas) {
    std::vector<OldEntry> many(600, OldEntry{"w", "a translation long enough to fill several blocks", "", ""});
    std::vector<std::string> words(many.size());
    for (size_t i = 0; i < many.size(); ++i) many[i].word = (words[i] = "w" + std::to_string(1000 + i)).c_str();
    const std::function<void(const std::string&)> damages[] = {
        [&](const std::string& path) {
            ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) * 3 / 4)), 0);
        },
        [&](const std::string& path) { WriteFileBytes(path, legacy_image::BrokenOff()); },
    };
    struct Case {
        const char* name;
        bool in_place;
        bool existing;  // a dictionary is there under the destination's name
    };
    // Two kinds of damage times three cases make six runs; each gets its own names, cut1.dic to
    // cut6.dic, so no run finds files of another.
    int n = 0;
    for (const auto& damage : damages) {
        for (const Case& c : {Case{"new", false, false}, Case{"existing", false, true}, Case{"in place", true, false}}) {
            SCOPED_TRACE(std::string(c.name) + (&damage == &damages[0] ? ", cut short" : ", broken off"));
            const std::string source = Gen4("cut" + std::to_string(++n) + ".dic", many.data(), many.size());
            damage(source);
            const std::vector<uint8_t> cut = ReadFileBytes(source);
            const __tnstrW target = U16(c.in_place ? source : source + ".new.dic").c_str();
            std::vector<uint8_t> existing;
            if (c.existing) {
                ASSERT_TRUE(MakeDictionary(U8(target), {u"kept"}));
                existing = ReadFileBytes(U8(target));
            }
            // Yes lets the conversion go on over an existing dictionary, so the test reaches the
            // point where its old content is at risk.
            Boxes boxes(c.existing ? kIdYes : kIdOk);
            const bool converted = Run(source, c.in_place, nullptr, [&](TDicCvtWzdDialog* d) {
                TDicCvtWzdModel* m = d->Wzd();
                m->DstFileName = target;
                while (m->CurPage != 6 && m->CurPage < 8) Click(d, m->CurPage >= 2 ? "btnSkip" : "btnNext");
                // The loop also ends on page 8 or beyond; this tells the normal way from a jump
                // straight to the finish.
                ASSERT_EQ(m->CurPage, 6);
                Click(d, "btnNext");
                ASSERT_EQ(m->CurPage, 8);
                EXPECT_EQ(Child<QLabel>(d, "lbMessage")->text(), Res(0x1000018B));
                Click(d, "btnFinish");
            });
            EXPECT_FALSE(converted);
            EXPECT_EQ(ScratchFilesIn(profile_->DicFolder()), std::vector<std::string>{});
            EXPECT_EQ(ReadFileBytes(source), cut);
            if (c.existing) {
                EXPECT_EQ(ReadFileBytes(U8(target)), existing);
            } else if (!c.in_place) {
                EXPECT_FALSE(std::filesystem::exists(U8(target)));
            }
            // An existing destination and an in-place run each bring one question box of their
            // own, so the source's error needs a second box; a new destination asks nothing and
            // one box will do.
            const size_t questions = c.existing || c.in_place ? 1 : 0;
            EXPECT_GT(boxes.texts.size(), questions) << "the source's error is shown";
        }
    }
}

TEST_F(DicCvtWzdTest, AnEmptyTableFolderClearsTheItemsTable) {
    const std::string source = Gen4();
    const std::string empty = profile_->folder() + "/no-tables";
    std::filesystem::create_directories(empty);
    // SetUp() had set a folder with two tables; changing it before the wizard starts leaves the
    // combo box with nothing to offer. TearDown() restores the former folder.
    DefaultCCTableFolder = __tnstrW(U16(empty).c_str());
    Boxes boxes(kIdOk);
    Run(source, false, nullptr, [&](TDicCvtWzdDialog* d) {
        Click(d, "btnNext");
        Click(d, "btnNext");
        ASSERT_EQ(d->Wzd()->CurPage, 2);
        EXPECT_EQ(CodeCombo(d)->count(), 0);
        // An item must not keep a table that the folder does not offer; the sample then shows the
        // word Sample instead of decoded headwords.
        EXPECT_TRUE(d->Wzd()->GetCCTable(2).IsEmpty());
        EXPECT_EQ(Child<QPlainTextEdit>(d, "edSample")->toPlainText(), QStringLiteral("Sample"));
    });
}

TEST_F(DicCvtWzdTest, TheFontButtonOpensTheItemsFontPage) {
    const std::string source = Gen4();
    Boxes boxes(kIdOk);
    Run(source, false, nullptr, [&](TDicCvtWzdDialog* d) {
        for (int i = 0; i < 3; ++i) Click(d, "btnNext");
        ASSERT_EQ(d->Wzd()->CurPage, 3);  // translation
        // Starting values that fail the checks below if the timer's steps never run.
        int page = -1;
        bool colours = true;
        // The font dialog is modal too and blocks the click, so its checks are queued first;
        // reject() then lets the click return.
        QTimer::singleShot(0, d, [&] {
            auto* font = qobject_cast<TConfigFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(font, nullptr);
            page = font->Frame()->Tag;
            colours = font->Frame()->btnCharColor->isVisible();
            font->reject();
        });
        Click(d, "btnFont");
        EXPECT_EQ(page, 3);
        EXPECT_FALSE(colours);
        EXPECT_EQ(Child<QPlainTextEdit>(d, "edSample")->toPlainText(), QStringLiteral("日本語\ntext\nあ"));
    });
}

}  // namespace

// The new-dictionary dialog and the whole-file creation under it: where a
// bare name goes, the questions, the header it writes, and failures at
// every step that leave the old file, or none, and no scratch file.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "dic_settings_ui/settings_fixture.h"
#include "dictionary/rollback_journal.h"
#include "foundation/file_io.h"
#include "foundation/message_texts.h"
#include "foundation/ui/dialog_exec.h"
#include "groups/ui/dic_create_dialog.h"
#include "groups/ui/dic_create_file.h"
#include "groups/ui/dic_info_reader.h"
#include "langproc/langproc_man.h"

namespace {

class DicCreateTest : public SettingsTest {};

// Answers the dialog with a name (and a processor row) and OK.
DialogRunner Enter(const QString& name, int lang_row = -1, std::vector<QString>* seen = nullptr) {
    // Captures by copy, so the runner can outlive this call, but the vector behind seen must
    // outlive the runner. With seen given, the first showing is accepted and the second only
    // records the name and rejects, which ends a dialog that keeps coming back.
    return [=](QDialog* d) {
        auto* c = qobject_cast<TDicCreateDialog*>(d);
        if (!c) return int(QDialog::Rejected);
        if (seen) seen->push_back(c->edFilename->text());
        if (seen && seen->size() > 1) return int(QDialog::Rejected);
        c->edFilename->setText(name);
        if (lang_row >= 0) c->cbLangProc->setCurrentIndex(lang_row);
        c->accept();
        // Returns the dialog's own result, as its accept may decline to close.
        return c->result();
    };
}

TEST_F(DicCreateTest, ABareNameBecomesADicFileInTheDictionaryFolderWithFlags9AndTheChosenProcessor) {
    ScriptedBoxes boxes;
    // The test picks row 1, so at least two processors must be registered.
    ASSERT_GE(LangProcMan().Count(), 2);
    ScopedDialogRunner runner(Enter("abc", 1));
    __tnstrW made;
    ASSERT_EQ(CreateDictionaryDialog(nullptr, nullptr, false, &made, false), 0);
    EXPECT_EQ(U16ToUtf8(made.view()), dicFolder_ + "/abc.dic");
    DicHeader h;
    ASSERT_EQ(ReadDicHeaderOnly(made.c_str(), &h, nullptr), 0);
    EXPECT_EQ(h.TypeFlags(), 9);
    EXPECT_EQ(int64_t{h.LangProcId()}, LangProcMan().GetId(1));
    EXPECT_TRUE(boxes.boxes.empty());
    // Comparing the whole folder also shows that no scratch file or journal stayed behind.
    EXPECT_EQ(Files(dicFolder_), std::vector<std::string>{"abc.dic"});
}

TEST_F(DicCreateTest, AMissingDictionaryFolderWarnsAndMakesNoFile) {
    ScriptedBoxes boxes;
    // "plain" is an ordinary file, so no folder can exist or be made below it.
    std::ofstream(folder_ + "/plain") << "x";
    AppProfile().SetDictionaryPath(Utf8ToU16(folder_ + "/plain/dics/").c_str());
    ScopedDialogRunner runner(Enter("abc"));
    EXPECT_EQ(CreateDictionaryDialog(nullptr, nullptr, false, nullptr, false), -1);
    // The runner would accept the dialog again each time, so a single box also shows that the
    // warning ended the call.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetResText(0x10000103));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/plain/dics/abc.dic"));
}

TEST_F(DicCreateTest, NoToTheOverwriteQuestionShowsTheDialogAgainWithTheNameKept) {
    ScriptedBoxes boxes;  // answers No
    auto existing = MakeDic(dicFolder_, "abc.dic", {u"keep"});
    const std::string before = Read(existing);
    std::vector<QString> seen;
    ScopedDialogRunner runner(Enter("abc.dic", -1, &seen));
    EXPECT_EQ(CreateDictionaryDialog(nullptr, nullptr, false, nullptr, false), -1);
    // The first text is what the dialog started with, the second what it showed after the No.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringLiteral("abc.dic"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Read(existing), before);
}

// The refusal must come before a dialog opens: the counter stays 0, one box explains it and the
// file keeps its bytes.
TEST_F(DicCreateTest, AGivenDistributionIsRefusedWithoutADialog) {
    ScriptedBoxes boxes;
    auto dist = MakeDistribution("dist.dic");
    const std::string before = Read(dist);
    int dialogs = 0;
    ScopedDialogRunner runner([&](QDialog*) { return ++dialogs, int(QDialog::Accepted); });
    EXPECT_EQ(CreateDictionary(nullptr, dist.c_str(), true, nullptr), -1);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(Read(dist), before);
}

TEST_F(DicCreateTest, TheGivenFilesProcessorIsPreselectedAndAnUnknownOneGivesTheFirst) {
    auto dic = MakeDic(folder_, "given.dic", {u"w"});
    for (int64_t id : {LangProcMan().GetId(1), int64_t{0x7FFF0000}}) {
        {
            // Patches the id straight into the header and closes the file before the dialog reads
            // it. The second round overwrites the id of the first, so one file serves both cases.
            Qarn q;
            ASSERT_EQ(q.Open(dic.c_str(), QarnBase::kReadWrite), 0);
            const_cast<DicHeader*>(q.header())->SetLangProcId(static_cast<uint32_t>(id));
            ASSERT_EQ(q.WriteHeader(), 0);
            q.Close();
        }
        // -1 is the combo's index for no selection, so -2 marks a dialog that was not shown.
        int shown = -2;
        ScopedDialogRunner runner([&](QDialog* d) {
            auto* c = qobject_cast<TDicCreateDialog*>(d);
            shown = c->cbLangProc->currentIndex();
            EXPECT_FALSE(c->edFilename->isEnabled());
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(CreateDictionary(nullptr, dic.c_str(), false, nullptr), -1);
        // The known id must select its own row 1, the unknown 0x7FFF0000 falls back to row 0.
        EXPECT_EQ(shown, id == LangProcMan().GetId(1) ? 1 : 0) << id;
    }
}

TEST_F(DicCreateTest, InitialisingAskWithTheWordCountAndNoKeepsTheDictionary) {
    ScriptedBoxes boxes;  // No
    auto dic = MakeDic(folder_, "full.dic", {u"a", u"b"});
    const std::string before = Read(dic);
    ScopedDialogRunner runner([](QDialog* d) {
        d->accept();
        return d->result();
    });
    EXPECT_EQ(CreateDictionary(nullptr, dic.c_str(), true, nullptr), -1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The file holds two words, and the question must name that count.
    EXPECT_NE(boxes.boxes[0].text.find(u"2"), std::u16string::npos);
    EXPECT_EQ(Read(dic), before);
    // The same call with Yes must succeed, which proves that only the answer held it back before.
    boxes.answers = {kIdYes};
    EXPECT_EQ(CreateDictionary(nullptr, dic.c_str(), true, nullptr), 0);
    DicHeader h;
    ASSERT_EQ(ReadDicHeaderOnly(dic.c_str(), &h, nullptr), 0);
    EXPECT_EQ(h.RecordCount(), 0u);
}

TEST_F(DicCreateTest, FailuresLeaveTheOldFileWholeAndNoScratchFile) {
    struct Case {
        const char* what;
        // One bit for each FileOp, so a single case can fail several kinds of operation: the write
        // case covers Truncate as well as Write.
        unsigned ops;
    } cases[] = {
        {"write", (1u << int(FileOp::Write)) | (1u << int(FileOp::Truncate))},
        {"flush", 1u << int(FileOp::Flush)},
        {"rename", 1u << int(FileOp::Rename)},
    };
    auto old = MakeDic(folder_, "old.dic", {u"precious", u"words"});
    const std::string before = Read(old);
    // Taken before any fault, so a scratch file left by any case shows up as a difference.
    const std::vector<std::string> files = Files(folder_);
    for (const Case& c : cases) {
        FaultInjectingFileIo faults;
        faults.ArmMask(c.ops, 1, c.ops == (1u << int(FileOp::Write)) ? ENOSPC : EIO, true);
        {
            // The faults apply only inside this block, so the checks below read through the
            // ordinary file layer. The injector is declared outside because it must outlive the
            // scope and is asked afterwards whether it fired.
            ScopedFileIo scoped(&faults);
            EXPECT_NE(CreateDictionaryFileWhole(old.c_str(), u"", 9, -1), 0) << c.what;
        }
        EXPECT_TRUE(faults.Fired()) << c.what;
        EXPECT_EQ(Read(old), before) << c.what;
        EXPECT_EQ(Files(folder_), files) << c.what;
    }
    // A new name that fails leaves nothing at all.
    FaultInjectingFileIo faults;
    // Fails at the rename, when the new content already lies in a scratch file, so the unchanged
    // listing shows that it was removed.
    faults.ArmMask(1u << int(FileOp::Rename), 1, EIO, true);
    {
        ScopedFileIo scoped(&faults);
        EXPECT_NE(CreateDictionaryFileWhole(Utf8ToU16(folder_ + "/new.dic").c_str(), u"", 9, -1), 0);
    }
    EXPECT_EQ(Files(folder_), files);
}

TEST_F(DicCreateTest, AnOpenTargetIsRefusedAndAStaleJournalNeverReachesTheNewFile) {
    auto old = MakeDic(folder_, "old.dic", {u"a"});
    const std::string before = Read(old);
    int error = 0;
    Qarn* open = CreateQarn(old.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &error, 0, -1);
    ASSERT_NE(open, nullptr);
    // A target that is open elsewhere gives error 17 and keeps its bytes; replacing it would leave
    // the open handle on a file that no longer has the name.
    EXPECT_EQ(CreateDictionaryFileWhole(old.c_str(), u"", 9, -1), 17);
    open->Close();
    open->Release();
    EXPECT_EQ(Read(old), before);

    const std::string journal = RollbackJournal::JournalPath(U16ToUtf8(old));
    // Plants a journal beside the old file. If it survived the replacement, a later open could
    // roll its content into the new dictionary, so creation must remove it.
    std::ofstream(journal) << std::string(64, '\x5a');
    ASSERT_EQ(CreateDictionaryFileWhole(old.c_str(), u"", 9, -1), 0);
    EXPECT_FALSE(std::filesystem::exists(journal));
    Qarn q;
    // Opening is the real test: the new file must come up without an error and with no records.
    ASSERT_EQ(q.Open(old.c_str(), QarnBase::kReadOnly), 0) << q.error();
    EXPECT_EQ(q.header()->RecordCount(), 0u);
    q.Close();
}

}  // namespace

/*
 * Checks how a processor reads, reloads and writes back its tab-separated lists of word forms. A
 * test writes small files into a scratch directory, registers their paths with a processor and
 * opens the list; lookups then show which pairs were read. Registering a path reads nothing yet,
 * so a file may be written after it is listed but has to be there when the list is opened.
 * Reloading hangs on file times, which the tests therefore set by hand. The later tests write
 * single word forms through the processor and compare the bytes on disk, also after failed writes.
 */
#include "langproc/irreg_dic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "foundation/file_io.h"
#include "foundation/message_box.h"
#include "langproc/langproc_std.h"
#include "langproc/lp_app.h"
#include "lp_test_util.h"

namespace {

using lptest::ReadBytes;
using lptest::ScratchDir;
using lptest::Str;
using lptest::TestProc;
using lptest::U16;
using lptest::U8;

class IrregularForms : public ::testing::Test {
protected:
    // The table has to be on disk before Proc runs, since the processors made there open it by
    // this path.
    void SetUp() override { table_ = dir_.Write("lower.ctt", lptest::LowerNoHyphenTable()); }
    // With by_word false, spellings that differ only in letter case share one key; with true a
    // written form can keep an entry of its own.
    std::unique_ptr<TestProc> Proc(bool by_word) {
        auto p = std::make_unique<TestProc>(table_, std::string(), by_word);
        p->Open();
        return p;
    }
    std::string Lookup(TLangProc& p, const char16_t* word) {
        __tnstrW form;
        return p.LookupIrregular(word, form) ? U8(form.view()) : "<none>";
    }
    // Sets access and modification time alike, in whole seconds. Writing a file moves its time to
    // the present, so this has to come after the write.
    void SetTime(const std::string& path, time_t t) {
        struct utimbuf times = {t, t};
        utime(path.c_str(), &times);
    }
    ScratchDir dir_;
    std::string table_;
};

TEST_F(IrregularForms, LaterLinesWinUnderTheKeyForm) {
    auto p = Proc(false);
    p->AddIrregularFile(dir_.FileW("a.irg").c_str());
    // Both lines fold to the same key, so one pair is left and "gone" from the second line
    // replaces "go".
    dir_.Write("a.irg", "went\tgo\nWent\tgone\n");
    ASSERT_TRUE(p->OpenIrregularForms());
    EXPECT_EQ(p->IrregularForms().PairCount(), 1);
    EXPECT_EQ(Lookup(*p, u"WENT"), "gone");
}

TEST_F(IrregularForms, ByWordKeepsTheWrittenForm) {
    auto p = Proc(true);
    p->AddIrregularFile(dir_.FileW("a.irg").c_str());
    // If the two lines shared a key, the later "go" would also answer for "Went". "WENT" has no
    // line of its own and gets the lower-case entry.
    dir_.Write("a.irg", "Went\tgone\nwent\tgo\n");
    ASSERT_TRUE(p->OpenIrregularForms());
    EXPECT_EQ(Lookup(*p, u"Went"), "gone");
    EXPECT_EQ(Lookup(*p, u"WENT"), "go");
    EXPECT_EQ(Lookup(*p, u"went"), "go");
}

TEST_F(IrregularForms, SkipsBadLinesAndReadsEveryEncoding) {
    auto p = Proc(false);
    dir_.Write("a.irg",
               "# comment\tx\n"
               "notab\n"
               "empty\t\n"
               "\n"
               "mice\tmouse\textra\r\n");
    // UTF-16LE with BOM, a later file.
    std::string utf16 = "\xFF\xFE";
    // Low byte first, as the FF FE mark announces: U+00FC becomes the bytes FC 00.
    for (char16_t c : std::u16string(u"\u00FCber\tuber\r\n")) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    dir_.Write("b.irg", utf16);
    p->AddIrregularFile(dir_.FileW("a.irg").c_str());
    p->AddIrregularFile(dir_.FileW("b.irg").c_str());
    p->AddIrregularFile(dir_.FileW("missing.irg").c_str());
    ASSERT_TRUE(p->OpenIrregularForms());
    // Of the five lines in a.irg only "mice" makes a pair, and b.irg adds one; the listed file
    // that does not exist is passed over without failing the open.
    EXPECT_EQ(p->IrregularForms().PairCount(), 2);
    // Only the first tab splits a line: the second stays in the form, while the CR LF is cut off.
    EXPECT_EQ(Lookup(*p, u"mice"), "mouse\textra");
    EXPECT_EQ(Lookup(*p, u"\u00FCber"), "uber");
    EXPECT_EQ(Lookup(*p, u"notab"), "<none>");
    EXPECT_EQ(Lookup(*p, u"empty"), "<none>");
}

TEST_F(IrregularForms, FilesAreListedOnceAndChangesReload) {
    auto p = Proc(false);
    std::string a = dir_.Write("a.irg", "went\tgo\n");
    SetTime(a, 1000000);
    p->AddIrregularFile(dir_.FileW("a.irg").c_str());
    ASSERT_TRUE(p->OpenIrregularForms());
    p->AddIrregularFile(U16(dir_.File("A.IRG")).c_str());  // the same path in other case
    EXPECT_EQ(p->IrregularForms().FileCount(), 1);
    EXPECT_TRUE(p->IrregularForms().IsLoaded());

    dir_.Write("a.irg", "went\twend\n");
    SetTime(a, 1000000);  // same time stamp: the pool stays
    ASSERT_TRUE(p->OpenIrregularForms());
    EXPECT_EQ(Lookup(*p, u"went"), "go");
    SetTime(a, 2000000);  // touched: read again
    ASSERT_TRUE(p->OpenIrregularForms());
    EXPECT_EQ(Lookup(*p, u"went"), "wend");

    std::string b = dir_.Write("b.irg", "ran\trun\n");
    p->AddIrregularFile(dir_.FileW("b.irg").c_str());  // a new file unloads
    EXPECT_FALSE(p->IrregularForms().IsLoaded());
    ASSERT_TRUE(p->OpenIrregularForms());
    std::filesystem::remove(a);  // deleted: the rest is read
    ASSERT_TRUE(p->OpenIrregularForms());
    EXPECT_EQ(Lookup(*p, u"went"), "<none>");
    EXPECT_EQ(Lookup(*p, u"ran"), "run");
    std::filesystem::remove(b);
    // With no listed file left the open fails, and the pairs read before are gone rather than
    // kept.
    EXPECT_FALSE(p->OpenIrregularForms());
    EXPECT_EQ(Lookup(*p, u"ran"), "<none>");

    p->CloseIrregularForms();
    EXPECT_FALSE(p->IrregularForms().IsLoaded());
}

TEST_F(IrregularForms, AnEmptyListIsNotOpened) {
    auto p = Proc(false);
    std::u16string shown;
    // The hook writes to a local, so the old one must be back in place before `shown` goes out of
    // scope.
    MessageBoxHook old = SetMessageBoxHook([&shown](void*, const char16_t* text, const char16_t*, unsigned) {
        shown = text;
        return 1;
    });
    EXPECT_FALSE(p->OpenIrregularForms());
    SetMessageBoxHook(old);
    EXPECT_EQ(U8(shown), "LangProc:TLangProc::TIrregDicManager::Open:334");
    EXPECT_EQ(Lookup(*p, u"went"), "<none>");
}

// The processor works by word here and has the profile's word list as its user file, so
// AddWordForm writes to the path the tests read back. `proc_` is declared after `profile_` and so
// destroyed first, while the profile it was given still exists.
class WordForms : public IrregularForms {
protected:
    void SetUp() override {
        // Writes the character table that Proc opens, so it has to run first.
        IrregularForms::SetUp();
        profile_.word_list = dir_.File("CzechTWL.txt");
        proc_ = Proc(true);
        proc_->SetProfile(&profile_);
        proc_->AddUserFormFile(U16(profile_.word_list).c_str());
    }
    // Joins byte pairs low byte first; the casts stop a byte such as 0xFF from being widened with
    // its sign. FF FE gives 0xFF | 0xFE << 8 = 0xFEFF, so a mark stays as the first character of
    // the text. An odd last byte is dropped.
    std::u16string ReadUtf16(const std::string& path) {
        std::string bytes = ReadBytes(path);
        std::u16string out;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8));
        return out;
    }
    lptest::FakeProfile profile_;
    std::unique_ptr<TestProc> proc_;
};

TEST_F(WordForms, ReplacesInPlaceAppendsAndDropsEmptyLines) {
    dir_.Write("CzechTWL.txt", "one\t1\n\ntwo\t2\nthree\t3\n");
    ASSERT_TRUE(proc_->UserForms().Open());
    proc_->AddWordForm(u"two", u"II");
    // A write unloads the pairs in memory, so the list must be opened again before a lookup can
    // see the new form.
    EXPECT_FALSE(proc_->UserForms().IsLoaded());
    proc_->AddWordForm(u"four", u"4");
    proc_->AddWordForm(u"same", u"same");  // nothing to learn
    // The 8-bit input with bare LF ends comes back as UTF-16 with a mark and CR LF ends.
    EXPECT_EQ(ReadUtf16(profile_.word_list), u"\uFEFFone\t1\r\ntwo\tII\r\nthree\t3\r\nfour\t4\r\n");
    ASSERT_TRUE(proc_->UserForms().Open());
    __tnstrW form;
    ASSERT_TRUE(proc_->UserForms().Lookup(u"two", form));
    EXPECT_EQ(Str(form), u"II");
}

TEST_F(WordForms, Utf16IsAlwaysWrittenWithItsMark) {
    profile_.bom = false;
    proc_->AddWordForm(u"went", u"go");
    EXPECT_EQ(ReadUtf16(profile_.word_list), u"\uFEFFwent\tgo\r\n");
    // 65001 is the UTF-8 code page: the next write converts the whole file, the old UTF-16 line
    // included, and now `bom` false does leave out the mark.
    profile_.code = 65001;
    proc_->AddWordForm(u"ran", u"run");
    EXPECT_EQ(ReadBytes(profile_.word_list), "went\tgo\r\nran\trun\r\n");
}

TEST_F(WordForms, AFailedWriteKeepsTheOldFile) {
    profile_.code = 65001;
    dir_.Write("CzechTWL.txt", "one\t1\n");
    // Each pass fails the first call of one kind. That the old text survives even a failed rename
    // shows that the new text goes to another file first.
    for (FileOp op : {FileOp::Write, FileOp::Flush, FileOp::Rename}) {
        FaultInjectingFileIo faults;
        faults.Arm(op, 1, op == FileOp::Write ? ENOSPC : EIO);
        // Declared after `faults`, so the scope ends before the object it points to is destroyed.
        ScopedFileIo scope(&faults);
        proc_->AddWordForm(u"two", u"2");
        EXPECT_TRUE(faults.Fired());
        EXPECT_EQ(ReadBytes(profile_.word_list), "one\t1\n");
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path(), ec))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    proc_->AddWordForm(u"two", u"2");
    EXPECT_EQ(ReadBytes(profile_.word_list), "\xEF\xBB\xBFone\t1\r\ntwo\t2\r\n");
}

// A profile whose first list can move, counting how often it is asked.
class MovingProfile : public lptest::FakeProfile {
public:
    __tnstrW GetIrregDicPath(bool force) override {
        ++lookups;
        return FakeProfile::GetIrregDicPath(force);
    }
    // A different value tells the processor that the settings changed, and the profile's paths are
    // then asked for again.
    uint64_t SettingsGeneration() override { return generation; }
    int lookups = 0;
    uint64_t generation = 7;
};

// The standard processor opens its lists at every search step: the
// profile's places are asked again only after a settings change, while a
// listed file that changed on disk is read again at the next open.
TEST_F(IrregularForms, ProfileFilesAreResolvedOncePerSettingsChange) {
    MovingProfile profile;
    profile.program = QARN_BIN_DIR;
    const std::string first = dir_.Write("first.irg", "went\tgo\n");
    SetTime(first, 1000000);
    profile.irreg1 = first;
    // Puts the previous profile back even when an ASSERT leaves the test early. `proc` is declared
    // later and so is destroyed while this profile is still installed.
    struct Installed {
        TLangProcProfile* previous;
        ~Installed() { SetLangProcAppProfile(previous); }
    } installed{SetLangProcAppProfile(&profile)};
    TLangProcStd proc;
    ASSERT_TRUE(proc.Open());
    ASSERT_TRUE(proc.OpenIrregularForms());
    ASSERT_TRUE(proc.OpenIrregularForms());
    EXPECT_EQ(profile.lookups, 1);
    EXPECT_EQ(Lookup(proc, u"went"), "go");

    dir_.Write("first.irg", "went\twend\n");
    SetTime(first, 2000000);
    ASSERT_TRUE(proc.OpenIrregularForms());
    EXPECT_EQ(Lookup(proc, u"went"), "wend");
    EXPECT_EQ(profile.lookups, 1);

    profile.irreg1 = dir_.Write("second.irg", "ran\trun\n");
    ASSERT_TRUE(proc.OpenIrregularForms());
    // The profile already names second.irg, but with the generation unchanged nothing asks for it.
    EXPECT_EQ(Lookup(proc, u"ran"), "<none>");
    ++profile.generation;
    ASSERT_TRUE(proc.OpenIrregularForms());
    EXPECT_EQ(profile.lookups, 2);
    EXPECT_EQ(Lookup(proc, u"ran"), "run");
    // Files are only ever added: the first list stays.
    EXPECT_EQ(Lookup(proc, u"went"), "wend");
}

}  // namespace

// The engine wired to the real language processors and the converter: the
// processor a header's id picks (and error 39 when none fits), the id a new
// dictionary takes for language -1, and CSV dictionaries opened, edited and
// kept in step through their native mirrors.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/dic_header.h"
#include "dictionary/mirror_notice.h"
#include "dictionary/qarn.h"
#include "dictionary_faults/dictionary_walk.h"
#include "foundation/error_messages.h"
#include "foundation/file_io.h"
#include "foundation/message_texts.h"
#include "foundation/trace_capture.h"
#include "langproc/langproc.h"
#include "real_engine.h"

namespace {

using lptest::ReadBytes;

// Makes an empty dictionary whose header names `lang_id`, before any
// processor lookup is installed (as an earlier build made them).
void MakeBareDictionary(const std::u16string& path, uint32_t lang_id) {
    Qarn q;
    ASSERT_EQ(q.Create(path.c_str(), u"", 0, DicHeader::kTypeKeyCoding, static_cast<int32_t>(lang_id)), 0);
    q.Close();
}

TEST(EngineInstall, TheHeadersIdPicksTheProcessor) {
    lptest::ScratchDir dir;
    struct Case {
        uint32_t header_id;
        int64_t processor_id;  // -1: the open fails with 39
    };
    const Case cases[] = {
        {0x00010000, 0x00010000},
        {0x00000000, 0x00010000},  // written by builds without processors
        {0x80200020, 0x80200020},  // "-lang russian" of the console tool
        {0x00200021, 0x00200021},
        {0x77000011, 0x00100011},  // no such id: the last with the same low byte
        {0x00400044, -1},
    };
    for (const Case& c : cases) MakeBareDictionary(dir.FileW(std::to_string(c.header_id)).c_str(), c.header_id);

    RealEngine engine;
    ASSERT_TRUE(TextResOpen(__tnstrW((std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), true).c_str(), -1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.header_id));
        __tnstrW path = dir.FileW(std::to_string(c.header_id));
        TraceCapture traces;
        int error = 0;
        Qarn* q = CreateQarn(path.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &error, 0, -1);
        if (c.processor_id < 0) {
            EXPECT_EQ(q, nullptr);
            EXPECT_EQ(error, 39);
            EXPECT_EQ(traces.CountContaining("IndexData::Open - lang proc error:39"), 1);
            EXPECT_EQ(FormatErrorMessage(error, path.c_str()).ToUtf8(),
                      "辞書の言語処理モジュールがありません。\n" + path.ToUtf8() + "[39]");
            continue;
        }
        ASSERT_NE(q, nullptr) << error;
        EXPECT_EQ(GetLangProcId(static_cast<TLangProc*>(q->lang_proc())), c.processor_id);
        // The header is what the file says; opening does not rewrite it.
        EXPECT_EQ(q->header()->LangProcId(), c.header_id);
        q->Close();
        q->Release();
    }
    TextResClose();
}

TEST(EngineInstall, ADictionaryCreatedWithoutALanguageTakesTheRegistrysFirst) {
    lptest::ScratchDir dir;
    RealEngine engine;
    __tnstrW path = dir.FileW("new.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(path.c_str(), u"", 0, DicHeader::kTypeKeyCoding, -1), 0) << q.error();
        Japa e;
        e.translation = u"x";
        ASSERT_EQ(q.Record(u"word\tword", &e, false), 0);
        q.Close();
    }
    DictionaryWalk walk(path.c_str());
    WalkOutcome read = walk.Run("w", u"x");
    ASSERT_EQ(read.error, 0);
    EXPECT_EQ(read.records.size(), 1u);
    EXPECT_EQ(walk.header().LangProcId(), LangProcMan().GetFirstId());
    EXPECT_EQ(walk.header().LangProcId(), 0x00010000u);
}

// A CSV file opened through CreateQarn with flag 0x10.
class CsvMirror : public ::testing::Test {
protected:
    void SetUp() override {
        csv_ = dir_.Write("words.csv", kCsv);
        mirror_ = MakeConvertedDicName(Csv().c_str()).ToUtf8();
    }
    void TearDown() override {
        std::filesystem::remove(mirror_);
        std::filesystem::remove(mirror_ + "-journal");
    }
    __tnstrW Csv() const { return __tnstrW(csv_.c_str(), true); }
    Qarn* Open() {
        int error = 0;
        Qarn* q = CreateQarn(Csv().c_str(), nullptr, nullptr, nullptr, kQarnMirrorText, nullptr, &error, 0, -1);
        EXPECT_NE(q, nullptr) << error;
        return q;
    }
    // The entry of a headword, found under the key text its processor forms.
    static int Find(Qarn* q, const char16_t* word, Japa* entry) {
        return q->FindWord(q->lang_proc()->MakeKey(word).c_str(), entry);
    }
    // Moves the file's time on, as a later save by another program does.
    void Touch() {
        auto when = std::filesystem::last_write_time(csv_);
        std::filesystem::last_write_time(csv_, when + std::chrono::seconds(7));
    }
    // The files of the folder other than the CSV itself.
    std::vector<std::string> Strays() const {
        std::vector<std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(dir_.path()))
            if (f.path().string() != csv_) out.push_back(f.path().filename().string());
        return out;
    }

    static constexpr const char* kCsv = "\"Apple\",\"fruit\"\n\"pear\",\"another\"\n";
    RealEngine engine_;
    lptest::ScratchDir dir_;
    std::string csv_;
    std::string mirror_;
};

TEST_F(CsvMirror, OpensEditsAreWrittenBackAndChangesOnDiskAreReadAgain) {
    Qarn* q = Open();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::u16string(q->GetFileName()), Utf8ToU16(mirror_));
    EXPECT_EQ(q->header()->LangProcId(), 0x00010000u);
    Japa e;
    EXPECT_EQ(Find(q, u"Apple", &e), 1);
    EXPECT_EQ(e.translation.ToWideString(), u"fruit");
    e.Clear();
    e.translation = u"stone fruit";
    ASSERT_EQ(q->Record(q->lang_proc()->MakeKey(u"Plum").c_str(), &e, false), 0);
    q->Close();  // the last close writes the edit back
    q->Release();
    EXPECT_EQ(ReadBytes(csv_), "\"Apple\",\"fruit\",\"\",0,0,0,\"\"\n\"pear\",\"another\",\"\",0,0,0,\"\"\n"
                               "\"Plum\",\"stone fruit\",\"\",0,0,0,\"\"\n");
    EXPECT_TRUE(Strays().empty());

    // Unchanged on disk: the mirror is used as it is.
    q = Open();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Find(q, u"Plum", &e), 1);
    q->Close();
    q->Release();

    // Changed on disk by another program: read again at the next open.
    std::ofstream(csv_, std::ios::trunc) << "\"kiwi\",\"green\"\n";
    Touch();
    q = Open();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Find(q, u"kiwi", &e), 1);
    EXPECT_EQ(e.translation.ToWideString(), u"green");
    EXPECT_EQ(Find(q, u"Apple", &e), 0);

    // Changed while open: the next lookup reads it again, although it holds
    // the reader side (a headword twice is merged, which updates).
    std::ofstream(csv_, std::ios::trunc) << "\"kiwi\",\"green\"\n\"kiwi\",\"sour\"\n\"fig\",\"sweet\"\n";
    Touch();
    EXPECT_EQ(Find(q, u"fig", &e), 1);
    EXPECT_EQ(Find(q, u"kiwi", &e), 1);
    EXPECT_NE(e.translation.ToWideString().find(u"sour"), std::u16string::npos);
    EXPECT_FALSE(q->mirror_dirty());
    q->Close();
    q->Release();
    EXPECT_EQ(ReadBytes(csv_), "\"kiwi\",\"green\"\n\"kiwi\",\"sour\"\n\"fig\",\"sweet\"\n");
}

TEST_F(CsvMirror, AWriteBackThatFailsOrWouldOverwriteANewerTextKeepsTheTextWhole) {
    // Each idle write-back below comes after the retry interval.
    SetMirrorRetryIntervalMs(1);
    auto WriteBackAllMirrors = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return ::WriteBackAllMirrors();
    };
    Qarn* q = Open();
    ASSERT_NE(q, nullptr);
    Japa e;
    e.translation = u"stone fruit";
    ASSERT_EQ(q->Record(q->lang_proc()->MakeKey(u"Plum").c_str(), &e, false), 0);
    for (FileOp op : {FileOp::Read, FileOp::Write, FileOp::Flush, FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        {
            FaultInjectingFileIo faults;
            ScopedFileIo scope(&faults);
            faults.Arm(op, 1, op == FileOp::Write ? ENOSPC : EIO, true);
            EXPECT_FALSE(WriteBackAllMirrors());
            EXPECT_TRUE(faults.Fired());
        }
        EXPECT_EQ(ReadBytes(csv_), kCsv);
        EXPECT_TRUE(Strays().empty());
        EXPECT_TRUE(q->mirror_dirty());
        EXPECT_EQ(Find(q, u"Plum", &e), 1);
    }
    EXPECT_TRUE(WriteBackAllMirrors());
    EXPECT_FALSE(q->mirror_dirty());
    EXPECT_NE(ReadBytes(csv_).find("\"Plum\",\"stone fruit\""), std::string::npos);

    // Another program saved the text after the last copy: an edit is not
    // written over it.
    ASSERT_EQ(q->Record(q->lang_proc()->MakeKey(u"Fig").c_str(), &e, false), 0);
    std::ofstream(csv_, std::ios::trunc) << "\"kiwi\",\"green\"\n";
    Touch();
    EXPECT_FALSE(WriteBackAllMirrors());
    EXPECT_EQ(ReadBytes(csv_), "\"kiwi\",\"green\"\n");
    q->Close();
    q->Release();
    EXPECT_EQ(ReadBytes(csv_), "\"kiwi\",\"green\"\n");
    SetMirrorRetryIntervalMs(0);
}

TEST_F(CsvMirror, AWriteBackReplacesTheFileALinkNamesAndKeepsItsMode) {
    std::string real = csv_ + ".real";
    std::filesystem::rename(csv_, real);
    std::filesystem::create_symlink(real, csv_);
    std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Qarn* q = Open();
    ASSERT_NE(q, nullptr);
    Japa e;
    e.translation = u"stone fruit";
    ASSERT_EQ(q->Record(q->lang_proc()->MakeKey(u"Plum").c_str(), &e, false), 0);
    EXPECT_TRUE(WriteBackAllMirrors());
    q->Close();
    q->Release();
    EXPECT_TRUE(std::filesystem::is_symlink(csv_));
    EXPECT_NE(ReadBytes(real).find("\"Plum\""), std::string::npos);
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace

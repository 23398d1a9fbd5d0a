// Reading a text source ahead on a thread of its own: the user sees the
// entries, the end and a failed read exactly as the source gives them, a
// stop ends the reading soon, and keys made ahead by a native target file
// every entry as a plain write does.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "conversion/native_engine.h"
#include "conversion/qarn2.h"
#include "conversion/read_ahead.h"
#include "conversion/table_formats.h"
#include "conversion_test_util.h"
#include "foundation/file_io.h"
#include "native_damage.h"
#include "native_test_util.h"
#include "real_engine.h"

namespace {

// `lines` TSV lines over many batches: escapes, all seven fields, an
// empty headword now and then, text past ASCII, and now and then an entry
// whose texts are longer than the room the reading keeps for the next.
std::string ManyLines(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i);
        if (i % 97 == 1) {
            text += "long" + n + "\t" + std::string(5000 + i % 7, 'l') + "\t" + std::string(4500, 'e') + "\n";
            continue;
        }
        switch (i % 5) {
            case 0: text += "w" + n + "\tone\\ttwo\\nthree\n"; break;
            case 1: text += "w" + n + "\ttrans\texample\t3\t1\t0\tpron\n"; break;
            case 2: text += "\tno headword " + n + "\n"; break;
            case 3: text += "\xC3\xA4pfel" + n + "\t\xE6\x97\xA5\xE6\x9C\xAC /\xCB\x88" "a/\n"; break;
            default: text += "w" + n + "\n"; break;
        }
    }
    return text;
}

std::vector<TestEntry> ReadAhead(Dictionary& source, int* error, int* progress) {
    ReadAheadSource ahead;
    EXPECT_TRUE(ahead.Start(&source));
    std::vector<TestEntry> got = ReadAll(ahead, error);
    *progress = ahead.GetProgress();
    // The end repeats, as the source's does.
    __tnstrW word;
    Japa japa;
    EXPECT_NE(ahead.ReadNext(word, japa), 0);
    EXPECT_EQ(ahead.GetErrorCode(), *error);
    return got;
}

TEST(ReadAhead, HandsOutTheEntriesAndTheEndOfTheSource) {
    TempFolder folder;
    WriteBytes(folder.File("in.tsv"), ManyLines(3 * ReadAheadSource::kBatchEntries * ReadAheadSource::kBatches + 7));
    TSVFile direct;
    ASSERT_EQ(direct.Open(folder.File16("in.tsv").c_str(), kDicModeRead), 0);
    int direct_error = -1;
    const std::vector<TestEntry> expected = ReadAll(direct, &direct_error);

    TSVFile source;
    ASSERT_EQ(source.Open(folder.File16("in.tsv").c_str(), kDicModeRead), 0);
    int error = -1, progress = -1;
    EXPECT_EQ(ReadAhead(source, &error, &progress), expected);
    EXPECT_EQ(error, direct_error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(progress, direct.GetProgress());

    // Only a text file opened by the object itself is read on another
    // thread.
    TSVFile closed;
    ReadAheadSource ahead;
    EXPECT_FALSE(ahead.Start(&closed));
    Qarn2 native;
    EXPECT_FALSE(ahead.Start(&native));
}

TEST(ReadAhead, AFailedReadEndsTheEntriesWhereTheSourceEndsThem) {
    TempFolder folder;
    WriteBytes(folder.File("in.tsv"), ManyLines(20000));
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    auto read = [&](bool ahead, int* error) {
        TSVFile source;
        EXPECT_EQ(source.Open(folder.File16("in.tsv").c_str(), kDicModeRead), 0);
        faults.ResetCounts();
        faults.Arm(FileOp::Read, 3, EIO, true);
        int progress = 0;
        std::vector<TestEntry> got = ahead ? ReadAhead(source, error, &progress) : ReadAll(source, error);
        faults.Disarm();
        return got;
    };
    int direct_error = 0, error = 0;
    const std::vector<TestEntry> expected = read(false, &direct_error);
    ASSERT_EQ(direct_error, kDicErrReadWrite);
    ASSERT_GT(expected.size(), 0u);
    ASSERT_LT(expected.size(), 20000u);
    EXPECT_EQ(read(true, &error), expected);
    EXPECT_EQ(error, kDicErrReadWrite);
}

TEST(ReadAhead, AStopEndsTheReadingWithoutReadingTheRest) {
    TempFolder folder;
    WriteBytes(folder.File("in.tsv"), ManyLines(50000));
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    TSVFile whole;
    ASSERT_EQ(whole.Open(folder.File16("in.tsv").c_str(), kDicModeRead), 0);
    faults.ResetCounts();
    ReadAll(whole);
    const int64_t all_reads = faults.Count(FileOp::Read);

    TSVFile source;
    ASSERT_EQ(source.Open(folder.File16("in.tsv").c_str(), kDicModeRead), 0);
    faults.ResetCounts();
    ReadAheadSource ahead;
    ASSERT_TRUE(ahead.Start(&source));
    __tnstrW word;
    Japa japa;
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ahead.ReadNext(word, japa), 0);
    EXPECT_EQ(word.view(), u"w9");
    ahead.Stop();
    EXPECT_LT(faults.Count(FileOp::Read) * 4, all_reads);
    // The source is the caller's again.
    EXPECT_EQ(source.ReadNext(word, japa), 0);
    EXPECT_EQ(source.Close(), 0);
}

// Imports in.tsv of `folder` into a new dictionary `name`, reading ahead
// (keys made ahead) or not: the new, merged and rejected counts and the
// entries of which the write failed. With `faults`, the write of the
// dictionary's file after each 400th entry fails once.
std::vector<int> Import(TempFolder& folder, const std::string& name, bool ahead,
                        FaultInjectingFileIo* faults = nullptr, bool key_order = false) {
    const std::u16string path = folder.File16(name);
    EXPECT_EQ(CreateNativeDic(path.c_str(), 0x00010000), 0);
    Qarn2 target;
    EXPECT_EQ(target.Open(path.c_str(), kDicModeAppend), 0);
    const uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    target.Native()->SetDictionaryId(id);
    TSVFile source;
    EXPECT_EQ(source.Open(folder.File16("in.tsv").c_str(), kDicModeRead), 0);
    ReadAheadSource read_ahead;
    Dictionary* from = &source;
    if (ahead) {
        EXPECT_TRUE(read_ahead.Start(&source, &target, key_order));
        from = &read_ahead;
    }
    __tnstrW word;
    Japa japa;
    int prepared = 0, entries = 0, failed = 0;
    while (from->ReadNext(word, japa) == 0) {
        if (!word.IsEmpty()) {
            if (faults && ++entries % 400 == 0) faults->Arm(FileOp::Write, 1, ENOSPC);
            prepared += read_ahead.LastPrepared() && read_ahead.LastPrepared()->has_body;
            if (read_ahead.WriteLast(&target, word, japa) != 0) ++failed;
        }
        japa.Clear();
    }
    read_ahead.Stop();
    if (faults) faults->Disarm();
    EXPECT_EQ(target.Close(), 0);
    EXPECT_EQ(prepared > 0, ahead);
    return std::vector<int>{target.NewCount(), target.ModifiedCount(), target.RejectedCount(), failed};
}

// Keys made on the reading thread, under a real language processor, give
// the file a plain write gives: merged duplicates, a headword whose key is
// cut and one that holds its own key text included.
TEST(ReadAhead, KeysMadeAheadFileTheEntriesAsAPlainWriteDoes) {
    TempFolder folder;
    std::string text = ManyLines(2000);
    text += "Apfel\tapple\nApfel\tpome\n" + std::string(1100, 'k') + "a\tfirst\n" + std::string(1100, 'k') +
            "b\tsecond\nkey\\tword\tits own key\n";
    WriteBytes(folder.File("in.tsv"), text);
    NativeDicEngine* previous = GetNativeDicEngine();
    RealEngine engine;
    const std::vector<int> plain = Import(folder, "plain.dic", false);
    EXPECT_EQ(Import(folder, "ahead.dic", true), plain);
    EXPECT_EQ(plain[1], 2);  // the second Apfel and the second cut key
    const std::string a = ReadBytes(folder.File("plain.dic")), b = ReadBytes(folder.File("ahead.dic"));
    ASSERT_GT(a.size(), 4096u);
    EXPECT_TRUE(a == b);
    SetNativeDicEngine(previous);
}

// A write that fails in the middle of an insertion makes the dictionary
// undo the change by closing and reopening its file, while the keys of the
// entries ahead are being made on the other thread with its processor and
// code context: they wait for the reopen instead of using what the close
// frees, and the import goes on as a plain one with the same failures.
TEST(ReadAhead, KeysMadeAheadWaitForTheReopenThatUndoesAFailedWrite) {
    TempFolder folder;
    WriteBytes(folder.File("in.tsv"), ManyLines(12000));
    NativeDicEngine* previous = GetNativeDicEngine();
    RealEngine engine;
    FaultInjectingFileIo faults;
    ScopedFileIo scope(&faults);
    const std::vector<int> plain = Import(folder, "plain.dic", false, &faults);
    ASSERT_GT(plain[3], 5);  // writes failed and were undone
    EXPECT_EQ(Import(folder, "ahead.dic", true, &faults), plain);
    // The same file, but for the identifier and the header check: the
    // reopen takes the header as the file holds it, with the identifier
    // its creation gave.
    std::string a = ReadBytes(folder.File("plain.dic")), b = ReadBytes(folder.File("ahead.dic"));
    ASSERT_GT(a.size(), 256u);
    for (std::string* bytes : {&a, &b}) {
        bytes->replace(216, 8, 8, '\0');
        bytes->replace(252, 4, 4, '\0');
    }
    EXPECT_TRUE(a == b);
    SetNativeDicEngine(previous);
}

}  // namespace

// Variants of a headword that arrive out of key order ("h ~10" sorts
// before "h ~2", and "h und v", read after them, before both), with
// repeated headwords to merge: handed out in key order batch by batch, they
// reach the dictionary as appends, which leave it about as compact as its
// rewrite in key order (in the order read it is a fifth larger), with the
// entries, merges and counts of the import in the order read, and sound.
TEST(ReadAhead, KeyOrderFillsTheBlocksAsARewriteDoes) {
    TempFolder folder;
    std::string text;
    const std::string body(180, 'x');
    for (int i = 0; i < 150; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "h%04d", i);
        text += std::string(head) + "\t" + body + "\n";
        for (int c = 2; c <= 12; ++c) text += std::string(head) + " ~" + std::to_string(c) + "\t" + body + "\n";
        text += std::string(head) + " und v\t" + body + "\n";
        if (i % 7 == 0) text += std::string(head) + " ~3\tagain\n";
    }
    WriteBytes(folder.File("in.tsv"), text);
    NativeDicEngine* previous = GetNativeDicEngine();
    RealEngine engine;
    const std::vector<int> plain = Import(folder, "plain.dic", true);
    EXPECT_EQ(Import(folder, "sorted.dic", true, nullptr, true), plain);
    EXPECT_GT(plain[1], 0);  // merges
    const std::u16string sorted = folder.File16("sorted.dic");
    EXPECT_EQ(ReadAllNative(sorted), ReadAllNative(folder.File16("plain.dic")));
    std::string findings;
    EXPECT_EQ(CheckNative(sorted, &findings), 0) << findings;
    // The tests' own reader of the format finds every record, in key order.
    const std::vector<native_damage::RecordPlace> places =
        native_damage::RecordPlaces(native_damage::DicBytes(folder.File("sorted.dic")));
    ASSERT_EQ(places.size(), ReadAllNative(sorted).size());
    for (size_t i = 1; i < places.size(); ++i) ASSERT_LT(places[i - 1].key, places[i].key) << i;
    const size_t imported = ReadBytes(folder.File("sorted.dic")).size();
    const size_t in_read_order = ReadBytes(folder.File("plain.dic")).size();
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(folder.File16("plain.dic").c_str(), 3, 0, &error));
    ASSERT_TRUE(dic) << error;
    DicRepairRecord quiet;
    ASSERT_EQ(DicRepairBlocks(dic.get(), &quiet), 0);
    ASSERT_EQ(dic->Close(), 0);
    const size_t optimised = ReadBytes(folder.File("plain.dic")).size();
    EXPECT_LE(imported * 100, optimised * 105) << imported << " imported, " << optimised << " optimised";
    EXPECT_GT(in_read_order * 100, optimised * 110) << in_read_order << " in the order read";
    SetNativeDicEngine(previous);
}

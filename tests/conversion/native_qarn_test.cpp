// The converter's native side over the real dictionary engine: text
// formats through a native dictionary and back, the merging write, the
// checks on healthy and damaged files, and the optimisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "conversion/dic_converter.h"
#include "conversion/native_engine_qarn.h"
#include "conversion/qarn2.h"
#include "conversion_test_util.h"
#include "foundation/file_io.h"
#include "foundation/path_utils.h"
#include "native_damage.h"
#include "native_test_util.h"

namespace {

// Runs each test over the Qarn engine and restores the earlier engine afterwards, so the choice
// does not leak into other tests. Files are made in the fixture's own temporary folder.
class NativeQarn : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GetNativeDicEngine();
        InstallQarnNativeEngine();
    }
    void TearDown() override { SetNativeDicEngine(previous_); }

    // Copies every entry of `source` into a native dictionary at `path`.
    static bool ToNative(Dictionary& source, const std::u16string& path, Qarn2* target) {
        // The empty file has to be created first, then opened for appending. `target` belongs to
        // the caller, who can still read its counters after the Close below.
        if (CreateNativeDic(path.c_str(), 0) != 0) return false;
        if (target->Open(path.c_str(), kDicModeAppend) != 0) return false;
        __tnstrW word;
        Japa japa;
        while (source.ReadNext(word, japa) == 0) {
            if (target->Write(word.c_str(), japa) != 0) return false;
            // The same Japa serves every entry, so it is emptied to keep a field of one entry from
            // showing up in the next.
            japa.Clear();
        }
        return target->Close() == 0;
    }

    // Takes its argument by value, so the caller's list keeps its order. Only the headword is
    // compared.
    static std::vector<TestEntry> Sorted(std::vector<TestEntry> v) {
        std::sort(v.begin(), v.end(), [](const TestEntry& a, const TestEntry& b) { return a.word < b.word; });
        return v;
    }

    // A native dictionary of `count` entries "w00000"...; its entries.
    std::vector<TestEntry> MakeMany(const std::u16string& path, int count) {
        // Entry i stands at position i and has the number i in its headword, which lets a test
        // find the expected entry from a headword alone. Calling this again for the same path
        // starts the dictionary afresh.
        std::vector<TestEntry> entries;
        for (int i = 0; i < count; ++i) {
            char w[16];
            std::snprintf(w, sizeof w, "w%05d", i);
            entries.push_back({Utf8ToU16(w), u"translation of entry " + Utf8ToU16(std::to_string(i)), u"", u"", 0});
        }
        EXPECT_EQ(CreateNativeDic(path.c_str(), 0), 0);
        Qarn2 dic;
        EXPECT_EQ(dic.Open(path.c_str(), kDicModeAppend), 0);
        for (const TestEntry& e : entries) {
            Japa japa;
            japa.translation.AssignWideString(e.trans);
            EXPECT_EQ(dic.Write(e.word.c_str(), japa), 0);
        }
        EXPECT_EQ(dic.Close(), 0);
        return entries;
    }

    static int Check(const std::u16string& path, std::string* findings) { return CheckNative(path, findings); }

    // DicRepairBlocks over the file; its answer.
    static int Optimise(const std::u16string& path) {
        // The answers are kept apart so that a failed assertion shows the step: -100 - error when
        // the open fails (error 1 gives -101), -99 when the Close fails, otherwise what
        // DicRepairBlocks returned.
        int error = 0;
        std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 3, 0, &error));
        if (!dic) return -100 - error;
        DicRepairRecord record;
        int r = DicRepairBlocks(dic.get(), &record);
        return dic->Close() == 0 ? r : -99;
    }

    TempFolder folder_;
    NativeDicEngine* previous_ = nullptr;
};

// Each text format makes the trip text, native dictionary, text, and the entries are compared as
// the format's own reader sees them.
class NativeRoundTrip : public NativeQarn, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(NativeRoundTrip, TextThroughANativeDictionaryGivesTheSameEntries) {
    const FormatCase& c = GetParam();
    WriteBytes(folder_.File(c.file), c.bytes);
    std::vector<TestEntry> first = ReadFile(c.format, folder_.File16(c.file));
    // An empty sample would let every later comparison pass without testing anything.
    ASSERT_FALSE(first.empty());

    std::unique_ptr<Dictionary> source(CreateFormatDictionary(c.format));
    ASSERT_EQ(source->Open(folder_.File16(c.file).c_str(), kDicModeRead), 0);
    Qarn2 native;
    ASSERT_TRUE(ToNative(*source, folder_.File16("x.dic"), &native));
    // A repeated headword would merge into the stored entry instead of counting as new, so this
    // also requires the headwords of each sample to differ.
    EXPECT_EQ(native.NewCount(), static_cast<int>(first.size()));
    EXPECT_EQ(native.ModifiedCount(), 0);

    std::vector<TestEntry> stored = ReadFile(kFormatQarn, folder_.File16("x.dic"));
    ASSERT_EQ(stored.size(), first.size());
    std::string copy = std::string("copy-") + c.file;
    ASSERT_TRUE(WriteFile(c.format, folder_.File16(copy), stored));
    // The native dictionary hands its entries out in key order, while the sample may have another,
    // so both sides are sorted before they are compared.
    EXPECT_EQ(Sorted(ReadFile(c.format, folder_.File16(copy))), Sorted(first));
}

INSTANTIATE_TEST_SUITE_P(Formats, NativeRoundTrip, ::testing::ValuesIn(kTextSamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NativeQarn, WritingAHeadwordAgainMergesIntoTheStoredEntry) {
    std::u16string path = folder_.File16("m.dic");
    ASSERT_EQ(CreateNativeDic(path.c_str(), 0), 0);
    Qarn2 dic;
    ASSERT_EQ(dic.Open(path.c_str(), kDicModeAppend), 0);
    Japa a, b;
    a.translation.AssignWideString(u"fruit");
    b.translation.AssignWideString(u"tree");
    ASSERT_EQ(dic.Write(u"apple", a), 0);
    ASSERT_EQ(dic.Write(u"apple", a), 0);  // nothing new: no change
    ASSERT_EQ(dic.Write(u"apple", b), 0);
    // An empty headword is refused with -1 and adds to the rejected count, but it does not stop
    // the dictionary from being closed normally.
    EXPECT_EQ(dic.Write(u"", a), -1);
    ASSERT_EQ(dic.Close(), 0);
    // Three accepted writes of one headword give one new entry and one modification, since the
    // second write brought nothing new. The counters stay readable after Close.
    EXPECT_EQ(dic.NewCount(), 1);
    EXPECT_EQ(dic.ModifiedCount(), 1);
    EXPECT_EQ(dic.RejectedCount(), 1);
    std::vector<TestEntry> got = ReadFile(kFormatQarn, path);
    ASSERT_EQ(got.size(), 1u);
    // Both translations must be present; their order and whatever separates them are left open.
    EXPECT_NE(got[0].trans.find(u"fruit"), std::u16string::npos);
    EXPECT_NE(got[0].trans.find(u"tree"), std::u16string::npos) << got[0];
}

// A headword whose key passes 1024 bytes goes in under its cut key, which
// then merges as any headword does; one the dictionary refuses even so
// counts as rejected, and writing goes on.
TEST_F(NativeQarn, OverlongHeadwordsAreStoredUnderTheirCutKey) {
    std::u16string path = folder_.File16("long.dic");
    ASSERT_EQ(CreateNativeDic(path.c_str(), 0), 0);
    Qarn2 dic;
    ASSERT_EQ(dic.Open(path.c_str(), kDicModeAppend), 0);
    // The two long headwords share these 1100 units and differ only in the last one. Cut to 1024
    // they become the same key, so the first write makes a new entry and the second merges into
    // it.
    const std::u16string stem(1100, u'k');
    Japa a, b;
    a.translation.AssignWideString(u"first");
    b.translation.AssignWideString(u"second");
    EXPECT_EQ(dic.Write((stem + u"a").c_str(), a), 0);
    EXPECT_EQ(dic.Write((stem + u"b").c_str(), b), 0);
    // The headword starts with a high surrogate that has no partner. Unlike the empty headword, it
    // answers 0 to the caller and shows only in the rejected count.
    EXPECT_EQ(dic.Write(u"\xD800x", a), 0);  // a key of nothing: the pair is dropped
    EXPECT_EQ(dic.Write(u"plain", a), 0);
    ASSERT_EQ(dic.Close(), 0);
    // The two new entries are the cut key and "plain"; the one modification is the second long
    // headword.
    EXPECT_EQ(dic.NewCount(), 2);
    EXPECT_EQ(dic.ModifiedCount(), 1);
    EXPECT_EQ(dic.RejectedCount(), 1);
    std::vector<TestEntry> got = ReadFile(kFormatQarn, path);
    ASSERT_EQ(got.size(), 2u);
    // The run of k sorts before "plain", so the cut entry is the first one read.
    EXPECT_EQ(got[0].word, std::u16string(1024, u'k'));
    EXPECT_NE(got[0].trans.find(u"first"), std::u16string::npos) << got[0];
    EXPECT_NE(got[0].trans.find(u"second"), std::u16string::npos) << got[0];
    EXPECT_EQ(got[1].word, u"plain");
}

TEST_F(NativeQarn, TheDictionaryIdIsWrittenAtOffset216) {
    std::u16string path = folder_.File16("id.dic");
    ASSERT_EQ(CreateNativeDic(path.c_str(), 0), 0);
    int error = 0;
    std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 3, 0, &error));
    ASSERT_TRUE(dic);
    // Eight different bytes, so a swapped or shifted order would show in the comparison.
    const uint8_t id[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    dic->SetDictionaryId(id);
    ASSERT_EQ(dic->Close(), 0);
    // The file is read only after the Close, when the header must have reached the disk.
    EXPECT_EQ(ReadBytes(folder_.File("id.dic")).substr(216, 8), std::string(reinterpret_cast<const char*>(id), 8));
    std::string findings;
    EXPECT_EQ(Check(path, &findings), 0) << findings;  // the header stays valid
}

TEST_F(NativeQarn, MissingFilesAreNotCreatedForReading) {
    int error = 0;
    // Mode 1 opens for reading: a missing file gives null and error 1, and the open must not leave
    // an empty file behind.
    EXPECT_EQ(OpenNativeDic(folder_.File16("none.dic").c_str(), 1, 0, &error), nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_FALSE(FileExists(folder_.File16("none.dic").c_str()));
    // This file exists but holds no dictionary. Any error other than 0 will do here.
    WriteBytes(folder_.File("fake.dic"), std::string(2048, 'x'));
    EXPECT_EQ(OpenNativeDic(folder_.File16("fake.dic").c_str(), 1, 0, &error), nullptr);
    EXPECT_NE(error, 0);
}

// One way to damage a healthy file. `damage` edits the closed file and returns whether it
// succeeded; `finding` is text that the checks must print somewhere in their output.
struct DamageCase {
    const char* name;
    bool (*damage)(const std::string& path);
    const char* finding;
    int lost;  // entries the optimisation cannot keep
};

// `lost` is an exact number, not an upper limit: the optimisation test adds it to the entries kept
// and expects the full 3000.
const DamageCase kDamages[] = {
    {"IndexKeysOutOfOrder", native_damage::SwapIndexKeys, "インデックスの順序が不正です", 0},
    {"BlockUsedTwice", native_damage::UseBlockTwice, "使用ﾌﾞﾛｯｸが重複しています", 0},
    // The damaged record itself; the records behind it in its block stay.
    {"RecordLengthPastTheBlock", native_damage::BreakRecordLength, "レコードが壊れています", 1},
};

class NativeDamage : public NativeQarn, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(NativeDamage, TheChecksReportTheDamage) {
    std::u16string path = folder_.File16("d.dic");
    MakeMany(path, 3000);
    std::string findings;
    // The file must pass before it is damaged, so that the finding below can only come from the
    // damage.
    ASSERT_EQ(Check(path, &findings), 0) << findings;
    ASSERT_TRUE(GetParam().damage(folder_.File("d.dic")));
    EXPECT_EQ(Check(path, &findings), -1);
    EXPECT_NE(findings.find(GetParam().finding), std::string::npos) << findings;
}

TEST_P(NativeDamage, TheOptimisationKeepsEveryIntactEntryAndASecondOneChangesNothing) {
    std::u16string path = folder_.File16("d.dic");
    std::vector<TestEntry> all = MakeMany(path, 3000);
    ASSERT_TRUE(GetParam().damage(folder_.File("d.dic")));
    ASSERT_EQ(Optimise(path), 0);
    std::string once = ReadBytes(folder_.File("d.dic"));
    std::string findings;
    EXPECT_EQ(Check(path, &findings), 0) << findings;
    // The check opens the file for writing where it can, so the bytes are compared to show that it
    // only looked.
    EXPECT_TRUE(ReadBytes(folder_.File("d.dic")) == once) << "the check changed the file";
    std::vector<TestEntry> kept = ReadFile(kFormatQarn, path);
    // With one lost record, 2999 entries kept plus 1 gives 3000.
    EXPECT_EQ(kept.size() + GetParam().lost, all.size());
    for (const TestEntry& e : kept) {
        // The entry is looked up by its number, not its position, since a lost record moves all
        // later ones: "w00042" becomes "00042", then 42, then all[42].
        int n = std::stoi(U16ToUtf8(e.word.substr(1)));
        EXPECT_EQ(e, all[n]);
    }
    ASSERT_EQ(Optimise(path), 0);
    std::string twice = ReadBytes(folder_.File("d.dic"));
    // Serves the failure message only. The search starts behind the first 256 bytes, where the
    // update count and the header check may rightly differ, so the offset points at a real
    // difference.
    size_t at = std::mismatch(once.begin() + 256, once.end(), twice.begin() + 256, twice.end()).first - once.begin();
    EXPECT_TRUE(SameButUpdateCount(once, twice)) << "a second optimisation changed the file at byte " << at << " of "
                                                 << once.size() << " / " << twice.size();
}

INSTANTIATE_TEST_SUITE_P(Kinds, NativeDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Writing a mirrored text back from a dictionary that cannot be read to its
// end fails and leaves the text whole, instead of cutting it at the damage.
TEST_F(NativeQarn, AMirrorThatDoesNotReadWholeLeavesItsTextAlone) {
    std::u16string path = folder_.File16("d.dic");
    MakeMany(path, 3000);
    // With a broken record length, reading stops before the last entry.
    ASSERT_TRUE(native_damage::BreakRecordLength(folder_.File("d.dic")));
    const std::string text = "w00000 /// translation of entry 0\nw00001 /// translation of entry 1\n";
    WriteBytes(folder_.File("m.txt"), text);
    int error = 0;
    std::unique_ptr<NativeDicFile> open(OpenNativeDic(path.c_str(), kNativeRead, 0, &error));
    ASSERT_TRUE(open) << error;
    TDicConverter converter;
    // The conversion must report failure, and the text file must still hold its two lines, not a
    // part of the dictionary.
    EXPECT_FALSE(converter.DicToText(open.get(), folder_.File16("m.txt").c_str(), kFormatExtText));
    EXPECT_EQ(ReadBytes(folder_.File("m.txt")), text);
    open->Close();
    // The sound dictionary writes its text back.
    MakeMany(path, 3000);
    open.reset(OpenNativeDic(path.c_str(), kNativeRead, 0, &error));
    ASSERT_TRUE(open) << error;
    EXPECT_TRUE(converter.DicToText(open.get(), folder_.File16("m.txt").c_str(), kFormatExtText));
    std::string after = ReadBytes(folder_.File("m.txt"));
    // One line for each entry, so the short text was wholly replaced.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 3000);
}

// One point at which the optimisation meets a failing file operation.
struct FailedWriteCase {
    const char* name;
    bool damaged;   // records out of key order: the rewrite takes two passes
    FileOp op;
    int per_mille;  // the failing call, in thousandths of the calls of a whole run
};

// The share is turned into a call number as 1 + calls * per_mille / 1000. With 40 writes, 0 fails
// the 1st, 500 the 21st and 900 the 37th.
const FailedWriteCase kFailedWrites[] = {
    {"FirstWrite", false, FileOp::Write, 0},
    {"MiddleWrite", false, FileOp::Write, 500},
    {"Rename", false, FileOp::Rename, 0},
    {"SecondPassWrite", true, FileOp::Write, 900},
    {"RenameAfterTwoPasses", true, FileOp::Rename, 0},
};

class NativeFailedOptimise : public NativeQarn, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(NativeFailedOptimise, LeavesTheFileAsItWasAndNoTemporaryFiles) {
    const FailedWriteCase& c = GetParam();
    std::u16string path = folder_.File16("f.dic");
    MakeMany(path, 3000);
    if (c.damaged) {
        // Swapped index keys put the records out of key order, which brings on the second pass.
        ASSERT_TRUE(native_damage::SwapIndexKeys(folder_.File("f.dic")));
    }
    std::string before = ReadBytes(folder_.File("f.dic"));
    int64_t calls = 0;
    {
        // A whole run on a copy counts the calls.
        std::u16string copy = folder_.File16("count.dic");
        // The count is taken on a copy because a successful run would rewrite the file that the
        // failing run needs.
        WriteBytes(folder_.File("count.dic"), before);
        FaultInjectingFileIo counter;
        ScopedFileIo scope(&counter);
        ASSERT_EQ(Optimise(copy), 0);
        calls = counter.Count(c.op);
    }
    // With no calls counted, there would be nothing to fail.
    ASSERT_GT(calls, 0);
    {
        FaultInjectingFileIo faults;
        ScopedFileIo scope(&faults);
        int error = 0;
        std::unique_ptr<NativeDicFile> dic(OpenNativeDic(path.c_str(), 3, 0, &error));
        ASSERT_TRUE(dic) << error;
        faults.Arm(c.op, 1 + calls * c.per_mille / 1000, ENOSPC, c.op == FileOp::Write);
        DicRepairRecord record;
        EXPECT_EQ(DicRepairBlocks(dic.get(), &record), -1);
        // Shows that the -1 came with the planned failure having been reached.
        EXPECT_TRUE(faults.Fired());
        // Disarmed before the Close, so that closing and cleaning up are not made to fail as well.
        faults.Disarm();
        dic->Close();
    }
    // Compared outside the block, once the fault-injecting layer is no longer in place.
    EXPECT_TRUE(ReadBytes(folder_.File("f.dic")) == before);
    for (const char* left : {"f.dic.$$$", "f.dic.$$2", "f.dic.$$$-journal", "f.dic.$$2-journal", "f.dic-journal"}) {
        EXPECT_FALSE(FileExists(folder_.File16(left).c_str())) << left;
    }
}

INSTANTIATE_TEST_SUITE_P(Points, NativeFailedOptimise, ::testing::ValuesIn(kFailedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

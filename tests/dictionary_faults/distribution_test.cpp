// Compressed distribution dictionaries made from a dictionary the converter
// imported from text (with one entry whose object does not deflate, so that
// both kinds of stored area occur): the file expands block by block to the
// source's records, answers every search as the source does, opens only for
// reading, keeps a journal that is not its own away, and each damage to a
// stored block (generated from the file's own layout) costs that block
// alone, is reported by the checks and changes nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "check_repair.h"
#include "conversion/dic_converter.h"
#include "dictionary/compressed_distribution.h"
#include "dictionary/jlink.h"
#include "dictionary/rollback_journal.h"
#include "fault_test_util.h"
#include "foundation/debug_trace.h"
#include "foundation/file_io.h"

namespace {

constexpr int kEntries = 1200;
// The converter's one-line text format, kFormatExtText (its header's error
// names clash with the engine's, which this test needs).
constexpr int kOneLineText = 5;

// The sound plain file and the distribution made from it.
struct Files {
    std::vector<uint8_t> plain;
    std::vector<uint8_t> dist;
};

std::string TextOfEntries() {
    std::string text;
    for (int i = 0; i < kEntries; ++i) {
        text += "w" + std::to_string(10000 + i) + " /// entry " + std::to_string(i);
        if (i % 3 == 0) text += " with filler words repeated, filler words repeated";
        if (i % 7 == 0) text += " \xE8\x8B\xB1\xE5\x92\x8C\xE8\xBE\x9E\xE5\x85\xB8";  // Japanese text
        text += "\n";
    }
    return text;
}

class Distribution : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SetDebugTraceSink(nullptr);
        InstallQarnNativeEngine();
        files_ = new Files;
        ScratchFolder dir;
        const std::string text = dir.File("words.txt");
        const std::string words = TextOfEntries();
        WriteBytes(text, std::vector<uint8_t>(words.begin(), words.end()));
        const std::u16string plain = ScratchFolder::Wide(dir.File("plain.dic"));
        TDicConverter converter;
        ASSERT_TRUE(converter.TextToFile(ScratchFolder::Wide(text).c_str(), plain.c_str(), 0, kOneLineText));
        {
            // An entry whose object is noise: its block stays raw.
            Qarn q;
            ASSERT_EQ(q.Open(plain.c_str(), QarnBase::kReadWrite), 0);
            std::vector<uint8_t> stored = {1, 0, 0, 0, 0, 0, 0, 0};
            uint32_t x = 12345;
            while (stored.size() < 70000) stored.push_back(static_cast<uint8_t>((x = x * 1103515245 + 12345) >> 23));
            auto* object = new JLUFO(9, nullptr, 0);
            ASSERT_TRUE(object->ReadStored(stored.data(), static_cast<uint32_t>(stored.size())));
            Japa e;
            e.translation = u"noise";
            e.objects.Add(object);
            ASSERT_EQ(q.Record(u"w10500x", &e, false), 0) << q.error();
            q.Close();
        }
        const std::u16string dist = ScratchFolder::Wide(dir.File("dist.dic"));
        ASSERT_EQ(MakeCompressedDistribution(plain.c_str(), dist.c_str()), 0);
        files_->plain = ReadBytes(dir.File("plain.dic"));
        files_->dist = ReadBytes(dir.File("dist.dic"));
    }
    static void TearDownTestSuite() { delete files_; }

    void SetUp() override {
        plain_ = dir_.File("plain.dic");
        dist_ = dir_.File("dist.dic");
        WriteBytes(plain_, files_->plain);
        WriteBytes(dist_, files_->dist);
    }
    static std::u16string Wide(const std::string& s) { return ScratchFolder::Wide(s); }

    static Files* files_;
    ScratchFolder dir_;
    std::string plain_, dist_;
};

Files* Distribution::files_ = nullptr;

// Where a distribution's stored blocks lie, from its header and its index.
struct StoredBlock {
    uint32_t block;
    std::string key;  // the index key
    uint64_t run;     // file offset of the count word
    bool raw;
};

std::vector<StoredBlock> StoredBlocks(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::vector<StoredBlock> out;
    Qarn q;
    EXPECT_EQ(q.Open(ScratchFolder::Wide(path).c_str(), QarnBase::kReadOnly), 0);
    const uint64_t data = q.header()->DataAreaOffset();
    for (int e = 0; e < q.index()->Count(); ++e) {
        const uint32_t block = q.index()->Block(e);
        const uint64_t run = data + uint64_t{block} * q.header()->BlockSize();
        out.push_back({block, reinterpret_cast<const char*>(q.index()->Key(e)), run,
                       (ReadLE32(bytes.data() + run + 2) & TDicDec::kRawArea) != 0});
    }
    return out;
}

// The record bytes behind a block image's count word, end mark included.
std::vector<uint8_t> RecordBytes(HQarnData* data, TDataBuf* b) {
    const uint32_t n = distribution::StoredBytes(data, b);
    return std::vector<uint8_t>(b->image() + 2, b->image() + 2 + n + 2);
}

TEST_F(Distribution, ExpandsBlockByBlockToTheSourcesRecordsAndKeys) {
    DicHeader h;
    std::copy(files_->dist.begin(), files_->dist.begin() + DicHeader::kSize, h.bytes());
    DicHeader source;
    std::copy(files_->plain.begin(), files_->plain.begin() + DicHeader::kSize, source.bytes());
    EXPECT_EQ(h.Validate(DicHeader::kKindQarn, true), 0);
    EXPECT_EQ(h.TypeFlags(), source.TypeFlags() | DicHeader::kTypeDistribution);
    EXPECT_EQ(h.CompressionFlags(), 0x0C);
    EXPECT_EQ(h.BlockSize(), 256);
    EXPECT_EQ(h.FirstFree(), -1);
    EXPECT_EQ(h.RecordCount(), static_cast<uint32_t>(kEntries + 1));
    EXPECT_EQ(h.LangProcId(), source.LangProcId());
    EXPECT_TRUE(std::equal(h.Identifier(), h.Identifier() + 8, source.Identifier()));
    EXPECT_TRUE(std::equal(h.bytes() + DicHeader::kTitle, h.bytes() + DicHeader::kTitle + 40,
                           source.bytes() + DicHeader::kTitle));
    EXPECT_LT(files_->dist.size(), files_->plain.size());

    Qarn plain, dist;
    ASSERT_EQ(plain.Open(Wide(plain_).c_str(), QarnBase::kReadOnly), 0);
    ASSERT_EQ(dist.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), 0) << dist.error();
    ASSERT_EQ(dist.index()->Count(), plain.index()->Count());
    std::unique_ptr<TDataBuf> a(plain.data()->NewBuffer()), b(dist.data()->NewBuffer());
    for (int e = 0; e < plain.index()->Count(); ++e) {
        SCOPED_TRACE(e);
        ASSERT_EQ(KeyCompare(dist.index()->Key(e), plain.index()->Key(e)), 0);
        ASSERT_EQ(plain.data()->ReadBlock(static_cast<int32_t>(plain.index()->Block(e)), a.get()), 0);
        ASSERT_EQ(dist.data()->ReadBlock(static_cast<int32_t>(dist.index()->Block(e)), b.get()), 0) << dist.error();
        EXPECT_EQ(b->IsLongForm(), a->IsLongForm());
        // The expansion, and the 16-bit zero the reader puts right behind it.
        ASSERT_EQ(RecordBytes(dist.data(), b.get()), RecordBytes(plain.data(), a.get()));
    }
    int raw = 0;
    for (const StoredBlock& s : StoredBlocks(dist_, files_->dist)) raw += s.raw;
    EXPECT_EQ(raw, 1) << "the noise entry's block alone is stored raw";

    // The same source gives the same bytes.
    const std::string again = dir_.File("again.dic");
    ASSERT_EQ(MakeCompressedDistribution(Wide(plain_).c_str(), Wide(again).c_str()), 0);
    EXPECT_TRUE(ReadBytes(again) == files_->dist);
}

// Every hit of a search, with its entry's texts and objects.
std::vector<std::string> Hits(Qarn& q, const char16_t* text, uint32_t mode) {
    std::vector<std::string> out;
    AllSearchParam cursor;
    if (!q.StartSearch(text, mode, nullptr, &cursor)) return {"start failed"};
    __tnstrW word;
    Japa entry;
    for (int r; (r = q.NextWord(&word, &entry, &cursor)) != -2;) {
        if (r < 0) return {"error " + std::to_string(q.error())};
        if (r == 1)
            out.push_back(word.ToUtf8() + "|" + entry.translation.ToUtf8() + "|" +
                          std::to_string(entry.objects.Count()));
    }
    return out;
}

TEST_F(Distribution, EverySearchAnswersAsTheSourceDoes) {
    Qarn plain, dist;
    ASSERT_EQ(plain.Open(Wide(plain_).c_str(), QarnBase::kReadOnly), 0);
    ASSERT_EQ(dist.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), 0);
    struct Search {
        const char16_t* text;
        uint32_t mode;
        bool hits;
    } searches[] = {{u"", 4, true},          {u"w105", 0x1001, true},      {u"w10999", 0x1001, true},
                    {u"x", 0x1001, false},   {u"filler", 0x2, true},       {u"ENTRY 11", 0x802, true},
                    {u"\u82f1\u548c", 0x2, true}, {u"absent", 0x2, false}};
    for (const Search& s : searches) {
        SCOPED_TRACE(__tnstrW(s.text).ToUtf8());
        std::vector<std::string> want = Hits(plain, s.text, s.mode);
        EXPECT_EQ(want.empty(), !s.hits);
        EXPECT_EQ(Hits(dist, s.text, s.mode), want);
    }
    EXPECT_EQ(Hits(dist, u"", 4).size(), static_cast<size_t>(kEntries + 1));
    // Exact look-ups, hits and misses.
    for (int i = 0; i < kEntries; i += 7) {
        for (const std::string& w : {"w" + std::to_string(10000 + i), "w" + std::to_string(10000 + i) + "5"}) {
            std::u16string word(w.begin(), w.end());
            Japa a, b;
            const int found = plain.FindWord(word.c_str(), &a);
            ASSERT_EQ(dist.FindWord(word.c_str(), &b), found) << w;
            EXPECT_EQ(b.translation.ToUtf8(), a.translation.ToUtf8());
        }
    }
}

TEST_F(Distribution, OpensOnlyForReadingAndTakesNoChange) {
    Qarn q;
    EXPECT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadWrite), -1);
    EXPECT_EQ(q.error(), 9);
    ASSERT_EQ(q.OpenWithReadOnlyFallback(Wide(dist_).c_str(), QarnBase::kReadWrite, false), 0);
    EXPECT_EQ(q.open_mode(), QarnBase::kReadOnly);
    Japa e;
    e.translation = u"new";
    EXPECT_EQ(q.Record(u"w10001", &e, false), -1);
    EXPECT_EQ(q.Erase(u"w10002"), -1);
    EXPECT_EQ(q.FindWord(u"w10002", &e), 1);
    q.Close();
    EXPECT_TRUE(ReadBytes(dist_) == files_->dist);
}

// A journal head that would cut its file back to the header.
std::vector<uint8_t> CuttingJournal() {
    std::vector<uint8_t> j = {'Q', 'A', 'R', 'N', 'J', 'R', 'N', '1'};
    j.resize(16, 0);
    WriteLE32(j.data() + 8, 1024);
    return j;
}

TEST_F(Distribution, AStaleJournalBesideItIsLeftAlone) {
    const std::vector<uint8_t> journal = CuttingJournal();
    const std::string beside = RollbackJournal::JournalPath(dist_);
    WriteBytes(beside, journal);
    {
        Qarn q;
        ASSERT_EQ(q.OpenWithReadOnlyFallback(Wide(dist_).c_str(), QarnBase::kReadWrite, false), 0) << q.error();
        Japa e;
        EXPECT_EQ(q.FindWord(u"w10003", &e), 1);
    }
    {
        // A distribution this user may not write (the roll-back's open for
        // writing is refused) opens as well.
        FaultInjectingFileIo faults;
        ScopedFileIo use(&faults);
        faults.Arm(FileOp::Open, 1, EACCES);
        Qarn q;
        EXPECT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), 0) << q.error();
    }
    // A check, which refuses a file with a change pending, opens it too.
    int error = 0;
    std::unique_ptr<NativeDicFile> inspect(OpenNativeDic(Wide(dist_).c_str(), kNativeInspect, 0, &error));
    ASSERT_TRUE(inspect) << error;
    inspect->Close();
    EXPECT_TRUE(ReadBytes(dist_) == files_->dist);
    EXPECT_TRUE(ReadBytes(beside) == journal);
    // The same journal beside a plain file is rolled back into it, which
    // leaves the header alone.
    WriteBytes(RollbackJournal::JournalPath(plain_), journal);
    Qarn q;
    q.Open(Wide(plain_).c_str(), QarnBase::kReadOnly);
    EXPECT_EQ(ReadBytes(plain_).size(), 1024u);
}

// One damage to one stored block of the distribution.
struct BlockDamage {
    const char* what;
    bool raw;  // done to the raw block, else to a deflated one
    std::function<void(std::vector<uint8_t>&, const StoredBlock&, uint32_t run_bytes, uint32_t data_blocks)> apply;
};

void Add32(std::vector<uint8_t>& b, uint64_t at, int64_t delta) {
    WriteLE32(b.data() + at, static_cast<uint32_t>(ReadLE32(b.data() + at) + delta));
}

TEST_F(Distribution, EachDamagedStoredBlockCostsThatBlockAloneAndIsReported) {
    const std::vector<StoredBlock> stored = StoredBlocks(dist_, files_->dist);
    DicHeader h;
    std::copy(files_->dist.begin(), files_->dist.begin() + DicHeader::kSize, h.bytes());
    const uint32_t bs = h.BlockSize();
    // Stored area at run + 2: header, compressed length, stream.
    const std::vector<BlockDamage> table = {
        {"expanded length too large", false, [](auto& b, auto& s, uint32_t, uint32_t) { Add32(b, s.run + 2, 1); }},
        {"expanded length too small: the stream runs past it", false,
         [](auto& b, auto& s, uint32_t, uint32_t) { Add32(b, s.run + 2, -1); }},
        {"compressed length too large", false, [](auto& b, auto& s, uint32_t, uint32_t) { Add32(b, s.run + 6, 1); }},
        {"compressed length past the run", false,
         [](auto& b, auto& s, uint32_t run, uint32_t) { WriteLE32(b.data() + s.run + 6, run - 9); }},
        {"compressed length too small", false, [](auto& b, auto& s, uint32_t, uint32_t) { Add32(b, s.run + 6, -1); }},
        {"stream cut short", false,
         [](auto& b, auto& s, uint32_t, uint32_t) {
             const uint32_t n = ReadLE32(b.data() + s.run + 6);
             std::fill(b.begin() + static_cast<long>(s.run + 10 + n / 2), b.begin() + static_cast<long>(s.run + 10 + n),
                       0);
             WriteLE32(b.data() + s.run + 6, n / 2);
         }},
        {"stream bytes garbled", false,
         [](auto& b, auto& s, uint32_t, uint32_t) {
             for (uint64_t i = s.run + 20; i < s.run + 60; i += 3) b[i] ^= 0xA5;
         }},
        {"raw length too large", true, [](auto& b, auto& s, uint32_t, uint32_t) { Add32(b, s.run + 2, 1); }},
        {"raw length past the run", true,
         [](auto& b, auto& s, uint32_t run, uint32_t) {
             WriteLE32(b.data() + s.run + 2, TDicDec::kRawArea | (run - 5));
         }},
        {"raw length too small", true, [](auto& b, auto& s, uint32_t, uint32_t) { Add32(b, s.run + 2, -3); }},
        {"count word past the data area", false,
         [](auto& b, auto& s, uint32_t, uint32_t total) {
             WriteLE16(b.data() + s.run, (ReadLE16(b.data() + s.run) & 0x8000) | std::min(0x7FFFu, total - s.block + 1));
         }},
        {"count word 0x7FFF", true, [](auto& b, auto& s, uint32_t, uint32_t) { WriteLE16(b.data() + s.run, 0xFFFF); }},
    };
    // The block of entry 1, and the noise entry's raw block.
    const StoredBlock* deflated = &stored[1];
    const StoredBlock* raw = nullptr;
    for (const StoredBlock& s : stored)
        if (s.raw) raw = &s;
    ASSERT_TRUE(raw && !deflated->raw);
    const StoredBlock& elsewhere = stored.back().raw ? stored[stored.size() - 2] : stored.back();
    for (const BlockDamage& d : table) {
        SCOPED_TRACE(d.what);
        const StoredBlock& s = d.raw ? *raw : *deflated;
        std::vector<uint8_t> bytes = files_->dist;
        const uint32_t run_bytes = (ReadLE16(bytes.data() + s.run) & 0x7FFF) * bs;
        d.apply(bytes, s, run_bytes, h.DataBlocks());
        ASSERT_FALSE(bytes == files_->dist);
        WriteBytes(dist_, bytes);
        TimeBound bound(20);
        {
            Qarn q;
            ASSERT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), 0) << q.error();
            Japa e;
            EXPECT_EQ(q.FindKey(reinterpret_cast<const uint8_t*>(s.key.c_str()), &e), -1);
            EXPECT_EQ(q.error(), 31);
            // The other blocks still answer.
            EXPECT_EQ(q.FindKey(reinterpret_cast<const uint8_t*>(stored[0].key.c_str()), &e), 1);
            EXPECT_EQ(q.FindKey(reinterpret_cast<const uint8_t*>(elsewhere.key.c_str()), &e), 1);
            EXPECT_EQ(Hits(q, u"", 4), std::vector<std::string>{"error 31"});
        }
        EXPECT_EQ(CheckFile(Wide(dist_)), CheckAnswer::kFaults);
        {
            // The structure check alone never calls it sound, and its repair
            // refuses, as the rewrite does.
            int error = 0;
            std::unique_ptr<NativeDicFile> dic(OpenNativeDic(Wide(dist_).c_str(), kNativeFallback, 0, &error));
            ASSERT_TRUE(dic) << error;
            CollectHooks hooks;
            EXPECT_EQ(DicCheckLinks(dic.get(), &hooks, true), -1) << hooks.text;
            EXPECT_EQ(dic->ErrorCode(), 9);
            EXPECT_EQ(DicRepairBlocks(dic.get(), nullptr), -1);
            EXPECT_EQ(dic->ErrorCode(), 9);
            dic->Close();
        }
        EXPECT_EQ(RepairFile(Wide(dist_)), 9);
        EXPECT_TRUE(ReadBytes(dist_) == bytes) << "the file changed";
    }
}

// Another program cuts the file under an open reader: a block read from
// the part that is gone is a read error, whether the file's view or a read
// serves it, and never a crash.
TEST_F(Distribution, AFileCutUnderItsReaderGivesReadErrors) {
    const std::vector<StoredBlock> stored = StoredBlocks(dist_, files_->dist);
    Qarn q;
    ASSERT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), 0);
    Japa e;
    ASSERT_EQ(q.FindKey(reinterpret_cast<const uint8_t*>(stored[0].key.c_str()), &e), 1);
    ASSERT_EQ(truncate(dist_.c_str(), static_cast<off_t>(stored[2].run)), 0);
    for (size_t i : {stored.size() - 1, size_t{2}}) {
        EXPECT_EQ(q.FindKey(reinterpret_cast<const uint8_t*>(stored[i].key.c_str()), &e), -1) << i;
        EXPECT_EQ(q.error(), 5);
    }
}

// The 32-bit index form is expanded only in a distribution.
TEST_F(Distribution, AStored32BitIndexIsReadInADistributionOnly) {
    // The entry list again with 4-byte block numbers, stored in the area.
    std::vector<uint8_t> bytes = files_->dist;
    DicHeader h;
    std::copy(bytes.begin(), bytes.begin() + DicHeader::kSize, h.bytes());
    const uint64_t at = h.IndexAreaOffset();
    const uint64_t room = uint64_t{h.IndexBlocks()} * h.BlockSize();
    std::vector<uint8_t> list;
    for (const StoredBlock& s : StoredBlocks(dist_, bytes)) {
        list.resize(list.size() + 4);
        WriteLE32(list.data() + list.size() - 4, s.block);
        list.insert(list.end(), s.key.begin(), s.key.end());
        list.push_back(0);
    }
    list.insert(list.end(), 4, 0);
    std::vector<uint8_t> area = distribution::StoreArea(list.data(), list.size());
    ASSERT_LE(area.size(), room);
    area.resize(room, 0);
    std::copy(area.begin(), area.end(), bytes.begin() + static_cast<long>(at));
    bytes[DicHeader::kIndexWidth] = 1;
    std::copy(bytes.begin(), bytes.begin() + DicHeader::kSize, h.bytes());
    h.UpdateCheck();
    std::copy(h.bytes(), h.bytes() + DicHeader::kSize, bytes.begin());
    WriteBytes(dist_, bytes);
    {
        Qarn q;
        ASSERT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), 0) << q.error();
        EXPECT_EQ(Hits(q, u"", 4).size(), static_cast<size_t>(kEntries + 1));
    }
    // Without the distribution flag (and without data compression) the
    // same area is no entry list.
    h.SetTypeFlags(static_cast<uint8_t>(h.TypeFlags() & ~DicHeader::kTypeDistribution));
    h.bytes()[DicHeader::kCompression] = DicHeader::kIndexCompressed;
    std::copy(h.bytes(), h.bytes() + DicHeader::kSize, bytes.begin());
    WriteBytes(dist_, bytes);
    Qarn q;
    EXPECT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), -1);
    EXPECT_EQ(q.error(), 31);
}

// A damaged stored index leaves nothing to read: the open answers 31.
TEST_F(Distribution, ADamagedStoredIndexFailsTheOpen) {
    DicHeader h;
    std::copy(files_->dist.begin(), files_->dist.begin() + DicHeader::kSize, h.bytes());
    const uint64_t index = h.IndexAreaOffset();
    for (int delta : {-1, 1}) {
        std::vector<uint8_t> bytes = files_->dist;
        Add32(bytes, index, delta);
        WriteBytes(dist_, bytes);
        Qarn q;
        EXPECT_EQ(q.Open(Wide(dist_).c_str(), QarnBase::kReadOnly), -1);
        EXPECT_EQ(q.error(), 31);
        EXPECT_EQ(CheckFile(Wide(dist_)), CheckAnswer::kNotOpened);
        EXPECT_TRUE(ReadBytes(dist_) == bytes);
    }
}

}  // namespace

namespace {

// The 16-bit index reader expands a stored index without the distribution
// flag; such a file stays writable, and the index it writes back is plain,
// so the header no longer says it is stored.
TEST_F(Distribution, AStoredIndexOfAPlainFileIsWrittenBackPlain) {
    std::vector<uint8_t> bytes = files_->plain;
    DicHeader h;
    std::copy(bytes.begin(), bytes.begin() + DicHeader::kSize, h.bytes());
    ASSERT_FALSE(h.WideIndex());
    const uint64_t at = h.IndexAreaOffset();
    const uint64_t size = uint64_t{h.IndexBlocks()} * h.BlockSize();
    std::vector<uint8_t> stored = distribution::StoreArea(bytes.data() + at, size);
    ASSERT_LT(stored.size(), size);
    stored.resize(size, 0);
    std::copy(stored.begin(), stored.end(), bytes.begin() + static_cast<long>(at));
    bytes[DicHeader::kCompression] = DicHeader::kIndexCompressed;
    WriteBytes(plain_, bytes);
    const size_t entries = static_cast<size_t>(kEntries + 1);
    {
        Qarn q;
        ASSERT_EQ(q.Open(Wide(plain_).c_str(), QarnBase::kReadWrite), 0) << q.error();
        EXPECT_EQ(Hits(q, u"", 4).size(), entries);
        Japa e;
        e.translation = u"added";
        ASSERT_EQ(q.Record(u"a-new-first-word", &e, false), 0) << q.error();
        q.Close();
    }
    EXPECT_EQ(ReadBytes(plain_)[DicHeader::kCompression], 0);
    Qarn q;
    ASSERT_EQ(q.Open(Wide(plain_).c_str(), QarnBase::kReadOnly), 0) << q.error();
    EXPECT_EQ(Hits(q, u"", 4).size(), entries + 1);
    EXPECT_EQ(CheckFile(Wide(plain_)), CheckAnswer::kSound);
}

}  // namespace

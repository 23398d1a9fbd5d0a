// Damaged dictionaries through the real qnconv32: a generator makes each
// damage (header fields, index entries, data blocks and their count words,
// the free chain, entry bodies, cuts at many lengths) in a dictionary of
// 1,000 entries that the tool converted, and each is checked (-k),
// converted with the automatic format and as a native dictionary (-c) and
// optimised (-o). What must hold for every one:
// - the check fails (31) and leaves the file's bytes as they were;
// - a conversion that cannot read every record fails and leaves no output;
// - an optimisation either leaves the file as it was or writes one that
//   the tests' own file-format reader reads whole, holding every record
//   that the damage left whole; a loss fails it with a report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../conversion/native_damage.h"
#include "../dictionary_faults/dictionary_walk.h"
#include "dictionary/qarn.h"
#include "tool_run.h"

namespace {

using native_damage::DicBytes;
using native_damage::RecordPlace;

constexpr int kEntries = 1000;
// Entries erased after the import, for the free chain.
constexpr int kErased = 40;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// One damage: what it does to the bytes and what each command answers.
struct DamageRow {
    const char* name;
    std::function<bool(DicBytes&)> damage;  // false: this file cannot take it
    const char* check_says;                 // in -k's output
    int convert_auto;                       // exit code of "-c bad.dic out.txt"
    int convert_native;                     // exit code of "-c bad.dic:qarn out.txt"
    const char* convert_says;               // in the output of both conversions when they fail
    int optimise;                           // exit code of -o
    bool replaced;                          // -o writes a new file (else the file is left as it was)
    const char* optimise_says = "";
};

// The bytes of the sound file, its records and where they lie.
struct Sound {
    std::string bytes;
    std::vector<RecordPlace> places;
    std::map<std::string, std::u16string> translations;  // key -> translation
};

class DamagedFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sound_ = new Sound;
        std::string text;
        for (int i = 0; i < kEntries; ++i)
            text += "w" + std::to_string(10000 + i) + " /// translation of entry " + std::to_string(i) + "\n";
        ToolFolder tool;
        tool.Write("t.txt", text);
        ASSERT_EQ(tool.Run({"-c", "t.txt", "good.dic"}).code, 0);
        // An import in key order leaves no free block: a run of entries is
        // erased, so that the file has a free chain to damage.
        {
            WalkOutcome all = WalkDictionary(Wide(tool.Path("good.dic")).c_str());
            ASSERT_EQ(all.records.size(), static_cast<size_t>(kEntries));
            Qarn q;
            ASSERT_EQ(q.Open(Wide(tool.Path("good.dic")).c_str(), QarnBase::kReadWrite), 0) << q.error();
            for (int i = kEntries / 2; i < kEntries / 2 + kErased; ++i)
                ASSERT_EQ(q.EraseKey(reinterpret_cast<const uint8_t*>(all.records[static_cast<size_t>(i)].key.c_str())), 0);
            q.Close();
        }
        sound_->bytes = tool.Read("good.dic");
        DicBytes d(tool.Path("good.dic"));
        ASSERT_GE(native_damage::FirstFree(d), 0);
        sound_->places = native_damage::RecordPlaces(d);
        WalkOutcome w = WalkDictionary(Wide(tool.Path("good.dic")).c_str());
        ASSERT_EQ(w.error, 0);
        ASSERT_EQ(w.records.size(), static_cast<size_t>(kEntries - kErased));
        for (const WalkedRecord& r : w.records) sound_->translations[r.key] = r.translation;
    }
    static void TearDownTestSuite() { delete sound_; }

    // Writes the damaged copy; false when the damage does not apply.
    bool MakeDamaged(const std::function<bool(DicBytes&)>& damage) {
        tool_.Write("bad.dic", sound_->bytes);
        DicBytes d(tool_.Path("bad.dic"));
        if (!damage(d)) return false;
        if (!d.Save()) return false;
        damaged_ = tool_.Read("bad.dic");
        return damaged_ != sound_->bytes;
    }

    // The records the damage left whole: their bytes, and the bytes before
    // them in their block, are as they were and inside the file. (The
    // count word is not among them: a record stays whole when only its
    // block's length mark is damaged.)
    std::vector<const RecordPlace*> WholeRecords() const {
        std::vector<const RecordPlace*> whole;
        for (const RecordPlace& p : sound_->places) {
            if (p.end > damaged_.size()) continue;
            if (sound_->bytes.compare(p.block_start + 2, p.end - p.block_start - 2, damaged_, p.block_start + 2,
                                      p.end - p.block_start - 2) == 0)
                whole.push_back(&p);
        }
        return whole;
    }

    // The whole records an optimised file lacks or holds changed, "" when none.
    static std::string LostWholeRecords(const WalkOutcome& w, const std::vector<const RecordPlace*>& whole) {
        std::map<std::string, std::u16string> kept;
        for (const WalkedRecord& r : w.records) kept[r.key] = r.translation;
        std::string lost;
        int count = 0;
        for (const RecordPlace* p : whole) {
            auto it = kept.find(p->key);
            if (it != kept.end() && it->second == sound_->translations[p->key]) continue;
            if (++count <= 5) lost += p->key + " ";
        }
        return count ? std::to_string(count) + " lost: " + lost : "";
    }

    void Check(const DamageRow& row) {
        SCOPED_TRACE(row.name);
        ToolResult k = tool_.Run({"-k", "bad.dic"});
        EXPECT_EQ(k.code, 31) << k.out;
        EXPECT_NE(k.out.find(row.check_says), std::string::npos) << k.out;
        EXPECT_TRUE(tool_.Read("bad.dic") == damaged_) << "the check changed the file";

        const char* forms[] = {"bad.dic", "bad.dic:qarn"};
        const int expected[] = {row.convert_auto, row.convert_native};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(forms[i]);
            unlink(tool_.Path("out.txt").c_str());
            ToolResult c = tool_.Run({"-c", forms[i], "out.txt"});
            EXPECT_EQ(c.code, expected[i]) << c.out << c.err;
            if (c.code != 0) {
                EXPECT_NE((c.out + c.err).find(row.convert_says), std::string::npos) << c.out << c.err;
                EXPECT_NE(access(tool_.Path("out.txt").c_str(), F_OK), 0) << "a failed conversion left its output";
            } else {
                // Every entry, none made of the file's other bytes.
                std::string out = tool_.Read("out.txt");
                EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), kEntries - kErased);
            }
        }
        EXPECT_TRUE(tool_.Read("bad.dic") == damaged_) << "a conversion changed its source";

        std::vector<const RecordPlace*> whole = WholeRecords();
        ToolResult o = tool_.Run({"-o", "bad.dic"});
        EXPECT_EQ(o.code, row.optimise) << o.out;
        EXPECT_NE(o.out.find(row.optimise_says), std::string::npos) << o.out;
        std::string after = tool_.Read("bad.dic");
        if (!row.replaced) {
            EXPECT_TRUE(after == damaged_) << "a refused optimisation changed the file";
            return;
        }
        EXPECT_FALSE(after == damaged_);
        WalkOutcome w = WalkDictionary(Wide(tool_.Path("bad.dic")).c_str());
        ASSERT_EQ(w.error, 0) << "the optimised file does not read whole";
        EXPECT_EQ(LostWholeRecords(w, whole), "");
        if (row.optimise != 0) {
            EXPECT_NE(o.out.find("Not every record could be kept"), std::string::npos) << o.out;
        }
        EXPECT_EQ(tool_.Run({"-k", "bad.dic"}).code, 0) << "the optimised file fails its check";
    }

    static Sound* sound_;
    ToolFolder tool_;
    std::string damaged_;
};

Sound* DamagedFiles::sound_ = nullptr;

// The generator: each damage works on the byte image of the sound file.
uint32_t BlockOf(const DicBytes& d, int entry) { return d.Entries(entry + 1).back().block; }
size_t BlockAt(const DicBytes& d, uint32_t block) { return d.data_offset() + size_t{block} * d.block_size(); }
// The nth record of index entry `entry`'s block.
RecordPlace RecordOf(const DicBytes& d, int entry, int nth) {
    uint32_t block = BlockOf(d, entry);
    int seen = 0;
    for (const RecordPlace& p : native_damage::RecordPlaces(d))
        if (p.block == block && seen++ == nth) return p;
    return RecordPlace{};
}
// A data run of two blocks or more that ends the file: its first block.
int64_t LastLongRun(const DicBytes& d) {
    uint32_t total = d.Get(196, 4);
    for (const auto& e : d.Entries(SIZE_MAX)) {
        uint32_t blocks = d.Get(BlockAt(d, e.block), 2) & 0x7FFF;
        if (blocks >= 2 && e.block + blocks == total) return e.block;
    }
    return -1;
}

const char* const kBroken = "error=31 filename=bad.dic";
const char* const kNotOurs = "このシステムの辞書ではありません";

const DamageRow kRows[] = {
    // Header fields: the open refuses, everything else is left alone.
    {"HeaderSizeByte", [](DicBytes& d) { return d.bytes()[150] = 0x05, true; }, "Cannot open : bad.dic : 19", 1, 1,
     kNotOurs, 1, false},
    {"BlockSizeZero", [](DicBytes& d) { return d.Put(146, 0, 2), true; }, "Cannot open : bad.dic : 19", 1, 1, kNotOurs,
     1, false},
    {"OlderGeneration", [](DicBytes& d) { return d.bytes()[141] = 5, true; }, "Cannot open : bad.dic : 6", 1, 1,
     "bad.dic[", 1, false},
    {"TypeMark", [](DicBytes& d) { return d.bytes()[167] = 0x21, true; }, "Cannot open : bad.dic : 28", 1, 1,
     "対応していない辞書の種類です", 1, false},
    {"IndexBlockCountPastTheFile", [](DicBytes& d) { return d.Put(148, 0xFFFF, 2), true; }, "Fatal:", 1, 1, "bad.dic",
     1, false},
    {"DataBlockCountOne", [](DicBytes& d) { return d.Put(196, 1, 4), true; }, "Fatal:", 1, 1, kBroken, 1, false},
    // The records are whole, the count is not: every record is kept.
    {"RecordCountHigher", [](DicBytes& d) { return d.Put(160, d.Get(160, 4) + 5, 4), true; },
     "Fatal:レコード数が一致していません", 1, 1, kBroken, 1, true, "960 kept, 965 counted by the header"},
    // Index entries. Entries that trade places still lead to every record:
    // a conversion reads them all (in the order the index gives).
    {"IndexKeysSwapped", [](DicBytes& d) { return native_damage::SwapIndexKeys(d.path()) && d.Reload(); },
     "インデックスの順序が不正です", 0, 0, "", 1, false},
    {"IndexEntryNamesAnothersBlock", [](DicBytes& d) { return native_damage::UseBlockTwice(d.path()) && d.Reload(); },
     "使用ﾌﾞﾛｯｸが重複しています", 1, 1, kBroken, 1, false},
    {"ZeroedIndex",
     [](DicBytes& d) {
         std::fill(d.bytes().begin() + static_cast<long>(d.index_offset()),
                   d.bytes().begin() + static_cast<long>(d.data_offset()), '\0');
         return true;
     },
     "リンクされていないデータブロックです", 1, 1, kBroken, 1, false},
    // Data blocks, records and count words.
    {"RecordLengthPastItsBlock", [](DicBytes& d) { return d.Put(RecordOf(d, 1, 0).head, 0xFFF0, 2), true; },
     "レコードが壊れています", 1, 1, kBroken, 1, true},
    {"RecordLengthInTheMiddle",
     [](DicBytes& d) {
         RecordPlace p = RecordOf(d, 2, 3);
         return d.Put(p.head, static_cast<uint32_t>(p.end - p.head + 7), 2), true;
     },
     "Fatal:", 1, 1, kBroken, 1, true},
    {"FirstRecordLengthZero", [](DicBytes& d) { return d.Put(RecordOf(d, 1, 0).head, 0, 2), true; },
     "インデックスが空のデータブロックを示しています", 1, 1, kBroken, 1, true},
    {"LongMarkOnANormalBlock",
     [](DicBytes& d) {
         size_t at = BlockAt(d, BlockOf(d, 1));
         return d.Put(at, d.Get(at, 2) | 0x8000, 2), true;
     },
     "Fatal:", 1, 1, kBroken, 0, true},
    {"LastBlockOfARunCut",
     [](DicBytes& d) {
         if (LastLongRun(d) < 0) return false;
         d.bytes().resize(d.bytes().size() - d.block_size());
         return true;
     },
     "データブロック数がファイルを超えています", 1, 1, "error=", 1, true},
    // The free chain: the records are whole and convert; the check and the
    // optimisation's own check refuse.
    {"FreeChainIntoAUsedBlock",
     [](DicBytes& d) { return native_damage::FreeChainIntoUsedBlock(d.path()) && d.Reload(); }, "空きブロックが", 0, 0,
     "", 1, false},
    {"FreeChainLoops", [](DicBytes& d) { return native_damage::FreeChainLoops(d.path()) && d.Reload(); },
     "空きブロックが不正なブロックを示しています", 0, 0, "", 1, false},
    {"FreeChainLost", [](DicBytes& d) { return native_damage::FreeChainLost(d.path()) && d.Reload(); },
     "リンクされていない空きブロックです", 0, 0, "", 1, false},
    // Entry bodies: the entry is named, counted as defected, never cut short.
    {"BodyNotBocu1",
     [](DicBytes& d) {
         RecordPlace p = RecordOf(d, 1, 2);
         d.bytes()[p.body + p.body_length / 2] = static_cast<char>(0xFB);
         d.bytes()[p.body + p.body_length / 2 + 1] = 0x07;
         return true;
     },
     "エントリーが壊れています", 1, 1, "Defected=1", 1, true, "のエントリーが壊れています"},
    {"FieldLengthPastItsRecord",
     [](DicBytes& d) {
         RecordPlace p = RecordOf(d, 1, 2);
         d.bytes()[p.head + 3] = static_cast<char>(d.bytes()[p.head + 3] | 0x10);
         const char tail[] = {0x00, 0x14, static_cast<char>(0xF0), 0x7F};
         d.bytes().replace(p.end - 4, 4, tail, 4);
         return true;
     },
     "エントリーが壊れています", 1, 1, "Defected=1", 1, true, "のエントリーが壊れています"},
};

TEST_F(DamagedFiles, EachDamageIsReportedAndWholeRecordsAreKept) {
    for (const DamageRow& row : kRows) {
        ASSERT_TRUE(MakeDamaged(row.damage)) << row.name;
        Check(row);
    }
}

// A file cut at many lengths (after the first bytes of its banner, which
// tell a cut dictionary from a text): inside the header, in front of and inside
// the index, at and inside data blocks. The check fails, the file stays as
// it was, a native conversion fails without output, the automatic format
// never turns the cut dictionary into text, and an optimisation keeps
// every record that lies wholly before the cut or leaves the file alone.
TEST_F(DamagedFiles, ACutFileIsNeverTakenForSoundOrForText) {
    const size_t size = sound_->bytes.size();
    tool_.Write("probe.dic", sound_->bytes);
    DicBytes probe(tool_.Path("probe.dic"));
    const size_t index = probe.index_offset(), data = probe.data_offset(), bs = probe.block_size();
    const size_t lengths[] = {40,
                              100,
                              167,
                              168,
                              500,
                              1023,
                              1024,
                              index + 3,
                              data - 1,
                              data,
                              data + 1,
                              data + bs,
                              data + 3 * bs + 17,
                              size / 2,
                              size - bs,
                              size - bs / 2,
                              size - 1};
    int optimised = 0;
    for (size_t length : lengths) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        ASSERT_TRUE(MakeDamaged([length](DicBytes& d) { return d.bytes().resize(length), true; }));
        ToolResult k = tool_.Run({"-k", "bad.dic"});
        EXPECT_EQ(k.code, 31) << k.out;
        EXPECT_TRUE(tool_.Read("bad.dic") == damaged_);

        unlink(tool_.Path("out.txt").c_str());
        ToolResult native = tool_.Run({"-c", "bad.dic:qarn", "out.txt"});
        EXPECT_EQ(native.code, 1) << native.out << native.err;
        EXPECT_NE(access(tool_.Path("out.txt").c_str(), F_OK), 0);
        ToolResult any = tool_.Run({"-c", "bad.dic", "out.txt"});
        EXPECT_EQ(any.code, 1) << any.out << any.err;
        EXPECT_NE(access(tool_.Path("out.txt").c_str(), F_OK), 0);

        std::vector<const RecordPlace*> whole = WholeRecords();
        ToolResult o = tool_.Run({"-o", "bad.dic"});
        EXPECT_EQ(o.code, 1) << o.out;
        std::string after = tool_.Read("bad.dic");
        if (after == damaged_) continue;
        ++optimised;
        WalkOutcome w = WalkDictionary(Wide(tool_.Path("bad.dic")).c_str());
        ASSERT_EQ(w.error, 0);
        EXPECT_EQ(LostWholeRecords(w, whole), "");
        EXPECT_NE(o.out.find("Not every record could be kept"), std::string::npos) << o.out;
    }
    // Cuts at a block boundary of the last run leave a file the optimisation
    // takes on; the others are refused by its link check.
    EXPECT_GT(optimised, 0);
    std::printf("Cut lengths: %zu, %d optimised\n", std::size(lengths), optimised);
}

}  // namespace

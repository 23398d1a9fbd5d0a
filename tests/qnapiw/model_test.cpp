// The legacy engine against a std::map, one run per generation: random
// records, updates, erasures, renames, attribute and level changes, then a
// reopen; and the block rules each generation keeps on the way (splits of
// generations 2 and 3, growing, dividing and huge records of generation 4,
// freed blocks, the free chain).
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <random>
#include <set>

#include "engine/block_records.h"
#include "foundation/file_io.h"
#include "legacy_image.h"
#include "legacy_test_util.h"

using namespace qnapiw;
namespace li = legacy_image;

namespace {

// An empty dictionary of the generation: generation 4 as the create call
// makes it, 2 and 3 from the image writer (one block, room for entries).
std::string MakeEmpty(const TempFolder& dir, int generation, uint16_t unit_field = 0) {
    std::string path = dir.File(("g" + std::to_string(generation) + ".dic").c_str());
    if (generation == 4) {
        Qarn q;
        EXPECT_EQ(q.Create(path, "", 0), 0);
        return path;
    }
    li::Layout l;
    l.version = generation == 3 ? 0x0300 : 0x0200;
    l.unit_field = unit_field ? unit_field : (generation == 3 ? 16 : 1024);
    l.blocks.push_back({{{"m", li::Plain(0, "seed")}}, 1, false, 0});
    l.index_room = 16000;
    WriteAll(path, li::Build(l));
    return path;
}

// The free chain of a closed file: every link ascends and the last is -1.
void ExpectAscendingFreeChain(const std::string& path) {
    std::vector<uint8_t> f = ReadAll(path);
    ASSERT_GE(f.size(), 256u);
    uint16_t version = static_cast<uint16_t>(li::Get16(f, 140));
    bool gen4 = version >> 8 == 4;
    uint32_t unit = (version >> 8) == 3 ? li::Get16(f, 146) * 16 : li::Get16(f, 146);
    size_t data = gen4 ? 256 + li::Get32(f, 182) + li::Get16(f, 148) * size_t{unit} : 256 + li::Get16(f, 152);
    int64_t at = gen4 ? static_cast<int32_t>(li::Get32(f, 186)) : static_cast<int16_t>(li::Get16(f, 154));
    int64_t last = -1;
    size_t links = 0;
    while (at >= 0 && !(!gen4 && at == 0xFFFF)) {
        ASSERT_GT(at, last);
        size_t off = data + static_cast<size_t>(at) * unit;
        ASSERT_LE(off + 6, f.size());
        EXPECT_EQ(li::Get16(f, off), 0u);
        last = at;
        at = static_cast<int32_t>(li::Get32(f, off + 2));
        if (!gen4) at = at & 0xFFFF;
        ++links;
    }
    EXPECT_TRUE(at == -1 || at == 0xFFFF);
    SCOPED_TRACE(links);
}

struct Model {
    std::map<std::string, Japa> words;
};

void ExpectSame(Qarn& q, const Model& m) {
    std::vector<std::pair<std::string, std::string>> want;
    for (const auto& [w, j] : m.words) want.emplace_back(w, j.translation);
    ASSERT_EQ(AllWords(q), want);
    ASSERT_EQ(q.WordCount(), m.words.size());
    for (const auto& [w, j] : m.words) {
        Japa got;
        ASSERT_EQ(q.Find(w, &got), 1) << w;
        ASSERT_EQ(got, j) << w;
    }
}

void RunModel(int generation, uint32_t seed) {
    TempFolder dir;
    std::string path = MakeEmpty(dir, generation);
    Model m;
    Japa seed_entry;
    seed_entry.attribute = 0;
    seed_entry.translation = "seed";
    if (generation != 4) m.words["m"] = seed_entry;
    std::mt19937 rng(seed);
    auto word = [&] {
        static const char kLetters[] = "abcde";
        std::string w(1 + rng() % 10, 'a');
        for (char& c : w) c = kLetters[rng() % 5];
        return w;
    };
    auto entry = [&] {
        Japa j;
        j.attribute = static_cast<uint8_t>(rng() % 16);
        size_t n = rng() % 8 == 0 ? 120 + rng() % 150 : rng() % 40;
        j.translation.assign(n, static_cast<char>('A' + rng() % 26));
        if (generation != 2 && rng() % 4 == 0) j.example = "ex " + word();
        if (generation == 4 && rng() % 60 == 0) j.translation.assign(66000 + rng() % 9000, 'H');  // a huge record
        if (generation == 4 && rng() % 40 == 0) j.example.assign(1500 + rng() % 3000, 'e');      // compressed
        return j;
    };
    {
        Qarn q;
        ASSERT_EQ(q.Open(path), 0) << q.ErrorCode();
        if (generation == 4 && seed % 2) q.SetFastMode(true);
        // Long fields compressed, as the exported calls open dictionaries.
        if (generation == 4) q.set_record_options(q.record_options() | kOptTypeBit | kOptCompress | kOptCompressWanted);
        for (int step = 0; step < 2500; ++step) {
            int op = static_cast<int>(rng() % 10);
            std::string w = word();
            if (op < 5) {
                Japa j = entry();
                ASSERT_EQ(q.Record(w, &j), 0) << step << " error " << q.ErrorCode();
                m.words[w] = j;
            } else if (op < 7) {
                ASSERT_EQ(q.Erase(w), 0);
                m.words.erase(w);
            } else if (op == 7 && !m.words.empty()) {
                auto it = m.words.begin();
                std::advance(it, static_cast<long>(rng() % m.words.size()));
                std::string from = it->first, to = word();
                int rc = q.Rename(from, to);
                if (from == to) {
                    EXPECT_EQ(rc, 0);
                } else if (m.words.count(to)) {
                    // The new headword is taken: refused, nothing changes.
                    EXPECT_EQ(rc, -1);
                    EXPECT_EQ(q.ErrorCode(), 99);
                } else {
                    ASSERT_EQ(rc, 0) << q.ErrorCode();
                    m.words[to] = m.words[from];
                    m.words.erase(from);
                }
            } else if (op == 8) {
                int rc = q.SetAttrBits(w, 0x20, 0x20);
                auto it = m.words.find(w);
                EXPECT_EQ(rc, it == m.words.end() ? 0 : 1);
                if (it != m.words.end()) it->second.attribute |= 0x20;
            } else {
                int rc = q.AddLevel(w, 3, 5, 15);
                auto it = m.words.find(w);
                EXPECT_EQ(rc, it == m.words.end() ? 0 : 1);
                if (it != m.words.end()) {
                    int level = std::max(std::min((it->second.attribute & 0x0F) + 3, 15), 5);
                    it->second.attribute = static_cast<uint8_t>((it->second.attribute & 0xF0) | level);
                }
            }
            if (step % 500 == 499) ExpectSame(q, m);
        }
        ExpectSame(q, m);
        if (generation == 4) {
            size_t huge = 0;
            for (const auto& [w, j] : m.words) huge += j.translation.size() >= 65281;
            EXPECT_GT(huge, 0u);
        }
    }
    ExpectAscendingFreeChain(path);
    Qarn again;
    ASSERT_EQ(again.OpenReadOnly(path), 0) << again.ErrorCode();
    ExpectSame(again, m);
}

// Bytes the records of index entry e's block take (end mark included).
uint32_t UsedBytes(Qarn& q, int e) {
    q.data()->Load(q.index()->value(e));
    BlockEditor ed(q.data()->image(), q.data()->image_size(), q.data()->start());
    return static_cast<uint32_t>(ed.End() + 2);
}

}  // namespace

class LegacyModel : public ::testing::TestWithParam<std::pair<int, uint32_t>> {};

TEST_P(LegacyModel, AgreesWithAMap) { RunModel(GetParam().first, GetParam().second); }

INSTANTIATE_TEST_SUITE_P(Generations, LegacyModel,
                         ::testing::Values(std::pair{2, 1u}, std::pair{3, 2u}, std::pair{4, 3u}, std::pair{4, 4u}),
                         [](const auto& info) {
                             return "gen" + std::to_string(info.param.first) + "_seed" + std::to_string(info.param.second);
                         });

TEST(LegacyBlocks, LevelChangesStayInRange) {
    TempFolder dir;
    Qarn q;
    ASSERT_EQ(q.Create(dir.File("lv.dic"), "", 0), 0);
    Japa a = Entry("a", 14), b = Entry("b", 2);
    ASSERT_EQ(q.Record("high", &a), 0);
    ASSERT_EQ(q.Record("low", &b), 0);
    EXPECT_EQ(q.AddLevel("high", 3, 0, 15), 1);
    EXPECT_EQ(q.AddLevel("low", 0, 5, 15), 1);
    EXPECT_EQ(q.AddLevel("absent", 1, 0, 15), 0);
    Japa j;
    ASSERT_EQ(q.Find("high", &j), 1);
    EXPECT_EQ(j.attribute & 0x0F, 15);
    ASSERT_EQ(q.Find("low", &j), 1);
    EXPECT_EQ(j.attribute & 0x0F, 5);
}

TEST(LegacyBlocks, Generation3SplitsIntoBlocksOfAtMost80Percent) {
    TempFolder dir;
    std::string path = MakeEmpty(dir, 3);
    Qarn q;
    ASSERT_EQ(q.Open(path), 0);
    // Fill the one block until a record no longer fits.
    int n = 0;
    while (q.index()->count() == 1) {
        char w[16];
        snprintf(w, sizeof w, "k%03d", n++);
        Japa e = Entry(std::string(20, 'v'));
        ASSERT_EQ(q.Record(w, &e), 0);
    }
    uint32_t limit = q.data()->unit() * 80 / 100;
    ASSERT_GE(q.index()->count(), 2);
    for (int e = 0; e < q.index()->count(); ++e) EXPECT_LE(UsedBytes(q, e), limit) << e;
    // The old block's unit is free again (the new blocks came after it or
    // took freed units), and every word is still there.
    EXPECT_EQ(q.WordCount(), static_cast<uint32_t>(n + 1));
    std::set<uint32_t> units;
    for (int e = 0; e < q.index()->count(); ++e) units.insert(q.data()->UnitOf(q.index()->value(e)));
    EXPECT_EQ(units.count(0), 0u);
    q.Close();
    ExpectAscendingFreeChain(path);
}

TEST(LegacyBlocks, ErasingABlocksLastRecordFreesIt) {
    TempFolder dir;
    std::string path = MakeEmpty(dir, 3);
    Qarn q;
    ASSERT_EQ(q.Open(path), 0);
    for (int i = 0; i < 40; ++i) {
        char w[16];
        snprintf(w, sizeof w, "k%03d", i);
        Japa e = Entry(std::string(20, 'v'));
        ASSERT_EQ(q.Record(w, &e), 0);
    }
    int blocks = q.index()->count();
    ASSERT_GE(blocks, 3);
    // Every word of the last block goes.
    uint32_t last_unit = q.data()->UnitOf(q.index()->value(blocks - 1));
    std::string first_key = q.index()->key(blocks - 1);
    std::vector<std::string> gone;
    for (const auto& [w, t] : AllWords(q))
        if (w >= first_key) gone.push_back(w);
    for (const std::string& w : gone) ASSERT_EQ(q.Erase(w), 0);
    EXPECT_EQ(q.index()->count(), blocks - 1);
    EXPECT_EQ(q.data()->FreeHead() >= 0, true);
    q.Close();
    std::vector<uint8_t> f = ReadAll(path);
    size_t data = 256 + li::Get16(f, 152);
    // The freed unit is on the chain.
    bool linked = false;
    for (int32_t at = static_cast<int16_t>(li::Get16(f, 154)); at >= 0 && at != 0xFFFF;
         at = static_cast<int32_t>(li::Get32(f, data + size_t(at) * 256 + 2) & 0xFFFF))
        linked |= static_cast<uint32_t>(at) == last_unit;
    EXPECT_TRUE(linked);
}

TEST(LegacyBlocks, Generation4GrowsDividesAndKeepsHugeRecords) {
    TempFolder dir;
    std::string path = dir.File("g4.dic");
    Qarn q;
    ASSERT_EQ(q.Create(path, "", 0), 0);
    Japa e = Entry(std::string(100, 'v'));
    ASSERT_EQ(q.Record("a000", &e), 0);
    // The first record makes a one-unit block and the index area grows by
    // four units.
    EXPECT_EQ(q.index()->count(), 1);
    EXPECT_EQ(q.index()->area_size(), 4u * 256);
    ASSERT_EQ(q.Record("a001", &e), 0);
    ASSERT_EQ(q.Record("a002", &e), 0);  // no longer fits one unit: grows
    q.data()->Load(q.index()->value(0));
    EXPECT_EQ(q.index()->count(), 1);
    EXPECT_EQ(static_cast<qnapiw::HQarnData*>(q.data())->loaded_span(), 2u);
    // Many small records: blocks of several units divide.
    for (int i = 3; i < 2000; ++i) {
        char w[16];
        snprintf(w, sizeof w, "a%03d", i);
        Japa s = Entry("s");
        ASSERT_EQ(q.Record(w, &s), 0);
    }
    EXPECT_GT(q.index()->count(), 3);
    // A 70,000-byte translation lands in a huge-record block of its own.
    Japa big = Entry(std::string(70000, 'H'));
    ASSERT_EQ(q.Record("a0500x", &big), 0);
    ASSERT_EQ(q.Position("a0500x"), 1);
    q.data()->Load(q.index()->value(q.find_position().entry));
    EXPECT_TRUE(q.data()->huge());
    EXPECT_EQ(q.index()->key(q.find_position().entry), "a0500x");
    q.Close();
    ExpectAscendingFreeChain(path);
    Qarn r;
    ASSERT_EQ(r.OpenReadOnly(path), 0);
    Japa got;
    ASSERT_EQ(r.Find("a0500x", &got), 1);
    EXPECT_EQ(got.translation, big.translation);
    ASSERT_EQ(r.Find("a1999", &got), 1);
    EXPECT_EQ(r.WordCount(), 2001u);
}

TEST(LegacyBlocks, RecordsPastSixteenBitLengthsAreRefusedBelowGeneration4) {
    TempFolder dir;
    // Generation 3 with units of 64 KiB: a unit could hold the record, its
    // 16-bit length could not.
    std::string path = MakeEmpty(dir, 3, 4096);
    Qarn q;
    ASSERT_EQ(q.Open(path), 0);
    Japa big = Entry(std::string(65536, 'x'));
    EXPECT_EQ(q.Record("big", &big), -1);
    EXPECT_EQ(q.ErrorCode(), 29);
    Japa fits = Entry(std::string(40000, 'x'));
    EXPECT_EQ(q.Record("fits", &fits), 0);
    EXPECT_EQ(q.Find("big", nullptr), 0);
}

TEST(LegacyBlocks, AFailedRenameLosesNothing) {
    TempFolder dir;
    std::string path = dir.File("rename.dic");
    Qarn q;
    ASSERT_EQ(q.Create(path, "", 0), 0);
    Japa a = Entry("first"), b = Entry("second");
    ASSERT_EQ(q.Record("alpha", &a), 0);
    ASSERT_EQ(q.Record("beta", &b), 0);
    // Onto a word that exists: refused, both stay as they were.
    EXPECT_EQ(q.Rename("alpha", "beta"), -1);
    Japa got;
    ASSERT_EQ(q.Find("alpha", &got), 1);
    EXPECT_EQ(got.translation, "first");
    ASSERT_EQ(q.Find("beta", &got), 1);
    EXPECT_EQ(got.translation, "second");
    // The add of the new word fails: the old word is still there.
    FaultInjectingFileIo faults;
    {
        ScopedFileIo scoped(&faults);
        faults.Arm(FileOp::Write, 1, ENOSPC, true);
        EXPECT_EQ(q.Rename("alpha", "gamma"), -1);
        faults.Disarm();
    }
    ASSERT_EQ(q.Find("alpha", &got), 1);
    EXPECT_EQ(got.translation, "first");
}

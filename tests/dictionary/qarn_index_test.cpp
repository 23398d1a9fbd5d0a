/*
 * Tests HQarnIndex, an ordered table of block numbers and keys stored behind a file's 1024-byte
 * header, on real files in a temporary folder. IndexFile builds the header and the area; a test
 * then opens an index over them, changes it and compares it with expected bytes, a plain vector or
 * a linear scan. The file buffer and the index report into the one error field of IndexFile. The
 * long random tests run once with every page in memory and once with a tiny working set, and the
 * answers must be right both times.
 */
#include "dictionary/qarn_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "dic_test_util.h"
#include "dictionary/dic_bytes.h"
#include "dictionary/dic_header.h"
#include "dictionary/file_buf.h"

namespace {

// A dictionary file with a header, an index area of `index_blocks` blocks
// holding `index` (zero-filled behind) and `data_blocks` zero blocks.
class IndexFile {
public:
    // The area is cut or zero-filled to index_blocks * 1024 bytes. With write_data false the
    // header still claims the data blocks but the file leaves them out: 0x20000 blocks would
    // otherwise mean 128 MiB of zeros.
    IndexFile(const std::vector<uint8_t>& index, uint16_t index_blocks, uint32_t data_blocks, bool wide,
              uint32_t entries, bool write_data = true) {
        header.MakeNew(0x08, 1);
        header.Set16(DicHeader::kIndexBlocks, index_blocks);
        header.Set32(DicHeader::kDataBlocks, data_blocks);
        header.Set32(DicHeader::kIndexEntries, entries);
        header.bytes()[DicHeader::kIndexWidth] = wide ? 1 : 0;
        // The header is copied here, so its fields have to be set before; later changes to the
        // member do not reach the file by themselves.
        std::vector<uint8_t> bytes(header.bytes(), header.bytes() + 1024);
        std::vector<uint8_t> area(size_t(index_blocks) * 1024, 0);
        std::copy(index.begin(), index.begin() + std::min(index.size(), area.size()), area.begin());
        bytes.insert(bytes.end(), area.begin(), area.end());
        if (write_data) bytes.resize(bytes.size() + size_t(data_blocks) * 1024, 0);
        Rewrite(bytes);
    }
    // Replaces the whole file under the same name. The caller supplies the header bytes too, since
    // the header member is not written here.
    void Rewrite(const std::vector<uint8_t>& bytes) {
        file.Close();
        file.Create(dir.File16("i.dic").c_str());
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    // Reads from 1024, where the area starts as long as no move has shifted it. The buffer starts
    // as zeros, so bytes that the file does not hold read as zero.
    std::vector<uint8_t> AreaBytes(size_t n) {
        std::vector<uint8_t> v(n);
        file.Seek(1024);
        file.Read(v.data(), static_cast<uint32_t>(n));
        return v;
    }
    TempFolder dir;
    // Declared before the file, which takes its address on construction.
    int error = 0;
    FileBuf file{&error};
    DicHeader header;
};

// The working set of the indexes made in its scope.
class ScopedIndexBudget {
public:
    // Must be declared before the index it is meant for. The old budget comes back when the scope
    // ends, also when a failed ASSERT returns early.
    explicit ScopedIndexBudget(size_t bytes) : old_(IndexPages::ResidentBudget()) {
        IndexPages::SetResidentBudget(bytes);
    }
    ~ScopedIndexBudget() { IndexPages::SetResidentBudget(old_); }

private:
    size_t old_;
};

// Builds the 16-bit form: the block number with its low byte first, then the key and its NUL, so
// {1, "d"} gives 01 00 64 00. The keys are copied before the return, so a pointer into a temporary
// string will do.
std::vector<uint8_t> Entries16(std::initializer_list<std::pair<uint16_t, const char*>> entries) {
    std::vector<uint8_t> v;
    for (auto [block, key] : entries) {
        v.push_back(static_cast<uint8_t>(block));
        v.push_back(static_cast<uint8_t>(block >> 8));
        v.insert(v.end(), key, key + std::strlen(key) + 1);
    }
    return v;
}

// A key below the first entry also answers entry 0: "a" sorts before "b" and still gives 0, as "c"
// does from between "b" and "d".
TEST(QarnIndex, FindAnswersTheLastEntryNotAboveTheKey) {
    IndexFile f(Entries16({{0, "b"}, {1, "d"}, {2, "f"}}), 1, 3, false, 3);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    ASSERT_EQ(index.Count(), 3);
    struct {
        const char* key;
        int entry;
    } cases[] = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 1}, {"e", 1}, {"f", 2}, {"z", 2}};
    for (auto c : cases) EXPECT_EQ(index.Find(K(c.key)), c.entry) << c.key;
}

TEST(QarnIndex, FindAgreesWithAnOrderedSearchInAnyLookupOrder) {
    // Lookups in ascending order (which reuse the last answer), in random
    // order, and after entries were inserted before the last answer.
    IndexFile f({0, 0, 0, 0}, 16, 0, false, 0);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    std::vector<std::string> keys;
    // The keys run from k1000 to k1995 in steps of 5. All have four digits, so their text order is
    // their numeric order.
    for (int i = 0; i < 200; ++i) keys.push_back("k" + std::to_string(1000 + 5 * i));
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(index.Insert(static_cast<int>(i), 16 + i, K(keys[i].c_str())), 0);
    auto expect = [&](const std::string& probe) {
        auto after = std::upper_bound(keys.begin(), keys.end(), probe);
        // The last entry not above the probe is the one before upper_bound, and a probe below
        // every key is raised to 0. k1007 lies between k1005 and k1010 and gives entry 1.
        int want = after == keys.begin() ? 0 : static_cast<int>(after - keys.begin()) - 1;
        ASSERT_EQ(index.Find(K(probe.c_str())), want) << probe;
    };
    std::vector<std::string> probes = {"a", "z"};
    // Keys compare as text, so k990 to k999 sort above k1995 and expect the last entry.
    for (int v = 990; v < 2010; ++v) probes.push_back("k" + std::to_string(v));
    for (const auto& p : probes) expect(p);
    std::mt19937 rng(3);
    std::shuffle(probes.begin(), probes.end(), rng);
    for (const auto& p : probes) expect(p);
    for (int i = 0; i < 20; ++i) {
        // The numbers are 1002, 1037, 1072 and so on. They leave a remainder of 2 when divided by
        // 5, so none is in the table yet; k1002 goes in at entry 1 and shifts all entries behind
        // it.
        std::string key = "k" + std::to_string(1002 + 5 * i * 7);
        auto at = std::lower_bound(keys.begin(), keys.end(), key);
        // The position is taken from the iterator before keys.insert, which invalidates it.
        ASSERT_EQ(index.Insert(static_cast<int>(at - keys.begin()), 900 + i, K(key.c_str())), 0);
        keys.insert(at, key);
        for (int v = 990; v < 2010; v += 3) expect("k" + std::to_string(v));
    }
}

TEST(QarnIndex, EmptyAreaAndZeroEntryHeader) {
    IndexFile f({0, 0, 0, 0}, 1, 0, false, 0);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    EXPECT_EQ(index.Count(), 0);
    // Find answers 0 even with no entries, so its result is only an entry number when Count is
    // above 0.
    EXPECT_EQ(index.Find(K("x")), 0);
}

TEST(QarnIndex, EntryFormsOnDisk) {
    // 16-bit form while every block number fits, the 32-bit form once one
    // exceeds 0xFFFF, and back.
    IndexFile f({}, 1, 0x20000, false, 0, false);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    ASSERT_EQ(index.Insert(0, 0x0102, K("apple")), 0);
    ASSERT_EQ(index.Insert(1, 0x0003, K("b")), 0);
    ASSERT_EQ(index.Write(), 0);
    EXPECT_FALSE(index.NeedsWideNumbers());
    // Block 0x0102 is stored as 02 01, then "apple" and its NUL, then 03 00, "b" and its NUL.
    // Zeros follow the last entry.
    EXPECT_EQ(Hex(f.AreaBytes(16)), "02016170706c650003006200" "00000000");
    index.SetBlock(1, 0x10004);
    EXPECT_TRUE(index.NeedsWideNumbers());
    ASSERT_EQ(index.Write(), 0);
    // One number above 0xFFFF widens every entry: 0x0102 now takes the four bytes 02 01 00 00,
    // although it would fit in two.
    EXPECT_EQ(Hex(f.AreaBytes(20)), "02010000617070" "6c6500" "04000100" "6200" "00000000");
    index.SetBlock(1, 0x0004);
    ASSERT_EQ(index.Write(), 0);
    EXPECT_EQ(Hex(f.AreaBytes(12)), "0201617070" "6c6500" "04006200");
}

TEST(QarnIndex, ReadsThe32BitForm) {
    // 02 00 01 00 is block 0x10002 with key "a", and 03 00 00 00 is block 3 with key "b". The file
    // claims 0x10003 data blocks, which makes 0x10002 the highest number it can hold.
    std::vector<uint8_t> area = Unhex("0200010061000300000062000000");
    IndexFile f(area, 1, 0x10003, true, 2, false);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    ASSERT_EQ(index.Count(), 2);
    EXPECT_EQ(index.Block(0), 0x10002u);
    EXPECT_EQ(index.Block(1), 3u);
    EXPECT_STREQ(reinterpret_cast<const char*>(index.Key(1)), "b");
}

TEST(QarnIndex, SpilledPagesComeBackWholeAndWriteTheSameArea) {
    // The same changes with every page in memory and with a working set of
    // a few pages: both answer as the model at every step, write the same
    // area, load it back whole, and change it again.
    std::vector<uint8_t> areas[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "a few pages in memory" : "every page in memory");
        ScopedIndexBudget budget(round ? 1 : IndexPages::kUnbounded);
        IndexFile f({0, 0, 0, 0}, 512, 70000, false, 0, false);
        HQarnIndex index(&f.error, &f.file);
        ASSERT_EQ(index.Open(&f.header), 0);
        std::vector<std::pair<std::string, uint32_t>> model;
        // Both rounds use the same seed and must draw from it equally often. A draw made in one
        // round only would change the keys after it and make the final areas differ.
        std::mt19937 rng(3);
        auto random_key = [&] {
            std::string key;
            for (int n = 6 + static_cast<int>(rng() % 9); n > 0; --n) key += static_cast<char>('a' + rng() % 26);
            return key;
        };
        auto expect_model = [&](HQarnIndex& ix) {
            ASSERT_EQ(ix.Count(), static_cast<int>(model.size()));
            for (int i = 0; i < ix.Count(); ++i) {
                ASSERT_EQ(reinterpret_cast<const char*>(ix.Key(i)), model[static_cast<size_t>(i)].first) << i;
                ASSERT_EQ(ix.Block(i), model[static_cast<size_t>(i)].second) << i;
            }
            for (int probe = 0; probe < 200 && !model.empty(); ++probe) {
                std::string key = random_key();
                // The highest possible block number makes the search land behind an entry with
                // this very key. The insert step below uses 0 instead, to land on such an entry.
                auto it = std::upper_bound(model.begin(), model.end(), std::make_pair(key, ~0u));
                int want = it == model.begin() ? 0 : static_cast<int>(it - model.begin()) - 1;
                ASSERT_EQ(ix.Find(K(key.c_str())), want) << key;
                size_t at = rng() % model.size();
                // Each block number is handed out once, so exactly one entry can be the right
                // answer.
                ASSERT_EQ(ix.FindBlock(model[at].second), static_cast<int>(at));
            }
        };
        uint32_t next_block = 0;
        for (int step = 0; step < 12000; ++step) {
            unsigned op = rng() % 10;
            size_t at = model.empty() ? 0 : rng() % model.size();
            // Below 100 entries each step tries an insert, so the deletions cannot empty the
            // index.
            if (model.size() < 100 || op < 6) {
                std::string key = random_key();
                auto it = std::lower_bound(model.begin(), model.end(), std::make_pair(key, 0u));
                if (it != model.end() && it->first == key) continue;
                int where = static_cast<int>(it - model.begin());
                ASSERT_EQ(index.Insert(where, next_block, K(key.c_str())), 0);
                model.insert(it, {key, next_block++});
            } else if (op < 8) {
                ASSERT_EQ(index.Delete(static_cast<int>(at)), 0);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            } else if (op < 9) {
                // A longer key that keeps the order.
                std::string key = model[at].first + "a";
                // A rename that would reach or pass the next key is skipped, because the index
                // must stay in ascending key order for Find to work.
                if (at + 1 < model.size() && key >= model[at + 1].first) continue;
                ASSERT_EQ(index.SetKey(static_cast<int>(at), K(key.c_str())), 0);
                model[at].first = key;
            } else {
                index.SetBlock(static_cast<int>(at), next_block);
                model[at].second = next_block++;
            }
            if (step % 2000 == 1999) expect_model(index);
        }
        EXPECT_EQ(index.spilling(), round == 1);
        ASSERT_EQ(index.Write(), 0);
        HQarnIndex again(&f.error, &f.file);
        ASSERT_EQ(again.Open(&f.header), 0);
        // Pages as loaded are read from the area again, not spilled...
        EXPECT_FALSE(again.spilling());
        expect_model(again);
        // ...until the index changes, before the area is written over.
        ASSERT_EQ(again.Delete(0), 0);
        model.erase(model.begin());
        // Sixteen z's sort above every random key, which starts with 6 to 14 letters and grows
        // only by added a's, so appending at the end keeps the order.
        ASSERT_EQ(again.Insert(static_cast<int>(model.size()), next_block, K("zzzzzzzzzzzzzzzz")), 0);
        model.push_back({"zzzzzzzzzzzzzzzz", next_block++});
        EXPECT_EQ(again.spilling(), round == 1);
        ASSERT_EQ(again.Write(), 0);
        expect_model(again);
        areas[round] = f.AreaBytes(512 * 1024);
    }
    // How many pages stay in memory must not change a single byte of what is written.
    EXPECT_TRUE(areas[0] == areas[1]);
}

// The first entry takes 2 + 1000 + 1 = 1003 bytes of the 1024. Another 2 + 20 + 1 = 23 would make
// 1026, so the insert is refused and the count stays 1.
TEST(QarnIndex, InsertThatDoesNotFitIsError3AndChangesNothing) {
    IndexFile f({}, 1, 1, false, 0);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    std::string key(1000, 'a');
    ASSERT_EQ(index.Insert(0, 0, K(key.c_str())), 0);
    std::string other(20, 'b');
    EXPECT_EQ(index.Insert(1, 0, K(other.c_str())), -1);
    EXPECT_EQ(f.error, 3);
    EXPECT_EQ(index.Count(), 1);
    // This entry would take 1023 bytes and is refused as well, so fitting into the 1024 bytes is
    // not enough on its own. The old key must survive the refusal.
    EXPECT_EQ(index.SetKey(0, K(std::string(1020, 'c').c_str())), -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(index.Key(0)), key.c_str());
}

TEST(QarnIndex, DamagedAreasAreBoundedOrRefused) {
    // The header claims 2 entries in every case, yet the last case holds a single one and Count
    // answers 1: the area decides, not the header's number. A refused area leaves the index empty.
    struct Case {
        std::vector<uint8_t> area;
        uint32_t data_blocks;
        int result;
        int count;
    } cases[] = {
        {Entries16({{0, "a"}, {7, "b"}}), 3, -1, 0},                       // block past the data area
        {Entries16({{0, std::string(1025, 'k').c_str()}}), 3, -1, 0},      // key over 1024 bytes
        {Entries16({{0, std::string(1024, 'k').c_str()}}), 3, 0, 1},
    };
    for (const Case& c : cases) {
        IndexFile f(c.area, 2, c.data_blocks, false, 2);
        HQarnIndex index(&f.error, &f.file);
        EXPECT_EQ(index.Open(&f.header), c.result);
        if (c.result < 0) {
            EXPECT_EQ(f.error, 31);
        }
        EXPECT_EQ(index.Count(), c.count);
    }
    // An area that runs to the end of the file without a NUL: the partial
    // entry is dropped; an area the file does not hold is read as far as it goes.
    IndexFile f(Entries16({{0, "a"}}), 1, 1, false, 1);
    std::vector<uint8_t> bytes(f.header.bytes(), f.header.bytes() + 1024);
    // Set after the header bytes were copied, so the file still says 1 block, while the header
    // object given to Open claims 60000, far more than the file holds.
    f.header.Set16(DicHeader::kIndexBlocks, 60000);
    std::vector<uint8_t> cut = Entries16({{0, "a"}, {0, "bc"}});
    // Removes the NUL behind "bc", which leaves the last entry open at the end of the file.
    cut.pop_back();
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    f.Rewrite(bytes);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    EXPECT_EQ(index.Count(), 1);
}

// A damaged area may be refused or accepted, but what is accepted must keep the bounds that
// callers rely on: block numbers below the 4 data blocks and keys of at most 1024 bytes.
TEST(QarnIndex, BitFlippedAreasNeverOverrun) {
    std::vector<uint8_t> area = Entries16({{0, "alpha"}, {1, "beta"}, {2, "gamma"}, {3, "delta"}});
    ForEachBitFlip(area, area.size(), [&](const std::vector<uint8_t>& bad) {
        // The area is in the 16-bit form, so reading it as 32-bit entries is a further kind of
        // damage.
        for (bool wide : {false, true}) {
            IndexFile f(bad, 1, 4, wide, 4);
            HQarnIndex index(&f.error, &f.file);
            int r = index.Open(&f.header);
            if (r < 0) {
                EXPECT_TRUE(f.error == 31 || f.error == 2) << f.error;
                continue;
            }
            for (int i = 0; i < index.Count(); ++i) {
                EXPECT_LT(index.Block(i), 4u);
                EXPECT_LE(KeyLen(index.Key(i)), 1024u);
            }
        }
    });
}

// Block numbers count from the end of the index area, so they must change when that end moves, for
// the data to keep its place in the file. Entry 0 first lies at 1024 + 2 * 1024 + 5 * 1024 = 8192.
TEST(QarnIndex, MovesKeepBlockNumbersInStep) {
    IndexFile f(Entries16({{5, "a"}, {9, "b"}}), 2, 10, false, 2);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    index.Resize(1);
    EXPECT_EQ(index.AreaSize(), 3u * 1024);
    // The area is one block longer, so the number falls from 5 to 4 and the data is still at 8192.
    EXPECT_EQ(index.Block(0), 4u);
    index.MoveForward(2);
    EXPECT_EQ(index.AreaOffset(), 1024u + 2048);
    // Moving the area forward by 2 blocks lowers 8 to 6.
    EXPECT_EQ(index.Block(1), 6u);
    index.MoveBack(1);
    EXPECT_EQ(index.AreaOffset(), 2048u);
    // MoveBack moves the start back by one block and lengthens the area by one. Its end stays, and
    // so do the block numbers.
    EXPECT_EQ(index.AreaSize(), 4u * 1024);
    EXPECT_EQ(index.FindBlock(6), 1);
    // The area has 4 blocks, and 4 + 65531 = 65535 is the largest count that the header's 16-bit
    // field can hold.
    EXPECT_TRUE(index.CanGrow(65531));
    EXPECT_FALSE(index.CanGrow(65532));
}

TEST(QarnIndex, FindBlockAgreesWithAScanThroughEveryChange) {
    // Random inserts, renumberings, renames, deletions and moves of the
    // whole area, mostly in key order with unique block numbers as the
    // engine makes them, sometimes out of order or with a block number that
    // another entry holds, as a damaged index may have them; with every
    // page in memory and with a working set of a few pages.
    for (size_t pages : {IndexPages::kUnbounded, size_t{1}}) {
    SCOPED_TRACE(pages);
    ScopedIndexBudget budget(pages);
    IndexFile f({0, 0, 0, 0}, 64, 0, false, 0);
    HQarnIndex index(&f.error, &f.file);
    ASSERT_EQ(index.Open(&f.header), 0);
    std::mt19937 rng(14);
    // Kept across all steps, so an answer remembered from before a change would show up as a
    // difference below.
    IndexBlockMemo memo;
    // Numbers run from 16 to 3015.
    auto next_block = [&] { return static_cast<uint32_t>(rng() % 3000) + 16; };
    auto key_for = [&](int at) {
        // A key between the neighbours' keys (equal to one now and then).
        std::string key = at > 0 ? reinterpret_cast<const char*>(index.Key(at - 1)) : "a";
        // One time in eight nothing is added, and the key equals that of the entry before it.
        if (rng() % 8) key += static_cast<char>('a' + rng() % 26);
        return key;
    };
    for (int step = 0; step < 4000; ++step) {
        int count = index.Count();
        unsigned op = rng() % 16;
        int at = count ? static_cast<int>(rng() % static_cast<unsigned>(count)) : 0;
        if (count < 40 || op < 6) {
            int where = static_cast<int>(rng() % static_cast<unsigned>(count + 1));
            // About one key in ten is a number as text, put in at any position, which breaks the
            // key order.
            std::string key = rng() % 10 ? key_for(where) : std::to_string(rng());
            ASSERT_EQ(index.Insert(where, next_block(), K(key.c_str())), 0);
        } else if (op < 9) {
            // About one time in twenty the entry takes over the number of a randomly chosen entry,
            // which can leave two holders of one block.
            index.SetBlock(at, rng() % 20 ? next_block() : index.Block(static_cast<int>(rng() % static_cast<unsigned>(count))));
        } else if (op < 11) {
            std::string key = key_for(at);
            ASSERT_EQ(index.SetKey(at, K(key.c_str())), 0);
        } else if (op < 15) {
            ASSERT_EQ(index.Delete(at), 0);
        } else {
            // Block numbers and the area's size come back to where they were.
            index.Resize(-3);
            // The Resize before raised the numbers by 3. This lowers them by 2, MoveBack leaves
            // them and gives the area 2 blocks, and the last Resize lowers them by 1, so numbers,
            // size and offset all end where they began.
            index.MoveForward(2);
            index.MoveBack(2);
            index.Resize(1);
        }
        // A cursor's memo of its entry's block follows every change (the
        // same few entries asked again and again, as a walk asks them).
        if (index.Count() > 0) {
            const int probe = static_cast<int>(rng() % std::min<unsigned>(4, static_cast<unsigned>(index.Count())));
            ASSERT_EQ(index.Block(probe, &memo), index.Block(probe)) << "step " << step;
        }
        // The full scan is slow, so it runs at every 50th step and at each of the last ten.
        if (step % 50 && step < 3990) continue;
        // The range also covers numbers that no entry can hold, 0 to 15 and 3016 to 3099, for
        // which FindBlock must answer -1.
        for (uint32_t block = 0; block < 3100; ++block) {
            int first = -1;
            for (int i = 0; i < index.Count() && first < 0; ++i)
                if (index.Block(i) == block) first = i;
            int found = index.FindBlock(block);
            // With a shared number any holder is a right answer.
            if (first < 0 || found < 0)
                ASSERT_EQ(found, first) << "block " << block << " step " << step;
            else
                ASSERT_EQ(index.Block(found), block) << "step " << step;
        }
    }
    }
}

}  // namespace

// The joined index and data layers against a std::map model: random keys
// (some sharing long prefixes, some bodies in the long form) inserted,
// replaced and erased, with every walk and lookup compared after each phase
// and an integrity walk over the file after close and reopen.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dic_session.h"
#include "dic_test_util.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kKeys = 40000;  // the sanitizer builds run the same phases on fewer keys
#else
constexpr int kKeys = 100000;
#endif

using Model = std::map<std::string, std::u16string>;

std::string RandomKey(std::mt19937& rng) {
    static const char* stems[] = {"a", "ab", "abc", "b", "ba", "x", "xy", "k", "kq", "z"};
    std::string k = stems[rng() % 10];
    int length = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < length; ++i) k += static_cast<char>(0x21 + rng() % 0xDE);
    return k;
}

std::u16string RandomText(std::mt19937& rng, int round) {
    // One body in 2000 is long enough for the long form.
    size_t length = rng() % 2000 == 0 ? 64600 + rng() % 200 : 1 + rng() % 40;
    std::u16string t(length, u'a');
    for (size_t i = 0; i < length && i < 64; ++i) t[i] = static_cast<char16_t>(u'a' + (rng() + round) % 26);
    return t;
}

std::u16string Translation(Japa& e) { return std::u16string(e.translation.c_str(), e.translation.Length()); }

void ExpectEqualsModel(IndexData& dic, const Model& model, std::mt19937& rng) {
    // Forward walk.
    ASSERT_EQ(dic.Jump(nullptr, false, true), 0);
    __tnstrbufA key;
    Japa entry;
    auto it = model.begin();
    for (;;) {
        int r = dic.NextRecord(&key, &entry);
        ASSERT_GE(r, -2) << "error " << dic.error();
        ASSERT_NE(r, -1) << "error " << dic.error();
        if (r == -2) break;
        if (r == 0) continue;
        ASSERT_NE(it, model.end()) << "extra key " << key.c_str();
        ASSERT_EQ(std::string(key.c_str()), it->first);
        ASSERT_EQ(Translation(entry), it->second) << it->first;
        ++it;
    }
    ASSERT_TRUE(it == model.end()) << "walk ended before " << it->first << " (" << std::distance(model.begin(), it)
                                   << " of " << model.size() << ")";
    // Backward walk.
    ASSERT_EQ(dic.Jump(nullptr, true, true), 0);
    auto rit = model.rbegin();
    for (;;) {
        int r = dic.PrevRecord(&key, nullptr);
        ASSERT_NE(r, -1) << "error " << dic.error();
        if (r == -2) break;
        if (r == 0) continue;
        ASSERT_NE(rit, model.rend());
        ASSERT_EQ(std::string(key.c_str()), rit->first);
        ++rit;
    }
    ASSERT_TRUE(rit == model.rend()) << "walk ended after " << rit->first;
    // Exact lookups of present keys and nearest lookups of random probes.
    std::vector<const std::string*> keys;
    for (auto& kv : model) keys.push_back(&kv.first);
    for (int i = 0; i < 3000 && !keys.empty(); ++i) {
        const std::string& k = *keys[rng() % keys.size()];
        ASSERT_EQ(dic.Search(K(k.c_str())), 1);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(dic.position()->key)), k);
        ASSERT_EQ(dic.ReadRecord(&entry), 0);
        ASSERT_EQ(Translation(entry), model.at(k));
    }
    for (int i = 0; i < 3000; ++i) {
        std::string probe = RandomKey(rng);
        auto lb = model.lower_bound(probe);
        int r = dic.Search(K(probe.c_str()));
        if (lb == model.end()) {
            ASSERT_EQ(r, 0) << probe;
        } else {
            ASSERT_EQ(r, 1) << probe;
            ASSERT_EQ(std::string(reinterpret_cast<char*>(dic.position()->key)), lb->first);
        }
    }
}

void ReopenAndCheck(DicSession& s, const std::u16string& path, const std::string& path8, const Model& model,
                    std::mt19937& rng) {
    ASSERT_EQ(s.Close(), 0);
    std::vector<std::string> keys;
    ASSERT_EQ(CheckDictionaryFile(path8, &keys), "");
    ASSERT_EQ(keys.size(), model.size());
    ASSERT_EQ(s.Open(path), 0) << s.dic.error();
    EXPECT_EQ(s.dic.data()->record_count(), model.size());
    ExpectEqualsModel(s.dic, model, rng);
}

// A new dictionary file with its model: Put stores a record in both.
struct ModelFile {
    ModelFile(const char* name, unsigned seed) : path(tmp.File16(name)), path8(tmp.File(name)), rng(seed) {
        EXPECT_EQ(s.Create(path), 0);
    }
    void Put(const std::string& key, int round) {
        std::u16string t = RandomText(rng, round);
        ASSERT_EQ(s.Put(key, t), 0) << "error " << s.dic.error();
        model[key] = t;
    }
    void Check() { ExpectEqualsModel(s.dic, model, rng); }
    void ReopenAndCheck() { ::ReopenAndCheck(s, path, path8, model, rng); }

    TempFolder tmp;
    std::u16string path;
    std::string path8;
    DicSession s;
    std::mt19937 rng;
    Model model;
};

std::string Numbered(const char* format, int i) {
    char key[16];
    std::snprintf(key, sizeof key, format, i);
    return key;
}

TEST(IndexDataModel, RandomInsertReplaceEraseMatchesMap) {
    ModelFile f("model.dic", 7);
    while (f.model.size() < static_cast<size_t>(kKeys)) f.Put(RandomKey(f.rng), 0);
    f.Check();
    f.ReopenAndCheck();

    // Replace half, some moving between the normal and the long form.
    std::vector<std::string> keys;
    for (auto& kv : f.model) keys.push_back(kv.first);
    std::shuffle(keys.begin(), keys.end(), f.rng);
    for (size_t i = 0; i < keys.size() / 2; ++i) f.Put(keys[i], 1);
    f.Check();
    f.ReopenAndCheck();

    // Erase half.
    std::shuffle(keys.begin(), keys.end(), f.rng);
    for (size_t i = 0; i < keys.size() / 2; ++i) {
        ASSERT_EQ(f.s.Erase(keys[i]), 1) << keys[i] << " error " << f.s.dic.error();
        f.model.erase(keys[i]);
    }
    f.Check();
    f.ReopenAndCheck();
    ASSERT_EQ(f.s.Close(), 0);
}

// Keys in ascending order, as imports bring them: blocks grow at the end of
// the file and split there, and compaction moves long stretches. The file
// must hold every block its header counts and every record.
TEST(IndexDataModel, AscendingInsertsKeepTheFileWhole) {
    ModelFile f("ascending.dic", 14);
    for (int i = 0; i < kKeys / 4; ++i) f.Put(Numbered("k%07d", i), i % 3);
    f.ReopenAndCheck();
    ASSERT_EQ(f.s.Close(), 0);
}

// A new key between two blocks (after the last record of one, before the
// first of the next), as an import brings a run of them when some of its
// headwords sort above the rest: a lookup answers the next block's first
// record, but the place to store it is the end of the block before, so that
// the run appends there and the next block keeps its records and its entry.
TEST(IndexDataModel, ANewKeyBetweenTwoBlocksEndsTheFirst) {
    ModelFile f("between.dic", 21);
    for (int i = 0; i < 2000; ++i) f.Put(Numbered("k%06d", i * 10), 0);
    QarnIndex* index = f.s.dic.index();
    HQarnData* data = f.s.dic.data();
    const int entry = index->Count() / 2;
    ASSERT_GT(entry, 0);
    const std::string next_first = reinterpret_cast<const char*>(index->Key(entry));
    ASSERT_EQ(data->ReadBlock(static_cast<int32_t>(index->Block(entry))), 0);
    const int next_records = data->RecordCount(data->buffer());
    // The key right below the next block's first (its number less one).
    std::string key = next_first;
    key.back() = static_cast<char>(key.back() - 1);
    ASSERT_EQ(f.s.dic.Search(K(key.c_str())), 1);
    EXPECT_EQ(f.s.dic.position()->index, entry);
    EXPECT_EQ(f.s.dic.position()->offset, 2);
    ASSERT_EQ(f.s.dic.SearchPlace(K(key.c_str())), 0);
    EXPECT_EQ(f.s.dic.position()->index, entry - 1);
    EXPECT_GT(f.s.dic.position()->offset, 2);
    // A run that fills and splits the block before.
    for (int i = 0; i < 200; ++i) f.Put(key + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26), 1);
    const int now = index->Find(K(next_first.c_str()));
    EXPECT_EQ(reinterpret_cast<const char*>(index->Key(now)), next_first);
    ASSERT_EQ(data->ReadBlock(static_cast<int32_t>(index->Block(now))), 0);
    EXPECT_EQ(data->RecordCount(data->buffer()), next_records);
    f.Check();
    f.ReopenAndCheck();
    ASSERT_EQ(f.s.Close(), 0);
}

}  // namespace

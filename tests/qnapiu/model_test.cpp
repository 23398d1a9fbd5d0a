// The engine against a std::map: random adds, replaces, erases, renames and
// level changes with huge records, splits, growth of the index area and
// trimming of the file, walked both ways after every phase, reopened and
// read block by block by the independent reader. Also the record codec and
// the keys against ICU's BOCU-1 converter.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <map>
#include <random>

#include "gen5_image.h"
#include "gen5_test_util.h"

using namespace gen5test;
using qnapiu::Japa;
using qnapiu::Qarn;

namespace {

// What the map expects for a headword. The level is kept here on its own, 0 to 15, while in the
// file it shares the attribute byte with other bits.
struct Entry {
    uint8_t level = 0;
    std::u16string translation;
    std::u16string example;
};

// Builds a word of at least `min_length` code units and at most 12 more: n adds up to 11, and a
// surrogate pair taken as the last piece can run one unit past it. The script can change from
// piece to piece, so the keys made from these words jump between distant code ranges.
std::u16string RandomWord(std::mt19937& rng, size_t min_length = 1) {
    static const char16_t kPieces[] = u"abcdeklmnostuzäöéあいうかきアイ漢字語𠀋";
    std::u16string w;
    size_t n = min_length + rng() % 12;
    const size_t pieces = sizeof kPieces / sizeof kPieces[0] - 1;
    while (w.size() < n) {
        size_t i = rng() % pieces;
        if (kPieces[i] >= 0xDC00 && kPieces[i] <= 0xDFFF) --i;  // keep the pair whole
        w += kPieces[i];
        if (kPieces[i] >= 0xD800 && kPieces[i] <= 0xDBFF) w += kPieces[i + 1];
    }
    return w;
}

// Compares the engine with the model twice, first by walking the open dictionary, then by closing
// it and reading the file with the independent reader, which needs the deferred writes to be on
// disk. It leaves q open again for the next phase. An ASSERT here returns from this function only,
// so the caller has to look at HasFatalFailure.
void Check(Qarn& q, const std::map<std::string, Entry>& model, const std::string& path, const char* phase) {
    bool agree = false;
    auto walked = Walk(q, &agree);
    EXPECT_TRUE(agree) << phase << ": the backward walk differs";
    ASSERT_EQ(walked.size(), model.size()) << phase;
    // The map orders its std::string keys bytewise as unsigned characters, so stepping through
    // both together also tests the order of the walk. The equal sizes asserted before keep the
    // iterator inside `walked`.
    auto it = walked.begin();
    for (const auto& [key, entry] : model) {
        ASSERT_EQ(it->first, key) << phase;
        ASSERT_EQ(it->second, entry.translation) << phase;
        ++it;
    }
    q.Close();
    gen5::Contents c = gen5::Read(ReadFile(path));
    ASSERT_TRUE(c.faults.empty()) << phase << ": " << c.faults.front();
    ASSERT_EQ(c.records.size(), model.size()) << phase;
    for (const auto& [key, entry] : model) {
        auto r = c.records.find(key);
        ASSERT_NE(r, c.records.end()) << phase;
        ASSERT_EQ(r->second.attribute & 0x0F, entry.level) << phase;
    }
    ASSERT_EQ(q.Open(U16(path).c_str()), 0) << phase;
}

}  // namespace

TEST(Gen5Model, RandomChangesAgreeWithAMap) {
    const int total = UnderAddressSanitizer() ? 20000 : 100000;
    TempDir dir;
    const std::string path = dir.File("model.dic");
    Qarn q;
    ASSERT_EQ(q.Create(U16(path).c_str(), u"", 9, 0), 0);
    std::mt19937 rng(47);
    std::map<std::string, Entry> model;
    std::vector<std::string> keys;  // may hold keys no longer in the model
    // Returns a key that is in the model. A stale key met on the way is overwritten by the last
    // one and dropped, so the list shrinks as it is used; after eight misses the first key of the
    // map serves. The empty string comes back only for an empty model, which the callers below do
    // not meet, since fewer than 50 entries always lead to an add.
    auto pick = [&]() -> std::string {
        for (int tries = 0; tries < 8 && !keys.empty(); ++tries) {
            size_t i = rng() % keys.size();
            if (model.count(keys[i])) return keys[i];
            keys[i] = keys.back();
            keys.pop_back();
        }
        return model.empty() ? std::string() : model.begin()->first;
    };
    const int phases = 5;
    int huge_records = 0;
    for (int phase = 0; phase < phases; ++phase) {
        // Phase 2 writes through (each change committed on its own, which
        // costs a few file writes), with fewer changes; the others defer
        // their writes to the next flush.
        const bool fast = phase != 2;
        q.SetFastMode(!fast, fast);
        // Of 100,000 changes phase 2 gets 2,000 and each of the other four 24,500.
        const int ops = fast ? (total - total / 50) / (phases - 1) : total / 50;
        for (int op = 0; op < ops; ++op) {
            const int dice = static_cast<int>(rng() % 100);
            if (dice < 45 || model.size() < 50) {
                std::u16string word = RandomWord(rng);
                std::string key = Key(word);
                Entry e;
                e.level = static_cast<uint8_t>(rng() % 16);
                if (rng() % 400 == 0) {
                    e.translation.assign(25000 + rng() % 20000, u'語');  // a huge record
                    ++huge_records;
                } else {
                    e.translation = u"t" + RandomWord(rng) + u" " + std::u16string(rng() % 60, u'x');
                }
                if (rng() % 10 == 0) e.example = RandomWord(rng);
                Japa j;
                j.attribute = e.level;
                j.translation = e.translation;
                j.example = e.example;
                // A random word may already be in the dictionary; Record must then replace the
                // entry, as the assignment to the model does.
                ASSERT_EQ(q.Record(K(key), &j, true), 0) << "error " << q.error();
                // Asked before the model is assigned, as afterwards every key would be found and
                // none added to the list.
                if (!model.count(key)) keys.push_back(key);
                model[key] = e;
            } else if (dice < 60) {
                std::string key = pick();
                Entry& e = model[key];
                e.translation = u"r" + std::u16string(rng() % 200, u'y');
                Japa j;
                j.attribute = e.level;
                j.translation = e.translation;
                ASSERT_EQ(q.Update(K(key), &j), 0) << "error " << q.error();
            } else if (dice < 75) {
                // One erase in eight takes a random word, which may be absent, and Erase has to
                // return 0 for it too.
                std::string key = rng() % 8 ? pick() : Key(RandomWord(rng));
                ASSERT_EQ(q.Erase(K(key)), 0);
                model.erase(key);
            } else if (dice < 85) {
                std::string from = pick();
                std::string to = Key(RandomWord(rng));
                int r = q.Rename(K(from), K(to));
                if (model.count(to) && to != from) {
                    ASSERT_EQ(r, -1) << "a rename onto a headword that exists is refused";
                } else {
                    ASSERT_EQ(r, 0) << "error " << q.error();
                    // The entry is copied before the erase, which would destroy a referenced one.
                    // With `to` equal to `from` the entry goes and comes back unchanged.
                    Entry e = model[from];
                    model.erase(from);
                    model[to] = e;
                    keys.push_back(to);
                }
            } else {
                std::string key = pick();
                int delta = static_cast<int>(rng() % 7) - 3;
                // The result is 1 even if the level does not move, by a delta of 0 or at a bound:
                // 14 + 3 stops at 15.
                ASSERT_EQ(q.AddLevel(K(key), delta, 0, 15), 1);
                Entry& e = model[key];
                e.level = static_cast<uint8_t>(std::clamp(e.level + delta, 0, 15));
            }
        }
        Check(q, model, path, ("phase " + std::to_string(phase)).c_str());
        if (HasFatalFailure()) return;
        // A reopened dictionary's counts agree with the model.
        EXPECT_EQ(q.RecordCount(), model.size());
    }
    EXPECT_GT(huge_records, 10);
    EXPECT_GT(q.index()->AreaSize(), 4u * 256) << "the index area grew";
    // Erasing nearly everything trims the file.
    const int64_t size_before = q.file().Size();
    q.SetFastMode(false, true);
    std::vector<std::string> all;
    for (const auto& [key, e] : model) all.push_back(key);
    for (size_t i = 10; i < all.size(); ++i) {
        ASSERT_EQ(q.Erase(K(all[i])), 0);
        model.erase(all[i]);
    }
    Check(q, model, path, "after erasing");
    EXPECT_LT(q.file().Size(), size_before / 10);
}

TEST(Gen5Codec, EncodesAndDecodesEveryField) {
    Japa j;
    j.attribute = 0x25;
    j.translation = u"translation 訳";
    j.example = u"an example";
    j.pronunciation = u"ˈprə";
    std::vector<uint8_t> big(3000);
    // All but every fiftieth byte are zero, so that the 3,000 bytes compress well enough for the
    // bound of 1,000 below.
    for (size_t i = 0; i < big.size(); ++i) big[i] = i % 50 ? 0 : static_cast<uint8_t>(i % 7);
    auto file = std::make_unique<qnapiu::JLFile>(nullptr, u"p", 1);
    file->set_title(u"tit");
    j.links.push_back(std::move(file));
    // An object of an unknown kind is kept as binary data, byte for byte.
    j.links.push_back(qnapiu::JLink::Make(9, nullptr));
    j.links.back()->Set(big.data(), big.size());
    for (uint32_t options : {0x100u, 0x103u}) {
        std::vector<uint8_t> out;
        int64_t n = j.Encode(out, options, 100000);
        ASSERT_GT(n, 0);
        EXPECT_EQ(n & qnapiu::kEncodedWide, 0);
        EXPECT_EQ(out[static_cast<size_t>(n) - 1], 0x80) << "the fields end with type 128";
        if (options == 0x103u) {
            EXPECT_LT(n, 1000) << "the large object went in compressed";
        }
        Japa back;
        back.Decode(out.data(), static_cast<size_t>(n), false, j.attribute);
        EXPECT_EQ(back.translation, j.translation);
        EXPECT_EQ(back.example, j.example);
        EXPECT_EQ(back.pronunciation, j.pronunciation);
        ASSERT_EQ(back.links.size(), 2u);
        EXPECT_EQ(static_cast<const qnapiu::JLFile&>(*back.links[0]).path(), u"p");
        EXPECT_EQ(back.links[0]->title(), u"tit");
        EXPECT_EQ(back.links[1]->kind(), qnapiu::kLinkBinary);
        std::vector<uint8_t> again(back.links[1]->GetLength());
        ASSERT_TRUE(back.links[1]->Get(again.data(), static_cast<uint32_t>(again.size())));
        EXPECT_EQ(again, big);
        // Every cut of the body decodes without reading past it.
        for (size_t cut = 0; cut < static_cast<size_t>(n); cut += 7) {
            // The cut is copied into a vector of exactly that length: a read past it then leaves
            // the allocation, where a sanitizer can see it, while in `out` it would find the rest
            // of the body. The decoded fields are not looked at.
            std::vector<uint8_t> part(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(cut));
            back.Decode(part.data(), part.size(), false, j.attribute);
        }
    }
    // Only a translation: no NUL, bit 4 clear.
    Japa simple;
    simple.translation = u"abc";
    std::vector<uint8_t> out;
    EXPECT_EQ(simple.Encode(out, 0x100, 100), 3);
    EXPECT_EQ(simple.attribute & qnapiu::kAttrFields, 0);
    // A record past its capacity is refused; an estimate of 65,280 bytes or
    // more takes 4-byte lengths.
    EXPECT_EQ(simple.Encode(out, 0x100, 5), qnapiu::kEncodeTooLong);
    Japa large;
    large.translation = u"x";
    large.example.assign(33000, u'e');
    int64_t n = large.Encode(out, 0x100, 1 << 24);
    ASSERT_GT(n, 0);
    EXPECT_NE(n & qnapiu::kEncodedWide, 0);
}

TEST(Gen5Codec, HugeAndOverLongRecordsInTheFile) {
    TempDir dir;
    std::string path = dir.File("huge.dic");
    Qarn q;
    ASSERT_EQ(q.Create(U16(path).c_str(), u"", 9, 0), 0);
    Japa small;
    small.translation = u"small";
    // The neighbours go in first, so b has to be fitted between records already stored.
    ASSERT_EQ(q.Record(u"a", &small, true), 0);
    ASSERT_EQ(q.Record(u"c", &small, true), 0);
    // 2-byte lengths chosen by the estimate, but 3 bytes a unit in BOCU-1:
    // the encoding is redone with 4-byte lengths in a huge block.
    Japa mixed;
    mixed.translation = u"t";
    for (int i = 0; i < 30000; ++i) mixed.example += u"𠀋";
    ASSERT_EQ(q.Record(u"b", &mixed, true), 0);
    ASSERT_EQ(q.index()->Count(), 3) << "the huge record has its own block between the others";
    Japa back;
    ASSERT_EQ(q.Find(K(Key(u"b")), &back), 1);
    EXPECT_EQ(back.example, mixed.example);
    Japa too_long;
    // This is 4,194,176 code units; at two bytes each they fill 0x7FFF * 256 bytes exactly, which
    // leaves no room for anything else in the largest block that a 15-bit count of 256-byte units
    // can describe.
    too_long.translation.assign(0x7FFF * 256 / 2, u'a');
    EXPECT_EQ(q.Record(u"d", &too_long, true), -1);
    EXPECT_EQ(q.error(), 29);
    q.Close();
    gen5::Contents c = gen5::Read(ReadFile(path));
    ASSERT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_EQ(c.records.size(), 3u);
}

TEST(Gen5Keys, EqualIcuBocu1OnRandomTexts) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* icu = ucnv_open("BOCU-1", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::mt19937 rng(4711);
    for (int i = 0; i < 500; ++i) {
        std::u16string text;
        const size_t n = 1 + rng() % 40;
        while (text.size() < n) {
            uint32_t c;
            // BOCU-1 encodes the distance from a state set by the characters before, in one to
            // four bytes, so jumps within and between these ranges bring out short and long forms.
            switch (rng() % 5) {
                case 0: c = 0x21 + rng() % 0x5E; break;
                case 1: c = 0xA0 + rng() % 0x2000; break;
                case 2: c = 0x3040 + rng() % 0x6000; break;
                case 3: c = 0xAC00 + rng() % 0x2000; break;
                default: c = 0x10000 + rng() % 0x30000; break;
            }
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (c >= 0x10000) {
                // For U+2000B, 0x1000B >> 10 is 0x40, giving 0xD840, and the low ten bits 0x00B
                // give 0xDC0B.
                text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                text += static_cast<char16_t>(c);
            }
        }
        // BOCU-1 needs at most four bytes for a code point, so the buffer cannot overflow.
        std::string expected(4 * text.size() + 8, '\0');
        // The converter keeps state between calls, and ICU calls return at once when they are
        // given a failed status, so both are reset for each text.
        status = U_ZERO_ERROR;
        ucnv_reset(icu);
        int32_t got = ucnv_fromUChars(icu, expected.data(), static_cast<int32_t>(expected.size()),
                                      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                      &status);
        ASSERT_TRUE(U_SUCCESS(status));
        expected.resize(static_cast<size_t>(got));
        EXPECT_EQ(Key(text), expected) << i;
    }
    ucnv_close(icu);
}

// Damaged files: every length, count, offset and unit number read from the
// file is bounded. A damaged file answers an error (31, or 19/28 at open),
// never an over-read, a crash or a hang; the tables also run under
// AddressSanitizer.
#include <gtest/gtest.h>

#include <cerrno>

#include "foundation/file_io.h"
#include "gen5_image.h"
#include "gen5_test_util.h"

using namespace gen5test;
using qnapiu::Japa;
using qnapiu::Qarn;

namespace {

// A small image: shared prefixes over two blocks, a huge record, free
// units, extended-header items.
std::string Sample() {
    gen5::Layout layout;
    layout.ext_items = {{"name", "value"}};
    gen5::Block a, b, huge;
    for (const char* w : {"alpha", "alphabet", "alphorn", "also"}) a.records.push_back({w, 1, std::string("A-") + w});
    a.free_after = 2;
    huge.records.push_back({"beta", 2, std::string(300, 'h')});
    huge.huge = true;
    for (const char* w : {"gamma", "gammon", "garden"}) b.records.push_back({w, 3, std::string("G-") + w});
    b.free_after = 1;
    layout.blocks = {a, huge, b};
    return gen5::Write(layout);
}

// Opens, walks both ways, looks up and changes (with `huge`, also a huge
// record, which needs a new block and so reads the free chain); answers the
// first error.
int Exercise(const std::string& path, bool huge = true) {
    Qarn q;
    if (q.Open(U16(path).c_str()) < 0) return q.error();
    int error = 0;
    std::string key;
    for (int r, guard = 0; (r = q.StepNext(&key, nullptr)) != -2 && guard < 10000; ++guard)
        if (r < 0) {
            error = q.error();
            break;
        }
    q.SetSearchPosition(nullptr, true, false);
    for (int r, guard = 0; (r = q.StepPrev(&key, nullptr)) != -2 && guard < 10000; ++guard)
        if (r < 0) break;
    Japa j;
    q.Find(K("gammon"), &j);
    j.translation = u"changed";
    if (q.Record(K("delta"), &j, true) < 0 && !error) error = q.error();
    q.Erase(K("alpha"));
    Japa big;
    big.translation.assign(huge ? 70000 : 10, u'z');
    if (q.Record(K("zeta"), &big, true) < 0 && !error) error = q.error();
    return error;
}

}  // namespace

TEST(Gen5Damage, EachFaultIsAnError) {
    const std::string good = Sample();
    const size_t index = 256 + gen5::Get32(good, 184);
    const size_t data = index + size_t{gen5::Get16(good, 148)} * 256;
    // Block 0 (4 records), 2 free units, the huge block at unit 3, block b.
    const size_t huge = data + 3 * 256;
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        int error;
    };
    const std::vector<Case> cases = {
        {"index key over 248 bytes", index + 2, std::vector<uint8_t>(250, 'k'), 31},
        {"index block past the data area", index, {0xF0, 0x7F}, 31},
        {"block span past the end of the file", data, {0xFF, 0x00}, 31},
        {"first record shares a prefix", data + 4, {3}, 31},
        {"shared prefix above the previous key", data + 2 + 4 + 6 + 7 + 2, {40}, 31},
        {"record length past its block", data + 2, {0xFF, 0x7F}, 31},
        {"huge record length past its block", huge + 2, {0xFF, 0xFF, 0xFF, 0x0F}, 31},
        {"free chain that loops", data + 2 * 256 + 2, {1, 0, 0, 0}, 31},
        {"header counts far past the file", 196, {0xFF, 0xFF, 0xFF, 0x7F}, 0},
        {"index entry count far past the area", 192, {0xFF, 0xFF, 0xFF, 0x7F}, 0},
        {"extended-header item past its area", 256, {0xFF, 0x7F}, 0},
        {"extended-header size past the file", 184, {0, 0, 0, 0x10}, 31},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string bytes = good;
        ASSERT_LE(c.at + c.bytes.size(), bytes.size()) << c.what;
        std::memcpy(&bytes[c.at], c.bytes.data(), c.bytes.size());
        std::string path = dir.File("damaged.dic");
        WriteFile(path, bytes);
        EXPECT_EQ(Exercise(path), c.error) << c.what;
    }
}

TEST(Gen5Damage, TruncationsAndBitFlipsNeverOverRead) {
    const std::string good = Sample();
    TempDir dir;
    const std::string path = dir.File("cut.dic");
    for (size_t n = 0; n < good.size(); n += 61) {
        WriteFile(path, good.substr(0, n));
        Exercise(path, false);
    }
    const size_t step = UnderAddressSanitizer() ? 3 : 1;
    for (size_t i = 0; i < good.size(); i += step) {
        std::string bytes = good;
        bytes[i] = static_cast<char>(bytes[i] ^ (1 << (i % 8)));
        WriteFile(path, bytes);
        Exercise(path, false);
    }
}

// Writes that fail part-way through changes (splits, growing the index area,
// compaction): the change answers -1 and is abandoned, every change that
// returned before it stays, and the file stays whole (no unit both free and
// used, none lost).
TEST(Gen5Damage, FailedWritesLeaveTheLastCommit) {
    TempDir dir;
    const std::string base = dir.File("base.dic");
    {
        Qarn q;
        ASSERT_EQ(q.Create(U16(base).c_str(), u"", 9, 0), 0);
        q.SetFastMode(false, true);
        for (int i = 0; i < 600; ++i) {
            Japa j;
            j.translation = u"entry " + U16(std::to_string(i)) + std::u16string(i % 90, u'x');
            ASSERT_EQ(q.Record(U16("k" + std::to_string(i * 37 % 1000)).c_str(), &j, true), 0);
        }
    }
    const std::string original = ReadFile(base);
    const std::string path = dir.File("faulty.dic");
    for (int nth = 1; nth < 120; nth += 7) {
        WriteFile(path, original);
        std::map<std::string, std::u16string> committed;
        {
            Qarn q;
            ASSERT_EQ(q.Open(U16(path).c_str()), 0);
            committed = Walk(q);
            FaultInjectingFileIo faults;
            {
                ScopedFileIo scope(&faults);
                faults.ArmMask((1u << static_cast<int>(FileOp::Write)) | (1u << static_cast<int>(FileOp::Truncate)),
                               nth, ENOSPC);
                for (int i = 0; i < 80 && !faults.Fired(); ++i) {
                    Japa j;
                    j.translation = std::u16string(200, u'n');
                    std::string key = Key(U16("n" + std::to_string(i * 13 % 97)));
                    if (q.Record(K(key), &j, true) == 0) committed[key] = j.translation;
                    if (i % 9 == 8) {
                        std::string gone = committed.begin()->first;
                        if (q.Erase(K(gone)) == 0) committed.erase(gone);
                    }
                }
                faults.Disarm();
            }
            ASSERT_TRUE(faults.Fired()) << nth;
        }
        Qarn again;
        ASSERT_EQ(again.Open(U16(path).c_str()), 0) << nth;
        EXPECT_EQ(Walk(again), committed) << "after failing write " << nth;
        again.Close();
        gen5::Contents c = gen5::Read(ReadFile(path));
        EXPECT_TRUE(c.faults.empty()) << nth << ": " << c.faults.front();
    }
}

/*
 * Checks RegistryStore, a tree of keys and typed values kept in one file. Several stores opened on
 * the same path stand in for separate programs, so the tests can tell what reached the file from
 * what one store has in memory. Forked children then write at the same time to look for lost
 * values. The damage tests build a valid file, break chosen bytes and expect reads and writes
 * alike to report it without touching the file.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

#include "platform/temp_home.h"

namespace {

// Widens byte by byte, which is right for ASCII alone; Ascii8 goes the other way under the same
// limit.
std::u16string Ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string Ascii8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

// Lowest byte first: 0x80000001 becomes 01 00 00 80.
std::vector<uint8_t> Dword(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
int SetDword(RegistryStore& s, const std::u16string& key, const std::u16string& name, uint32_t v) {
    auto d = Dword(v);
    return s.SetValue(key, name, kRegDword, d.data(), d.size());
}
uint32_t GetDword(RegistryStore& s, const std::u16string& key, const std::u16string& name) {
    std::vector<uint8_t> d;
    uint32_t type = 0;
    // Any failure or a size other than four bytes gives 0xDEADBEEF, so tests must not store that
    // number as a real value. The type is fetched but not compared.
    if (s.QueryValue(key, name, &type, &d) != kRegOk || d.size() != 4) return 0xDEADBEEF;
    // The top byte is widened to unsigned before the shift, because a byte of 0x80 or more moved
    // up by 24 would not fit a signed int.
    return d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { file_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/registry"; }
    std::string file_;
};

TEST_F(RegistryTest, CurrentUserLivesUnderXdgConfigHome) {
    EXPECT_EQ(RegistryStore::CurrentUserPath(), TempHome::Root() + "/config/velmora/registry");
}

TEST_F(RegistryTest, EveryTypeSurvivesARestartWithModeOwnerOnly) {
    // Strings are raw UTF-16 bytes, low byte first, with their terminators included: `sz` is "a"
    // and a zero unit, `multi` is "x" and "y", each ended by a zero unit, and one more zero unit
    // to close the list.
    const std::vector<uint8_t> sz = {'a', 0, 0, 0};
    const std::vector<uint8_t> multi = {'x', 0, 0, 0, 'y', 0, 0, 0, 0, 0};
    const std::vector<uint8_t> qword = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<uint8_t> binary = {0, 0xFF, 0x10};
    {
        RegistryStore s(file_);
        // One call makes all four levels of the path. The store goes away at the end of this
        // block, so the checks below depend on what the file holds.
        ASSERT_EQ(s.CreateKey(u"Software\\Velmora\\QARN2\\Common"), kRegOk);
        const std::u16string k = u"Software\\Velmora\\QARN2\\Common";
        ASSERT_EQ(s.SetValue(k, u"Str", kRegSz, sz.data(), sz.size()), kRegOk);
        ASSERT_EQ(s.SetValue(k, u"Multi", kRegMultiSz, multi.data(), multi.size()), kRegOk);
        ASSERT_EQ(s.SetValue(k, u"Q", kRegQword, qword.data(), qword.size()), kRegOk);
        ASSERT_EQ(s.SetValue(k, u"Bin", kRegBinary, binary.data(), binary.size()), kRegOk);
        ASSERT_EQ(SetDword(s, k, u"D", 0x80000001u), kRegOk);
        ASSERT_EQ(s.SetValue(k, u"Empty", kRegSz, nullptr, 0), kRegOk);
    }
    struct stat st;
    ASSERT_EQ(::stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    RegistryStore s(file_);
    // The key and the value names are spelled in another case than when written, so each lookup
    // must ignore case.
    const std::u16string k = u"SOFTWARE\\velmora\\qarn2\\common";
    struct Expect { std::u16string name; uint32_t type; std::vector<uint8_t> data; };
    for (const Expect& e : std::vector<Expect>{{u"str", kRegSz, sz}, {u"MULTI", kRegMultiSz, multi},
                                                {u"q", kRegQword, qword}, {u"bin", kRegBinary, binary},
                                                {u"d", kRegDword, Dword(0x80000001u)}, {u"empty", kRegSz, {}}}) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        ASSERT_EQ(s.QueryValue(k, e.name, &type, &data), kRegOk) << Ascii8(e.name);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(data, e.data);
    }
    RegValueInfo first;
    ASSERT_EQ(s.EnumValue(k, 0, &first), kRegOk);
    EXPECT_EQ(first.name, u"Str");  // case kept, creation order
}

TEST_F(RegistryTest, KeysEnumerateInFoldedOrderAndKeepTheirCase) {
    RegistryStore s(file_);
    // The last name walks through the existing Alpha and adds Child below it. It makes no second
    // top-level key and leaves the spelling Alpha as first given.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"ALPHA\\Child"}) ASSERT_EQ(s.CreateKey(name), kRegOk);
    std::vector<std::u16string> names;
    std::u16string name;
    for (uint32_t i = 0; s.EnumKey(u"", i, &name) == kRegOk; ++i) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
    EXPECT_EQ(s.EnumKey(u"", 3, &name), kRegNoMoreItems);
    EXPECT_EQ(s.KeyExists(u"alpha\\CHILD"), kRegOk);
}

TEST_F(RegistryTest, DeletingAKeyNeedsItEmptyOfSubKeys) {
    RegistryStore s(file_);
    ASSERT_EQ(s.CreateKey(u"A\\B"), kRegOk);
    ASSERT_EQ(SetDword(s, u"A", u"v", 1), kRegOk);
    // The sub-key B is what blocks the delete: once it is gone, A can be deleted although it still
    // holds the value v.
    EXPECT_EQ(s.DeleteKey(u"A"), kRegAccessDenied);
    EXPECT_EQ(s.DeleteKey(u"a\\b"), kRegOk);
    EXPECT_EQ(s.DeleteKey(u"A"), kRegOk);
    EXPECT_EQ(s.KeyExists(u"A"), kRegNotFound);
    EXPECT_EQ(s.DeleteKey(u""), kRegAccessDenied);
    EXPECT_EQ(s.SetValue(u"Missing", u"v", kRegSz, nullptr, 0), kRegNotFound);
    // The literal is a, two backslashes, b: the empty name between the separators makes the path
    // invalid.
    EXPECT_EQ(s.CreateKey(u"a\\\\b"), kRegInvalidParameter);
}

TEST_F(RegistryTest, SeesChangesOfAnotherWriterAtOnce) {
    RegistryStore a(file_);
    RegistryStore b(file_);
    ASSERT_EQ(a.CreateKey(u"K"), kRegOk);
    ASSERT_EQ(SetDword(a, u"K", u"x", 1), kRegOk);
    // Store b was built before the key existed and is not reopened, so its read must notice that
    // the file has changed.
    EXPECT_EQ(GetDword(b, u"K", u"x"), 1u);
    ASSERT_EQ(SetDword(b, u"K", u"x", 2), kRegOk);
    EXPECT_EQ(GetDword(a, u"K", u"x"), 2u);
}

TEST_F(RegistryTest, DeferredChangesMergeWithAnotherWritersChanges) {
    RegistryStore a(file_);
    RegistryStore b(file_);
    ASSERT_EQ(a.CreateKey(u"K"), kRegOk);
    {
        // While `batch` lives, changes made through `a` are held back. They have to be in the file
        // by the end of the block, merged with what b wrote meanwhile; writing out a's whole older
        // view would lose fromB.
        RegistryStore::DeferCommits batch(a);
        ASSERT_EQ(SetDword(a, u"K", u"fromA", 1), kRegOk);
        ASSERT_EQ(SetDword(b, u"K", u"fromB", 2), kRegOk);  // written while A holds its change
    }
    RegistryStore c(file_);
    EXPECT_EQ(GetDword(c, u"K", u"fromA"), 1u);
    EXPECT_EQ(GetDword(c, u"K", u"fromB"), 2u);
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoDistinctValue) {
    constexpr int kChildren = 4;
    constexpr int kValues = 40;
    {
        RegistryStore s(file_);
        ASSERT_EQ(s.CreateKey(u"Shared"), kRegOk);
    }
    EXPECT_TRUE(RunInChildren(kChildren, [&](int c) {
        // Each child builds its own store after the fork. The key Shared was made beforehand,
        // because SetValue does not create a missing key.
        RegistryStore s(file_);
        int bad = 0;
        for (int i = 0; i < kValues; ++i) {
            std::u16string name = Ascii16("p" + std::to_string(c) + "_" + std::to_string(i));
            // The number names its writer and its place, so child 2 ends with 2039 and a mixed-up
            // value shows. The total must be 4 * 40 = 160.
            bad += SetDword(s, u"Shared", name, static_cast<uint32_t>(c * 1000 + i)) != kRegOk;
        }
        return bad ? 1 : 0;
    }));
    RegistryStore s(file_);
    uint32_t keys = 0, values = 0;
    ASSERT_EQ(s.CountKeys(u"Shared", &keys, &values), kRegOk);
    EXPECT_EQ(values, static_cast<uint32_t>(kChildren * kValues));
    for (int c = 0; c < kChildren; ++c) {
        EXPECT_EQ(GetDword(s, u"Shared", Ascii16("p" + std::to_string(c) + "_" + std::to_string(kValues - 1))),
                  static_cast<uint32_t>(c * 1000 + kValues - 1));
    }
}

// Damages a valid image at a chosen offset; `fix_crc` recomputes the
// checksum so that the bounds checks of the parser, not the CRC, must catch it.
struct Damage {
    const char* what;
    long offset;        // negative: from the end
    uint8_t value;
    bool fix_crc;
    long truncate_to;   // -1: keep the size
};

class RegistryDamage : public RegistryTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(RegistryDamage, IsReportedAndLeavesTheFileAlone) {
    {
        RegistryStore s(file_);
        ASSERT_EQ(s.CreateKey(u"A\\B"), kRegOk);
        ASSERT_EQ(SetDword(s, u"A", u"v", 7), kRegOk);
    }
    std::vector<uint8_t> bytes = ReadFileBytes(file_);
    const Damage& d = GetParam();
    // A negative offset counts back from the end, so -1 is the last byte. The image must be built
    // first, since its size is needed here.
    size_t at = d.offset >= 0 ? static_cast<size_t>(d.offset) : bytes.size() - static_cast<size_t>(-d.offset);
    ASSERT_LT(at, bytes.size());
    // Offset 41 is the last byte of the root's sub-key count at 38 to 41. With the low byte first,
    // 0x7F there turns a count of 1 into 0x7F000001, far more keys than the file can hold.
    bytes[at] = d.value;
    // Cutting to 40 leaves 8 of the root record's 10 bytes, so the parser runs out in the middle
    // of the sub-key count.
    if (d.truncate_to >= 0) bytes.resize(static_cast<size_t>(d.truncate_to));
    // The checksum covers what follows the 32-byte header. The size test keeps the subtraction
    // from wrapping round on a shorter image.
    if (d.fix_crc && bytes.size() >= 32) {
        uint32_t crc = static_cast<uint32_t>(crc32(0L, bytes.data() + 32, static_cast<uInt>(bytes.size() - 32)));
        for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
        // A cut file also gets its new size written at offset 12, low byte first (40 becomes 28 00
        // 00 00), so that a wrong length in the header does not hide the bounds check. The header
        // is outside the checksum, so this can come after it.
        if (d.truncate_to >= 0) {
            for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<uint8_t>(bytes.size() >> (8 * i));
        }
    }
    WriteFileBytes(file_, bytes);
    EXPECT_EQ(RegistryStore::ValidateImage(bytes), kRegCorrupt);
    RegistryStore s(file_);
    EXPECT_EQ(s.KeyExists(u"A"), kRegCorrupt);
    // A write must fail as well: starting over with an empty tree would destroy what might still
    // be recovered from the file.
    EXPECT_EQ(SetDword(s, u"A", u"w", 1), kRegCorrupt);
    EXPECT_EQ(ReadFileBytes(file_), bytes);
}

// Image of the tree {root: 0 values, 1 key; A: 1 value "v", 1 key; B}:
// header 32, root record at 32 (name length 0, counts at 34 and 38), A at 42.
INSTANTIATE_TEST_SUITE_P(Files, RegistryDamage, ::testing::Values(
    Damage{"magic", 0, 'X', false, -1},
    Damage{"version", 8, 9, false, -1},
    Damage{"body byte without checksum fix", -1, 0x55, false, -1},
    Damage{"truncated body", 0, 'V', true, 40},
    Damage{"huge value count", 34, 0xFF, true, -1},
    Damage{"huge sub-key count", 41, 0x7F, true, -1},
    Damage{"key name too long", 42, 0xFF, true, -1},
    Damage{"header shorter than its fields", 0, 'V', false, 12}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        std::string n = info.param.what;
        // gtest takes letters, digits and underscores in these names, so "magic" stays and "huge
        // sub-key count" becomes huge_sub_key_count. The cast matters because isalnum is undefined
        // for negative values.
        for (char& c : n) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(RegistryTest, FailedWriteReportsAndKeepsTheOldFile) {
    RegistryStore s(file_);
    ASSERT_EQ(s.CreateKey(u"K"), kRegOk);
    ASSERT_EQ(SetDword(s, u"K", u"x", 1), kRegOk);
    std::vector<uint8_t> before = ReadFileBytes(file_);
    FaultInjectingFileIo faulty;
    {
        ScopedFileIo scope(&faulty);
        // Failing the first rename stops the write at the step that would put the new file in
        // place.
        faulty.Arm(FileOp::Rename, 1, EIO);
        EXPECT_EQ(SetDword(s, u"K", u"x", 2), kRegIoFailed);
    }
    EXPECT_EQ(ReadFileBytes(file_), before);
    EXPECT_EQ(GetDword(s, u"K", u"x"), 1u);  // memory follows the file again
}

}  // namespace

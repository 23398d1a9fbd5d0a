// The file gives its free space at the end back when it closes: records
// erased through the library's calls leave free units behind the last used
// block, which the close cuts off, whether the changes were written through
// (every call flushed) or deferred to the close. Deferred erases that only
// emptied blocks had written nothing before the close, which must still
// write the index, the free chain and the header as one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "client/qn_client.h"
#include "gen5_image.h"
#include "gen5_test_util.h"

namespace {

using Api = qnclient::Calls<char16_t>;

std::u16string Word(int i) { return gen5test::U16("w" + std::to_string(100000 + i)); }

int64_t SizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class TrimAtClose : public ::testing::TestWithParam<bool> {};

TEST_P(TrimAtClose, ErasingTheLastRecordsShortensTheFile) {
    const bool deferred = GetParam();
    Api api{};
    std::string missing;
    ASSERT_TRUE(api.Load(std::string(QARN_BIN_DIR) + "/libqnapiu.so", &missing)) << missing;
    gen5test::TempDir dir;
    const std::string path = dir.File("trim.dic");
    const std::u16string p = gen5test::U16(path);
    void* h = api.CreateHandle();
    ASSERT_EQ(api.Create(h, p.c_str(), nullptr), 1);
    api.SetFastMode(h, 1);
    const std::u16string text = u"a translation long enough to fill blocks " + std::u16string(200, u'x');
    for (int i = 0; i < 600; ++i) {
        const std::u16string w = Word(i);
        Api::Record r;
        r.word = w.c_str();
        r.translation = text.c_str();
        ASSERT_EQ(api.RecordEntry(h, &r), 1) << i;
    }
    ASSERT_EQ(api.Close(h), 1);
    const int64_t full = SizeOf(path);

    ASSERT_EQ(api.Open(h, p.c_str(), 0), 1);
    if (deferred) api.SetFastMode(h, 1);
    for (int i = 500; i < 600; ++i) ASSERT_EQ(api.Erase(h, Word(i).c_str()), 1) << i;
    ASSERT_EQ(api.Close(h), 1);
    api.DeleteHandle(h);

    EXPECT_LT(SizeOf(path), full);
    const gen5::Contents c = gen5::Read(gen5test::ReadFile(path));
    ASSERT_TRUE(c.faults.empty()) << c.faults.front();
    EXPECT_EQ(c.records.size(), 500u);
    ASSERT_GT(c.data_units, 0u);
    EXPECT_FALSE(c.free_units.count(c.data_units - 1)) << "free units are left at the end of the data area";
}

INSTANTIATE_TEST_SUITE_P(Modes, TrimAtClose, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Deferred" : "WrittenThrough"; });

}  // namespace

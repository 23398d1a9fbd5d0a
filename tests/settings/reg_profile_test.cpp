/*
 * Tests TRegProfile, which keeps a root key and one current section over an INI file or a
 * RegistryStore. A call that names a section makes it current, and a call with a null section uses
 * the current one. Storage is chosen before the profile opens, because it cannot be changed
 * afterwards. The thread tests check that a selection serves only the thread that made it, while
 * named calls also work from other threads.
 */
#include "settings/reg_profile.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/ini_file.h"
#include "settings_test_util.h"

namespace {

class RegProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshFolder(std::string("prof_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ini_ = dir_ + "/QARN2.ini";
        IniStore::Instance().Forget("");
    }
    std::string dir_;
    std::string ini_;
};

// The content is written beforehand only if exists is set; expected is the whole file after the
// profile was opened and closed. A file that already has text must stay unchanged to the byte.
struct MarkCase {
    const char* name;
    bool exists;
    std::string content;
    std::vector<uint8_t> expected;
};

TEST_F(RegProfileTest, OpeningAnIniRootGivesNewAndEmptyFilesTheUnicodeMark) {
    for (const MarkCase& c : std::vector<MarkCase>{{"new", false, "", {0xFF, 0xFE}},
                                                    {"empty", true, "", {0xFF, 0xFE}},
                                                    {"filled", true, "[A]\r\nx=1\r\n", {'[', 'A', ']', '\r', '\n', 'x', '=', '1', '\r', '\n'}}}) {
        std::string path = dir_ + "/" + c.name + ".ini";
        if (c.exists) WriteFileBytes(path, c.content);
        TRegProfile profile(u"Software\\Test");
        profile.SetIniPath(Utf8ToU16(path).c_str());
        ASSERT_TRUE(profile.Open(nullptr, true)) << c.name;
        profile.Close();
        EXPECT_EQ(ReadFileBytes(path), c.expected) << c.name;
    }
    // The first value then goes into the UTF-16LE file.
    TRegProfile profile(u"Software\\Test");
    profile.SetIniPath(Utf8ToU16(dir_ + "/new.ini").c_str());
    // There is no Open call before this: the write opens the profile itself.
    ASSERT_TRUE(profile.WriteInteger(u"Common", u"X", 5));
    EXPECT_EQ(ReadUtf16File(dir_ + "/new.ini"), u"[Common]\r\nX=5\r\n");
}

TEST_F(RegProfileTest, SectionSelectionRules) {
    // Declared before the profile, which gets only a bare pointer to it, so that the store is
    // destroyed last.
    RegistryStore store(dir_ + "/registry");
    TRegProfile profile(u"Software\\Test");
    profile.SetRegistryStore(&store);
    TRegKey* common = profile.SelectSection(u"Common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(profile.SelectSection(u"Common"), common);  // not reopened
    EXPECT_FALSE(profile.SetIniPath(u"/x.ini"));           // storage fixed while open

    ASSERT_TRUE(profile.WriteInteger(nullptr, u"A", 1));
    EXPECT_EQ(profile.ReadInteger(u"Other", u"A", -1), -1);
    EXPECT_EQ(U(profile.CurrentSectionName()), u"Other");  // the named read switched sections
    // Other is current now, so the unnamed read finds no A there, although Common still holds 1.
    EXPECT_EQ(profile.ReadInteger(nullptr, u"A", -1), -1);
    EXPECT_EQ(profile.ReadInteger(u"Common", u"A", -1), 1);

    ASSERT_TRUE(profile.Open(u"", true));
    EXPECT_TRUE(profile.IsOpen());
    EXPECT_EQ(U(profile.CurrentSectionName()), u"");
    EXPECT_EQ(profile.ReadInteger(nullptr, u"A", -1), -1);  // no section current
    EXPECT_EQ(profile.SelectSection(u"Common"), common);    // same key object again
}

TEST_F(RegProfileTest, MissingRegistryRootIsNotCreatedWithoutCreate) {
    RegistryStore store(dir_ + "/registry");
    TRegProfile profile(u"Software\\Absent");
    profile.SetRegistryStore(&store);
    EXPECT_FALSE(profile.Open(nullptr, false));
    EXPECT_FALSE(profile.IsOpen());
    EXPECT_EQ(profile.ReadInteger(u"Common", u"A", 7), 7);  // opens with create and reads the default
    EXPECT_TRUE(profile.IsOpen());
}

TEST_F(RegProfileTest, AnotherThreadCannotUseThisThreadsCurrentSection) {
    RegistryStore store(dir_ + "/registry");
    TRegProfile profile(u"Software\\Test");
    profile.SetRegistryStore(&store);
    ASSERT_TRUE(profile.WriteInteger(u"Common", u"A", 1));
    ASSERT_TRUE(profile.WriteInteger(u"Other", u"A", 2));
    TRegKey* held = profile.SelectSection(u"Common");
    int unnamed = 0, named = 0;
    bool wrote = true;
    std::thread worker([&] {
        // The unnamed calls must come first. The named read makes Other current for this thread,
        // after which a null section would be accepted.
        unnamed = profile.ReadInteger(nullptr, u"A", -1);
        wrote = profile.WriteInteger(nullptr, u"B", 3);
        named = profile.ReadInteger(u"Other", u"A", -1);
    });
    // The join orders the worker's writes before the checks, so the plain result variables need no
    // lock.
    worker.join();
    EXPECT_EQ(unnamed, -1);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(named, 2);
    // The worker's selection does not delete the key this thread holds.
    EXPECT_EQ(held->ReadInteger(u"A", -1), 1);
    EXPECT_EQ(profile.ReadInteger(nullptr, u"A", -1), -1);  // now the worker's selection
}

TEST_F(RegProfileTest, ConcurrentNamedReadsAndWritesStayConsistent) {
    RegistryStore store(dir_ + "/registry");
    TRegProfile profile(u"Software\\Test");
    profile.SetRegistryStore(&store);
    ASSERT_TRUE(profile.WriteInteger(u"S0", u"v", 0));
    ASSERT_TRUE(profile.WriteInteger(u"S1", u"v", 1));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Threads alternate between S0 and S1, whose stored values equal t % 2. A read that used the
    // section another thread had just selected would return the other number and be counted as
    // wrong.
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is copied because it changes while the threads run; the objects
        // taken by reference outlive them, as all are joined below.
        threads.emplace_back([&, t] {
            const char16_t* section = (t % 2) ? u"S1" : u"S0";
            for (int i = 0; i < 200; ++i) {
                if (profile.ReadInteger(section, u"v", -1) != t % 2) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

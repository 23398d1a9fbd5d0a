/*
 * Checks the forms in which a string list is stored: one value joined with tabs, numbered values
 * under a key, and a text file with one entry per line. Most tests write a list, look at the raw
 * stored form, then read it back into a history whose size limit and handling of duplicates shape
 * the result. The profile is shared by the whole process, so the fixture points it at a fresh
 * folder before each test and switches its mode back afterwards.
 */
#include "settings/string_lists.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/folders.h"
#include "platform/ini_file.h"
#include "settings/qn_profile.h"
#include "settings_test_util.h"

namespace {

class StringListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the running test's name, so tests do not share files.
        dir_ = FreshFolder(std::string("sl_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Relative paths are taken from the folder of this path, so "setup/x.txt" below stands for
        // dir_ + "/setup/x.txt".
        SetProgramPath(Utf8ToU16(dir_ + "/qarnu").c_str());
        IniStore::Instance().Forget("");
        AppProfile().SetIniMode(1, nullptr);
    }
    void TearDown() override { AppProfile().SetIniMode(0, nullptr); }
    std::string dir_;
};

TEST_F(StringListsTest, OneValueFormJoinsWithTab) {
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"Convert"));
    HistoryGroupArray history(5);
    EXPECT_EQ(history.selected, -1);
    history.Add(u"a");
    history.Add(u"b");
    ASSERT_TRUE(WriteStringArray(history, key.get(), u"Files"));
    EXPECT_EQ(U(key->ReadString(u"Files", u"")), u"a\tb");
    // With room for one entry, reading "a" and then "b" keeps the later one.
    HistoryArray small(1);
    ReadStringArray(small, key.get(), u"Files");
    EXPECT_EQ(Items(small), Strings{u"b"});
}

TEST_F(StringListsTest, NumberedListsDeleteTheirSurplusAndStopAtTheFirstGap) {
    tnstrW_vec longer, shorter;
    for (const char16_t* s : {u"a", u"b", u"c"}) longer.Add(s);
    shorter.Add(u"z");
    ASSERT_TRUE(WriteNumberedList(u"FileHistory", longer, false));
    // The second write must remove the values "1" and "2" left by the longer list, or the next
    // read would bring back "b" and "c".
    ASSERT_TRUE(WriteNumberedList(u"FileHistory", shorter, false));
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"FileHistory"));
    tnstrW_vec names;
    key->EnumValues(names);
    EXPECT_EQ(Items(names), Strings{u"0"});

    // An empty value counts as a gap: reading takes "0", stops at "1" and never reaches "late" at
    // "2".
    key->WriteString(u"1", u"");
    key->WriteString(u"2", u"late");
    HistoryArray history(10);
    tnstrW_vec copy;
    ReadNumberedList(u"FileHistory", history, &copy, false);
    EXPECT_EQ(Items(history), Strings{u"z"});
    EXPECT_EQ(Items(copy), Strings{u"z"});
}

TEST_F(StringListsTest, NumberedPathsAreStoredRelative) {
    tnstrW_vec paths;
    paths.Add(Utf8ToU16(dir_ + "/setup/x.txt").c_str());
    ASSERT_TRUE(WriteNumberedList(u"FileHistory", paths, true));
    std::unique_ptr<TRegKey> key(AppProfile().CreateKey(u"FileHistory"));
    // The raw value is read first, because a round trip alone would also pass with absolute paths
    // stored.
    EXPECT_EQ(U(key->ReadString(u"0", u"")), u"setup/x.txt");
    HistoryArray history(10);
    ReadNumberedList(u"FileHistory", history, nullptr, true);
    EXPECT_EQ(Items(history), Strings{Utf8ToU16(dir_ + "/setup/x.txt")});
}

TEST_F(StringListsTest, LineFilesUseTheProfilesCodeAndMark) {
    ASSERT_TRUE(AppProfile().WriteInteger(u"Common", u"TextFileCode", 65001));
    ASSERT_TRUE(AppProfile().WriteInteger(u"Common", u"TextFileBOM", 1));
    tnstrW_vec lines;
    for (const char16_t* s : {u"one", u"\u8F9E\u66F8", u"three"}) lines.Add(s);
    std::string path = dir_ + "/SearchWord1.txt";
    ASSERT_TRUE(SaveLinesToFile(lines, Utf8ToU16(path).c_str()));
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 3u);
    // With these two settings the file starts with the UTF-8 mark, EF BB BF.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), (std::vector<uint8_t>{0xEF, 0xBB, 0xBF}));

    HistoryArray history(10);
    history.Add(u"one");
    history.Add(u"zero");
    ASSERT_TRUE(LoadLinesFromFile(history, Utf8ToU16(path).c_str()));
    // "one" was already in the history, so loading moves it behind "zero" and does not add it
    // twice. This also shows that the mark is stripped, since otherwise the first line would not
    // equal "one".
    EXPECT_EQ(Items(history), (Strings{u"zero", u"one", u"\u8F9E\u66F8", u"three"}));
    EXPECT_FALSE(LoadLinesFromFile(history, Utf8ToU16(dir_ + "/absent.txt").c_str()));
    // Saving does not create missing folders; it answers false.
    EXPECT_FALSE(SaveLinesToFile(lines, Utf8ToU16(dir_ + "/no/such/dir.txt").c_str()));
}

}  // namespace

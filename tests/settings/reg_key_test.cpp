/*
 * Runs one set of key tests against two storage backends, a registry-like store and an INI file,
 * through the common TRegKey interface, then adds tests for behaviour of a single backend. The
 * parameterised fixture opens a root key over a fresh folder, and the tests create child keys from
 * it, write through them and read back. Where the backends list keys in different orders, the
 * expected result is chosen by the test parameter.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/temp_home.h"
#include "settings/reg_key_ini.h"
#include "settings/reg_key_r.h"
#include "settings_test_util.h"

namespace {

enum class Backend { kRegistry, kIni };

class KeyTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterised test ends in a slash and the parameter's name, such as
        // "/Ini". Left as it is, the slash would split the folder name into two path levels.
        for (char& c : name) if (c == '/') c = '_';
        dir_ = FreshFolder("key_" + name);
        IniStore::Instance().Forget("");
        if (GetParam() == Backend::kRegistry) {
            store_ = std::make_unique<RegistryStore>(dir_ + "/registry");
            root_.reset(TRegKeyR::OpenRoot(*store_, u"Software\\Test", true));
        } else {
            ini_ = Utf8ToU16(dir_ + "/test.ini");
            root_ = std::make_unique<TRegKeyIni>(ini_.c_str(), u"");
        }
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use root_
        // without checking it.
        ASSERT_TRUE(root_);
    }
    // CreateKey returns a raw pointer that the caller must delete. When the result is used as a
    // temporary, as in Key(u"GroupX")->WriteInteger(...), the key object dies at the end of that
    // statement while the stored key remains.
    std::unique_ptr<TRegKey> Key(const char16_t* name) { return std::unique_ptr<TRegKey>(root_->CreateKey(name)); }

    std::string dir_;
    std::u16string ini_;
    // Declared before root_ so that it is destroyed after it: the root key was opened on this
    // store. It stays null for the INI backend.
    std::unique_ptr<RegistryStore> store_;
    std::unique_ptr<TRegKey> root_;
};

TEST_P(KeyTest, SubKeysEnumerateOnlyTheirOwnChildren) {
    auto group = Key(u"Group");
    group->WriteInteger(u"Count", 2);
    auto english = std::unique_ptr<TRegKey>(group->CreateKey(u"English"));
    english->WriteString(u"Name", u"en");
    auto deutsch = std::unique_ptr<TRegKey>(group->CreateKey(u"Deutsch"));
    deutsch->WriteString(u"Name", u"de");
    std::unique_ptr<TRegKey>(english->CreateKey(u"x"))->WriteInteger(u"v", 1);
    // GroupX begins with the letters of Group, so a listing that matched on the bare prefix would
    // wrongly count it among Group's children.
    Key(u"GroupX")->WriteInteger(u"v", 1);
    Key(u"Common")->WriteInteger(u"v", 1);
    std::unique_ptr<TRegKey>(Key(u"GROUP")->CreateKey(u"Latin"))->WriteInteger(u"v", 1);  // the parent spelt otherwise

    tnstrW_vec list;
    ASSERT_TRUE(group->EnumKeys(list));
    // The settings tree lists by folded name, an INI file in file order.
    EXPECT_EQ(Items(list), GetParam() == Backend::kRegistry ? (Strings{u"Deutsch", u"English", u"Latin"})
                                                              : (Strings{u"English", u"Deutsch", u"Latin"}));
    // The list still holds Group's three children here, so the comparison also requires EnumKeys
    // to replace old contents. GROUP must not show up as a fourth key, because it names the
    // existing Group.
    ASSERT_TRUE(root_->EnumKeys(list));
    EXPECT_EQ(Items(list), GetParam() == Backend::kRegistry ? (Strings{u"Common", u"Group", u"GroupX"})
                                                              : (Strings{u"Group", u"GroupX", u"Common"}));
    EXPECT_TRUE(group->KeyExists(u"English"));
    EXPECT_FALSE(group->KeyExists(u"Missing"));
    // Nested keys become flat sections whose names join the path with slashes: x below English
    // below Group is [Group/English/x].
    if (GetParam() == Backend::kIni) {
        std::vector<uint8_t> bytes = ReadFileBytes(dir_ + "/test.ini");  // a new file without a mark: UTF-8
        std::string text(bytes.begin(), bytes.end());
        EXPECT_NE(text.find("[Group/English]"), std::string::npos);
        EXPECT_NE(text.find("[Group/English/x]"), std::string::npos);
    }
}

TEST_P(KeyTest, DeleteKeyRemovesTheTreeButNotItsNamesakes) {
    auto group = Key(u"Group");
    group->WriteInteger(u"Count", 2);
    std::unique_ptr<TRegKey>(group->CreateKey(u"English"))->WriteString(u"Name", u"en");
    // The inner temporary lives until the end of the full statement, so the English key object
    // still exists while its child x is created and written.
    std::unique_ptr<TRegKey>(std::unique_ptr<TRegKey>(group->CreateKey(u"English"))->CreateKey(u"x"))->WriteInteger(u"v", 1);
    Key(u"GroupX")->WriteInteger(u"v", 7);
    group.reset();

    EXPECT_TRUE(root_->DeleteKey(u"Group"));
    tnstrW_vec list;
    root_->EnumKeys(list);
    EXPECT_EQ(Items(list), Strings{u"GroupX"});
    EXPECT_EQ(Key(u"GroupX")->ReadInteger(u"v", 0), 7);
    // Key() creates Group anew if it is gone, so the default -1 instead of the earlier 2 shows
    // that the values went with the tree.
    EXPECT_EQ(Key(u"Group")->ReadInteger(u"Count", -1), -1);
}

TEST_P(KeyTest, ValuesRoundTripAndNullTextDeletes) {
    auto k = Key(u"Common");
    // The first number has the halves 1 and 0x80000000. A low half joined with sign extension
    // would overwrite the high one with ones and turn the result negative; the other values cover
    // negative numbers and the upper limit.
    const int64_t splits[] = {0x0000000180000000ll, -1, -0x123456789ll, 0x7FFFFFFFFFFFFFFFll};
    for (int64_t v : splits) {
        ASSERT_TRUE(k->WriteInt64Split(u"Size", v));
        EXPECT_EQ(k->ReadInt64Split(u"Size", 0), v);
    }
    ASSERT_TRUE(k->WriteInt64(u"Big", -0x123456789ABll));
    EXPECT_EQ(k->ReadInt64(u"Big", 0), -0x123456789ABll);
    ASSERT_TRUE(k->WriteInteger(u"Neg", -5));
    EXPECT_EQ(k->ReadInteger(u"Neg", 0), -5);
    ASSERT_TRUE(k->WriteString(u"Empty", u""));
    // A stored empty text counts as present, so the default is not used; only the missing name
    // below yields "def".
    EXPECT_EQ(U(k->ReadString(u"Empty", u"def")), u"");
    EXPECT_EQ(U(k->ReadString(u"Missing", u"def")), u"def");
    ASSERT_TRUE(k->WriteString(u"Gone", u"x"));
    EXPECT_TRUE(k->ValueExists(u"Gone"));
    k->WriteString(u"Gone", nullptr);
    EXPECT_FALSE(k->ValueExists(u"Gone"));
    int rect_in[4] = {1, -2, 300, 40};
    RegRect r{1, -2, 300, 40};
    ASSERT_TRUE(k->WriteRect(u"Pos", r));
    RegRect back;
    k->ReadRect(u"Pos", back);
    EXPECT_EQ(std::vector<int>({back.left, back.top, back.right, back.bottom}), std::vector<int>({1, -2, 300, 40}));
    ASSERT_TRUE(k->WriteIntArray(u"Col", rect_in, 4));
    // Five elements are requested but four were stored. The fifth keeps its preset 99, so callers
    // can fill an array with defaults before reading.
    int arr[5] = {0, 0, 0, 0, 99};
    k->ReadIntArray(u"Col", arr, 5);
    EXPECT_EQ(std::vector<int>(arr, arr + 5), (std::vector<int>{1, -2, 300, 40, 99}));
}

TEST_P(KeyTest, DeleteValueWithoutNameEmptiesTheKeyButKeepsSubKeys) {
    auto k = Key(u"Common");
    k->WriteInteger(u"a", 1);
    k->WriteString(u"b", u"x");
    std::unique_ptr<TRegKey>(k->CreateKey(u"Child"))->WriteInteger(u"c", 3);
    ASSERT_TRUE(k->DeleteValue(nullptr));
    tnstrW_vec list;
    k->EnumValues(list);
    EXPECT_EQ(list.Count(), 0);
    // CreateKey opens an existing key with its values. Had Child been deleted too, it would be
    // created empty here and the read would give 0.
    EXPECT_EQ(std::unique_ptr<TRegKey>(k->CreateKey(u"Child"))->ReadInteger(u"c", 0), 3);
}

// Pairs a stored text with the pieces it must split into. A text with n separators gives n + 1
// pieces, so "a,,b" gives three; the empty text is the exception and gives none rather than one
// empty piece.
struct ListCase {
    const char16_t* stored;
    Strings items;
};

TEST_P(KeyTest, StringListsKeepEmptyPieces) {
    auto k = Key(u"Lists");
    for (const ListCase& c : std::vector<ListCase>{{u"", {}},
                                                    {u"a", {u"a"}},
                                                    {u"a,", {u"a", u""}},
                                                    {u"a,,b", {u"a", u"", u"b"}},
                                                    {u",", {u"", u""}}}) {
        k->WriteString(u"L", c.stored);
        tnstrW_vec list;
        ASSERT_TRUE(k->ReadStringList(u"L", list, u','));
        EXPECT_EQ(Items(list), c.items) << U16ToUtf8(c.stored);
        // Written under a second name so that the check cannot be met by the original value. The
        // empty case runs first, when L2 does not exist yet, so an empty list has to be stored as
        // an empty text or the read would return "?".
        ASSERT_TRUE(k->WriteStringList(u"L2", list, u','));
        EXPECT_EQ(U(k->ReadString(u"L2", u"?")), std::u16string(c.stored));
    }
    // The preset 9 tells two cases apart: the piece "x3" is not a number and is stored as 0, while
    // the fourth slot has no piece and is left untouched.
    int values[4] = {9, 9, 9, 9};
    k->WriteString(u"I", u"1,-2,x3");
    EXPECT_TRUE(k->ReadIntList(u"I", values, 4));
    EXPECT_EQ(std::vector<int>(values, values + 4), (std::vector<int>{1, -2, 0, 9}));
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyTest, ::testing::Values(Backend::kRegistry, Backend::kIni),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::kRegistry ? "Registry" : "Ini";
                         });

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = FreshFolder(std::string("rk_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "/registry";
        store_ = std::make_unique<RegistryStore>(file_);
        root_.reset(TRegKeyR::OpenRoot(*store_, u"Software\\Test", true));
    }
    std::string file_;
    std::unique_ptr<RegistryStore> store_;
    std::unique_ptr<TRegKeyR> root_;
};

TEST_F(RegistryKeyTest, ReadsDoNotCheckTheType) {
    std::unique_ptr<TRegKey> k(root_->CreateKey(u"Common"));
    k->WriteString(u"One", u"1");   // 31 00 00 00
    k->WriteString(u"Long", u"12");  // six bytes
    k->WriteInteger(u"D", 7);
    // "1" and its terminator take four bytes in UTF-16, just the size of an integer, so they are
    // read as the little-endian number 0x31. A value of another size gives the default, as do the
    // six bytes of "12" and, for the 64-bit read, the four bytes of D.
    EXPECT_EQ(k->ReadInteger(u"One", -1), 0x31);
    EXPECT_EQ(k->ReadInteger(u"Long", -1), -1);
    EXPECT_EQ(k->ReadInt64(u"D", -1), -1);
    // The bytes 07 00 00 00 read as text are the character U+0007 followed by a terminator.
    EXPECT_EQ(U(k->ReadString(u"D", u"")), u"\x0007");
    tnstrW_vec list;
    EXPECT_FALSE(k->ReadMultiString(u"One", list));
}

TEST_F(RegistryKeyTest, MultiStringsAndEmptyOnlyDeletes) {
    auto* k = static_cast<TRegKeyR*>(root_->CreateKey(u"Common"));
    std::unique_ptr<TRegKey> owner(k);
    // Builds the multi-string layout by hand: "ab" with its terminator is 6 bytes, "c" with its
    // terminator 4, and the closing zero character 2, so 12 in all.
    std::vector<uint8_t> multi = RegStringBytes(u"ab");
    std::vector<uint8_t> second = RegStringBytes(u"c");
    multi.insert(multi.end(), second.begin(), second.end());
    multi.push_back(0);
    multi.push_back(0);
    ASSERT_TRUE(k->SetValue(u"M", kRegMultiSz, multi.data(), multi.size()));
    tnstrW_vec list;
    ASSERT_TRUE(k->ReadMultiString(u"M", list));
    EXPECT_EQ(Items(list), (Strings{u"ab", u"c"}));
    // Data of length zero is a valid empty list: the read succeeds and clears the two items left
    // from before.
    ASSERT_TRUE(k->SetValue(u"E", kRegMultiSz, nullptr, 0));
    EXPECT_TRUE(k->ReadMultiString(u"E", list));
    EXPECT_EQ(list.Count(), 0);
    std::unique_ptr<TRegKey>(k->CreateKey(u"Child"));
    // DeleteSubKey refuses a key that still has children, while DeleteKey removes the whole tree.
    EXPECT_FALSE(root_->DeleteSubKey(u"Common"));
    EXPECT_TRUE(root_->DeleteKey(u"Common"));
    EXPECT_FALSE(root_->KeyExists(u"Common"));
    EXPECT_EQ(root_->OpenKey(u"Common", true), nullptr);
}

TEST_F(RegistryKeyTest, TreeSurvivesARestartAndASecondProcessWriting) {
    std::unique_ptr<TRegKey>(root_->CreateKey(u"Common"))->WriteInteger(u"Parent", 1);
    // The child process opens its own store on the same file while this process goes on writing
    // through store_, so a writer that saved only its own view of the tree would lose the other's
    // values.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit status, since a GoogleTest failure recorded here would
    // stay in its own copy of memory. Leaving with _exit keeps it from returning into the test
    // runner and from running exit handlers inherited from the parent.
    if (pid == 0) {
        RegistryStore other(file_);
        std::unique_ptr<TRegKeyR> root(TRegKeyR::OpenRoot(other, u"Software\\Test", false));
        bool ok = root != nullptr;
        for (int i = 0; ok && i < 20; ++i) {
            std::unique_ptr<TRegKey> k(root->CreateKey(u"Common"));
            ok = k && k->WriteInteger(Utf8ToU16("child" + std::to_string(i)).c_str(), i);
        }
        ::_exit(ok ? 0 : 1);
    }
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<TRegKey>(root_->CreateKey(u"Common"))->WriteInteger(Utf8ToU16("parent" + std::to_string(i)).c_str(), i);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    RegistryStore restarted(file_);
    // The root and the key below are spelt in another case than when written, so the reopened tree
    // must find names without regard to case.
    std::unique_ptr<TRegKeyR> root(TRegKeyR::OpenRoot(restarted, u"software\\test", false));
    ASSERT_TRUE(root);
    std::unique_ptr<TRegKey> k(root->OpenKey(u"COMMON", true));
    ASSERT_TRUE(k);
    tnstrW_vec values;
    k->EnumValues(values);
    // One value from before the fork plus 20 from each process.
    EXPECT_EQ(values.Count(), 41);
    EXPECT_EQ(k->ReadInteger(u"child19", -1), 19);
    EXPECT_EQ(k->ReadInteger(u"parent19", -1), 19);
    EXPECT_FALSE(k->WriteInteger(u"ro", 1));  // opened read-only
}

TEST(IniKeyTest, IntegersAreReadAsTheProfileReaderDoes) {
    std::string dir = FreshFolder("ini_ints");
    std::ofstream(dir + "/a.ini") << "[S]\nplain=12\nspaced= 34 \nword=abc\nlead=56x\nneg=-7\nempty=\n";
    TRegKeyIni k(Utf8ToU16(dir + "/a.ini").c_str(), u"S");
    EXPECT_EQ(k.ReadInteger(u"plain", -1), 12);
    // ReadInteger skips blanks around the number and ignores the case of the name, unlike
    // ValueExists below. Leading digits count, so "56x" gives 56, and text without digits gives 0
    // rather than the default.
    EXPECT_EQ(k.ReadInteger(u"SPACED", -1), 34);
    EXPECT_EQ(k.ReadInteger(u"word", -1), 0);
    EXPECT_EQ(k.ReadInteger(u"lead", -1), 56);
    EXPECT_EQ(k.ReadInteger(u"neg", -1), -7);
    EXPECT_EQ(k.ReadInteger(u"missing", -1), -1);
    EXPECT_EQ(k.ReadInt64(u"empty", -9), -9);
    EXPECT_TRUE(k.ValueExists(u"plain"));
    EXPECT_FALSE(k.ValueExists(u"PLAIN"));  // compared exactly
    tnstrW_vec list;
    EXPECT_FALSE(k.ReadMultiString(u"plain", list));
}

}  // namespace

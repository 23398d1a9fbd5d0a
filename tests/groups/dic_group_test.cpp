#include "groups/dic_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/folders.h"
#include "platform/ini_file.h"
#include "platform/temp_home.h"
#include "settings/qn_profile.h"
#include "settings/reg_key_r.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

std::u16string U(const __tnstrW& s) { return s.ToWideString(); }
std::u16string U(const std::string& s) { return Utf8ToU16(s); }

enum class Store { kRegistry, kIni };

// Each test runs on a fresh program folder with its own settings tree, or
// with an INI file in "port" below it.
class StoredGroups : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) if (c == '/') c = '_';
        prog_ = FreshFolder("grp_" + name);
        SetProgramPath(U(prog_ + "/qarnu").c_str());
        IniStore::Instance().Forget("");
        store_ = std::make_unique<RegistryStore>(prog_ + "/registry");
        AppProfile().SetRegistryStore(store_.get());
        if (GetParam() == Store::kIni) {
            std::filesystem::create_directories(prog_ + "/port");
            AppProfile().SetIniMode(1, U(prog_ + "/port/QARN2.ini").c_str());
        } else {
            AppProfile().SetIniMode(0, nullptr);
        }
    }
    void TearDown() override {
        AppProfile().SetIniMode(0, nullptr);
        AppProfile().SetRegistryStore(nullptr);
    }
    std::unique_ptr<TRegKey> Section() { return std::unique_ptr<TRegKey>(AppProfile().CreateKey(u"Group")); }
    std::unique_ptr<TRegKey> Sub(const char16_t* group) { return std::unique_ptr<TRegKey>(Section()->CreateKey(group)); }

    std::string prog_;
    std::unique_ptr<RegistryStore> store_;
};

// Forty dictionaries, so that the flag masks use a second word: the first in
// the program folder, the second below the INI folder, the rest elsewhere.
DicNames SampleNames(const std::string& prog) {
    DicNames names;
    for (int i = 0; i < 40; ++i) {
        std::string file = i == 0 ? prog + "/main.dic" : i == 1 ? prog + "/port/dics/b.dic" : "/data/d" + std::to_string(i) + ".dic";
        names.Add(new DICNAME(U(file).c_str(), i % 3 == 1, i % 5 == 2, i == 4 ? 19 : 1, nullptr, nullptr, nullptr, i == 35));
    }
    names[2]->epwFile = U(prog + "/port/books/CATALOGS").c_str();
    names[2]->gaijiTable = u"/data/gaiji.map";
    names[2]->fileLinkPath = u"links/here";
    names[3]->autoWaeiName = U(prog + "/port/auto.dic").c_str();
    return names;
}

void ExpectSameNames(const DicNames& got, const DicNames& want) {
    ASSERT_EQ(got.Count(), want.Count());
    for (int i = 0; i < want.Count(); ++i) {
        const DICNAME& a = *got[i];
        const DICNAME& b = *want[i];
        EXPECT_EQ(U(a.name), U(b.name)) << i;
        EXPECT_EQ(a.readOnly, b.readOnly) << i;
        EXPECT_EQ(a.noSearch, b.noSearch) << i;
        EXPECT_EQ(a.inet, b.inet) << i;
        EXPECT_EQ(a.compPolicy, b.compPolicy) << i;
        EXPECT_EQ(U(a.epwFile), U(b.epwFile)) << i;
        EXPECT_EQ(U(a.gaijiTable), U(b.gaijiTable)) << i;
        EXPECT_EQ(U(a.fileLinkPath), U(b.fileLinkPath)) << i;
        EXPECT_EQ(U(a.autoWaeiName), U(b.autoWaeiName)) << i;
    }
}

TEST_P(StoredGroups, GroupsRoundTripWithTheirOptionsAndMoveWithARename) {
    DicNames names = SampleNames(prog_);
    EXPECT_EQ(U(names[0]->name), u"main.dic");  // a program-folder file is kept bare
    EXPECT_EQ(U(names[0]->FullPath()), U(prog_ + "/main.dic"));
    {
        SelGroupArray groups;
        ASSERT_EQ(groups.ReadGroupDicList(), 0);
        ASSERT_EQ(groups.Add(new DicGroup(u"Alpha"), names), 0);
        DicNames other;
        other.Add(new DICNAME(u"/data/x.dic", false, false, 1, nullptr, nullptr, nullptr, false));
        ASSERT_EQ(groups.Add(new DicGroup(u"Other"), other), 1);
    }
    // Values that other parts of the program own live in the same sub-key.
    Sub(u"Alpha")->WriteString(u"LangProc", u"English");
    Sub(u"Alpha")->WriteInteger(u"Uniq", 0x200);

    SelGroupArray groups;
    ASSERT_EQ(groups.ReadGroupDicList(), 2);
    DicGroup group;
    DicNames read;
    ASSERT_EQ(groups.Read(0, group, read, false), 1);
    EXPECT_EQ(U(group.name), u"Alpha");
    EXPECT_EQ(group.id, groups[0]->id);
    ExpectSameNames(read, names);
    EXPECT_EQ(U(read.langProcName), u"English");
    EXPECT_TRUE(read.GetInetMask().Has(35));
    EXPECT_EQ(read.FindFile(U(prog_ + "/main.dic").c_str()), 0);
    EXPECT_EQ(read.FindFile(u"/data/d7.dic"), 7);
    EXPECT_EQ(read.FindFile(u"/data/none.dic"), -1);

    DicNames shorter;
    ASSERT_EQ(groups.Read(0, group, shorter, true), 1);
    EXPECT_EQ(U(shorter[3]->name), u"d3.dic      ");

    ASSERT_TRUE(groups.Rename(0, u"Beta"));
    EXPECT_FALSE(Section()->ValueExists(u"Alpha"));
    EXPECT_FALSE(Section()->KeyExists(u"Alpha"));
    EXPECT_EQ(U(Section()->ReadString(u"::GroupNames::", u"")), u"Beta\tOther");
    int uniq = 0;
    delete OpenGroupKey(u"Beta", &uniq);
    EXPECT_EQ(uniq, 0x200);
    SelGroupArray again;
    ASSERT_EQ(again.ReadGroupDicList(), 2);
    DicNames renamed;
    ASSERT_EQ(again.Read(0, group, renamed, false), 1);
    ExpectSameNames(renamed, names);
    EXPECT_EQ(U(renamed.langProcName), u"English");

    // A change of case only is no rename.
    ASSERT_TRUE(again.Rename(0, u"BETA"));
    EXPECT_EQ(U(again[0]->name), u"Beta");
}

TEST_P(StoredGroups, AShorterListLeavesNoValuesForTheDictionariesItLost) {
    SelGroupArray groups;
    groups.ReadGroupDicList();
    DicNames names = SampleNames(prog_);
    ASSERT_EQ(groups.Add(new DicGroup(u"G"), names), 0);
    ASSERT_TRUE(Sub(u"G")->ValueExists(u"EPWFile2"));
    // Two dictionaries left; a third one added later must not inherit the
    // old third dictionary's book.
    while (names.Count() > 2) names.Delete(names.Count() - 1);
    ASSERT_TRUE(groups.Write(0, names));
    EXPECT_FALSE(Sub(u"G")->ValueExists(u"EPWFile2"));
    names.Add(new DICNAME(u"/data/new.dic", false, false, 1, nullptr, nullptr, nullptr, false));
    ASSERT_TRUE(groups.Write(0, names));
    DicGroup group;
    DicNames read;
    ASSERT_EQ(groups.Read(0, group, read, false), 1);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_TRUE(read[2]->epwFile.IsEmpty());
}

TEST_P(StoredGroups, MissingValuesGiveTheDefaults) {
    Section()->WriteString(u"::GroupNames::", u"A\t\tB\t");
    Section()->WriteString(u"A", u"/data/one.dic\t/data/two.dic\t/data/three.dic");
    Sub(u"A")->WriteString(u"CompPolicy", u"0,19");  // shorter than the list
    SelGroupArray groups;
    ASSERT_EQ(groups.ReadGroupDicList(), 2);
    EXPECT_EQ(U(groups[0]->name), u"A");
    EXPECT_EQ(U(groups[1]->name), u"B");
    EXPECT_NE(groups[0]->id, groups[1]->id);
    DicGroup group;
    DicNames names;
    ASSERT_EQ(groups.Read(0, group, names, false), 1);
    ASSERT_EQ(names.Count(), 3);
    EXPECT_EQ(names[0]->compPolicy, 0);
    EXPECT_EQ(names[1]->compPolicy, 19);
    EXPECT_EQ(names[2]->compPolicy, 1);
    EXPECT_EQ(names[2]->readOnly, 0);
    EXPECT_TRUE(names.langProcName.IsEmpty());
    ASSERT_EQ(groups.Read(1, group, names, false), 1);  // no list at all
    EXPECT_EQ(names.Count(), 0);
    // A list ending in a TAB has an empty last name, as the list reader splits.
    Section()->WriteString(u"B", u"/data/x.dic\t");
    tnstrW_vec raw;
    ASSERT_EQ(ReadDicNamesOfGroup(u"B", raw), 1);
    ASSERT_EQ(raw.Count(), 2);
    EXPECT_EQ(std::u16string(raw.Text(1)), u"");
}

TEST_P(StoredGroups, InsertRefusesAFullListATakenNameAndNamesThatCannotBeStored) {
    SelGroupArray groups;
    groups.ReadGroupDicList();
    DicNames names;
    ASSERT_EQ(groups.Add(new DicGroup(u"Words"), names), 0);
    EXPECT_EQ(groups.Add(new DicGroup(u"WORDS"), names), GroupArray::kNameTaken);
    // A TAB would split the joined name list into two groups.
    EXPECT_EQ(groups.Add(new DicGroup(u"Two\tGroups"), names), GroupArray::kBadName);
    EXPECT_EQ(groups.Add(new DicGroup(u"::groupnames::"), names), GroupArray::kBadName);
    EXPECT_EQ(groups.Add(new DicGroup(u""), names), GroupArray::kBadName);
    EXPECT_EQ(groups.Modify(0, DicGroup(u"Tab\there"), names), GroupArray::kBadName);
    EXPECT_FALSE(groups.Rename(0, u"Tab\there"));
    EXPECT_EQ(U(Section()->ReadString(u"::GroupNames::", u"")), u"Words");
    ASSERT_EQ(groups.Add(new DicGroup(u"Second"), names), 1);
    // The limit is on the list; the other groups need not be stored for it.
    while (groups.Count() < kMaxGroups) groups.FlexObjectArray<DicGroup>::Add(new DicGroup(__tnstrW(groups.Count()).c_str()));
    EXPECT_EQ(groups.Add(new DicGroup(u"extra"), names), GroupArray::kFull);
    EXPECT_EQ(groups.Count(), kMaxGroups);
    EXPECT_FALSE(Section()->ValueExists(u"extra"));

    EXPECT_EQ(groups.Modify(1, DicGroup(u"words"), names), GroupArray::kNameTaken);
    EXPECT_EQ(groups.Modify(1, DicGroup(u"Renamed"), names), 0);
    EXPECT_EQ(groups.FindName(u"renamed"), 1);
    EXPECT_EQ(groups.FindName(u"renamed", 1), -1);
    EXPECT_EQ(groups.FindName(u""), -1);
}

TEST_P(StoredGroups, TheSelectionFollowsDeletionsAndIsResetWhenOutOfRange) {
    AppProfile().GetCommonKey()->WriteInteger(u"grpsel", 5);
    Section()->WriteString(u"::GroupNames::", u"A\tB\tC");
    {
        SelGroupArray groups;
        groups.ReadGroupDicList();
        EXPECT_EQ(groups.GetSel(), 0);
        EXPECT_EQ(AppProfile().GetCommonKey()->ReadInteger(u"grpsel", -9), 0);
    }
    AppProfile().GetCommonKey()->DeleteValue(u"grpsel");
    SelGroupArray groups;
    groups.ReadGroupDicList();
    EXPECT_EQ(groups.GetSel(), 0);
    groups.SetSel(2);
    EXPECT_EQ(std::u16string(groups.GetSelName()), u"C");
    DicNames names;
    ASSERT_TRUE(groups.Delete(2));
    EXPECT_EQ(groups.GetSel(), 1);
    ASSERT_TRUE(groups.Delete(1));
    ASSERT_TRUE(groups.Delete(0));
    EXPECT_EQ(groups.GetSel(), -1);
    EXPECT_EQ(groups.GetSelName(), nullptr);
    EXPECT_EQ(AppProfile().GetCommonKey()->ReadInteger(u"grpsel", -9), -1);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoredGroups, ::testing::Values(Store::kRegistry, Store::kIni),
                         [](const ::testing::TestParamInfo<Store>& info) {
                             return std::string(info.param == Store::kRegistry ? "Registry" : "Ini");
                         });

class RegistryGroups : public StoredGroups {};

TEST_P(RegistryGroups, TheOlderMultiStringListIsReadAndReplacedByTheTabForm) {
    auto* section = static_cast<TRegKeyR*>(Section().release());
    std::unique_ptr<TRegKey> owner(section);
    std::u16string multi = u"/data/a.dic";
    multi.push_back(0);
    multi += U(prog_ + "/b.dic");
    multi.push_back(0);
    multi.push_back(0);
    std::vector<uint8_t> bytes;
    for (char16_t c : multi) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    ASSERT_TRUE(section->SetValue(u"Old", kRegMultiSz, bytes.data(), bytes.size()));
    section->WriteString(u"::GroupNames::", u"Old");
    SelGroupArray groups;
    ASSERT_EQ(groups.ReadGroupDicList(), 1);
    DicGroup group;
    DicNames names;
    ASSERT_EQ(groups.Read(0, group, names, false), 1);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(U(names[0]->name), u"/data/a.dic");
    EXPECT_EQ(U(names[1]->name), u"b.dic");
    ASSERT_TRUE(groups.Write(0, names));
    uint32_t type = 0;
    ASSERT_TRUE(section->QueryValue(u"Old", &type, nullptr));
    EXPECT_EQ(type, static_cast<uint32_t>(kRegSz));
    EXPECT_EQ(U(section->ReadString(u"Old", u"")), u"/data/a.dic\tb.dic");
}

INSTANTIATE_TEST_SUITE_P(Stores, RegistryGroups, ::testing::Values(Store::kRegistry),
                         [](const ::testing::TestParamInfo<Store>&) { return std::string("Registry"); });

class IniGroups : public StoredGroups {};

TEST_P(IniGroups, PathsAreStoredRelativeToTheIniFileAndReadBackFull) {
    SelGroupArray groups;
    groups.ReadGroupDicList();
    DicNames names = SampleNames(prog_);
    ASSERT_EQ(groups.Add(new DicGroup(u"G"), names), 0);
    tnstrW_vec raw;
    ASSERT_EQ(ReadDicNamesOfGroup(u"G", raw), 1);
    EXPECT_EQ(std::u16string(raw.Text(1)), u"dics/b.dic");
    EXPECT_EQ(std::u16string(raw.Text(2)), u"/data/d2.dic");
    EXPECT_EQ(U(Sub(u"G")->ReadString(u"EPWFile2", u"")), u"books/CATALOGS");
    EXPECT_EQ(U(Sub(u"G")->ReadString(u"FLinkPath2", u"")), u"links/here");
    EXPECT_EQ(U(Sub(u"G")->ReadString(u"AutoWaeiName3", u"")), u"auto.dic");

    // With the INI file outside the program folder, a program-folder file
    // must still come back as that file, not as one beside the INI file.
    AppProfile().SetIniMode(1, U(TempHome::Root() + "/Documents/elsewhere.ini").c_str());
    ASSERT_EQ(groups.Write(0, names), true);
    DicGroup group;
    DicNames read;
    ASSERT_EQ(groups.Read(0, group, read, false), 1);
    ExpectSameNames(read, names);
}

INSTANTIATE_TEST_SUITE_P(Stores, IniGroups, ::testing::Values(Store::kIni),
                         [](const ::testing::TestParamInfo<Store>&) { return std::string("Ini"); });

TEST(GroupTexts, UpgradeKeysAndVersionTexts) {
    struct Case {
        const char16_t* text;
        bool key;
        bool version;
    };
    for (const Case& c : {Case{u"0123456789abcdefAB", true, false}, Case{u"0123456789abcdefA", false, false},
                          Case{u"0123456789abcdefABC", false, false}, Case{u"0123456789abcdefAG", false, false},
                          Case{u"1.2.10", false, true}, Case{u"..", false, false}, Case{u"", false, false},
                          Case{u"1.2a", false, false}, Case{u"123456789012345678", true, true}}) {
        EXPECT_EQ(IsUpgradeKey(c.text), c.key) << std::string(c.text, c.text + SafeStrLen(c.text));
        EXPECT_EQ(IsVersionText(c.text), c.version);
    }
}

TEST_P(StoredGroups, InstallationInformationIsReadWithoutMakingAKey) {
    TGroupProperty property;
    property.url = u"left over";
    EXPECT_FALSE(ReadGroupProperty(u"Absent", property));
    EXPECT_TRUE(property.url.IsEmpty());
    EXPECT_FALSE(Section()->KeyExists(u"Absent")) << "reading made no key";
    Sub(u"Pack")->WriteString(u"Copyright", u"(c) Maker");
    Sub(u"Pack")->WriteString(u"DicUrl", u"https://dictionary.example/");
    ASSERT_TRUE(AppProfile().WritePath(u"InstalledPath", U(prog_ + "/dics/pack").c_str(), Sub(u"Pack").get()));
    Sub(u"Pack")->WriteString(u"ReadMe", u"docs/read.txt");
    ASSERT_TRUE(ReadGroupProperty(u"Pack", property));
    EXPECT_EQ(U(property.copyright), u"(c) Maker");
    EXPECT_EQ(U(property.url), u"https://dictionary.example/");
    EXPECT_EQ(U(property.installedPath), U(prog_ + "/dics/pack"));
    EXPECT_EQ(U(property.readMe), U(prog_ + "/dics/pack/docs/read.txt"));
    Sub(u"Pack")->WriteString(u"ReadMe", u"");
    ASSERT_TRUE(ReadGroupProperty(u"Pack", property));
    EXPECT_TRUE(property.readMe.IsEmpty()) << "no read-me without its name";
}

TEST_P(StoredGroups, UpgradeKeysOfInstalledGroupsAreCollected) {
    SelGroupArray& groups = AppGroups();
    groups.ReadGroupDicList();
    DicNames names;
    ASSERT_GE(groups.Add(new DicGroup(u"One"), names), 0);
    ASSERT_GE(groups.Add(new DicGroup(u"Two"), names), 0);
    ASSERT_GE(groups.Add(new DicGroup(u"Three"), names), 0);
    Sub(u"One")->WriteString(u"UpgradeKey", u"00000000000000000A");
    Sub(u"One")->WriteString(u"Version", u"1.5");
    Sub(u"Two")->WriteString(u"UpgradeKey", u"not a key");
    Sub(u"Three")->WriteString(u"UpgradeKey", u"00000000000000000A");
    GroupTextMap owners, versions;
    GetGroupUpgradeKeys(&owners, &versions);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[u"00000000000000000A"], u"Three");  // the later group wins
    EXPECT_EQ(versions[u"00000000000000000A"], u"");
    GetGroupUpgradeKeys(nullptr, nullptr);

    // The group settings dialog's working list stands in for the selection
    // while it is registered.
    DicNames working;
    working.Add(new DICNAME(u"/data/w.dic", false, false, 1, nullptr, nullptr, nullptr, false));
    DicNames current;
    SetGroupOverride(&working);
    ASSERT_TRUE(GetDicsOfCurrentGroup(current));
    EXPECT_EQ(U(current[0]->name), u"/data/w.dic");
    SetGroupOverride(nullptr);
    groups.SetSel(0);
    EXPECT_FALSE(GetDicsOfCurrentGroup(current));  // group "One" has no dictionaries
}

}  // namespace

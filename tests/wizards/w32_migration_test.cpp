// The older edition's settings read through a made-up "QARNW32" key of a
// private settings tree: nothing is ever created there, and its label tree
// becomes this edition's label file.
#include "wizards/w32_reg_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

#include "platform/registry.h"
#include "settings/reg_key_r.h"
#include "wizards/older_edition.h"

namespace {

namespace fs = std::filesystem;

// Fixture for reading the older edition's tree: Old() and Labels() plant sections in a store
// private to the test, Migrate() turns them into labels.txt, and LabelFile() reads that file back.
class W32ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("w32_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // What an interrupted run left must go first: the missing-key test relies on a store in
        // which no older key exists.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        store_ = std::make_unique<RegistryStore>((folder_ / "registry").string());
    }
    void TearDown() override {
        store_.reset();
        fs::remove_all(folder_);
    }
    // The older key's section (made for the test).
    std::unique_ptr<TRegKeyR> Old(const char16_t* path) { return OlderKey(*store_, path); }
    // Stores the items as one multi-string value, closed by an empty string. The assertion returns
    // from this helper alone, so the calling test goes on after a failed write.
    static void Labels(TRegKeyR& key, std::initializer_list<std::u16string> items) {
        std::vector<uint8_t> bytes;
        for (const std::u16string& s : items) {
            std::vector<uint8_t> one = RegStringBytes(s.c_str());
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes.push_back(0);
        bytes.push_back(0);
        ASSERT_TRUE(key.SetValue(u"Label", kRegMultiSz, bytes.data(), bytes.size()));
    }
    // Decodes the file as little-endian UTF-16. A file that cannot be opened gives an empty text,
    // and an odd last byte is dropped.
    std::u16string LabelFile() {
        std::ifstream in(folder_ / "labels.txt", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::u16string text;
        // The first two bytes, the place of a byte order mark, are skipped unchecked. The casts to
        // uint8_t keep bytes of 0x80 and more from being sign-extended: 0x42 0x30 gives 0x42 |
        // 0x3000 = 0x3042.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
        return text;
    }
    // Builds a new profile and labeling on each call, so a second call sees what the test has
    // changed in the store meanwhile. When Read() fails, && keeps Write() from running.
    bool Migrate() {
        TW32RegProfile profile(store_.get());
        TW32Labeling labeling(&profile);
        return labeling.Read() && labeling.Write(fs::path(folder_ / "labels.txt").u16string().c_str());
    }

    fs::path folder_;
    std::unique_ptr<RegistryStore> store_;
};

TEST_F(W32ProfileTest, AMissingKeyReadsDefaultsAndIsNeverCreated) {
    TW32RegProfile profile(store_.get());
    EXPECT_FALSE(profile.OpenRoot());
    EXPECT_EQ(profile.ReadString(u"Common", u"Path", u"none").ToWideString(), u"none");
    EXPECT_EQ(profile.ReadInteger(u"Common", u"grpsel", 7), 7);
    EXPECT_EQ(profile.OpenKey(u"Common"), nullptr);
    EXPECT_NE(store_->KeyExists(u"Software\\Velmora\\QARNW32"), kRegOk);
    Old(u"Common")->WriteString(u"Path", u"/old/qarn");
    TW32RegProfile found(store_.get());
    EXPECT_EQ(found.ReadString(u"Common", u"Path", u"").ToWideString(), u"/old/qarn");
    EXPECT_EQ(found.ReadInteger(u"Search", u"FormatFlag", -1), -1);
    EXPECT_NE(store_->KeyExists(u"Software\\Velmora\\QARNW32\\Search"), kRegOk) << "a missing section stays missing";
}

TEST_F(W32ProfileTest, LabelTreesBecomeLabelFiles) {
    auto top = Old(u"Labeling");
    top->WriteString(u"LSTR", u"<");
    top->WriteInteger(u"Comment", 1);
    // Each item form has its part in the expected text: a plain item is copied, \7 and a name
    // opens a submenu, \\x loses one backslash and becomes \x, and \3 leaves no line.
    Labels(*top, {u"A", u"\\7S", u"B", u"\\\\x", u"\\3", u"\\7T"});
    auto first = Old(u"Labeling\\0");
    Labels(*first, {u"C", u"\\7Inner"});
    Labels(*Old(u"Labeling\\1"), {u"D"});
    // S takes 0 and T takes 1 while the top list is numbered, so Inner, one level down, is 2 and
    // its key is Labeling\0\2, although Inner stands before T in the file.
    Labels(*Old(u"Labeling\\0\\2"), {u"E"});  // the counter runs across the tree
    ASSERT_TRUE(Migrate());
    EXPECT_EQ(LabelFile(), u";Options\t<\t\t1\r\nA\r\n;BeginChild\tS\r\nC\r\n;BeginChild\tInner\r\nE\r\n;EndChild\r\n"
                           u";EndChild\r\nB\r\n\\x\r\n;BeginChild\tT\r\nD\r\n;EndChild\r\n");

    // A submenu whose numbered key is missing fails the whole step.
    Labels(*Old(u"Labeling\\1"), {u"\\7Lost"});
    // T's list now opens Lost, but Labeling\1 has no sub-key at all. The labels.txt of the first
    // call is still there, so the returned value has to tell the failure.
    EXPECT_FALSE(Migrate());
}

// Storing a value in Common makes the older root exist, so the failure comes from the missing
// Labeling section and not from a missing root.
TEST_F(W32ProfileTest, WithoutALabelSectionNothingIsWritten) {
    Old(u"Common")->WriteString(u"Path", u"/old");
    EXPECT_FALSE(Migrate());
    EXPECT_FALSE(fs::exists(folder_ / "labels.txt"));
}

}  // namespace

// --- the migration's writing steps ---------------------------------------

#include "history/que_history.h"
#include "wizards/w32_migration.h"
#include "wizards/wizard_env.h"

namespace {

std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Fixture for the migration's writing steps. The older tree and this edition's settings live in
// one store, that of profile_: Old() and OldGroup() write the older side, Files() and
// profile_->Key() read this edition's.
class W32MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        profile_ = std::make_unique<Profile>(std::string("w32mig_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        profile_->Use();
        old_ = profile_->folder() + "/old";
        fs::create_directories(old_);
        // Path tells the migration where the older edition's files are; bare names such as
        // moved.dic, tpl01.htm and oldhist.txt are looked up there.
        Old(u"Common")->WriteString(u"Path", U16(old_).c_str());
    }
    std::unique_ptr<TRegKey> Old(const char16_t* path) { return OlderKey(*profile_->Store(), path); }
    // An older group of the given stored names, with values in its sub-key.
    void OldGroup(const char16_t* name, std::initializer_list<const char16_t*> files, int irr = -1,
                  const char16_t* link = nullptr) {
        DicNames names;
        for (const char16_t* f : files) names.Add(new DICNAME(f, false, false, 1, nullptr, nullptr, link, false));
        DicGroup group(name);
        auto section = Old(u"Group");
        ASSERT_TRUE(group.Write(names, section.get()));
        // IrrDic counts from 0: with irr 0 it points at the first file of the group. The default
        // of -1 stores no value.
        if (irr >= 0) std::unique_ptr<TRegKey>(section->CreateKey(name))->WriteInteger(u"IrrDic", irr);
    }
    std::vector<std::u16string> Files(const char16_t* group) {
        tnstrW_vec list;
        ReadDicNamesOfGroup(group, list);
        std::vector<std::u16string> out;
        for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Text(i));
        return out;
    }
    std::unique_ptr<Profile> profile_;
    std::string old_;
};

TEST_F(W32MigrationTest, GroupsAreReplacedOrAddedAndEveryGroupLosesItsIrregularFormDictionary) {
    const std::string here = profile_->DicFolder() + "/here.dic";
    ASSERT_TRUE(MakeDictionary(here));
    ASSERT_TRUE(MakeDictionary(old_ + "/moved.dic"));
    ASSERT_GE(StoreGroup(u"Both", {profile_->DicFolder() + "/mine.dic"}), 0);
    OldGroup(u"Both", {U16(here).c_str(), u"moved.dic"}, -1, u"links");
    // IrrDic 0 names /irr/a.dic, and after the migration here.dic alone is left. Second repeats
    // this with a file of its own, since handling one group must not stop the next from being
    // handled.
    OldGroup(u"First", {u"/irr/a.dic", U16(here).c_str()}, 0);
    OldGroup(u"Second", {u"/irr/b.dic", U16(here).c_str()}, 0);
    OldGroup(u"Skipped", {U16(here).c_str()});
    std::unique_ptr<TRegKey>(Old(u"Group")->CreateKey(u"Both"))->WriteString(u"FontName3", u"SIL Doulos IPA");

    TW32Migration m(profile_->Store());
    m.BuildGroupList();
    ASSERT_EQ(m.OldGroups.size(), 4u);
    // GroupSel runs parallel to OldGroups, one flag for each entry, so it has to be filled after
    // BuildGroupList().
    for (const auto& g : m.OldGroups) m.GroupSel.push_back(g->name.view() != u"Skipped");
    ASSERT_TRUE(m.ExecDicGroup());
    EXPECT_EQ(Files(u"Both"), (std::vector<std::u16string>{U16(here), U16(old_ + "/moved.dic")}))
        << "the older definition replaces this edition's; a dictionary found in the older folder gets its path";
    EXPECT_EQ(Files(u"First"), std::vector<std::u16string>{U16(here)});
    EXPECT_EQ(Files(u"Second"), std::vector<std::u16string>{U16(here)}) << "the guard is per group";
    EXPECT_TRUE(m.IrrDicRemoved);
    EXPECT_LT(AppGroups().FindName(u"Skipped"), 0);
    EXPECT_GE(AppGroups().FindName(u"First"), 0);
    DicGroup both;
    DicNames names;
    ReadGroupDics(u"Both", both, names, false);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[1]->fileLinkPath.ToWideString(), U16(old_ + "/links")) << "a relative link folder follows the file";
    EXPECT_EQ(profile_->GroupKey(u"Both")->ReadString(u"FontName3", u"").ToWideString(),
              AppProfile().GetDefaultPronFontName().ToWideString());
    EXPECT_EQ(profile_->GroupKey(u"Both")->ReadInteger(u"FontCharSet3", 0), 1);
    EXPECT_NE(profile_->Store()->KeyExists(std::u16string(kOlderEditionRegistryPath) + u"\\Group\\First\\x"), kRegOk);
    EXPECT_EQ(Old(u"Group")->ReadInteger(u"nothing", 5), 5);
}

TEST_F(W32MigrationTest, OtherSettingsTemplatesAndTheHistoryComeOverOnce) {
    Old(u"Common")->WriteString(u"FontName3", u"SIL Sophia");
    Old(u"Common")->WriteString(u"Custom", u"kept");
    auto search = Old(u"Search");
    search->WriteInteger(u"FormatFlag", 7);
    search->WriteInteger(u"FTitle", 1);
    auto m01 = Old(u"Search\\M01");
    m01->WriteInteger(u"FormatFlag", 3);
    m01->WriteInteger(u"Other", 9);
    Old(u"Search\\M02")->WriteInteger(u"Other", 1);
    WriteFileBytes(old_ + "/tpl01.htm", "<p>one</p>");
    Old(u"Template")->WriteString(u"0", u"First");
    // The value names count from 0, so 4 is the fifth template. It has no file in the older
    // folder, but its title must still come over.
    Old(u"Template")->WriteString(u"4", u"Fifth");
    WriteFileBytes(old_ + "/oldhist.txt", "older\r\n");
    Old(u"Common")->WriteString(u"HistName", u"oldhist.txt");

    TW32Migration m(profile_->Store());
    m.BuildTemplateList();
    // A missing file keeps an empty place in the list, so an index goes on meaning the same
    // template in TemplateFiles and TemplateSel.
    ASSERT_EQ(m.TemplateFiles.Count(), 9);
    EXPECT_EQ(std::u16string(m.TemplateFiles.Text(0)), u"tpl01.htm");
    EXPECT_EQ(std::u16string(m.TemplateFiles.Text(1)), u"") << "no file in the older folder";
    EXPECT_TRUE(m.GetOldTemplatePath(1).IsEmpty());
    m.TemplateSel.assign(9, true);
    ASSERT_TRUE(m.CopyTemplates());
    EXPECT_EQ(Text(AppProfile().GetWorkingFile(u"tpl01.htm", true).ToUtf8()), "<p>one</p>");
    EXPECT_EQ(profile_->Key(u"Template")->ReadString(u"4", u"").ToWideString(), u"Fifth");

    ASSERT_TRUE(m.MigrateOther());
    auto common = profile_->Key(u"Common");
    EXPECT_EQ(common->ReadString(u"Custom", u"").ToWideString(), u"kept");
    EXPECT_EQ(common->ReadString(u"FontName3", u"").ToWideString(), AppProfile().GetDefaultPronFontName().ToWideString());
    auto mine = profile_->Key(u"Search");
    EXPECT_EQ(mine->ReadInteger(u"FormatFlag", -1), 8);
    EXPECT_EQ(mine->ReadInteger(u"TargetPart", -1), 0x200);
    std::unique_ptr<TRegKey> mine01(mine->OpenKey(u"M01", true));
    ASSERT_NE(mine01, nullptr);
    EXPECT_EQ(mine01->ReadInteger(u"FormatFlag", -1), 0) << "3 becomes 0";
    EXPECT_EQ(mine01->ReadInteger(u"Other", -1), -1) << "sub-keys carry only the converted values";
    std::unique_ptr<TRegKey> mine02(mine->OpenKey(u"M02", true));
    ASSERT_NE(mine02, nullptr);
    EXPECT_EQ(mine02->ReadInteger(u"FormatFlag", -1), -1) << "a missing value stays missing";
    EXPECT_TRUE(m.HistoryImported);
    // Values of Common come over unchanged, as Custom shows, but HistName must end up naming this
    // edition's file and not oldhist.txt.
    EXPECT_EQ(common->ReadString(u"HistName", u"").ToWideString(), m.HistoryPath.ToWideString());
    const std::string merged = Text(m.HistoryPath.ToUtf8());
    // The text is looked for as plain bytes and as UTF-16. The length is given because the string
    // holds zero bytes and would otherwise end after the o: five letters and the four zeros
    // between them make 9.
    EXPECT_TRUE(merged.find("older") != std::string::npos || merged.find(std::string("o\0l\0d\0e\0r", 9)) != std::string::npos)
        << "the older lines are in this edition's history file (in its own text code)";

    // The older history naming this edition's own file is not merged again.
    Old(u"Common")->WriteString(u"HistName", m.HistoryPath.c_str());
    Old(u"Common")->WriteString(u"Path", u"");
    // A new object starts with its own HistoryImported. MigrateHistory() is called by itself here,
    // so the test sets HistoryPath first.
    TW32Migration again(profile_->Store());
    again.HistoryPath = GetHistoryFileName();
    again.MigrateHistory();
    EXPECT_FALSE(again.HistoryImported);
}

}  // namespace

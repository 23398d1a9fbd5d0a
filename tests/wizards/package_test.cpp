// Distribution packages: a group built into a package in one profile and
// installed into another, plain configuration files, versions, and hostile
// packages that must give their code and write nothing outside the install
// folder.
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <vector>

#include "conversion/zip_archive.h"
#include "inet/temp_dic.h"
#include "program/startup_services.h"
#include "wizards/dic_auto_config_builder.h"
#include "wizards/dic_auto_config_installer.h"
#include "wizards/startup_install.h"
#include "wizards/wizard_env.h"

namespace {

::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TempHome);

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip of the given entries; `stored` keeps them uncompressed.
void MakeZip(const std::string& path, const Entries& entries, bool stored = false) {
    // `ZIP_TRUNCATE` drops an archive already at the path, so the result holds the given entries
    // alone.
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, body] : entries) {
        // The source only borrows the bytes (last argument 0), and libzip reads them no earlier
        // than `zip_close`. `entries` must therefore stay alive and unchanged until then; a
        // temporary copy of a body inside this loop would be gone by that time.
        zip_source_t* src = zip_source_buffer(z, body.data(), body.size(), 0);
        // A successful add hands the source over to the archive, which is why nothing here frees
        // it.
        zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        // Stored entries keep their bytes as they are, so a test can find a dictionary in the
        // finished package by searching for its content. In deflated data that search would fail.
        if (stored) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // The file is written here and not before, so reading the package is only possible after this
    // call has succeeded.
    ASSERT_EQ(zip_close(z), 0);
}

// Names come back in archive order, so comparing the result checks the order of packing too. An
// archive that does not open gives an empty list, which then fails against any expected names.
std::vector<std::string> EntryNames(const std::string& path) {
    TUnzip unzip;
    std::vector<std::string> names;
    if (!unzip.Open(U16(path).c_str())) return names;
    ZipEntry e;
    while (unzip.NextItem(e)) names.push_back(U8(e.name));
    return names;
}

// The values of one section of an INI file, by name.
std::map<std::string, std::string> Section(const std::string& file, const char16_t* section) {
    // The map sorts by name: comparing it whole catches extra and missing settings alike, but says
    // nothing of their order in the file.
    std::map<std::string, std::string> out;
    std::vector<std::u16string> keys;
    IniStore::Instance().KeyNames(file, section, &keys);
    for (const auto& k : keys) {
        std::u16string v;
        IniStore::Instance().GetString(file, section, k, &v);
        out[U16ToUtf8(k)] = U16ToUtf8(v);
    }
    return out;
}

// Builds the text of a configuration file. `extra_setup` lands inside [Setup] and `group_values`
// inside the group's own section, and both must bring their own line ends. `Config("G", "x.dic")`
// gives GroupName=G in [Setup], G=x.dic in [Group] and an empty [Group/G].
std::string Config(const std::string& group, const std::string& list, const std::string& extra_setup = "",
                   const std::string& group_values = "") {
    return "[Setup]\r\nGroupName=" + group + "\r\n" + extra_setup + "[Group]\r\n" + group + "=" + list + "\r\n[Group/" +
           group + "]\r\n" + group_values;
}

// Profile `a` lives only in the inner block, so the installation sees none of its groups or
// settings. Just the path in `pkg` leaves the block, and the package file has to stay on disk
// after the profile object is gone.
TEST(Package, BuiltInOneProfileInstallsIntoAnother) {
    std::string pkg;
    {
        Profile a("pkg_a");
        a.Use();
        const std::string src = a.folder();
        ASSERT_TRUE(MakeDictionary(src + "/one/main.dic", {u"apple", u"pear"}));
        ASSERT_TRUE(MakeDictionary(src + "/two/extra.dic"));
        WriteFileBytes(src + "/one/main.irg", std::string("irregular forms"));
        WriteFileBytes(src + "/two/extra.twl", std::string("word list of a left-out dictionary"));
        // Gives main.dic an Internet copy beside it that carries an address. The copy itself is
        // not packed; its address travels as InetUrl0 and the copy is made anew on installation.
        Qarn* copy = OpenTempDic(U16(src + "/one/main.nd").c_str(), u"https://dic.example/main");
        ASSERT_NE(copy, nullptr);
        CloseTempDic(copy);
        // The order of this list numbers the dictionaries: main.dic is 0 and extra.dic is 1.
        // `dicStates` and the InetUrl names below count the same way.
        int index = StoreGroup(u"English", {src + "/one/main.dic", src + "/two/extra.dic"});
        ASSERT_GE(index, 0);
        auto g = a.GroupKey(u"English");
        g->WriteInteger(u"Uniq", 1);
        g->WriteString(u"FontName2", u"Noto Serif");
        g->WriteInteger(u"FontCharSet2", 128);
        g->WriteInteger(u"FontHeight2", -14);
        g->WriteString(u"FontName3", u"Noto Sans");
        g->WriteInteger(u"FontHeight3", -12);
        g->WriteString(u"FontName5", u"Not Chosen");
        // Stored to show that it stays behind: neither the configuration nor the installed group
        // may have it.
        g->WriteString(u"LangProc", u"English");
        std::filesystem::create_directories(a.SwdFolder());
        // Added files are named without a folder and are taken from the profile's `SwdFolder`, so
        // this one must be there before the package is made.
        WriteFileBytes(a.SwdFolder() + "/notes.dat", std::string("added"));
        WriteFileBytes(src + "/readme.txt", std::string("read me"));

        TDicAutoConfigBuilder b;
        b.upgradeKey = u"0123456789abcdef01";
        b.version = u"1.2";
        b.dicUrl = u"https://site.example/";
        b.copyright = u"(c) Test";
        b.readMePath = U16(src + "/readme.txt").c_str();
        b.addFiles.Add(u"notes.dat");
        // One state for each dictionary of the group: 0 packs main.dic, 1 leaves extra.dic out.
        // The left-out dictionary stays in the group's list and its word list is still packed.
        b.dicStates = {0, 1};
        // Position n-1 rules the font values ending in n. Position 1 holds 2, so FontName2 goes
        // out with its character set and height; position 2 holds 1, so FontName3 goes out without
        // FontHeight3; position 4 holds 0, so FontName5 is left out.
        const int kinds[] = {0, 2, 1, 0, 0};
        std::copy(std::begin(kinds), std::end(kinds), b.fontKinds);
        // `Build` writes the configuration file and leaves its path in `configPath`. `MakePackage`
        // depends on that file, so the two calls must come in this order.
        ASSERT_TRUE(b.Build(u"qnsetup.ini", index)) << b.error;
        const std::string ini = U8(b.configPath);
        IniStore::Instance().Flush(ini);

        auto setup = Section(ini, u"Setup");
        // The whole section is compared, so a stray setting fails as well. The read-me was given
        // with its full path but is written as a bare name, the only form the installer accepts.
        EXPECT_EQ(setup, (std::map<std::string, std::string>{{"GroupName", "English"},
                                                             {"Copyright", "(c) Test"},
                                                             {"DicUrl", "https://site.example/"},
                                                             {"UpgradeKey", "0123456789abcdef01"},
                                                             {"Version", "1.2"},
                                                             {"ReadMe", "readme.txt"},
                                                             {"UserAddFiles", "notes.dat"}}));
        // Tabs part the names, and folders are dropped. The two dictionaries come from different
        // folders here and end up side by side after installation.
        EXPECT_EQ(Section(ini, u"Group"), (std::map<std::string, std::string>{{"English", "main.dic\textra.dic"}}));
        auto own = Section(ini, u"Group/English");
        EXPECT_EQ(own["FontName2"], "Noto Serif");
        EXPECT_EQ(own["FontCharSet2"], "128");
        EXPECT_EQ(own["FontHeight2"], "-14");
        // The group never had this value; the builder adds it for the fonts that were chosen.
        EXPECT_EQ(own["FontUseUniq2"], "1");
        EXPECT_EQ(own["FontName3"], "Noto Sans");
        EXPECT_EQ(own.count("FontHeight3"), 0u);  // kind 1: the face only
        EXPECT_EQ(own["FontUseUniq3"], "1");
        // `count` is used because `operator[]` would insert the name it is asked for and so spoil
        // a check for absence.
        for (const char* absent : {"FontName5", "FontUseUniq5", "FontName", "CompPolicy", "LangProc", "InetUrl1"})
            EXPECT_EQ(own.count(absent), 0u) << absent;
        EXPECT_EQ(own["InetUrl0"], "https://dic.example/main");
        std::vector<std::u16string> sections;
        IniStore::Instance().SectionNames(ini, &sections);
        // A setting without a value must be missing from the file, not written empty; this holds
        // for every section.
        for (const auto& s : sections)
            for (const auto& [k, v] : Section(ini, s.c_str())) EXPECT_FALSE(v.empty()) << U16ToUtf8(s) << "\\" << k;
        EXPECT_FALSE(std::filesystem::exists(src + "/two/extra.nd"));  // no copy made for an ordinary dictionary

        pkg = src + "/English.qni";
        ASSERT_TRUE(b.MakePackage(U16(pkg).c_str())) << b.error << " " << U8(b.failedFile);
        // Making the package removes the configuration file it was made from, so all checks of its
        // content have to come earlier.
        EXPECT_FALSE(std::filesystem::exists(ini));
        // The order counts: configuration and read-me first, then each dictionary's files, then
        // the added ones. extra.twl is there although extra.dic is not.
        EXPECT_EQ(EntryNames(pkg), (std::vector<std::string>{"qnsetup.ini", "readme.txt", "main.dic", "main.irg",
                                                             "extra.twl", "notes.dat"}));
    }

    Profile b("pkg_b");
    b.Use();
    // The installer makes a folder named after the group inside the profile's dictionary folder.
    const std::string target = b.DicFolder() + "/English";
    {
        // The block ends the installer's life before the results are checked, so they cannot
        // depend on anything it still holds.
        TDicAutoConfigInstaller in(true);
        ASSERT_TRUE(in.OpenPackage(U16(pkg).c_str(), u"qnsetup.ini")) << in.error;
        EXPECT_EQ(U8(in.groupName), "English");
        ASSERT_EQ(in.dicNames.Count(), 2);
        // The [Setup] section, compared in full above, records no states, so the installer must
        // work them out from the rest: main.dic is in the package and gets 0, extra.dic is not and
        // gets 1.
        EXPECT_EQ(std::vector<int>(in.dicStates), (std::vector<int>{0, 1}));
        // The same kinds the builder was given, recovered from the font values that the
        // configuration contains.
        EXPECT_EQ(std::vector<int>(in.fontKinds, in.fontKinds + 5), (std::vector<int>{0, 2, 1, 0, 0}));
        EXPECT_TRUE(in.addedLibraries.Count() == 0);
        EXPECT_GT(in.packageSize, 0);
        EXPECT_FALSE(in.GroupExists());
        EXPECT_FALSE(in.IsNewerVersion());  // a keyed package is newer only than a group of its key
        // The read-me can be read between opening and installing, before the group exists.
        EXPECT_EQ(ReadFileBytes(U8(in.readMePath)), std::vector<uint8_t>({'r', 'e', 'a', 'd', ' ', 'm', 'e'}));
        ASSERT_TRUE(in.Install()) << in.error;
    }
    DicNames names;
    DicGroup group;
    int n = AppGroups().FindName(u"English");
    ASSERT_GE(n, 0);
    // Installing also selects the new group.
    EXPECT_EQ(AppGroups().GetSel(), n);
    ASSERT_TRUE(AppGroups().Read(n, group, names, false));
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(U8(names[0]->FullPath()), target + "/main.dic");
    EXPECT_EQ(U8(names[1]->FullPath()), target + "/extra.dic");
    EXPECT_TRUE(OpensAsDictionary(target + "/main.dic"));
    EXPECT_TRUE(OpensAsDictionary(target + "/extra.dic"));  // not delivered: created empty
    // The package's configuration stays in the install folder too. The second installation below
    // meets it there and has to keep it.
    for (const char* f : {"main.irg", "extra.twl", "qnsetup.ini", "readme.txt"})
        EXPECT_TRUE(std::filesystem::exists(target + "/" + f)) << f;
    // Added files go to `SwdFolder`, the counterpart of the place the builder took them from, and
    // not to the group's folder.
    EXPECT_TRUE(std::filesystem::exists(b.SwdFolder() + "/notes.dat"));
    auto g = b.GroupKey(u"English");
    EXPECT_EQ(U8(g->ReadString(u"Version", u"")), "1.2");
    EXPECT_EQ(U8(g->ReadString(u"UpgradeKey", u"")), "0123456789abcdef01");
    EXPECT_EQ(U8(g->ReadString(u"ReadMe", u"")), "readme.txt");
    EXPECT_EQ(U8(AppProfile().ReadPath(u"InstalledPath", u"", g.get())), target);
    EXPECT_EQ(g->ReadInteger(u"Uniq", 0), 1);
    EXPECT_EQ(U8(g->ReadString(u"FontName2", u"")), "Noto Serif");
    EXPECT_EQ(g->ReadInteger(u"FontHeight2", 0), -14);
    EXPECT_EQ(g->ReadInteger(u"FontUseUniq3", 0), 1);
    EXPECT_FALSE(g->ValueExists(u"LangProc"));
    // No address is passed this time, so the one read below can only be what the installation
    // stored in the copy.
    Qarn* copy = OpenTempDic(U16(target + "/main.nd").c_str(), nullptr);
    ASSERT_NE(copy, nullptr);
    __tnstrW url;
    ReadInetUrlProperty(copy, url);
    EXPECT_EQ(U8(url), "https://dic.example/main");
    // Closed before the same package is installed over this folder again.
    CloseTempDic(copy);

    // The same package again: the group stays one group, the configuration
    // already there is kept as ".001".
    TDicAutoConfigInstaller again(true);
    ASSERT_TRUE(again.OpenPackage(U16(pkg).c_str(), u"qnsetup.ini"));
    EXPECT_TRUE(again.GroupExists());
    // Key and version equal those of the installed group, 1.2 against 1.2, so the package is not
    // newer. `Install` still goes ahead: the answer is for the caller to act on.
    EXPECT_FALSE(again.IsNewerVersion());
    ASSERT_TRUE(again.Install()) << again.error;
    EXPECT_TRUE(std::filesystem::exists(target + "/qnsetup.ini.001"));
    // One installation over an existing configuration makes one backup, not more.
    EXPECT_FALSE(std::filesystem::exists(target + "/qnsetup.ini.002"));
    ASSERT_TRUE(AppGroups().Read(AppGroups().FindName(u"English"), group, names, false));
    EXPECT_EQ(names.Count(), 2);
}

// A configuration file without a package, applied to a group that already has one of the listed
// dictionaries and one that is not listed.
TEST(Package, PlainConfigurationMergesIntoAnExistingGroup) {
    Profile p("plain");
    p.Use();
    const std::string here = p.folder() + "/setup";
    // The capital letter matters: the configuration says main.dic, and the installer has to match
    // the two without regard to case even where the file system tells them apart.
    ASSERT_TRUE(MakeDictionary(here + "/Main.dic"));
    ASSERT_TRUE(MakeDictionary(p.folder() + "/other.dic"));
    ASSERT_GE(StoreGroup(u"Mixed", {p.folder() + "/other.dic", here + "/Main.dic"}), 0);
    WriteFileBytes(here + "/QNSETUP.INI",
                   Config("Mixed", "main.dic\tnew.dic", "Version=2.0\r\nFontUniq=0\r\n", "InetUrl1=https://dic.example/n\r\n"));

    // Through the start-up's hook, as the program applies such files.
    InstallWizardStartupServices();
    // The hook is filled in by the call above, so that call must come first. The caller owns the
    // installer it returns.
    std::unique_ptr<IAutoConfigInstaller> in = GetStartupServices().new_auto_config_installer();
    ASSERT_TRUE(in->Load(U16(here + "/QNSETUP.INI").c_str())) << in->ErrorNumber();
    EXPECT_TRUE(in->GroupExists());
    // The stored group has no version, and against that the file's 2.0 counts as newer.
    EXPECT_TRUE(in->NeedsUpdate());
    in->SetBaseFolder(U16(p.folder() + "/elsewhere").c_str());  // a plain file installs beside itself
    ASSERT_TRUE(in->Install()) << in->ErrorNumber();

    DicNames names;
    DicGroup group;
    ASSERT_TRUE(AppGroups().Read(AppGroups().FindName(u"Mixed"), group, names, false));
    std::vector<std::string> paths;
    for (int i = 0; i < names.Count(); ++i) paths.push_back(U8(names[i]->FullPath()));
    // The group's other dictionary first; the listed one keeps its spelling
    // and is not listed twice; the new one is made empty beside the file.
    EXPECT_EQ(paths, (std::vector<std::string>{p.folder() + "/other.dic", here + "/Main.dic", here + "/new.dic"}));
    EXPECT_TRUE(OpensAsDictionary(here + "/new.dic"));
    // InetUrl1 belongs to the second name in the list, counted from 0, which is new.dic. Because
    // it has an address, its copy is made as well.
    EXPECT_TRUE(std::filesystem::exists(here + "/new.nd"));
    // The base folder set above was ignored, to the point of not even being created.
    EXPECT_FALSE(std::filesystem::exists(p.folder() + "/elsewhere"));
    EXPECT_EQ(U8(p.GroupKey(u"Mixed")->ReadString(u"Version", u"")), "2.0");
}

// Keys are compared first and must be equal, case included: K does not match k. Versions then
// compare number by number, so 1.10 is above 1.9, and 1.0 equals 1.0.0. With no keys, an empty
// version on either side counts as newer.
TEST(Package, NewerVersionFollowsKeysAndNumbers) {
    Profile p("versions");
    p.Use();
    // A group without dictionaries is enough, since only its two stored values take part.
    ASSERT_GE(StoreGroup(u"G", {}), 0);
    struct Case { const char16_t* key; const char16_t* version; const char16_t* installed_key; const char16_t* installed; bool newer; };
    const Case cases[] = {
        {u"", u"1.0", u"", u"1.0.0", false},   {u"", u"2", u"", u"1.99.99", true},  {u"", u"1.10", u"", u"1.9", true},
        {u"", u"", u"", u"1.0", true},         {u"", u"1.0", u"", u"", true},        {u"K", u"2.0", u"", u"1.0", false},
        {u"K", u"2.0", u"K", u"1.0", true},    {u"K", u"2.0", u"k", u"1.0", false},  {u"", u"0.9", u"K", u"1.0", false},
    };
    for (const Case& c : cases) {
        // Both values are written on every turn, so no case sees what an earlier one left.
        auto g = p.GroupKey(u"G");
        g->WriteString(u"UpgradeKey", c.installed_key);
        g->WriteString(u"Version", c.installed);
        // No package is opened: the comparison needs just the group name, key and version, set
        // here by hand.
        TDicAutoConfigInstaller in(false);
        in.groupName = u"G";
        in.upgradeKey = c.key;
        in.version = c.version;
        EXPECT_EQ(in.IsNewerVersion(), c.newer) << U16ToUtf8(c.key) << " " << U16ToUtf8(c.version) << " over "
                                                << U16ToUtf8(c.installed_key) << " " << U16ToUtf8(c.installed);
    }
}

// Stands in for the free-space query and ignores the folder it is asked about. Ten bytes are fewer
// than the dictionary needs.
int64_t TenBytesFree(const std::string&) { return 10; }

// Reads four bytes, lowest first, whatever the byte order of the machine; 10 00 00 00 gives 16.
// The top byte is cast before its shift because a value from 0x80 up would overflow an int. The
// caller must make sure that `at + 3` is inside the vector.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// The reverse of `Le32`. It overwrites in place and the length stays the same, so the offsets
// stored in the archive remain right.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Makes an archive claim `size` as the uncompressed size of entry `name`,
// in its central directory and in its local header.
void ClaimSize(std::vector<uint8_t>& b, const std::string& name, uint32_t size) {
    // The signature that starts each file header in a ZIP central directory.
    const std::string central("PK\x01\x02", 4);
    for (auto at = std::search(b.begin(), b.end(), central.begin(), central.end()); at != b.end();
         at = std::search(at + 4, b.end(), central.begin(), central.end())) {
        size_t i = static_cast<size_t>(at - b.begin());
        // In such a header the length of the name is the two-byte number at offset 28, and the
        // name itself starts at offset 46.
        size_t length = b[i + 28] | b[i + 29] << 8;
        if (std::string(b.begin() + static_cast<long>(i) + 46, b.begin() + static_cast<long>(i + 46 + length)) != name)
            continue;
        // Offset 24 of the central header is the uncompressed size.
        PutLe32(b, i + 24, size);
        // Offset 42 of the central header says where the entry's local header starts, and the
        // uncompressed size is at offset 22 there. Both places get the same number, so a reader
        // that compares them finds no difference and only unpacking reveals the real size.
        PutLe32(b, Le32(b, i + 42) + 22, size);
        return;
    }
    // Reached only when no header has the name. Without this failure the archive would go on
    // unchanged and the case would test nothing.
    ADD_FAILURE() << "no entry " << name;
}

// Each case gets a fresh profile, opens and perhaps installs one package, and compares the files
// there before and after. Codes are checked first, then the places written to, so a refusal that
// has already left a file behind fails as well.
TEST(Package, HostilePackagesGiveTheirCodeAndWriteNothingOutside) {
    // The length is given because the text contains zero bytes. The literal is split after \x7f
    // since E is a hexadecimal digit and would otherwise be read as part of the escape.
    const std::string elf("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16);
    std::string good;
    Profile probe("hostile_probe");
    {
        probe.Use();
        // A real dictionary supplies the bytes for the x.dic entries, so a case fails for its own
        // reason and not because of bad content.
        ASSERT_TRUE(MakeDictionary(probe.folder() + "/x.dic"));
        std::vector<uint8_t> bytes = ReadFileBytes(probe.folder() + "/x.dic");
        good.assign(bytes.begin(), bytes.end());
    }
    struct Case {
        const char* name;
        Entries entries;
        int open_code;     // -1: opens
        // Looked at only when the package opened, with 0 for success; rows that fail to open carry
        // an unused 0.
        int install_code;  // after a good open
        // Rows fill the fields by position, so one that needs a later field must spell out those
        // before it: "flipped byte" writes false, true, 2 to reach `mangle`.
        bool allow_libraries = false;
        bool stored = false;
        int mangle = 0;  // 1 cut the archive short, 2 flip a byte of the dictionary, 3 understate its size
        bool no_space = false;
    };
    // Several rows list x.dic without packing it. That is no error, as a dictionary not delivered
    // is created empty, and it leaves the row's own defect as the one thing to report.
    const Case cases[] = {
        {"entry with a parent part", {{"qnsetup.ini", Config("G", "x.dic")}, {"../x.dic", good}}, -1, 0},
        {"group entry with parent parts", {{"qnsetup.ini", Config("G", "../../evil.dic")}, {"evil.dic", good}}, 10, 0},
        {"absolute group entry", {{"qnsetup.ini", Config("G", "/tmp/abs.dic")}}, 10, 0},
        {"read-me with a folder", {{"qnsetup.ini", Config("G", "x.dic", "ReadMe=../../r.txt\r\n")}}, 10, 0},
        {"added file with a folder", {{"qnsetup.ini", Config("G", "x.dic", "UserAddFiles=a\t../b\r\n")}}, 10, 0},
        {"group name that climbs", {{"qnsetup.ini", Config("..", "x.dic")}}, 10, 0},
        {"no configuration", {{"x.dic", good}}, 9, 0},
        {"missing read-me", {{"qnsetup.ini", Config("G", "x.dic", "ReadMe=r.txt\r\n")}}, 12, 0},
        {"missing added file", {{"qnsetup.ini", Config("G", "x.dic", "UserAddFiles=a.dat\r\n")}}, -1, 13},
        {"added library held back", {{"qnsetup.ini", Config("G", "x.dic", "UserAddFiles=libwd.so\ttool.dat\r\n")},
                                     {"libwd.so", elf}, {"tool.dat", elf}}, -1, 0},
        {"added library allowed", {{"qnsetup.ini", Config("G", "x.dic", "UserAddFiles=libwd.so\r\n")},
                                   {"libwd.so", elf}}, -1, 0, true},
        {"truncated archive", {{"qnsetup.ini", Config("G", "x.dic")}, {"x.dic", good}}, 5, 0, false, false, 1},
        {"flipped byte", {{"qnsetup.ini", Config("G", "x.dic")}, {"x.dic", good}}, -1, 6, false, true, 2},
        {"entry larger than declared", {{"qnsetup.ini", Config("G", "x.dic")}, {"x.dic", good}}, -1, 5, false, false, 3},
        {"more than the free space", {{"qnsetup.ini", Config("G", "x.dic")}, {"x.dic", good}}, -1, 4, false, false, 0, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case its own folder, so leftovers of one cannot be taken
        // for the work of another.
        Profile p("hostile_" + std::to_string(i++));
        p.Use();
        const std::string pkg = p.folder() + "/p.qni";
        MakeZip(pkg, c.entries, c.stored);
        std::vector<uint8_t> bytes = ReadFileBytes(pkg);
        // A ZIP file has its central directory at the end, so cutting off the second half takes
        // the directory away and opening already fails.
        if (c.mangle == 1) bytes.resize(bytes.size() / 2);
        if (c.mangle == 2) {
            // Works only on a stored entry, which is why that row sets `stored`.
            auto at = std::search(bytes.begin(), bytes.end(), good.begin(), good.begin() + 32);
            ASSERT_NE(at, bytes.end());
            // XOR with a value other than 0 is sure to change the byte. All sizes still fit, but
            // the entry's checksum does not, so the damage shows on unpacking and not on opening.
            at[10] ^= 0x5a;
        }
        // The real dictionary is longer than 16 bytes, so unpacking has to stop when the data runs
        // past the claim.
        if (c.mangle == 3) ClaimSize(bytes, "x.dic", 16);
        WriteFileBytes(pkg, bytes);
        // Taken after the damaged package is written, so the package itself does not count as a
        // new file.
        const std::set<std::string> before = WalkFiles(p.folder());
        // The probe is shared by all installers until it is reset below. Only EXPECT checks stand
        // between the two calls, so a failed check cannot skip the reset.
        if (c.no_space) TDicAutoConfigInstaller::SetFreeSpaceProbe(&TenBytesFree);
        {
            TDicAutoConfigInstaller in(true);
            in.allowLibraries = c.allow_libraries ? 1 : 0;
            bool opened = in.OpenPackage(U16(pkg).c_str(), u"qnsetup.ini");
            EXPECT_EQ(opened ? -1 : in.error, c.open_code);
            if (opened) {
                bool installed = in.Install();
                EXPECT_EQ(installed ? 0 : in.error, c.install_code);
            }
        }
        TDicAutoConfigInstaller::SetFreeSpaceProbe(nullptr);
        // The slash at the end keeps a folder whose name merely begins with G from passing as the
        // install folder.
        const std::string install = "dic/G/";
        const std::string swd = std::filesystem::relative(p.SwdFolder(), p.folder()).string() + "/";
        for (const std::string& f : WalkFiles(p.folder())) {
            // `rfind` with position 0 tests for a prefix. The registry files are passed over
            // because installing a group changes its settings.
            if (before.count(f) || f.rfind("registry", 0) == 0) continue;
            EXPECT_TRUE(f.rfind(install, 0) == 0 || f.rfind(swd, 0) == 0) << "written outside: " << f;
            // Partly written files must be gone even from the permitted folders, including after
            // an installation that failed halfway.
            EXPECT_EQ(f.find(".part"), std::string::npos) << f;
        }
        const bool library_there = std::filesystem::exists(p.SwdFolder() + "/libwd.so");
        // Checked for every case: the library may be there in the one row that allows it and in no
        // other.
        EXPECT_EQ(library_there, c.allow_libraries);
        // The name looks like plain data but the content starts as an ELF file, so holding it back
        // needs a look at the bytes and not just at the extension.
        EXPECT_FALSE(std::filesystem::exists(p.SwdFolder() + "/tool.dat"));
        // This path is outside the profile, where the walk above cannot see it.
        EXPECT_FALSE(std::filesystem::exists("/tmp/abs.dic"));
    }
    TDicAutoConfigInstaller missing(true);
    EXPECT_FALSE(missing.OpenPackage(u"/nonexistent/p.qni", u"qnsetup.ini"));
    // A package that does not exist has a code of its own, different from the 5 of a cut-off
    // archive.
    EXPECT_EQ(missing.error, 2);
    // Nothing of the packages is left in the temporary folder.
    for (const auto& entry : std::filesystem::directory_iterator(GetTempFolder().ToUtf8()))
        EXPECT_EQ(entry.path().filename().string().rfind("qnsetup-", 0), std::string::npos) << entry.path();
}

}  // namespace

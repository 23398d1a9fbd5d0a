// The wizard framework's navigation and the dictionary wizard's page graph
// and checks, driven without windows through a recording host, on private
// profiles.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/message_box.h"
#include "foundation/message_texts.h"
#include "wizard_env.h"
#include "wizards/dic_auto_config_builder.h"
#include "wizards/dic_auto_config_installer.h"
#include "wizards/dic_wzd_model.h"

namespace {

std::u16string W(const __tnstrW& s) { return s.c_str(); }

// Records what a dialog would show; every page has a frame.
class RecordingHost : public WzdHost {
public:
    void ShowPage(int old_page, int new_page) override { shown.push_back({old_page, new_page}); }
    void ApplyButtons(uint32_t state) override { buttons = state; }
    bool HasCurrentFrame() const override { return true; }
    void SetResultText(const char16_t* text) override { result = text; }
    void SetResultDetail(const char16_t* text) override { detail = text; }
    void* WindowHandle() override { return nullptr; }

    std::vector<std::pair<int, int>> shown;
    uint32_t buttons = 0;
    std::u16string result, detail;
};

// Answers message boxes with `answer` and records their texts.
class BoxRecorder {
public:
    explicit BoxRecorder(int answer = kIdOk) : answer_(answer) {
        old_ = SetMessageBoxHook([this](void*, const char16_t* text, const char16_t*, unsigned) {
            texts.push_back(text);
            return answer_;
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(old_); }
    bool Saw(uint32_t id) const {
        for (const auto& t : texts)
            if (t == GetResText(id)) return true;
        return false;
    }
    std::vector<std::u16string> texts;

private:
    int answer_;
    MessageBoxHook old_;
};

// A two-page model whose check on page 0 moves the target from 1 to 2.
class SteeredModel : public TWzdBaseModel {
public:
    explicit SteeredModel(WzdHost* host) : TWzdBaseModel(host, kTable) {}
    static constexpr WzdPageEntry kTable[] = {{0, 0x10}, {-1, 0}};
    int GetNextPage() override { return CurPage == 0 ? target : -1; }
    int GetBackPage() override { return CurPage > 0 ? 0 : -1; }
    bool CanNext(int) override {
        target = 2;
        return true;
    }
    int target = 1;
};

}  // namespace

TEST(WzdBaseModel, NavigatesByTheAnswersAfterTheChecks) {
    RecordingHost host;
    SteeredModel m(&host);
    EXPECT_EQ(m.GetButtonState(), WZB_NEXT | WZB_HELP | WZB_CANCEL);
    m.GoNext();
    EXPECT_EQ(m.CurPage, 2) << "the target is asked for again after CanNext";
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], std::make_pair(0, 2));
    EXPECT_EQ(m.GetButtonState(), WZB_BACK | WZB_CANCEL);
    m.GoBack();
    EXPECT_EQ(m.CurPage, 2) << "without an own CanBack a model never goes back";
    m.GoNext();
    EXPECT_EQ(host.shown.size(), 1u) << "no next page: nothing happens";

    m.SetFinishMode(true);
    EXPECT_EQ(host.buttons, WZB_BACK | WZB_FINISH);
    m.SetPage(0);
    EXPECT_EQ(m.Flags, WZF_BACK | WZF_NEXT | WZF_CANCEL) << "a page change ends finish mode";
    m.CurPage = -1;
    EXPECT_EQ(m.GetButtonState(), 0u);
}

// Every row of the page graph, forward and back, from the values that decide it.
TEST(DicWzdModel, PageGraph) {
    Profile p("wzd_graph");
    p.Use();
    struct Row {
        int page;
        std::function<void(TDicWzdModel&)> set;
        int next, back;
    };
    auto loaded = [](bool zip) {
        return [zip](TDicWzdModel& m) {
            m.Package = std::make_unique<TDicAutoConfigInstaller>(zip);
            m.ZipPackage = zip;
            m.UseFile = 1;
        };
    };
    const Row rows[] = {
        {0, [](TDicWzdModel& m) { m.MenuChoice = 0; }, 4, -1},
        {0, [](TDicWzdModel& m) { m.MenuChoice = 1; }, 10, -1},
        {0, [](TDicWzdModel& m) { m.MenuChoice = 2; }, 16, -1},
        {0, [](TDicWzdModel& m) { m.MenuChoice = 3; }, -1, -1},
        {1, [](TDicWzdModel& m) { m.UseFile = 1; }, 4, 0},
        {1, [](TDicWzdModel& m) { m.UseFile = 0; }, 2, 0},
        {2, [](TDicWzdModel&) {}, 3, 4},
        {3, [](TDicWzdModel& m) { m.UseFile = 1; }, 5, 4},
        {3, [](TDicWzdModel& m) { m.UseFile = 0; }, 5, 2},
        {4, [](TDicWzdModel& m) { m.UseFile = 0; }, 2, 0},
        {4, [](TDicWzdModel& m) { m.UseFile = 1; m.QniFile = u"https://a.example/x.qni"; }, 3, 0},
        {4, [](TDicWzdModel& m) { m.UseFile = 1; m.QniFile = u"HTTP://a.example/x.qni"; }, 6, 0},
        {4, [](TDicWzdModel& m) { m.UseFile = 1; m.ReadMeFile = u"/r.txt"; }, 5, 0},
        {4, loaded(false), 8, 0},
        {4, loaded(true), 6, 0},
        {5, [](TDicWzdModel& m) { m.UseFile = 0; }, 8, 2},
        {5, [&](TDicWzdModel& m) { loaded(true)(m); }, -1, 4},
        {5, [&](TDicWzdModel& m) { loaded(true)(m); m.ReadMeShown = true; }, 6, 4},
        {6, [](TDicWzdModel& m) { m.UseFile = 1; }, 7, 4},
        {6, [](TDicWzdModel& m) { m.UseFile = 0; m.ReadMeFile = u"/r.txt"; }, 7, 5},
        {7, [](TDicWzdModel&) {}, 8, 6},
        {8, [&](TDicWzdModel& m) { loaded(true)(m); }, 9, 7},
        {8, [&](TDicWzdModel& m) { loaded(false)(m); }, 9, 4},
        {8, [&](TDicWzdModel& m) { loaded(false)(m); m.ReadMeFile = u"/r.txt"; }, 9, 5},
        {9, [](TDicWzdModel&) {}, -1, -1},
        {10, [](TDicWzdModel& m) { m.AddExisting = false; }, 11, 0},
        {10, [](TDicWzdModel& m) { m.AddExisting = true; }, -1, 0},
        {10, [](TDicWzdModel& m) { m.AddExisting = true; m.DicFileName = u"a.dic"; }, 14, 0},
        {11, [](TDicWzdModel& m) { m.NewDicKind = 0; }, 12, 10},
        {11, [](TDicWzdModel& m) { m.NewDicKind = 1; }, -1, 10},
        {11, [](TDicWzdModel& m) { m.NewDicKind = 1; m.InetUrl = u"https://s.example/"; }, 12, 10},
        {12, [](TDicWzdModel&) {}, 14, 11},
        {13, [](TDicWzdModel&) {}, 15, 14},
        {14, [](TDicWzdModel& m) { m.AddToGroup = true; }, 13, 12},
        {14, [](TDicWzdModel& m) { m.AddToGroup = false; m.AddExisting = true; }, -1, 10},
        {14, [](TDicWzdModel& m) { m.AddToGroup = false; m.NewGroupName = u"G"; }, 13, 12},
        {15, [](TDicWzdModel&) {}, -1, 13},
        {16, [](TDicWzdModel&) {}, 17, 0},
        {17, [](TDicWzdModel& m) { m.GroupIndex = -1; }, -1, 16},
        {17, [](TDicWzdModel& m) { m.GroupIndex = 0; }, 18, 16},
        {18, [](TDicWzdModel& m) { m.UpgradeKey = u"k"; }, 19, 17},
        {18, [](TDicWzdModel& m) { m.UpgradeKey = u""; }, -1, 17},
        {18, [](TDicWzdModel& m) { m.UpgradeKey = u"k"; m.PackageVersion = u""; }, -1, 17},
        {19, [](TDicWzdModel&) {}, 20, 18},
        {20, [](TDicWzdModel&) {}, 21, 19},
        {21, [](TDicWzdModel&) {}, 22, 20},
        {22, [](TDicWzdModel& m) { m.QniFile = u"/o.qni"; }, 23, 21},
        {22, [](TDicWzdModel&) {}, -1, 21},
        {23, [](TDicWzdModel&) {}, -1, 22},
        {23, [](TDicWzdModel& m) { m.Flags |= WZF_FINISH; }, -1, -1},
    };
    int i = 0;
    for (const Row& row : rows) {
        RecordingHost host;
        TDicWzdModel m(&host);
        m.CurPage = row.page;
        row.set(m);
        EXPECT_EQ(m.GetNextPage(), row.next) << "row " << i;
        EXPECT_EQ(m.GetBackPage(), row.back) << "row " << i;
        ++i;
    }
}

TEST(DicWzdModel, BackOnTheListDependsOnWhereTheWizardStarted) {
    RecordingHost host;
    TDicWzdModel m(&host);
    ASSERT_TRUE(m.StartAt(1));
    EXPECT_EQ(m.CurPage, 2);
    EXPECT_FALSE(m.GetButtonState() & WZB_BACK);
    m.StartPage = 0;
    EXPECT_TRUE(m.GetButtonState() & WZB_BACK);
}

TEST(DicWzdModel, PageChecksRefuseBadValuesWithTheirMessage) {
    Profile p("wzd_checks");
    p.Use();
    RecordingHost host;
    TDicWzdModel m(&host);
    m.SetQniFile(u"/some/where/pack");
    EXPECT_EQ(W(m.QniFile), u"/some/where/pack.qni");
    m.SetQniFile(u"/some/where.d/pack.zip");
    EXPECT_EQ(W(m.QniFile), u"/some/where.d/pack.zip");

    m.CurPage = 4;
    m.UseFile = 1;
    for (const char16_t* name : {u"/x/words.DIC", u"/x/words.txt"}) {
        BoxRecorder boxes;
        m.QniFile = name;
        EXPECT_FALSE(m.CanNext(6));
        EXPECT_TRUE(boxes.Saw(0x10000162)) << U8(__tnstrW(name));
    }
    {
        BoxRecorder boxes;
        m.QniFile = u"https://a.example/x.qni";
        EXPECT_TRUE(m.CanNext(3));
        EXPECT_EQ(W(m.DownloadName), u"QarnDicInst.qni");
        EXPECT_EQ(W(m.DownloadUrl), u"https://a.example/x.qni");
        EXPECT_TRUE(boxes.texts.empty());
    }
    {
        BoxRecorder boxes;
        m.QniFile = U16(p.folder() + "/missing.ini").c_str();
        EXPECT_FALSE(m.CanNext(8)) << "an ini file is read as a setup file and its failure shown";
        EXPECT_NE(m.Installer(), nullptr);
        EXPECT_FALSE(m.ZipPackage);
        EXPECT_EQ(boxes.texts.size(), 1u);
    }

    m.CurPage = 18;
    struct KeyRow {
        const char16_t* key;
        const char16_t* version;
        bool passes;
    };
    const KeyRow keys[] = {
        {u"0123456789abcdefAB", u"1.0", true},   {u"0123456789abcdefA", u"1.0", false},
        {u"0123456789abcdefABC", u"1.0", false}, {u"0123456789abcdef-A", u"1.0", false},
        {u"0123456789abcdefAB", u"1.0-a", false}, {u"", u"", true},
    };
    for (const KeyRow& k : keys) {
        BoxRecorder boxes;
        m.UpgradeKey = k.key;
        m.PackageVersion = k.version;
        EXPECT_EQ(m.CanNext(19), k.passes) << U8(__tnstrW(k.key)) << " " << U8(__tnstrW(k.version));
        EXPECT_EQ(boxes.texts.empty(), k.passes);
    }

    m.GenerateUpgradeKey(u"ab");
    EXPECT_EQ(m.UpgradeKey.Length(), 18u);
    EXPECT_TRUE(std::u16string_view(m.UpgradeKey.c_str()).starts_with(u"ab"));
    EXPECT_TRUE(m.IsUpgradeKeyValid());
}

TEST(DicWzdModel, NoHundredAndFirstGroupIsInstalled) {
    Profile p("wzd_full");
    p.Use();
    std::u16string names;
    for (int i = 0; i < TDicWzdModel::kMaxGroups; ++i)
        names += (i ? u"\t" : u"") + (u"G" + Utf8ToU16(std::to_string(i)));
    p.Key(u"Group")->WriteString(u"::GroupNames::", names.c_str());
    ASSERT_EQ(AppGroups().ReadGroupDicList(), TDicWzdModel::kMaxGroups);
    RecordingHost host;
    TDicWzdModel m(&host);
    m.Package = std::make_unique<TDicAutoConfigInstaller>(true);
    m.Installer()->groupName = u"Brand new";
    m.CurPage = 6;
    BoxRecorder boxes;
    EXPECT_FALSE(m.CanNext(7));
    EXPECT_TRUE(boxes.Saw(0x1000016E));
}

TEST(DicWzdModel, InstallErrorTexts) {
    const std::pair<int, uint32_t> rows[] = {
        {1, 0x1000015A}, {2, 0x10000160}, {3, 0x100000D1}, {4, 0x10000161}, {5, 0x10000163},
        {6, 0x10000164}, {7, 0x10000165}, {9, 0x1000014F}, {10, 0x10000166}, {11, 0x10000166},
        {12, 0x10000167}, {13, 0x10000168}, {14, 0x10000169}, {8, 0x100000BB}, {0, 0x100000BB},
        {99, 0x100000BB},
    };
    for (auto [code, id] : rows) EXPECT_EQ(W(TDicWzdModel::InstallErrorText(code)), std::u16string(GetResText(id))) << code;
}

// The build path's package, loaded back in start mode 2, shows the same values.
TEST(DicWzdModel, BuiltPackageLoadsBackWithItsValues) {
    Profile p("wzd_build");
    p.Use();
    const std::string src = p.folder();
    ASSERT_TRUE(MakeDictionary(src + "/one/main.dic"));
    WriteFileBytes(src + "/readme.txt", std::string("read me"));
    const int index = StoreGroup(u"English", {src + "/one/main.dic"});
    ASSERT_GE(index, 0);
    const std::u16string qni = U16(src + "/out/English.qni");
    std::filesystem::create_directories(src + "/out");
    {
        RecordingHost host;
        TDicWzdModel m(&host);
        m.GroupIndex = index;
        m.UpgradeKey = u"0123456789abcdef01";
        m.PackageVersion = u"2.5";
        m.DicUrl = u"https://site.example/";
        m.RightsNotice = u"(c) Test";
        m.ReadMeFile = U16(src + "/readme.txt").c_str();
        m.SetQniFile(qni.c_str());
        m.NewBuilder();
        ASSERT_TRUE(m.PrepareBuild());
        ASSERT_TRUE(m.RunBuild());
        EXPECT_EQ(host.result, std::u16string(GetResText(0x100000BC)));
        EXPECT_TRUE(m.Flags & WZF_FINISH);
        EXPECT_EQ(m.Package, nullptr);
    }
    RecordingHost host;
    TDicWzdModel m(&host);
    m.SetQniFile(qni.c_str());
    ASSERT_TRUE(m.StartAt(2));
    EXPECT_EQ(m.CurPage, 5);
    EXPECT_TRUE(m.IsZipPackage());
    EXPECT_EQ(W(m.UpgradeKey), u"0123456789abcdef01");
    EXPECT_EQ(W(m.PackageVersion), u"2.5");
    EXPECT_EQ(W(m.DicUrl), u"https://site.example/");
    EXPECT_EQ(W(m.RightsNotice), u"(c) Test");
    EXPECT_FALSE(m.ReadMeFile.IsEmpty());
    EXPECT_TRUE(m.GetButtonState() & WZB_BACK) << "start mode 2 leaves Back on the readme page";

    // Back from the readme page drops the package and the downloaded copy.
    const std::string copy = src + "/dl.qni";
    std::filesystem::copy_file(U8(__tnstrW(qni.c_str())), copy);
    m.DownloadedFile = U16(copy).c_str();
    m.GoBack();
    EXPECT_EQ(m.CurPage, 4);
    EXPECT_EQ(m.Package, nullptr);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// Added libraries are unpacked only after a Yes on the confirm page; No
// still installs the rest.
TEST(DicWzdModel, ConfirmPageAsksBeforeLibraries) {
    TextResOpen(U16(std::string(QARN_BIN_DIR) + "/qarnu.txr").c_str(), -1, 0);
    RecordingHost host;
    TDicWzdModel m(&host);
    m.CurPage = 8;
    m.Package = std::make_unique<TDicAutoConfigInstaller>(false);
    {
        BoxRecorder boxes(kIdYes);
        EXPECT_TRUE(m.CanNext(9));
        EXPECT_TRUE(boxes.texts.empty()) << "no library, no question";
    }
    m.Installer()->addedLibraries.Add(u"helper.so");
    for (int answer : {kIdNo, kIdYes}) {
        BoxRecorder boxes(answer);
        EXPECT_TRUE(m.CanNext(9));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(u"helper.so"), std::u16string::npos);
        EXPECT_EQ(m.Installer()->allowLibraries, answer == kIdYes);
    }
}
